#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PreferencePanel;
class CalibrationPanel;
class AboutPanel;
class PanelBackdrop;
class SpaceInvadersOverlay;

/**
    Opens, closes and lays out the editor's overlays: the settings, calibration and About panels
    over one backdrop, and the game. The overlays stay in the owner's members; this works on them.

    At most one panel is open: each toggle first closes the other two kinds (the settings always
    through their cancel), then closes its own kind when it is there, or opens it. A closed panel
    and its backdrop are hidden at once and deleted on a later turn of the message loop, so a
    panel can close itself from its own handlers; until then it stays in its member and counts as
    open. The deletion holds SafePointers to the owner and to what it hid, and deletes only that.

    The owner holds this as a member after the overlays' members: while the owner exists, so does
    this. Message thread.
*/
class EditorOverlays
{
public:
    /** The owner's members that hold the overlays; each is null while its overlay is closed. */
    struct Members
    {
        std::unique_ptr<PreferencePanel>& preferencePanel;
        std::unique_ptr<CalibrationPanel>& calibrationPanel;
        std::unique_ptr<AboutPanel>& aboutPanel;
        std::unique_ptr<PanelBackdrop>& panelBackdrop;
        std::unique_ptr<SpaceInvadersOverlay>& gameOverlay;
    };

    /** Each makes a panel wired to the owner in all but its closing, which this sets. */
    struct Builders
    {
        std::function<std::unique_ptr<PreferencePanel>()> preferences;
        std::function<std::unique_ptr<CalibrationPanel>()> calibration;
        std::function<std::unique_ptr<AboutPanel>()> about;
    };

    /** The overlays go into contentRoot; relayout lays the content out again after a panel opens;
        the owner takes the keyboard focus back when the game goes. */
    EditorOverlays (juce::Component& owner, juce::Component& contentRoot, Members, Builders,
                    std::function<void()> relayout);

    void togglePreferences();
    void toggleCalibration();
    void toggleAbout();
    /** Opening the game closes no panel, and the panels leave the game alone. */
    void toggleGame();
    /** The game stays visible until its deletion arrives. */
    void closeGame();

    /** Cancels a settings panel that is there (also one closing); false when there is none. */
    bool cancelPreferences();
    /** What Escape closes: the settings (cancelled), else the calibration panel; false when neither
        is there. The About panel takes its own keys. */
    bool closeOpenPanel();

    /** A panel is shown (a closing one is hidden and does not count). */
    bool isPanelShown() const;
    /** The game is there, shown or closing. */
    bool isGameOpen() const;

    /** Bounds of whatever overlay is there, in the content root's pixels. */
    void layout (juce::Rectangle<int> area) const;

    PreferencePanel* preferences() const;
    CalibrationPanel* calibration() const;
    AboutPanel* about() const;
    PanelBackdrop* backdrop() const;
    SpaceInvadersOverlay* game() const;

private:
    template <typename Panel>
    void closeLater (std::unique_ptr<Panel>& member);
    /** Closes the settings and the other panel, then closes this one or opens it; true when opened. */
    template <typename Panel, typename Other>
    bool togglePanel (std::unique_ptr<Panel>& member, std::unique_ptr<Other>& other,
                      const std::function<std::unique_ptr<Panel>()>& build);
    void show (juce::Component& panel, std::function<void()> onBackdropClick);

    juce::Component& owner;
    juce::Component& contentRoot;
    Members members;
    Builders builders;
    std::function<void()> relayout;
    juce::Component::SafePointer<juce::Component> backdropPanel; // the panel the backdrop was made for

    JUCE_DECLARE_NON_COPYABLE (EditorOverlays)
};
