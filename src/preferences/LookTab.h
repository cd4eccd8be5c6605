#pragma once

#include "PreferenceTab.h"

#include <functional>

struct ISpectrumDisplaySettings;
struct IOscilloscopeControls;

/**
    The "Display" page: theme, UI scale, text size, trace brightness, curve fill, and the layout and
    on-screen-help switches. Every control acts at once; most write their key at once (brightness at
    the end of a drag). The theme is written only by the panel's Save or Reset, fill and tooltip with
    the analyser block. Cancel restores fill, tooltip, the three split/cursor switches and the theme.
    Message thread.
*/
class LookTab : public PreferenceTab
{
public:
    LookTab (ISpectrumDisplaySettings& settings, IOscilloscopeControls* scope,
             std::function<void (float)>* onUiScaleChange, std::function<void (float)>* onTextScaleChange,
             std::function<void (bool)>* onBandHintsChange, std::function<void (bool)>* onPianoKeyboardChange,
             std::function<void()> onAppearanceChange);
    ~LookTab() override;

    void applyThemeColours() override;
    void revertChanges() override;
    void resetToDefaults() override;
    void reloadStoredSettings() override;
    void resized() override;

    /** Shows the Text Size item for the palette's text scale. */
    void syncTextSizeBox();

    /** Item ids for stored values; thresholds halfway between the items. */
    static int themeItemFor (int theme);
    static int uiScaleItemFor (float scale);
    static int textSizeItemFor (float scale);
    static int fillItemFor (int mode);

private:
    friend struct TestAccess<LookTab>;

    struct Captured
    {
        int theme, fillMode;
        bool tooltip, splitScope, splitSpectrum, scopeDbCursor;
    };

    void setSplitScope (bool on);
    void setScopeDbCursor (bool on);
    void setSplitSpectrum (bool on);
    void setBrightness (float brightness, bool store);
    void appearanceChanged();

    ISpectrumDisplaySettings& settings;
    IOscilloscopeControls* scope;
    std::function<void (float)>* onUiScaleChange;
    std::function<void (float)>* onTextScaleChange;
    std::function<void (bool)>* onBandHintsChange;
    std::function<void (bool)>* onPianoKeyboardChange;
    std::function<void()> onAppearanceChange;
    const Captured captured;

    juce::Label appearanceHeading, layoutHeading, helpHeading;
    juce::ComboBox themeBox;
    juce::Label themeLabel;
    juce::ComboBox uiScaleBox;
    juce::Label uiScaleLabel;
    juce::ComboBox textSizeBox;
    juce::Label textSizeLabel;
    juce::Slider brightnessSlider;
    juce::Label brightnessLabel;
    juce::ComboBox fillBox;
    juce::Label fillLabel;
    juce::ToggleButton tooltipToggle;
    juce::Label tooltipLabel;
    juce::ToggleButton bandHintsToggle;
    juce::Label bandHintsLabel;
    juce::ToggleButton pianoToggle;
    juce::Label pianoLabel;
    juce::ToggleButton splitScopeToggle;
    juce::Label splitScopeLabel;
    juce::ToggleButton dbCursorToggle;
    juce::Label dbCursorLabel;
    juce::ToggleButton splitSpectrumToggle;
    juce::Label splitSpectrumLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookTab)
};
