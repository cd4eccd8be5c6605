#include "UntrustedXml.h"

#include <cstring>
#include <limits>

namespace
{
    // Where the root element's tag opens: the first '<' that starts neither a declaration, a
    // processing instruction, a comment nor a doctype.
    const char* findRootStart (const char* text, const char* end)
    {
        for (auto* p = text; p + 1 < end; ++p)
            if (*p == '<' && p[1] != '?' && p[1] != '!')
                return p;
        return end;
    }
}

bool UntrustedXml::isSafeText (const void* text, size_t numBytes)
{
    if (text == nullptr || numBytes > static_cast<size_t> (std::numeric_limits<int>::max() - 4))
        return false;

    // The copy ends in zeros so that the check itself never decodes past the buffer.
    juce::MemoryBlock copy (numBytes + 4, true);
    copy.copyFrom (text, 0, numBytes);
    const auto* chars = static_cast<const char*> (copy.getData());
    if (! juce::CharPointer_UTF8::isValidString (chars, static_cast<int> (numBytes)))
        return false;

    const auto* end = chars + numBytes;
    for (auto* p = findRootStart (chars, end); p + 1 < end; ++p)
        if (p[0] == '<' && p[1] == '?')
            return false;

    return true;
}

std::unique_ptr<juce::XmlElement> UntrustedXml::parse (const void* text, size_t numBytes)
{
    if (! isSafeText (text, numBytes))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (text), static_cast<int> (numBytes)));
}

std::unique_ptr<juce::XmlElement> UntrustedXml::parse (const juce::File& file)
{
    juce::MemoryBlock content;
    if (! file.loadFileAsData (content))
        return {};
    return parse (content.getData(), content.getSize());
}

bool UntrustedXml::isUnsafeFile (const juce::File& file)
{
    juce::MemoryBlock content;
    if (! file.existsAsFile() || ! file.loadFileAsData (content))
        return false;
    return ! isSafeText (content.getData(), content.getSize());
}

juce::ValueTree UntrustedXml::toValueTree (const juce::XmlElement& xml)
{
    if (xml.isTextElement() || xml.getTagName().isEmpty())
        return {};

    juce::NamedValueSet attributes;
    attributes.setFromXmlAttributes (xml);

    juce::ValueTree tree (xml.getTagName());
    for (const auto& attribute : attributes)
        if (! tree.hasProperty (attribute.name))
            tree.setProperty (attribute.name, attribute.value, nullptr);

    for (const auto* child : xml.getChildIterator())
        if (auto converted = toValueTree (*child); converted.isValid())
            tree.appendChild (converted, nullptr);

    return tree;
}
