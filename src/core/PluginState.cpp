/*
 * Packs the parameter tree and the view settings into one binary block and restores both from it.
 * Writing gathers them under one root, turns that into XML text behind an eight-byte header and
 * fills in the length field last. Reading runs a chain of checks that return before either output
 * is touched, then repairs the values, applies them and hands over the view settings last.
 */
#include "PluginState.h"
#include "SharedStrings.h"
#include "UntrustedXml.h"

#include <cmath>

namespace PluginState
{
    const juce::Identifier legacyDisplayType { "DisplaySettings" };
}

namespace
{
    constexpr juce::uint32 magicNumber = 0x21324356; // "VC2!" little-endian
    constexpr size_t headerSize = 8;
    constexpr int currentVersion = 1;

    const juce::Identifier paramIdProperty { "id" };
    const juce::Identifier paramValueProperty { "value" };

    juce::ValueTree findDisplayChild (const juce::ValueTree& state)
    {
        // A tree node has at most one parent, so the result is a detached copy. The legacy child
        // is looked up only when Display is missing.
        const auto display = state.getChildWithName (DisplayIds::Display);
        if (display.isValid())
            return display.createCopy();

        const auto legacy = state.getChildWithName (PluginState::legacyDisplayType);
        if (! legacy.isValid())
            return {};

        // The restored tree always takes the current type, so later modern states still find their child.
        juce::ValueTree copy (DisplayIds::Display);
        copy.copyPropertiesAndChildrenFrom (legacy, nullptr);
        return copy;
    }
}

void PluginState::sanitiseParameterValues (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& savedParameters)
{
    // The parameter tree applies the first entry of an id; later duplicates would be saved again
    // and could take over on the next restore, so a restored state would not restore the same.
    juce::StringArray seenIds;
    for (int i = 0; i < savedParameters.getNumChildren();)
    {
        const auto id = savedParameters.getChild (i).getProperty (paramIdProperty).toString();
        if (id.isNotEmpty() && seenIds.contains (id))
        {
            // The next child moves down into slot i, so i is not advanced after a removal.
            savedParameters.removeChild (i, nullptr);
            continue;
        }
        seenIds.add (id);
        ++i;
    }

    for (auto child : savedParameters)
    {
        if (! child.hasProperty (paramValueProperty))
            continue;

        auto* parameter = parameters.getParameter (child.getProperty (paramIdProperty).toString());
        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const double stored = child.getProperty (paramValueProperty);
        // getDefaultValue is normalised to 0..1, so it is mapped back into the parameter's own
        // units. With a range of 0 to 100, a stored 150 becomes 100.
        const double safe = std::isfinite (stored)
                                ? juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), stored)
                                : static_cast<double> (range.convertFrom0to1 (parameter->getDefaultValue()));

        // A value already in range is not rewritten, which keeps its stored form and avoids float
        // rounding.
        if (! (safe == stored)) // also true for NaN
            child.setProperty (paramValueProperty, static_cast<float> (safe), nullptr);
    }
}

void PluginState::writePluginState (juce::AudioProcessorValueTreeState& parameters,
                                    const juce::ValueTree& displayState,
                                    juce::MemoryBlock& destData)
{
    juce::ValueTree state (StateIds::PluginState);
    state.setProperty (StateIds::version, currentVersion, nullptr);
    state.appendChild (parameters.copyState(), nullptr);

    if (displayState.isValid())
        state.appendChild (displayState.createCopy(), nullptr);

    const auto xml = state.createXml();

    {
        // The stream must be destroyed before the size is read below: its destructor trims the
        // block to the bytes written.
        juce::MemoryOutputStream out (destData, false);
        out.writeInt (static_cast<int> (magicNumber));
        out.writeInt (0);
        if (xml != nullptr)
            xml->writeTo (out); // default format: header, "\r\n" breaks, wrap at 60
        out.writeByte (0);
    }

    // Nine bytes are not text: the header's eight and the closing zero.
    const auto textLength = static_cast<juce::uint32> (destData.getSize() - 9);
    auto* bytes = static_cast<juce::uint8*> (destData.getData());
    // Low byte first, whatever the host's byte order: 300 is 0x12C and is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<juce::uint8> ((textLength >> (8 * i)) & 0xff);
}

bool PluginState::readPluginState (juce::AudioProcessorValueTreeState& parameters,
                                   juce::ValueTree& displayState,
                                   const void* data,
                                   int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= static_cast<int> (headerSize))
        return false;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magicNumber)
        return false;

    // Read as signed, so a length of 0x80000000 or more turns negative and is rejected with zero.
    const auto textLength = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (textLength <= 0)
        return false;

    // A length beyond the data reads what is there.
    const auto available = static_cast<size_t> (sizeInBytes) - headerSize;
    // With 108 bytes in all, 100 follow the header: a length of 60 takes 60, a length of 500 takes
    // 100.
    const auto takeBytes = juce::jmin (available, static_cast<size_t> (textLength));
    const auto xml = UntrustedXml::parse (bytes + headerSize, takeBytes);
    if (xml == nullptr)
        return false;

    const auto state = UntrustedXml::toValueTree (*xml);
    if (! state.hasType (StateIds::PluginState))
        return false;

    if (static_cast<int> (state.getProperty (StateIds::version, 0)) != currentVersion)
        return false;

    auto savedParameters = state.getChildWithName (parameters.state.getType());
    if (! savedParameters.isValid())
        return false;

    // A detached copy: the parameter tree must not keep the whole parsed state alive as its parent.
    savedParameters = savedParameters.createCopy();
    // Must come before replaceState, which passes the values on to the parameters.
    sanitiseParameterValues (parameters, savedParameters);
    parameters.replaceState (savedParameters);

    // Without a display child the caller keeps its current view settings. Otherwise displayState
    // now refers to the copied tree, while other handles to its former tree still see the old one.
    if (auto display = findDisplayChild (state); display.isValid())
        displayState = display;

    return true;
}
