/*
 * Draws a colour chip and lets a click edit its colour. The press builds a selector, registers the
 * swatch as its listener, keeps a weak pointer to it and hands ownership to an asynchronous
 * call-out box. Picks then arrive through the change callback, which stores the colour, tells the
 * owner and repaints. The weak pointers let the destructor unregister from selectors still alive.
 */
#include "preferences/ColourSwatch.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>
#include <memory>

ColourSwatch::~ColourSwatch()
{
    // An open box outlives the page; its selector must not call back into a freed swatch.
    for (auto& selector : openSelectors)
        if (selector != nullptr)
            selector->removeChangeListener (this);
}

void ColourSwatch::mouseDown (const juce::MouseEvent&)
{
    // Entries turn null once their selector is deleted; dropping them here keeps the list from
    // growing with each click.
    openSelectors.erase (std::remove_if (openSelectors.begin(), openSelectors.end(), [] (const auto& s) { return s == nullptr; }),
                         openSelectors.end());

    auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop
                                                                | juce::ColourSelector::showSliders
                                                                | juce::ColourSelector::showColourspace,
                                                            4, 7);
    // Set before the swatch listens: the opening colour is not a pick.
    selector->setCurrentColour (colour, juce::dontSendNotification);
    selector->setSize (200, 260);
    selector->addChangeListener (this);
    openSelectors.emplace_back (selector.get());

    juce::Component* contentRoot = getParentComponent();
    while (contentRoot != nullptr && contentRoot->getComponentID() != contentRootId)
        contentRoot = contentRoot->getParentComponent();

    // With a content root the area is in its coordinates; without one it is in screen coordinates,
    // as a box with a null parent needs.
    const auto area = contentRoot != nullptr ? contentRoot->getLocalArea (this, getLocalBounds())
                                             : localAreaToGlobal (getLocalBounds());
    juce::CallOutBox::launchAsynchronously (std::move (selector), area, contentRoot);
}

void ColourSwatch::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*> (source);
    if (selector == nullptr)
        return;

    colour = selector->getCurrentColour(); // opaque: the selector has no alpha channel
    // The field already holds the pick, so an owner reading it in the callback sees the new
    // colour.
    if (onColourChange)
        onColourChange (colour);
    repaint();
}

void ColourSwatch::paint (juce::Graphics& g)
{
    // Inset by 1 px for the outline: 40 x 20 gives a 38 x 18 chip, and a width below 2 gives 0.
    const auto chip = juce::Rectangle<int> (1, 1, std::max (0, getWidth() - 2), std::max (0, getHeight() - 2)).toFloat();
    g.setColour (colour);
    g.fillRoundedRectangle (chip, 3.0f);
    g.setColour (ThemePalette::textTranslucent);
    g.drawRoundedRectangle (chip, 3.0f, 1.0f);

    if (name.isNotEmpty())
    {
        g.setFont (Typography::getBoldMonoFont (14.0f));
        g.setColour (colour.contrasting (0.8f));
        g.drawText (name, getLocalBounds(), juce::Justification::centred, true);
    }
}
