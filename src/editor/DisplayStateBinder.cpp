#include "editor/DisplayStateBinder.h"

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

    constexpr float scopeScales[] = { 0.5f, 0.75f, 1.0f, 2.0f, 5.0f };
    constexpr int waterfallSpeeds[] = { 30, 60, 120, 240 };
    constexpr int overlapFactors[] = { 2, 4, 8, 16, 32, 64 };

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
        if (const auto i = intOf (t, id))
            return juce::jlimit (lowest, highest, *i);
        return std::nullopt;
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

    // 2, 4, 8, 16, 32, 64 give 0 to 5; any other factor the second item.
    int overlapIndex (int factor)
    {
        for (int i = 0; i < (int) std::size (overlapFactors); ++i)
            if (overlapFactors[i] == factor)
                return i;
        return 1;
    }

    template <typename T, size_t n>
    int indexOf (const T (&values)[n], T value, int fallback)
    {
        for (size_t i = 0; i < n; ++i)
            if (values[i] == value)
                return (int) i;
        return fallback;
    }
}

//==============================================================================
juce::ValueTree DisplayStateBinder::captureDisplayState (int viewMode) const
{
    auto& f = *footerBar;
    auto& scope = *oscilloscopeView;
    auto& waterfall = *waterfallView;
    auto& spectrum = *spectrumAnalyzer;

    juce::ValueTree t (Ids::Display);
    const auto set = [&t] (const juce::Identifier& id, const juce::var& value) { t.setProperty (id, value, nullptr); };

    set (Ids::channelMode, f.channelModePill.getSelectedIndex());
    set (Ids::viewMode, viewMode);
    // The footer's oscilloscope and waterfall pills are still to come: the views hold the same choice.
    set (Ids::vScale, indexOf (scopeScales, scope.getVerticalScale(), 2));
    set (Ids::timeDivision, scope.getTimeDivision());
    set (Ids::timeOffset, scope.getTimeOffset());
    set (Ids::spectralColoring, scope.isSpectralColouring());
    set (Ids::infinitePeak, spectrum.isInfinitePeakHold());
    set (Ids::wtfFftIndex, juce::jlimit (0, 2, waterfall.getFftOrder() - 11));
    set (Ids::wtfScrollSpeed, indexOf (waterfallSpeeds, waterfall.getScrollSpeed(), 2));
    set (Ids::wtfReassign, waterfall.isReassignmentEnabled());
    set (Ids::wtfColorScheme, waterfall.getColourScheme());
    set (Ids::fftOrder, spectrum.getFftOrder());
    set (Ids::overlapFactor, spectrum.getOverlapFactor());
    set (Ids::curveDecay, (double) spectrum.getCurveDecay());
    set (Ids::slope, (double) spectrum.getSlopeDb());
    set (Ids::smoothing, spectrum.getSmoothingMode());
    set (Ids::refPanelVisible, f.isReferencePanelVisible());
    set (Ids::refFilePath, referencePanel->filePath);
    set (Ids::refSource, static_cast<int> (getReferenceSource()));
    return t;
}

void DisplayStateBinder::applyDisplayState (const juce::ValueTree& t, const std::function<void (ViewMode)>& applyViewMode) const
{
    if (! t.isValid())
        return;

    auto& f = *footerBar;
    auto& spectrum = *spectrumAnalyzer;
    auto& scope = *oscilloscopeView;
    auto& waterfall = *waterfallView;

    if (const auto on = boolOf (t, Ids::infinitePeak); on && spectrum.isInfinitePeakHold() != *on)
        spectrum.setInfinitePeakHold (*on);

    if (const auto mode = clampedIntOf (t, Ids::channelMode, 0, 3))
    {
        f.channelModePill.setSelectedIndex (*mode);
        f.channelModePill.repaint();
        if (f.channelModePill.onChange != nullptr)
            f.channelModePill.onChange (*mode); // as if chosen: labels, views, processor, analytics
    }

    // Before the oscilloscope's and the waterfall's settings.
    if (const auto mode = intOf (t, Ids::viewMode); mode && applyViewMode != nullptr)
        applyViewMode ((*mode == 1 || *mode == 2) ? static_cast<ViewMode> (*mode) : ViewMode::Spectrum);

    if (const auto index = clampedIntOf (t, Ids::vScale, 0, 4))
        scope.setVerticalScale (scopeScales[*index]);

    if (const auto index = clampedIntOf (t, Ids::timeDivision, 0, 7))
        scope.setTimeDivision (*index);

    if (const auto offset = doubleOf (t, Ids::timeOffset))
        scope.setTimeOffset (*offset);

    if (const auto on = boolOf (t, Ids::spectralColoring))
        scope.setSpectralColouring (*on);

    if (const auto index = clampedIntOf (t, Ids::wtfFftIndex, 0, 2))
        waterfall.setFftOrder (11 + *index);

    if (const auto index = clampedIntOf (t, Ids::wtfScrollSpeed, 0, 3))
        waterfall.setScrollSpeed (waterfallSpeeds[*index]);

    if (const auto on = boolOf (t, Ids::wtfReassign))
        waterfall.setReassignmentEnabled (*on); // clears the history only on a change

    if (const auto index = clampedIntOf (t, Ids::wtfColorScheme, 0, 3))
        waterfall.setColourScheme (*index);

    if (const auto order = clampedIntOf (t, Ids::fftOrder, 8, 16))
        spectrum.setFftOrder (*order);

    if (const auto factor = intOf (t, Ids::overlapFactor))
        spectrum.setOverlapFactor (overlapFactors[overlapIndex (*factor)]); // an unknown factor becomes 4

    if (const auto decay = floatOf (t, Ids::curveDecay))
        spectrum.setCurveDecay (*decay);

    if (const auto slope = floatOf (t, Ids::slope))
        spectrum.setSlopeDb (*slope);

    if (const auto mode = clampedIntOf (t, Ids::smoothing, 0, 3))
        spectrum.setSmoothingMode (*mode);

    // The source follows the stored one, or else whether a file path was stored.
    if (t.hasProperty (Ids::refSource))
    {
        const auto source = intOf (t, Ids::refSource);
        setReferenceSource (source && *source == 1 ? ReferenceSource::File : ReferenceSource::Sidechain);
    }
    else if (t.hasProperty (Ids::refFilePath))
    {
        setReferenceSource (t.getProperty (Ids::refFilePath).toString().isNotEmpty() ? ReferenceSource::File
                                                                                       : ReferenceSource::Sidechain);
    }

    // Always last: it lays the editor out and may store the state.
    if (const auto on = boolOf (t, Ids::refPanelVisible))
    {
        f.setReferencePanelVisible (*on);
        if (f.onReferencePanelToggle != nullptr)
            f.onReferencePanelToggle (*on);
    }
}
