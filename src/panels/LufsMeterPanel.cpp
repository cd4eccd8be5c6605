/*
 * Shows loudness readings from an ILufsSource as cards, maximum rows and a level bar with a
 * target. processNewData copies the readings into members, and repaintChangedItems invalidates
 * what would look different from the last time. A paint goes through render: makeFrame lays out
 * the values, stillLayerServes decides whether the cached still image can be used, and paintLayer
 * draws either the moving items over it or everything. The cache keeps fonts, laid-out text, the
 * image and what was last shown. resized sets the bounds that layout, painting and mouse handling
 * rely on.
 */
#include "panels/LufsMeterPanel.h"

#include "core/ILufsSource.h"
#include "panels/LufsMeterRules.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/shared/ViewHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

namespace
{
    // Shared by the two pills, so that JUCE switches one off when the other goes on.
    constexpr int pillRadioGroup = 43;
    constexpr int hintPriority = 20;

    // The cards and the maximum rows keep their compact heights up to a body of compactBodyHeight px
    // and reach their full heights growthSpan px later: each grows by its growth over that span.
    constexpr int compactBodyHeight = 379;
    constexpr int growthSpan = 59;

    struct GrowingLength
    {
        float compact, growth;

        int at (float grown) const noexcept { return juce::roundToInt (compact + growth * grown); }
    };

    constexpr GrowingLength maxRowHeight { 34.0f, 6.0f };
    constexpr GrowingLength bigCardHeight { 44.0f, 6.0f };
    constexpr GrowingLength smallCardHeight { 35.0f, 5.0f };
    constexpr GrowingLength cardGap { 8.0f, 4.0f };

    // A stored or read value that is not finite reads as absent.
    float reading (float v) noexcept { return std::isfinite (v) ? v : -100.0f; }
}

//==============================================================================
// Painting in two layers. Everything that does not follow the readings (background, target label,
// bar background, target number, scale labels, card and row backgrounds and labels) is painted once
// into an opaque image at the device's resolution and position; each paint puts that image down and
// draws the rest over it. Pixels stay those of painting everything in order as long as no item drawn
// over the image shares a pixel with a still item that comes later in that order; when one could,
// the panel is painted whole.
namespace
{
    juce::Font monoFont (float height) { return Typography::getMonoFont (height * ThemePalette::textScale); }

    // Paint order of the items that may lie close together.
    namespace Order
    {
        // The numbers repeat the drawing order of paintLayer. Moving a drawing step there without
        // changing its number here would make the overlap test judge the wrong pairs.
        constexpr int separator = 1, targetLabel = 2, barBackground = 3, barFill = 4, targetMark = 5,
                      targetNumber = 6, selectedMaximum = 7, ticks = 8, scaleLabels = 9, integrated = 10;
        // Within a card the still part comes first and the value after it: card 2 has 24 and 25.
        // Rows follow the same pattern from 40, after the cards.
        constexpr int card (int i, bool moving) noexcept { return 20 + 2 * i + (moving ? 1 : 0); }
        constexpr int row (int i, bool moving) noexcept { return 40 + 2 * i + (moving ? 1 : 0); }
    }

    // Where an item may put pixels, in panel coordinates, and its place in the drawing order. The
    // text flag widens the margin that meetsLaterStill adds.
    struct Footprint
    {
        juce::Rectangle<float> area;
        int order;
        bool text = false;
    };

    // Whether a moving item shares a device pixel with a still item painted after it. Each area grows
    // by half a device pixel, so that areas a pixel apart do not meet; glyphs by a whole one, as
    // JUCE puts them on whole device rows (and, when hinted, columns).
    bool meetsLaterStill (const Footprint& moving, const std::vector<Footprint>& still, float devicePixel)
    {
        // At a device scale of 2 a device pixel is 0.5 units, so text grows by 0.5 on each side
        // and other shapes by 0.25.
        const auto grown = [devicePixel] (const Footprint& f) { return f.area.expanded ((f.text ? 1.0f : 0.5f) * devicePixel); };
        if (moving.area.isEmpty())
            return false;

        const auto area = grown (moving);
        // Still items with a lower number belong under the moving one, which is where the image
        // puts them, so overlapping those does no harm.
        for (const auto& s : still)
            if (s.order > moving.order && ! s.area.isEmpty() && area.intersects (grown (s)))
                return true;
        return false;
    }

    // One line of text laid out as Graphics::drawText lays it out.
    juce::GlyphArrangement layOut (const juce::Font& font, const juce::String& text, juce::Rectangle<int> box,
                                   juce::Justification justification, bool ellipsis)
    {
        // The line is laid out at the origin and then moved into the box as a whole. Text wider
        // than the box is cut, with dots at the end when ellipsis is set.
        juce::GlyphArrangement glyphs;
        glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, (float) box.getWidth(), ellipsis);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), (float) box.getX(), (float) box.getY(), (float) box.getWidth(),
                              (float) box.getHeight(), justification);
        return glyphs;
    }

    // The outline's bounds: where the glyphs put ink.
    juce::Rectangle<float> inkOf (const juce::GlyphArrangement& glyphs)
    {
        // Tighter than the text box, so that empty space around the glyphs does not count as an
        // overlap. Text without glyphs gives an empty area, which the overlap test passes over.
        juce::Path outline;
        glyphs.createPath (outline);
        return outline.getBounds();
    }

    Footprint textFootprint (const juce::Font& font, const juce::String& text, juce::Rectangle<int> box,
                             juce::Justification justification, int order, bool ellipsis = false)
    {
        return { inkOf (layOut (font, text, box, justification, ellipsis)), order, true };
    }

    // Stands for an item that is not drawn. It equals itself, so an item that stays hidden counts
    // as unchanged, and it differs from the grid position of a visible one.
    constexpr int noPosition = std::numeric_limits<int>::min();

    // One line of text laid out and drawn as Graphics::drawText does it, kept while its text, font
    // and box stay: searching JUCE's shared cache of laid-out texts costs more than drawing these.
    class TextRun
    {
    public:
        /** Lays the line out again only when its text, font or box changed. */
        void set (const juce::Font& font, const juce::String& text, juce::Rectangle<int> box)
        {
            // stillLayerServes and the drawing both set the runs in one paint; the second call
            // normally ends here with the glyphs already in place.
            if (font == laidFont && text == laidText && box == laidBox)
                return;

            laidFont = font;
            laidText = text;
            laidBox = box;
            glyphs = layOut (font, text, box, juce::Justification::centredLeft, false);
            ink = inkOf (glyphs);
        }

        void draw (juce::Graphics& g) const
        {
            // A repaint often covers a single line of the panel; runs whose box lies outside the
            // clip are skipped before any glyph work.
            if (laidText.isEmpty() || ! g.getInternalContext().clipRegionIntersects (laidBox))
                return;

            g.setFont (laidFont);
            glyphs.draw (g);
        }

        juce::Rectangle<float> getInk() const noexcept { return ink; }

    private:
        juce::Font laidFont;
        juce::String laidText;
        juce::Rectangle<int> laidBox;
        juce::GlyphArrangement glyphs;
        juce::Rectangle<float> ink;
    };
}

/** The value and unit of one card or maximum row, side by side and centred below its label. */
struct LufsMeterPanel::ValueLine
{
    juce::String value, unit;
    juce::Colour colour;
    juce::Rectangle<int> valueBox, unitBox;
    bool drawn = false; // a maximum row without area draws nothing

    // Centres value, gap and unit as one group. With an area 200 wide at x 0, a gap of 6, a value
    // of 60 and a unit of 30, the value starts at (200 - 6 - 30 - 60) / 2 = 52 and the unit at
    // 118.
    static ValueLine inside (juce::Rectangle<int> area, int labelHeight, int gap, const juce::String& value,
                             const juce::Font& valueFont, juce::Colour colour, const juce::String& unit,
                             const juce::Font& unitFont)
    {
        // The label is drawn in a box of labelHeight + 4, so the value line begins where that box
        // ends. In a lower area the line height stops at 0.
        const auto y2 = area.getY() + labelHeight + 4;
        const auto lineHeight = juce::jmax (0, area.getHeight() - labelHeight - 4);
        // Rounded up because the layout cuts text to its box: a width rounded down could lose the
        // last glyph.
        const auto vw = (int) std::ceil (valueFont.getStringWidthFloat (value));
        const auto uw = (int) std::ceil (unitFont.getStringWidthFloat (unit));
        const auto x2 = area.getX() + (area.getWidth() - gap - uw - vw) / 2;
        return { value, unit, colour, { x2, y2, vw, lineHeight }, { x2 + vw + gap, y2, uw, lineHeight }, true };
    }

    void setRuns (const juce::Font& valueFont, const juce::Font& unitFont, TextRun (&runs)[2]) const
    {
        runs[0].set (valueFont, value, valueBox);
        runs[1].set (unitFont, unit, unitBox);
    }

    void draw (juce::Graphics& g, const juce::Font& valueFont, const juce::Font& unitFont, TextRun (&runs)[2]) const
    {
        setRuns (valueFont, unitFont, runs);
        g.setColour (colour);
        runs[0].draw (g);
        g.setColour (ThemePalette::textDim);
        runs[1].draw (g);
    }

    /** Where the line puts ink, once its runs are set. */
    static juce::Rectangle<float> ink (const TextRun (&runs)[2]) { return runs[0].getInk().getUnion (runs[1].getInk()); }
};

// The value lines of one paint. The overlap test and the drawing take the same frame, so both see
// identical texts, boxes and colours.
struct LufsMeterPanel::Frame
{
    std::array<ValueLine, numCards> cards;
    std::array<ValueLine, numMaxRows> rows;
};

// What the panel keeps between paints. Fonts follow the text scale, the image and the still
// footprints follow the key, the value runs follow their own text, and shown belongs to
// repaintChangedItems alone.
struct LufsMeterPanel::PaintCache
{
    struct Fonts
    {
        explicit Fonts (float forTextScale)
            : textScale (forTextScale),
              targetLabel (Typography::getBoldMonoFont (10.0f)),
              targetNumber (Typography::getBoldMonoFont (11.0f)),
              scaleLabel (Typography::getLightMonoFont (12.0f)),
              label { monoFont (14.0f), monoFont (11.0f) },
              value { Typography::getBoldMonoFont (24.0f), Typography::getBoldMonoFont (18.0f) },
              unit { monoFont (12.0f), monoFont (11.0f) },
              labelHeight { (int) std::ceil (label[0].getHeight()), (int) std::ceil (label[1].getHeight()) }
        {
        }

        float textScale;
        juce::Font targetLabel, targetNumber, scaleLabel;
        // [0] the two big cards, [1] the small cards and the maximum rows.
        std::array<juce::Font, 2> label, value, unit;
        // Declared after label because it is computed from it, and members are initialised in
        // order of declaration.
        std::array<int, 2> labelHeight;
    };

    // Rebuilds the set when the text scale has changed since the last call. The reference stays
    // good until such a rebuild, so it is fetched anew in each method and not stored.
    const Fonts& fonts()
    {
        if (! currentFonts || currentFonts->textScale != ThemePalette::textScale)
            currentFonts.emplace (ThemePalette::textScale);
        return *currentFonts;
    }

    /** Everything the still image depends on. */
    struct StillKey
    {
        int width, height;
        float scale;
        juce::Point<float> offset;
        float textScale;
        // The palette colours the still layer uses, in the order stillLayerServes fills them; a
        // colour used there but not listed here would stay old after a theme change.
        std::array<juce::uint32, 7> colours;
        bool relative;
        float target, scaleMin, scaleMax;
        // Part of the key because the selected row's background, a still item, is tinted with the
        // colour of that row's value.
        int selectedRow;
        juce::uint32 selectedColour;

        // Both sides of the comparison go through this list. A field added to the key must be
        // added here too, or a change of it leaves an outdated image in use.
        auto tied() const
        {
            return std::tie (width, height, scale, offset, textScale, colours, relative, target, scaleMin,
                             scaleMax, selectedRow, selectedColour);
        }
        bool operator== (const StillKey& other) const { return tied() == other.tied(); }
    };

    /** What the readings put on screen, as last asked for: texts, colours and positions on the
        rasteriser's grid (1/256 of a device pixel). */
    struct Shown
    {
        // Cards come first: card i is at i, maximum row i at numCards + i. valueRuns uses the same
        // indices.
        std::array<juce::String, numCards + numMaxRows> texts;
        std::array<juce::uint32, numCards + numMaxRows> colours;
        int barTop, integrated, selected;
        juce::uint32 selectedColour;

        // Covers what is drawn on the bar; itemEquals covers one card or row. Keeping them apart
        // lets a changed text leave the bar alone, and the reverse.
        bool meterEquals (const Shown& o) const
        {
            return barTop == o.barTop && integrated == o.integrated && selected == o.selected
                && selectedColour == o.selectedColour;
        }
        bool itemEquals (const Shown& o, size_t i) const { return texts[i] == o.texts[i] && colours[i] == o.colours[i]; }
    };

    std::optional<Fonts> currentFonts;
    TextRun valueRuns[numCards + numMaxRows][2];
    std::optional<StillKey> key;
    juce::Image image;
    std::vector<Footprint> stillFootprints;
    // Whether the meter's moving items keep clear of later still ones. Found once per key in
    // rebuildStillLayer; the value texts are tested again on each paint, as their width follows
    // the readings.
    bool separable = false;
    // Empty means nothing is known to be on screen, and the next visible update repaints the whole
    // panel.
    std::optional<Shown> shown;
    float paintScale = 1.0f; // the device scale of the last paint
};

LufsMeterPanel::ResetButton::ResetButton() : juce::Button ("LufsReset")
{
    setButtonText ("LufsReset");
    icon = juce::Drawable::parseSVGPath ("M12 5V1L7 6l5 5V7c3.31 0 6 2.69 6 6s-2.69 6-6 6-6-2.69-6-6H4c0 4.42 3.58 8 8 8s8-3.58 8-8-3.58-8-8-8z");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Reset integrated LUFS, max trackers and histogram");
}

void LufsMeterPanel::ResetButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour (down ? ThemePalette::textBright : highlighted ? ThemePalette::text : ThemePalette::textDim);
    // Leaves 1 px free on each side; a button of 2 px or less has an empty area and draws no icon.
    const auto area = juce::Rectangle<float> (1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2),
                                              (float) juce::jmax (0, getHeight() - 2));
    if (! area.isEmpty() && ! icon.isEmpty())
        g.fillPath (icon, icon.getTransformToScaleToFit (area, true));
}

LufsMeterPanel::LufsMeterPanel (ILufsSource& lufsSource)
    : AudioVisualizerBase (8192, 1024),
      source (lufsSource),
      lufsPill ("LUFS", ThemePalette::controlNeutral, 12.0f),
      luPill ("LU", ThemePalette::controlNeutral, 12.0f),
      cache (std::make_unique<PaintCache>())
{
    // The background fill covers the whole panel in both paint paths, so the parent need not be
    // drawn behind it.
    setOpaque (true);
    addAndMakeVisible (resetButton);
    lufsPill.setRadioGroupId (pillRadioGroup);
    luPill.setRadioGroupId (pillRadioGroup);
    addAndMakeVisible (lufsPill);
    addAndMakeVisible (luPill);
    lufsPill.setToggleState (true, juce::dontSendNotification);

    lufsPill.onClick = [this]
    {
        // A click on the pill of the mode already in force does nothing, so the callback hears of
        // real changes alone.
        if (relativeMode)
        {
            // The member changes before the callback runs, so code called from there finds the new
            // mode.
            relativeMode = false;
            if (onRelativeModeChange)
                onRelativeModeChange (false);
            repaint();
        }
    };
    luPill.onClick = [this]
    {
        if (! relativeMode)
        {
            relativeMode = true;
            if (onRelativeModeChange)
                onRelativeModeChange (true);
            repaint();
        }
    };
    resetButton.onClick = [this] { source.requestReset(); };

    updatePillTooltips();
}

// The timer goes first, so that no tick reaches the panel while its members are being destroyed.
// Defined in this file because the cache's type is complete here, which its unique_ptr needs.
LufsMeterPanel::~LufsMeterPanel()
{
    stopTimer();
    activeHint.release();
}

// Compares after sanitising, so input that is corrected to the present target causes no work. The
// repaint is limited to relative mode, since label, number, mark and relative values appear there
// alone. onTargetChange is not called; mouseDrag does that for changes made by hand.
void LufsMeterPanel::setTargetLufs (float target)
{
    const auto t = LufsMeterRules::sanitiseTarget (target);
    if (LufsMeterRules::nearlyEqual (t, targetLufs))
        return;

    targetLufs = t;
    updatePillTooltips();
    if (relativeMode)
        repaint();
}

// The bounds are corrected before the comparison, as the sanitised range is what gets stored. A
// new range moves the ticks and marks alike, hence the full repaint.
void LufsMeterPanel::setScaleRange (float minLufs, float maxLufs)
{
    const auto range = LufsMeterRules::sanitiseScaleRange (minLufs, maxLufs);
    if (LufsMeterRules::nearlyEqual (range.getStart(), scaleMinLufs)
        && LufsMeterRules::nearlyEqual (range.getEnd(), scaleMaxLufs))
        return;

    scaleMinLufs = range.getStart();
    scaleMaxLufs = range.getEnd();
    repaint();
}

// Changes the mode and reports it, but leaves the pills as they are. applyRelativeMode is the
// counterpart that sets the pills and reports nothing.
void LufsMeterPanel::setRelativeMode (bool relative)
{
    if (relative == relativeMode)
        return;

    relativeMode = relative;
    if (onRelativeModeChange)
        onRelativeModeChange (relative);
    repaint();
}

// Brings pills and mode in line with a given value without a notification, so that applying a mode
// does not come back through onRelativeModeChange. The pills are set even when the mode is
// unchanged.
void LufsMeterPanel::applyRelativeMode (bool relative)
{
    lufsPill.setToggleState (! relative, juce::dontSendNotification);
    luPill.setToggleState (relative, juce::dontSendNotification);
    if (relative != relativeMode)
    {
        relativeMode = relative;
        repaint();
    }
}

// Takes all readings in one go, so that the texts, the bar and the comparison of this update work
// from one set. The argument is not used. A reading that is not finite becomes -100, the value for
// absent.
void LufsMeterPanel::processNewData (int)
{
    shortTermLufs = reading (source.getShortTermLufs());
    integratedLufs = reading (source.getIntegratedLufs());
    peakToShortTerm = reading (source.getPeakToShortTermRatio());
    crestDb = reading (source.getCrestFactorDb());
    loudnessRange = reading (source.getLoudnessRange());
    peakToLoudness = reading (source.getPeakToLoudnessRatio());
    maxMomentaryLufs = reading (source.getMaxMomentaryLufs());
    maxShortTermLufs = reading (source.getMaxShortTermLufs());
    maxPeakDb = reading (source.getMaxPeakDb());
    dcLevelDb = reading (source.getDcLevelDb());
    repaintChangedItems();
}

// Cards 0 and 1 are the big ones and depend on the mode and the target; the others show their
// reading directly. INTEGRATED is the one with a highlighted background. An unknown index gives an
// empty card.
LufsMeterPanel::ReadingCard LufsMeterPanel::makeCard (int index) const
{
    using namespace LufsMeterRules;
    switch (index)
    {
        case 0: return { formatLoudness (shortTermLufs, relativeMode, targetLufs), unitText(), "SHORT TERM", false, loudnessColour (shortTermLufs) };
        case 1: return { formatLoudness (integratedLufs, relativeMode, targetLufs), unitText(), "INTEGRATED", true, loudnessColour (integratedLufs) };
        case 2: return { formatReading (loudnessRange), "LU", "LOUDNESS RANGE", false, ThemePalette::textBright };
        case 3: return { formatReading (peakToShortTerm), "LU", "DYNAMICS", false, dynamicsColour (peakToShortTerm) };
        case 4: return { formatReading (peakToLoudness), "LU", "AVG DYNAMICS", false, dynamicsColour (peakToLoudness) };
        case 5: return { formatReading (crestDb), "dB", "CREST", false, dynamicsColour (crestDb) };
        case 6: return { formatReading (dcLevelDb), "dB", "DC OFFSET", false, dcOffsetColour (dcLevelDb) };
        default: return {};
    }
}

// The three maxima in the order of maxRowReading; the two must stay in step, as the selected row
// takes its text from here and its line on the bar from there.
LufsMeterPanel::MaxRow LufsMeterPanel::makeMaxRow (int index) const
{
    using namespace LufsMeterRules;
    switch (index)
    {
        case 0: return { "MOMENTARY MAX", formatLoudness (maxMomentaryLufs, relativeMode, targetLufs), unitText(), loudnessColour (maxMomentaryLufs) };
        case 1: return { "SHORT TERM MAX", formatLoudness (maxShortTermLufs, relativeMode, targetLufs), unitText(), loudnessColour (maxShortTermLufs) };
        case 2: return { "PEAK MAX", formatReading (maxPeakDb), "dB", peakColour (maxPeakDb) };
        default: return {};
    }
}

// An index outside the rows reads as -100, so nothing is drawn for it.
float LufsMeterPanel::maxRowReading (int row) const
{
    switch (row)
    {
        case 0: return maxMomentaryLufs;
        case 1: return maxShortTermLufs;
        case 2: return maxPeakDb;
        default: return -100.0f;
    }
}

// Measured with the font that later draws it, against the width resized left for it. The result
// can be empty, and callers then treat the label as not shown.
juce::String LufsMeterPanel::targetLabel() const
{
    const auto& font = cache->fonts().targetLabel;
    return LufsMeterRules::makeTargetLabel (targetLufs, (float) targetLabelBounds.getWidth(),
                                            [&font] (const juce::String& s) { return font.getStringWidthFloat (s); });
}

// Hovering and dragging depend on this, so an invisible label can be neither grabbed nor hinted
// at.
bool LufsMeterPanel::isTargetLabelShown() const
{
    return relativeMode && targetLabel().isNotEmpty();
}

juce::Rectangle<float> LufsMeterPanel::bar() const noexcept
{
    return LufsMeterRules::barBounds (meterBounds);
}

float LufsMeterPanel::valueToY (float lufs) const noexcept
{
    return LufsMeterRules::valueToY (lufs, scaleMinLufs, scaleMaxLufs, bar());
}

// Cuts the panel from the outside in: header, separator, meter column, cards, maxima. With the 6
// px margin the header spans 6 to 28, the separator lies at 33 and the body starts at 45 and ends
// 12 px above the bottom, so the body is the height less 57.
void LufsMeterPanel::resized()
{
    auto area = getLocalBounds().reduced (6);

    auto header = area.removeFromTop (22);
    const auto s = juce::jmin (18, header.getHeight());
    resetBounds = header.removeFromRight (s).withSizeKeepingCentre (s, s);
    resetButton.setBounds (resetBounds);

    const auto headerWidth = header.getWidth();
    // Each pill gets its ideal width if there is room. With a header 100 px wide the first is held
    // to (100 - 4) / 2 = 48, and the second takes at most what remains.
    const auto lufsWidth = juce::jmin (lufsPill.getIdealWidth(), juce::jmax (0, (headerWidth - 4) / 2));
    lufsPillBounds = header.removeFromLeft (lufsWidth);
    header.removeFromLeft (4);
    const auto luWidth = juce::jmin (luPill.getIdealWidth(), juce::jmax (0, headerWidth - lufsWidth - 4));
    luPillBounds = header.removeFromLeft (luWidth);
    lufsPill.setBounds (lufsPillBounds);
    luPill.setBounds (luPillBounds);

    header.removeFromLeft (6);
    header.removeFromRight (6);
    // What is left between pills and reset button, less 6 px at either end. It is both the space
    // for the target label and the area that starts a drag.
    targetLabelBounds = header;

    area.removeFromTop (5);
    separatorY = area.getY();
    area.removeFromTop (1);
    area.removeFromTop (5);
    area.removeFromTop (6);
    area.removeFromBottom (6);
    auto body = area;

    meterBounds = body.removeFromLeft (48);
    body.removeFromLeft (6);
    auto column = body;

    const auto bodyHeight = column.getHeight();
    // 0 up to a body of 379 px and 1 from 438 px on. At 408 px it is 29 / 59, about 0.49, which
    // gives small cards 35 + 2.46, rounded to 37 px.
    const auto grown = juce::jlimit (0.0f, 1.0f, (float) (bodyHeight - compactBodyHeight) / (float) growthSpan);
    const auto m = maxRowHeight.at (grown);
    const auto big = bigCardHeight.at (grown);
    const auto small = smallCardHeight.at (grown);
    const auto gap = cardGap.at (grown);

    // At compact size the cards need 8 + 5 * 35 + 2 * 44 = 271 px and the rows 3 * 34 + 6 = 108,
    // together the 379 of compactBodyHeight. Full size needs 312 + 126 = 438, which is growthSpan
    // more. A change to one length has to keep these sums.
    cardsBounds = column.withHeight (juce::jmin (bodyHeight, gap + 5 * small + 2 * big));
    const auto maximaHeight = juce::jmin (bodyHeight - cardsBounds.getHeight(), 3 * m + 6);
    // The maxima sit at the bottom and get what the cards leave: in a body of 300 px that is 29
    // px, so the first row is clipped and the others end up empty.
    maximaBounds = column.withTrimmedTop (bodyHeight - maximaHeight);

    auto cards = cardsBounds;
    cardBounds[0] = cards.removeFromTop (big);
    cardBounds[1] = cards.removeFromTop (big);
    cards.removeFromTop (gap);
    // Once the area is used up removeFromTop returns empty rectangles, so the lower cards shrink
    // instead of running past the column.
    for (int i = 2; i < numCards; ++i)
        cardBounds[(size_t) i] = cards.removeFromTop (small);

    // Rows stay inside the maxima area, so a short panel never paints one over the cards.
    for (int i = 0; i < numMaxRows; ++i)
        maxRowBounds[(size_t) i] = juce::Rectangle<int> (maximaBounds.getX(), maximaBounds.getY() + i * (m + 3),
                                                         maximaBounds.getWidth(), m)
                                       .getIntersection (maximaBounds);
}

//==============================================================================
namespace
{
    // The 24 x 14 box right of which the scale's labels and the target's number end, centred on y.
    juce::Rectangle<int> besideBar (juce::Rectangle<int> meter, float y) noexcept
    {
        // Half of the height of 14 above y: for y = 100.4 the box runs from 93 to 107.
        return { meter.getX(), juce::roundToInt (y) - 7, 24, 14 };
    }

    juce::String scaleLabel (int value) { return value >= 1 ? "+" + juce::String (value) : juce::String (value); }

    // Rounds to a whole number, with halves going to the even one in the default rounding mode:
    // -22.5 shows as -22 and -23.5 as -24.
    juce::String targetNumber (float target) { return juce::String ((int) std::nearbyint (target)); }
}

// Calls tick with the label's value and its height on the bar. In relative mode values count from
// the target: for a range of -60 to 0, a target of -23 and a step of 10, n runs from -3 to 2,
// which labels -30 to +20 at -53 to -3 LUFS. Drawing and footprints both use it, so they agree on
// the ticks.
template <typename TickFunction>
void LufsMeterPanel::forEachTick (juce::Rectangle<float> barArea, TickFunction&& tick) const
{
    const auto offset = relativeMode ? targetLufs : 0.0f;
    const auto step = LufsMeterRules::chooseTickStep (scaleMaxLufs - scaleMinLufs, barArea.getHeight());
    const auto ty = valueToY (targetLufs);

    const auto first = (int) std::ceil ((scaleMinLufs - offset) / (float) step);
    const auto last = (int) std::floor ((scaleMaxLufs - offset) / (float) step);

    for (int n = first; n <= last; ++n)
    {
        const auto value = n * step;
        const auto y = valueToY ((float) value + offset);
        // Lets a tick lie up to 1 px outside the bar, which keeps the end ticks when rounding puts
        // them just past it.
        if (y < barArea.getY() - 1.0f || y > barArea.getBottom() + 1.0f)
            continue;
        // Labels are 14 px high and share their column with the target's number, so ticks nearer
        // than 9 px make way for it. The tick for 0 lies on the target itself and is always among
        // them.
        if (relativeMode && std::abs (y - ty) < 9.0f)
            continue;

        tick (value, y);
    }
}

// Lays out the values from the current readings and bounds. Nothing is drawn here, and the text
// runs are set later from the boxes found here.
LufsMeterPanel::Frame LufsMeterPanel::makeFrame() const
{
    const auto& fonts = cache->fonts();
    Frame frame;

    for (int i = 0; i < numCards; ++i)
    {
        const auto card = makeCard (i);
        const auto size = i < 2 ? 0 : 1;
        frame.cards[(size_t) i] = ValueLine::inside (cardBounds[(size_t) i], fonts.labelHeight[(size_t) size], size == 0 ? 6 : 4,
                                                     card.value, fonts.value[(size_t) size], card.valueColour, card.unit,
                                                     fonts.unit[(size_t) size]);
    }

    for (int i = 0; i < numMaxRows; ++i)
    {
        const auto area = maxRowBounds[(size_t) i];
        // Skipped rows keep drawn at false, which the overlap test and paintMaxRows both respect.
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            continue;

        const auto row = makeMaxRow (i);
        frame.rows[(size_t) i] = ValueLine::inside (area, fonts.labelHeight[1], 4, row.value, fonts.value[1], row.valueColour,
                                                    row.unit, fonts.unit[1]);
    }

    return frame;
}

// The two ways must give the same pixels: the image with the moving items on top, or everything
// painted in order when stillLayerServes says the image cannot stand in.
void LufsMeterPanel::render (juce::Graphics& g)
{
    const auto frame = makeFrame();

    if (stillLayerServes (g, frame))
    {
        // The opacity of the graphics context also applies to images, so it is set to full before
        // the copy.
        g.setOpacity (1.0f);
        drawCachedImage (g, cache->image, cache->key->scale, cache->key->offset);
        paintLayer (g, Layer::moving, frame);
    }
    else
    {
        paintLayer (g, Layer::whole, frame);
    }
}

// Finds out whether the image can be used for this paint, rebuilding it first if its key has
// changed. On true the cache holds a matching image and key, and the value runs are set for the
// frame. On false the caller paints everything.
bool LufsMeterPanel::stillLayerServes (juce::Graphics& g, const Frame& frame)
{
    auto& c = *cache;
    auto& context = g.getInternalContext();
    const auto scale = context.getPhysicalPixelScaleFactor();
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // scales.
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        return false;

    // Kept before the exits below, because repaintChangedItems needs the scale of the last paint
    // whether or not the image was used.
    c.paintScale = scale;
    // Vector output would receive a bitmap in place of shapes, and a panel without area has no
    // image. The pixel count is worked out in double, where a large size at a high scale cannot
    // overflow.
    if (context.isVectorDevice() || getWidth() < 1 || getHeight() < 1
        || (double) getWidth() * (double) getHeight() * (double) (scale * scale) > (double) maxRetroImagePixels)
        return false;

    // The image's pixels must be the device's: its origin's fraction of a device pixel comes from the
    // panel's position, as for every cached view image.
    const auto componentScale = juce::Component::getApproximateScaleFactorForComponent (this);
    const auto offset = subPixelOffsetFrom (localPointToGlobal (juce::Point<float>()),
                                            componentScale > 0.0f ? scale / componentScale : scale);

    // 0 stands for no selection. With a row selected, a reading that changes the row's colour also
    // changes the key and so rebuilds the image.
    const auto selectedColour = selectedMaxRow >= 0 ? makeMaxRow (selectedMaxRow).valueColour.getARGB() : 0u;
    const PaintCache::StillKey key { getWidth(), getHeight(), scale, offset, ThemePalette::textScale,
                                     { ThemePalette::background.getARGB(), ThemePalette::border.getARGB(),
                                       ThemePalette::accentYellow.getARGB(), ThemePalette::controlBackground.getARGB(),
                                       ThemePalette::axisLabel.getARGB(), ThemePalette::text.getARGB(),
                                       ThemePalette::textDim.getARGB() },
                                     relativeMode, targetLufs, scaleMinLufs, scaleMaxLufs, selectedMaxRow, selectedColour };

    if (! c.key || ! (*c.key == key))
    {
        // Stored before the rebuild, which reads scale and offset from it. It also stays when the
        // layers turn out not to be separable, so the failed test is not repeated on each paint
        // with the same key.
        c.key = key;
        rebuildStillLayer (frame);
    }

    if (! c.separable)
        return false;

    const auto& fonts = c.fonts();
    // A wide value or a low card can bring a text close to the next label, and this depends on the
    // readings, so it is tested now and not in the rebuild. The runs set here are the ones drawn
    // afterwards.
    for (int i = 0; i < numCards; ++i)
    {
        const auto size = (size_t) (i < 2 ? 0 : 1);
        auto& runs = c.valueRuns[i];
        frame.cards[(size_t) i].setRuns (fonts.value[size], fonts.unit[size], runs);
        if (meetsLaterStill ({ ValueLine::ink (runs), Order::card (i, true), true }, c.stillFootprints, 1.0f / scale))
            return false;
    }

    for (int i = 0; i < numMaxRows; ++i)
    {
        const auto& row = frame.rows[(size_t) i];
        if (! row.drawn)
            continue;

        auto& runs = c.valueRuns[numCards + i];
        row.setRuns (fonts.value[1], fonts.unit[1], runs);
        if (meetsLaterStill ({ ValueLine::ink (runs), Order::row (i, true), true }, c.stillFootprints, 1.0f / scale))
            return false;
    }

    return true;
}

// Lists where the still items lie, tests them against the widest reach of the meter's moving items
// and paints the image if they keep clear. The list has to describe what paintLayer draws as
// still; an item missing from it could end up under a moving one unnoticed.
void LufsMeterPanel::rebuildStillLayer (const Frame& frame)
{
    auto& c = *cache;
    const auto& key = *c.key;
    const auto& fonts = c.fonts();
    const auto barArea = bar();
    const auto ty = valueToY (targetLufs);

    // Where the still items lie.
    auto& still = c.stillFootprints;
    still.clear();

    if (relativeMode)
        if (const auto label = targetLabel(); label.isNotEmpty())
            still.push_back (textFootprint (fonts.targetLabel, label, targetLabelBounds, juce::Justification::centredLeft,
                                            Order::targetLabel, true));

    // The outline is 1 px wide and centred on the edge, so it reaches half a pixel outside.
    still.push_back ({ barArea.expanded (0.5f), Order::barBackground });

    if (relativeMode)
        still.push_back (textFootprint (fonts.targetNumber, targetNumber (targetLufs), besideBar (meterBounds, ty),
                                        juce::Justification::centredRight, Order::targetNumber));

    forEachTick (barArea, [&] (int value, float y)
    {
        still.push_back (textFootprint (fonts.scaleLabel, scaleLabel (value), besideBar (meterBounds, y),
                                        juce::Justification::centredRight, Order::scaleLabels));
    });

    for (int i = 0; i < numCards; ++i)
    {
        const auto area = cardBounds[(size_t) i];
        const auto card = makeCard (i);
        const auto size = (size_t) (i < 2 ? 0 : 1);
        // The same inset rectangle that paintCards fills; the two have to change together.
        if (card.highlighted)
            still.push_back ({ juce::Rectangle<int> (area.getX() + 1, area.getY() + 1, juce::jmax (0, area.getWidth() - 2),
                                                     juce::jmax (0, area.getHeight() - 2)).toFloat(), Order::card (i, false) });
        still.push_back (textFootprint (fonts.label[size], card.label, area.withHeight (juce::jmax (0, fonts.labelHeight[size] + 4)),
                                        juce::Justification::centred, Order::card (i, false)));
    }

    for (int i = 0; i < numMaxRows; ++i)
    {
        const auto area = maxRowBounds[(size_t) i];
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            continue;

        // The background counts as well as the label: a value from a card above that reaches into
        // the row would have to be covered by it.
        still.push_back ({ area.toFloat(), Order::row (i, false) });
        still.push_back (textFootprint (fonts.label[1], makeMaxRow (i).label, area.withHeight (juce::jmax (0, fonts.labelHeight[1] + 4)),
                                        juce::Justification::centred, Order::row (i, false)));
    }

    // Where the moving items of the meter and the separator may lie, whatever the readings. The
    // target's arrow heads keep their size on a bar of any size.
    const auto cx = barArea.getCentreX();
    const auto targetMark = barArea.expanded (0.0f, 0.5f)
                                .getUnion ({ cx - 3.5f, barArea.getY() + 1.0f, 7.0f, 6.0f })
                                .getUnion ({ cx - 3.5f, barArea.getBottom() - 7.0f, 7.0f, 6.0f });
    // Reach of each item at any height. The selected band extends 1.5 px to either side of its
    // value and the integrated marker 5 px. A tick may lie 1 px outside the bar at either end and
    // is 1 px high itself, which makes 3 px more than the bar.
    const Footprint moving[] = {
        { juce::Rectangle<float> (0.0f, (float) separatorY, (float) getWidth(), 1.0f), Order::separator },
        { barArea, Order::barFill },
        { targetMark, Order::targetMark },
        { barArea.withY (barArea.getY() - 1.5f).withHeight (barArea.getHeight() + 3.0f), Order::selectedMaximum },
        { juce::Rectangle<float> ((float) meterBounds.getX() + 29.0f, barArea.getY() - 1.0f, 3.0f, barArea.getHeight() + 3.0f), Order::ticks },
        { juce::Rectangle<float> (barArea.getRight() + 1.0f, barArea.getY() - 5.0f, 5.0f, barArea.getHeight() + 10.0f), Order::integrated },
    };

    // Independent of the readings, so the answer holds for as long as the key does.
    c.separable = std::none_of (std::begin (moving), std::end (moving),
                                [&] (const Footprint& m) { return meetsLaterStill (m, still, 1.0f / key.scale); });
    if (! c.separable)
    {
        // An image that will not be used is let go rather than kept in memory.
        c.image = {};
        return;
    }

    // A rebuild at the same size reuses the image. A new one is created uncleared, as the still
    // layer begins by filling it with the background.
    const auto size = PixelAlignedCachedImage::physicalImageSize (getWidth(), getHeight(), key.scale, key.offset);
    if (c.image.isNull() || c.image.getWidth() != size.x || c.image.getHeight() != size.y)
        c.image = juce::Image (juce::Image::RGB, size.x, size.y, false, juce::SoftwareImageType());

    juce::Graphics imageGraphics (c.image);
    // Maps panel coordinates to device pixels with the same scale and offset that drawCachedImage
    // receives in render, so edges fall on the same fractions as in direct painting.
    imageGraphics.addTransform (physicalTransform (key.scale, key.offset));
    paintLayer (imageGraphics, Layer::still, frame);
}

// Paints everything directly with a fresh frame and leaves the cached image aside.
void LufsMeterPanel::paintInOrder (juce::Graphics& g)
{
    paintLayer (g, Layer::whole, makeFrame());
}

// Draws the still items, the moving items or, for whole, both in one run. The order of the steps
// is the one the Order numbers describe. Tests on readings belong to the moving parts, since the
// image outlives the readings it was painted with.
void LufsMeterPanel::paintLayer (juce::Graphics& g, Layer layer, const Frame& frame)
{
    const auto still = layer != Layer::moving;
    const auto moving = layer != Layer::still;

    if (still)
        g.fillAll (ThemePalette::background);

    // Drawn over the image: the row touches the panel's sides, where a fractional position shares
    // the device pixel with the neighbour.
    if (moving)
    {
        g.setColour (ThemePalette::border);
        g.fillRect (0, separatorY, getWidth(), 1);
    }

    if (still && relativeMode)
    {
        if (const auto label = targetLabel(); label.isNotEmpty())
        {
            g.setFont (cache->fonts().targetLabel);
            g.setColour (ThemePalette::accentYellow.withAlpha ((juce::uint8) 230));
            g.drawText (label, targetLabelBounds, juce::Justification::centredLeft, true);
        }
    }

    const auto barArea = bar();
    if (still)
    {
        g.setColour (ThemePalette::controlBackground);
        g.fillRoundedRectangle (barArea, 2.0f);
        g.setColour (ThemePalette::border.withAlpha ((juce::uint8) 102));
        g.drawRoundedRectangle (barArea, 2.0f, 1.0f);
    }

    if (moving && LufsMeterRules::isPresent (shortTermLufs))
    {
        const auto y = valueToY (shortTermLufs);
        // A level at or under the bottom of the scale leaves no height to fill, so the bar stays
        // empty. repaintChangedItems applies the same test.
        if (y < barArea.getBottom())
        {
            g.setColour (ThemePalette::accentGreen);
            g.fillRoundedRectangle (barArea.withTop (y), 2.0f);
        }
    }

    if (relativeMode)
        paintTarget (g, barArea, layer);

    if (moving && selectedMaxRow >= 0)
    {
        const auto value = maxRowReading (selectedMaxRow);
        if (LufsMeterRules::isPresent (value))
        {
            const auto y = valueToY (value);
            // Takes the row's own value colour: a faint band 3 px high with a stronger 1 px line
            // through its middle.
            const auto colour = makeMaxRow (selectedMaxRow).valueColour;
            g.setColour (colour.withAlpha ((juce::uint8) 64));
            g.fillRect (juce::Rectangle<float> (barArea.getX(), y - 1.5f, barArea.getWidth(), 3.0f));
            g.setColour (colour.withAlpha ((juce::uint8) 217));
            g.fillRect (juce::Rectangle<float> (barArea.getX(), y - 0.5f, barArea.getWidth(), 1.0f));
        }
    }

    paintScale (g, barArea, layer);

    if (moving && LufsMeterRules::isPresent (integratedLufs))
    {
        const auto y = valueToY (integratedLufs);
        const auto x0 = barArea.getRight() + 1.0f;
        juce::Path marker;
        // The tip lies 1 px right of the bar at the height of the reading, the base 5 px further
        // out.
        marker.addTriangle (x0 + 5.0f, y - 5.0f, x0 + 5.0f, y + 5.0f, x0, y);
        g.setColour (ThemePalette::accentYellow);
        g.fillPath (marker);
    }

    paintCards (g, frame, layer);
    paintMaxRows (g, frame, layer);
}

// A target on the scale, ends included, gets a dashed line across the bar. One outside gets an
// arrow at the end it lies beyond, at the bottom when it is too low, and dimmer colours. The
// number is still and the line or arrow moving, so a whole paint draws both here.
void LufsMeterPanel::paintTarget (juce::Graphics& g, juce::Rectangle<float> barArea, Layer layer)
{
    const auto ty = valueToY (targetLufs);
    const auto inside = targetLufs >= scaleMinLufs && targetLufs <= scaleMaxLufs;
    const auto colour = inside ? ThemePalette::accentYellow : ThemePalette::accentYellow.withAlpha ((juce::uint8) 153);

    if (layer != Layer::still)
    {
        if (inside)
        {
            const float dashes[] = { 3.0f, 3.0f };
            g.setColour (ThemePalette::accentYellow.withAlpha ((juce::uint8) 217));
            g.drawDashedLine ({ barArea.getX(), ty, barArea.getRight(), ty }, dashes, 2, 1.0f);
        }
        else
        {
            const auto cx = barArea.getCentreX();
            juce::Path arrow;
            // 6 px high and 1 px clear of the bar's end, matching the areas listed in
            // rebuildStillLayer.
            if (targetLufs < scaleMinLufs)
                arrow.addTriangle (cx - 3.5f, barArea.getBottom() - 7.0f, cx + 3.5f, barArea.getBottom() - 7.0f, cx, barArea.getBottom() - 1.0f);
            else
                arrow.addTriangle (cx - 3.5f, barArea.getY() + 7.0f, cx + 3.5f, barArea.getY() + 7.0f, cx, barArea.getY() + 1.0f);
            g.setColour (colour);
            g.fillPath (arrow);
        }
    }

    if (layer != Layer::moving)
    {
        g.setColour (colour);
        g.setFont (cache->fonts().targetNumber);
        g.drawText (targetNumber (targetLufs), besideBar (meterBounds, ty), juce::Justification::centredRight, false);
    }
}

void LufsMeterPanel::paintScale (juce::Graphics& g, juce::Rectangle<float> barArea, Layer layer)
{
    const auto still = layer != Layer::moving;
    const auto moving = layer != Layer::still;

    if (still)
        g.setFont (cache->fonts().scaleLabel);

    // Line and label take turns in a whole paint, so each sets its colour anew; the font stays
    // valid for the loop.
    forEachTick (barArea, [&] (int value, float y)
    {
        if (moving)
        {
            g.setColour (ThemePalette::border);
            g.fillRect (juce::Rectangle<float> ((float) meterBounds.getX() + 29.0f, y, 3.0f, 1.0f));
        }
        if (still)
        {
            g.setColour (ThemePalette::axisLabel);
            g.drawText (scaleLabel (value), besideBar (meterBounds, y), juce::Justification::centredRight, false);
        }
    });
}

// Labels and the highlight come from makeCard and are still; values come from the frame and use
// the runs already set in the overlap test. In a whole paint a card is finished before the next
// one starts, as the Order numbers assume.
void LufsMeterPanel::paintCards (juce::Graphics& g, const Frame& frame, Layer layer)
{
    const auto& fonts = cache->fonts();

    for (int i = 0; i < numCards; ++i)
    {
        const auto area = cardBounds[(size_t) i];
        const auto size = (size_t) (i < 2 ? 0 : 1);

        if (layer != Layer::moving)
        {
            const auto card = makeCard (i);
            if (card.highlighted)
            {
                g.setColour (ThemePalette::controlBackground);
                g.fillRoundedRectangle (juce::Rectangle<int> (area.getX() + 1, area.getY() + 1, juce::jmax (0, area.getWidth() - 2),
                                                              juce::jmax (0, area.getHeight() - 2)).toFloat(), 4.0f);
            }

            g.setFont (fonts.label[size]);
            g.setColour (card.highlighted ? ThemePalette::text : ThemePalette::textDim);
            g.drawText (card.label, area.getX(), area.getY(), area.getWidth(), juce::jmax (0, fonts.labelHeight[size] + 4),
                        juce::Justification::centred, false);
        }

        if (layer != Layer::still)
            frame.cards[(size_t) i].draw (g, fonts.value[size], fonts.unit[size], cache->valueRuns[i]);
    }
}

void LufsMeterPanel::paintMaxRows (juce::Graphics& g, const Frame& frame, Layer layer)
{
    const auto& fonts = cache->fonts();

    for (int i = 0; i < numMaxRows; ++i)
    {
        const auto area = maxRowBounds[(size_t) i];
        const auto& line = frame.rows[(size_t) i];
        if (! line.drawn)
            continue;

        if (layer != Layer::moving)
        {
            // The tint lays the value's colour at 22 percent over the normal background, so the
            // still layer depends on a reading here. The selected colour in StillKey covers that.
            g.setColour (i == selectedMaxRow ? ThemePalette::controlBackground.overlaidWith (line.colour.withAlpha (0.22f))
                                             : ThemePalette::controlBackground);
            g.fillRoundedRectangle (area.toFloat(), 10.0f);

            g.setFont (fonts.label[1]);
            g.setColour (ThemePalette::textDim);
            g.drawText (makeMaxRow (i).label, area.getX(), area.getY(), area.getWidth(), juce::jmax (0, fonts.labelHeight[1] + 4),
                        juce::Justification::centred, false);
        }

        if (layer != Layer::still)
            line.draw (g, fonts.value[1], fonts.unit[1], cache->valueRuns[numCards + i]);
    }
}

//==============================================================================
void LufsMeterPanel::repaintChangedItems()
{
    // Compares what the present readings would show with what was shown last and repaints the
    // parts that differ. The lambda collects texts, colours and positions without drawing, so an
    // update that changes nothing visible costs no paint.
    const auto shownNow = [this]
    {
        // Positions on the rasteriser's grid of the last paint's device pixels: a move below it draws the same.
        const auto grid = 256.0f * cache->paintScale;
        // At a scale of 2 the grid has 512 steps per panel pixel: 100.25 becomes 51328, and a move
        // that rounds to the same step counts as none.
        const auto onGrid = [grid] (float y) { return juce::roundToInt (y * grid); };

        PaintCache::Shown shown {};
        for (int i = 0; i < numCards; ++i)
        {
            const auto card = makeCard (i);
            shown.texts[(size_t) i] = card.value;
            shown.colours[(size_t) i] = card.valueColour.getARGB();
        }
        for (int i = 0; i < numMaxRows; ++i)
        {
            const auto row = makeMaxRow (i);
            shown.texts[(size_t) (numCards + i)] = row.value;
            shown.colours[(size_t) (numCards + i)] = row.valueColour.getARGB();
        }

        const auto barBottom = bar().getBottom();
        const auto fillTop = LufsMeterRules::isPresent (shortTermLufs) ? valueToY (shortTermLufs) : barBottom;
        // Uses the drawing condition of paintLayer, so a level that wanders below the scale does
        // not cause repaints of an empty bar.
        shown.barTop = fillTop < barBottom ? onGrid (fillTop) : noPosition;
        shown.integrated = LufsMeterRules::isPresent (integratedLufs) ? onGrid (valueToY (integratedLufs)) : noPosition;

        // Without a selection this reads as absent, which gives noPosition and no difference from
        // one update to the next.
        const auto selected = selectedMaxRow >= 0 ? maxRowReading (selectedMaxRow) : -100.0f;
        shown.selected = LufsMeterRules::isPresent (selected) ? onGrid (valueToY (selected)) : noPosition;
        shown.selectedColour = selectedMaxRow >= 0 ? makeMaxRow (selectedMaxRow).valueColour.getARGB() : 0u;
        return shown;
    };

    auto& c = *cache;
    if (! isVisible())
    {
        c.shown.reset(); // being shown again repaints the whole panel
        return;
    }

    auto now = shownNow();
    // First update, or the first after being hidden: there is nothing to compare with.
    if (! c.shown)
    {
        repaint();
        c.shown = std::move (now);
        return;
    }

    // Refers into the cache, so c.shown must not be replaced until the comparisons below are done.
    const auto& before = *c.shown;
    const auto& fonts = c.fonts();

    if (! now.meterEquals (before))
    {
        const auto b = bar();
        // Takes in what moves on the meter: the marker reaches 6 px right of the bar and 5 px
        // above or below its value, inside the 8 and 7 px allowed here. Scale labels do not follow
        // the readings and need no repaint of their own.
        repaint (juce::Rectangle<float> (b.getX() - 1.0f, b.getY() - 7.0f, b.getWidth() + 9.0f, b.getHeight() + 14.0f)
                     .getSmallestIntegerContainer());
    }

    // A changed text or colour repaints its line across the panel, as high as its font or line is,
    // and a little more for glyphs put on whole device rows.
    const auto repaintLine = [this, &fonts] (juce::Rectangle<int> area, size_t size)
    {
        const auto top = area.getY() + fonts.labelHeight[size] + 4;
        const auto lineHeight = (float) juce::jmax (0, area.getHeight() - fonts.labelHeight[size] - 4);
        // A font can be taller than its line in a low card. With a line of 15 px and a font of 24
        // px the strip reaches 14 px to either side of the centre.
        const auto half = juce::jmax (lineHeight, fonts.value[size].getHeight(), fonts.unit[size].getHeight()) / 2.0f + 2.0f;
        const auto centre = (float) top + lineHeight / 2.0f;
        repaint (juce::Rectangle<float> (0.0f, centre - half, (float) getWidth(), 2.0f * half).getSmallestIntegerContainer());
    };

    for (int i = 0; i < numCards; ++i)
        if (! now.itemEquals (before, (size_t) i))
            repaintLine (cardBounds[(size_t) i], i < 2 ? 0 : 1);

    for (int i = 0; i < numMaxRows; ++i)
    {
        if (now.itemEquals (before, (size_t) (numCards + i)))
            continue;

        // The selected row's background takes the value's colour.
        repaintLine (maxRowBounds[(size_t) i], 1);
        repaint (maxRowBounds[(size_t) i].expanded (1));
    }

    c.shown = std::move (now);
}

// hintManager must not be null here; both callers test it first. Assigning the new hint replaces
// the old one, so the text follows the target during a drag.
void LufsMeterPanel::pushTargetHint()
{
    activeHint = hintManager->push ("DRAG", "LU target " + juce::String (targetLufs, 1) + " LUFS  |  also in Meters tab",
                                    hintPriority);
}

void LufsMeterPanel::updateHover (juce::Point<float> position)
{
    const auto overTarget = isTargetLabelShown() && targetLabelBounds.toFloat().contains (position);
    // While dragging, the resize cursor stays even when the pointer has left the label. Set before
    // the test for a hint manager, so the cursor works without one.
    setMouseCursor (overTarget || draggingTarget ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);

    if (hintManager == nullptr)
        return;

    // A handle that was released (mouse exit) holds nothing: the next move pushes a hint again.
    if (overTarget != hoveringTarget || ! hasActiveHint)
    {
        hoveringTarget = overTarget;
        hasActiveHint = true;
        if (overTarget)
            pushTargetHint();
        else
            activeHint = hintManager->push ("HOVER", "M=400ms  |  S=3s  |  I=gated  |  LRA=EBU 3342", hintPriority);
    }
}

void LufsMeterPanel::mouseMove (const juce::MouseEvent& e) { updateHover (e.position); }
void LufsMeterPanel::mouseEnter (const juce::MouseEvent& e) { updateHover (e.position); }

void LufsMeterPanel::mouseExit (const juce::MouseEvent&)
{
    activeHint.release();
    hasActiveHint = false;
    hoveringTarget = false;
    // During a drag the pointer may leave the panel and the drag goes on; mouseUp then settles the
    // cursor.
    if (! draggingTarget)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void LufsMeterPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (isTargetLabelShown() && targetLabelBounds.contains (p))
    {
        // The value at the start is kept because mouseDrag works from the whole distance since the
        // press. The label is tested before the rows, and a press on it selects nothing.
        dragStartTarget = targetLufs;
        draggingTarget = true;
        return;
    }

    for (int k = 0; k < numMaxRows; ++k)
    {
        if (maxRowBounds[(size_t) k].contains (p))
        {
            // A second click on the selected row clears the selection, which -1 stands for.
            selectedMaxRow = selectedMaxRow == k ? -1 : k;
            repaint();
            return;
        }
    }
}

void LufsMeterPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! draggingTarget)
        return;

    // setTargetLufs may correct or ignore the dragged value, so the stored target before and after
    // is compared. At a limit nothing changes, and neither the hint nor the callback is triggered.
    const auto before = targetLufs;
    setTargetLufs (LufsMeterRules::draggedTarget (dragStartTarget, (float) e.getDistanceFromDragStartY()));
    if (LufsMeterRules::nearlyEqual (before, targetLufs))
        return;

    if (hintManager != nullptr)
    {
        pushTargetHint();
        hasActiveHint = true;
    }
    if (onTargetChange)
        onTargetChange (targetLufs);
}

void LufsMeterPanel::mouseUp (const juce::MouseEvent& e)
{
    if (! draggingTarget)
        return;

    // Cleared first, since updateHover reads it and would otherwise keep the resize cursor away
    // from the label.
    draggingTarget = false;
    updateHover (e.position);
}

// The text contains the target, so the constructor and each accepted change in setTargetLufs call
// this again.
void LufsMeterPanel::updatePillTooltips()
{
    const auto tip = "Absolute LUFS, or LU relative to " + juce::String (targetLufs, 1) + " LUFS (set in Meters preferences)";
    lufsPill.setTooltip (tip);
    luPill.setTooltip (tip);
}
