#include "UIController.h"

namespace
{
    // Built-in keys of the 19 commands; index 12 has none.
    constexpr int defaultKeyCodes[AppSettings::numKeyCommands] = {
        '1', '2', 'R', 'G', 'Z', 'H', 9, 'S', 'D', 'O', 'F', 'W', 0, 'P', 'V', 'C', 'X', 'E', 'B'
    };
}

UIController::UIController()
{
    for (int i = 0; i < AppSettings::numKeyCommands; ++i)
        keyCodes[i] = defaultKeyCodes[i];
}
