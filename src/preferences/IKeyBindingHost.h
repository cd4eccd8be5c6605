#pragma once

#include "services/AppSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the Keys page needs of the editor's keyboard commands. Message thread. */
struct IKeyBindingHost
{
    /** Gets the next key press before any command; returns whether it consumed it. */
    using CaptureHandler = std::function<bool (const juce::KeyPress&)>;

    virtual ~IKeyBindingHost() = default;

    /** Installs the one-shot handler, replacing any; an empty handler clears it. The host clears it
        before calling it, also for Escape and while the shortcuts are off. */
    virtual void setCaptureKeyHandler (CaptureHandler handler) = 0;

    /** The codes the key handling uses, one per command index (0: no key). */
    virtual void getKeyCodes (int (&codes)[AppSettings::numKeyCommands]) const = 0;
    virtual void setKeyCodes (const int (&codes)[AppSettings::numKeyCommands]) = 0;
};
