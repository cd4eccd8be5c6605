/*
 * Passes a press on to onClick, if one is set.
 */
#include "PanelBackdrop.h"

void PanelBackdrop::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
