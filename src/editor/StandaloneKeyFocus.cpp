#include "StandaloneKeyFocus.h"

StandaloneKeyFocus::StandaloneKeyFocus (juce::Component& ownerToFocus)
    : owner (ownerToFocus)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

StandaloneKeyFocus::~StandaloneKeyFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void StandaloneKeyFocus::globalFocusChanged (juce::Component* focused)
{
    // Reported asynchronously: this is where the focus is now, after any changes in between.
    const bool inWindow = focused != nullptr && focused->getTopLevelComponent() == owner.getTopLevelComponent();
    const bool activated = inWindow && ! focusWasInWindow;
    focusWasInWindow = inWindow;

    if (! inWindow || focused == &owner || owner.isParentOf (focused))
        return;

    // A component beside the editor that the user focused keeps the focus while the window stays active.
    if ((activated || focused->isParentOf (&owner)) && owner.isShowing()
        && ! owner.isCurrentlyBlockedByAnotherModalComponent())
        owner.grabKeyboardFocus();
}
