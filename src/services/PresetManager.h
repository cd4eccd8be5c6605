#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/**
    Named presets: XML files holding the parameter state and the Display tree, in the "Presets"
    folder beside the settings file. Keeps the current preset name and whether the live state
    differs from what was last saved or loaded.

    Message thread, except parameterValueChanged (any thread, the audio thread under automation).
*/
class PresetManager : public juce::AudioProcessorParameter::Listener
{
public:
    struct PresetInfo
    {
        juce::String name; // the file name without folder and extension
        juce::File file;
    };

    explicit PresetManager (juce::AudioProcessorValueTreeState& parameters);
    ~PresetManager() override;

    // Any thread.
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    /** The preset files, sorted by name, case-sensitive (upper case first). */
    juce::Array<PresetInfo> getPresets() const;

    /** True when the file held a usable "Parameters" child; its Display (or the defaults) is applied either way. */
    bool loadPreset (const PresetInfo& info);

    /** False for an empty name, a name that could leave the folder, or a failed write. */
    bool savePreset (const juce::String& name);

    bool deletePreset (const PresetInfo& info);
    void resetToInit();

    /** Takes the name bounded (boundName); an empty result becomes "Init". */
    void setCurrentPresetName (const juce::String& name);
    juce::String getCurrentPresetName() const { return currentPresetName; }
    bool isDirty() const;

    /** A Display tree holding the default of every view property ("presetName" is not one). */
    static juce::ValueTree createDefaultDisplayState();

    /** The "Presets" folder beside the settings file. */
    static juce::File getDefaultPresetFolder();

    /** The longest preset name, in characters: a restored name is cut to it and the save field takes
        no more. At four UTF-8 bytes a character, the name with ".xml" still fits a 255-byte file name. */
    static constexpr int maxNameLength = 60;

    /** The name without control characters, cut to maxNameLength characters. Reads no further
        than it keeps, so an oversized name costs little. */
    static juce::String boundName (const juce::String& name);

    /** A name that contains a path separator, is "." or "..", or starts with "." names no preset file. */
    static bool isAcceptableName (const juce::String& trimmedName);

    const juce::File& getPresetFolder() const noexcept { return presetFolder; }

    // Set by the editor: the live view state belongs to its components.
    std::function<juce::ValueTree()> captureDisplayState;
    std::function<void (const juce::ValueTree&)> applyDisplayState;
    std::function<void()> onParametersLoaded;

private:
    bool isInsidePresetFolder (const juce::File& file) const;
    juce::ValueTree captureOr (const juce::ValueTree& fallback) const;

    juce::AudioProcessorValueTreeState& parameters;
    juce::String currentPresetName;
    juce::File presetFolder;
    std::atomic<bool> parametersChanged { false };
    juce::ValueTree savedDisplayState;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
