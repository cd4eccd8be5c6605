#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    The system's on/off pill (not juce::ToggleButton): a text or an icon, optionally with a left
    zone, an icon area with its own click callback, its own hover half and a divider. Owners switch
    to custom clicks to route zone, main-area and Shift/Alt clicks to the three callbacks.
    Paints itself from the theme palette and caches its rendering aligned to physical pixels.
    Message thread.
*/
class ToggleButton : public juce::Button
{
public:
    ToggleButton (const juce::String& text, juce::Colour accent, float fontSize);
    ~ToggleButton() override;

    std::function<void()> onToggle;                               // a main-area click flipped the state
    std::function<void (const juce::ModifierKeys&)> onZoneClick;  // a click that started in the zone
    std::function<void (const juce::ModifierKeys&)> onModifierClick; // a click with Shift or Alt held

    /** Icon drawn in place of everything else; SVG text that does not parse keeps the current one. */
    void setIcon (const juce::String& svgText);

    /** Zone icon of side size (0 or less: height - 8); the middle argument is not used. */
    void setZoneIcon (const juce::String& svgText, float unused, float size);

    /** Zone icon shown while off; empty text removes it. */
    void setZoneOffIcon (const juce::String& svgText);

    /** Width of the zone (icon plus 8 px each side), or -1 without a zone. */
    float getZoneWidth() const;

    int getIdealWidth() const;

    /** Owners restyle after a theme change; repaints. */
    void setAccent (juce::Colour newAccent);
    juce::Colour getAccent() const noexcept { return accent; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    bool customClicks = false;    // clicks go to the callbacks above, not to JUCE's button handling
    bool zoneEnabled = false;     // the zone exists: hit area, hover half, divider
    bool externalOnState = false; // the on look follows displayOn, not the toggle state
    bool boxed = false;           // a panel-coloured box with a border behind the button
    bool displayOn = false;       // the on look while zoneEnabled or externalOnState

    /** -1 mouse outside, 0 over the zone, 1 over the main area. */
    int getHoverPart() const noexcept { return hoverPart; }

protected:
    using juce::Button::clicked;
    void clicked (const juce::ModifierKeys&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void updateZoneHover (int x);
    float zoneIconSide() const;
    juce::Font labelFont() const;

    int lastMouseDownX = 0;
    juce::Colour accent;
    float fontSize;
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour lastIconColour { 0xff000000 };
    std::unique_ptr<juce::Drawable> zoneIcon;
    std::unique_ptr<juce::Drawable> zoneOffIcon;
    float zoneIconSize = 0.0f;
    juce::Colour lastZoneIconColour { 0xff000000 };
    juce::Colour lastZoneOffIconColour { 0xff000000 };
    int hoverPart = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButton)
};
