/*
 * Builds an overlay of test-signal controls bound to processor parameters and turns their settings
 * into a text of what the meters should show. The constructor fills the boxes, sets the callbacks
 * and then creates the attachments, which load the parameter values into the controls. Control
 * callbacks lead to updateExpectedReading, which reads the controls, not the parameters, and hands
 * the numbers to the static expectedReadingText. Item 1 of the type box also enables the sweep
 * controls and has the reading rebuilt on the timer.
 */
#include "panels/CalibrationPanel.h"

#include "core/Parameters.h"
#include "core/SharedStrings.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <cmath>

namespace
{
    const juce::Colour signalRed { 0xffff5050 };

    // Decibels of a linear fraction, never below -100: 0.5 gives about -6.0, 0.000001 would be
    // -120 and gives -100, and zero, negative values and NaN fail the comparison and give -100
    // too.
    float dbOfFraction (float g) noexcept
    {
        return g > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (g)) : -100.0f;
    }

    juce::String oneDecimal (float v) { return juce::String ((double) v, 1); }

    void fillChoices (juce::ComboBox& box, const juce::StringArray& choices)
    {
        // Ids start at 1 because ComboBox uses 0 for no selection: choice 0 gets id 1. Empty
        // choices get no item.
        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].isNotEmpty())
                box.addItem (choices[i], i + 1);
    }

    template <typename Attachment, typename Control>
    std::unique_ptr<Attachment> attach (juce::AudioProcessorValueTreeState& tree, const char* id, Control& control)
    {
        // An id the tree does not hold leaves the control unattached.
        if (tree.getParameter (id) == nullptr)
            return {};
        return std::make_unique<Attachment> (tree, id, control);
    }
}

CalibrationPanel::CalibrationPanel (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree), closeButton ("Close", ThemePalette::controlNeutral, 14.0f)
{
    setOpaque (true);

    for (auto* c : std::initializer_list<juce::Component*> { &enableToggle, &typeBox, &typeLabel, &stereoBox, &stereoLabel,
                                                             &freqSlider, &freqLabel, &levelSlider, &levelLabel, &sweepSlider,
                                                             &sweepLabel, &dcSlider, &dcLabel, &expectedTitle, &expectedLabel,
                                                             &closeButton })
        addAndMakeVisible (c);

    enableToggle.setClickingTogglesState (true);
    // paint draws the red strip by the toggle's state, so a change needs a repaint as well as the
    // new text.
    enableToggle.onStateChange = [this]
    {
        updateExpectedReading();
        repaint();
    };

    // The boxes need their items before the attachments exist, because a ComboBoxAttachment
    // selects one of them as soon as it is made.
    fillChoices (typeBox, SharedStrings::testSignalTypeChoices);
    typeBox.onChange = [this]
    {
        updateSweepControls();
        updateExpectedReading();
    };
    fillChoices (stereoBox, SharedStrings::testSignalStereoChoices);
    stereoBox.onChange = [this] { updateExpectedReading(); };

    const struct { juce::Slider& slider; const char* suffix; int decimals; } sliders[] = {
        { freqSlider, " Hz", 1 }, { levelSlider, " dBFS", 1 }, { sweepSlider, " s/dec", 1 }, { dcSlider, " %", 2 }
    };
    for (const auto& s : sliders)
    {
        s.slider.setSliderStyle (juce::Slider::LinearHorizontal);
        s.slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 90, 24);
        s.slider.setTextValueSuffix (s.suffix);
        s.slider.setNumDecimalPlacesToDisplay (s.decimals);
    }
    freqSlider.onValueChange = [this] { updateExpectedReading(); };
    levelSlider.onValueChange = [this] { updateExpectedReading(); };
    dcSlider.onValueChange = [this] { updateExpectedReading(); };

    closeButton.setClickingTogglesState (false);
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    for (auto* label : { &typeLabel, &stereoLabel, &freqLabel, &levelLabel, &sweepLabel, &dcLabel })
    {
        label->setJustificationType (juce::Justification::centredRight);
        label->setMinimumHorizontalScale (1.0f);
    }
    for (auto* label : { &expectedTitle, &expectedLabel })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        label->setMinimumHorizontalScale (1.0f);
    }

    using APVTS = juce::AudioProcessorValueTreeState;
    // Made after the callbacks are set: each attachment loads its parameter's value into the
    // control, which can already run them.
    enableAttachment = attach<APVTS::ButtonAttachment> (parameters, ParamIds::testSignalEnable, enableToggle);
    typeAttachment = attach<APVTS::ComboBoxAttachment> (parameters, ParamIds::testSignalType, typeBox);
    stereoAttachment = attach<APVTS::ComboBoxAttachment> (parameters, ParamIds::testSignalStereoMode, stereoBox);
    freqAttachment = attach<APVTS::SliderAttachment> (parameters, ParamIds::testSignalFreq, freqSlider);
    levelAttachment = attach<APVTS::SliderAttachment> (parameters, ParamIds::testSignalLevelDb, levelSlider);
    sweepAttachment = attach<APVTS::SliderAttachment> (parameters, ParamIds::testSignalSweepRate, sweepSlider);
    dcAttachment = attach<APVTS::SliderAttachment> (parameters, ParamIds::testSignalDcOffset, dcSlider);

    // The stated decimals over the parameter's own text: the unstepped frequency would print seven.
    for (const auto& s : sliders)
    {
        // Copied into the lambda because the array is gone once the constructor returns. This
        // comes after the attachments, since a SliderAttachment installs its own text function
        // when it is made.
        const auto decimals = s.decimals;
        s.slider.textFromValueFunction = [decimals] (double v) { return juce::String (v, decimals); };
        s.slider.updateText();
    }

    applyControlStyle();
    // Called directly as well, for controls that have no attachment or whose value did not change
    // and so fired no callback.
    updateSweepControls();
    updateExpectedReading();
    startTimer (100);
}

// Stops the timer and releases the hint first, then drops the attachments in reverse order of
// creation while the parameters and controls still exist.
CalibrationPanel::~CalibrationPanel()
{
    stopTimer();
    hoverHint.release();
    dcAttachment.reset();
    sweepAttachment.reset();
    levelAttachment.reset();
    freqAttachment.reset();
    stereoAttachment.reset();
    typeAttachment.reset();
    enableAttachment.reset();
}

void CalibrationPanel::setHintManager (HintManager* manager)
{
    hintManager = manager;
    // The true flag includes nested children, so mouseEnter and mouseExit also receive the events
    // of the controls.
    addMouseListener (this, true);
}

// Adds the sine's amplitude and the offset linearly, as the highest sample is their sum: -6 dB is
// 0.501, plus 0.1 makes 0.601, or about -4.4 dB. A level of -100 or less counts as silence.
// expectedReadingText passes the offset without its sign.
float CalibrationPanel::peakWithDcDb (float levelDb, float dcFraction) noexcept
{
    const auto a = levelDb > -100.0f ? std::pow (10.0f, levelDb / 20.0f) : 0.0f;
    return dbOfFraction (a + dcFraction);
}

juce::String CalibrationPanel::expectedReadingText (int typeIndex, float levelDb, float frequencyHz, float dcPercent)
{
    // Non-finite input falls back to silence, 0 Hz and no offset, so the text shows no NaN or
    // infinity.
    if (! std::isfinite (levelDb))
        levelDb = -100.0f;
    if (! std::isfinite (frequencyHz))
        frequencyHz = 0.0f;
    if (! std::isfinite (dcPercent))
        dcPercent = 0.0f;

    // Offsets under 0.005 percent would print as 0.00 and count as none. From there up the peak
    // includes the offset, while the FFT lines keep the plain level.
    const auto hasDc = std::abs (dcPercent) >= 0.005f;
    const auto g = hasDc ? std::abs (dcPercent) / 100.0f : 0.0f;
    const auto peak = hasDc ? oneDecimal (peakWithDcDb (levelDb, g)) : oneDecimal (levelDb);

    juce::String first, second;
    switch (typeIndex)
    {
        case 0:
            first = "Peak:  " + peak + " dBFS";
            second = "FFT bin (bin-aligned):  " + oneDecimal (levelDb) + " dB  at  " + oneDecimal (frequencyHz) + " Hz";
            break;
        case 1:
            first = "Peak:  " + peak + " dBFS";
            second = "FFT:  flat line at " + oneDecimal (levelDb) + " dB over 20 Hz-20 kHz";
            break;
        case 2:
            first = "Peak:  bursts up to ~0 dBFS (random)";
            second = "FFT:  flat spectrum (white); noise floor depends on bin width";
            break;
        case 3:
            first = "Peak:  bursts (random)";
            second = "FFT:  -3 dB per octave slope";
            break;
        case 4:
            // With no signal the offset alone sets the peak: 10 percent gives -20.0 dBFS.
            first = hasDc ? "Peak:  " + oneDecimal (dbOfFraction (g)) + " dBFS" : juce::String ("Peak:  -inf dBFS");
            second = "FFT:  noise floor only";
            break;
        // No selection is index -1 and lands here, leaving both lines empty.
        default:
            break;
    }

    auto text = first + "\n" + second;
    // An offset of -1 percent reads -40.0 dB and -1.00 %: the dB value comes from the size alone,
    // and a plus sign has to be added by hand.
    if (hasDc)
        text << "\nDC meter:  " << oneDecimal (dbOfFraction (g)) << " dB  (" << (dcPercent > 0.0f ? "+" : "")
             << juce::String ((double) dcPercent, 2) << " %)";
    return text;
}

void CalibrationPanel::updateExpectedReading()
{
    expectedLabel.setText (expectedReadingText (typeBox.getSelectedItemIndex(), (float) levelSlider.getValue(),
                                                (float) freqSlider.getValue(), (float) dcSlider.getValue()),
                           juce::dontSendNotification);
}

void CalibrationPanel::updateSweepControls()
{
    const auto sweep = typeBox.getSelectedItemIndex() == 1;
    sweepSlider.setEnabled (sweep);
    sweepLabel.setEnabled (sweep);
}

void CalibrationPanel::timerCallback()
{
    if (typeBox.getSelectedItemIndex() == 1)
        updateExpectedReading();
}

// Takes 34 px off the top of area: a 4 px gap and a 30 px row. At width 376 the label gets 120 and
// the control 256; at 120 or less the control gets no width.
void CalibrationPanel::layoutRow (juce::Rectangle<int>& area, juce::Label& label, juce::Component& control, int width)
{
    area.removeFromTop (4);
    auto row = area.removeFromTop (30);
    const auto labelWidth = juce::jmin (width, 120);
    label.setBounds (row.getX(), row.getY(), labelWidth, row.getHeight());
    control.setBounds (row.getX() + labelWidth, row.getY(), width - labelWidth, row.getHeight());
}

// The pieces add up to fullHeight: 8 margin, 30 title, 30 toggle, six rows of 34, then 12, 30, 90,
// 12, 30 and 8 margin make 454. In a lower panel removeFromTop hands out what is left, so the
// bottom rows shrink to nothing first.
void CalibrationPanel::resized()
{
    const auto w = juce::jmax (0, getWidth() - 24);
    juce::Rectangle<int> area (8, 8, w, juce::jmax (0, getHeight() - 16));

    area.removeFromTop (30);
    auto toggleRow = area.removeFromTop (30);
    const auto toggleIndent = juce::jmin (w, 112);
    enableToggle.setBounds (8 + toggleIndent, toggleRow.getY(), w - toggleIndent, toggleRow.getHeight());

    layoutRow (area, typeLabel, typeBox, w);
    layoutRow (area, stereoLabel, stereoBox, w);
    layoutRow (area, freqLabel, freqSlider, w);
    layoutRow (area, levelLabel, levelSlider, w);
    layoutRow (area, sweepLabel, sweepSlider, w);
    layoutRow (area, dcLabel, dcSlider, w);

    area.removeFromTop (12);
    expectedTitle.setBounds (area.removeFromTop (30));
    expectedLabel.setBounds (area.removeFromTop (90));
    area.removeFromTop (12);
    const auto closeRow = area.removeFromTop (30);
    const auto controlsX = juce::jmin (w, 120);
    closeButton.setBounds (8 + controlsX, closeRow.getY(), juce::jmin (74, w - controlsX), closeRow.getHeight());
}

void CalibrationPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    g.setColour (ThemePalette::textBrightDim);
    g.setFont (Typography::getMonoFont (14.0f * ThemePalette::textScale).boldened());
    g.drawText ("Calibration", 0, 0, getWidth(), juce::jmin (getHeight(), 30), juce::Justification::centred, true);

    if (enableToggle.getToggleState())
    {
        g.setColour (signalRed);
        g.fillRect (0, 0, getWidth(), 3);
    }
}

// Copies the palette and text scale into the controls as they are at the time of the call, so a
// later change needs a further call.
void CalibrationPanel::applyControlStyle()
{
    const auto font = Typography::getMonoFont (14.0f * ThemePalette::textScale);
    for (auto* label : { &typeLabel, &stereoLabel, &freqLabel, &levelLabel, &sweepLabel, &dcLabel })
    {
        label->setFont (font);
        label->setColour (juce::Label::textColourId, ThemePalette::textBright);
    }
    expectedTitle.setFont (font.boldened());
    expectedTitle.setColour (juce::Label::textColourId, ThemePalette::controlNeutral);
    expectedLabel.setFont (font);
    expectedLabel.setColour (juce::Label::textColourId, ThemePalette::textBright);

    for (auto* box : { &typeBox, &stereoBox })
    {
        box->setColour (juce::ComboBox::textColourId, ThemePalette::textBright);
        box->setColour (juce::ComboBox::arrowColourId, ThemePalette::textBright);
        box->setColour (juce::ComboBox::backgroundColourId, ThemePalette::panelBackground);
        box->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    }
    for (auto* slider : { &freqSlider, &levelSlider, &sweepSlider, &dcSlider })
    {
        slider->setColour (juce::Slider::textBoxTextColourId, ThemePalette::textBright);
        slider->setColour (juce::Slider::textBoxBackgroundColourId, ThemePalette::panelBackground);
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    }
    enableToggle.setColour (juce::ToggleButton::textColourId, ThemePalette::textBright);
    enableToggle.setColour (juce::ToggleButton::tickColourId, signalRed);
}

void CalibrationPanel::mouseEnter (const juce::MouseEvent& e)
{
    // The listener also hears the panel's own events; the test leaves the bare background without
    // a hint.
    if (hintManager != nullptr && e.eventComponent != this)
        hoverHint = hintManager->push ("CLICK | DRAG", "Test signal  |  Verify meters read expected levels", 20);
}

void CalibrationPanel::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        hoverHint.release();
}
