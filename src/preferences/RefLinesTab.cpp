/*
 * Edits the spectrum's guidelines in place, one row of controls to a line. The controls write
 * through IReferenceLineSettings as they change; refreshRows() goes the other way and fills the
 * rows from the settings, and must follow any change in the number or order of the lines. The rows
 * are a fixed set of maxReferenceLines, shown or hidden by the count, and tied to an index, not to
 * a particular line. The lines read in the constructor are kept for revertChanges().
 */
#include "preferences/RefLinesTab.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/spectrum/ISpectrumDisplaySettings.h"

#include <algorithm>
#include <iterator>

namespace
{
    constexpr int headingHeight = 18, headingGap = 4, rowHeight = 30, rowSpacing = 8;
    // 60 is where the slope slider starts in Row::resized(): toggle 26, gap 4, swatch 26, gap 4.
    // The headings are placed with it, so a change to those widths has to be made here as well.
    constexpr int controlsLeft = 60, columnWidth = 140, gap = 4;
    constexpr int addWidth = 74, addHeight = 30;

    /** The lines' fields written in the order the setters need (count first, then each line). */
    void writeLines (IReferenceLineSettings& lines, const ReferenceLine* source, int count)
    {
        lines.setNumLines (count);
        for (int i = 0; i < count; ++i)
        {
            const auto& line = source[i];
            lines.setEnabled (i, line.enabled);
            lines.setSlope (i, line.slope);
            lines.setAnchorDb (i, line.anchorDb);
            lines.setColour (i, line.colour);
            lines.setLabel (i, line.label);
        }
    }
}

//==============================================================================
RefLinesTab::Row::Row()
    : removeButton ("x", ThemePalette::textBright, 14.0f)
{
    setComponentID ("zandrel.guidelineRow");

    enableToggle.setButtonText ({});
    addAndMakeVisible (enableToggle);

    swatch.name = {};
    addAndMakeVisible (swatch);

    PreferenceRows::initSlider (*this, slopeSlider, 46, 20);
    slopeSlider.setNumDecimalPlacesToDisplay (1);
    PreferenceRows::initSlider (*this, anchorSlider, 46, 20);

    labelEditor.setMultiLine (false);
    labelEditor.setReturnKeyStartsNewLine (false);
    labelEditor.setInputRestrictions (maxLabelLength); // a paste of any size is cut here
    addAndMakeVisible (labelEditor);

    removeButton.setClickingTogglesState (false);
    addAndMakeVisible (removeButton);
}

void RefLinesTab::Row::resized()
{
    auto area = getLocalBounds();
    enableToggle.setBounds (area.removeFromLeft (26));
    area.removeFromLeft (gap);
    swatch.setBounds (area.removeFromLeft (26));
    area.removeFromLeft (gap);
    slopeSlider.setBounds (area.removeFromLeft (columnWidth));
    area.removeFromLeft (gap);
    anchorSlider.setBounds (area.removeFromLeft (columnWidth));
    area.removeFromLeft (gap);

    // The fixed columns use 348 px on the left, and the button with its gap 24 on the right, so
    // the label editor gets the rest: 128 px of a 500 px row, nothing at 372 or less.
    const auto removeArea = area.removeFromRight (20);
    removeButton.setBounds (removeArea.withSizeKeepingCentre (removeArea.getWidth(), std::min (20, removeArea.getHeight())));
    area.removeFromRight (gap);
    labelEditor.setBounds (area);
}

//==============================================================================
RefLinesTab::RefLinesTab (ISpectrumDisplaySettings& settingsToEdit)
    : settings (settingsToEdit), addButton ("+ Add", ThemePalette::textBright, 14.0f)
{
    IReferenceLineSettings& lines = settings;
    // Limits the copy to the lines the page has rows for. It is taken before the rows get their
    // handlers, so no edit made here can end up in the values a Cancel writes back.
    savedCount = std::clamp (lines.getNumLines(), 0, maxReferenceLines);
    for (int i = 0; i < savedCount; ++i)
    {
        auto& saved = savedLines[(size_t) i];
        saved.slope = lines.getSlope (i);
        saved.anchorDb = lines.getAnchorDb (i);
        saved.colour = lines.getColour (i);
        saved.label = lines.getLabel (i);
        saved.enabled = lines.isEnabled (i);
    }

    for (auto* heading : { &slopeHeading, &anchorHeading, &labelHeading })
        addAndMakeVisible (*heading);
    slopeHeading.setText ("Slope dB/oct", juce::dontSendNotification);
    anchorHeading.setText ("Anchor dB", juce::dontSendNotification);
    labelHeading.setText ("Label", juce::dontSendNotification);

    // The rows are set up before the first refresh because the slider ranges must be in place: a
    // JUCE slider starts with 0 to 10 and would cut an anchor of -20 to 0.
    for (int i = 0; i < maxReferenceLines; ++i)
        initRow (i);

    addButton.setClickingTogglesState (false);
    addButton.onClick = [this] { addRow(); };
    addAndMakeVisible (addButton);

    refreshRows();
}

RefLinesTab::~RefLinesTab() = default;

// The handlers hold a reference to the row and a pointer to the settings, so the rows must not
// move in memory and the settings must outlive the page.
void RefLinesTab::initRow (int i)
{
    auto& row = rows[(size_t) i];
    auto* lines = static_cast<IReferenceLineSettings*> (&settings);
    addChildComponent (row);

    row.enableToggle.onClick = [lines, &row, i] { lines->setEnabled (i, row.enableToggle.getToggleState()); };
    row.swatch.onColourChange = [lines, i] (juce::Colour c) { lines->setColour (i, c); };
    row.slopeSlider.onValueChange = [lines, &row, i] { lines->setSlope (i, (float) row.slopeSlider.getValue()); };
    row.anchorSlider.onValueChange = [lines, &row, i] { lines->setAnchorDb (i, (float) row.anchorSlider.getValue()); };
    row.labelEditor.onTextChange = [lines, &row, i] { lines->setLabel (i, row.labelEditor.getText()); };
    row.removeButton.onClick = [this, i] { removeRow (i); };

    row.slopeSlider.setRange (-12.0, 12.0, 0.1);
    row.anchorSlider.setRange (-60.0, 12.0, 1.0);
    row.anchorSlider.setTextValueSuffix ("dB");
}

//==============================================================================
void RefLinesTab::refreshRows()
{
    const IReferenceLineSettings& lines = settings;
    const auto count = lines.getNumLines();

    for (int i = 0; i < maxReferenceLines; ++i)
    {
        auto& row = rows[(size_t) i];
        row.setVisible (i < count);
        if (i >= count)
            continue;

        // Filled without notification. Otherwise a refresh would write back what the slider made
        // of the value: a slope of -4.53 shows as -4.5, yet the settings keep -4.53 until the
        // slider is moved.
        row.enableToggle.setToggleState (lines.isEnabled (i), juce::dontSendNotification);
        row.slopeSlider.setValue (lines.getSlope (i), juce::dontSendNotification);
        row.anchorSlider.setValue (lines.getAnchorDb (i), juce::dontSendNotification);
        row.labelEditor.setText (lines.getLabel (i), false);
        row.swatch.colour = lines.getColour (i);
        row.swatch.repaint();
        row.removeButton.setEnabled (true);
    }

    addButton.setEnabled (count < maxReferenceLines);
    resized(); // the card follows the count
}

void RefLinesTab::addRow()
{
    IReferenceLineSettings& lines = settings;
    // A negative result means that no line was added, so the rows stay as they are.
    if (lines.addLine() >= 0)
        refreshRows();
}

void RefLinesTab::removeRow (int index)
{
    jassert (juce::isPositiveAndBelow (index, maxReferenceLines));

    // Focus leaves the editor first, so that nothing typed into it reaches a line after the removal.
    if (auto& editor = rows[(size_t) index].labelEditor; editor.hasKeyboardFocus (true))
        editor.giveAwayKeyboardFocus();

    IReferenceLineSettings& lines = settings;
    // The lines behind the removed one take new indices, so the rows are all refilled. A surplus
    // row is hidden, not destroyed, so the button whose click led here still exists when this
    // returns.
    lines.removeLine (index);
    refreshRows();
}

//==============================================================================
void RefLinesTab::applyThemeColours()
{
    const auto font = Typography::getMonoFont (14.0f * ThemePalette::textScale);

    for (auto* heading : { &slopeHeading, &anchorHeading, &labelHeading })
    {
        heading->setFont (font);
        heading->setMinimumHorizontalScale (1.0f);
        heading->setColour (juce::Label::textColourId, ThemePalette::controlNeutral);
    }

    // Hidden rows are styled too, so that one shown later by addRow() already has the current
    // look.
    for (auto& row : rows)
    {
        PreferenceRows::styleSliderTextBox (row.slopeSlider);
        PreferenceRows::styleSliderTextBox (row.anchorSlider);

        row.labelEditor.setColour (juce::TextEditor::textColourId, ThemePalette::textBright);
        row.labelEditor.setColour (juce::TextEditor::backgroundColourId, ThemePalette::panelBackground);
        row.labelEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
        row.labelEditor.applyFontToAllText (font);

        row.removeButton.setAccent (ThemePalette::controlNeutral);
    }

    addButton.setAccent (ThemePalette::textBright);
}

void RefLinesTab::revertChanges()
{
    // Puts back the count as well: lines added since the opening go, and removed ones return with
    // their old values.
    writeLines (settings, savedLines.data(), savedCount);
    refreshRows();
}

void RefLinesTab::resetToDefaults()
{
    // The reference keeps the array type, which std::size needs. savedLines is left alone, so a
    // Cancel after this still returns to the opening lines.
    const auto& presets = getReferenceLinePresets();
    writeLines (settings, presets, (int) std::size (presets));
    refreshRows();
}

void RefLinesTab::resized()
{
    sections.clear();
    const IReferenceLineSettings& lines = settings;
    const auto count = std::clamp (lines.getNumLines(), 0, maxReferenceLines);

    auto area = getLocalBounds();
    // Headings 18, the gap below them 4 and the add button 30 make 52; a line takes 30 plus 8.
    // Three lines need 166 px, so the card is 182 high and the add button starts 136 px into the
    // content.
    auto content = addSection (area, 52 + 38 * count);

    auto headings = PreferenceRows::take (content, headingHeight);
    headings.removeFromLeft (controlsLeft);
    slopeHeading.setBounds (headings.removeFromLeft (columnWidth));
    headings.removeFromLeft (gap);
    anchorHeading.setBounds (headings.removeFromLeft (columnWidth));
    headings.removeFromLeft (gap);
    labelHeading.setBounds (headings);

    PreferenceRows::take (content, headingGap);
    for (int i = 0; i < count; ++i)
    {
        rows[(size_t) i].setBounds (PreferenceRows::take (content, rowHeight));
        PreferenceRows::take (content, rowSpacing);
    }

    addButton.setBounds (content.getX(), content.getY(), std::min (addWidth, content.getWidth()), std::min (addHeight, content.getHeight()));
}
