/*
 * Renders plain coloured components through the snapshot exporter and checks the picture, the file
 * and the folder that come out. Rendering is tested in memory first, by size and by single pixels
 * of the content and of the band below it. Saving adds the choice of folder and of a free file
 * name, and the tests for it build the folders they need inside a TestHome beforehand. Failure
 * shows as an invalid image or an empty juce::File. The last test follows the folder's path to the
 * program that opens it.
 */
#include "editor/SnapshotExporter.h"

#include "support/NoReveal.h"
#include "support/ScopedPalette.h"
#include "support/StandInOpener.h"
#include "support/TestHome.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
    using SnapshotExporter::SnapshotInfo;

    /** Paints itself one colour, as the editor content would. */
    struct Filled : juce::Component
    {
        explicit Filled (juce::Colour c) : colour (c) {}
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
        juce::Colour colour;
    };

    // The first field is the version, which the band draws apart from the info line. The last one
    // already contains the separator that joinInfo puts between fields.
    const SnapshotInfo spectrumInfo { "1.3.4", "Spectrum", "Mid/Side", "FFT 8192  |  Slope 0.0 dB/oct  |  -90..3 dB" };

    juce::Image decode (const juce::File& file)
    {
        return juce::ImageFileFormat::loadFrom (file);
    }
}

TEST (SnapshotExporter, FolderFallsBackFromPicturesToDesktopToHome)
{
    struct Row
    {
        bool pictures, desktop;
        // Null stands for the home folder itself.
        const char* expectedParent;
    };

    const Row rows[] = {
        { true, true, "Pictures" },
        { true, false, "Pictures" },
        { false, true, "Desktop" },
        { false, false, nullptr }, // home
    };

    for (const auto& row : rows)
    {
        // A new home for each row, so that folders made for one row cannot satisfy the next.
        const TestHome home;
        if (row.pictures)
            home.getFolder().getChildFile ("Pictures").createDirectory();
        if (row.desktop)
            home.getFolder().getChildFile ("Desktop").createDirectory();

        // The display name starts with the parent's own name, so in the last row it is the name of
        // the home folder.
        const auto parent = row.expectedParent != nullptr ? home.getFolder().getChildFile (row.expectedParent) : home.getFolder();
        EXPECT_EQ (SnapshotExporter::getSnapshotFolder(), parent.getChildFile ("Zandrel"));
        EXPECT_EQ (SnapshotExporter::getFolderDisplayName(), parent.getFileName() + "/Zandrel");
    }
}

// Pictures exists here, but as a file. A check for mere existence would pick it, and the snapshot
// folder could not be created inside.
TEST (SnapshotExporter, APicturesEntryThatIsAFileIsPassedOver)
{
    const TestHome home;
    home.getFolder().getChildFile ("Pictures").replaceWithText ("not a folder");
    home.getFolder().getChildFile ("Desktop").createDirectory();

    EXPECT_EQ (SnapshotExporter::getSnapshotFolder(), home.getFolder().getChildFile ("Desktop/Zandrel"));
    EXPECT_EQ (SnapshotExporter::getFolderDisplayName(), "Desktop/Zandrel");
}

TEST (SnapshotExporter, InfoJoinsTheNonEmptyFieldsWithoutTheVersion)
{
    struct Row
    {
        SnapshotInfo info;
        const char* expected;
    };

    // An empty field takes its separator with it: "", "Waterfall", "", "x" gives one separator,
    // not two or three. With nothing but a version the line is empty.
    const Row rows[] = {
        { spectrumInfo, "Spectrum  |  Mid/Side  |  FFT 8192  |  Slope 0.0 dB/oct  |  -90..3 dB" },
        { { "1.3.4", "Oscilloscope", "Mid/Side", "" }, "Oscilloscope  |  Mid/Side" },
        { { "1.3.4", "", "Left/Right", "" }, "Left/Right" },
        { { "1.3.4", "", "", "" }, "" },
        { { "", "Waterfall", "", "x" }, "Waterfall  |  x" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (SnapshotExporter::joinInfo (row.info), row.expected);
}

TEST (SnapshotExporter, RendersAtTwiceTheSizeOverASixtyPixelBand)
{
    const ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::dark);
    Filled content (juce::Colours::red);
    content.setSize (1100, 600);

    const auto image = SnapshotExporter::renderSnapshot (content, spectrumInfo);
    ASSERT_TRUE (image.isValid());
    // 1100 x 600 doubles to 2200 x 1200, and the band adds 60 pixels of the finished picture, not
    // 60 doubled ones: 1200 + 60 = 1260.
    EXPECT_EQ (image.getWidth(), 2200);
    EXPECT_EQ (image.getHeight(), 1260);
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);

    // Row 600 would already be below the content at single size, and 1199 is its last row when
    // doubled. The band opens with a border line at row 1200, with plain background beneath.
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (1100, 600), juce::Colours::red));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (1100, 1199), juce::Colours::red));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (1100, 1200), ThemePalette::border));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (1100, 1210), ThemePalette::background));

    // The version sits left after the logo, the info line ends 24 px from the right edge.
    const auto band = [] (int) { return ThemePalette::background; };
    // The search starts at row 1201 to leave out the border line, which would otherwise count as
    // something other than background. The wide tolerance of 40 allows for glyph edges blended
    // with the background.
    const auto version = UiTest::textPixel (image, { 244, 1201, 80, 59 }, band);
    EXPECT_TRUE (UiTest::closeTo (version, ThemePalette::controlNeutral, 40)) << version.toDisplayString (true);
    const auto infoText = UiTest::textPixel (image, { 2200 - 24 - 200, 1201, 200, 59 }, band);
    EXPECT_TRUE (UiTest::closeTo (infoText, ThemePalette::textDim, 40)) << infoText.toDisplayString (true);
    // The info line ends at 2200 - 24 = 2176. This strip starts one pixel further on, at 2177, and
    // must hold nothing but background.
    const auto margin = UiTest::textPixel (image, { 2200 - 23, 1201, 23, 59 }, band);
    EXPECT_TRUE (UiTest::closeTo (margin, ThemePalette::background));
}

// Were the scale of 1.5 applied as well, the content would come out 3300 pixels wide instead of
// 2200.
TEST (SnapshotExporter, TheComponentsOwnTransformIsIgnored)
{
    Filled content (juce::Colours::blue);
    content.setSize (1100, 600);
    content.setTransform (juce::AffineTransform::scale (1.5f));

    const auto image = SnapshotExporter::renderSnapshot (content, spectrumInfo);
    EXPECT_EQ (image.getWidth(), 2200);
    EXPECT_EQ (image.getHeight(), 1260);
}

TEST (SnapshotExporter, NothingToRenderBelowOnePixel)
{
    const TestHome home;
    home.getFolder().getChildFile ("Pictures").createDirectory();

    // One side of zero is enough to make the picture empty, whichever side it is.
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (0, 50), juce::Point<int> (50, 0) })
    {
        Filled content (juce::Colours::red);
        content.setSize (size.x, size.y);
        EXPECT_FALSE (SnapshotExporter::renderSnapshot (content, spectrumInfo).isValid());
        EXPECT_EQ (SnapshotExporter::saveSnapshot (content, spectrumInfo), juce::File());
    }
    // The refusal comes before anything touches the disk, so not even the folder is left behind.
    EXPECT_FALSE (home.getFolder().getChildFile ("Pictures/Zandrel").exists());
}

TEST (SnapshotExporter, SavesADecodablePngNamedAfterTheTime)
{
    const TestHome home;
    home.getFolder().getChildFile ("Pictures").createDirectory();
    Filled content (juce::Colours::green);
    content.setSize (1100, 600);

    // The second may change while the picture is being saved, so the name may carry the time from
    // either side of the call.
    const auto before = juce::Time::getCurrentTime();
    const auto file = SnapshotExporter::saveSnapshot (content, spectrumInfo);
    const auto after = juce::Time::getCurrentTime();

    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), home.getFolder().getChildFile ("Pictures/Zandrel"));
    const auto name = file.getFileName();
    EXPECT_TRUE (name == "Zandrel-" + before.formatted ("%Y%m%d-%H%M%S") + ".png"
                 || name == "Zandrel-" + after.formatted ("%Y%m%d-%H%M%S") + ".png") << name;

    const auto decoded = decode (file);
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getWidth(), 2200);
    EXPECT_EQ (decoded.getHeight(), 1260);
    EXPECT_TRUE (UiTest::closeTo (decoded.getPixelAt (10, 10), juce::Colours::green));
}

TEST (SnapshotExporter, ASecondShotInTheSameSecondGetsTheBracketedSibling)
{
    const TestHome home;
    const auto folder = home.getFolder().getChildFile ("Pictures/Zandrel");
    // The folder has to exist before a file can be put in it below.
    ASSERT_TRUE (folder.createDirectory());
    // juce::Time counts months from 0, so 11 is December and the name reads 20261226.
    const auto when = juce::Time (2026, 11, 26, 21, 30, 5);

    const auto first = SnapshotExporter::chooseSnapshotFile (folder, when);
    EXPECT_EQ (first.getFileName(), "Zandrel-20261226-213005.png");
    // Choosing a name does not create the file. Only once something exists under the first name
    // does the same time lead to "(2)".
    ASSERT_TRUE (first.replaceWithText ("x"));

    const auto second = SnapshotExporter::chooseSnapshotFile (folder, when);
    EXPECT_EQ (second.getFileName(), "Zandrel-20261226-213005(2).png");

    // Two real shots in a row never overwrite each other.
    Filled content (juce::Colours::green);
    content.setSize (40, 30);
    // The two shots may fall into the same second or into different ones; the paths must differ
    // either way.
    const auto a = SnapshotExporter::saveSnapshot (content, spectrumInfo);
    const auto b = SnapshotExporter::saveSnapshot (content, spectrumInfo);
    ASSERT_TRUE (a.existsAsFile());
    ASSERT_TRUE (b.existsAsFile());
    EXPECT_NE (a, b);
    EXPECT_TRUE (decode (a).isValid());
    EXPECT_TRUE (decode (b).isValid());
}

TEST (SnapshotExporter, AnUnwritableFolderGivesNoFile)
{
    const TestHome home;
    home.getFolder().getChildFile ("Pictures").createDirectory();
    // A file under the folder's name keeps the directory from being created, without relying on
    // access rights, which would not stop a privileged user.
    home.getFolder().getChildFile ("Pictures/Zandrel").replaceWithText ("a file where the folder goes");
    Filled content (juce::Colours::green);
    content.setSize (100, 50);

    EXPECT_EQ (SnapshotExporter::saveSnapshot (content, spectrumInfo), juce::File());
}

TEST (SnapshotExporter, RevealOpensTheFoldersPathAsOneArgumentAndNotTheFile)
{
    const StandInOpener opener;
    // Spaces, quotes, a semicolon and an apostrophe would split or change the path if it passed
    // through a shell or were joined into a command line unquoted.
    const auto folder = opener.getFolder().getChildFile ("my \"best\" shots; it's here");
    ASSERT_TRUE (folder.createDirectory());
    // Only the path is needed, so the file itself is not created: what is opened is its parent
    // folder.
    const auto file = folder.getChildFile ("Zandrel-20261226-213005.png");

    SnapshotExporter::reveal (file);
    // The opener runs on its own, so its arguments have to be waited for.
    const auto arguments = opener.waitForArguments();
    EXPECT_EQ (arguments.size(), 1) << "[" << arguments.joinIntoString ("] [") << "]";
    EXPECT_EQ (arguments[0], folder.getFullPathName());
}
