#pragma once

#include "views/oscilloscope/OscilloscopeSettings.h"
#include "views/analysis/SpectralCentroidAnalyzer.h"
#include "views/analysis/StereoSampleFifo.h"

#include <atomic>
#include <utility>
#include <vector>

/** Envelope followers of the tonal/transient split; one for the live signal, one for the reference. */
struct SplitEnvelope
{
    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;
};

/** What the capture asks of whoever draws its display buffers. Message thread. */
struct ICaptureTarget
{
    virtual ~ICaptureTarget() = default;

    /** Display positions [startSample, endSample) hold new samples. */
    virtual void drawColumns (int startSample, int endSample) = 0;
    /** Blanks the part of the window outside the host loop. */
    virtual void clearOutsideLoop() = 0;
    /** A new tonal/transient pass wipes what is drawn; false when nothing can be drawn yet. */
    virtual bool clearTraces() = 0;
    /** The display length changed: everything is drawn again at the next paint. */
    virtual void displayReallocated() = 0;
};

/** The host's transport as the last audio block saw it: written on the audio thread, read on the
    message thread. The four values are independent; a reader may see them from different blocks. */
class HostTransport
{
public:
    // audio thread
    void store (double ppqAtBlockEnd, bool playing, double loopLengthPpq, double loopStartPpq) noexcept
    {
        ppq.store (ppqAtBlockEnd, std::memory_order_relaxed);
        isPlaying.store (playing, std::memory_order_relaxed);
        loopLength.store (loopLengthPpq, std::memory_order_relaxed);
        loopStart.store (loopStartPpq, std::memory_order_relaxed);
    }

    // message thread
    double getPpq() const noexcept { return ppq.load (std::memory_order_relaxed); }
    bool isTransportPlaying() const noexcept { return isPlaying.load (std::memory_order_relaxed); }
    double getLoopLength() const noexcept { return loopLength.load (std::memory_order_relaxed); }
    double getLoopStart() const noexcept { return loopStart.load (std::memory_order_relaxed); }

private:
    std::atomic<double> ppq { 0.0 };
    std::atomic<bool> isPlaying { false };
    std::atomic<double> loopLength { 0.0 };
    std::atomic<double> loopStart { 0.0 };
};

/**
    The scope's display buffers and how new samples reach them. While the host plays, the newest
    sample is written at the transport's place in the division (less the offset); before the
    transport was first seen playing the write position runs free round the window; after that a
    stopped transport holds the picture. The reference is split into its own buffers, aligned
    sample for sample with the live signal.

    The audio thread only calls the two audio-thread members; everything else is message thread.
*/
class OscilloscopeCapture
{
public:
    explicit OscilloscopeCapture (const OscilloscopeSettings& settings);

    /** One sample of the live or reference split: (primary, secondary). Non-finite input is silence. */
    static std::pair<float, float> splitSample (ChannelMode mode, float left, float right, SplitEnvelope& state) noexcept;

    // audio thread
    void setTransportState (double ppqAtBlockEnd, bool playing, double loopLengthPpq, double loopStartPpq) noexcept
    {
        transport.store (ppqAtBlockEnd, playing, loopLengthPpq, loopStartPpq);
    }
    void pushReference (const juce::AudioBuffer<float>& block) noexcept { referenceFifo.write (block); }

    // message thread
    /** One tick after numNewSamples were appended to the live history. */
    void process (int numNewSamples, const StereoSampleFifo& live, double sampleRate, ICaptureTarget& target);
    /** A tick that captures nothing (frozen, hidden, no samples) drops the pending reference. */
    void discardReference() noexcept { referenceFifo.discardPending(); }
    /** Zeroes the buffers in place and starts counting samples since the clear. */
    void clear();
    /** Slides the picture by the change of the time offset (before the settings hold the new one). */
    void applyOffsetChange (double newOffsetBeats, double sampleRate);
    /** A new mode: the envelope followers start again; the buffers keep what they hold. */
    void resetSplitStates() noexcept;
    /** Nothing is shown until new samples arrive; the buffers keep their data. */
    void forgetPositions() noexcept;

    int getDisplayLength() const noexcept { return displayLength; }
    int getWritePosition() const noexcept { return writePosition; }
    int getValidExtent() const noexcept { return validExtent; }
    int getLoopStartPosition() const noexcept { return loopStartPosition; }
    int getLoopLengthSamples() const noexcept { return loopLengthSamples; }
    bool hasSeenTransportPlaying() const noexcept { return hasSeenPlayback; }

    const std::vector<float>& getPrimary() const noexcept { return primaryTrace; }
    const std::vector<float>& getSecondary() const noexcept { return secondaryTrace; }
    const std::vector<float>& getReferencePrimary() const noexcept { return ghostPrimaryTrace; }
    const std::vector<float>& getReferenceSecondary() const noexcept { return ghostSecondaryTrace; }
    const std::vector<float>& getPrimaryHue() const noexcept { return primaryHue; }
    const std::vector<float>& getSecondaryHue() const noexcept { return secondaryHue; }

    /** Below this many samples back, a step of the host position is jitter, not a new pass. */
    static int jitterLimit (double sampleRate) noexcept;

private:
    void rotate (int shift);
    void captureSynchronised (const StereoSampleFifo& live, double sampleRate, ICaptureTarget& target);
    void captureFreeRunning (int numNewSamples, const StereoSampleFifo& live, double sampleRate, ICaptureTarget& target);
    void splitReference (int start, int count, int referenceIndex);

    template <typename Function>
    void forEachBuffer (Function&& f)
    {
        for (auto* buffer : { &primaryTrace, &secondaryTrace, &ghostPrimaryTrace, &ghostSecondaryTrace, &primaryHue, &secondaryHue })
            f (*buffer);
    }

    const OscilloscopeSettings& settings;
    HostTransport transport;
    StereoSampleFifo referenceFifo { 8192, 1048576 };
    SpectralCentroidAnalyzer centroidAnalyzer;
    std::vector<float> primaryTrace, secondaryTrace;
    std::vector<float> ghostPrimaryTrace, ghostSecondaryTrace;
    std::vector<float> primaryHue, secondaryHue; // 0..0.83 per display position
    SplitEnvelope liveSplitState, ghostSplitState;
    int displayLength = 0;
    int hueProgress = 0; // positions below have their hues in the current pass
    int writePosition = 0;
    int validExtent = 0; // positions below hold captured data
    int loopStartPosition = 0;
    int loopLengthSamples = 0; // the host loop when shorter than the window, else 0
    int samplesSinceClear = 2147483647;
    bool hasSeenPlayback = false; // never cleared

    JUCE_DECLARE_NON_COPYABLE (OscilloscopeCapture)
};
