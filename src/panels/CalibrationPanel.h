#pragma once

#include "core/TestAccess.h"
#include "ui/HintManager.h"
#include "ui/PillButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/**
    The calibration overlay: the seven test-signal parameters through attachments (changes go
    both ways) and the reading the meters should show for them. Message thread.
*/
class CalibrationPanel : public juce::Component,
                         private juce::Timer
{
public:
    explicit CalibrationPanel (juce::AudioProcessorValueTreeState& parameters);
    ~CalibrationPanel() override;

    /** Fired by the Close pill. */
    std::function<void()> onClose;

    void setHintManager (HintManager* manager);

    /** The expected-reading text for a type index (0 Sine .. 4 Silence), level in dB,
        frequency in Hz and DC offset in percent. */
    static juce::String expectedReadingText (int typeIndex, float levelDb, float frequencyHz, float dcPercent);
    /** Peak of a sine of levelDb on a DC offset of the fraction g of full scale, in dB, at least -100. */
    static float peakWithDcDb (float levelDb, float dcFraction) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** The full layout's height. */
    static constexpr int fullHeight = 454;

private:
    friend struct TestAccess<CalibrationPanel>;

    void timerCallback() override;
    void applyControlStyle();
    void updateSweepControls();
    void updateExpectedReading();
    void layoutRow (juce::Rectangle<int>& area, juce::Label& label, juce::Component& control, int width);

    juce::AudioProcessorValueTreeState& parameters;
    juce::ToggleButton enableToggle { "Test Signal" };
    juce::ComboBox typeBox;
    juce::Label typeLabel { {}, "Type" };
    juce::ComboBox stereoBox;
    juce::Label stereoLabel { {}, "Stereo" };
    juce::Slider freqSlider;
    juce::Label freqLabel { {}, "Freq" };
    juce::Slider levelSlider;
    juce::Label levelLabel { {}, "Level" };
    juce::Slider sweepSlider;
    juce::Label sweepLabel { {}, "Sweep" };
    juce::Slider dcSlider;
    juce::Label dcLabel { {}, "DC" };
    juce::Label expectedTitle { {}, "Expected meter reading" };
    juce::Label expectedLabel;
    PillButton closeButton;

    // Declared after the controls: destroyed before them.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> enableAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> typeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> stereoAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> freqAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> levelAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sweepAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> dcAttachment;

    HintManager* hintManager = nullptr;
    HintManager::ScopedHint hoverHint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationPanel)
};
