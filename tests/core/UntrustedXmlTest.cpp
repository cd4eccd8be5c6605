/*
 * Checks the gate between raw text and JUCE's XML parser. A table of texts goes through
 * isSafeText, and the refused ones also go through parse, which has to answer with null; for
 * accepted texts the table checks only the verdict. Two separate tests then show what parse and
 * toValueTree do with accepted text: the given length, repeated attributes and text between
 * elements. Small builders make the texts that are too long or too deep to write as literals.
 */
#include "core/UntrustedXml.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    struct TextCase
    {
        const char* name;
        std::string text;
        bool safe;
    };

    // The depth is the number of elements open at once: nested (2) gives two opening tags followed
    // by two closing ones, and nested (0) gives an empty text.
    std::string nested (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    }

    // Every sibling has a '>' inside a quoted value and another in its text, so a depth count that
    // took each '>' for the end of a tag would go wrong. The real depth stays at three (r, b, c)
    // whatever the count.
    std::string siblingsWithChildren (int count)
    {
        std::string text = "<r>";
        for (int i = 0; i < count; ++i)
            text += "<b v=\"x>y\"><c/>text > more</b>";
        return text + "</r>";
    }

    // Self-closing elements must not add to the depth: if each one stayed open in the count, 5000
    // of them would pass the limit of 256.
    std::string emptySiblings (int count)
    {
        std::string text = "<r>";
        for (int i = 0; i < count; ++i)
            text += "<b v=\"1\"/>";
        return text + "</r>";
    }

    // GoogleTest finds this overload through the argument's namespace, so it has to stay beside
    // TextCase. Failures then show the case name instead of the raw bytes of the struct.
    void PrintTo (const TextCase& c, std::ostream* os) { *os << c.name; }

    class UntrustedXmlText : public ::testing::TestWithParam<TextCase>
    {
    };
}

TEST_P (UntrustedXmlText, RefusesWhatJuceWouldMisreadAndParsesTheRest)
{
    const auto& c = GetParam();
    EXPECT_EQ (UntrustedXml::isSafeText (c.text.data(), c.text.size()), c.safe);
    // Refused text never reaches the parser: these would overrun or never return.
    if (! c.safe)
    {
        EXPECT_EQ (UntrustedXml::parse (c.text.data(), c.text.size()), nullptr);
    }
}

// The rows for nested (256) and nested (257) pin the depth limit from both sides. Instructions and
// a bare document type are accepted ahead of the root element, while an instruction inside the
// root, an internal subset or an external identifier is refused. Empty text counts as safe.
INSTANTIATE_TEST_SUITE_P (Cases, UntrustedXmlText, ::testing::Values (
    TextCase { "plain", "<a x=\"1\"><b/>text</a>", true },
    TextCase { "declaration and prolog", "\xef\xbb\xbf<?xml version=\"1.0\"?>\r\n<!-- c --><?pi x?><!DOCTYPE a><a/>", true },
    TextCase { "comment then text inside", "<a><!-- c -->z</a>", true },
    TextCase { "escaped markup in a value", "<a v=\"&lt;?x?&gt;\"/>", true },
    TextCase { "multi-byte text", "<a v=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"/>", true },
    TextCase { "empty", "", true },
    TextCase { "instruction then text inside", "<P><?x?>z", false },
    TextCase { "instruction inside", "<a><b/><?xml v=\"1\"?></a>", false },
    TextCase { "cut-off two-byte sequence", "<a v=\"\xc3", false },
    TextCase { "cut-off four-byte sequence", "<a v=\"\xf0\x9f\x98", false },
    TextCase { "invalid byte", "<a v=\"\xff\"/>", false },
    TextCase { "nested a little", nested (50), true },
    TextCase { "many empty siblings", emptySiblings (5000), true },
    TextCase { "many siblings holding children", siblingsWithChildren (5000), true },
    TextCase { "nested to the limit", nested (256), true },
    TextCase { "nested one past the limit", nested (257), false },
    TextCase { "nested deep enough to overflow the stack", nested (100000), false },
    TextCase { "entity that names itself", "<!DOCTYPE a [<!ENTITY e \"x&e;\">]><a v=\"&e;\"/>", false },
    TextCase { "internal subset", "<!DOCTYPE a []><a/>", false },
    TextCase { "external document type", "<!DOCTYPE a SYSTEM \"/etc/passwd\"><a/>", false },
    TextCase { "document type after one in a comment",
               "<!-- <!DOCTYPE a> --><!DOCTYPE a [<!ENTITY e \"&e;\">]><a v=\"&e;\"/>", false }),
    [] (const auto& row)
    {
        // GoogleTest allows only letters, digits and underscores in these names, and they must be
        // unique. Hyphens pass the filter just to become underscores: "cut-off two-byte sequence"
        // turns into "cut_off_two_byte_sequence". Digits and capitals are dropped, so two rows
        // must differ in more than those.
        return juce::String (row.param.name).replaceCharacter (' ', '_').retainCharacters ("abcdefghijklmnopqrstuvwxyz_-").replaceCharacter ('-', '_').toStdString();
    });

TEST (UntrustedXml, ParsesSafeTextOfAGivenLengthOnly)
{
    // The first 10 characters are exactly the complete a element; the b element lies beyond the
    // given length.
    const std::string text = "<a x=\"1\"/><b/>";
    const auto xml = UntrustedXml::parse (text.data(), 10);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("a"));
}

TEST (UntrustedXml, TreeKeepsTheFirstOfRepeatedAttributesAndSkipsText)
{
    // Each repeated v has its own value, so the result tells which one was kept: 1 rather than 3
    // on the root, 4 rather than 5 on b. JUCE stores text as a child element, so counting two
    // children below also proves that the text was left out.
    const std::string text = "<a v=\"1\" w=\"2\" v=\"3\">text<b v=\"4\" v=\"5\"/><c/></a>";
    const auto xml = UntrustedXml::parse (text.data(), text.size());
    ASSERT_NE (xml, nullptr);

    const auto tree = UntrustedXml::toValueTree (*xml);
    ASSERT_TRUE (tree.hasType ("a"));
    EXPECT_EQ (tree.getNumProperties(), 2);
    EXPECT_EQ (tree.getProperty ("v").toString(), "1");
    EXPECT_EQ (tree.getProperty ("w").toString(), "2");
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getProperty ("v").toString(), "4");
    EXPECT_EQ (tree.getChild (0).getNumProperties(), 1);
    EXPECT_TRUE (tree.getChild (1).hasType ("c"));

    // Written out again, the tree holds one attribute of each name.
    EXPECT_EQ (tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<a v=\"1\" w=\"2\"><b v=\"4\"/><c/></a>");
}
