/*
 * Compares the files compiled into the program with their originals and checks how lookups by name
 * behave. One test walks a table of names and paths and compares each block of bytes with the file
 * on disk, one parses the embedded logo as XML, and one passes names that must not resolve. The
 * lookup returns a pointer and reports the length through an int reference, so a caller has to
 * look at both.
 */
#include "BinaryData.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
    struct ResourceRow
    {
        const char* name;
        const char* sourcePath; // absolute, or relative to the checkout
    };

    const ResourceRow resourceRows[] = {
        { "JetBrainsMonoRegular_ttf", "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf" },
        { "JetBrainsMonoBold_ttf",    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf" },
        { "JetBrainsMonoLight_ttf",   "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Light.ttf" },
        { "README_md",                "resources/README.md" },
        { "logoicon_svg",             "resources/logoicon.svg" },
    };
}

TEST (EmbeddedResources, EachEqualsItsSourceFileByteForByte)
{
    // The relative rows resolve against this directory, so a wrong checkout path stops the test
    // here with the path printed, before any row is tried.
    const juce::File root (ZANDREL_SOURCE_DIR);
    ASSERT_TRUE (root.getChildFile ("resources").isDirectory()) << root.getFullPathName();

    for (const auto& row : resourceRows)
    {
        const auto source = juce::File::isAbsolutePath (row.sourcePath) ? juce::File (row.sourcePath)
                                                                         : root.getChildFile (row.sourcePath);
        juce::MemoryBlock expected;
        ASSERT_TRUE (source.loadFileAsData (expected)) << source.getFullPathName();

        // Starts at -1, which becomes a huge size_t in the cast below, so a lookup that left it
        // unwritten would fail the size check.
        int size = -1;
        const char* data = BinaryData::getNamedResource (row.name, size);
        ASSERT_NE (data, nullptr) << row.name;
        // Must stop the test on a mismatch: memcmp below reads expected.getSize() bytes from data
        // and would run past a shorter resource.
        ASSERT_EQ (static_cast<size_t> (size), expected.getSize()) << row.name;
        EXPECT_EQ (0, std::memcmp (data, expected.getData(), expected.getSize())) << row.name;
    }
}

TEST (EmbeddedResources, LogoIsABlackIconInItsViewBox)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource ("logoicon_svg", size);
    ASSERT_NE (data, nullptr);

    const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 530 370");

    int bars = 0;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getStringAttribute ("fill"), "#000000");
        EXPECT_GT (child->getDoubleAttribute ("rx"), 0.0);
        ++bars;
    }
    // The count also keeps the loop honest, since an SVG without children would pass the checks on
    // fill and rx without running them.
    EXPECT_EQ (bars, 5);
}

TEST (EmbeddedResources, UnknownEmptyAndNullNamesGiveNothing)
{
    // Besides null and empty, these are near misses: a name without its suffix, a file name with a
    // dot instead of the underscore, and a name that differs only in case.
    const char* const names[] = { nullptr, "", "logoicon", "README.md", "JetBrainsMonoRegular_TTF" };

    for (const auto* name : names)
    {
        int size = 1234;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0);
    }
}
