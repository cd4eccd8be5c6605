/*
 * Checks that analyzer settings come back unchanged from the settings store and that damaged
 * stored values leave the view within its limits. A view gets its values through
 * loadAnalyzerSettings, and its colours already in the constructor, so each test fills the store
 * before it builds the view that reads it. The theme is set first because it is shared state and
 * the colour keys end in the theme's index.
 */
#include "services/AppSettings.h"
#include "support/ScopedPalette.h"
#include "support/SpectrumAnalyzerAccess.h"
#include "ui/ThemePalette.h"
#include "views/spectrum/SpectrumAnalyzer.h"
#include "views/spectrum/StoredAnalyzerSettings.h"

#include <gtest/gtest.h>

namespace
{
    using Access = SpectrumAnalyzerAccess;

    // Keys outside the reference lines. The suffix _0 ties the four colours to theme 0, so they
    // only matter to a view while that theme is selected.
    const char* const blockKeys[] = {
        "minDb", "maxDb", "minFreq", "maxFreq", "followNyquist", "smoothingMode", "fftOrder", "overlapFactor",
        "curveDecay", "slopeDb", "fillMode", "solidFill", "showTooltip", "interpolation", "curveSimplify",
        "frequencyScale", "refLineCount", "midColour_0", "sideColour_0", "refMidColour_0", "refSideColour_0",
    };

    // Puts the same text under each analyzer key. A failed ASSERT_TRUE returns from this helper
    // only, so the calling test would still go on.
    void writeEveryKey (const juce::String& text)
    {
        auto handle = AppSettings::open();
        ASSERT_TRUE (handle);
        for (const auto* key : blockKeys)
            handle->setValue (key, text);
        for (int i = 0; i < AppSettings::numStoredReferenceLines; ++i)
            for (const char* field : { "Enabled", "Slope", "AnchorDb", "Colour", "Label" })
                handle->setValue (AppSettings::AnalyzerKeys::refLine (i, field), text);
    }
}

TEST (SpectrumAnalyzerSettings, BadValuesForEveryKeyLeaveTheAnalyserWithinItsLimits)
{
    // The texts cover non-numbers, integers too large for 32 bits, and numbers that overflow a
    // float: 1e39 fits a double but lies just past the largest float, about 3.4e38.
    for (const char* text : { "nan", "inf", "-inf", "abc", "1e300", "-1e300", "99999999999", "-99999999999", "", "1e39" })
    {
        ScopedPalette palette;
        ThemePalette::setTheme (0);
        writeEveryKey (text);

        SpectrumAnalyzer view;
        // With the timer stopped, the view changes only through the calls made in the test.
        view.stopTimer();
        view.setSize (800, 500);
        AppSettings::loadAnalyzerSettings (view);

        const auto& axis = Access::axis (view);
        // Finiteness needs its own check, since an infinite maxDb would still pass the lower-bound
        // comparison below.
        for (auto v : { axis.minDb, axis.maxDb, axis.minFrequency, axis.maxFrequency, axis.octaves, view.getCurveDecay(),
                        view.getSlopeDb(), view.getBrightness() })
            EXPECT_TRUE (std::isfinite (v)) << text;
        EXPECT_GE (axis.maxDb, axis.minDb + 1.0f) << text;
        EXPECT_GE (axis.minFrequency, 1.0f) << text;
        EXPECT_GE (axis.maxFrequency, axis.minFrequency + 1.0f) << text;
        EXPECT_LE (axis.maxFrequency, 400000.0f) << text;
        EXPECT_GE (view.getFftOrder(), 8) << text;
        EXPECT_LE (view.getFftOrder(), 16) << text;
        EXPECT_GE (view.getOverlapFactor(), 2) << text;
        EXPECT_LE (view.getOverlapFactor(), 64) << text;
        // The hop is the transform size divided by the overlap, so even the extremes allowed
        // above, order 8 and overlap 64, give 256 / 64 = 4 samples.
        EXPECT_GE (view.getHopSize(), 1) << text;
        EXPECT_LE (Access::fifoCapacity (view), SpectrumAnalyzer::fifoSize) << text;
        EXPECT_GE (view.getCurveDecay(), 0.0f) << text;
        EXPECT_LE (view.getCurveDecay(), 1.0f) << text;
        EXPECT_LE (std::abs (view.getSlopeDb()), 9.0f) << text;
        EXPECT_GE (view.getNumLines(), 0) << text;
        EXPECT_LE (view.getNumLines(), 6) << text;
        for (int i = 0; i < view.getNumLines(); ++i)
        {
            EXPECT_LE (std::abs (view.getSlope (i)), 12.0f) << text;
            EXPECT_TRUE (std::isfinite (view.getAnchorDb (i))) << text;
        }
        EXPECT_EQ ((int) Access::binPositions (view).size(), Access::numBins (view)) << text;
        // Only NaN is ruled out here, not infinity: bin 0 stands for 0 Hz, which has no finite
        // place on a logarithmic axis.
        for (auto x : Access::binPositions (view))
            ASSERT_FALSE (std::isnan (x)) << text;
    }
}

TEST (SpectrumAnalyzerSettings, SavedAnalyserLoadsBackIntoANewOne)
{
    ScopedPalette palette;
    ThemePalette::setTheme (2);

    {
        // The inner scope destroys this view before the next one is built, so the values can only
        // travel through the store.
        SpectrumAnalyzer view;
        view.stopTimer();
        view.setDbRange (-72.0f, -6.0f);
        // While the view follows Nyquist, the displayed top is half the sample rate, and the 16000
        // Hz set next would not show up in it.
        view.setFollowNyquist (false);
        view.setFrequencyRange (30.0f, 16000.0f);
        view.setSideColour (juce::Colour (0x80ff0000));
        view.setSmoothingMode (2);
        view.setFftOrder (14);
        view.setOverlapFactor (8);
        view.setCurveDecay (0.5f);
        view.setSlopeDb (4.5f);
        view.setFillMode (1);
        view.setShowTooltip (false);
        view.setInterpolation (true);
        view.setCurveSimplify (true);
        view.setFrequencyScale (1);
        // Five lines must be in use before slot 4 is edited, because setters ignore a line beyond
        // the current count and a fresh view has four.
        view.setNumLines (5);
        view.setEnabled (1, true);
        view.setSlope (4, -7.5f);
        view.setAnchorDb (4, -12.0f);
        view.setLabel (4, "Mine");
        AppSettings::saveAnalyzerSettings (view);
    }

    SpectrumAnalyzer view;
    view.stopTimer();
    AppSettings::loadAnalyzerSettings (view);
    EXPECT_EQ (view.getMinDb(), -72.0f);
    EXPECT_EQ (view.getMaxDb(), -6.0f);
    EXPECT_FALSE (view.isFollowNyquist());
    EXPECT_EQ (view.getMinFrequency(), 30.0f);
    EXPECT_EQ (view.getDisplayedMaxFrequency(), 16000.0f);
    EXPECT_EQ (view.getSideColour(), juce::Colour (0x80ff0000));
    // The mid colour was not changed before the save, so the theme's own accent has to come back.
    EXPECT_EQ (view.getMidColour(), ThemePalette::accentGreen);
    EXPECT_EQ (view.getSmoothingMode(), 2);
    // Order 14 gives 2^14 = 16384 points, and overlap 8 then gives a hop of 16384 / 8 = 2048.
    EXPECT_EQ (view.getFftSize(), 16384);
    EXPECT_EQ (view.getHopSize(), 2048);
    EXPECT_EQ (view.getCurveDecay(), 0.5f);
    EXPECT_EQ (view.getSlopeDb(), 4.5f);
    EXPECT_EQ (view.getFillMode(), 1);
    EXPECT_FALSE (view.isShowTooltip());
    EXPECT_TRUE (view.isInterpolation());
    EXPECT_TRUE (view.isCurveSimplify());
    EXPECT_EQ (view.getFrequencyScale(), 1);
    EXPECT_EQ (view.getNumLines(), 5);
    EXPECT_TRUE (view.isEnabled (1));
    EXPECT_EQ (view.getLabel (1), "Pink");
    EXPECT_EQ (view.getSlope (4), -7.5f);
    EXPECT_EQ (view.getAnchorDb (4), -12.0f);
    EXPECT_EQ (view.getLabel (4), "Mine");
}

TEST (SpectrumAnalyzerSettings, ThemeChangeShowsThatThemesStoredOrDefaultColours)
{
    ScopedPalette palette;
    ThemePalette::setTheme (0);
    {
        // The block closes the handle before the view is built, as the constructor already reads
        // these colours.
        auto handle = AppSettings::open();
        ASSERT_TRUE (handle);
        handle->setValue ("midColour_0", AppSettings::toStoredColour (juce::Colour (0xff010203)));
        handle->setValue ("refSideColour_2", AppSettings::toStoredColour (juce::Colour (0xff040506)));
    }

    SpectrumAnalyzer view;
    view.stopTimer();
    EXPECT_EQ (view.getMidColour(), juce::Colour (0xff010203)) << "the constructor loads the stored colours";
    EXPECT_EQ (view.getSideColour(), ThemePalette::accentYellow);

    // Theme 1 has no stored colour for either curve, so its defaults must appear and the colour
    // stored for theme 0 must not carry over.
    ThemePalette::setTheme (1);
    view.refreshThemeColours();
    EXPECT_EQ (view.getMidColour(), juce::Colour (0xff165b33));
    EXPECT_EQ (view.getRefSideColour(), juce::Colour (0xffa53c80));

    ThemePalette::setTheme (2);
    view.refreshThemeColours();
    EXPECT_EQ (view.getRefSideColour(), juce::Colour (0xff040506));

    // Going back shows that visiting other themes neither overwrote the colour stored for theme 0
    // nor left theme 2's reference colour behind.
    ThemePalette::setTheme (0);
    view.refreshThemeColours();
    EXPECT_EQ (view.getMidColour(), juce::Colour (0xff010203));
    EXPECT_EQ (view.getRefSideColour(), ThemePalette::accentPink);
}
