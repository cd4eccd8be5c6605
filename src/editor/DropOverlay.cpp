#include "DropOverlay.h"

DropOverlay::DropOverlay (const juce::String& text) : message (text)
{
    setInterceptsMouseClicks (false, false);
}
