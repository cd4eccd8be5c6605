/*
 * Turns ticks of live and reference samples into two display traces per signal, plus hues for the
 * live ones. process() brings the reference history up to date, sizes the buffers to the window
 * and then picks one of two writers: one places samples by host position, the other appends them
 * round the window. Both run the samples through splitSample(), fill the matching reference
 * stretch with splitReference() and report the changed range to the target before they compute
 * hues. writePosition, validExtent and the loop fields describe which parts of the buffers count,
 * so rotate() adjusts them along with the data.
 */
#include "views/oscilloscope/OscilloscopeCapture.h"

#include "views/oscilloscope/OscilloscopeMath.h"

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace OscilloscopeMath;

OscilloscopeCapture::OscilloscopeCapture (const OscilloscopeSettings& s)
    : settings (s)
{
}

//==============================================================================
std::pair<float, float> OscilloscopeCapture::splitSample (ChannelMode mode, float left, float right, SplitEnvelope& state) noexcept
{
    // Non-finite input counts as silence, so it can neither poison the envelopes nor the traces.
    if (! std::isfinite (left))
        left = 0.0f;
    if (! std::isfinite (right))
        right = 0.0f;

    const auto m = (left + right) * 0.5f;

    switch (mode)
    {
        case ChannelMode::LeftRight:
            return { left, right };
        case ChannelMode::MonoSum:
            return { m, m };
        case ChannelMode::TonalTransient:
        {
            // Per-sample coefficients, whatever the sample rate.
            const auto a = std::abs (m);
            state.fastEnvelope += (a - state.fastEnvelope) * 0.02f;
            state.slowEnvelope += (a - state.slowEnvelope) * 0.0003f;
            auto t = 0.0f;
            // The transient share is how far the fast envelope stands above the slow one: 0.4 over
            // 0.1 gives t 0.75, so a mid value of 0.8 splits into 0.6 and 0.2. The two outputs add
            // up to m. When a sound fades and the fast envelope drops below the slow one, the
            // clamp sends everything to the second output. Near silence the test avoids dividing
            // by almost zero, with the same result.
            if (state.fastEnvelope > 0.000001f)
                t = juce::jlimit (0.0f, 1.0f, (state.fastEnvelope - state.slowEnvelope) / state.fastEnvelope);
            return { t * m, (1.0f - t) * m };
        }
        case ChannelMode::MidSide:
        default:
            return { m, (left - right) * 0.5f };
    }
}

int OscilloscopeCapture::jitterLimit (double sampleRate) noexcept
{
    // A hundredth of a second, 480 samples at 48 kHz; the floor of 64 takes over below 6.4 kHz.
    return std::max (64, (int) (sampleRate * 0.01));
}

//==============================================================================
void OscilloscopeCapture::clear()
{
    forEachBuffer ([] (std::vector<float>& buffer) { std::fill (buffer.begin(), buffer.end(), 0.0f); });
    // With samplesSinceClear at 0, captureSynchronised() cannot refill the cleared window with
    // older samples from the live history.
    hueProgress = writePosition = validExtent = loopStartPosition = loopLengthSamples = samplesSinceClear = 0;
}

void OscilloscopeCapture::resetSplitStates() noexcept
{
    liveSplitState = {};
    ghostSplitState = {};
}

void OscilloscopeCapture::forgetPositions() noexcept
{
    // samplesSinceClear is left alone, so the next synchronised tick can refill the window from
    // position 0 out of the history.
    writePosition = validExtent = loopStartPosition = loopLengthSamples = 0;
}

void OscilloscopeCapture::applyOffsetChange (double newOffsetBeats, double sampleRate)
{
    const auto w = displayLength;
    if (w <= 0 || sampleRate <= 0.0 || settings.tempoBpm <= 0.0)
        return;

    // The change is wrapped into one division. In a division of 4 beats at 120 BPM and 48 kHz,
    // moving the offset by 1 beat gives 24000 samples and moving it by -1 gives 72000.
    const auto f = positiveModulo (newOffsetBeats - settings.timeOffsetBeats, beatsOfDivision (settings.timeDivisionIndex));
    const auto samples = std::llround (f * 60.0 * sampleRate / settings.tempoBpm);
    const auto shift = (int) (((samples % w) + w) % w);
    if (shift != 0)
        rotate (shift);
}

// What was at position shift moves to 0, in line with captureSynchronised(), where a larger offset
// gives a smaller position.
void OscilloscopeCapture::rotate (int shift)
{
    const auto w = displayLength;
    jassert (shift > 0 && shift < w);

    forEachBuffer ([w, shift] (std::vector<float>& buffer)
    {
        if ((int) buffer.size() == w)
            std::rotate (buffer.begin(), buffer.begin() + shift, buffer.end());
    });

    writePosition = positiveModulo (writePosition - shift, w);
    loopStartPosition = positiveModulo (loopStartPosition - shift, w);
    // The captured data need not start at 0 any more: with w 100, shift 30 and 50 valid positions
    // it lies at 70..99 and 0..19. One extent cannot describe that, so the whole window counts as
    // valid, blanks included.
    if (validExtent > 0)
        validExtent = w;
    // The positions with finished hues are no longer a run from 0, so the next synchronised tick
    // computes them again.
    hueProgress = 0;
}

//==============================================================================
void OscilloscopeCapture::process (int numNewSamples, const StereoSampleFifo& live, double sampleRate, ICaptureTarget& target)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (numNewSamples >= 0);
    // Drained ahead of the early returns so that the reference history keeps pace with the live
    // one; the alignment of the two signals relies on both write positions belonging to the same
    // tick.
    referenceFifo.drainToHistory();

    if (sampleRate <= 0.0)
        return;

    const auto windowSamples = (double) settings.windowLengthMs * sampleRate / 1000.0;
    const auto historyLength = live.historyLength;
    // The negated comparison also refuses a NaN window length.
    if (! (windowSamples > 0.0) || historyLength <= 0)
        return;

    // Counting stops once the whole history is newer than the clear, which also keeps the int from
    // overflowing. The initial value sets no limit until clear() is called.
    if (samplesSinceClear < historyLength)
        samplesSinceClear += numNewSamples;

    // The minimum is taken in double before the cast, so a very long window cannot overflow the
    // int, and w stays within the history that has to fill it.
    const auto w = (int) std::min ((double) historyLength, windowSamples);
    if (w != displayLength)
    {
        displayLength = w;
        forEachBuffer ([w] (std::vector<float>& buffer) { buffer.assign ((size_t) w, 0.0f); });
        hueProgress = writePosition = validExtent = loopStartPosition = loopLengthSamples = 0;
        target.displayReallocated();
    }

    if (displayLength <= 0)
        return;

    if (transport.isTransportPlaying())
    {
        hasSeenPlayback = true;
        captureSynchronised (live, sampleRate, target);
    }
    else if (! hasSeenPlayback)
    {
        captureFreeRunning (numNewSamples, live, sampleRate, target);
    }
}

void OscilloscopeCapture::captureSynchronised (const StereoSampleFifo& live, double sampleRate, ICaptureTarget& target)
{
    const auto w = displayLength;
    const auto historyLength = live.historyLength;
    const auto tempo = settings.tempoBpm;
    const auto offset = settings.timeOffsetBeats;
    const auto division = beatsOfDivision (settings.timeDivisionIndex);

    // A host position of 9.5 with offset 1 and a division of 4 gives 0.5 beats, which is 12000
    // samples at 120 BPM and 48 kHz. The end derived from it is exclusive and may equal w.
    const auto position = positiveModulo (transport.getPpq() - offset, division);
    auto end = std::min (juce::jlimit (0, w, beatsToSamples (position, sampleRate, tempo)), samplesSinceClear);

    loopStartPosition = 0;
    loopLengthSamples = 0;
    // A loop whose end lies before its start has a negative length and counts as no loop.
    if (const auto loopLength = transport.getLoopLength(); loopLength > 0.0)
    {
        const auto length = beatsToSamples (loopLength, sampleRate, tempo);
        if (length > 0 && length < w)
        {
            loopLengthSamples = length;
            const auto start = positiveModulo (transport.getLoopStart() - offset, division);
            loopStartPosition = juce::jlimit (0, w - 1, beatsToSamples (start, sampleRate, tempo));
        }
    }

    const auto old = writePosition;
    writePosition = end;
    // History index of display position 0: the newest sample lands at end - 1.
    const auto base = positiveModulo (live.historyWritePos - end, historyLength);

    auto start = 0;
    auto readFrom = base;
    // With a history of 1000, its write position at 100 and end at 250, base is 850 and display
    // position 249 reads index 99, the newest sample. A step forward fills just the gap from old
    // to end, so a larger jump is also covered from the history.
    if (end > old)
    {
        start = old;
        readFrom = (base + old) % historyLength;
    }
    else if (old - end <= jitterLimit (sampleRate))
    {
        // A small step back is host jitter: keep the pass as it is.
        writePosition = old;
        // The empty range skips the copying and drawing below; new samples are added again once
        // the host has moved past old.
        start = end = old;
    }
    else if (settings.channelMode == ChannelMode::TonalTransient && target.clearTraces())
    {
        // A new tonal/transient pass starts from a clean picture.
        validExtent = 0;
    }

    jassert (0 <= start && end <= (int) primaryTrace.size() && end <= historyLength);
    // After a larger step back start is still 0, so the new pass is written from the left edge and
    // positions from end onwards keep what they held.
    for (int i = start, u = readFrom; i < end; ++i)
    {
        std::tie (primaryTrace[(size_t) i], secondaryTrace[(size_t) i])
            = splitSample (settings.channelMode, live.historyLeft[(size_t) u], live.historyRight[(size_t) u], liveSplitState);
        if (++u == historyLength)
            u = 0;
    }

    const auto ghostLength = referenceFifo.historyLength;
    // Counting back from the reference's own write position puts its newest sample at end - 1 too.
    if (settings.referenceShown() && start < end && ghostLength > 0)
        splitReference (start, end - start, positiveModulo (start + positiveModulo (referenceFifo.historyWritePos - end, ghostLength), ghostLength));

    if (start < end)
        target.drawColumns (start, end);

    // The maximum keeps the remainder of the previous pass valid to the right of the write
    // position.
    validExtent = std::max (validExtent, writePosition);
    target.clearOutsideLoop();

    if (settings.spectralColouring && end >= 1)
    {
        // An end behind the finished hues means that a new pass has begun.
        if (end < hueProgress)
            hueProgress = 0;

        // Going from 0 to an end of 1300 gives chunks 0..511, 512..1023 and 1024..1299, each with
        // one hue taken at its middle. The calls pass end rather than w because positions beyond
        // it are not part of this pass.
        while (hueProgress < end)
        {
            const auto chunkEnd = std::min (end, hueProgress + 512);
            const auto centre = (hueProgress + chunkEnd) / 2;
            const auto hp = centroidAnalyzer.computeHue (primaryTrace.data(), end, centre, sampleRate);
            const auto hs = centroidAnalyzer.computeHue (secondaryTrace.data(), end, centre, sampleRate);
            std::fill (primaryHue.begin() + hueProgress, primaryHue.begin() + chunkEnd, hp);
            std::fill (secondaryHue.begin() + hueProgress, secondaryHue.begin() + chunkEnd, hs);
            hueProgress = chunkEnd;
        }
    }
}

void OscilloscopeCapture::captureFreeRunning (int numNewSamples, const StereoSampleFifo& live, double sampleRate,
                                              ICaptureTarget& target)
{
    const auto w = displayLength;
    const auto historyLength = live.historyLength;
    // When a tick brings more samples than the window holds, the newest w are used.
    const auto k = std::min (numNewSamples, w);
    const auto old = positiveModulo (writePosition, w);
    jassert ((int) primaryTrace.size() == w && k <= historyLength);

    auto p = old;
    for (int j = 0, u = positiveModulo (live.historyWritePos - k, historyLength); j < k; ++j)
    {
        std::tie (primaryTrace[(size_t) p], secondaryTrace[(size_t) p])
            = splitSample (settings.channelMode, live.historyLeft[(size_t) u], live.historyRight[(size_t) u], liveSplitState);
        if (++p == w)
            p = 0;
        if (++u == historyLength)
            u = 0;
    }
    writePosition = p;

    const auto ghostLength = referenceFifo.historyLength;
    if (settings.referenceShown() && k > 0 && ghostLength > 0)
        splitReference (old, k, positiveModulo (referenceFifo.historyWritePos - k, ghostLength));

    // With k at 0 the write position equals old, which the test below would take for a full
    // window.
    if (k <= 0)
        return;

    // With w 1000, old 900 and k 300 the write position becomes 200, and the target gets [900,
    // 1000) and then [0, 200).
    if (writePosition > old)
    {
        target.drawColumns (old, writePosition);
        validExtent = std::max (validExtent, writePosition);
    }
    else
    {
        // Wrapped, or came back to where it started because the block filled the window.
        target.drawColumns (old, w);
        if (writePosition > 0)
            target.drawColumns (0, writePosition);
        validExtent = w;
    }

    if (settings.spectralColouring)
    {
        // Chunks follow the block and may cross the right edge: with w 1000, old 900 and k 600,
        // the first covers 512 positions from 900 with its centre at 156, the second 88 from 412
        // with its centre at 456.
        for (int j = 0; j < k; j += 512)
        {
            const auto length = std::min (512, k - j);
            const auto chunkStart = (old + j) % w;
            const auto centre = (chunkStart + length / 2) % w;
            const auto hp = centroidAnalyzer.computeHue (primaryTrace.data(), w, centre, sampleRate);
            const auto hs = centroidAnalyzer.computeHue (secondaryTrace.data(), w, centre, sampleRate);
            for (int t = 0; t < length; ++t)
            {
                const auto i = (size_t) ((chunkStart + t) % w);
                primaryHue[i] = hp;
                secondaryHue[i] = hs;
            }
        }
    }
}

// Display and reference history wrap separately because their lengths can differ. The reference
// has its own envelope state, so splitting it does not disturb the live followers.
void OscilloscopeCapture::splitReference (int start, int count, int referenceIndex)
{
    const auto w = displayLength;
    const auto ghostLength = referenceFifo.historyLength;
    if (count <= 0 || w <= 0 || ghostLength <= 0)
        return;

    jassert ((int) ghostPrimaryTrace.size() == w && count <= w);
    auto d = positiveModulo (start, w);
    auto g = positiveModulo (referenceIndex, ghostLength);
    for (int j = 0; j < count; ++j)
    {
        std::tie (ghostPrimaryTrace[(size_t) d], ghostSecondaryTrace[(size_t) d])
            = splitSample (settings.channelMode, referenceFifo.historyLeft[(size_t) g], referenceFifo.historyRight[(size_t) g],
                           ghostSplitState);
        if (++d == w)
            d = 0;
        if (++g == ghostLength)
            g = 0;
    }
}
