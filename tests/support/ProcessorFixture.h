/*
 * Owns a real processor and drives it as a host would, in the order layout, play head, prepare,
 * then blocks. Construction does all but the last step, and a test then fills a buffer from
 * makeBuffer and hands it to process.
 */
#pragma once

#include "core/ZandrelAudioProcessor.h"
#include "support/FakePlayHead.h"

#include <memory>

/** Runs the real processor offline on synthetic buffers. */
struct ProcessorHarness
{
    explicit ProcessorHarness (bool withSidechain = false, double rate = 48000.0, int block = 512)
        : processor (std::make_unique<ZandrelAudioProcessor>()), sampleRate (rate), blockSize (block)
    {
        /* Comes before prepare so that prepareToPlay sees the final layout. */
        if (withSidechain)
            enableSidechain();
        processor->setPlayHead (&playHead);
        prepare();
    }

    ~ProcessorHarness()
    {
        /* playHead is declared after processor and so destroyed first; detaching it here keeps the
           processor from holding a dangling pointer. */
        if (processor != nullptr)
            processor->setPlayHead (nullptr);
    }

    void enableSidechain()
    {
        auto layout = processor->getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        processor->setBusesLayout (layout);
    }

    void prepare()
    {
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    /** A buffer shaped like the host's: max(inputs, outputs) channels. */
    juce::AudioBuffer<float> makeBuffer (int numSamples) const
    {
        juce::AudioBuffer<float> b (juce::jmax (processor->getTotalNumInputChannels(),
                                                processor->getTotalNumOutputChannels()),
                                    numSamples);
        /* The buffer's constructor leaves its samples uninitialised. */
        b.clear();
        return b;
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    std::unique_ptr<ZandrelAudioProcessor> processor;
    FakePlayHead playHead;
    double sampleRate;
    int blockSize;
};
