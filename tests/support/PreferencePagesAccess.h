/*
 * Gives tests direct hold of the controls on each settings page and of the panel that contains the
 * pages, through one TestAccess specialisation per class. Page tests start from a page object;
 * panel tests can start from PreferencePanel, fetch a page from it and pass that to the page's own
 * specialisation. Most functions return auto&, which keeps the member's declared type and avoids a
 * copy, so whatever a test does happens to the real control. Nothing here saves or applies a
 * setting by itself.
 */
#pragma once

// The members of the settings pages and of the panel that tests reach. One definition each: the
// page tests, the panel tests and the round trips through the editor share them.
#include "preferences/KeysTab.h"
#include "preferences/LookTab.h"
#include "preferences/MetersTab.h"
#include "preferences/PreferencePanel.h"
#include "preferences/RefLinesTab.h"
#include "preferences/SpectrumTab.h"
#include "preferences/SystemTab.h"
#include "preferences/TracesTab.h"

// Where these are JUCE sliders, PrefsTest::drag moves them as a user would, with the start and end
// callbacks that a bare setValue does not send.
template <>
struct TestAccess<SpectrumTab>
{
    static auto& minDb (SpectrumTab& t) { return t.minDbSlider; }
    static auto& maxDb (SpectrumTab& t) { return t.maxDbSlider; }
    static auto& minHz (SpectrumTab& t) { return t.minHzSlider; }
    static auto& maxHz (SpectrumTab& t) { return t.maxHzSlider; }
    static auto& toNyquist (SpectrumTab& t) { return t.toNyquistToggle; }
    static auto& scale (SpectrumTab& t) { return t.frequencyScaleBox; }
    static auto& interpolation (SpectrumTab& t) { return t.interpolationToggle; }
    static auto& simplify (SpectrumTab& t) { return t.simplifyToggle; }
    static auto& transientLength (SpectrumTab& t) { return t.transientLengthSlider; }
};

template <>
struct TestAccess<TracesTab>
{
    static auto& swatches (TracesTab& t) { return t.swatches; }
    static auto& rowLabels (TracesTab& t) { return t.rowLabels; }
    static auto& coloursHeading (TracesTab& t) { return t.coloursHeading; }
    static auto& stackingHeading (TracesTab& t) { return t.stackingHeading; }
    // Borrowed from the page's smart pointer: null while the page holds no such panel, and not to
    // be kept after the page replaces it.
    static CurveOrderPanel* curveOrderPanel (TracesTab& t) { return t.curveOrderPanel.get(); }
    // Read-only, unlike the controls: a test may inspect the recorded sections but not alter them.
    static const auto& sections (const TracesTab& t) { return t.sections; }
};

template <>
struct TestAccess<RefLinesTab>
{
    // The page's own container, so its size follows rows being added or removed; take references
    // to single rows again after such a change.
    static auto& rows (RefLinesTab& t) { return t.rows; }
    static auto& addButton (RefLinesTab& t) { return t.addButton; }
    // std::tie builds a tuple of references, so returning it by value copies no heading. The tuple
    // is usable only while the page lives.
    static auto headings (RefLinesTab& t) { return std::tie (t.slopeHeading, t.anchorHeading, t.labelHeading); }
    static const auto& sections (const RefLinesTab& t) { return t.sections; }
};

// A choice on one of the boxes takes effect before the next line only if the change is notified
// synchronously, as PrefsTest::choose does.
template <>
struct TestAccess<LookTab>
{
    static auto& theme (LookTab& t) { return t.themeBox; }
    static auto& uiScale (LookTab& t) { return t.uiScaleBox; }
    static auto& textSize (LookTab& t) { return t.textSizeBox; }
    static auto& brightness (LookTab& t) { return t.brightnessSlider; }
    static auto& fill (LookTab& t) { return t.fillBox; }
    static auto& tooltip (LookTab& t) { return t.tooltipToggle; }
    static auto& bandHints (LookTab& t) { return t.bandHintsToggle; }
    static auto& piano (LookTab& t) { return t.pianoToggle; }
    static auto& splitScope (LookTab& t) { return t.splitScopeToggle; }
    static auto& dbCursor (LookTab& t) { return t.dbCursorToggle; }
    static auto& splitSpectrum (LookTab& t) { return t.splitSpectrumToggle; }
};

// The two ends of the scale are separate controls, so a test can move one and check what becomes
// of the other.
template <>
struct TestAccess<MetersTab>
{
    static auto& scaleMin (MetersTab& t) { return t.scaleMinSlider; }
    static auto& scaleMax (MetersTab& t) { return t.scaleMaxSlider; }
    static auto& target (MetersTab& t) { return t.targetSlider; }
    static auto& mode (MetersTab& t) { return t.goniometerModeBox; }
    static auto& resetOnPlay (MetersTab& t) { return t.resetOnPlayToggle; }
};

template <>
struct TestAccess<SystemTab>
{
    static auto& analytics (SystemTab& t) { return t.analyticsBox; }
    static auto& highDpi (SystemTab& t) { return t.highDpiBox; }
    static auto& renderer (SystemTab& t) { return t.rendererBox; }
};

// Rows are addressed by number with no range check, and the same number selects the button, the
// label and the code of one row.
template <>
struct TestAccess<KeysTab>
{
    static auto& button (KeysTab& t, int row) { return t.rows[row].keyButton; }
    static auto& label (KeysTab& t, int row) { return t.rows[row].label; }
    static auto& shortcuts (KeysTab& t) { return t.shortcutsBox; }
    // Returned by value, as is code(): ask again after a key press, since an earlier result does
    // not change.
    static int captureIndex (KeysTab& t) { return t.captureIndex; }
    static int code (KeysTab& t, int row) { return t.codes[row]; }
    static auto& listContent (KeysTab& t) { return t.listContent; }
};

template <>
struct TestAccess<PreferencePanel>
{
    // The slot holds a pointer that is followed without a check, so i must be in range and the
    // button already created. The save, cancel and reset buttons below are likewise dereferenced.
    static auto& tabButton (PreferencePanel& p, int i) { return *p.tabButtons[(size_t) i]; }
    static auto& saveButton (PreferencePanel& p) { return *p.saveButton; }
    static auto& cancelButton (PreferencePanel& p) { return *p.cancelButton; }
    static auto& resetButton (PreferencePanel& p) { return *p.resetButton; }
    // Gives the page as its PreferenceTab base, which suits checks that run over pages by index;
    // the functions below keep each page member's own type, which the page specialisations need.
    static PreferenceTab& tab (PreferencePanel& p, int i) { return *p.tabs[(size_t) i]; }
    static int selectedTab (PreferencePanel& p) { return p.selectedTab; }
    static auto& keysTab (PreferencePanel& p) { return p.keysTab; }
    static auto& spectrumTab (PreferencePanel& p) { return p.spectrumTab; }
    static auto& tracesTab (PreferencePanel& p) { return p.tracesTab; }
    static auto& refLinesTab (PreferencePanel& p) { return p.refLinesTab; }
    static auto& lookTab (PreferencePanel& p) { return p.lookTab; }
    static auto& metersTab (PreferencePanel& p) { return p.metersTab; }
    static auto& systemTab (PreferencePanel& p) { return p.systemTab; }
};
