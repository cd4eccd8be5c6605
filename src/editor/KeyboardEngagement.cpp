/*
 * Keeps one flag that a press on the owner or any component nested in it sets, and that focus
 * moving elsewhere clears.
 */
#include "KeyboardEngagement.h"

KeyboardEngagement::KeyboardEngagement (juce::Component& ownerToWatch, bool isRequired)
    : owner (ownerToWatch), required (isRequired)
{
    owner.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyboardEngagement::~KeyboardEngagement()
{
    // Undoes both registrations of the constructor, so the owner must outlive this object.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    owner.removeMouseListener (this);
}

void KeyboardEngagement::mouseDown (const juce::MouseEvent&)
{
    engaged = true;
}

void KeyboardEngagement::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr)
    {
        engaged = false;
        return;
    }

    if (focused == &owner || owner.isParentOf (focused))
        return;

    // A pop-up menu is a temporary window: its taking the focus leaves the flag as it is.
    if (auto* peer = focused->getPeer(); peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
        return;

    engaged = false;
}
