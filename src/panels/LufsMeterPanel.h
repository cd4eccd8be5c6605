#pragma once

#include "core/IAudioDataSink.h"
#include "core/TestAccess.h"
#include "services/AppSettings.h"
#include "ui/HintManager.h"
#include "ui/PillButton.h"
#include "views/shared/AudioVisualizerBase.h"

#include <array>
#include <functional>
#include <memory>

class ILufsSource;

/**
    The loudness side panel: the short-term bar with the integrated marker and the target, seven
    reading cards and three maxima, in LUFS or in LU against the target. It measures nothing: each
    16 ms tick copies ten readings from the processor's ILufsSource (atomics written by the audio
    thread) and repaints what they change on screen, nothing when the shown texts and positions
    stay. What does not follow the readings (background, scale, labels, card backgrounds) is kept
    in a cached image at the device's resolution, over which each paint draws the rest.
    Message thread only; pushSamples, which the audio thread calls, drops its block.
*/
class LufsMeterPanel : public AudioVisualizerBase,
                       public IAudioDataSink
{
public:
    explicit LufsMeterPanel (ILufsSource& source);
    ~LufsMeterPanel() override;

    // IAudioDataSink: the panel never reads the samples, so it keeps none: a block in the FIFO
    // would make the base repaint the whole panel on every tick of playing audio.
    void pushSamples (const juce::AudioBuffer<float>&) override {}
    void setSampleRate (double newRate) override { AudioVisualizerBase::setSampleRate (newRate); }
    void setTransportState (double, bool, double, double) override {}

    /** Non-finite gives -7; clamped to [-40, 0]; repaints in relative mode. Fires no callback. */
    void setTargetLufs (float target);
    /** See LufsMeterRules::sanitiseScaleRange; repaints on change. */
    void setScaleRange (float minLufs, float maxLufs);
    /** Switches the readout and tells onRelativeModeChange; the pills are not touched. */
    void setRelativeMode (bool relative);
    /** Switches the readout and the pills silently (used at construction from the settings). */
    void applyRelativeMode (bool relative);
    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }

    float getTargetLufs() const noexcept { return targetLufs; }
    float getScaleMin() const noexcept { return scaleMinLufs; }
    float getScaleMax() const noexcept { return scaleMaxLufs; }
    bool isRelativeMode() const noexcept { return relativeMode; }

    /** true when the readout switched to LU, false when it switched to LUFS. */
    std::function<void (bool)> onRelativeModeChange;
    /** The new target after a drag step changed it. */
    std::function<void (float)> onTargetChange;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

    struct ReadingCard
    {
        juce::String value, unit, label;
        bool highlighted = false;
        juce::Colour valueColour;
    };

    struct MaxRow
    {
        juce::String label, value, unit;
        juce::Colour valueColour;
    };

    static constexpr int numCards = 7;
    static constexpr int numMaxRows = 3;

    /** What card i or maximum row i shows for the current readings and mode. */
    ReadingCard makeCard (int index) const;
    MaxRow makeMaxRow (int index) const;

protected:
    void render (juce::Graphics&) override;
    void processNewData (int numNewSamples) override;

private:
    friend struct TestAccess<LufsMeterPanel>;

    class ResetButton : public juce::Button
    {
    public:
        ResetButton();
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        juce::Path icon;
    };

    enum class Layer
    {
        whole,  // everything, in paint order
        still,  // only what the cached image holds
        moving  // only what is drawn over it
    };

    struct ValueLine;
    struct Frame;
    struct PaintCache;

    juce::String unitText() const { return relativeMode ? "LU" : "LUFS"; }
    juce::String targetLabel() const;
    bool isTargetLabelShown() const;
    float maxRowReading (int row) const;
    juce::Rectangle<float> bar() const noexcept;
    float valueToY (float lufs) const noexcept;
    void updateHover (juce::Point<float> position);
    void pushTargetHint();
    void updatePillTooltips();
    template <typename TickFunction>
    void forEachTick (juce::Rectangle<float> barArea, TickFunction&&) const;
    Frame makeFrame() const;
    void repaintChangedItems();
    bool stillLayerServes (juce::Graphics&, const Frame&);
    void rebuildStillLayer (const Frame&);
    void paintLayer (juce::Graphics&, Layer, const Frame&);
    /** Everything in one pass, without the cached image. */
    void paintInOrder (juce::Graphics&);
    void paintTarget (juce::Graphics&, juce::Rectangle<float> barArea, Layer);
    void paintScale (juce::Graphics&, juce::Rectangle<float> barArea, Layer);
    void paintCards (juce::Graphics&, const Frame&, Layer);
    void paintMaxRows (juce::Graphics&, const Frame&, Layer);

    bool draggingTarget = false;
    float dragStartTarget = AppSettings::defaultLufsTarget;
    bool hoveringTarget = false;
    int selectedMaxRow = -1;
    ILufsSource& source;
    float scaleMinLufs = AppSettings::defaultLufsScaleMin;
    float scaleMaxLufs = AppSettings::defaultLufsScaleMax;
    float targetLufs = AppSettings::defaultLufsTarget;
    bool relativeMode = false;
    ResetButton resetButton;
    PillButton lufsPill;
    PillButton luPill;

    juce::Rectangle<int> meterBounds, cardsBounds, maximaBounds, resetBounds, lufsPillBounds, luPillBounds,
        targetLabelBounds;
    int separatorY = 0;
    std::array<juce::Rectangle<int>, numCards> cardBounds;
    std::array<juce::Rectangle<int>, numMaxRows> maxRowBounds;

    float shortTermLufs = -100.0f;
    float integratedLufs = -100.0f;
    float loudnessRange = -100.0f;
    float peakToShortTerm = 0.0f;
    float crestDb = 0.0f;
    float peakToLoudness = 0.0f;
    float maxMomentaryLufs = -100.0f;
    float maxShortTermLufs = -100.0f;
    float maxPeakDb = -100.0f;
    float dcLevelDb = -100.0f;

    HintManager* hintManager = nullptr;
    HintManager::ScopedHint activeHint;
    bool hasActiveHint = false; // whether activeHint holds a hint

    // Fonts, the cached image and what was last shown; never shared between panels.
    std::unique_ptr<PaintCache> cache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LufsMeterPanel)
};
