/*
 * Decodes a reference file on a low-priority worker thread, measures its loudness and waveform
 * overview, and cuts loop buffers from it at the host's sample rate. Callers post into a single
 * request slot that run empties, and later collect the outcome with takeResult or takeLoopBuffer.
 * Posting and cancelling both raise generation, and a job whose number no longer matches stops at
 * its next block and publishes nothing. A loop needs an earlier successful analysis, which leaves
 * the file in currentFile. The lock guards the slot, the number and the outcomes, and is not held
 * while decoding.
 */
#include "ReferenceFileLoader.h"

#include "RegularFile.h"
#include "core/LoudnessMeter.h"

#include <cmath>
#include <new>

namespace
{
    // NaN or infinity in a float file must reach neither the meter nor the player.
    void replaceNonFinite (float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }

    bool isPcmFormat (const juce::AudioFormatReader& reader)
    {
        const auto& name = reader.getFormatName();
        return name == "WAV file" || name == "AIFF file";
    }

    /** Reads n frames from the reader's first two channels into the buffer (a mono file fills
        both); what a reader cannot deliver reads as silence. */
    void readStereo (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int destStart,
                     juce::int64 filePosition, int n)
    {
        // Cleared before the read because its outcome is not checked: frames it leaves untouched
        // stay zero.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (ch, destStart), n);

        float* destinations[2] = { buffer.getWritePointer (0, destStart), buffer.getWritePointer (1, destStart) };
        // Of a file with more than two channels, only the first two are heard and measured.
        const int channels = reader.numChannels >= 2 ? 2 : 1;
        reader.read (destinations, channels, filePosition, n);

        if (channels == 1)
            juce::FloatVectorOperations::copy (destinations[1], destinations[0], n);

        replaceNonFinite (destinations[0], n);
        replaceNonFinite (destinations[1], n);
    }
}

ReferenceFileLoader::ReferenceFileLoader()
    : juce::Thread ("Zandrel Reference Loader")
{
    // The formats must be registered before the thread starts, since the worker uses formatManager
    // without the lock.
    formatManager.registerBasicFormats();
    startThread (juce::Thread::Priority::low);
}

ReferenceFileLoader::~ReferenceFileLoader()
{
    // Signal, cancel, wait: the job in flight stops at its next block. Never killed.
    signalThreadShouldExit();
    cancel();
    // An idle worker sleeps in wait (-1) and cancel does not wake it, so without this the endless
    // wait below might not return.
    notify();
    waitForThreadToExit (-1);
}

//==============================================================================
void ReferenceFileLoader::loadFile (const juce::String& path)
{
    {
        const juce::ScopedLock sl (lock);
        currentFile.reset();
        resultReady = false;
        pendingLoopBuffer.reset();
    }

    Request r;
    r.kind = static_cast<int> (RequestKind::AnalyseFile);
    r.path = path;
    postRequest (std::move (r));
}

// Call this once the analysis has finished: the post supersedes a running analysis, and as
// loadFile has reset currentFile, neither a result nor a loop would follow.
void ReferenceFileLoader::requestLoop (double loopStart, double loopEnd, double hostSampleRate)
{
    Request r;
    r.kind = static_cast<int> (RequestKind::LoopAudio);
    {
        const juce::ScopedLock sl (lock);
        // The path travels with the request so that prepareLoopBuffer can tell whether currentFile
        // is still the file this loop was meant for.
        r.path = currentFile.path;
    }
    r.loopStart = loopStart;
    r.loopEnd = loopEnd;
    r.hostSampleRate = hostSampleRate;
    postRequest (std::move (r));
}

void ReferenceFileLoader::cancel()
{
    // Declared outside the locked scope so that the audio memory is freed after the lock is
    // released.
    std::unique_ptr<ReferenceBuffer> dropped;
    {
        const juce::ScopedLock sl (lock);
        // A running job now fails its generation check, so it cannot publish after this call.
        ++generation;
        request = Request();
        currentFile.reset();
        pendingResult.reset();
        resultReady = false;
        dropped = std::move (pendingLoopBuffer);
    }
}

bool ReferenceFileLoader::takeResult (ReferenceAnalysis& out)
{
    const juce::ScopedLock sl (lock);
    if (! resultReady)
        return false;

    out = pendingResult;
    // Each result is handed out once; when nothing is ready, out is left as it was.
    resultReady = false;
    return true;
}

std::unique_ptr<ReferenceBuffer> ReferenceFileLoader::takeLoopBuffer()
{
    const juce::ScopedLock sl (lock);
    // The caller becomes the owner. The member is null after the move, so a second call returns
    // null until another loop is ready.
    return std::move (pendingLoopBuffer);
}

void ReferenceFileLoader::postRequest (Request r)
{
    {
        const juce::ScopedLock sl (lock);
        // Number and slot change under one lock, so the worker cannot pick up a job with the wrong
        // number. There is no queue: a second post before the worker wakes replaces the first.
        r.generation = ++generation;
        request = std::move (r);
    }
    // Notified after the lock is released, so the woken worker does not run straight into it.
    notify();
}

bool ReferenceFileLoader::isSuperseded (const Request& r) const
{
    const juce::ScopedLock sl (lock);
    return generation != r.generation;
}

bool ReferenceFileLoader::shouldStop (const Request& r, juce::int64 position) const
{
    if (threadShouldExit() || isSuperseded (r))
        return true;

    if (onBlockForTesting)
        onBlockForTesting (position);

    // Asked again because the hook may itself have cancelled or posted a new request.
    return threadShouldExit() || isSuperseded (r);
}

//==============================================================================
void ReferenceFileLoader::run()
{
    while (! threadShouldExit())
    {
        Request job;
        {
            const juce::ScopedLock sl (lock);
            job = request;
            // Emptying the slot in the same lock as the copy keeps a job from running twice and a
            // newer post from being wiped.
            request.kind = static_cast<int> (RequestKind::None);
        }

        const auto kind = static_cast<RequestKind> (job.kind);

        if (kind == RequestKind::None)
            wait (-1);
        else
        {
            if (kind == RequestKind::AnalyseFile)
                analyseFile (job);
            else
                prepareLoopBuffer (job); // any other number is served as a loop request

            // Counts jobs that stopped early or failed as well as those that published.
            jobsDone.fetch_add (1);
        }
    }
}

juce::int64 ReferenceFileLoader::boundedLength (const juce::AudioFormatReader& reader, juce::int64 fileBytes)
{
    // The length in a header is only a claim, so it is capped by what the file's bytes can hold.
    const auto claimed = juce::jmax ((juce::int64) 0, reader.lengthInSamples);
    const auto bytes = juce::jmax ((juce::int64) 0, fileBytes);

    if (isPcmFormat (reader))
    {
        // For 16-bit stereo a frame is 2 * 16 / 8 = 4 bytes, so a 4000-byte file yields at most
        // 1000 frames. The minimum of 1 prevents a division by zero.
        const auto frameBytes = juce::jmax ((juce::int64) 1,
                                            (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8);
        return juce::jmin (claimed, bytes / frameBytes);
    }

    // Overflow-free: a file size times the factor stays far below 2^63 for any real file.
    return juce::jmin (claimed, bytes * maxCompressedFramesPerByte);
}

std::unique_ptr<juce::AudioFormatReader> ReferenceFileLoader::openReader (const juce::String& path, juce::int64& fileBytes)
{
    fileBytes = 0;
    // juce::File expects an absolute path, so a relative one is turned away before the object is
    // built.
    if (! juce::File::isAbsolutePath (path))
        return {};

    const juce::File file (path);
    if (! isRegularFile (file))
        return {};

    fileBytes = file.getSize();
    return std::unique_ptr<juce::AudioFormatReader> (formatManager.createReaderFor (file));
}

void ReferenceFileLoader::publishResult (const Request& r, const ReferenceAnalysis& result)
{
    const juce::ScopedLock sl (lock);
    // Compared and stored under one lock, so a cancel cannot slip in between.
    if (generation != r.generation)
        return;

    pendingResult = result;
    resultReady = true;
    // A failure is still delivered through takeResult, but does not become the file that loops are
    // cut from.
    if (result.ok)
        currentFile = result;
}

void ReferenceFileLoader::analyseFile (const Request& r)
{
    ReferenceAnalysis result;
    result.path = r.path;

    try
    {
        juce::int64 fileBytes = 0;
        auto reader = openReader (r.path, fileBytes);
        const auto rate = reader != nullptr ? reader->sampleRate : 0.0;

        // A rate of zero or NaN passes this test and is reported as a file without audio further
        // down.
        if (reader == nullptr
            || (rate > 0.0 && (rate < minSampleRate || rate > maxSampleRate))
            || (int) reader->numChannels > maxChannels)
        {
            result.errorMessage = unreadableMessage;
            publishResult (r, result);
            return;
        }

        const auto length = boundedLength (*reader, fileBytes);
        if (! (rate > 0.0) || length < 1 || reader->numChannels == 0)
        {
            result.errorMessage = noAudioMessage;
            publishResult (r, result);
            return;
        }

        result.sampleRate = rate;
        result.numChannels = (int) reader->numChannels;
        result.durationSeconds = (double) length / rate;
        // Both start at zero, so a column's range always includes zero, and a column that receives
        // no frame in a very short file stays flat.
        result.overviewMin.assign (overviewColumns, 0.0f);
        result.overviewMax.assign (overviewColumns, 0.0f);

        auto meter = std::make_unique<LoudnessMeter>();
        meter->prepare (rate);
        juce::AudioBuffer<float> block (2, decodeBlock);
        const double columnFactor = (double) overviewColumns / (double) length;

        for (juce::int64 position = 0; position < length;)
        {
            // Leaves without publishing, since the newer request will report for itself.
            if (shouldStop (r, position))
                return;

            const int n = (int) juce::jmin ((juce::int64) decodeBlock, length - position);
            readStereo (*reader, block, 0, position, n);

            const float* left = block.getReadPointer (0);
            const float* right = block.getReadPointer (1);
            meter->process (left, right, n);

            for (int s = 0; s < n; ++s)
            {
                // With 100 columns for 6400 frames, frame 3200 would land in column 50. The limit
                // catches rounding at the last frames.
                const auto c = juce::jlimit (0, overviewColumns - 1, (int) ((double) (position + s) * columnFactor));
                const auto mid = (left[s] + right[s]) * 0.5f;
                auto& lo = result.overviewMin[(size_t) c];
                auto& hi = result.overviewMax[(size_t) c];
                lo = juce::jmin (lo, mid);
                hi = juce::jmax (hi, mid);
            }

            position += n;
        }

        // The file is whole: every complete 100 ms block counts, even under 1.3 s.
        meter->finishIntegration();
        const auto lufs = meter->getIntegratedLufs();
        // A non-finite loudness is stored as -100, and the analysis still counts as successful.
        result.loudnessLufs = std::isfinite (lufs) ? lufs : -100.0f;
        result.ok = true;
    }
    catch (const std::bad_alloc&)
    {
        // Starting afresh drops the half-filled overview, so the failure carries just its path and
        // message.
        result = ReferenceAnalysis();
        result.path = r.path;
        result.errorMessage = unreadableMessage;
    }

    publishResult (r, result);
}

void ReferenceFileLoader::prepareLoopBuffer (const Request& r)
{
    ReferenceAnalysis file;
    {
        const juce::ScopedLock sl (lock);
        file = currentFile;
    }

    // The file was replaced or dropped after the request was posted, so the loop ends silently.
    if (! file.ok || file.path != r.path)
        return;

    try
    {
        juce::int64 fileBytes = 0;
        auto reader = openReader (r.path, fileBytes);
        if (reader == nullptr || ! (reader->sampleRate > 0.0))
            return;

        const double d = file.durationSeconds;
        const double rate = reader->sampleRate;
        // Both ends are clamped to the file: with 10 s of audio, -1 to 12 becomes 0 to 10, while 8
        // to 5 becomes an empty range and ends below.
        const double start = r.loopStart < 0.0 ? 0.0 : juce::jmin (d, r.loopStart);
        double end = start > r.loopEnd ? start : juce::jmin (d, r.loopEnd);
        // Cutting an overlong loop at its end bounds the memory that window needs.
        if (end - start > maxLoopSeconds)
            end = start + maxLoopSeconds;
        if (! (start < end))
            return;

        // At 44100 Hz, 1.0 to 1.5 s gives 22050 frames from frame 44100. A loop shorter than one
        // frame truncates to zero and is dropped.
        const auto count = (int) ((end - start) * rate);
        if (count <= 0)
            return;

        juce::AudioBuffer<float> window (2, count);
        const auto firstSample = (juce::int64) (rate * start);

        // In blocks, so that a new request or shutdown stops a long read early.
        for (int done = 0; done < count;)
        {
            if (shouldStop (r, firstSample + done))
                return;

            const int n = juce::jmin (decodeBlock, count - done);
            readStereo (*reader, window, done, firstSample + done, n);
            done += n;
        }

        // Spares the resampling if a request came during the last block; the check under the lock
        // below is the one that decides.
        if (threadShouldExit() || isSuperseded (r))
            return;

        auto buffer = std::make_unique<ReferenceBuffer>();
        buffer->startSeconds = start;
        // This stays the file's rate even when the audio is converted to the host's rate below.
        buffer->sourceSampleRate = rate;
        buffer->loudnessLufs = file.loudnessLufs;

        // Without a usable host rate the audio keeps the file's rate and is not resampled.
        const double target = r.hostSampleRate > 0.0 ? r.hostSampleRate : rate;

        if (std::abs (rate - target) < 1.0e-6)
        {
            buffer->audio = std::move (window);
        }
        else
        {
            // The ratio is input frames per output frame: from 96000 to 48000 Hz it is 2, so 96000
            // frames become 48000.
            const double ratio = rate / target;
            const int out = juce::jmax (1, (int) ((double) count / ratio));
            buffer->audio.setSize (2, out);

            for (int ch = 0; ch < 2; ++ch)
            {
                // The interpolator remembers past samples, so each channel gets its own; sharing
                // one would carry the end of the left into the right.
                juce::LagrangeInterpolator interpolator;
                interpolator.reset();
                // The overload that knows the input length feeds zeros past the end instead of
                // reading beyond the window.
                interpolator.process (ratio, window.getReadPointer (ch), buffer->audio.getWritePointer (ch), out, count, 0);
            }
        }

        // Holds the buffer nobody collected until the lock is released, so freeing it does not
        // block callers.
        std::unique_ptr<ReferenceBuffer> replaced;
        {
            const juce::ScopedLock sl (lock);
            if (generation != r.generation)
                return; // the new buffer goes with this scope
            replaced = std::move (pendingLoopBuffer);
            pendingLoopBuffer = std::move (buffer);
        }
    }
    catch (const std::bad_alloc&)
    {
        // This job ends without a buffer; the worker carries on.
    }
}
