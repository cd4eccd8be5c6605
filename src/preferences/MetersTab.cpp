/*
 * Edits the loudness scale, the relative target, the goniometer display and the reset-on-play
 * switch. Each setting has an apply method that reads its control, stores the value and passes it
 * to the panel's callback; a drag reaches the callback at every step but is stored only at its
 * end. Revert and reset share setAll, which sets the controls silently and then runs the same
 * apply methods, so controls, settings and meters stay in step. The two scale sliders push each
 * other to keep at least 6 LU between them.
 */
#include "MetersTab.h"

#include "services/AppSettings.h"
#include "ui/ThemePalette.h"

namespace
{
    constexpr float minimumGapLu = 6.0f;
}

// Keeps pointers to the four callbacks, so they must outlive the page; each is tested for being
// empty at the call, which lets it be assigned later. The saved values read here are what
// revertChanges returns to.
MetersTab::MetersTab (std::function<void (float, float)>& scaleChange, std::function<void (float)>& targetChange,
                      std::function<void (bool)>& resetOnPlayChange, std::function<void (GoniometerMode)>& goniometerChange)
    : onLufsScaleChange (&scaleChange),
      onLufsTargetChange (&targetChange),
      onResetOnPlayChange (&resetOnPlayChange),
      onGoniometerModeChange (&goniometerChange)
{
    using namespace PreferenceRows;

    AppSettings::getLufsScaleRange (savedScaleMin, savedScaleMax);
    AppSettings::getLufsTarget (savedTarget);
    savedTarget = juce::jlimit (-40.0f, 0.0f, savedTarget);
    savedResetOnPlay = AppSettings::getLufsResetOnPlay();
    savedGoniometerMode = AppSettings::getGoniometerMode();

    // The range goes in before the value, because a JUCE slider clamps what it is given to its
    // current range.
    const auto initLufsSlider = [this] (juce::Slider& slider, double lo, double hi, double step, float value) {
        initSlider (*this, slider, 90, 24);
        slider.setTextValueSuffix (" LUFS");
        slider.setRange (lo, hi, step);
        slider.setValue (value, juce::dontSendNotification);
    };

    initHeading (*this, scaleHeading, "Loudness scale");

    // The ranges fit the 6 LU gap: min + 6 always lies in the maximum's range and max - 6 in the minimum's.
    initLufsSlider (scaleMinSlider, -60.0, 6.0, 1.0, savedScaleMin);
    // Moving the minimum to -10 with the maximum at -8 pushes the maximum to -4. The push is
    // silent, so the other slider's handler does not run and applyScale is called once with both
    // final values.
    scaleMinSlider.onValueChange = [this] {
        const auto lo = scaleMinSlider.getValue();
        if (scaleMaxSlider.getValue() < lo + minimumGapLu)
            scaleMaxSlider.setValue (lo + minimumGapLu, juce::dontSendNotification);
        applyScale();
    };
    scaleMinSlider.onDragEnd = [this] { applyScale(); };

    initLufsSlider (scaleMaxSlider, -54.0, 12.0, 1.0, savedScaleMax);
    scaleMaxSlider.onValueChange = [this] {
        const auto hi = scaleMaxSlider.getValue();
        if (scaleMinSlider.getValue() > hi - minimumGapLu)
            scaleMinSlider.setValue (hi - minimumGapLu, juce::dontSendNotification);
        applyScale();
    };
    scaleMaxSlider.onDragEnd = [this] { applyScale(); };

    initRowLabel (*this, scaleMinLabel, "LUFS Min");
    initRowLabel (*this, scaleMaxLabel, "LUFS Max");
    initHeading (*this, relativeHeading, "Relative readout");

    initLufsSlider (targetSlider, -40.0, 0.0, 0.5, savedTarget);
    targetSlider.onValueChange = [this] { applyTarget(); };
    targetSlider.onDragEnd = [this] { applyTarget(); };
    initRowLabel (*this, targetLabel, "LU Target");

    initHeading (*this, goniometerHeading, "Goniometer");
    addAndMakeVisible (goniometerModeBox);
    goniometerModeBox.addItem ("Lissajous", 1);
    goniometerModeBox.addItem ("Polar", 2);
    // Modes count from 0, item ids from 1.
    goniometerModeBox.setSelectedId (savedGoniometerMode + 1, juce::dontSendNotification);
    goniometerModeBox.onChange = [this] { applyGoniometerMode(); };
    initRowLabel (*this, goniometerModeLabel, "Display");

    initHeading (*this, measurementHeading, "Measurement");
    addAndMakeVisible (resetOnPlayToggle);
    resetOnPlayToggle.setToggleState (savedResetOnPlay, juce::dontSendNotification);
    resetOnPlayToggle.onClick = [this] { applyResetOnPlay(); };
    initRowLabel (*this, resetOnPlayLabel, "Reset On Play");

    applyThemeColours();
}

MetersTab::~MetersTab() = default;

// Stores and reports both ends together, since moving one slider may have pushed the other. If the
// settings cannot be opened, the callback still gets the new scale.
void MetersTab::applyScale()
{
    const auto lo = (float) scaleMinSlider.getValue();
    const auto hi = (float) scaleMaxSlider.getValue();

    // A drag writes the file once, from its drag-end callback, when the button is already up.
    if (! mouseButtonDownOn (scaleMinSlider) && ! mouseButtonDownOn (scaleMaxSlider))
        if (auto settings = AppSettings::open())
        {
            settings->setValue (AppSettings::Keys::lufsScaleMin, (double) lo);
            settings->setValue (AppSettings::Keys::lufsScaleMax, (double) hi);
        }

    if (*onLufsScaleChange)
        (*onLufsScaleChange) (lo, hi);
}

void MetersTab::applyTarget()
{
    const auto target = (float) targetSlider.getValue();
    // Skipped during a drag; onDragEnd calls this method again with the button up to store the
    // final value.
    if (! mouseButtonDownOn (targetSlider))
        AppSettings::setLufsTarget (target);

    if (*onLufsTargetChange)
        (*onLufsTargetChange) (target);
}

void MetersTab::applyResetOnPlay()
{
    const auto on = resetOnPlayToggle.getToggleState();
    if (auto settings = AppSettings::open())
        settings->setValue (AppSettings::Keys::lufsResetOnPlay, on);

    if (*onResetOnPlayChange)
        (*onResetOnPlayChange) (on);
}

void MetersTab::applyGoniometerMode()
{
    const auto id = goniometerModeBox.getSelectedId();
    // Id 0, no selection, falls back to mode 0, so the cast below gets 0 or 1.
    const auto mode = (id == 1 || id == 2) ? id - 1 : 0;
    if (auto settings = AppSettings::open())
        settings->setValue (AppSettings::Keys::goniometerMode, mode);

    if (*onGoniometerModeChange)
        (*onGoniometerModeChange) (static_cast<GoniometerMode> (mode));
}

// Both scale sliders are set silently before applyScale, so only the final pair is stored and
// reported. With notification, going from -60..-40 to -20..0 would first push the maximum to -14
// and send out that range as well.
void MetersTab::setAll (float scaleMin, float scaleMax, float target, bool resetOnPlay, int goniometerMode)
{
    scaleMinSlider.setValue (scaleMin, juce::dontSendNotification);
    scaleMaxSlider.setValue (scaleMax, juce::dontSendNotification);
    applyScale();
    targetSlider.setValue (target, juce::dontSendNotification);
    applyTarget();
    resetOnPlayToggle.setToggleState (resetOnPlay, juce::dontSendNotification);
    applyResetOnPlay();
    goniometerModeBox.setSelectedId (goniometerMode + 1, juce::dontSendNotification);
    applyGoniometerMode();
}

// Writes the values from construction back, undoing what the controls have stored since.
void MetersTab::revertChanges()
{
    setAll (savedScaleMin, savedScaleMax, savedTarget, savedResetOnPlay, savedGoniometerMode);
}

void MetersTab::resetToDefaults()
{
    setAll (AppSettings::defaultLufsScaleMin, AppSettings::defaultLufsScaleMax, AppSettings::defaultLufsTarget, false, 0);
}

void MetersTab::applyThemeColours()
{
    using namespace PreferenceRows;

    for (auto* label : { &scaleMinLabel, &scaleMaxLabel, &targetLabel, &resetOnPlayLabel, &goniometerModeLabel })
        styleRowLabel (*label);
    for (auto* heading : { &scaleHeading, &relativeHeading, &goniometerHeading, &measurementHeading })
        styleHeading (*heading);

    styleComboBox (goniometerModeBox);
    resetOnPlayToggle.setColour (juce::ToggleButton::tickColourId, ThemePalette::textBright);
    resetOnPlayToggle.setColour (juce::ToggleButton::tickDisabledColourId, ThemePalette::border);

    for (auto* slider : { &scaleMinSlider, &scaleMaxSlider, &targetSlider })
        styleSliderTextBox (*slider);
}

void MetersTab::resized()
{
    using namespace PreferenceRows;

    sections.clear();
    auto area = getLocalBounds();

    auto card = addSection (area, 98);
    const auto l = labelColumn (card.getWidth());
    scaleHeading.setBounds (take (card, rowHeight));
    placeRow (card, false, l, &scaleMinLabel, &scaleMinSlider);
    placeRow (card, false, l, &scaleMaxLabel, &scaleMaxSlider);

    // area is captured by reference and shrinks with each call, so the calls below set the order
    // of the cards from top to bottom.
    const auto headedCard = [&] (juce::Label& heading, juce::Label& label, juce::Component& control) {
        take (area, rowGap);
        auto inner = addSection (area, 64);
        heading.setBounds (take (inner, rowHeight));
        placeRow (inner, false, labelColumn (inner.getWidth()), &label, &control);
    };

    headedCard (relativeHeading, targetLabel, targetSlider);
    headedCard (goniometerHeading, goniometerModeLabel, goniometerModeBox);
    headedCard (measurementHeading, resetOnPlayLabel, resetOnPlayToggle);
}
