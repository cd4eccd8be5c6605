#pragma once

#include "preferences/ColourSwatch.h"
#include "preferences/PreferenceTab.h"
#include "ui/PillButton.h"
#include "views/spectrum/ReferenceLine.h"

#include <array>

struct ISpectrumDisplaySettings;

/**
    The "Guidelines" page: up to six guideline slopes of the analyser, each with a switch, a
    colour, a slope, an anchor level and a label. Every edit reaches the analyser at once; nothing
    is written here (the panel's Save and Reset store the analyser block). Cancel restores the
    guidelines of the opening time. Message thread.
*/
class RefLinesTab : public PreferenceTab
{
public:
    explicit RefLinesTab (ISpectrumDisplaySettings& settings);
    ~RefLinesTab() override;

    void applyThemeColours() override;
    void revertChanges() override;
    /** The four presets, all switched off. */
    void resetToDefaults() override;
    void resized() override;

    /** Rows follow the analyser's lines, without firing a callback. */
    void refreshRows();
    void addRow();
    void removeRow (int index);

    /** One guideline's controls; row i edits line i and is hidden unless that line exists. */
    class Row : public juce::Component
    {
    public:
        Row();
        void resized() override;

        juce::ToggleButton enableToggle;
        ColourSwatch swatch;
        juce::Slider slopeSlider;
        juce::Slider anchorSlider;
        juce::TextEditor labelEditor;
        PillButton removeButton;

    private:
        JUCE_DECLARE_NON_COPYABLE (Row)
    };

    /** Characters a label keeps: a pasted text is cut to this. */
    static constexpr int maxLabelLength = maxReferenceLineLabelLength;

private:
    friend struct TestAccess<RefLinesTab>;

    void initRow (int index);

    ISpectrumDisplaySettings& settings;
    std::array<ReferenceLine, maxReferenceLines> savedLines {};
    int savedCount = 0;
    juce::Label slopeHeading, anchorHeading, labelHeading;
    std::array<Row, maxReferenceLines> rows;
    PillButton addButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RefLinesTab)
};
