#pragma once

#include "preferences/ColourSwatch.h"
#include "preferences/CurveOrderPanel.h"
#include "preferences/PreferenceTab.h"

#include <array>
#include <functional>
#include <memory>

struct ISpectrumDisplaySettings;
class SpectrumAnalyzer;
class OscilloscopeView;

/**
    The "Traces" page: the four trace colours of the analyser, changed live (stored by the panel's
    Save or Reset), and the stacking list of the curves, which stores each change at once. Cancel
    puts the opening colours back; the stacking stays. Message thread.
*/
class TracesTab : public PreferenceTab
{
public:
    /** analyser null: no stacking list. scope null: the list edits the analyser's order only. */
    TracesTab (ISpectrumDisplaySettings& settings, std::function<void()>& onTraceColoursChange,
               SpectrumAnalyzer* analyser, OscilloscopeView* scope);
    ~TracesTab() override;

    void applyThemeColours() override;
    void revertChanges() override;
    /** Removes the stored colours of all three themes at once, applies the current theme's
        accents and stores the default stacking. */
    void resetToDefaults() override;
    void reloadStoredSettings() override;
    void resized() override;

    /** The chips show the analyser's colours. */
    void refreshSwatches();

    static constexpr int numRows = 4; // primary, secondary, reference primary, reference secondary

private:
    friend struct TestAccess<TracesTab>;

    void setRowColour (int row, juce::Colour colour);
    void coloursChanged();

    ISpectrumDisplaySettings& settings;
    std::function<void()>* onTraceColoursChange;
    std::array<juce::Colour, numRows> savedColours;
    juce::Label coloursHeading;
    std::array<ColourSwatch, numRows> swatches;
    std::array<juce::Label, numRows> rowLabels;
    juce::Label stackingHeading;
    std::unique_ptr<CurveOrderPanel> curveOrderPanel; // declared last: destroyed first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TracesTab)
};
