#pragma once

#include "services/AppSettings.h"

#include <functional>

class StereoMeteringPanel;
class LufsMeterPanel;
class PanelDivider;
class ToggleButton;

/**
    The side column beside the view: the stereo and loudness panels, of which at most one shows,
    the divider that sets the column's width, and what of them is kept in the settings. Works on
    the owner's members; the owner lays the column out from the same members. Message thread.
*/
class EditorSideColumn
{
public:
    /** The owner's members of the column, and the UI scale the divider's drag is divided by. */
    struct Members
    {
        StereoMeteringPanel& stereoPanel;
        bool& stereoVisible;
        LufsMeterPanel& lufsPanel;
        bool& lufsVisible;
        int& width;              // unscaled pixels
        PanelDivider& divider;
        ToggleButton& stereoToggle; // the footer's
        ToggleButton& lufsToggle;
        const float& uiScale;
    };

    /** What the settings file holds for the column; each member starts at the key's default. */
    struct Stored
    {
        float lufsScaleMin = AppSettings::defaultLufsScaleMin, lufsScaleMax = AppSettings::defaultLufsScaleMax;
        float lufsTarget = AppSettings::defaultLufsTarget;
        bool lufsRelative = false;
        int goniometerMode = 0;
        int width = 180;
        bool stereoVisible = false;
        bool lufsVisible = false;
    };

    static constexpr int minWidth = 160, maxWidth = 320;

    /** relayout lays the content out again after the column changed. */
    EditorSideColumn (Members, std::function<void()> relayout);

    /** The loudness panel's scale, target and read-out and the stereo panel's goniometer mode as
        stored; from then on the loudness panel stores its read-out and target when they change. */
    void applyMeterSettings (const Stored&);
    /** Dragging the divider sets the width. */
    void connectDivider();
    /** The footer's two toggles show and hide their panels. */
    void connectToggles();
    /** The stored width, clamped, and the stored panel; the stereo panel wins when both are stored. */
    void restore (const Stored&);
    /** "meteringPanelW" and "meteringVisible" in one access, then "lufsVisible" in another. */
    void save() const;

    /** Showing one panel hides the other and switches its toggle off silently. */
    void setStereoVisible (bool visible);
    void setLufsVisible (bool visible);
    /** A drag of the divider by delta screen pixels, positive to the left, widens the column by
        delta over the UI scale, within the width's limits. */
    void dragDivider (float delta);

    int getWidth() const noexcept;
    bool isStereoVisible() const noexcept;
    bool isLufsVisible() const noexcept;
    StereoMeteringPanel& stereoPanel() const noexcept { return members.stereoPanel; }
    LufsMeterPanel& lufsPanel() const noexcept { return members.lufsPanel; }
    PanelDivider& divider() const noexcept { return members.divider; }

private:
    void show (bool stereo, bool visible);

    Members members;
    std::function<void()> relayout;
};
