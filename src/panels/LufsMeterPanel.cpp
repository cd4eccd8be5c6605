#include "panels/LufsMeterPanel.h"

#include "core/ILufsSource.h"
#include "panels/LufsMeterRules.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <cmath>

namespace
{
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

    juce::Font monoFont (float height) { return Typography::getMonoFont (height * ThemePalette::textScale); }

    // A stored or read value that is not finite reads as absent.
    float reading (float v) noexcept { return std::isfinite (v) ? v : -100.0f; }

    void drawValueLine (juce::Graphics& g, juce::Rectangle<int> area, int labelHeight, int gap,
                        const juce::String& value, const juce::Font& valueFont, juce::Colour valueColour,
                        const juce::String& unit, const juce::Font& unitFont)
    {
        const auto y2 = area.getY() + labelHeight + 4;
        const auto lineHeight = juce::jmax (0, area.getHeight() - labelHeight - 4);
        const auto vw = (int) std::ceil (valueFont.getStringWidthFloat (value));
        const auto uw = (int) std::ceil (unitFont.getStringWidthFloat (unit));
        const auto x2 = area.getX() + (area.getWidth() - gap - uw - vw) / 2;

        g.setFont (valueFont);
        g.setColour (valueColour);
        g.drawText (value, x2, y2, vw, lineHeight, juce::Justification::centredLeft, false);
        g.setFont (unitFont);
        g.setColour (ThemePalette::textDim);
        g.drawText (unit, x2 + vw + gap, y2, uw, lineHeight, juce::Justification::centredLeft, false);
    }
}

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
    const auto area = juce::Rectangle<float> (1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2),
                                              (float) juce::jmax (0, getHeight() - 2));
    if (! area.isEmpty() && ! icon.isEmpty())
        g.fillPath (icon, icon.getTransformToScaleToFit (area, true));
}

LufsMeterPanel::LufsMeterPanel (ILufsSource& lufsSource)
    : AudioVisualizerBase (8192, 1024),
      source (lufsSource),
      lufsPill ("LUFS", ThemePalette::controlNeutral, 12.0f),
      luPill ("LU", ThemePalette::controlNeutral, 12.0f)
{
    addAndMakeVisible (resetButton);
    lufsPill.setRadioGroupId (pillRadioGroup);
    luPill.setRadioGroupId (pillRadioGroup);
    addAndMakeVisible (lufsPill);
    addAndMakeVisible (luPill);
    lufsPill.setToggleState (true, juce::dontSendNotification);

    lufsPill.onClick = [this]
    {
        if (relativeMode)
        {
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

LufsMeterPanel::~LufsMeterPanel()
{
    stopTimer();
    activeHint.release();
}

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

void LufsMeterPanel::setRelativeMode (bool relative)
{
    if (relative == relativeMode)
        return;

    relativeMode = relative;
    if (onRelativeModeChange)
        onRelativeModeChange (relative);
    repaint();
}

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
    repaintRequested = true;
}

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

juce::String LufsMeterPanel::targetLabel() const
{
    const auto font = Typography::getBoldMonoFont (10.0f);
    return LufsMeterRules::makeTargetLabel (targetLufs, (float) targetLabelBounds.getWidth(),
                                            [&font] (const juce::String& s) { return font.getStringWidthFloat (s); });
}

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

void LufsMeterPanel::resized()
{
    auto area = getLocalBounds().reduced (6);

    auto header = area.removeFromTop (22);
    const auto s = juce::jmin (18, header.getHeight());
    resetBounds = header.removeFromRight (s).withSizeKeepingCentre (s, s);
    resetButton.setBounds (resetBounds);

    const auto headerWidth = header.getWidth();
    const auto lufsWidth = juce::jmin (lufsPill.getIdealWidth(), juce::jmax (0, (headerWidth - 4) / 2));
    lufsPillBounds = header.removeFromLeft (lufsWidth);
    header.removeFromLeft (4);
    const auto luWidth = juce::jmin (luPill.getIdealWidth(), juce::jmax (0, headerWidth - lufsWidth - 4));
    luPillBounds = header.removeFromLeft (luWidth);
    lufsPill.setBounds (lufsPillBounds);
    luPill.setBounds (luPillBounds);

    header.removeFromLeft (6);
    header.removeFromRight (6);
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
    const auto grown = juce::jlimit (0.0f, 1.0f, (float) (bodyHeight - compactBodyHeight) / (float) growthSpan);
    const auto m = maxRowHeight.at (grown);
    const auto big = bigCardHeight.at (grown);
    const auto small = smallCardHeight.at (grown);
    const auto gap = cardGap.at (grown);

    cardsBounds = column.withHeight (juce::jmin (bodyHeight, gap + 5 * small + 2 * big));
    const auto maximaHeight = juce::jmin (bodyHeight - cardsBounds.getHeight(), 3 * m + 6);
    maximaBounds = column.withTrimmedTop (bodyHeight - maximaHeight);

    auto cards = cardsBounds;
    cardBounds[0] = cards.removeFromTop (big);
    cardBounds[1] = cards.removeFromTop (big);
    cards.removeFromTop (gap);
    for (int i = 2; i < numCards; ++i)
        cardBounds[(size_t) i] = cards.removeFromTop (small);

    // Rows stay inside the maxima area, so a short panel never paints one over the cards.
    for (int i = 0; i < numMaxRows; ++i)
        maxRowBounds[(size_t) i] = juce::Rectangle<int> (maximaBounds.getX(), maximaBounds.getY() + i * (m + 3),
                                                         maximaBounds.getWidth(), m)
                                       .getIntersection (maximaBounds);
}

void LufsMeterPanel::render (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background);
    g.setColour (ThemePalette::border);
    g.fillRect (0, separatorY, getWidth(), 1);

    if (relativeMode)
    {
        if (const auto label = targetLabel(); label.isNotEmpty())
        {
            g.setFont (Typography::getBoldMonoFont (10.0f));
            g.setColour (ThemePalette::accentYellow.withAlpha ((juce::uint8) 230));
            g.drawText (label, targetLabelBounds, juce::Justification::centredLeft, true);
        }
    }

    const auto barArea = bar();
    g.setColour (ThemePalette::controlBackground);
    g.fillRoundedRectangle (barArea, 2.0f);
    g.setColour (ThemePalette::border.withAlpha ((juce::uint8) 102));
    g.drawRoundedRectangle (barArea, 2.0f, 1.0f);

    if (LufsMeterRules::isPresent (shortTermLufs))
    {
        const auto y = valueToY (shortTermLufs);
        if (y < barArea.getBottom())
        {
            g.setColour (ThemePalette::accentGreen);
            g.fillRoundedRectangle (barArea.withTop (y), 2.0f);
        }
    }

    if (relativeMode)
        paintTarget (g, barArea);

    if (selectedMaxRow >= 0)
    {
        const auto value = maxRowReading (selectedMaxRow);
        if (LufsMeterRules::isPresent (value))
        {
            const auto y = valueToY (value);
            const auto colour = makeMaxRow (selectedMaxRow).valueColour;
            g.setColour (colour.withAlpha ((juce::uint8) 64));
            g.fillRect (juce::Rectangle<float> (barArea.getX(), y - 1.5f, barArea.getWidth(), 3.0f));
            g.setColour (colour.withAlpha ((juce::uint8) 217));
            g.fillRect (juce::Rectangle<float> (barArea.getX(), y - 0.5f, barArea.getWidth(), 1.0f));
        }
    }

    paintScale (g, barArea);

    if (LufsMeterRules::isPresent (integratedLufs))
    {
        const auto y = valueToY (integratedLufs);
        const auto x0 = barArea.getRight() + 1.0f;
        juce::Path marker;
        marker.addTriangle (x0 + 5.0f, y - 5.0f, x0 + 5.0f, y + 5.0f, x0, y);
        g.setColour (ThemePalette::accentYellow);
        g.fillPath (marker);
    }

    paintCards (g);
    paintMaxRows (g);
}

void LufsMeterPanel::paintTarget (juce::Graphics& g, juce::Rectangle<float> barArea)
{
    const auto ty = valueToY (targetLufs);
    auto colour = ThemePalette::accentYellow;

    if (targetLufs >= scaleMinLufs && targetLufs <= scaleMaxLufs)
    {
        const float dashes[] = { 3.0f, 3.0f };
        g.setColour (ThemePalette::accentYellow.withAlpha ((juce::uint8) 217));
        g.drawDashedLine ({ barArea.getX(), ty, barArea.getRight(), ty }, dashes, 2, 1.0f);
    }
    else
    {
        colour = ThemePalette::accentYellow.withAlpha ((juce::uint8) 153);
        const auto cx = barArea.getCentreX();
        juce::Path arrow;
        if (targetLufs < scaleMinLufs)
            arrow.addTriangle (cx - 3.5f, barArea.getBottom() - 7.0f, cx + 3.5f, barArea.getBottom() - 7.0f, cx, barArea.getBottom() - 1.0f);
        else
            arrow.addTriangle (cx - 3.5f, barArea.getY() + 7.0f, cx + 3.5f, barArea.getY() + 7.0f, cx, barArea.getY() + 1.0f);
        g.setColour (colour);
        g.fillPath (arrow);
    }

    g.setColour (colour);
    g.setFont (Typography::getBoldMonoFont (11.0f));
    g.drawText (juce::String ((int) std::nearbyint (targetLufs)), meterBounds.getX(), juce::roundToInt (ty) - 7, 24, 14,
                juce::Justification::centredRight, false);
}

void LufsMeterPanel::paintScale (juce::Graphics& g, juce::Rectangle<float> barArea)
{
    g.setFont (Typography::getLightMonoFont (12.0f));
    const auto offset = relativeMode ? targetLufs : 0.0f;
    const auto step = LufsMeterRules::chooseTickStep (scaleMaxLufs - scaleMinLufs, barArea.getHeight());
    const auto ty = valueToY (targetLufs);

    const auto first = (int) std::ceil ((scaleMinLufs - offset) / (float) step);
    const auto last = (int) std::floor ((scaleMaxLufs - offset) / (float) step);

    for (int n = first; n <= last; ++n)
    {
        const auto value = n * step;
        const auto y = valueToY ((float) value + offset);
        if (y < barArea.getY() - 1.0f || y > barArea.getBottom() + 1.0f)
            continue;
        if (relativeMode && std::abs (y - ty) < 9.0f)
            continue;

        g.setColour (ThemePalette::border);
        g.fillRect (juce::Rectangle<float> ((float) meterBounds.getX() + 29.0f, y, 3.0f, 1.0f));
        g.setColour (ThemePalette::axisLabel);
        g.drawText (value >= 1 ? "+" + juce::String (value) : juce::String (value), meterBounds.getX(),
                    juce::roundToInt (y) - 7, 24, 14, juce::Justification::centredRight, false);
    }
}

void LufsMeterPanel::paintCards (juce::Graphics& g)
{
    for (int i = 0; i < numCards; ++i)
    {
        const auto area = cardBounds[(size_t) i];
        const auto card = makeCard (i);
        const auto big = i < 2;
        const auto labelFont = monoFont (big ? 14.0f : 11.0f);
        const auto valueFont = Typography::getBoldMonoFont (big ? 24.0f : 18.0f);
        const auto unitFont = monoFont (big ? 12.0f : 11.0f);

        if (card.highlighted)
        {
            g.setColour (ThemePalette::controlBackground);
            g.fillRoundedRectangle (juce::Rectangle<int> (area.getX() + 1, area.getY() + 1, juce::jmax (0, area.getWidth() - 2),
                                                          juce::jmax (0, area.getHeight() - 2)).toFloat(), 4.0f);
        }

        const auto labelHeight = (int) std::ceil (labelFont.getHeight());
        g.setFont (labelFont);
        g.setColour (card.highlighted ? ThemePalette::text : ThemePalette::textDim);
        g.drawText (card.label, area.getX(), area.getY(), area.getWidth(), juce::jmax (0, labelHeight + 4),
                    juce::Justification::centred, false);

        drawValueLine (g, area, labelHeight, big ? 6 : 4, card.value, valueFont, card.valueColour, card.unit, unitFont);
    }
}

void LufsMeterPanel::paintMaxRows (juce::Graphics& g)
{
    const auto labelFont = monoFont (11.0f);
    const auto valueFont = Typography::getBoldMonoFont (18.0f);
    const auto unitFont = monoFont (11.0f);
    const auto labelHeight = (int) std::ceil (labelFont.getHeight());

    for (int i = 0; i < numMaxRows; ++i)
    {
        const auto area = maxRowBounds[(size_t) i];
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            continue;

        const auto row = makeMaxRow (i);
        g.setColour (i == selectedMaxRow ? ThemePalette::controlBackground.overlaidWith (row.valueColour.withAlpha (0.22f))
                                         : ThemePalette::controlBackground);
        g.fillRoundedRectangle (area.toFloat(), 10.0f);

        g.setFont (labelFont);
        g.setColour (ThemePalette::textDim);
        g.drawText (row.label, area.getX(), area.getY(), area.getWidth(), juce::jmax (0, labelHeight + 4),
                    juce::Justification::centred, false);

        drawValueLine (g, area, labelHeight, 4, row.value, valueFont, row.valueColour, row.unit, unitFont);
    }
}

void LufsMeterPanel::pushTargetHint()
{
    activeHint = hintManager->push ("DRAG", "LU target " + juce::String (targetLufs, 1) + " LUFS  |  also in Meters tab",
                                    hintPriority);
}

void LufsMeterPanel::updateHover (juce::Point<float> position)
{
    const auto overTarget = isTargetLabelShown() && targetLabelBounds.toFloat().contains (position);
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
    if (! draggingTarget)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void LufsMeterPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (isTargetLabelShown() && targetLabelBounds.contains (p))
    {
        dragStartTarget = targetLufs;
        draggingTarget = true;
        return;
    }

    for (int k = 0; k < numMaxRows; ++k)
    {
        if (maxRowBounds[(size_t) k].contains (p))
        {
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

    draggingTarget = false;
    updateHover (e.position);
}

void LufsMeterPanel::updatePillTooltips()
{
    const auto tip = "Absolute LUFS, or LU relative to " + juce::String (targetLufs, 1) + " LUFS (set in Meters preferences)";
    lufsPill.setTooltip (tip);
    luPill.setTooltip (tip);
}
