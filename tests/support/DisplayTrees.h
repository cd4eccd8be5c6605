#pragma once

#include "core/SharedStrings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>

/** Display trees for tests: a full non-default one, the text form a restore brings back, and a
    comparison that names what differs. */
namespace DisplayTrees
{
    /** Every bound property away from its default, each within its range; no reference file. */
    inline juce::ValueTree nonDefault()
    {
        namespace Ids = DisplayIds;
        juce::ValueTree t (Ids::Display);
        const auto set = [&t] (const juce::Identifier& id, const juce::var& v) { t.setProperty (id, v, nullptr); };
        set (Ids::channelMode, 2);
        set (Ids::viewMode, 2);
        set (Ids::vScale, 3);
        set (Ids::timeDivision, 5);
        set (Ids::timeOffset, 0.25);
        set (Ids::spectralColoring, true);
        set (Ids::primaryVisible, false);
        set (Ids::secondaryVisible, false);
        set (Ids::ghostVisible, false);
        set (Ids::infinitePeak, true);
        set (Ids::wtfFftIndex, 2);
        set (Ids::wtfScrollSpeed, 0);
        set (Ids::wtfReassign, false);
        set (Ids::wtfColorScheme, 3);
        set (Ids::fftOrder, 11);
        set (Ids::overlapFactor, 16);
        set (Ids::curveDecay, (double) 0.85f);
        set (Ids::slope, (double) 4.5f);
        set (Ids::smoothing, 2);
        set (Ids::refPanelVisible, true);
        set (Ids::refFilePath, juce::String());
        set (Ids::refLoopStart, 5.0);
        set (Ids::refLoopEnd, 25.0);
        set (Ids::refMatchLoudness, false);
        set (Ids::refTrimDb, -3.5);
        set (Ids::refSource, 1);
        return t;
    }

    /** A tree as a saved state brings it back: every value text. */
    inline juce::ValueTree asRestored (const juce::ValueTree& typed)
    {
        const auto xml = typed.createXml();
        return juce::ValueTree::fromXml (*xml);
    }

    /** Equal, numbers within a relative 1e-9 (a trip through text may round the last digit). */
    inline bool sameValue (const juce::var& a, const juce::var& b)
    {
        if ((a.isDouble() || b.isDouble()) && ! a.isString() && ! b.isString())
        {
            const auto x = (double) a, y = (double) b;
            return std::abs (x - y) <= 1.0e-9 * juce::jmax (1.0, std::abs (x), std::abs (y));
        }
        return a == b;
    }

    /** The view properties on which two trees disagree, as "name: a / b", for failure messages. */
    inline juce::StringArray differences (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        juce::StringArray names;
        for (const auto& id : DisplayIds::viewProperties())
            if (a.hasProperty (id) != b.hasProperty (id) || ! sameValue (a.getProperty (id), b.getProperty (id)))
                names.add (id.toString() + ": " + a.getProperty (id).toString() + " / " + b.getProperty (id).toString());
        return names;
    }
}
