#pragma once

#include "ui/DropdownPill.h"
#include "ui/HintManager.h"
#include "ui/VerticalDivider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/**
    The strip below the analysis area: the editor's current hover hint on the left, and on the
    right five pills for the spectrum analyser's FFT size, overlap, decay, tilt and smoothing.
    The owner connects the pills; the bar only shows them and their hover hints. Message thread.
*/
class HintBar : public juce::Component
{
public:
    HintBar();
    ~HintBar() override;

    /** Registers the bar as mouse listener of the pills, for their hover hints. */
    void setHintManager (HintManager* manager);

    /** Repaints only when the action or the description differs from the one shown. */
    void setHint (const HintManager::HintContent& hint);
    const HintManager::HintContent& getHint() const noexcept { return currentHint; }

    /** Shows or hides the five pills and their dividers (the spectrum view's controls). */
    void setControlsVisible (bool visible);
    bool areControlsVisible() const noexcept { return fftPill.isVisible(); }

    static constexpr int overlapValues[] = { 2, 4, 8, 16, 32, 64 };
    static constexpr float decayValues[] = { 0.0f, 0.85f, 0.95f, 0.99f };
    static constexpr float slopeValues[] = { 0.0f, 1.5f, 3.0f, 4.5f, 6.0f };

    /** The overlap pill's index for a factor; any factor not listed gives 1 (4x). */
    static int overlapFactorToIndex (int factor);
    /** The first decay entry nearer than tolerance; none gives 2 (Med). */
    static int curveDecayToIndex (float value, float tolerance);
    /** The first slope entry nearer than tolerance; none gives 0. */
    static int slopeToIndex (float value, float tolerance);

    /** The FFT pill's entries are the analyser's FFT orders, smallest first. */
    static int numFftSizes() noexcept;
    static int fftOrderOfIndex (int index) noexcept;
    /** Not clamped: an order outside the analyser's range gives an index outside the entries. */
    static int indexOfFftOrder (int order) noexcept;

    /** Smoothing modes 0 (none) to 3 (1/12 octave), one entry each. */
    static constexpr int numSmoothingModes = 4;

    static juce::StringArray makeFftSizeItems();
    static juce::StringArray makeOverlapItems();

    /** Where the label of pill i (FFT, OVL, DCY, SLP, SMT) is drawn. */
    juce::Rectangle<int> getLabelBounds (int i) const { return labelBounds[(size_t) i]; }

    /** Where the hint is drawn: from x 12 to 8 px before the leftmost visible label of SMT, SLP
        or DCY, and never past 12 px before the right edge. */
    juce::Rectangle<int> getTextArea() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    std::array<DropdownPill*, 5> pills();
    const juce::TextLayout& getTextLayout (int width, int height);
    std::array<const DropdownPill*, 5> pills() const;

    HintManager::HintContent currentHint;
    HintManager* hintManager = nullptr;
    HintManager::ScopedHint pillHint;

public:
    // Public for the owner, the display-state binding and the key commands.
    DropdownPill fftPill;
    DropdownPill overlapPill;
    DropdownPill decayPill;
    DropdownPill slopePill;
    DropdownPill smoothingPill;

private:
    std::array<juce::Rectangle<int>, 5> labelBounds;

    // The hint's layout, kept while text, size, text scale and colours stay (partial repaints).
    juce::TextLayout textLayout;
    bool textLayoutValid = false;
    int textLayoutWidth = -1, textLayoutHeight = -1;
    float textLayoutScale = 0.0f;
    juce::Colour textLayoutBright, textLayoutDim;

public:
    std::array<VerticalDivider, 4> dividers;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintBar)
};
