/*
 * Edits three two-way choices that are kept in AppSettings, not in the analyser. A user's choice
 * is stored first; the spectrum resolution and the renderer are then also announced through
 * callbacks that belong to the caller. Construction, reset and reload set the boxes silently, so
 * onChange is left to the user, and the last two fire the callbacks themselves.
 */
#include "SystemTab.h"

#include "services/AppSettings.h"

namespace
{
    // A null pointer or an empty function is skipped. The function is looked up at each call, so
    // one assigned after the tab was built is still used.
    void fire (std::function<void (bool)>* callback, bool value)
    {
        if (callback != nullptr && *callback)
            (*callback) (value);
    }

    // Maps a stored flag to an item id: false is 1 and true is 2, as id 0 means no selection in a
    // ComboBox. The onChange handlers reverse it by testing for 2.
    int idFor (bool on) { return on ? 2 : 1; }
}

SystemTab::SystemTab (std::function<void (bool)>* highDpiChange, std::function<void (bool)>* rendererChange)
    : onHighDpiSpectrumChange (highDpiChange), onRendererChange (rendererChange)
{
    using namespace PreferenceRows;

    const auto initBox = [this] (juce::ComboBox& box, const char* off, const char* on, bool state,
                                 juce::Label& label, const char* text) {
        addAndMakeVisible (box);
        box.addItem (off, 1);
        box.addItem (on, 2);
        // Silent, and done before onChange is assigned, so opening the page neither writes a
        // setting nor fires a callback.
        box.setSelectedId (idFor (state), juce::dontSendNotification);
        initRowLabel (*this, label, text);
    };

    initBox (analyticsBox, "Off", "On", AppSettings::getAnalyticsConsent(), analyticsLabel, "Analytics");
    // No callback is needed: AnalyticsManager reads the consent again for each event it is given.
    analyticsBox.onChange = [this] { AppSettings::setAnalyticsConsent (analyticsBox.getSelectedId() == 2); };

    initBox (highDpiBox, "Off", "On", AppSettings::getHighDpiSpectrum(), highDpiLabel, "High-DPI Spectrum");
    highDpiBox.onChange = [this] {
        const auto on = highDpiBox.getSelectedId() == 2;
        // Stored before firing, so a receiver that reads AppSettings already finds the new value.
        AppSettings::setHighDpiSpectrum (on);
        fire (onHighDpiSpectrumChange, on);
    };

    // Here the "off" item is the GPU and the "on" item is software, so id 2 stores and fires true
    // for the software renderer.
    initBox (rendererBox, "GPU (Direct2D)", "Software", AppSettings::getSoftwareRenderer(), rendererLabel, "Renderer");
    rendererBox.onChange = [this] {
        const auto software = rendererBox.getSelectedId() == 2;
        AppSettings::setSoftwareRenderer (software);
        fire (onRendererChange, software);
    };

    applyThemeColours();
}

SystemTab::~SystemTab() = default;

void SystemTab::resetToDefaults()
{
    AppSettings::setAnalyticsConsent (false);
    analyticsBox.setSelectedId (1, juce::dontSendNotification);
    AppSettings::setHighDpiSpectrum (true);
    highDpiBox.setSelectedId (2, juce::dontSendNotification);
    // Fired by hand because the box was set silently; this happens even when the value was already
    // the default.
    fire (onHighDpiSpectrumChange, true);
    AppSettings::setSoftwareRenderer (false);
    rendererBox.setSelectedId (1, juce::dontSendNotification);
    fire (onRendererChange, false);
}

void SystemTab::applyThemeColours()
{
    for (auto* label : { &analyticsLabel, &highDpiLabel, &rendererLabel })
        PreferenceRows::styleRowLabel (*label);
    for (auto* box : { &analyticsBox, &highDpiBox, &rendererBox })
        PreferenceRows::styleComboBox (*box);
}

void SystemTab::resized()
{
    using namespace PreferenceRows;

    sections.clear();
    auto area = getLocalBounds();
    auto card = addSection (area, 98);
    const auto l = labelColumn (card.getWidth());
    placeRow (card, true, l, &analyticsLabel, &analyticsBox);
    placeRow (card, false, l, &highDpiLabel, &highDpiBox);
    placeRow (card, false, l, &rendererLabel, &rendererBox);
}

// Only reads the store and passes the values on. The callbacks fire without comparing old and new,
// so the receivers follow the stored state whatever they had before.
void SystemTab::reloadStoredSettings()
{
    analyticsBox.setSelectedId (idFor (AppSettings::getAnalyticsConsent()), juce::dontSendNotification);
    const auto highDpi = AppSettings::getHighDpiSpectrum();
    highDpiBox.setSelectedId (idFor (highDpi), juce::dontSendNotification);
    fire (onHighDpiSpectrumChange, highDpi);
    const auto software = AppSettings::getSoftwareRenderer();
    rendererBox.setSelectedId (idFor (software), juce::dontSendNotification);
    fire (onRendererChange, software);
}
