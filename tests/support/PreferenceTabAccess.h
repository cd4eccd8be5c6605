#pragma once

#include "preferences/ColourSwatch.h"
#include "preferences/CurveOrderPanel.h"
#include "preferences/PreferenceTab.h"
#include "services/AppSettings.h"
#include "support/PumpUntil.h"
#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"
#include "ui/ZandrelLnfHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

/** The recorded cards of a page. */
template <>
struct TestAccess<PreferenceTab>
{
    static const auto& sections (const PreferenceTab& tab) { return tab.sections; }
    static juce::Rectangle<int> addSection (PreferenceTab& tab, juce::Rectangle<int>& area, int contentHeight)
    {
        return tab.addSection (area, contentHeight);
    }
    static juce::Rectangle<int> addSection (PreferenceTab& tab, juce::Rectangle<int> card) { return tab.addSection (card); }
};

/** The stacking list's rows and drag state. */
template <>
struct TestAccess<CurveOrderPanel>
{
    static const std::vector<int>& listedKinds (const CurveOrderPanel& p) { return p.order; }
    static int dragIndex (const CurveOrderPanel& p) { return p.dragIndex; }
    static int hoverIndex (const CurveOrderPanel& p) { return p.hoverIndex; }
};

namespace PrefsTest
{
    /** Holds the mouse button down on one control as far as the page can tell; pressOn (nullptr) lets go. */
    struct MouseSeam
    {
        explicit MouseSeam (PreferenceTab& tab)
        {
            tab.isMouseButtonDownOn = [this] (const juce::Component& c) { return &c == pressed; };
        }

        void pressOn (const juce::Component* c) { pressed = c; }

        const juce::Component* pressed = nullptr;
    };

    /** A drag of a slider through the given values, ended as JUCE ends one (button up, then onDragEnd). */
    inline void drag (MouseSeam& mouse, juce::Slider& slider, std::initializer_list<double> values)
    {
        mouse.pressOn (&slider);
        if (slider.onDragStart)
            slider.onDragStart();
        for (auto v : values)
            slider.setValue (v, juce::sendNotificationSync);
        mouse.pressOn (nullptr);
        if (slider.onDragEnd)
            slider.onDragEnd();
    }

    /** A choice made by the user: selection with a synchronous change notification. */
    inline void choose (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }

    /** A click on a button, delivered as JUCE delivers one (asynchronously), then waited for. */
    inline void click (juce::Button& button)
    {
        button.triggerClick();
        pumpPendingMessages();
    }

    /** The page laid out at a size and painted with the system's look-and-feel over the panel's
        background, as the panel shows it; children included. */
    inline juce::Image render (juce::Component& page, int width, int height)
    {
        const auto lnf = ZandrelLnfHolder::getShared();
        page.sendLookAndFeelChange();
        page.setSize (width, height);
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (image);
            g.fillAll (ThemePalette::panelBackground);
            page.paintEntireComponent (g, true);
        }
        return image;
    }

    /** Writes an image for a person to look at into the folder named by ZANDREL_PREFS_ARTIFACTS,
        when it is set. */
    inline void saveForReview (const juce::Image& image, const juce::String& name)
    {
        const char* dir = std::getenv ("ZANDREL_PREFS_ARTIFACTS");
        if (dir == nullptr)
            return;
        const juce::File folder (juce::String::fromUTF8 (dir));
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);
    }

    /** No child of the page reaches outside it or overlaps a sibling, and every label fits its text. */
    inline juce::String layoutFaults (const juce::Component& page)
    {
        juce::String faults;
        const auto n = page.getNumChildComponents();
        for (int i = 0; i < n; ++i)
        {
            auto* a = page.getChildComponent (i);
            if (! a->isVisible())
                continue;
            if (! page.getLocalBounds().contains (a->getBounds()))
                faults << a->getName() << " outside the page; ";
            if (auto* label = dynamic_cast<const juce::Label*> (a))
                if (label->getFont().getStringWidthFloat (label->getText()) > (float) (label->getWidth() - label->getBorderSize().getLeftAndRight()))
                    faults << "'" << label->getText() << "' cut; ";
            for (int j = i + 1; j < n; ++j)
            {
                auto* b = page.getChildComponent (j);
                if (b->isVisible() && a->getBounds().intersects (b->getBounds()))
                    faults << "overlap " << i << "/" << j << "; ";
            }
        }
        return faults;
    }
}

namespace PrefsTest
{
    /** The settings file as it is on disk now. */
    inline juce::var storedValue (const juce::String& key)
    {
        auto settings = AppSettings::open();
        if (! settings || ! settings->containsKey (key))
            return {};
        return settings->getValue (key);
    }

    inline void store (const juce::String& key, const juce::var& value)
    {
        auto settings = AppSettings::open();
        settings->setValue (key, value);
    }
}

namespace PrefsTest
{
    /** Opens a page at text scales 1.0 and 1.3, renders it for review (name-scale.png), expects no
        cut label and no overlap among the children of the page and of each extra container, then
        runs the page's own checks. open () returns the page; containers (page) lists the extra ones. */
    template <typename Open, typename Check>
    void checkAtBothTextScales (const juce::String& name, int width, int height, Open open, Check check,
                                std::function<std::vector<juce::Component*> (PreferenceTab&)> containers = {})
    {
        ScopedPalette palette;
        for (float scale : { 1.0f, 1.3f })
        {
            ThemePalette::textScale = scale;
            PreferenceTab& page = open();
            page.applyThemeColours();
            saveForReview (render (page, width, height), name + "-" + juce::String (scale, 1));
            EXPECT_EQ (layoutFaults (page), "") << name << " " << scale;
            if (containers)
            {
                for (auto* c : containers (page))
                    EXPECT_EQ (layoutFaults (*c), "") << name << " " << scale;
            }
            check (TestAccess<PreferenceTab>::sections (page));
        }
    }
}

namespace PrefsTest
{
    /** The colour selectors open on root (a swatch opens its selector there, in a call-out box). */
    inline std::vector<juce::CallOutBox*> openColourBoxes (juce::Component& root)
    {
        std::vector<juce::CallOutBox*> boxes;
        for (auto* child : root.getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                boxes.push_back (box);
        return boxes;
    }

    /** A colour picked through the swatch's own selector, as the user picks one: a click opens the
        box on root, the selector reports the colour (asynchronously), then the box is dismissed.
        Whether the swatch reported a colour and the box went. */
    inline bool pickColour (ColourSwatch& swatch, juce::Component& root, juce::Colour colour)
    {
        swatch.mouseDown (UiTest::mouseEvent (swatch, 5.0f, 5.0f, juce::ModifierKeys::leftButtonModifier));
        const auto boxes = openColourBoxes (root);
        if (boxes.size() != 1)
            return false;
        const juce::Component::SafePointer<juce::CallOutBox> box (boxes.front());
        auto* selector = dynamic_cast<juce::ColourSelector*> (box->getChildComponent (0));
        if (selector == nullptr)
            return false;

        int reported = 0;
        auto owners = swatch.onColourChange;
        swatch.onColourChange = [&reported, owners] (juce::Colour c)
        {
            ++reported;
            if (owners)
                owners (c);
        };
        // Delivered here, not left to the loop: the modal box owns the selector and may be
        // dismissed by the loop first.
        selector->setCurrentColour (colour);
        selector->dispatchPendingMessages();
        const bool delivered = reported > 0;
        swatch.onColourChange = owners;

        if (box != nullptr)
            box->dismiss();
        return delivered && pumpUntil ([&] { return openColourBoxes (root).empty(); });
    }
}
