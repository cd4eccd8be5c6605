#pragma once

#include "views/shared/AudioVisualizerBase.h"
#include "views/analysis/FrequencyAxis.h"
#include "views/analysis/ReassignmentEngine.h"
#include "views/analysis/SpectrumEngine.h"
#include "core/ChannelMode.h"
#include "core/IAudioDataSink.h"
#include "core/IGhostDataSink.h"
#include "core/TestAccess.h"

#include <array>
#include <cstdint>

class HintManager;

/** The waterfall's colour gradients; the numbers are the stored "wtfColorScheme" indices. */
enum class WaterfallColourScheme : int
{
    Jet = 0,
    Fire = 1,
    Virid = 2,
    Mono = 3
};

/** One spectrogram pane: an RGB image at device-pixel size whose rows form a ring, newest at writeRow. */
struct WaterfallPane
{
    juce::Image image;
    juce::Rectangle<int> logicalBounds;  // component units
    juce::Rectangle<int> physicalBounds; // device pixels
    int writeRow = 0;
    float rowAccumulator = 0.0f;
    std::vector<int16_t> levelIndices; // per image pixel, row-major: -1 empty, else the colour-table index
};

/**
    Scrolling spectrogram of the live signal and, in split view, of the reference. Every new
    spectrum becomes one row of device pixels at the top of its pane. Analysis runs on the message
    thread; the audio thread only writes the two FIFOs.
*/
class WaterfallView : public AudioVisualizerBase,
                      public IAudioDataSink,
                      public IGhostDataSink
{
public:
    WaterfallView();
    ~WaterfallView() override;

    // audio thread
    void pushSamples (const juce::AudioBuffer<float>& block) override { AudioVisualizerBase::pushSamples (block); }
    void pushGhostSamples (const juce::AudioBuffer<float>& referenceBlock) override;
    void setTransportState (double, bool, double, double) override {}
    // any thread
    void setSampleRate (double newRate) override { AudioVisualizerBase::setSampleRate (newRate); }

    // message thread
    /** 11..13 (2048, 4096, 8192 points); a change erases the history. */
    void setFftOrder (int order);
    /** Rows per second, 1..1000. */
    void setScrollSpeed (int rowsPerSecond);
    /** 0 JET, 1 FIRE, 2 VIRID, 3 MONO; the history is re-coloured, not erased. */
    void setColourScheme (int scheme);
    void setSplitView (bool split);
    void setFollowNyquist (bool follow);
    void setFrozen (bool shouldFreeze) noexcept { frozen = shouldFreeze; }
    void setChannelMode (int mode);
    void setReassignmentEnabled (bool enabled);
    /** Multiplies the normalised level, 0..2; only rows drawn afterwards use it. */
    void setBrightness (float newBrightness);
    void refreshThemeColours();
    void clearHistory();
    /** Assigned by the editor like every view's; the waterfall itself publishes no hints. */
    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }

    void resized() override;

    // Read back by the owner, which changes them only when they differ.
    int getChannelMode() const noexcept { return static_cast<int> (channelMode); }
    bool isReassignmentEnabled() const noexcept { return reassignmentEnabled; }

    /** Colour of a scheme at x in [0, 1]; schemes outside 0..3 are JET. */
    static juce::Colour gradientColour (int scheme, float x);
    static juce::Colour gradientColour (WaterfallColourScheme scheme, float x);

    // Layout in component units.
    static constexpr int plotLeft = 40, plotTop = 24, plotRightMargin = 22, plotBottomMargin = 26;
    static constexpr int paneGap = 4;
    static constexpr int maxRowsPerTick = 4;
    // Beyond this many device pixels a pane gets no image rather than an allocation that may fail.
    static constexpr int maxPaneSide = 16384;
    static constexpr juce::int64 maxPanePixels = 7680 * 4320;

protected:
    void render (juce::Graphics& g) override;
    void processNewData (int numNewSamples) override;
    void sampleRateChanged() override;
    void repaintNewFrame() override;

private:
    friend struct TestAccess<WaterfallView>;

    struct Channel
    {
        SpectrumEngine engine;
        ReassignmentEngine reassignment;
        std::vector<float> primaryDb, secondaryDb, columns;
    };

    void buildColourTable();
    void recolourPane (WaterfallPane& pane);
    void updateHopSize();
    void updateFrequencyRange();
    void updateLayout();
    void resizePane (WaterfallPane& pane, juce::Rectangle<int> logical);
    void computeColumns (Channel& channel, const StereoSampleFifo& source);
    void appendRows (WaterfallPane& pane, const std::vector<float>& levels);
    void drawPane (juce::Graphics& g, const WaterfallPane& pane) const;
    void drawGridAndLabels (juce::Graphics& g) const;
    void prepareChannel (Channel& channel);

    int order = 0; // 0 so that the constructor's first setFftOrder takes effect
    int fftSize = 4096;
    int numBins = 2049;
    int scrollSpeed = 120;
    int hopSize = 368;
    int samplesSinceRow = 0;
    int warmUpSamples = 4096;
    Channel live;
    ChannelMode channelMode = ChannelMode::MidSide;
    bool reassignmentEnabled = true;
    StereoSampleFifo referenceFifo { 16384, 4096 };
    Channel reference;
    bool splitView = false;
    FrequencyAxis axis;
    float requestedLowest = 20.0f, requestedHighest = 20000.0f;
    bool followNyquist = true;
    juce::Rectangle<int> plotBounds;
    float physicalScale = 1.0f;
    juce::Point<float> subPixelOffset;
    WaterfallPane livePane, referencePane;
    WaterfallColourScheme colourScheme = WaterfallColourScheme::Jet;
    std::array<juce::Colour, 256> colourTable;
    float brightness = 1.0f;
    bool frozen = false;
    bool rowsAdded = false; // by this tick
    juce::Colour backgroundColour, labelColour, gridColour;
    HintManager* hintManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaterfallView)
};
