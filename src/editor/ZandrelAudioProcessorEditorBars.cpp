// The editor's side of the hint bar: its pills set the spectrum analyser's analysis settings.
#include "ZandrelAudioProcessorEditor.h"

#include "views/spectrum/StoredAnalyzerSettings.h"

namespace
{
    template <typename Table>
    bool inTable (const Table& table, int index) noexcept
    {
        return juce::isPositiveAndBelow (index, (int) std::size (table));
    }
}

void ZandrelAudioProcessorEditor::connectHintBar()
{
    IFftSettings& fft = spectrumAnalyzer;

    // Each choice, the one already shown included, sets the analyser and saves its whole block.
    const auto choose = [this] (DropdownPill& pill, std::function<void (IFftSettings&, int)> apply)
    {
        pill.onChange = [this, apply = std::move (apply)] (int index)
        {
            apply (spectrumAnalyzer, index);
            AppSettings::saveAnalyzerSettings (spectrumAnalyzer);
        };
    };

    hintBar.fftPill.setSelectedIndex (fft.getFftOrder() - 8);
    choose (hintBar.fftPill, [] (IFftSettings& s, int index) { s.setFftOrder (8 + index); });

    hintBar.overlapPill.setSelectedIndex (HintBar::overlapFactorToIndex (fft.getOverlapFactor()));
    choose (hintBar.overlapPill, [] (IFftSettings& s, int index)
    {
        if (inTable (HintBar::overlapValues, index))
            s.setOverlapFactor (HintBar::overlapValues[index]);
    });

    hintBar.decayPill.setSelectedIndex (HintBar::curveDecayToIndex (fft.getCurveDecay(), 0.001f));
    choose (hintBar.decayPill, [] (IFftSettings& s, int index)
    {
        if (inTable (HintBar::decayValues, index))
            s.setCurveDecay (HintBar::decayValues[index]);
    });

    hintBar.slopePill.setSelectedIndex (HintBar::slopeToIndex (fft.getSlopeDb(), 0.01f));
    choose (hintBar.slopePill, [] (IFftSettings& s, int index)
    {
        if (inTable (HintBar::slopeValues, index))
            s.setSlopeDb (HintBar::slopeValues[index]);
    });

    hintBar.smoothingPill.setSelectedIndex (fft.getSmoothingMode());
    choose (hintBar.smoothingPill, [] (IFftSettings& s, int index) { s.setSmoothingMode (index); });
}
