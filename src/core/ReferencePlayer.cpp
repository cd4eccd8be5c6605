#include "ReferencePlayer.h"

#include <cmath>

ReferencePlayer::~ReferencePlayer()
{
    delete pendingBuffer.exchange (nullptr);
    delete retiredBuffer.exchange (nullptr);
    delete currentBuffer;
    delete nextBuffer;
    for (auto*& parked : parkedBuffers)
    {
        delete parked;
        parked = nullptr;
    }
}

//==============================================================================
void ReferencePlayer::setBuffer (std::unique_ptr<ReferenceBuffer> buffer)
{
    collectRetired();

    loudnessLufs.store (buffer != nullptr ? buffer->loudnessLufs : -100.0f);
    hasBuffer.store (buffer != nullptr);
    lengthSamples.store (buffer != nullptr ? buffer->audio.getNumSamples() : 0);

    // A buffer the audio thread never took is ours again.
    delete pendingBuffer.exchange (buffer.release());
}

void ReferencePlayer::clear()
{
    collectRetired();

    hasBuffer.store (false);
    lengthSamples.store (0);
    loudnessLufs.store (-100.0f);

    delete pendingBuffer.exchange (nullptr);
    dropAll.store (true);
}

void ReferencePlayer::collectRetired()
{
    delete retiredBuffer.exchange (nullptr);
}

double ReferencePlayer::getPositionSeconds() const
{
    const double rate = sampleRate.load();
    const double offset = startOffsetSeconds.load();
    if (rate <= 0.0)
        return offset;

    return positionSamples.load() / rate + offset;
}

void ReferencePlayer::prepare (double newSampleRate)
{
    sampleRate.store (newSampleRate > 0.0 ? newSampleRate : 44100.0);

    // Ramp lengths follow the rate passed in, before the substitution.
    onOffRamp.reset (juce::jmax (0, static_cast<int> (std::floor (newSampleRate * 0.01))));
    onOffRamp.setCurrentAndTargetValue (0.0f);

    gainRamp.reset (juce::jmax (0, static_cast<int> (std::floor (newSampleRate * 0.05))));
    gainRamp.setCurrentAndTargetValue (linearGain (gainDb.load()));
}

//==============================================================================
bool ReferencePlayer::isUsable (const ReferenceBuffer* buffer) noexcept
{
    return buffer != nullptr && buffer->audio.getNumSamples() > 0 && buffer->audio.getNumChannels() >= 2;
}

float ReferencePlayer::linearGain (float db) noexcept
{
    // A non-finite gain plays silence rather than NaN.
    return std::isfinite (db) && db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

int ReferencePlayer::freeHandBackSlots() const noexcept
{
    // Only this thread fills the slots, so the count can only grow while we act on it.
    int free = retiredBuffer.load() == nullptr ? 1 : 0;
    for (auto* parked : parkedBuffers)
        if (parked == nullptr)
            ++free;
    return free;
}

bool ReferencePlayer::retireBuffer (ReferenceBuffer* buffer)
{
    if (buffer == nullptr)
        return true;

    ReferenceBuffer* expected = nullptr;
    if (retiredBuffer.compare_exchange_strong (expected, buffer))
        return true;

    for (auto*& parked : parkedBuffers)
    {
        if (parked == nullptr)
        {
            parked = buffer;
            return true;
        }
    }

    return false; // the caller keeps it: the audio thread never frees
}

bool ReferencePlayer::render (juce::AudioBuffer<float>& out, int n)
{
    if (n <= 0 || out.getNumChannels() < 2 || out.getNumSamples() < n)
        return false;

    // Offer one parked buffer back per call.
    for (auto*& parked : parkedBuffers)
    {
        if (parked != nullptr)
        {
            ReferenceBuffer* expected = nullptr;
            if (retiredBuffer.compare_exchange_strong (expected, parked))
                parked = nullptr;
            break;
        }
    }

    if (dropAll.load())
    {
        const int needed = (nextBuffer != nullptr ? 1 : 0) + (currentBuffer != nullptr ? 1 : 0);
        if (needed > freeHandBackSlots())
            return false; // nothing plays until the message thread has collected enough

        dropAll.store (false);
        retireBuffer (nextBuffer);
        retireBuffer (currentBuffer);
        nextBuffer = nullptr;
        currentBuffer = nullptr;
        readPosition = 0;
        switchPending = false;
        onOffRamp.setCurrentAndTargetValue (0.0f);
    }

    // Take-over. An unusable current buffer is replaced at once instead of waiting for a fade that
    // never runs. It needs a free hand-back place for what it displaces; otherwise it waits.
    if (pendingBuffer.load() != nullptr)
    {
        const bool replaceCurrent = currentBuffer != nullptr && ! isUsable (currentBuffer);
        const int needed = (nextBuffer != nullptr || replaceCurrent) ? 1 : 0;

        if (needed <= freeHandBackSlots())
        {
            if (auto* p = pendingBuffer.exchange (nullptr))
            {
                retireBuffer (nextBuffer);
                nextBuffer = nullptr;

                if (currentBuffer == nullptr || replaceCurrent)
                {
                    retireBuffer (currentBuffer);
                    currentBuffer = p;
                    readPosition = 0;
                    switchPending = false;
                }
                else
                {
                    nextBuffer = p;
                    switchPending = true;
                }
            }
        }
    }

    if (! isUsable (currentBuffer))
        return false;

    const auto& audio = currentBuffer->audio;
    const int len = audio.getNumSamples();
    if (readPosition >= len)
        readPosition = 0;

    onOffRamp.setTargetValue (playing.load() && ! switchPending ? 1.0f : 0.0f);
    gainRamp.setTargetValue (linearGain (gainDb.load()));

    const int crossfade = juce::jmin (juce::jmax (0, static_cast<int> (sampleRate.load() * 0.005)), len / 4);
    const int loopStart = len - crossfade;

    auto* outLeft = out.getWritePointer (0);
    auto* outRight = out.getWritePointer (1);

    if (onOffRamp.getTargetValue() <= 0.0f && ! onOffRamp.isSmoothing() && onOffRamp.getCurrentValue() <= 0.0f)
    {
        juce::FloatVectorOperations::clear (outLeft, n);
        juce::FloatVectorOperations::clear (outRight, n);
        gainRamp.skip (n);
        if (! switchPending)
            readPosition = 0; // a paused reference starts again from the loop's beginning
    }
    else
    {
        const auto* left = audio.getReadPointer (0);
        const auto* right = audio.getReadPointer (1);

        for (int s = 0; s < n; ++s)
        {
            float l = left[readPosition];
            float r = right[readPosition];

            if (crossfade > 0 && readPosition >= loopStart)
            {
                // Equal-power crossfade from the loop's tail into its head.
                const int i = readPosition - loopStart;
                const float a = static_cast<float> (i) / static_cast<float> (crossfade) * juce::MathConstants<float>::halfPi;
                const float fadeIn = std::sin (a);
                const float fadeOut = std::cos (a);
                l = fadeIn * left[i] + fadeOut * l;
                r = fadeIn * right[i] + fadeOut * r;
            }

            const float g = gainRamp.getNextValue();
            const float e = onOffRamp.getNextValue();
            outLeft[s] = e * g * l;
            outRight[s] = e * g * r;

            if (++readPosition >= len)
                readPosition -= loopStart; // continue after the head that was already crossfaded in
        }
    }

    // Switch once the old buffer has faded out and its hand-back place is free.
    if (switchPending && ! onOffRamp.isSmoothing() && onOffRamp.getCurrentValue() <= 0.0f
        && freeHandBackSlots() > 0)
    {
        retireBuffer (currentBuffer);
        currentBuffer = nextBuffer;
        nextBuffer = nullptr;
        readPosition = 0;
        switchPending = false;
    }

    positionSamples.store (readPosition);
    if (currentBuffer != nullptr)
        startOffsetSeconds.store (currentBuffer->startSeconds);

    return true;
}
