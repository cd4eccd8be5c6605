/*
 * Drives four colour swatches from one table whose rows join a label, a storage key, a getter and
 * setter pair and a theme accent. A picked colour goes to the settings and then to the colours
 * callback. Cancel and Reset write all the rows first, reread the swatches from the settings and
 * call back once. The stacking list is a separate panel that exists only when an analyser was
 * passed in, so each later use tests for null.
 */
#include "preferences/TracesTab.h"

#include "services/AnalyzerSettings.h"
#include "services/AppSettings.h"
#include "ui/ThemePalette.h"
#include "views/spectrum/ISpectrumDisplaySettings.h"
#include "views/spectrum/SpectrumAnalyzer.h"

namespace
{
    // The accessors are member pointers, so the table can be constant and is applied to whichever
    // settings object the tab holds.
    struct ColourRow
    {
        const char* label;
        const char* storedName; // stem of the per-theme key
        juce::Colour (IColorSettings::*get)() const;
        void (IColorSettings::*set) (juce::Colour);
        const juce::Colour* themeDefault; // read when the reset runs
    };

    namespace K = AppSettings::AnalyzerKeys;

    // The row index is shared with swatches, rowLabels and savedColours. The array size comes from
    // numRows, so raising that without adding a row here would leave null pointers in the table.
    const ColourRow colourRows[TracesTab::numRows] = {
        { "Primary", K::midColour, &IColorSettings::getMidColour, &IColorSettings::setMidColour, &ThemePalette::accentGreen },
        { "Secondary", K::sideColour, &IColorSettings::getSideColour, &IColorSettings::setSideColour, &ThemePalette::accentYellow },
        { "Reference P", K::refMidColour, &IColorSettings::getRefMidColour, &IColorSettings::setRefMidColour, &ThemePalette::accentBlue },
        { "Reference S", K::refSideColour, &IColorSettings::getRefSideColour, &IColorSettings::setRefSideColour, &ThemePalette::accentPink },
    };

    // Theme indices 0 to 2 are used to build the stored keys on reset; a theme beyond this count
    // would keep its stored colours.
    constexpr int numThemes = 3;
}

TracesTab::TracesTab (ISpectrumDisplaySettings& settingsToEdit, std::function<void()>& coloursChangeCallback,
                      SpectrumAnalyzer* analyser, OscilloscopeView* scope)
    : settings (settingsToEdit), onTraceColoursChange (&coloursChangeCallback)
{
    using namespace PreferenceRows;
    IColorSettings& colours = settings;

    // Taken before a swatch can change anything, as these are the colours Cancel returns to.
    for (int i = 0; i < numRows; ++i)
        savedColours[(size_t) i] = (colours.*colourRows[i].get)();

    initHeading (*this, coloursHeading, "Colours");

    for (int i = 0; i < numRows; ++i)
    {
        auto& swatch = swatches[(size_t) i];
        swatch.colour = savedColours[(size_t) i];
        // The index is captured by value, since the loop variable is gone by the time a colour is
        // picked.
        swatch.onColourChange = [this, i] (juce::Colour c)
        {
            setRowColour (i, c);
            coloursChanged();
        };
        addAndMakeVisible (swatch);
    }

    for (int i = 0; i < numRows; ++i)
        initRowLabel (*this, rowLabels[(size_t) i], colourRows[i].label);

    initHeading (*this, stackingHeading, "Stacking");

    if (analyser != nullptr)
    {
        curveOrderPanel = std::make_unique<CurveOrderPanel> (analyser, scope);
        addAndMakeVisible (*curveOrderPanel); // becoming visible reads the analyser's order
    }
}

TracesTab::~TracesTab() = default;

void TracesTab::setRowColour (int row, juce::Colour colour)
{
    IColorSettings& colours = settings;
    (colours.*colourRows[row].set) (colour);
}

void TracesTab::coloursChanged()
{
    if (onTraceColoursChange != nullptr && *onTraceColoursChange)
        (*onTraceColoursChange)();
}

void TracesTab::refreshSwatches()
{
    const IColorSettings& colours = settings;
    for (int i = 0; i < numRows; ++i)
    {
        // The swatch's field is assigned directly, so the repaint has to be requested.
        swatches[(size_t) i].colour = (colours.*colourRows[i].get)();
        swatches[(size_t) i].repaint();
    }
}

//==============================================================================
void TracesTab::applyThemeColours()
{
    for (auto& label : rowLabels)
        PreferenceRows::styleRowLabel (label);
    PreferenceRows::styleHeading (coloursHeading);
    PreferenceRows::styleHeading (stackingHeading);
    // Colours are stored per theme, so a theme change can mean other trace colours; the swatches
    // are read again.
    refreshSwatches();
}

void TracesTab::revertChanges()
{
    for (int i = 0; i < numRows; ++i)
        setRowColour (i, savedColours[(size_t) i]);
    refreshSwatches();
    // Called once after all four rows, so the receiver does not see a half-restored set.
    coloursChanged();
}

void TracesTab::resetToDefaults()
{
    if (auto file = AppSettings::open())
    {
        // Removes 3 x 4 = 12 keys and then saves once. If the settings cannot be opened this step
        // is skipped, but the live colours below are still reset.
        for (int theme = 0; theme < numThemes; ++theme)
            for (const auto& row : colourRows)
                file->removeValue (AppSettings::themeColourKey (row.storedName, theme));
        file.save();
    }

    for (int i = 0; i < numRows; ++i)
        setRowColour (i, *colourRows[i].themeDefault);
    refreshSwatches();
    coloursChanged();

    if (curveOrderPanel != nullptr)
        curveOrderPanel->resetToDefault();
}

//==============================================================================
void TracesTab::resized()
{
    using namespace PreferenceRows;

    sections.clear();
    auto area = getLocalBounds();

    // Room for the heading and four colour rows.
    auto colours = addSection (area, 166);
    coloursHeading.setBounds (take (colours, rowHeight));
    const auto labelWidth = labelColumn (colours.getWidth());
    for (int i = 0; i < numRows; ++i)
        placeRow (colours, false, labelWidth, &rowLabels[(size_t) i], &swatches[(size_t) i]);

    take (area, 8);
    // No height is given here: the stacking card gets what is left of the page, less 38 at the
    // bottom.
    auto stacking = addSection (area.withTrimmedBottom (38));
    stackingHeading.setBounds (take (stacking, rowHeight));
    take (stacking, rowGap);
    if (curveOrderPanel != nullptr)
        curveOrderPanel->setBounds (stacking);
}

// Only the stacking order is reloaded here; the swatches take their colours from the analyser, not
// from the store.
void TracesTab::reloadStoredSettings()
{
    if (curveOrderPanel != nullptr)
        curveOrderPanel->reloadStoredOrder();
}
