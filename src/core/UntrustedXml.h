#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/**
    Reading XML of outside origin (saved states, preset files, the settings file) with JUCE's
    parser, which trusts its input: it reads past the end of a cut-off UTF-8 sequence, loops
    forever on a processing instruction followed by text inside an element, and overflows the
    stack on deep nesting or a self-referring entity. Text with any of these hazards is refused
    before the parser sees it. Any thread.
*/
namespace UntrustedXml
{
    /**
        True when JUCE's parser can be given this text: valid UTF-8, no "<?" after the root tag
        opens, no document type that defines entities, and too few tags that can hold children to
        nest deeply.
    */
    bool isSafeText (const void* text, size_t numBytes);

    /** Parses safe text; null when the text is unsafe or not XML. */
    std::unique_ptr<juce::XmlElement> parse (const void* text, size_t numBytes);

    /** The same for a file's whole content; null when the file cannot be read. */
    std::unique_ptr<juce::XmlElement> parse (const juce::File& file);

    /**
        ValueTree::fromXml, keeping only the first of repeated attributes: the tree reads the first,
        but its XML writer keeps the last, so a state with both would not restore as it was saved.
    */
    juce::ValueTree toValueTree (const juce::XmlElement& xml);
}
