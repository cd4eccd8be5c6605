/*
 * Builds overlays on demand, puts them in the content root and takes them down in two steps:
 * hidden or asked to close now, deleted by a queued message. A toggle closes the rival panels,
 * builds its own, sets its onClose and hands it to show(), which places a fresh backdrop under it.
 * Panel buttons, backdrop clicks and Escape all end in the same close paths. Because deletion lags
 * behind, an overlay pointer can still be set after its close, and the code tests identity or
 * visibility where that matters.
 */
#include "EditorOverlays.h"

#include "AboutPanel.h"
#include "PanelBackdrop.h"
#include "SpaceInvadersOverlay.h"
#include "panels/CalibrationPanel.h"
#include "preferences/PreferencePanel.h"

namespace
{
    // The settings and calibration panels hang just below the header, 8 px in from the right edge.
    constexpr int settingsPanelTop = 36, settingsPanelRightInset = 8, settingsPanelWidth = 620;
    constexpr int preferencePanelHeight = 550, calibrationPanelHeight = 450;
    constexpr int aboutPanelWidth = 360, aboutPanelHeight = 300; // centred

    // Closes a panel through its own callback, as if it had asked itself. The panel is still in
    // its member afterwards, since closeLater only queues the deletion; an empty member is
    // ignored.
    template <typename Panel>
    void fireOnClose (const std::unique_ptr<Panel>& panel)
    {
        if (panel != nullptr && panel->onClose)
            panel->onClose();
    }
}

EditorOverlays::EditorOverlays (juce::Component& ownerToUse, juce::Component& root, Members m, Builders b,
                                std::function<void()> relayoutToUse)
    : owner (ownerToUse), contentRoot (root), members (m), builders (std::move (b)), relayout (std::move (relayoutToUse))
{
}

// Deleting here would destroy the panel, or the backdrop just clicked, while its own handler is
// still running. Hiding is immediate and the deletion waits for a message.
template <typename Panel>
void EditorOverlays::closeLater (std::unique_ptr<Panel>& member)
{
    if (member != nullptr)
        member->setVisible (false);

    // A closing panel closed once more (Escape before its deletion arrived) may find the backdrop
    // of a newer panel in the member: that one stays.
    auto* hiddenBackdrop = member != nullptr && backdropPanel.getComponent() == member.get() ? members.panelBackdrop.get() : nullptr;
    if (hiddenBackdrop != nullptr)
        hiddenBackdrop->setVisible (false);

    // SafePointers, not raw addresses: a newer overlay may be built where a deleted one was. A
    // live owner means that this and the member are there too.
    juce::MessageManager::callAsync (
        [safeOwner = juce::Component::SafePointer<juce::Component> (&owner), self = this, memberPtr = &member,
         panel = juce::Component::SafePointer<juce::Component> (member.get()),
         backdrop = juce::Component::SafePointer<juce::Component> (hiddenBackdrop)]
        {
            // This test has to come first: self and memberPtr are raw pointers, good only while
            // the owner lives.
            if (safeOwner == nullptr)
                return;

            // Closing twice queues two messages. The first deletes the panel, which nulls the
            // second's SafePointer, so the second does nothing.
            if (panel != nullptr && memberPtr->get() == panel.getComponent())
                memberPtr->reset();
            // Checked apart from the panel, as the two can part ways: going from calibration to
            // About replaces the backdrop in show() before this message runs, so only the
            // calibration panel is deleted.
            if (backdrop != nullptr && self->members.panelBackdrop.get() == backdrop.getComponent())
                self->members.panelBackdrop.reset();
        });
}

void EditorOverlays::show (juce::Component& panel, std::function<void()> onBackdropClick)
{
    // Assigning deletes any previous backdrop at once, even one whose queued deletion is still to
    // come.
    members.panelBackdrop = std::make_unique<PanelBackdrop>();
    members.panelBackdrop->onClick = std::move (onBackdropClick);
    // Recorded so that closeLater hides the backdrop only for the panel it belongs to.
    backdropPanel = &panel;
    // The backdrop is added before the panel, so it sits behind it and receives just the clicks
    // that miss the panel. Neither has bounds until relayout runs.
    contentRoot.addAndMakeVisible (*members.panelBackdrop);
    contentRoot.addAndMakeVisible (panel);
    if (relayout)
        relayout();
}

//==============================================================================
void EditorOverlays::togglePreferences()
{
    fireOnClose (members.calibrationPanel);
    fireOnClose (members.aboutPanel);

    // True also for a panel that is hidden and waiting for deletion, so a toggle in that gap opens
    // nothing.
    if (cancelPreferences())
        return;

    members.preferencePanel = builders.preferences();
    members.preferencePanel->onClose = [this] { closeLater (members.preferencePanel); };
    show (*members.preferencePanel, [this] { cancelPreferences(); });
}

template <typename Panel, typename Other>
bool EditorOverlays::togglePanel (std::unique_ptr<Panel>& member, std::unique_ptr<Other>& other,
                                  const std::function<std::unique_ptr<Panel>()>& build)
{
    // The settings leave through cancel(), not through onClose like the other kinds.
    cancelPreferences();
    fireOnClose (other);

    if (member != nullptr)
    {
        fireOnClose (member);
        return false;
    }

    member = build();
    // member refers to the owner's unique_ptr, not to a local, so capturing it by reference
    // outlasts this call.
    member->onClose = [this, &member] { closeLater (member); };
    show (*member, [&member] { fireOnClose (member); });
    return true;
}

void EditorOverlays::toggleCalibration()
{
    togglePanel (members.calibrationPanel, members.aboutPanel, builders.calibration);
}

void EditorOverlays::toggleAbout()
{
    // A true result means the member was just filled, so it can be dereferenced. Keyboard focus
    // can only be grabbed by a component that is showing, hence the second test.
    if (togglePanel (members.aboutPanel, members.calibrationPanel, builders.about) && members.aboutPanel->isShowing())
        members.aboutPanel->grabKeyboardFocus();
}

bool EditorOverlays::cancelPreferences()
{
    if (members.preferencePanel == nullptr)
        return false;

    members.preferencePanel->cancel();
    return true;
}

bool EditorOverlays::closeOpenPanel()
{
    if (cancelPreferences())
        return true;

    // A calibration panel already closing still counts, and its second onClose is harmless.
    if (members.calibrationPanel != nullptr && members.calibrationPanel->onClose)
    {
        members.calibrationPanel->onClose();
        return true;
    }

    return false;
}

//==============================================================================
void EditorOverlays::toggleGame()
{
    auto& game = members.gameOverlay;
    if (game != nullptr)
    {
        closeGame();
        return;
    }

    game = std::make_unique<SpaceInvadersOverlay>();
    game->onClose = [this] { closeGame(); };
    contentRoot.addAndMakeVisible (*game);
    // Set directly, because opening the game does not call relayout; later resizes go through
    // layout().
    game->setBounds (0, 0, contentRoot.getWidth(), contentRoot.getHeight());
    game->toFront (true);
    if (game->isShowing())
        game->grabKeyboardFocus();
}

// Usually called from the game's own onClose, so the game must survive this call. With no game
// open the captured pointer is null and the message does nothing.
void EditorOverlays::closeGame()
{
    // Only the game that asked is deleted.
    juce::MessageManager::callAsync (
        [safeOwner = juce::Component::SafePointer<juce::Component> (&owner), self = this,
         game = juce::Component::SafePointer<juce::Component> (members.gameOverlay.get())]
        {
            if (safeOwner == nullptr || game == nullptr || self->members.gameOverlay.get() != game.getComponent())
                return;

            self->members.gameOverlay.reset();
            // The deleted game may have held the keyboard focus; the owner takes it so that keys
            // keep arriving.
            if (safeOwner->isShowing())
                safeOwner->grabKeyboardFocus();
        });
}

//==============================================================================
bool EditorOverlays::isPanelShown() const
{
    // Tests visibility, not just the pointer, since closeLater hides a panel before deleting it.
    return (members.preferencePanel != nullptr && members.preferencePanel->isVisible())
        || (members.calibrationPanel != nullptr && members.calibrationPanel->isVisible())
        || (members.aboutPanel != nullptr && members.aboutPanel->isVisible());
}

bool EditorOverlays::isGameOpen() const
{
    return members.gameOverlay != nullptr;
}

void EditorOverlays::layout (juce::Rectangle<int> area) const
{
    if (members.panelBackdrop != nullptr)
        members.panelBackdrop->setBounds (area);

    // Measured from the right: an area 1000 px wide puts the left edge at 1000 - 8 - 620 = 372.
    const auto settingsPanelX = area.getWidth() - settingsPanelRightInset - settingsPanelWidth;
    if (members.preferencePanel != nullptr)
        members.preferencePanel->setBounds (settingsPanelX, settingsPanelTop, settingsPanelWidth, preferencePanelHeight);
    if (members.calibrationPanel != nullptr)
        members.calibrationPanel->setBounds (settingsPanelX, settingsPanelTop, settingsPanelWidth, calibrationPanelHeight);
    // Centred in the area: 1000 x 700 at the origin gives x = 500 - 180 = 320 and y = 350 - 150 =
    // 200.
    if (members.aboutPanel != nullptr)
        members.aboutPanel->setBounds (area.getX() + area.getWidth() / 2 - aboutPanelWidth / 2,
                                       area.getY() + area.getHeight() / 2 - aboutPanelHeight / 2,
                                       aboutPanelWidth, aboutPanelHeight);
    if (members.gameOverlay != nullptr)
        members.gameOverlay->setBounds (area);
}

// These are borrowed pointers, null when nothing is there. Don't keep one across a turn of the
// message loop, where queued deletions run.
PreferencePanel* EditorOverlays::preferences() const { return members.preferencePanel.get(); }
CalibrationPanel* EditorOverlays::calibration() const { return members.calibrationPanel.get(); }
AboutPanel* EditorOverlays::about() const { return members.aboutPanel.get(); }
PanelBackdrop* EditorOverlays::backdrop() const { return members.panelBackdrop.get(); }
SpaceInvadersOverlay* EditorOverlays::game() const { return members.gameOverlay.get(); }
