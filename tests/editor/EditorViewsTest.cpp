#include "editor/ZandrelAudioProcessorEditor.h"
#include "support/ProcessorFixture.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

TEST (EditorViews, OscilloscopeReceivesBlocksTransportAndTheHostTempo)
{
    ProcessorHarness harness;
    std::unique_ptr<ZandrelAudioProcessorEditor> editor (
        dynamic_cast<ZandrelAudioProcessorEditor*> (harness.processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    auto& scope = editor->getOscilloscope();
    EXPECT_TRUE (scope.isVisible());

    auto buffer = harness.makeBuffer (harness.blockSize);
    double ppq = 0.0, phase = 0.0;
    for (int i = 0; i < 8; ++i)
    {
        harness.playHead.set (90.0, ppq, true);
        phase = Signals::fillSine (buffer, 440.0, harness.sampleRate, 0.5f, phase);
        harness.process (buffer);
        ppq += harness.blockSize * 90.0 / (60.0 * harness.sampleRate);
    }

    // The editor's 200 ms timer passes the tempo on; the view's own timer captures.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (450);

    EXPECT_DOUBLE_EQ (scope.getTempoBpm(), 90.0);
    EXPECT_TRUE (scope.hasSeenTransportPlaying());
    EXPECT_DOUBLE_EQ (scope.getSampleRate(), harness.sampleRate);
    EXPECT_GT (scope.getWritePosition(), 0);

    float peak = 0.0f;
    for (const auto v : scope.getPrimaryTrace())
        peak = std::max (peak, std::abs (v));
    EXPECT_NEAR (peak, 0.5f, 0.01f);
}
