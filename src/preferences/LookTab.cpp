/*
 * Builds the display page and turns each control into an immediate change. A handler maps the item
 * id or toggle state to a value, stores it in AppSettings for most settings, and passes it on to
 * the analyser settings, the oscilloscope, the palette or one of the panel's callbacks. Reset,
 * revert and reload drive the same targets from code and update the controls without notification,
 * so the handlers stay out of it. The snapshot taken on construction is what revertChanges returns
 * to. The oscilloscope may be null: its switches then work on the stored values alone.
 */
#include "LookTab.h"

#include "services/AppSettings.h"
#include "ui/ThemePalette.h"
#include "views/oscilloscope/IOscilloscopeControls.h"
#include "views/spectrum/ISpectrumDisplaySettings.h"

namespace
{
    // Theme numbers by combo item, as the menu order differs from the palette's: item 1, Balanced,
    // is theme 2, item 2 is theme 0 and item 3 is theme 1. themeItemFor is the inverse and has to
    // change along with it.
    constexpr int themeOfItem[] = { 2, 0, 1 };
    constexpr float uiScaleOfItem[] = { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f };
    constexpr float textScaleOfItem[] = { 1.0f, 1.15f, 1.3f };

    // Item ids count from 1, so id 4 of the UI scales reads index 3, which is 1.25. Id 0, which a
    // combo box reports with nothing selected, and ids past the end give the fallback.
    template <typename T, size_t N>
    T valueOfItem (const T (&values)[N], int id, T fallback)
    {
        return id >= 1 && id <= (int) N ? values[id - 1] : fallback;
    }

    // The pointer may be null and the function behind it empty; both cases do nothing. The
    // function is looked up at each call, so one assigned after the page was built is still
    // reached.
    template <typename Fn, typename Value>
    void fire (Fn* callback, Value value)
    {
        if (callback != nullptr && *callback)
            (*callback) (value);
    }

    void addItems (juce::ComboBox& box, const juce::StringArray& items)
    {
        for (int i = 0; i < items.size(); ++i)
            box.addItem (items[i], i + 1);
    }
}

int LookTab::themeItemFor (int theme) { return theme == 0 ? 2 : theme == 1 ? 3 : 1; }

int LookTab::uiScaleItemFor (float s)
{
    return s >= 1.75f ? 6 : s >= 1.4f ? 5 : s >= 1.15f ? 4 : s >= 0.875f ? 3 : s >= 0.625f ? 2 : 1;
}

int LookTab::textSizeItemFor (float s) { return s >= 1.225f ? 3 : s >= 1.075f ? 2 : 1; }

// Item ids are the mode plus one; modes other than 1 and 2 show No Fill.
int LookTab::fillItemFor (int mode) { return mode == 1 ? 2 : mode == 2 ? 3 : 1; }

// captured is filled before the controls are set up, so it holds the state the page was built
// with. Without an oscilloscope the split and cursor values come from the settings. The four
// callback pointers are kept as given, so what they point to must stay valid as long as the page.
LookTab::LookTab (ISpectrumDisplaySettings& s, IOscilloscopeControls* oscilloscope,
                  std::function<void (float)>* uiScaleChange, std::function<void (float)>* textScaleChange,
                  std::function<void (bool)>* bandHintsChange, std::function<void (bool)>* pianoKeyboardChange,
                  std::function<void()> appearanceChange)
    : settings (s),
      scope (oscilloscope),
      onUiScaleChange (uiScaleChange),
      onTextScaleChange (textScaleChange),
      onBandHintsChange (bandHintsChange),
      onPianoKeyboardChange (pianoKeyboardChange),
      onAppearanceChange (std::move (appearanceChange)),
      captured { ThemePalette::currentTheme, s.getFillMode(), s.isShowTooltip(),
                 oscilloscope != nullptr ? oscilloscope->isSplitView() : AppSettings::getSplitView(),
                 s.isSplitSpectrum(),
                 oscilloscope != nullptr ? oscilloscope->isDbCursorEnabled() : AppSettings::getScopeDbCursor() }
{
    using namespace PreferenceRows;

    initHeading (*this, appearanceHeading, "Appearance");
    initHeading (*this, layoutHeading, "Layout");
    initHeading (*this, helpHeading, "On-screen help");

    addAndMakeVisible (themeBox);
    addItems (themeBox, { "Balanced", "Dark", "Light" });
    themeBox.setSelectedId (themeItemFor (ThemePalette::currentTheme), juce::dontSendNotification);
    themeBox.onChange = [this] {
        // "uiTheme" is written by the panel's Save or Reset only.
        ThemePalette::setTheme (valueOfItem (themeOfItem, themeBox.getSelectedId(), 2));
        appearanceChanged();
    };
    initRowLabel (*this, themeLabel, "Theme");

    addAndMakeVisible (uiScaleBox);
    addItems (uiScaleBox, { "50%", "75%", "100%", "125%", "150%", "200%" });
    uiScaleBox.setSelectedId (uiScaleItemFor (AppSettings::getUiScale (1.0f)), juce::dontSendNotification);
    uiScaleBox.onChange = [this] {
        const auto scale = valueOfItem (uiScaleOfItem, uiScaleBox.getSelectedId(), 1.0f);
        AppSettings::setUiScale (scale);
        fire (onUiScaleChange, scale);
    };
    initRowLabel (*this, uiScaleLabel, "UI Scale");

    addAndMakeVisible (textSizeBox);
    addItems (textSizeBox, { "100%", "115%", "130%" });
    syncTextSizeBox();
    // The palette gets the new scale before appearanceChanged, so whatever restyles itself there
    // already reads it; the size callback comes last.
    textSizeBox.onChange = [this] {
        const auto scale = valueOfItem (textScaleOfItem, textSizeBox.getSelectedId(), 1.0f);
        AppSettings::setTextScale (scale);
        ThemePalette::setTextScale (scale);
        appearanceChanged();
        fire (onTextScaleChange, scale);
    };
    initRowLabel (*this, textSizeLabel, "Text Size");

    initSlider (*this, brightnessSlider, 50, 20);
    brightnessSlider.setRange (0.0, 2.0, 0.01);
    brightnessSlider.setValue (settings.getBrightness(), juce::dontSendNotification);
    // A drag changes the traces at every step and writes the key once, when it ends.
    brightnessSlider.onValueChange = [this] {
        // The second argument is true with no mouse button held on the slider, as for a typed
        // value: no drag end will follow, so the value is stored here.
        setBrightness ((float) brightnessSlider.getValue(), ! mouseButtonDownOn (brightnessSlider));
    };
    brightnessSlider.onDragEnd = [this] { AppSettings::setDisplayBrightness ((float) brightnessSlider.getValue()); };
    initRowLabel (*this, brightnessLabel, "Brightness");

    addAndMakeVisible (fillBox);
    addItems (fillBox, { "No Fill", "Gradient (high CPU)", "Solid" });
    fillBox.setSelectedId (fillItemFor (settings.getFillMode()), juce::dontSendNotification);
    fillBox.onChange = [this] { settings.setFillMode (fillBox.getSelectedId() - 1); };
    initRowLabel (*this, fillLabel, "Fill");

    // The state is set before onClick is assigned and without notification, so building the page
    // triggers no action. The actions read the toggle, which JUCE has already flipped when onClick
    // runs.
    const auto initToggle = [this] (juce::ToggleButton& toggle, bool state, std::function<void()> action,
                                    juce::Label& label, const char* text) {
        addAndMakeVisible (toggle);
        toggle.setToggleState (state, juce::dontSendNotification);
        toggle.onClick = std::move (action);
        initRowLabel (*this, label, text);
    };

    initToggle (tooltipToggle, settings.isShowTooltip(),
                [this] { settings.setShowTooltip (tooltipToggle.getToggleState()); }, tooltipLabel, "Show Tooltip");
    initToggle (dbCursorToggle, captured.scopeDbCursor,
                [this] { setScopeDbCursor (dbCursorToggle.getToggleState()); }, dbCursorLabel, "Scope dB Cursor");
    initToggle (bandHintsToggle, AppSettings::getBandHints(), [this] {
        const auto on = bandHintsToggle.getToggleState();
        AppSettings::setBandHints (on);
        fire (onBandHintsChange, on);
    }, bandHintsLabel, "Band Hints");
    initToggle (pianoToggle, AppSettings::getPianoKeyboard(), [this] {
        const auto on = pianoToggle.getToggleState();
        AppSettings::setPianoKeyboard (on);
        fire (onPianoKeyboardChange, on);
    }, pianoLabel, "Piano Keys");
    initToggle (splitScopeToggle, captured.splitScope,
                [this] { setSplitScope (splitScopeToggle.getToggleState()); }, splitScopeLabel, "Split Scope");
    initToggle (splitSpectrumToggle, captured.splitSpectrum,
                [this] { setSplitSpectrum (splitSpectrumToggle.getToggleState()); }, splitSpectrumLabel, "Split Spectrum");

    applyThemeColours();
}

LookTab::~LookTab() = default;

void LookTab::syncTextSizeBox()
{
    textSizeBox.setSelectedId (textSizeItemFor (ThemePalette::textScale), juce::dontSendNotification);
}

void LookTab::appearanceChanged()
{
    if (onAppearanceChange)
        onAppearanceChange();
}

// Shared by the click, reset and revert: the live view, the toggle and the stored key are set
// together so they do not drift apart. After a click the toggle already has this state, and
// setting it again changes nothing.
void LookTab::setSplitScope (bool on)
{
    if (scope != nullptr)
        scope->setSplitView (on);
    splitScopeToggle.setToggleState (on, juce::dontSendNotification);
    AppSettings::setSplitView (on);
}

void LookTab::setScopeDbCursor (bool on)
{
    if (scope != nullptr)
        scope->setDbCursorEnabled (on);
    dbCursorToggle.setToggleState (on, juce::dontSendNotification);
    AppSettings::setScopeDbCursor (on);
}

void LookTab::setSplitSpectrum (bool on)
{
    settings.setSplitSpectrum (on);
    splitSpectrumToggle.setToggleState (on, juce::dontSendNotification);
    AppSettings::setSplitSpectrum (on);
}

// Analyser and oscilloscope share one brightness. store is false while a drag is under way and on
// reload, where the value has just come from the settings.
void LookTab::setBrightness (float brightness, bool store)
{
    settings.setBrightness (brightness);
    if (scope != nullptr)
        scope->setBrightness (brightness);
    if (store)
        AppSettings::setDisplayBrightness (brightness);
}

// Puts live targets and controls back to the built-in values. Text scale and theme are both set in
// the palette before the single appearanceChanged call, so the restyle happens once with both in
// place. The control updates are silent, which is why the callbacks are fired by hand.
void LookTab::resetToDefaults()
{
    settings.setFillMode (0);
    fillBox.setSelectedId (1, juce::dontSendNotification);
    settings.setShowTooltip (true);
    tooltipToggle.setToggleState (true, juce::dontSendNotification);
    setSplitScope (false);
    setScopeDbCursor (true);
    setSplitSpectrum (false);

    AppSettings::setTextScale (1.0f);
    textSizeBox.setSelectedId (1, juce::dontSendNotification);
    ThemePalette::setTextScale (1.0f);
    ThemePalette::setTheme (ThemePalette::balanced);
    themeBox.setSelectedId (1, juce::dontSendNotification);
    appearanceChanged();

    AppSettings::setUiScale (1.0f);
    uiScaleBox.setSelectedId (3, juce::dontSendNotification);
    fire (onUiScaleChange, 1.0f);
    fire (onTextScaleChange, 1.0f);

    AppSettings::setBandHints (true);
    bandHintsToggle.setToggleState (true, juce::dontSendNotification);
    fire (onBandHintsChange, true);
    AppSettings::setPianoKeyboard (false);
    pianoToggle.setToggleState (false, juce::dontSendNotification);
    fire (onPianoKeyboardChange, false);

    setBrightness (1.0f, true);
    brightnessSlider.setValue (1.0, juce::dontSendNotification);
}

// Goes through the setters for the split and cursor switches, so their keys, written when the user
// clicked, are put back too. The theme only needs the palette and the box, since picking a theme
// stored nothing.
void LookTab::revertChanges()
{
    // UI scale, text size, brightness, band hints and piano keys stay as the user chose them.
    settings.setFillMode (captured.fillMode);
    fillBox.setSelectedId (fillItemFor (captured.fillMode), juce::dontSendNotification);
    settings.setShowTooltip (captured.tooltip);
    tooltipToggle.setToggleState (captured.tooltip, juce::dontSendNotification);
    setSplitScope (captured.splitScope);
    setScopeDbCursor (captured.scopeDbCursor);
    setSplitSpectrum (captured.splitSpectrum);
    ThemePalette::setTheme (captured.theme);
    themeBox.setSelectedId (themeItemFor (captured.theme), juce::dontSendNotification);
    appearanceChanged();
}

void LookTab::applyThemeColours()
{
    using namespace PreferenceRows;

    for (auto* label : { &themeLabel, &uiScaleLabel, &textSizeLabel, &brightnessLabel, &fillLabel, &tooltipLabel,
                         &bandHintsLabel, &pianoLabel, &splitScopeLabel, &dbCursorLabel, &splitSpectrumLabel })
        styleRowLabel (*label);

    for (auto* heading : { &appearanceHeading, &layoutHeading, &helpHeading })
        styleHeading (*heading);

    for (auto* box : { &themeBox, &uiScaleBox, &textSizeBox, &fillBox })
        styleComboBox (*box);
}

void LookTab::resized()
{
    using namespace PreferenceRows;

    sections.clear();
    auto area = getLocalBounds();

    auto card = addSection (area, 200);
    const auto l = labelColumn (card.getWidth(), 110.0f);
    appearanceHeading.setBounds (take (card, rowHeight));
    placeRow (card, false, l, &themeLabel, &themeBox);
    placeRow (card, false, l, &uiScaleLabel, &uiScaleBox);
    placeRow (card, false, l, &textSizeLabel, &textSizeBox);
    placeRow (card, false, l, &brightnessLabel, &brightnessSlider);
    placeRow (card, false, l, &fillLabel, &fillBox);

    take (area, 8);
    auto band = take (area, 148);
    // Splits the band into two cards with a 12 pixel gap: a width of 612 gives 300 and 300, 613
    // gives 300 and 301. The clamps keep widths from going negative on a very narrow panel.
    const auto leftWidth = std::max (0, (band.getWidth() - 12) / 2);
    const auto leftCard = band.removeFromLeft (leftWidth);
    band.removeFromLeft (std::min (12, band.getWidth()));

    const auto placeCard = [this] (juce::Rectangle<int> cardArea, juce::Label& heading,
                                   std::initializer_list<std::pair<juce::Label*, juce::Component*>> rows) {
        auto inner = addSection (cardArea);
        const auto column = labelColumn (inner.getWidth(), 110.0f);
        heading.setBounds (take (inner, rowHeight));
        for (auto [label, control] : rows)
            placeRow (inner, false, column, label, control);
    };

    placeCard (leftCard, layoutHeading,
               { { &splitScopeLabel, &splitScopeToggle }, { &splitSpectrumLabel, &splitSpectrumToggle }, { &pianoLabel, &pianoToggle } });
    placeCard (band, helpHeading,
               { { &tooltipLabel, &tooltipToggle }, { &dbCursorLabel, &dbCursorToggle }, { &bandHintsLabel, &bandHintsToggle } });
}

// Applies the same five settings that revertChanges leaves alone; theme, fill, tooltip and the
// split and cursor switches are not touched. Text scale and brightness are read before the first
// callback runs.
void LookTab::reloadStoredSettings()
{
    const auto storedTextScale = AppSettings::getTextScale (1.0f);
    // Clamped to the slider's range, so the traces and the slider agree: a stored 3.0 becomes 2.0
    // in both.
    const auto storedBrightness = juce::jlimit (0.0f, 2.0f, AppSettings::getDisplayBrightness (1.0f));

    const auto uiScale = AppSettings::getUiScale (1.0f);
    uiScaleBox.setSelectedId (uiScaleItemFor (uiScale), juce::dontSendNotification);
    fire (onUiScaleChange, uiScale);

    ThemePalette::setTextScale (storedTextScale);
    syncTextSizeBox();
    appearanceChanged();
    fire (onTextScaleChange, storedTextScale);

    const auto bandHints = AppSettings::getBandHints();
    bandHintsToggle.setToggleState (bandHints, juce::dontSendNotification);
    fire (onBandHintsChange, bandHints);
    const auto piano = AppSettings::getPianoKeyboard();
    pianoToggle.setToggleState (piano, juce::dontSendNotification);
    fire (onPianoKeyboardChange, piano);

    setBrightness (storedBrightness, false);
    brightnessSlider.setValue (storedBrightness, juce::dontSendNotification);
}
