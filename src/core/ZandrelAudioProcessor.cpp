/*
 * Connects the host to the analysis engine, the test signal, the reference player and the
 * registered sinks. Each block passes through in a fixed order: the reference is chosen, faded
 * over the input if monitored, replaced by the test signal if that is on, delivered to the sinks
 * with the transport, and last processed by the engine. Parameters reach the engine through a
 * listener, while the test signal reads its own from cached atomics. Display settings live in a
 * tree that is written and copied under a lock, and are saved and restored together with the
 * parameters.
 */
#include "ZandrelAudioProcessor.h"
#include "Parameters.h"
#include "PluginState.h"
#include "SharedStrings.h"
#include "editor/ZandrelAudioProcessorEditor.h"
#include "services/AppSettings.h"
#include "services/BuildInfo.h"

ZandrelAudioProcessor::ZandrelAudioProcessor()
    : ZandrelAudioProcessor (AnalyticsManager::Config::fromBuild(), UpdateChecker::Config::fromBuild())
{
}

ZandrelAudioProcessor::ZandrelAudioProcessor (AnalyticsManager::Config analyticsConfig, UpdateChecker::Config updateConfig)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Parameters", createParameterLayout()),
      displayState (DisplayIds::Display),
      updateChecker (BuildInfo::versionString, std::move (updateConfig))
{
    parameterListener = std::make_unique<ParameterListener> (parameters, dsp);
    // Listeners are attached before the sync, so a change made in between is not lost. The sync
    // then passes on the values that were set before anyone listened.
    for (auto& id : ParameterListener::processingParameterIds())
        parameters.addParameterListener (id, parameterListener.get());
    parameterListener->syncAllParameters();

    // Looked up once here so that the audio thread only loads atomics and does no search by id.
    testSignal.enableParam = parameters.getRawParameterValue (ParamIds::testSignalEnable);
    testSignal.typeParam = parameters.getRawParameterValue (ParamIds::testSignalType);
    testSignal.freqParam = parameters.getRawParameterValue (ParamIds::testSignalFreq);
    testSignal.levelParam = parameters.getRawParameterValue (ParamIds::testSignalLevelDb);
    testSignal.stereoModeParam = parameters.getRawParameterValue (ParamIds::testSignalStereoMode);
    testSignal.sweepRateParam = parameters.getRawParameterValue (ParamIds::testSignalSweepRate);
    testSignal.dcOffsetParam = parameters.getRawParameterValue (ParamIds::testSignalDcOffset);

    analytics = std::make_unique<AnalyticsManager> (std::move (analyticsConfig));

    updateChecker.startIfDue();
}

ZandrelAudioProcessor::~ZandrelAudioProcessor() = default;

//==============================================================================
void ZandrelAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Counts the sidechain too when it is enabled, so the engine and the dry buffer are sized for
    // all input channels.
    const int inputChannels = getTotalNumInputChannels();

    dsp.prepare ({ sampleRate, static_cast<juce::uint32> (juce::jmax (0, samplesPerBlock)),
                   static_cast<juce::uint32> (inputChannels) });
    testSignal.prepare (sampleRate);
    referencePlayer.prepare (sampleRate);

    // At least one sample and two channels are reserved, even if the host announces an empty block
    // or no inputs. The block processing checks these sizes before it uses the buffers.
    const int workSamples = juce::jmax (samplesPerBlock, 1);
    referenceRenderBuffer.setSize (2, workSamples, false, true, true);
    dryBuffer.setSize (juce::jmax (inputChannels, 2), workSamples, false, true, true);
    referenceRenderBuffer.clear();
    dryBuffer.clear();

    // The fade lasts 10 ms, 480 samples at 48000 Hz. It starts at 0, so playback begins with the
    // input and the reference fades in if monitoring is already on.
    monitorGain.reset (juce::jmax (0, static_cast<int> (std::floor (sampleRate * 0.01))));
    monitorGain.setCurrentAndTargetValue (0.0f);
    // Makes a first block that is already playing count as a start of playback, which can trigger
    // the loudness reset.
    wasPlaying = false;

    sinkRegistry.setSampleRateAll (sampleRate);
}

void ZandrelAudioProcessor::reset()
{
    // The monitor fade and the reference player are left as they are; only preparing to play sets
    // them up again.
    dsp.reset();
    testSignal.reset();
}

bool ZandrelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    // The main output is known to be stereo by now, so this comparison demands a stereo main input
    // as well.
    if (layouts.getMainInputChannelSet() != layouts.getMainOutputChannelSet())
        return false;

    // The sidechain may be switched off, but when it is on it must be stereo; a mono sidechain is
    // refused.
    if (layouts.inputBuses.size() > 1)
    {
        const auto& sidechain = layouts.inputBuses.getReference (1);
        if (! sidechain.isDisabled() && sidechain != juce::AudioChannelSet::stereo())
            return false;
    }

    return true;
}

//==============================================================================
void ZandrelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // An empty block leaves before anything is touched, so the play state, the fade and the load
    // measurement carry on from the last block with samples.
    const int n = buffer.getNumSamples();
    if (n == 0)
        return;

    const auto startTicks = juce::Time::getHighResolutionTicks();
    const juce::ScopedNoDenormals noDenormals;

    // Output channels without a matching input may hold leftovers, so they are silenced before
    // use.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, n);

    // A view into the host's buffer, not a copy. A disabled bus gives a view with no channels,
    // which is how the code tells that the sidechain is off.
    auto sidechain = getBusBuffer (buffer, true, 1);
    const bool sidechainOn = sidechain.getNumChannels() > 0;
    sidechainActive.store (sidechainOn);

    const bool monitoring = monitorReference.load();

    bool fileRendered = false;
    // The file is played only in real time, and only when it is the chosen source or there is no
    // sidechain to use instead. The size checks stop a block larger than announced from writing
    // past the render buffer.
    if (! isNonRealtime()
        && referencePlayer.hasBuffer.load()
        && (referenceSource.load() == static_cast<int> (ReferenceSource::File) || ! sidechainOn)
        && referenceRenderBuffer.getNumChannels() >= 2
        && referenceRenderBuffer.getNumSamples() >= n)
    {
        fileRendered = referencePlayer.render (referenceRenderBuffer, n);
    }

    // Cuts the render buffer down to this block's length, so that the sinks do not receive old
    // samples from beyond it.
    juce::AudioBuffer<float> fileView (referenceRenderBuffer.getArrayOfWritePointers(), 2,
                                       juce::jmin (referenceRenderBuffer.getNumSamples(), n));
    const juce::AudioBuffer<float>& reference = fileRendered ? fileView : sidechain;
    const bool refActive = fileRendered || sidechainOn;
    referenceActive.store (refActive);

    // Monitor crossfade: the reference replaces the input while the user listens to it.
    monitorGain.setTargetValue (monitoring && refActive ? 1.0f : 0.0f);
    // Stays false when the input was not altered by the fade, or when the block is too large to be
    // kept.
    bool dryValid = false;
    auto mainView = getBusBuffer (buffer, true, 0);

    // Also runs while fading out, when the target is already 0 but the reference is still partly
    // audible. Skipping it then would cut the fade off with a click.
    if (monitorGain.isSmoothing() || monitorGain.getCurrentValue() > 0.0f)
    {
        if (n <= dryBuffer.getNumSamples() && mainView.getNumChannels() <= dryBuffer.getNumChannels())
        {
            // The copy has to be taken before the mix below overwrites the input in place.
            dryValid = true;
            for (int ch = 0; ch < mainView.getNumChannels(); ++ch)
                dryBuffer.copyFrom (ch, 0, mainView, ch, 0, n);
        }

        // A reference shorter than the block counts as having no channels, so the fade goes
        // towards silence instead of reading past its end.
        const int refChannels = reference.getNumSamples() >= n ? reference.getNumChannels() : 0;
        const int mainChannels = mainView.getNumChannels();

        for (int s = 0; s < n; ++s)
        {
            // One step per sample, shared by all channels. Stepping inside the channel loop would
            // finish the ramp too early and give the channels different gains. With m at 0.25 the
            // result is 0.75 of the input plus 0.25 of the reference.
            const float m = monitorGain.getNextValue();
            for (int ch = 0; ch < mainChannels; ++ch)
            {
                auto* data = mainView.getWritePointer (ch);
                const float r = ch < refChannels ? reference.getSample (ch, s) : 0.0f;
                data[s] = (1.0f - m) * data[s] + m * r;
            }
        }
    }

    // Test signal replaces the input.
    bool testActive = false;
    // Comes after the monitor fade, so the test signal also replaces a monitored reference. The
    // settings are read once here and stay constant for the block.
    if (testSignal.enableParam != nullptr && testSignal.enableParam->load() > 0.5f)
    {
        testSignal.active = true;
        if (testSignal.typeParam != nullptr)       testSignal.type = juce::roundToInt (testSignal.typeParam->load());
        if (testSignal.stereoModeParam != nullptr) testSignal.stereoMode = juce::roundToInt (testSignal.stereoModeParam->load());
        if (testSignal.freqParam != nullptr)       testSignal.frequency = testSignal.freqParam->load();
        if (testSignal.levelParam != nullptr)      testSignal.levelDb = testSignal.levelParam->load();
        if (testSignal.sweepRateParam != nullptr)  testSignal.sweepRate = testSignal.sweepRateParam->load();
        if (testSignal.dcOffsetParam != nullptr)   testSignal.dcOffset = testSignal.dcOffsetParam->load();
        testSignal.render (mainView);
        testActive = true;
    }
    else
    {
        testSignal.active = false;
    }

    // Play head.
    double ppqAtBlockEnd = 0.0, loopLengthPpq = 0.0, loopStartPpq = 0.0;
    // Without a play head, or when it gives no position, the transport is reported as stopped at 0
    // with no loop.
    bool playing = false;
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm())
            {
                hostBpm.store (*bpm);
                if (const auto ppq = position->getPpqPosition())
                {
                    // 480 samples at 120 bpm and 48000 Hz advance the position by 480 * 120 /
                    // (48000 * 60) = 0.02 quarter notes. The position is only worked out when the
                    // host gives a tempo as well.
                    const double rate = getSampleRate();
                    // A zero rate gives no advance rather than a division by zero.
                    ppqAtBlockEnd = *ppq + (rate > 0.0 ? n * *bpm / (rate * 60.0) : 0.0);
                }
            }

            playing = position->getIsPlaying();

            if (position->getIsLooping())
            {
                if (const auto loop = position->getLoopPoints())
                {
                    loopLengthPpq = loop->ppqEnd - loop->ppqStart;
                    loopStartPpq = loop->ppqStart;
                }
            }

            // Reacts only to the change from stopped to playing; without the comparison the meter
            // would be reset in every block of playback.
            if (playing && ! wasPlaying && resetLoudnessOnPlay.load())
                dsp.getLoudnessMeter().requestReset();
        }
    }
    // Stored even when there is no play head, so losing it counts as a stop and its return while
    // playing counts as a new start.
    wasPlaying = playing;

    mainView = getBusBuffer (buffer, true, 0);

    // The sinks get the untouched input next to the monitored mix. With the test signal on, the
    // kept input no longer belongs to what is in the buffer, so only the test signal is delivered.
    if (dryValid && ! testActive)
    {
        juce::AudioBuffer<float> dryView (dryBuffer.getArrayOfWritePointers(), mainView.getNumChannels(), n);
        sinkRegistry.deliverAudio (dryView, mainView);
    }
    else
    {
        sinkRegistry.deliverAudio (mainView);
    }

    sinkRegistry.deliverTransport (ppqAtBlockEnd, playing, loopLengthPpq, loopStartPpq);
    sinkRegistry.deliverGhost (reference, refActive);

    // Runs after the sinks because their views share this buffer's memory, and processing it first
    // could change what they are given.
    dsp.process (buffer);

    const auto endTicks = juce::Time::getHighResolutionTicks();
    // The measured time covers the whole block, including the delivery to the sinks, and is set
    // against the block's own duration by sample rate and length.
    const double elapsedMs = juce::Time::highResolutionTicksToSeconds (endTicks - startTicks) * 1000.0;
    loadMeter.update (elapsedMs, getSampleRate(), n);
}

//==============================================================================
juce::AudioProcessorEditor* ZandrelAudioProcessor::createEditor()
{
    if (analytics != nullptr)
        analytics->trackEvent ({ "editor_opened", {} });

    return new ZandrelAudioProcessorEditor (*this);
}

void ZandrelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A host may ask for the state from any thread, but the editor may only be touched on the
    // message thread. The first test avoids creating a message manager just to ask.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        if (storeEditorState != nullptr)
            storeEditorState();
    }

    // Serialised from a copy, so the message thread waits only for the copy.
    PluginState::writePluginState (parameters, copyDisplayState(), destData);
}

void ZandrelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::ValueTree restoredDisplay;
    // When the data cannot be read, the display state stays as it was and no change is announced.
    if (! PluginState::readPluginState (parameters, restoredDisplay, data, sizeInBytes))
        return;

    // A state without display settings keeps the current ones.
    if (restoredDisplay.isValid())
        replaceDisplayState (restoredDisplay);

    // A restored state never leaves the test signal running.
    if (auto* enable = parameters.getParameter (ParamIds::testSignalEnable))
        if (enable->getValue() > 0.0f)
            enable->setValueNotifyingHost (0.0f);

    // Comes after the test signal is switched off, so the engine is brought in line with the final
    // values.
    if (parameterListener != nullptr)
        parameterListener->syncAllParameters();

    // Raised before the message is sent, so a listener that compares generations already finds the
    // new number.
    ++stateGeneration;
    sendChangeMessage();
}

//==============================================================================
float ZandrelAudioProcessor::getMomentaryLufs() const { return dsp.getLoudnessMeter().getMomentaryLufs(); }
float ZandrelAudioProcessor::getShortTermLufs() const { return dsp.getLoudnessMeter().getShortTermLufs(); }
float ZandrelAudioProcessor::getIntegratedLufs() const { return dsp.getLoudnessMeter().getIntegratedLufs(); }
float ZandrelAudioProcessor::getPeakDb() const { return dsp.getLoudnessMeter().getPeakDb(); }
float ZandrelAudioProcessor::getPeakToShortTermRatio() const { return dsp.getLoudnessMeter().getPeakToShortTermRatio(); }
float ZandrelAudioProcessor::getCrestFactorDb() const { return dsp.getLoudnessMeter().getCrestFactorDb(); }

float ZandrelAudioProcessor::getHeadroomDb() const
{
    const float peak = getPeakDb();
    // A peak of -6 dB leaves 6 dB of headroom, and a peak of +2 dB gives -2. At -100 dB or below
    // there is no signal to measure, and 0 is returned.
    return peak <= -100.0f ? 0.0f : -peak;
}

float ZandrelAudioProcessor::getLoudnessRange() const { return dsp.getLoudnessMeter().getLoudnessRange(); }
float ZandrelAudioProcessor::getMaxMomentaryLufs() const { return dsp.getLoudnessMeter().getMaxMomentaryLufs(); }
float ZandrelAudioProcessor::getMaxShortTermLufs() const { return dsp.getLoudnessMeter().getMaxShortTermLufs(); }
float ZandrelAudioProcessor::getMaxPeakDb() const { return dsp.getLoudnessMeter().getMaxPeakDb(); }
float ZandrelAudioProcessor::getPeakToLoudnessRatio() const { return dsp.getLoudnessMeter().getPeakToLoudnessRatio(); }
float ZandrelAudioProcessor::getDcLevelDb() const { return dsp.getDcLevelDb(); }

int ZandrelAudioProcessor::getShortTermHistory (float* destination, int maxCount) const
{
    return dsp.getLoudnessMeter().getShortTermHistory (destination, maxCount);
}

void ZandrelAudioProcessor::requestReset() { dsp.getLoudnessMeter().requestReset(); }

//==============================================================================
void ZandrelAudioProcessor::replaceDisplayState (const juce::ValueTree& tree)
{
    const juce::ScopedLock lock (displayStateLock);
    // Assigning a ValueTree shares its data instead of copying it, so whoever passed the tree in
    // must not go on changing it outside the lock.
    displayState = tree;
}

juce::ValueTree ZandrelAudioProcessor::copyDisplayState() const
{
    const juce::ScopedLock lock (displayStateLock);
    // A deep copy, so the caller can read or serialise it without holding the lock.
    return displayState.createCopy();
}

void ZandrelAudioProcessor::setChannelMode (int mode)
{
    dsp.setChannelMode (mode);
    const juce::ScopedLock lock (displayStateLock);
    // The engine receives the number as given, but only 1 to 3 are stored as they are: a mode of 7
    // is saved as 0.
    displayState.setProperty (DisplayIds::channelMode, (mode >= 1 && mode <= 3) ? mode : 0, nullptr);
}

void ZandrelAudioProcessor::setPrimaryVisible (bool visible)
{
    const juce::ScopedLock lock (displayStateLock);
    displayState.setProperty (DisplayIds::primaryVisible, visible, nullptr);
}

bool ZandrelAudioProcessor::isPrimaryVisible() const
{
    // Counts as visible until a value has been stored, so a state without this property shows the
    // primary.
    return displayState.getProperty (DisplayIds::primaryVisible, true);
}

void ZandrelAudioProcessor::setSecondaryVisible (bool visible)
{
    const juce::ScopedLock lock (displayStateLock);
    displayState.setProperty (DisplayIds::secondaryVisible, visible, nullptr);
}

bool ZandrelAudioProcessor::isSecondaryVisible() const
{
    return displayState.getProperty (DisplayIds::secondaryVisible, true);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZandrelAudioProcessor();
}
