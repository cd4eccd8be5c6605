#include "core/AudioSinkRegistry.h"
#include "core/ZandrelAudioProcessor.h"
#include "editor/ZandrelAudioProcessorEditor.h"
#include "services/AppSettings.h"
#include "views/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    SpectrumAnalyzer* findAnalyzer (juce::Component& editor)
    {
        for (auto* child : editor.getChildren())
            if (auto* view = dynamic_cast<SpectrumAnalyzer*> (child))
                return view;
        return nullptr;
    }
}

TEST (EditorSpectrumAnalyzer, ShowsTheAnalyserAsInputAndReferenceSinkWithItsStoredSettings)
{
    {
        auto handle = AppSettings::open();
        ASSERT_TRUE (handle);
        handle->setValue ("fftOrder", 12);
        handle->setValue ("refLineCount", 2);
    }

    ZandrelAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto* view = findAnalyzer (*editor);
    ASSERT_NE (view, nullptr);
    view->stopTimer();
    processor.prepareToPlay (48000.0, 512); // reaches the registered views as a pending rate

    EXPECT_TRUE (view->isVisible());
    EXPECT_FALSE (view->getBounds().isEmpty());
    EXPECT_EQ (view->getFftSize(), 4096);
    EXPECT_EQ (view->getNumLines(), 2);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    ASSERT_TRUE (processor.sinkRegistry.deliverAudio (block));
    ASSERT_TRUE (processor.sinkRegistry.deliverGhost (block, true));
    EXPECT_EQ (view->getGhost().fifo.getNumReadable(), 512);

    view->timerCallback();
    EXPECT_EQ (view->getWarmUpSamples(), 4096 - 512) << "the live block reached the analyser";
    EXPECT_EQ (view->getSampleRate(), 48000.0);
}
