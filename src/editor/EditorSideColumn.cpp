/*
 * Keeps the editor's side column consistent: two panels that exclude each other, a width the
 * divider drags, and their saved state. It acts through references to the owner's members, so the
 * owner finds the result there when it lays out. Toggle clicks go through show and divider drags
 * through dragDivider, both ending in the relayout callback; restore changes the same members but
 * leaves the layout to its caller.
 */
#include "EditorSideColumn.h"

#include "PanelDivider.h"
#include "panels/Goniometer.h"
#include "panels/LufsMeterPanel.h"
#include "panels/StereoMeteringPanel.h"
#include "services/AppSettings.h"
#include "ui/ToggleButton.h"

EditorSideColumn::EditorSideColumn (Members m, std::function<void()> relayoutToUse)
    : members (m), relayout (std::move (relayoutToUse))
{
}

void EditorSideColumn::applyMeterSettings (const Stored& stored)
{
    auto& lufs = members.lufsPanel;
    lufs.setScaleRange (stored.lufsScaleMin, stored.lufsScaleMax);
    lufs.setTargetLufs (stored.lufsTarget);
    // The stored values go in before the two handlers below are assigned, so a first call cannot
    // write them straight back to the settings.
    if (stored.lufsRelative != lufs.isRelativeMode())
        lufs.applyRelativeMode (stored.lufsRelative);

    lufs.onRelativeModeChange = [] (bool relative)
    {
        if (auto settings = AppSettings::open())
            settings->setValue (AppSettings::Keys::lufsRelative, relative);
    };
    lufs.onTargetChange = [] (float target) { AppSettings::setLufsTarget (target); };

    members.stereoPanel.setGoniometerMode (Goniometer::modeFromInt (stored.goniometerMode));
}

void EditorSideColumn::connectDivider()
{
    members.divider.onDrag = [this] (float delta) { dragDivider (delta); };
}

void EditorSideColumn::connectToggles()
{
    members.stereoToggle.onClick = [this] { setStereoVisible (members.stereoToggle.getToggleState()); };
    members.lufsToggle.onClick = [this] { setLufsVisible (members.lufsToggle.getToggleState()); };
}

void EditorSideColumn::restore (const Stored& stored)
{
    members.width = juce::jlimit (minWidth, maxWidth, stored.width);

    if (stored.stereoVisible)
    {
        members.stereoVisible = true;
        members.stereoPanel.setVisible (true);
        members.stereoToggle.setToggleState (true, juce::dontSendNotification);
    }
    // The stereo block has already run, so with both flags stored as true the loudness panel stays
    // as it is.
    if (stored.lufsVisible && ! members.stereoPanel.isVisible())
    {
        members.lufsVisible = true;
        members.lufsPanel.setVisible (true);
        members.lufsToggle.setToggleState (true, juce::dontSendNotification);
    }
}

void EditorSideColumn::save() const
{
    if (auto settings = AppSettings::open())
    {
        settings->setValue (AppSettings::Keys::meteringPanelW, members.width);
        settings->setValue (AppSettings::Keys::meteringVisible, members.stereoVisible);
    }
    if (auto settings = AppSettings::open())
        settings->setValue (AppSettings::Keys::lufsVisible, members.lufsVisible);
}

void EditorSideColumn::setStereoVisible (bool visible) { show (true, visible); }
void EditorSideColumn::setLufsVisible (bool visible) { show (false, visible); }

void EditorSideColumn::show (bool stereo, bool visible)
{
    auto& shown = stereo ? members.stereoVisible : members.lufsVisible;
    auto& other = stereo ? members.lufsVisible : members.stereoVisible;
    juce::Component& panel = stereo ? static_cast<juce::Component&> (members.stereoPanel) : members.lufsPanel;
    juce::Component& otherPanel = stereo ? static_cast<juce::Component&> (members.lufsPanel) : members.stereoPanel;
    auto& otherToggle = stereo ? members.lufsToggle : members.stereoToggle;

    // The panel's own toggle is not touched: after a click it already holds this state.
    shown = visible;
    panel.setVisible (visible);
    if (visible && other)
    {
        // Flag, panel and toggle change together. The toggle is switched without a notification,
        // which would run its onClick and enter show a second time.
        other = false;
        otherPanel.setVisible (false);
        otherToggle.setToggleState (false, juce::dontSendNotification);
    }
    if (relayout)
        relayout();
}

void EditorSideColumn::dragDivider (float delta)
{
    // The drag arrives in screen pixels and the width is unscaled: at a UI scale of 1.5, a delta
    // of 30 takes 180 to 200, while -60 would give 140 and stops at 160.
    members.width = juce::jlimit (minWidth, maxWidth, members.width + juce::roundToInt (delta / members.uiScale));
    if (relayout)
        relayout();
}

int EditorSideColumn::getWidth() const noexcept { return members.width; }
bool EditorSideColumn::isStereoVisible() const noexcept { return members.stereoVisible; }
bool EditorSideColumn::isLufsVisible() const noexcept { return members.lufsVisible; }
