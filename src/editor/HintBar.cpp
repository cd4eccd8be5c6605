/*
 * Lays out and paints the strip's labels and pills, and draws the current hint in the space to
 * their left. One index order (FFT, OVL, DCY, SLP, SMT) ties pills(), labels, descriptions and
 * labelBounds together; index 0 sits at the right edge and index 4 furthest left. resized() sets
 * the label rectangles, which getTextArea() and paint() then read. A new hint enters through
 * setHint(), which marks the text layout stale, and the next paint() rebuilds it through
 * getTextLayout(). The static helpers map analyser values to pill entries.
 */
#include "editor/HintBar.h"

#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <cmath>
#include <iterator>

namespace
{
    const char* const labels[] = { "FFT", "OVL", "DCY", "SLP", "SMT" };

    const char* const descriptions[] = { "FFT size  |  large = fine lows",
                                         "FFT overlap  |  higher = smoother, more CPU",
                                         "Peak decay speed",
                                         "Spectrum tilt (dB/oct)",
                                         "Octave smoothing" };

    // Entry i names value i of the matching table in the header. The asserts below catch a
    // differing count, but not a differing order.
    const char* const decayItems[] = { "Off", "Fast", "Med", "Slow" };
    const char* const slopeItems[] = { "0", "+1.5", "+3", "+4.5", "+6" };
    const char* const smoothingItems[] = { "Off", "1/3", "1/6", "1/12" };
    static_assert (std::size (decayItems) == std::size (HintBar::decayValues));
    static_assert (std::size (slopeItems) == std::size (HintBar::slopeValues));
    static_assert (std::size (smoothingItems) == HintBar::numSmoothingModes);

    template <size_t count>
    juce::StringArray itemsOf (const char* const (&texts)[count])
    {
        return juce::StringArray (texts, (int) count);
    }

    constexpr int hintPriority = 20;
    constexpr float textHeight = 12.0f;

    // Takes the first entry nearer than tolerance, not the nearest one: 2.0 in slopeValues with
    // tolerance 2.5 gives index 0, although 1.5 at index 1 is closer. The comparison is strict, so
    // a tolerance of 0 gives the fallback even for an exact match.
    template <typename Table>
    int nearestWithin (const Table& table, float value, float tolerance, int fallback)
    {
        for (size_t i = 0; i < std::size (table); ++i)
            if (std::abs (value - table[i]) < tolerance)
                return (int) i;

        return fallback;
    }
}

HintBar::HintBar()
    : fftPill (makeFftSizeItems(), ThemePalette::controlNeutral),
      overlapPill (makeOverlapItems(), ThemePalette::controlNeutral),
      decayPill (itemsOf (decayItems), ThemePalette::controlNeutral),
      slopePill (itemsOf (slopeItems), ThemePalette::controlNeutral),
      smoothingPill (itemsOf (smoothingItems), ThemePalette::controlNeutral)
{
    // The pills keep the accent of this moment for the bar's lifetime.
    for (auto* p : pills())
        p->setAccent (ThemePalette::accentBlueDeep);

    for (auto& d : dividers)
    {
        d.verticalInset = 8.0f;
        d.horizontalInset = 4.0f;
        d.setInterceptsMouseClicks (false, false);
    }

    // The bar itself takes no clicks, so a press on the hint text or a label passes through it,
    // while the pills still get theirs.
    setInterceptsMouseClicks (false, true);

    for (auto* p : pills())
        addAndMakeVisible (*p);

    for (auto& d : dividers)
        addAndMakeVisible (d);

    // The editor repaints around the bar often; one cached image then stands for all its children.
    setCachedComponentImage (new PixelAlignedCachedImage (*this));
}

HintBar::~HintBar()
{
    pillHint.release();
}

// The position in this array is the index into the label and description tables, so a reorder here
// needs the same reorder there and in resized().
std::array<DropdownPill*, 5> HintBar::pills()
{
    return { &fftPill, &overlapPill, &decayPill, &slopePill, &smoothingPill };
}

std::array<const DropdownPill*, 5> HintBar::pills() const
{
    return { &fftPill, &overlapPill, &decayPill, &slopePill, &smoothingPill };
}

// Both end orders count, hence the + 1: orders 10 to 13 would give four entries.
int HintBar::numFftSizes() noexcept
{
    return SpectrumAnalyzer::maxFftOrder - SpectrumAnalyzer::minFftOrder + 1;
}

int HintBar::fftOrderOfIndex (int index) noexcept
{
    return SpectrumAnalyzer::minFftOrder + index;
}

int HintBar::indexOfFftOrder (int order) noexcept
{
    return order - SpectrumAnalyzer::minFftOrder;
}

juce::StringArray HintBar::makeFftSizeItems()
{
    juce::StringArray items;

    // The entry shows the size, not the order: order 11 reads 2048.
    for (int i = 0; i < numFftSizes(); ++i)
        items.add (juce::String (1 << fftOrderOfIndex (i)));

    return items;
}

juce::StringArray HintBar::makeOverlapItems()
{
    juce::StringArray items;

    for (const auto factor : overlapValues)
        items.add (juce::String (factor) + "x");

    return items;
}

// Matches exactly, without rounding to a neighbour: 16 gives 3, while 12 gives the fallback 1.
int HintBar::overlapFactorToIndex (int factor)
{
    for (size_t i = 0; i < std::size (overlapValues); ++i)
        if (overlapValues[i] == factor)
            return (int) i;

    return 1;
}

// With tolerance 0.02, 0.98 gives 3 because only 0.99 is near enough, and 0.5 matches nothing and
// gives 2.
int HintBar::curveDecayToIndex (float value, float tolerance)
{
    return nearestWithin (decayValues, value, tolerance, 2);
}

int HintBar::slopeToIndex (float value, float tolerance)
{
    return nearestWithin (slopeValues, value, tolerance, 0);
}

void HintBar::setHintManager (HintManager* manager)
{
    // The pills are members and go with the bar, so the listener needs no removal. With a null
    // manager the mouse handlers return early.
    hintManager = manager;

    // JUCE ignores a listener that is already registered.
    for (auto* p : pills())
        p->addMouseListener (this, false);
}

void HintBar::setHint (const HintManager::HintContent& hint)
{
    if (hint.action == currentHint.action && hint.description == currentHint.description)
        return;

    currentHint = hint;
    // getTextLayout() does not compare the text, so without this it would go on returning the old
    // hint's layout.
    textLayoutValid = false;
    repaint (getTextArea()); // the rest of the bar does not change with the hint
}

void HintBar::setControlsVisible (bool visible)
{
    for (auto* p : pills())
        p->setVisible (visible);

    for (auto& d : dividers)
        d.setVisible (visible);

    // The labels are painted by the bar, not by the pills, and the text area changes width with
    // them, so the whole bar is redrawn.
    repaint();
}

//==============================================================================
void HintBar::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto c = (h - 20) / 2;
    const auto all = pills();

    // Pills run from right to left in steps of 116 px. At width 1000, pill 0 spans x 916 to 980,
    // its label 884 to 912 and divider 0 872 to 884, and pill 1 ends at 864.
    for (int k = 0; k < 4; ++k)
    {
        all[(size_t) k]->setBounds (w - 116 * k - 84, c, 64, 20);
        labelBounds[(size_t) k] = { w - 116 * k - 116, 0, 28, h };
        dividers[(size_t) k].setBounds (w - 116 * k - 128, 0, 12, h);
    }

    // Pill 4 continues the same steps (116 * 4 + 84 = 548) but stands outside the loop because
    // there are only four dividers.
    smoothingPill.setBounds (w - 548, c, 64, 20);
    labelBounds[4] = { w - 580, 0, 28, h };

    // Divider k stands between pills k and k + 1 and shows only if both do. A pill hidden on its
    // own is taken into account at the next resized().
    for (size_t k = 0; k < dividers.size(); ++k)
        dividers[k].setVisible (all[k]->isVisible() && all[k + 1]->isVisible());

    repaint();
}

const juce::TextLayout& HintBar::getTextLayout (int width, int height)
{
    const auto scale = ThemePalette::textScale;

    // Size, scale and colours are compared because they can change without a setHint() call; a
    // changed text is covered by textLayoutValid.
    if (textLayoutValid && width == textLayoutWidth && height == textLayoutHeight && scale == textLayoutScale
        && textLayoutBright == ThemePalette::textBright && textLayoutDim == ThemePalette::textDim)
        return textLayout;

    const auto regular = Typography::getMonoFont (textHeight * scale);

    juce::AttributedString text;
    text.setJustification (juce::Justification::centredLeft);
    text.setWordWrap (juce::AttributedString::byWord);

    // The two separating spaces belong to the action, so a hint without one starts flush left.
    if (currentHint.action.isNotEmpty())
        text.append (currentHint.action + "  ", regular.boldened(), ThemePalette::textBright);

    if (currentHint.description.isNotEmpty())
        text.append (currentHint.description, regular, ThemePalette::textDim);

    textLayout.createLayout (text, (float) width, (float) height);
    textLayoutValid = true;
    textLayoutWidth = width;
    textLayoutHeight = height;
    textLayoutScale = scale;
    textLayoutBright = ThemePalette::textBright;
    textLayoutDim = ThemePalette::textDim;
    return textLayout;
}

juce::Rectangle<int> HintBar::getTextArea() const
{
    const auto w = getWidth(), h = getHeight();

    // The text stops 8 px before the leftmost visible label of SMT, SLP or DCY.
    auto limit = w;

    // Index 4 lies furthest left, so the first visible pill found here sets the limit.
    for (const auto k : { 4, 3, 2 })
    {
        if (pills()[(size_t) k]->isVisible())
        {
            limit = labelBounds[(size_t) k].getX() - 8;
            break;
        }
    }

    // The jmax calls keep a narrow bar from giving a negative width. At width 1000 with SMT
    // visible, limit is 412 and the width is 976 - 588 = 388.
    return { 12, 0, juce::jmax (0, juce::jmax (0, w - 24) - (w - limit)), juce::jmax (0, h) };
}

void HintBar::paint (juce::Graphics& g)
{
    // Alpha 0xf2 is about 95 %, so what lies behind the bar still shows faintly.
    g.fillAll (ThemePalette::background.withAlpha ((juce::uint8) 0xf2));

    const auto area = getTextArea();

    if (! area.isEmpty())
    {
        // A word wider than the area would overhang it: the clip keeps the labels clear.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        getTextLayout (area.getWidth(), area.getHeight()).draw (g, area.toFloat());
    }

    g.setFont (Typography::getMonoFont (textHeight * ThemePalette::textScale).boldened());
    g.setColour (ThemePalette::textDim);
    const auto all = pills();

    for (size_t k = 0; k < all.size(); ++k)
        if (all[k]->isVisible())
            g.drawText (labels[k], labelBounds[k], juce::Justification::centredRight, true);
}

//==============================================================================
void HintBar::mouseEnter (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    // The bar gets the pills' events as their listener; eventComponent tells which pill was
    // entered, and its index picks the description.
    const auto all = pills();

    for (size_t k = 0; k < all.size(); ++k)
        if (e.eventComponent == all[k])
            pillHint = hintManager->push ("CLICK", descriptions[k], hintPriority);
}

void HintBar::mouseExit (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    // Replaces the handle kept from the push on entry with an empty one.
    pillHint = {};
}
