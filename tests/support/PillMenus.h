#pragma once

#include "ui/DropdownPill.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** Choosing an entry of a pill's pop-up menu in tests, which have no display for a menu window. */
namespace PillMenus
{
    /** Whether the pill's menu offers that entry, enabled. */
    inline bool offers (const DropdownPill& pill, int index)
    {
        const auto menu = pill.createMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == index + 1 && it.getItem().isEnabled)
                return true;
        return false;
    }

    /** What the pill does when its menu returns that entry; the entry must be offered. */
    inline void choose (DropdownPill& pill, int index)
    {
        ASSERT_TRUE (offers (pill, index)) << "no entry " << index;
        pill.setSelectedIndex (index);
        ASSERT_TRUE (pill.onChange != nullptr);
        pill.onChange (index);
    }

    /**
        While it exists, a pop-up menu opens as a child of the top-level component of the
        component it was opened for, not as a window of its own, and a display is there to place
        it on (a menu needs one; a test has none). A click on a pill in a test window then opens
        its real menu, and the test picks an entry with the menu's own keys: the choice comes
        back through the pill's own callback, as the user's does.
    */
    class InsideTheirWindow
    {
    public:
        InsideTheirWindow() : previous (juce::LookAndFeel::getDefaultLookAndFeel())
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

            if (displays().isEmpty())
            {
                juce::Displays::Display display {};
                display.isMain = true;
                display.totalArea = display.userArea = { 0, 0, 3840, 2160 };
                display.scale = 1.0;
                display.dpi = 96.0;
                displays().add (display);
                addedDisplay = true;
            }
        }

        ~InsideTheirWindow()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            juce::LookAndFeel::setDefaultLookAndFeel (&previous);

            if (addedDisplay)
                displays().clear();
        }

        /** The component the last menu was opened for; null before the first. */
        juce::Component* lastTarget() const noexcept { return lookAndFeel.target; }

        /** The menu open inside a window; null when none is shown. */
        static juce::Component* openMenu (juce::Component& window)
        {
            for (auto* c : window.getChildren())
                if (c->getName() == "menu" && c->isVisible())
                    return c;
            return nullptr;
        }

        /** Down to the entry (the first press highlights the first entry), then Return. */
        static void pick (juce::Component& menu, int index)
        {
            for (int i = 0; i <= index; ++i)
                menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        }

    private:
        struct MenuParent : juce::LookAndFeel_V4
        {
            juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override
            {
                target = options.getTargetComponent();
                return target != nullptr ? target->getTopLevelComponent() : nullptr;
            }

            juce::Component* target = nullptr;
        };

        static juce::Array<juce::Displays::Display>& displays()
        {
            return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).displays;
        }

        juce::LookAndFeel& previous;
        MenuParent lookAndFeel;
        bool addedDisplay = false;
    };
}
