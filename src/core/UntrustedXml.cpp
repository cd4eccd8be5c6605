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

    // The parser recurses once per level of nesting, without a limit: deep enough nesting
    // overflows the stack. Our own files nest a handful of levels.
    constexpr int maxDepth = 256;

    const char* skipPast (const char* p, const char* end, const char* terminator)
    {
        const auto length = std::strlen (terminator);
        for (; p + length <= end; ++p)
            if (std::memcmp (p, terminator, length) == 0)
                return p + length;
        return end;
    }

    bool nestsTooDeeply (const char* text, const char* end)
    {
        int depth = 0;
        for (auto* p = text; p < end; ++p)
        {
            if (*p != '<' || p + 1 >= end)
                continue;

            if (p[1] == '/')
            {
                depth = juce::jmax (0, depth - 1);
            }
            else if (std::strncmp (p, "<!--", 4) == 0)
            {
                p = skipPast (p + 4, end, "-->") - 1;
            }
            else if (std::strncmp (p, "<![CDATA[", 9) == 0)
            {
                p = skipPast (p + 9, end, "]]>") - 1;
            }
            else if (p[1] != '?' && p[1] != '!')
            {
                // A start tag: find its end outside quoted attribute values.
                char quote = 0;
                auto* q = p + 1;
                for (; q < end; ++q)
                {
                    if (quote != 0)
                        quote = (*q == quote) ? 0 : quote;
                    else if (*q == '"' || *q == '\'')
                        quote = *q;
                    else if (*q == '>')
                        break;
                }
                if (q >= end || q[-1] != '/')
                    if (++depth > maxDepth)
                        return true;
                p = q;
            }
        }
        return false;
    }

    // Entities are only defined by a document type with an internal subset ('[') or an external
    // one (a quoted SYSTEM or PUBLIC name, which a file's reader would even open).
    bool declaresEntities (const char* text, const char* end)
    {
        static constexpr char doctype[] = "<!DOCTYPE";
        constexpr size_t doctypeLength = sizeof (doctype) - 1;

        for (auto* p = text; p + doctypeLength <= end; ++p)
        {
            if (std::memcmp (p, doctype, doctypeLength) != 0)
                continue;

            int depth = 1; // the parser's own rule for where the declaration ends
            for (auto* q = p + doctypeLength; q < end && depth > 0; ++q)
            {
                if (*q == '[' || *q == '"' || *q == '\'')
                    return true;
                depth += (*q == '<') ? 1 : (*q == '>') ? -1 : 0;
            }
        }
        return false;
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
    if (nestsTooDeeply (chars, end) || declaresEntities (chars, end))
        return false;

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
