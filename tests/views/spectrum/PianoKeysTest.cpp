/*
 * Checks the piano keyboard under a spectrum: note names, which keys are black, where each key's
 * edges lie in hertz, and the pixels of the drawn strip. Notes are numbered with A4 = 69 = 440 Hz,
 * and fractional note numbers mark key edges between them. The drawing tests render onto a
 * transparent image with a 10 pixel margin and find columns through the same axis the keyboard is
 * drawn with, so the expected positions follow from note numbers.
 */
#include "views/spectrum/PianoKeys.h"

#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

struct NoteNameCase
{
    float hz;
    const char* name;
};

class NoteName : public ::testing::TestWithParam<NoteNameCase> {};

TEST_P (NoteName, NamesTheNearestNoteWithCents)
{
    // The expected names hold UTF-8 bytes for the cent sign, so they go through CharPointer_UTF8;
    // a plain char pointer is meant for ASCII.
    EXPECT_EQ (noteNameForFrequency (GetParam().hz), juce::String (juce::CharPointer_UTF8 (GetParam().name)))
        << GetParam().hz;
}

INSTANTIATE_TEST_SUITE_P (Notes, NoteName,
                          ::testing::Values (NoteNameCase { 440.0f, "A4" }, NoteNameCase { 261.63f, "C4" },
                                             NoteNameCase { 445.0f, "A4 +20\xc2\xa2" },
                                             NoteNameCase { 437.0f, "A4 -12\xc2\xa2" },
                                             NoteNameCase { 466.16f, "A#4" }, NoteNameCase { 8.0f, "" },
                                             NoteNameCase { 8.18f, "C-1 +1\xc2\xa2" }, NoteNameCase { 27.5f, "A0" },
                                             NoteNameCase { 4186.01f, "C8" }, NoteNameCase { 0.0f, "" },
                                             NoteNameCase { -440.0f, "" },
                                             NoteNameCase { std::numeric_limits<float>::infinity(), "" },
                                             NoteNameCase { std::numeric_limits<float>::quiet_NaN(), "" }));

struct KeyCase
{
    int note;
    bool black;
};

class BlackKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P (BlackKey, FollowsThePitchClass)
{
    EXPECT_EQ (isBlackKey (GetParam().note), GetParam().black) << GetParam().note;
}

// Negative notes must wrap to a pitch class from 0 to 11, which the C++ remainder alone does not
// do: -11 is C sharp (1) and black, -1 is B (11) and white.
INSTANTIATE_TEST_SUITE_P (Keys, BlackKey,
                          ::testing::Values (KeyCase { 61, true }, KeyCase { 64, false }, KeyCase { 60, false },
                                             KeyCase { 70, true }, KeyCase { 0, false }, KeyCase { -11, true },
                                             KeyCase { -1, false }, KeyCase { 127, false }));

struct EdgeCase
{
    int note;
    float lowerNote, upperNote; // edge note values
};

class WhiteKeyEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P (WhiteKeyEdges, ReachToTheMiddleOfABlackNeighbour)
{
    const auto c = GetParam();
    EXPECT_NEAR (whiteKeyLowerEdge (c.note), 440.0f * std::exp2 ((c.lowerNote - 69.0f) / 12.0f), 0.01f);
    EXPECT_NEAR (whiteKeyUpperEdge (c.note), 440.0f * std::exp2 ((c.upperNote - 69.0f) / 12.0f), 0.01f);
    EXPECT_EQ (keyLowerEdge (c.note), whiteKeyLowerEdge (c.note));
}

// Beside a black key a white key reaches a full semitone, to the black key's centre; beside
// another white key it stops halfway. C4 (60) therefore spans 59.5 to 61.
INSTANTIATE_TEST_SUITE_P (Keys, WhiteKeyEdges,
                          ::testing::Values (EdgeCase { 62, 61.0f, 63.0f },  // D4 between two black keys
                                             EdgeCase { 60, 59.5f, 61.0f },  // C4: white below
                                             EdgeCase { 64, 63.0f, 64.5f },  // E4: white above
                                             EdgeCase { 65, 64.5f, 66.0f })); // F4

TEST (PianoKeys, D4LowerEdgeIsCSharp4)
{
    EXPECT_NEAR (whiteKeyLowerEdge (62), 277.18f, 0.01f);
}

TEST (PianoKeys, BlackKeysSpanAThirdOfASemitoneEachSide)
{
    EXPECT_NEAR (keyLowerEdge (61), noteToFrequency (60.66f), 0.001f);
    EXPECT_NEAR (keyUpperEdge (61), noteToFrequency (61.34f), 0.001f);
}

TEST (PianoKeys, NearestNoteIsClamped)
{
    EXPECT_EQ (nearestNote (440.0f), 69);
    EXPECT_EQ (nearestNote (0.0f), 0);
    EXPECT_EQ (nearestNote (-3.0f), 0);
    // Unclamped this would be about note 163; zero and negative input have no logarithm to use and
    // give note 0.
    EXPECT_EQ (nearestNote (100000.0f), 127);
}

//==============================================================================
namespace
{
    FrequencyAxis audioAxis()
    {
        FrequencyAxis a;
        a.minFrequency = 20.0f;
        a.maxFrequency = 20000.0f;
        a.octaves = std::log2 (1000.0f);
        return a;
    }

    juce::Image drawStrip (float stripWidth, float stripHeight, const FrequencyAxis& axis)
    {
        // Ten pixels of margin on each side, so a strip 16 high covers rows 10 to 25.
        juce::Image image (juce::Image::ARGB, (int) stripWidth + 20, (int) stripHeight + 20, true);
        juce::Graphics g (image);
        drawPianoKeyboard (g, { 10.0f, 10.0f, stripWidth, stripHeight }, axis);
        return image;
    }

    float xOfNote (float note, const FrequencyAxis& axis, float width)
    {
        return 10.0f + axis.frequencyToPosition (noteToFrequency (note), width);
    }
}

TEST (PianoKeyboard, WhiteAndBlackKeysInTheirFixedColours)
{
    const auto axis = audioAxis();
    // The black keys take 62 % of 16 pixels and end just before row 20, so row 12 cuts through
    // them and row 24 sees white keys only.
    const auto image = drawStrip (1000.0f, 16.0f, axis);

    const auto xA4 = juce::roundToInt (xOfNote (69.0f, axis, 1000.0f));
    const auto xASharp4 = juce::roundToInt (xOfNote (70.0f, axis, 1000.0f));
    EXPECT_EQ (image.getPixelAt (xA4, 24), juce::Colour (0xff8da492));
    EXPECT_EQ (image.getPixelAt (xASharp4, 12), juce::Colour (0xff0f1d15));
    // Below the black key's 62 % lies the white keys' separator: A reaches to the middle of A#.
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (xASharp4, 24),
                                  juce::Colour (0xff8da492).overlaidWith (juce::Colour (0x66091209))));
    EXPECT_EQ (image.getPixelAt (xASharp4 + 2, 24), juce::Colour (0xff8da492));
}

namespace
{
    // Label glyphs are the only dark pixels below the black keys.
    bool hasLabelPixels (const juce::Image& image, int fromX, int toX)
    {
        // Starting at row 21 keeps the equally dark black keys out. Separators do not count
        // either: 40 % of their colour over the white key leaves red at about 88, above the limit
        // of 60. The alpha test drops the transparent margin.
        for (int x = fromX; x < toX; ++x)
            for (int y = 21; y < 26; ++y)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() == 255 && p.getRed() < 60)
                    return true;
        return false;
    }
}

TEST (PianoKeyboard, CLabelsOnlyOnKeysAtLeastThirteenPixelsWide)
{
    // On a log axis every C spans 1.5 semitones: 12.5 px at 1000 px for 20 Hz .. 20 kHz, 13.8 px at 1100.
    const auto axis = audioAxis();
    EXPECT_FALSE (hasLabelPixels (drawStrip (1000.0f, 16.0f, axis), 0, 1020));

    const auto wide = drawStrip (1100.0f, 16.0f, axis);
    // C5 is note 72, with B below (edge 71.5) and C sharp above (edge 73).
    const auto x0 = (int) xOfNote (71.5f, axis, 1100.0f), x1 = (int) xOfNote (73.0f, axis, 1100.0f); // C5
    EXPECT_TRUE (hasLabelPixels (wide, x0, x1));
}

TEST (PianoKeyboard, NoSeparatorForWhiteKeysNarrowerThanTwoAndAHalfPixels)
{
    auto axis = audioAxis();
    axis.frequencyScale = FrequencyAxis::linear;
    // 19980 Hz over 1000 pixels puts about 20 Hz in each pixel, so columns 10 to 18 cover 20 to
    // 200 Hz.
    const auto image = drawStrip (1000.0f, 16.0f, axis);
    const auto white = juce::Colour (0xff8da492);

    // Linear: below 200 Hz a white key is under 1 px wide.
    for (int x = 10; x < 19; ++x)
        EXPECT_EQ (image.getPixelAt (x, 24), white) << x;

    // E8/F8 at 5.4 kHz: keys of about 24 px get their separator.
    const auto xEF = juce::roundToInt (10.0f + axis.frequencyToPosition (whiteKeyUpperEdge (112), 1000.0f));
    EXPECT_NE (image.getPixelAt (xEF, 24), white);
    EXPECT_EQ (image.getPixelAt (xEF + 3, 24), white);
}

TEST (PianoKeyboard, EmptyStripOrRangeDrawsNothing)
{
    auto axis = audioAxis();
    // The margin keeps pixel (12, 12) inside the image even when the strip has no width or height.
    for (const auto& image : { drawStrip (0.0f, 16.0f, axis), drawStrip (100.0f, 0.0f, axis) })
        EXPECT_EQ (image.getPixelAt (12, 12).getAlpha(), 0);

    // octaves keeps its old value, so equal limits alone must be enough to draw nothing.
    axis.maxFrequency = axis.minFrequency;
    EXPECT_EQ (drawStrip (100.0f, 16.0f, axis).getPixelAt (12, 12).getAlpha(), 0);
}
