/*
 * Saves the editor's view settings into a value tree and puts such a tree back into the controls,
 * views and reference panel. Capturing only reads, from whichever object holds the live value.
 * Applying handles the properties one by one, and one that is missing generally leaves its setting
 * alone, so a partial tree works. The order matters there: the view mode precedes the pills of the
 * views, the reference file precedes its source, loop and playback, and the panel's visibility
 * ends the sequence. The object pointers must be set before either call.
 */
#include "editor/DisplayStateBinder.h"

#include "core/ChannelMode.h"
#include "core/SharedStrings.h"
#include "editor/DisplayValues.h"
#include "editor/FooterBar.h"
#include "editor/HintBar.h"
#include "panels/ReferencePanel.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "views/spectrum/SpectrumAnalyzer.h"
#include "views/waterfall/WaterfallView.h"

#include <iterator>
#include <optional>

namespace
{
    namespace Ids = DisplayIds;

    // In these helpers an empty result means "leave the setting alone", which callers must keep
    // apart from a stored 0 or false.
    std::optional<double> doubleOf (const juce::ValueTree& t, const juce::Identifier& id)
    {
        return DisplayValues::read (t, id, DisplayValues::number);
    }

    std::optional<int> intOf (const juce::ValueTree& t, const juce::Identifier& id)
    {
        return DisplayValues::read (t, id, DisplayValues::integer);
    }

    std::optional<int> clampedIntOf (const juce::ValueTree& t, const juce::Identifier& id, int lowest, int highest)
    {
        // Out-of-range numbers are pulled in rather than dropped: with limits 0 and 3, 7 becomes 3
        // and -2 becomes 0.
        if (const auto i = intOf (t, id))
            return juce::jlimit (lowest, highest, *i);
        return std::nullopt;
    }

    /** An index into a list of that many entries, clamped into it. */
    std::optional<int> entryOf (const juce::ValueTree& t, const juce::Identifier& id, int numEntries)
    {
        // The result can index the list directly. The list needs at least one entry, or the upper
        // limit would fall below the lower.
        return clampedIntOf (t, id, 0, numEntries - 1);
    }

    // The float setters clamp for themselves.
    std::optional<float> floatOf (const juce::ValueTree& t, const juce::Identifier& id)
    {
        return DisplayValues::read (t, id, DisplayValues::singlePrecision);
    }

    std::optional<bool> boolOf (const juce::ValueTree& t, const juce::Identifier& id)
    {
        return DisplayValues::read (t, id, DisplayValues::boolean);
    }

    // The owner sets all six before its first capture or apply.
    void assertWired ([[maybe_unused]] const DisplayStateBinder& b)
    {
        // Checked in debug builds only; both callers dereference these pointers straight
        // afterwards.
        jassert (b.footerBar != nullptr);
        jassert (b.spectrumAnalyzer != nullptr);
        jassert (b.oscilloscopeView != nullptr);
        jassert (b.waterfallView != nullptr);
        jassert (b.hintBar != nullptr);
        jassert (b.referencePanel != nullptr);
    }
}

//==============================================================================
juce::ValueTree DisplayStateBinder::captureDisplayState (int viewMode) const
{
    assertWired (*this);

    auto& f = *footerBar;
    auto& scope = *oscilloscopeView;
    auto& spectrum = *spectrumAnalyzer;
    auto& panel = *referencePanel;

    juce::ValueTree t (Ids::Display);
    // The null undo manager keeps these writes out of any undo history.
    const auto set = [&t] (const juce::Identifier& id, const juce::var& value) { t.setProperty (id, value, nullptr); };

    // Pills are saved as list positions, so reordering a pill's entries would change what an
    // existing state means.
    set (Ids::channelMode, f.channelModePill.getSelectedIndex());
    // Supplied by the caller; it is the one value not read from the wired objects.
    set (Ids::viewMode, viewMode);
    set (Ids::vScale, f.scopeScalePill.getSelectedIndex());
    set (Ids::timeDivision, f.timeDivisionPill.getSelectedIndex());
    set (Ids::timeOffset, scope.getTimeOffset());
    set (Ids::spectralColoring, scope.isSpectralColouring());
    set (Ids::primaryVisible, f.primaryToggle.getToggleState());
    set (Ids::secondaryVisible, f.secondaryToggle.getToggleState());
    set (Ids::ghostVisible, f.ghostToggle.getToggleState());
    set (Ids::infinitePeak, spectrum.isInfinitePeakHold());
    set (Ids::wtfFftIndex, f.waterfallFftSizePill.getSelectedIndex());
    set (Ids::wtfScrollSpeed, f.waterfallSpeedPill.getSelectedIndex());
    set (Ids::wtfReassign, f.sharpToggle.getToggleState());
    set (Ids::wtfColorScheme, f.waterfallColourPill.getSelectedIndex());
    // The order and the overlap factor are saved as values, not pill positions; applying looks up
    // the matching entry again.
    set (Ids::fftOrder, spectrum.getFftOrder());
    set (Ids::overlapFactor, spectrum.getOverlapFactor());
    // A var holds floating-point numbers as double; applying reads this back in single precision.
    set (Ids::curveDecay, (double) spectrum.getCurveDecay());
    set (Ids::slope, (double) spectrum.getSlopeDb());
    set (Ids::smoothing, spectrum.getSmoothingMode());
    set (Ids::refPanelVisible, f.isReferencePanelVisible());
    set (Ids::refFilePath, panel.filePath);
    set (Ids::refLoopStart, panel.waveform.loopStart);
    set (Ids::refLoopEnd, panel.waveform.loopEnd);
    set (Ids::refMatchLoudness, panel.matchButton.getToggleState());
    set (Ids::refTrimDb, (double) panel.trimDb);
    set (Ids::refPlaying, panel.playButton.getToggleState());
    // The enum goes in as its number, which referenceSourceFromInt turns back when applying.
    set (Ids::refSource, static_cast<int> (getReferenceSource()));
    return t;
}

void DisplayStateBinder::applyDisplayState (const juce::ValueTree& t, const std::function<void (ViewMode)>& applyViewMode) const
{
    // An invalid tree changes nothing and is turned away before the pointers are needed.
    if (! t.isValid())
        return;

    assertWired (*this);

    auto& f = *footerBar;
    auto& spectrum = *spectrumAnalyzer;
    auto& scope = *oscilloscopeView;
    auto& waterfall = *waterfallView;
    auto& hints = *hintBar;
    auto& panel = *referencePanel;

    // 1-2: as a click would have continued, so the views and the processor follow.
    for (auto [id, toggle] : { std::pair { &Ids::primaryVisible, &f.primaryToggle },
                               std::pair { &Ids::secondaryVisible, &f.secondaryToggle } })
        if (const auto on = boolOf (t, *id))
        {
            // The button is set without a notification and its handler is then called by hand, so
            // the handler runs even if the state was already the same.
            toggle->setToggleState (*on, juce::dontSendNotification);
            if (toggle->onToggle != nullptr)
                toggle->onToggle();
        }

    if (const auto on = boolOf (t, Ids::ghostVisible))
        f.setGhostPill (*on);

    // Setting the hold clears the held peaks: only a change does that.
    if (const auto on = boolOf (t, Ids::infinitePeak))
    {
        // When the view already has this hold, only the button is brought into line and the held
        // peaks survive.
        if (spectrum.isInfinitePeakHold() != *on)
            f.setInfinitePeakHold (*on);
        else
            f.holdToggle.setToggleState (*on, juce::dontSendNotification);
    }

    if (const auto mode = entryOf (t, Ids::channelMode, numChannelModes))
        f.selectChannelMode (*mode); // as if chosen: labels, views, processor, analytics

    // Before the oscilloscope's and the waterfall's pills.
    if (const auto mode = intOf (t, Ids::viewMode); mode && applyViewMode != nullptr)
        applyViewMode (viewModeFromInt (*mode));

    if (const auto index = entryOf (t, Ids::vScale, (int) std::size (FooterBar::scopeScaleValues)))
    {
        // The pill takes the position and the view the scale found there; the clamp above keeps
        // the array access in range.
        f.scopeScalePill.setSelectedIndex (*index);
        scope.setVerticalScale (FooterBar::scopeScaleValues[*index]);
    }

    if (const auto index = entryOf (t, Ids::timeDivision, SharedStrings::timeDivisionLabels.size()))
    {
        f.timeDivisionPill.setSelectedIndex (*index);
        // Here the view takes the position itself, not a looked-up value.
        scope.setTimeDivision (*index);
    }

    // Only the view is set; the offset has no control to update here.
    if (const auto offset = doubleOf (t, Ids::timeOffset))
        scope.setTimeOffset (*offset);

    if (const auto on = boolOf (t, Ids::spectralColoring))
        f.setSpectralColouring (*on);

    if (const auto index = entryOf (t, Ids::wtfFftIndex, (int) std::size (FooterBar::waterfallFftOrders)))
    {
        f.waterfallFftSizePill.setSelectedIndex (*index);
        // The waterfall's size is stored as a position and converted to an order, unlike the
        // spectrum's, which is stored as the order.
        waterfall.setFftOrder (FooterBar::waterfallFftOrderAt (*index));
    }

    if (const auto index = entryOf (t, Ids::wtfScrollSpeed, (int) std::size (FooterBar::waterfallSpeedValues)))
    {
        f.waterfallSpeedPill.setSelectedIndex (*index);
        waterfall.setScrollSpeed (FooterBar::waterfallSpeedAt (*index));
    }

    if (const auto on = boolOf (t, Ids::wtfReassign))
    {
        f.sharpToggle.setToggleState (*on, juce::dontSendNotification);
        waterfall.setReassignmentEnabled (*on); // clears the history only on a change
    }

    if (const auto index = entryOf (t, Ids::wtfColorScheme, SharedStrings::waterfallColourSchemeLabels.size()))
    {
        f.waterfallColourPill.setSelectedIndex (*index);
        waterfall.setColourScheme (*index);
    }

    if (const auto order = clampedIntOf (t, Ids::fftOrder, SpectrumAnalyzer::minFftOrder, SpectrumAnalyzer::maxFftOrder))
    {
        // View and pill both get the clamped order, so they cannot show different sizes for an
        // out-of-range number.
        spectrum.setFftOrder (*order);
        hints.fftPill.setSelectedIndex (HintBar::indexOfFftOrder (*order));
    }

    if (const auto factor = intOf (t, Ids::overlapFactor))
    {
        const auto index = HintBar::overlapFactorToIndex (*factor); // an unknown factor becomes 4
        // The factor is read back from the list, so an unknown one reaches the view as the same
        // entry the pill shows.
        spectrum.setOverlapFactor (HintBar::overlapValues[index]);
        hints.overlapPill.setSelectedIndex (index);
    }

    if (const auto decay = floatOf (t, Ids::curveDecay))
    {
        // The view gets the stored number itself and the pill just an index found for it, so the
        // curve does not depend on that number being in the pill's list.
        spectrum.setCurveDecay (*decay);
        hints.decayPill.setSelectedIndex (HintBar::curveDecayToIndex (*decay, 0.001f));
    }

    if (const auto slope = floatOf (t, Ids::slope))
    {
        spectrum.setSlopeDb (*slope);
        hints.slopePill.setSelectedIndex (HintBar::slopeToIndex (*slope, 0.01f));
    }

    if (const auto mode = entryOf (t, Ids::smoothing, HintBar::numSmoothingModes))
    {
        spectrum.setSmoothingMode (*mode);
        hints.smoothingPill.setSelectedIndex (*mode);
    }

    // The load finishes later; restoring keeps its completion from switching the source to File.
    const auto path = t.hasProperty (Ids::refFilePath) ? std::optional<juce::String> (t.getProperty (Ids::refFilePath).toString())
                                                       : std::nullopt;
    // Three cases: no path leaves the reference as it is, an empty one clears it, and any other
    // starts a load.
    if (path)
    {
        if (path->isNotEmpty())
        {
            panel.restoreReferenceFile (*path);
        }
        else
        {
            panel.clearReference();
        }
    }

    // After the load was started, before the loop.
    if (t.hasProperty (Ids::refSource))
    {
        const auto source = intOf (t, Ids::refSource);
        // A source that is present but unreadable falls back to the sidechain.
        setReferenceSource (source ? referenceSourceFromInt (*source) : ReferenceSource::Sidechain);
    }
    else if (path)
    {
        // With no source stored, the path decides. With neither stored, the current source stays.
        setReferenceSource (path->isNotEmpty() ? ReferenceSource::File : ReferenceSource::Sidechain);
    }

    // Written directly: neither the waveform's own length rules nor its change callback apply.
    // A NaN or infinite end reads as absent, and so skips the loop.
    if (const auto start = doubleOf (t, Ids::refLoopStart))
        if (const auto end = doubleOf (t, Ids::refLoopEnd))
        {
            // The start is limited first because the end depends on it: the loop is kept between 1
            // and 60 seconds long. A start of -5 with an end of 200 becomes 0 to 60, and a start
            // of 0 with an end of 0.5 becomes 0 to 1.
            const auto s = juce::jlimit (0.0, maxLoopStartSeconds, *start);
            panel.waveform.loopStart = s;
            panel.waveform.loopEnd = juce::jlimit (s + 1.0, s + 60.0, *end);
            // Needed because assigning the fields directly does not redraw the waveform.
            panel.waveform.repaint();
            // Asked for after both ends are written, so the request works from the new loop, and
            // only if a good analysis is already there.
            if (panel.analysis.ok)
                panel.requestLoopAudio();
        }

    if (const auto on = boolOf (t, Ids::refMatchLoudness))
    {
        panel.setMatchLoudness (*on);
    }

    if (const auto trim = floatOf (t, Ids::refTrimDb))
        panel.setTrimDb (*trim); // clamped there to +-12 dB

    // Comes after source, loop, loudness match and trim, so that playback starts with those
    // already requested.
    if (const auto on = boolOf (t, Ids::refPlaying))
        panel.setPlaying (*on);

    // Always last: it lays the editor out and may store the state.
    if (const auto on = boolOf (t, Ids::refPanelVisible))
    {
        // The callback is called by hand as well, so the layout follows. Since it may store the
        // state, a setting applied after it could be saved with its old value.
        f.setReferencePanelVisible (*on);
        if (f.onReferencePanelToggle != nullptr)
            f.onReferencePanelToggle (*on);
    }
}
