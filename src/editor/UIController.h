#pragma once

#include "services/AppSettings.h"

struct IVisualizerControls;

/** The keyboard commands. This form holds the key codes and the view the commands address; the
    command table and its actions are still to come. Message thread. */
class UIController
{
public:
    UIController();

    int keyCodes[AppSettings::numKeyCommands] {};
    IVisualizerControls* activeControls = nullptr;
};

/** Whether the editor must be clicked before it takes keys (a plug-in in a host); the focus
    tracking is still to come. Message thread. */
struct KeyboardEngagement
{
    explicit KeyboardEngagement (bool isRequired) : required (isRequired) {}

    bool required;
};
