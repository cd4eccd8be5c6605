/*
 * Connects the page's controls to the live analyser through the settings interface, and one slider
 * to a processor parameter through the value tree. The constructor captures the opening values,
 * fills the controls silently and then lets each of them write to the settings at once. Reset and
 * Cancel go the other way: they call the setters themselves and move the controls without
 * notification, so that no control callback repeats the work. The maximum frequency needs extra
 * care, because its slider shows the stored maximum or the Nyquist frequency, depending on the
 * follow setting.
 */
#include "SpectrumTab.h"

#include "views/spectrum/ISpectrumDisplaySettings.h"

namespace
{
    // The captured value, the slider attachment and setTransientLength all look the parameter up
    // by this id, so they stay on the same one.
    constexpr const char* transientLengthId = "transientLength";

    // Reads the parameter in milliseconds, not as the 0 to 1 value the host sees. It is a free
    // function because the constructor calls it while the members are still being initialised.
    float currentTransientLength (juce::AudioProcessorValueTreeState& parameters)
    {
        if (auto* value = parameters.getRawParameterValue (transientLengthId))
            return value->load();
        // Reached only when the tree has no parameter with this id; getRawParameterValue then
        // returns null.
        return 1.0f;
    }
}

// The captured values are listed in the field order of Captured, so a field added there needs its
// value at the same position here. The callback is kept as a pointer: the caller's function object
// must outlive the tab, and a function assigned to it later is the one that gets called.
SpectrumTab::SpectrumTab (ISpectrumDisplaySettings& s, juce::AudioProcessorValueTreeState& p,
                          std::function<void (bool)>* onFollowNyquist)
    : settings (s),
      parameters (p),
      onFollowNyquistChange (onFollowNyquist),
      captured { s.getMinDb(), s.getMaxDb(), s.getMinFrequency(), s.getMaxFrequency(), s.getFrequencyScale(),
                 s.isInterpolation(), s.isCurveSimplify(), currentTransientLength (p), s.isFollowNyquist() }
{
    using namespace PreferenceRows;

    initHeading (*this, frequencyHeading, "Frequency range");
    initHeading (*this, levelHeading, "Level range");

    // The range is set before the value because a juce::Slider clamps to its current range. A
    // setting outside the range is shown clamped and not written back: -150 dB would show as -120
    // until one of the level sliders is moved.
    const auto initRangeSlider = [this] (juce::Slider& slider, double lo, double hi, double step, double value, const char* suffix) {
        initSlider (*this, slider, 90, 24);
        slider.setRange (lo, hi, step);
        slider.setValue (value, juce::dontSendNotification);
        slider.setTextValueSuffix (suffix);
    };

    initRangeSlider (minDbSlider, -120.0, -12.0, 1.0, settings.getMinDb(), "");
    minDbSlider.onValueChange = [this] { settings.setDbRange ((float) minDbSlider.getValue(), (float) maxDbSlider.getValue()); };
    initRangeSlider (maxDbSlider, -24.0, 12.0, 1.0, settings.getMaxDb(), "");
    // Both sliders share one callback, which reads both of them, because setDbRange takes the two
    // ends together.
    maxDbSlider.onValueChange = minDbSlider.onValueChange;
    initRangeSlider (minHzSlider, 1.0, 200.0, 1.0, settings.getMinFrequency(), " Hz");
    minHzSlider.onValueChange = [this] { applyFrequencyRange(); };
    initRangeSlider (maxHzSlider, 5000.0, 96000.0, 50.0, settings.getMaxFrequency(), " Hz");
    maxHzSlider.onValueChange = [this] { applyFrequencyRange(); };

    addAndMakeVisible (toNyquistToggle);
    toNyquistToggle.setToggleState (settings.isFollowNyquist(), juce::dontSendNotification);
    // The setting is stored before the slider is updated, since updateMaxFrequencyControl asks the
    // settings, not the toggle, whether to follow. The outside callback comes last and finds both
    // up to date.
    toNyquistToggle.onClick = [this] {
        const auto follow = toNyquistToggle.getToggleState();
        settings.setFollowNyquist (follow);
        updateMaxFrequencyControl();
        fireFollowNyquist (follow);
    };

    initRowLabel (*this, toNyquistLabel, "To Nyquist");
    initRowLabel (*this, minHzLabel, "Min Hz");
    initRowLabel (*this, maxHzLabel, "Max Hz");
    initRowLabel (*this, frequencyScaleLabel, "Freq Scale");
    initRowLabel (*this, interpolationLabel, "Interpolation");
    initRowLabel (*this, simplifyLabel, "Simplify Curve");
    initRowLabel (*this, minDbLabel, "Min dB");
    initRowLabel (*this, maxDbLabel, "Max dB");
    initRowLabel (*this, transientLengthLabel, "Trans Len");

    addAndMakeVisible (frequencyScaleBox);
    frequencyScaleBox.addItem ("Log", 1);
    frequencyScaleBox.addItem ("Linear", 2);
    // Item ids start at 1 because a ComboBox uses 0 for no selection. Scale 0 is therefore id 1
    // (Log) and scale 1 is id 2 (Linear); a stored value other than 1 shows as Log.
    frequencyScaleBox.setSelectedId (settings.getFrequencyScale() == 1 ? 2 : 1, juce::dontSendNotification);
    frequencyScaleBox.onChange = [this] { settings.setFrequencyScale (frequencyScaleBox.getSelectedId() == 2 ? 1 : 0); };

    addAndMakeVisible (interpolationToggle);
    interpolationToggle.setToggleState (settings.isInterpolation(), juce::dontSendNotification);
    interpolationToggle.onClick = [this] { settings.setInterpolation (interpolationToggle.getToggleState()); };
    addAndMakeVisible (simplifyToggle);
    simplifyToggle.setToggleState (settings.isCurveSimplify(), juce::dontSendNotification);
    simplifyToggle.onClick = [this] { settings.setCurveSimplify (simplifyToggle.getToggleState()); };

    initSlider (*this, transientLengthSlider, 90, 24);
    transientLengthSlider.setRange (0.1, 10.0, 0.1);
    transientLengthSlider.setTextValueSuffix (" ms");
    transientLengthSlider.setNumDecimalPlacesToDisplay (1);
    // The attachment gives the slider the parameter's own range and current value and keeps the
    // two in step, so this slider has no onValueChange. It is declared after the slider, so it is
    // destroyed first and can still detach from it.
    transientLengthAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        parameters, transientLengthId, transientLengthSlider);

    // Replaces the stored maximum set above with the Nyquist frequency when following is on, and
    // locks the slider.
    updateMaxFrequencyControl();
    applyThemeColours();
}

SpectrumTab::~SpectrumTab() = default;

void SpectrumTab::applyFrequencyRange()
{
    // While following the Nyquist frequency the slider shows that frequency, not the stored maximum.
    const auto maxHz = settings.isFollowNyquist() ? settings.getMaxFrequency() : (float) maxHzSlider.getValue();
    // With a stored maximum of 20000 and a slider showing 24000 while following, moving Min Hz to
    // 50 passes 50 and 20000, so the user's own maximum is kept.
    settings.setFrequencyRange ((float) minHzSlider.getValue(), maxHz);
}

void SpectrumTab::fireFollowNyquist (bool follow)
{
    // Both the pointer and the function it points to may be empty, and calling an empty
    // std::function throws.
    if (onFollowNyquistChange != nullptr && *onFollowNyquistChange)
        (*onFollowNyquistChange) (follow);
}

void SpectrumTab::updateMaxFrequencyControl()
{
    const auto follow = settings.isFollowNyquist();
    maxHzSlider.setEnabled (! follow);
    // Set silently, otherwise the Nyquist frequency on show would go through onValueChange.
    maxHzSlider.setValue (follow ? settings.getDisplayedMaxFrequency() : settings.getMaxFrequency(), juce::dontSendNotification);
}

void SpectrumTab::setTransientLength (float ms)
{
    if (auto* parameter = parameters.getParameter (transientLengthId))
    {
        // Only a real change is set: each notification marks the preset modified and reaches
        // the host, so Cancel or Reset without a change must leave both alone.
        const auto& range = parameter->getNormalisableRange();
        // Both sides are snapped and compared in milliseconds, so a rounding difference from the 0
        // to 1 conversion does not count as a change.
        const auto target = range.snapToLegalValue (ms);
        if (! juce::approximatelyEqual (range.snapToLegalValue (range.convertFrom0to1 (parameter->getValue())), target))
            parameter->setValueNotifyingHost (range.convertTo0to1 (target));
    }
    // Without a notification the attachment does not hear this move and cannot set the parameter a
    // second time.
    transientLengthSlider.setValue (ms, juce::dontSendNotification);
}

void SpectrumTab::resetToDefaults()
{
    settings.setDbRange (-90.0f, 3.0f);
    // The maximum is reset as well, although following goes on and hides it behind the Nyquist
    // frequency.
    settings.setFrequencyRange (20.0f, 20000.0f);
    settings.setFollowNyquist (true);
    toNyquistToggle.setToggleState (true, juce::dontSendNotification);
    fireFollowNyquist (true);
    settings.setFrequencyScale (0);
    frequencyScaleBox.setSelectedId (1, juce::dontSendNotification);
    settings.setInterpolation (false);
    interpolationToggle.setToggleState (false, juce::dontSendNotification);
    settings.setCurveSimplify (false);
    simplifyToggle.setToggleState (false, juce::dontSendNotification);
    minDbSlider.setValue (-90.0, juce::dontSendNotification);
    maxDbSlider.setValue (3.0, juce::dontSendNotification);
    minHzSlider.setValue (20.0, juce::dontSendNotification);
    // Must come after setFollowNyquist, whose result it reads to choose the value and the enabled
    // state.
    updateMaxFrequencyControl();
    // The parameter's own default is 1 ms; Reset uses 2 ms.
    setTransientLength (2.0f);
}

void SpectrumTab::revertChanges()
{
    settings.setDbRange (captured.minDb, captured.maxDb);
    settings.setFrequencyRange (captured.minHz, captured.maxHz);
    settings.setFollowNyquist (captured.followNyquist);
    toNyquistToggle.setToggleState (captured.followNyquist, juce::dontSendNotification);
    // The owner is told here too, since an edit of the toggle has already sent it the other state.
    fireFollowNyquist (captured.followNyquist);
    maxHzSlider.setEnabled (! captured.followNyquist);
    settings.setFrequencyScale (captured.frequencyScale);
    frequencyScaleBox.setSelectedId (captured.frequencyScale == 1 ? 2 : 1, juce::dontSendNotification);
    settings.setInterpolation (captured.interpolation);
    interpolationToggle.setToggleState (captured.interpolation, juce::dontSendNotification);
    settings.setCurveSimplify (captured.curveSimplify);
    simplifyToggle.setToggleState (captured.curveSimplify, juce::dontSendNotification);
    setTransientLength (captured.transientLengthMs);
}

void SpectrumTab::applyThemeColours()
{
    using namespace PreferenceRows;

    // The lists here are fixed: a new label, heading or slider has to be added by hand to get the
    // theme's styling.
    for (auto* label : { &toNyquistLabel, &minHzLabel, &maxHzLabel, &frequencyScaleLabel, &interpolationLabel,
                         &simplifyLabel, &minDbLabel, &maxDbLabel, &transientLengthLabel })
        styleRowLabel (*label);

    styleHeading (frequencyHeading);
    styleHeading (levelHeading);
    styleComboBox (frequencyScaleBox);

    for (auto* slider : { &minDbSlider, &maxDbSlider, &minHzSlider, &maxHzSlider, &transientLengthSlider })
        styleSliderTextBox (*slider);
}

void SpectrumTab::resized()
{
    using namespace PreferenceRows;

    sections.clear();
    auto area = getLocalBounds();

    // Card heights are constants that grow by 34 for each row: 98 for three and 132 for four,
    // counting a heading as a row. Adding a row means raising the number.
    auto card = addSection (area, 132);
    // Measured once on the first card and reused, so that the controls of all three cards line up.
    const auto l = labelColumn (card.getWidth());
    // The flag is true only for a row that opens its card; in the cards below the heading has that
    // place.
    placeRow (card, true, l, &interpolationLabel, &interpolationToggle);
    placeRow (card, false, l, &simplifyLabel, &simplifyToggle);
    placeRow (card, false, l, &frequencyScaleLabel, &frequencyScaleBox);
    placeRow (card, false, l, &transientLengthLabel, &transientLengthSlider);

    take (area, 8);
    card = addSection (area, 132);
    frequencyHeading.setBounds (take (card, rowHeight));
    placeRow (card, false, l, &toNyquistLabel, &toNyquistToggle);
    placeRow (card, false, l, &minHzLabel, &minHzSlider);
    placeRow (card, false, l, &maxHzLabel, &maxHzSlider);

    take (area, 8);
    card = addSection (area, 98);
    levelHeading.setBounds (take (card, rowHeight));
    placeRow (card, false, l, &minDbLabel, &minDbSlider);
    placeRow (card, false, l, &maxDbLabel, &maxDbSlider);
}
