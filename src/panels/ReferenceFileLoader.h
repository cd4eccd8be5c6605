#pragma once

#include "core/ReferenceBuffer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** One reference file's analysis, made on the loader's thread and copied to the message thread. */
struct ReferenceAnalysis
{
    juce::String path;            // the path the analysis was requested for
    double durationSeconds = 0.0; // length / sample rate
    double sampleRate = 0.0;
    int numChannels = 0;
    float loudnessLufs = -100.0f; // integrated loudness of the whole file; -100 = none
    std::vector<float> overviewMin; // column minima of the mid signal, each at most 0
    std::vector<float> overviewMax; // column maxima of the mid signal, each at least 0
    bool ok = false;              // decoded and measured
    juce::String errorMessage;    // why not, when ok is false

    void reset() { *this = ReferenceAnalysis(); }
};

/**
    Decodes, measures and cuts reference files on its own thread ("Zandrel Reference Loader").

    Hand-over between the message thread (every public call) and the worker: one request slot and a
    generation counter under one lock. Every request and every cancel advances the generation; a
    job whose generation is no longer current stops at its next check and publishes nothing, so
    only the newest request is ever served. Results wait in two slots until the panel takes them.
    Decoding, measuring and resampling run without the lock.

    Headers are not trusted: rates outside 1000..768000 Hz and more than 256 channels are refused,
    the length is bounded by what the file's size can hold, only regular files are opened, and an
    allocation failure ends only the job that hit it.
*/
class ReferenceFileLoader : public juce::Thread
{
public:
    enum class RequestKind : int
    {
        None = 0,
        AnalyseFile = 1,
        LoopAudio = 2
    };

    struct Request
    {
        int kind = static_cast<int> (RequestKind::None);
        juce::String path;
        double loopStart = 0.0;      // seconds of file time (loop requests)
        double loopEnd = 0.0;
        double hostSampleRate = 0.0; // 0 or less: keep the file's rate
        int generation = 0;          // stamped by postRequest
    };

    static constexpr int overviewColumns = 2048;
    static constexpr int decodeBlock = 32768;       // samples per read
    static constexpr double maxLoopSeconds = 60.0;
    static constexpr double minSampleRate = 1000.0;
    static constexpr double maxSampleRate = 768000.0;
    static constexpr int maxChannels = 256;
    // Frames per byte of file that a compressed format is taken to hold at most (silence in
    // FLAC's largest frames comes to about 5500).
    static constexpr juce::int64 maxCompressedFramesPerByte = 8192;

    /** Starts the worker at low priority. */
    ReferenceFileLoader();
    /** Signals the worker, cancels its job and waits for it (it stops within one block). */
    ~ReferenceFileLoader() override;

    // Message thread.
    void loadFile (const juce::String& path);
    void requestLoop (double loopStart, double loopEnd, double hostSampleRate);
    void cancel();
    bool takeResult (ReferenceAnalysis& out);
    std::unique_ptr<ReferenceBuffer> takeLoopBuffer();

    /** The number of frames a reader's file can really hold: its header's count bounded by the
        file size (exact for PCM, generous for compressed formats). Any thread. */
    static juce::int64 boundedLength (const juce::AudioFormatReader& reader, juce::int64 fileBytes);

    /** Worker thread, for tests: called before each block of an analysis or loop read with the
        file position about to be read. Set before the first request, never while a job runs. */
    std::function<void (juce::int64 position)> onBlockForTesting;

    /** Worker thread writes, tests read: jobs taken from the slot and ended, whatever came of them. */
    std::atomic<int> jobsDone { 0 };

    static constexpr const char* unreadableMessage = "Unsupported or unreadable file";
    static constexpr const char* noAudioMessage = "File contains no audio";

private:
    void run() override;
    void postRequest (Request request);
    bool isSuperseded (const Request& request) const;
    bool shouldStop (const Request& request, juce::int64 position) const; // worker thread
    void analyseFile (const Request& request);
    void prepareLoopBuffer (const Request& request);
    void publishResult (const Request& request, const ReferenceAnalysis& result);

    /** Worker thread: a reader for a regular file, or null. */
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::String& path, juce::int64& fileBytes);

    juce::AudioFormatManager formatManager; // worker thread after construction

    juce::CriticalSection lock;
    Request request;
    int generation = 0;
    ReferenceAnalysis currentFile;
    ReferenceAnalysis pendingResult;
    bool resultReady = false;
    std::unique_ptr<ReferenceBuffer> pendingLoopBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceFileLoader)
};
