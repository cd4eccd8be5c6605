/*
 * Checks the spectrum analyser as the real editor builds and connects it to the processor. One
 * test follows settings and audio inwards: stored values shape the view, the sink registry hands
 * it blocks, and a timer tick takes up the audio and the new sample rate. The other follows mouse
 * gestures outwards to the processor's two filter stages. Both stop the view's timer first, so
 * nothing but the test's own calls moves its state.
 */
#include "core/AudioSinkRegistry.h"
#include "core/ZandrelAudioProcessor.h"
#include "editor/ZandrelAudioProcessorEditor.h"
#include "services/AppSettings.h"
#include "support/SpectrumAnalyzerAccess.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using Access = SpectrumAnalyzerAccess;

    // Looks through the editor's direct children only and returns the first match, or null when
    // there is none. The pointer is borrowed and is valid only as long as the editor.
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
        // The settings are written in a block of their own, so the handle is released before the
        // editor is built and reads them.
        auto handle = AppSettings::open();
        ASSERT_TRUE (handle);
        // The order is a power of two: 2^12 = 4096, the FFT size expected below.
        handle->setValue ("fftOrder", 12);
        handle->setValue ("refLineCount", 2);
    }

    // Declared before the editor, so the editor is destroyed first; it still needs its processor
    // while closing.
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
    // Checked right after delivery with no tick in between: the whole 512-sample reference block
    // waits in the queue.
    EXPECT_EQ (Access::ghost (*view).fifo.getNumReadable(), 512);

    view->timerCallback();
    // The warm-up counts down the samples still needed to fill one FFT frame: after one block of
    // 512, 3584 of 4096 are left.
    EXPECT_EQ (Access::warmUpSamples (*view), 4096 - 512) << "the live block reached the analyser";
    EXPECT_EQ (view->getSampleRate(), 48000.0);
}

TEST (EditorSpectrumAnalyzer, AuditionAndBandGesturesDriveTheProcessorsFilterStages)
{
    ZandrelAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto* view = findAnalyzer (*editor);
    ASSERT_NE (view, nullptr);
    view->stopTimer();

    const auto plot = Access::plotArea (*view);
    ASSERT_FALSE (plot.isEmpty());
    const auto& audition = processor.dsp.getFilterStageA();
    const auto& band = processor.dsp.getFilterStageB();
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    // Builds a single click without movement: the position and the press position are the same
    // point, and the dragged flag is false.
    const auto event = [&] (juce::Point<float> p, juce::ModifierKeys mods)
    { return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                               view, view, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false); };

    const auto centre = plot.getCentre();
    // A right press in the middle of the plot switches on the first stage at the frequency the
    // view itself reports; the release must switch it off again.
    view->mouseDown (event (centre, right));
    EXPECT_TRUE (audition.isEnabled());
    EXPECT_FLOAT_EQ (audition.getFrequency(), Access::auditionFrequency (*view));
    EXPECT_FLOAT_EQ (audition.getQ(), 5.25f);
    view->mouseUp (event (centre, right));
    EXPECT_FALSE (audition.isEnabled());

    // "Air", 12 to 20 kHz, rejected with the right button.
    const auto airX = plot.getX() + Access::axis (*view).frequencyToPosition (15000.0f, plot.getWidth());
    // The same button near the top edge reaches the band gesture and the second stage instead. 15
    // kHz lies inside the band but off its middle, so the checks can tell the band's centre from
    // the pointer's frequency.
    view->mouseDown (event ({ airX, 10.0f }, right));
    EXPECT_TRUE (band.isEnabled());
    // The middle of the band is (12 + 20) / 2 = 16 kHz, and Q is centre over width, 16 / (20 - 12)
    // = 2.
    EXPECT_FLOAT_EQ (band.getFrequency(), 16000.0f);
    EXPECT_FLOAT_EQ (band.getQ(), 2.0f);
    EXPECT_TRUE (band.isNotch());
    view->mouseUp (event ({ airX, 10.0f }, right));
    EXPECT_FALSE (band.isEnabled());
}
