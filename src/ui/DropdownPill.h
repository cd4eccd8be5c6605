#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    The choice control of the bars: a pill showing the selected entry (with an optional icon and a
    drop-down mark) that opens a popup menu of the entries when clicked. Paints itself from the
    theme palette and caches its rendering aligned to physical pixels. Message thread.
*/
class DropdownPill : public juce::Component
{
public:
    DropdownPill (juce::StringArray items, juce::Colour accent);
    ~DropdownPill() override;

    /** Called with the new index after a menu choice (not after setSelectedIndex). */
    std::function<void (int)> onChange;

    /** Stores the index as given, without a range check; an index outside the entries shows no text. */
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept { return selectedIndex; }

    /** Icon left of the text, drawn black in its SVG source, of side size (0 or less: height - 8).
        Text that does not parse keeps the current icon; SVG that yields nothing clears it. */
    void setIcon (const juce::String& svgText, float size);

    /** The selected entry's text, empty for an index outside the entries. */
    juce::String getSelectedText() const;

    bool hasIcon() const noexcept { return icon != nullptr; }
    /** The side given to setIcon (0 or less: height - 8). */
    float getIconSize() const noexcept { return iconSize; }

    /** Owners restyle after a theme change; repaints. */
    void setAccent (juce::Colour newAccent);
    juce::Colour getAccent() const noexcept { return accent; }

    /** The menu of the entries: id = index + 1, the selected entry ticked. */
    juce::PopupMenu createMenu() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Clicks this soon (ms) after a menu closed open nothing: the click that closed the menu by
        landing on the pill must not reopen it. */
    static constexpr juce::uint32 reopenGuardMs = 200;

protected:
    /** The millisecond counter (wraps after about 49.7 days). */
    virtual juce::uint32 getMillisecondCounter() const;

    /** Shows the menu asynchronously; onResult gets the chosen id, or 0 when dismissed. */
    virtual void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                           std::function<void (int)> onResult);

private:
    void menuClosed (int result);

    juce::StringArray items;
    juce::Colour accent;
    int selectedIndex = 0;
    juce::uint32 lastDismissTime = 0;
    bool everDismissed = false; // no guard before the first close, whatever the counter reads
    std::unique_ptr<juce::Drawable> icon;
    float iconSize = 0.0f;
    juce::Colour lastIconColour { 0xff000000 };
    bool mouseOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropdownPill)
};
