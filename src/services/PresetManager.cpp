/*
 * Stores and recalls presets as XML files with two children, the parameter state and a Display
 * tree, and tells whether the live state has drifted from the last one. Parameter changes raise an
 * atomic flag from any thread, while view changes are found by comparing a fresh capture with
 * savedDisplayState. Loading, saving and resetting therefore finish alike: they set the name and
 * the display baseline and lower the flag last, because applying new parameter values raises it
 * again through the listener.
 */
#include "PresetManager.h"

#include "AppSettings.h"
#include "core/PluginState.h"
#include "core/SharedStrings.h"
#include "core/UntrustedXml.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Root element written by savePreset; loadPreset finds the children by their own names and
    // does not itself compare this tag.
    const juce::Identifier presetTag { "Preset" };

    // Kept from the views when a preset's Display lacks them.
    const juce::Identifier* const analysisProperties[] = { &DisplayIds::fftOrder, &DisplayIds::overlapFactor,
                                                           &DisplayIds::curveDecay, &DisplayIds::slope,
                                                           &DisplayIds::smoothing };
}

//==============================================================================
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& params)
    : parameters (params),
      currentPresetName (SharedStrings::defaultPresetName),
      presetFolder (getDefaultPresetFolder()),
      savedDisplayState (createDefaultDisplayState())
{
    presetFolder.createDirectory(); // parents too; a failure leaves an empty list

    for (auto* p : parameters.processor.getParameters())
        p->addListener (this);
}

PresetManager::~PresetManager()
{
    // Parameters hold plain listener pointers, so each registration made in the constructor has to
    // be undone before this object goes.
    for (auto* p : parameters.processor.getParameters())
        p->removeListener (this);
}

void PresetManager::parameterValueChanged (int, float)
{
    // This can run on the audio thread, so it only sets an atomic; the costlier tree comparison is
    // left to isDirty.
    parametersChanged.store (true);
}

void PresetManager::parameterGestureChanged (int, bool)
{
}

//==============================================================================
juce::File PresetManager::getDefaultPresetFolder()
{
    return AppSettings::getSettingsFolder().getChildFile ("Presets");
}

bool PresetManager::isAcceptableName (const juce::String& name)
{
    return name.isNotEmpty()
        && ! name.containsAnyOf ("/\\")
        && ! name.startsWithChar ('.'); // also "." and ".."
}

juce::String PresetManager::boundName (const juce::String& name)
{
    juce::String bounded;
    // Reserves 60 * 4 = 240 bytes, the most that the kept characters can take in UTF-8, so
    // appending one at a time does not reallocate.
    bounded.preallocateBytes (maxNameLength * 4);
    int kept = 0;
    // Only kept characters count towards the limit: "a", a tab and "b" give "ab" with kept at 2.
    for (auto p = name.getCharPointer(); ! p.isEmpty() && kept < maxNameLength;)
    {
        const auto c = p.getAndAdvance();
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) // C0, DEL and C1
            continue;
        bounded += c;
        ++kept;
    }
    return bounded;
}

bool PresetManager::isInsidePresetFolder (const juce::File& file) const
{
    // Only direct children pass: a file in a subfolder is refused just like one elsewhere.
    return file != juce::File() && file.getParentDirectory() == presetFolder;
}

juce::ValueTree PresetManager::captureOr (const juce::ValueTree& fallback) const
{
    return captureDisplayState != nullptr ? captureDisplayState() : fallback;
}

juce::ValueTree PresetManager::createDefaultDisplayState()
{
    // A new tree is built on each call because ValueTree copies share their data: edits that
    // loadPreset makes to one shared tree would alter the defaults for everyone.
    juce::ValueTree tree (DisplayIds::Display);
    const auto set = [&tree] (const juce::Identifier& id, const juce::var& value) { tree.setProperty (id, value, nullptr); };

    set (DisplayIds::channelMode, 0);
    set (DisplayIds::viewMode, 0);
    set (DisplayIds::vScale, 1);
    set (DisplayIds::timeDivision, 2);
    set (DisplayIds::timeOffset, 0.0);
    set (DisplayIds::spectralColoring, false);
    set (DisplayIds::primaryVisible, true);
    set (DisplayIds::secondaryVisible, true);
    set (DisplayIds::ghostVisible, true);
    set (DisplayIds::infinitePeak, false);
    set (DisplayIds::wtfFftIndex, 1);
    set (DisplayIds::wtfScrollSpeed, 2);
    set (DisplayIds::wtfReassign, true);
    set (DisplayIds::wtfColorScheme, 0);
    set (DisplayIds::fftOrder, 13);
    set (DisplayIds::overlapFactor, 4);
    // Widening the float stores about 0.949999988, which equals another 0.95f widened the same
    // way; the double literal 0.95 would compare as different.
    set (DisplayIds::curveDecay, static_cast<double> (0.95f));
    set (DisplayIds::slope, 0.0);
    set (DisplayIds::smoothing, 0);
    set (DisplayIds::refPanelVisible, false);
    set (DisplayIds::refFilePath, juce::String());
    set (DisplayIds::refLoopStart, 0.0);
    set (DisplayIds::refLoopEnd, 20.0);
    set (DisplayIds::refMatchLoudness, true);
    set (DisplayIds::refTrimDb, 0.0);
    set (DisplayIds::refPlaying, false);
    set (DisplayIds::refSource, 0);
    return tree;
}

//==============================================================================
juce::Array<PresetManager::PresetInfo> PresetManager::getPresets() const
{
    juce::Array<PresetInfo> presets;
    // The search is not recursive, in line with isInsidePresetFolder, which would refuse to load
    // or delete a file from a subfolder.
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, "*.xml"))
        presets.add ({ file.getFileNameWithoutExtension(), file });

    std::sort (presets.begin(), presets.end(),
               [] (const PresetInfo& a, const PresetInfo& b) { return a.name.compare (b.name) < 0; });
    return presets;
}

// Returns early with nothing changed when the file is outside the folder or cannot be parsed. Past
// that point the view, the name and the baseline change even if the result is false.
bool PresetManager::loadPreset (const PresetInfo& info)
{
    if (! isInsidePresetFolder (info.file))
        return false;

    const auto xml = UntrustedXml::parse (info.file);
    if (xml == nullptr)
        return false;

    bool result = false;
    if (const auto* paramsXml = xml->getChildByName (parameters.state.getType()))
    {
        auto loaded = UntrustedXml::toValueTree (*paramsXml);
        if (loaded.isValid())
        {
            // The values are corrected in the detached tree, before replaceState passes them to
            // the live parameters.
            PluginState::sanitiseParameterValues (parameters, loaded);
            parameters.replaceState (loaded);
            if (onParametersLoaded != nullptr)
                onParametersLoaded();
            result = true;
        }
    }

    // Starting from the defaults keeps a property that the file lacks from lingering at the
    // previous preset's value.
    auto display = createDefaultDisplayState();
    if (const auto* displayXml = xml->getChildByName (DisplayIds::Display))
    {
        const auto loaded = UntrustedXml::toValueTree (*displayXml);
        if (loaded.isValid())
        {
            for (int i = 0; i < loaded.getNumProperties(); ++i)
            {
                const auto id = loaded.getPropertyName (i);
                display.setProperty (id, loaded.getProperty (id), nullptr);
            }

            // A Display without fftOrder ends up with no such property instead of the default 13.
            // A file with no valid Display never gets here and applies the full defaults, these
            // five included.
            for (const auto* id : analysisProperties)
                if (! loaded.hasProperty (*id))
                    display.removeProperty (*id, nullptr);
        }
    }

    if (applyDisplayState != nullptr)
        applyDisplayState (display);

    // What the views now show is the clean state: the file may lack properties the views
    // always capture, or hold values they clamp.
    savedDisplayState = captureOr (display);
    currentPresetName = info.name;
    parametersChanged.store (false);
    return result;
}

bool PresetManager::savePreset (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (! isAcceptableName (trimmed))
        return false;

    const auto parameterState = parameters.copyState();
    // One capture serves both the file and the baseline, so the two cannot differ.
    const auto display = captureOr (createDefaultDisplayState());

    juce::XmlElement preset (presetTag);
    // addChildElement takes ownership of the raw pointer, hence the release.
    if (parameterState.isValid())
        preset.addChildElement (parameterState.createXml().release());
    if (display.isValid())
        preset.addChildElement (display.createXml().release());

    // The name, baseline and flag change only after the write succeeds, so a failed save leaves
    // the dirty state as it was. An existing preset of the same name is replaced.
    if (! preset.writeTo (presetFolder.getChildFile (trimmed + ".xml")))
        return false;

    currentPresetName = trimmed;
    savedDisplayState = display;
    parametersChanged.store (false);
    return true;
}

bool PresetManager::deletePreset (const PresetInfo& info)
{
    if (! isInsidePresetFolder (info.file) || ! info.file.existsAsFile())
        return false;

    if (! info.file.deleteFile())
        return false;

    // Deleting some other preset leaves the current name and baseline alone. In either case the
    // live parameters and views stay as they are.
    if (info.name == currentPresetName)
    {
        currentPresetName = SharedStrings::defaultPresetName;
        savedDisplayState = captureOr (createDefaultDisplayState());
    }
    return true;
}

void PresetManager::resetToInit()
{
    // getDefaultValue and setValueNotifyingHost both use the normalised 0 to 1 form, so no range
    // conversion is needed.
    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    const auto defaults = createDefaultDisplayState();
    if (applyDisplayState != nullptr)
        applyDisplayState (defaults);

    currentPresetName = SharedStrings::defaultPresetName;
    savedDisplayState = captureOr (defaults);
    parametersChanged.store (false);
}

void PresetManager::setCurrentPresetName (const juce::String& name)
{
    // The name may come from a restored state: the header shows it, measures it every tick, and
    // the delete item and the save field repeat it.
    const auto bounded = boundName (name);
    // A name made up only of control characters also comes back empty and gets the default name.
    currentPresetName = bounded.isEmpty() ? SharedStrings::defaultPresetName : bounded;
    if (captureDisplayState != nullptr)
        savedDisplayState = captureDisplayState();
    parametersChanged.store (false);
}

bool PresetManager::isDirty() const
{
    // The flag latches: a parameter moved and then put back still counts as a change until the
    // next load, save or reset.
    if (parametersChanged.load())
        return true;

    // Without a capture function there is no live view to compare, so only parameter changes
    // count.
    if (captureDisplayState == nullptr || ! savedDisplayState.isValid())
        return false;

    return ! captureDisplayState().isEquivalentTo (savedDisplayState);
}
