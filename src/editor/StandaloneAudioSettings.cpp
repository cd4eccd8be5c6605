#include "editor/StandaloneAudioSettings.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace StandaloneAudioSettings
{
    bool show()
    {
        // Null outside the standalone wrapper, and before its window exists.
        auto* holder = juce::StandalonePluginHolder::getInstance();
        if (holder == nullptr)
            return false;

        holder->showAudioSettingsDialog();
        return true;
    }
}
