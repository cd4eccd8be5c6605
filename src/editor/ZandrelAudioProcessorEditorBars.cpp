// The editor's side of the hint bar: its pills set the spectrum analyser's analysis settings.
#include "ZandrelAudioProcessorEditor.h"

#include "views/spectrum/StoredAnalyzerSettings.h"

#include <iterator>

namespace
{
    using AnalysisPill = ZandrelAudioProcessorEditor::AnalysisPill;

    // Guards the table lookups below: a table of four entries accepts 0 to 3 and rejects -1 and 4,
    // so an index that names no entry never reads past the array.
    template <typename Table>
    bool inTable (const Table& table, int index) noexcept
    {
        return juce::isPositiveAndBelow (index, (int) std::size (table));
    }

    /** A pill of the hint bar, the number of its entries, and what an entry sets on the analyser. */
    struct AnalysisEntries
    {
        // A pointer to member names the pill without needing a HintBar, so one static table can
        // serve any editor; it is bound later with hintBar.*pill.
        DropdownPill HintBar::* pill;
        // Used as the divisor when cycling, so it must not be zero and must match the number of
        // entries in the pill.
        int count;
        void (*apply) (IFftSettings&, int index);
    };

    // Rows are found by position, so they must stand in the order of AnalysisPill's enumerators; a
    // new enumerator needs its row at the same place.
    const AnalysisEntries& entriesOf (AnalysisPill which)
    {
        static const AnalysisEntries table[] = {
            { &HintBar::fftPill, HintBar::numFftSizes(),
              [] (IFftSettings& s, int index) { s.setFftOrder (HintBar::fftOrderOfIndex (index)); } },
            { &HintBar::overlapPill, (int) std::size (HintBar::overlapValues), [] (IFftSettings& s, int index)
              {
                  // An index outside the table leaves the analyser's setting as it was.
                  if (inTable (HintBar::overlapValues, index))
                      s.setOverlapFactor (HintBar::overlapValues[index]);
              } },
            { &HintBar::decayPill, (int) std::size (HintBar::decayValues), [] (IFftSettings& s, int index)
              {
                  if (inTable (HintBar::decayValues, index))
                      s.setCurveDecay (HintBar::decayValues[index]);
              } },
            { &HintBar::slopePill, (int) std::size (HintBar::slopeValues), [] (IFftSettings& s, int index)
              {
                  if (inTable (HintBar::slopeValues, index))
                      s.setSlopeDb (HintBar::slopeValues[index]);
              } },
            { &HintBar::smoothingPill, HintBar::numSmoothingModes,
              [] (IFftSettings& s, int index) { s.setSmoothingMode (index); } },
        };

        return table[static_cast<size_t> (which)];
    }
}

// Brings the pills in line with the analyser's current settings first, then hooks up their
// callbacks, so that from then on the pills drive the analyser.
void ZandrelAudioProcessorEditor::connectHintBar()
{
    const IFftSettings& fft = spectrumAnalyzer;

    hintBar.fftPill.setSelectedIndex (HintBar::indexOfFftOrder (fft.getFftOrder()));
    hintBar.overlapPill.setSelectedIndex (HintBar::overlapFactorToIndex (fft.getOverlapFactor()));
    hintBar.decayPill.setSelectedIndex (HintBar::curveDecayToIndex (fft.getCurveDecay(), 0.001f));
    hintBar.slopePill.setSelectedIndex (HintBar::slopeToIndex (fft.getSlopeDb(), 0.01f));
    hintBar.smoothingPill.setSelectedIndex (fft.getSmoothingMode());

    // Each choice, the one already shown included, sets the analyser and saves its whole block.
    for (const auto which : { AnalysisPill::fft, AnalysisPill::overlap, AnalysisPill::decay, AnalysisPill::slope,
                              AnalysisPill::smoothing })
        (hintBar.*entriesOf (which).pill).onChange = [this, which] (int index) { applyAnalysisEntry (which, index); };
}

void ZandrelAudioProcessorEditor::applyAnalysisEntry (AnalysisPill which, int index)
{
    // The analyser must change before the save, because the save reads its values from the
    // analyser; the other way round would store the previous choice.
    entriesOf (which).apply (spectrumAnalyzer, index);
    AppSettings::saveAnalyzerSettings (spectrumAnalyzer);
}

void ZandrelAudioProcessorEditor::cycleAnalysisPill (AnalysisPill which)
{
    const auto& entries = entriesOf (which);
    auto& pill = hintBar.*entries.pill;
    // Wraps after the last entry: with five entries, index 4 gives (4 + 1) % 5 = 0.
    const int next = (pill.getSelectedIndex() + 1) % entries.count;
    pill.setSelectedIndex (next); // without the pill's change callback
    // As the pill stayed silent, the choice is applied here directly; without this the pill would
    // show an entry the analyser does not use.
    applyAnalysisEntry (which, next);
}
