// Round trips through the settings panel as the editor opens it: a setting changed with its page's
// own control, then Save, Cancel, Reset, or Reset followed by Cancel; then the live value on the
// editor's views, the settings file and what the editor's handlers were given.
#include "preferences/PreferencePanel.h"
#include "services/AnalyzerSettings.h"
#include "services/AppSettings.h"
#include "support/EditorFixture.h"
#include "support/OscilloscopeAccess.h"
#include "support/PreferencePagesAccess.h"
#include "support/PreferenceTabAccess.h"
#include "support/PumpUntil.h"
#include "support/SpectrumAnalyzerAccess.h"
#include "support/WaterfallAccess.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace
{
    using Panel = TestAccess<PreferencePanel>;
    namespace K = AppSettings::Keys;
    namespace AK = AppSettings::AnalyzerKeys;

    // What the user presses after making a change. A plain reset leaves the panel open; the other
    // three close it.
    enum class Ending { save, cancel, reset, resetThenCancel };

    // The text becomes part of the test names, where googletest accepts letters, digits and
    // underscores only, so it must contain no spaces.
    const char* endingName (Ending e)
    {
        switch (e)
        {
            case Ending::save: return "Save";
            case Ending::cancel: return "Cancel";
            case Ending::reset: return "Reset";
            case Ending::resetThenCancel: return "ResetThenCancel";
        }
        // Reached only by a value outside the enum. The switch has no default, which lets the
        // compiler warn when an ending is added without a name.
        return "";
    }

    // Opening values unlike the defaults, so that Cancel, Reset and a change each leave their own mark.
    constexpr juce::uint32 openingMid[3] = { 0xff405060, 0xff415161, 0xff425262 };
    // Row 3 serves as index into the key page's buttons, the stored remap keys and the editor's
    // key codes. Its default is 'G', the seed 'K' and the changed value 'Q', so all three outcomes
    // can be told apart.
    constexpr int ghostRow = 3, seededGhostKey = 'K';

    // Writes the state the round trips start from. The cancel values in the settings table and the
    // expected values in expectAsAtOpening() repeat these numbers, so a change here has to be made
    // there too.
    void seedOpeningSettings (juce::PropertiesFile& f)
    {
        // A bare 0 would also match the setValue() overload that takes an XmlElement pointer, and
        // be preferred as a null pointer. The explicit var keeps it a number.
        f.setValue (K::uiTheme, juce::var (0));
        f.setValue (K::textScale, 1.15);
        f.setValue (K::uiScale, 1.25);
        f.setValue (K::displayBrightness, 0.8);
        f.setValue (K::bandHints, true);
        f.setValue (K::pianoKeyboard, false);
        f.setValue (K::splitView, false);
        f.setValue (K::splitSpectrum, false);
        f.setValue (K::scopeDbCursor, false);
        f.setValue (K::highDpiSpectrum, true);
        f.setValue (K::softwareRenderer, false);
        f.setValue (K::keyboardShortcutsEnabled, true);
        f.setValue (K::lufsScaleMin, -18.0);
        f.setValue (K::lufsScaleMax, 0.0);
        f.setValue (K::lufsTarget, -10.0);
        f.setValue (K::lufsResetOnPlay, false);
        f.setValue (K::goniometerMode, juce::var (0));
        // The kinds are listed in drawing order. The stacking list on the page shows the first
        // three the other way round, so it opens as 0, 1, 2 from top to bottom.
        f.setValue (K::curveDrawOrder, "2,1,0,3,4");
        f.setValue (K::keyRemap (ghostRow), seededGhostKey);

        f.setValue (AK::minDb, -80.0);
        f.setValue (AK::maxDb, 0.0);
        f.setValue (AK::minFreq, 30.0);
        f.setValue (AK::maxFreq, 15000.0);
        f.setValue (AK::followNyquist, false);
        f.setValue (AK::fillMode, 1);
        f.setValue (AK::showTooltip, false);
        f.setValue (AK::interpolation, false);
        f.setValue (AK::curveSimplify, false);
        f.setValue (AK::frequencyScale, juce::var (0));
        // Colours are stored per theme. Adding the theme number makes each one slightly different,
        // for example 0xff605040, 0xff605041 and 0xff605042 for the side colour, so a value read
        // from the wrong theme's key is noticed.
        for (int theme = 0; theme < 3; ++theme)
        {
            const auto t = (juce::uint32) theme;
            f.setValue (AppSettings::themeColourKey (AK::midColour, theme), AppSettings::toStoredColour (juce::Colour (openingMid[theme])));
            f.setValue (AppSettings::themeColourKey (AK::sideColour, theme), AppSettings::toStoredColour (juce::Colour (0xff605040 + t)));
            f.setValue (AppSettings::themeColourKey (AK::refMidColour, theme), AppSettings::toStoredColour (juce::Colour (0xff203040 + t)));
            f.setValue (AppSettings::themeColourKey (AK::refSideColour, theme), AppSettings::toStoredColour (juce::Colour (0xff302010 + t)));
        }
        // One guideline at the start. The table expects two after an addition and four after a
        // reset, so the count alone tells the endings apart.
        f.setValue (AK::refLineCount, 1);
        f.setValue (AK::refLine (0, "Enabled"), true);
        f.setValue (AK::refLine (0, "Slope"), -2.0);
        f.setValue (AK::refLine (0, "AnchorDb"), -20.0);
        f.setValue (AK::refLine (0, "Colour"), AppSettings::toStoredColour (juce::Colour (0xff00ff00)));
        f.setValue (AK::refLine (0, "Label"), "Mine");
    }

    // Opens the settings anew on each call, so two results are independent snapshots that can be
    // compared later. If the settings cannot be opened, the result is an empty array.
    juce::StringPairArray storedSettings()
    {
        auto file = AppSettings::open();
        return file ? file->getAllProperties() : juce::StringPairArray();
    }

    // Gives {2, 1, 0} as "2,1,0", the form in which the curve order is stored, so live and stored
    // orders can be compared as text.
    juce::String joined (const std::vector<int>& kinds)
    {
        juce::StringArray parts;
        for (auto k : kinds)
            parts.add (juce::String (k));
        return parts.joinIntoString (",");
    }

    /** The editor with its settings panel open, every handler of the panel observed on its way to
        the editor: the number of calls and the last arguments of each. */
    struct OpenPanel
    {
        // Only the arguments of the latest call are kept. A test that needs the whole sequence
        // cannot get it from here.
        struct Calls
        {
            int count = 0;
            std::vector<double> args;
        };

        // The order matters. Both seeds are written before the editor opens, because it takes its
        // settings over then, and alsoSeed comes second so that it can override the common values.
        // The snapshot is taken before the panel opens, so anything the panel wrote merely by
        // opening would count as a difference. The handlers are wrapped last, once the panel
        // exists and carries the editor's own. If no panel appears, the pointer stays null and the
        // test has to assert on it.
        explicit OpenPanel (const std::function<void (juce::PropertiesFile&)>& alsoSeed = {})
        {
            EditorFixture::seedSettings (seedOpeningSettings);
            if (alsoSeed)
                EditorFixture::seedSettings (alsoSeed);
            editor = &fixture.openEditor();
            pumpPendingMessages();
            atOpening = storedSettings();

            panel = fixture.openPreferences();
            if (panel == nullptr)
                return;

            observe ("onTraceColoursChange", panel->onTraceColoursChange);
            observe ("onUiScaleChange", panel->onUiScaleChange);
            observe ("onTextScaleChange", panel->onTextScaleChange);
            observe ("onHighDpiSpectrumChange", panel->onHighDpiSpectrumChange);
            observe ("onRendererChange", panel->onRendererChange);
            observe ("onFollowNyquistChange", panel->onFollowNyquistChange);
            observe ("onBandHintsChange", panel->onBandHintsChange);
            observe ("onPianoKeyboardChange", panel->onPianoKeyboardChange);
            observe ("onLufsScaleChange", panel->onLufsScaleChange);
            observe ("onLufsTargetChange", panel->onLufsTargetChange);
            observe ("onResetOnPlayChange", panel->onResetOnPlayChange);
            auto gonio = panel->onGoniometerModeChange;
            // Wrapped by hand so that the mode is noted as its integer value, the number the
            // handler columns of the table contain.
            panel->onGoniometerModeChange = [this, gonio] (GoniometerMode mode)
            {
                note ("onGoniometerModeChange", { (double) static_cast<int> (mode) });
                if (gonio)
                    gonio (mode);
            };
        }

        // Replaces a handler of the panel with one that notes the call and passes it on, so the
        // editor still reacts as usual. The new handler captures this, so an OpenPanel must stay
        // where it was built and must not be copied or moved.
        template <typename... Args>
        void observe (const char* name, std::function<void (Args...)>& handler)
        {
            // A copy, not a reference: handler is overwritten on the next line, and a wrapper
            // calling it through a reference would call itself without end.
            auto editorsHandler = handler;
            handler = [this, name, editorsHandler] (Args... args)
            {
                // Every argument becomes a double, so a flag is noted as 1 or 0 and the LUFS scale
                // as a pair such as {-24, 0}.
                note (name, { (double) args... });
                if (editorsHandler)
                    editorsHandler (args...);
            };
        }

        void note (const char* name, std::vector<double> args)
        {
            // Creates the entry with a count of 0 on the first call, so handlers need no
            // registration.
            auto& c = calls[name];
            ++c.count;
            c.args = std::move (args);
        }

        /** The page's pill, then the page's mouse as far as its drag-end logic can tell. */
        PrefsTest::MouseSeam& showPage (int index)
        {
            // The pill is clicked on each call, even if the page is already in front. The seam
            // below is replaced only when the page changes, so a reference returned earlier holds
            // until another page is shown.
            PrefsTest::click (Panel::tabButton (*panel, index));
            if (mouse == nullptr || mousePage != index)
            {
                mouse = std::make_unique<PrefsTest::MouseSeam> (Panel::tab (*panel, index));
                mousePage = index;
            }
            return *mouse;
        }

        // Presses the buttons that finish a test. After any ending that closes the panel, probes
        // must reach their values through the editor, since panel is then null.
        void end (Ending ending)
        {
            const auto pressCloses = [this] (juce::Button& pill)
            {
                PrefsTest::click (pill);
                // Closing finishes on the message loop and not inside the click, so messages are
                // pumped until the editor no longer has a settings panel. The pill itself is not
                // touched after the click.
                return pumpUntil ([this] { return EditorAccess::overlays (*editor).preferences() == nullptr; });
            };

            switch (ending)
            {
                case Ending::save: EXPECT_TRUE (pressCloses (Panel::saveButton (*panel))); break;
                case Ending::cancel: EXPECT_TRUE (pressCloses (Panel::cancelButton (*panel))); break;
                // The panel stays open, so there is nothing to wait for, and the values are read
                // with the panel still showing.
                case Ending::reset: PrefsTest::click (Panel::resetButton (*panel)); break;
                case Ending::resetThenCancel:
                    PrefsTest::click (Panel::resetButton (*panel));
                    EXPECT_TRUE (pressCloses (Panel::cancelButton (*panel)));
                    break;
            }
            // The panel object is gone by now. Clearing the pointer keeps later code from using
            // it.
            if (ending != Ending::reset)
                panel = nullptr;
        }

        auto& spectrum() { return EditorAccess::spectrum (*editor); }
        auto& scope() { return EditorAccess::oscilloscope (*editor); }
        auto& lufs() { return EditorAccess::sideColumn (*editor).lufsPanel(); }

        // Declared first and so destroyed last, after the editor in the fixture, because the theme
        // and text scale are global and the editor changes them. The mouse seam further down goes
        // before the fixture that owns the page it was made for.
        ScopedPalette palette;
        EditorFixture fixture;
        ZandrelAudioProcessorEditor* editor = nullptr;
        PreferencePanel* panel = nullptr;
        juce::StringPairArray atOpening;
        std::map<juce::String, Calls> calls;
        std::unique_ptr<PrefsTest::MouseSeam> mouse;
        // No page yet, so the first showPage() creates a seam whatever index it is given.
        int mousePage = -1;
    };

    using Probe = std::function<juce::var (OpenPanel&)>;

    // The key is captured by value because the probe outlives this call. The file is read when the
    // probe runs, after the ending, and not when the table is built.
    Probe storedKey (juce::String key)
    {
        return [key] (OpenPanel&) { return PrefsTest::storedValue (key); };
    }

    // Like storedKey(), but for colours, returned as the unsigned ARGB value in a double. As a
    // signed 32-bit number 0xff123456 is -15584170, while getARGB() gives 4279383126, and the
    // table compares the latter. A double holds any 32-bit number exactly.
    Probe storedColourKey (juce::String key)
    {
        return [key] (OpenPanel&) -> juce::var
        {
            const auto v = PrefsTest::storedValue (key);
            // A missing key stays void instead of turning into colour 0, because the reset outcome
            // expects precisely that the key is gone.
            if (v.isVoid())
                return {};
            return (double) AppSettings::fromStoredColour ((int) v).getARGB();
        };
    }

    /** The theme whose background the spectrum paints, -1 for none: the editor re-themed its views. */
    int themeOfSpectrumBackground (OpenPanel& p)
    {
        // Read before the loop below starts switching themes, so that it is the colour the editor
        // left there.
        const auto shown = TestAccess<SpectrumAnalyzer>::style (p.spectrum()).backgroundColour;
        // Trying the themes changes the global palette. This puts it back on return, so probing
        // does not disturb the live values checked afterwards.
        ScopedPalette restore;
        for (int theme = 0; theme < 3; ++theme)
        {
            ThemePalette::setTheme (theme);
            if (ThemePalette::background == shown)
                return theme;
        }
        return -1;
    }

    /** What each ending leaves: the live value, the stored one (void: no key) and the view the
        editor's handler drives (void: nothing to look at beyond the live value). */
    struct Outcome
    {
        // The values are untyped vars, so one table can hold numbers, flags and texts. A void
        // expectation for stored is a real check: the key must be absent.
        juce::var live, stored, effect;
    };

    /** A setting, its page, the change the user makes there, where to look, and what each ending
        gives. Reset then Cancel gives what Cancel gives: the Reset is undone in the file and live. */
    struct Setting
    {
        // Goes into the test name together with the ending, so it has to be unique in the table
        // and consist of letters and digits.
        const char* name;
        // Index of the pill and its page: 0 spectrum, 1 traces, 2 guidelines, 3 look, 4 meters, 5
        // system, 6 keys.
        int page;
        // Runs with the page already shown. Sliders need the mouse seam so that the page sees a
        // complete drag; clicks and choices ignore it.
        std::function<void (OpenPanel&, PrefsTest::MouseSeam&)> change;
        Probe live, stored, effect;
        Outcome onSave, onCancel, onReset;
        const char* handler = nullptr; // the panel callback the change goes through, if any
        // Expected arguments of the handler's last call up to that ending. Reset followed by
        // Cancel is compared with the cancel list.
        std::vector<double> handlerAfterSave {}, handlerAfterCancel {}, handlerAfterReset {};
    };

    using S = TestAccess<SpectrumTab>;
    using L = TestAccess<LookTab>;
    using M = TestAccess<MetersTab>;
    using Sys = TestAccess<SystemTab>;
    // A default var is void. In the stored column it means that no key may exist, in the view
    // column that there is nothing to look at.
    const juce::var none;

    // Builds the table of settings that the round trips run through. Supporting a new setting
    // means adding a row with its page, change, probes and three outcomes; roundTrips() then
    // combines it with all four endings. Values that differ between Save, Cancel and Reset make
    // the strongest row.
    std::vector<Setting> settings()
    {
        // MinDb shows how to read a row. The file starts at -80 and the drag passes -85 and -95 on
        // its way to -100. Save leaves -100 both live and stored, Cancel gives -80 again and Reset
        // the default -90. LufsScale uses its view column for the other end of the scale: dragging
        // the minimum to -24 leaves the maximum at 0, and Reset gives -15 and 2.
        return {
            { "MinDb", 0, [] (OpenPanel& p, PrefsTest::MouseSeam& m) { PrefsTest::drag (m, S::minDb (Panel::spectrumTab (*p.panel)), { -85, -95, -100 }); },
              [] (OpenPanel& p) { return (double) p.spectrum().getMinDb(); }, storedKey (AK::minDb), nullptr,
              { -100.0, -100.0, none }, { -80.0, -80.0, none }, { -90.0, -90.0, none } },
            { "MaxDb", 0, [] (OpenPanel& p, PrefsTest::MouseSeam& m) { PrefsTest::drag (m, S::maxDb (Panel::spectrumTab (*p.panel)), { 2, 6 }); },
              [] (OpenPanel& p) { return (double) p.spectrum().getMaxDb(); }, storedKey (AK::maxDb), nullptr,
              { 6.0, 6.0, none }, { 0.0, 0.0, none }, { 3.0, 3.0, none } },
            { "MinHz", 0, [] (OpenPanel& p, PrefsTest::MouseSeam& m) { PrefsTest::drag (m, S::minHz (Panel::spectrumTab (*p.panel)), { 40, 50 }); },
              [] (OpenPanel& p) { return (double) p.spectrum().getMinFrequency(); }, storedKey (AK::minFreq), nullptr,
              { 50.0, 50.0, none }, { 30.0, 30.0, none }, { 20.0, 20.0, none } },
            { "MaxHz", 0, [] (OpenPanel& p, PrefsTest::MouseSeam& m) { PrefsTest::drag (m, S::maxHz (Panel::spectrumTab (*p.panel)), { 13000, 12000 }); },
              [] (OpenPanel& p) { return (double) p.spectrum().getMaxFrequency(); }, storedKey (AK::maxFreq), nullptr,
              { 12000.0, 12000.0, none }, { 15000.0, 15000.0, none }, { 20000.0, 20000.0, none } },
            { "ToNyquist", 0, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::click (S::toNyquist (Panel::spectrumTab (*p.panel))); },
              [] (OpenPanel& p) { return p.spectrum().isFollowNyquist(); }, storedKey (AK::followNyquist),
              [] (OpenPanel& p) { return WaterfallAccess::followsNyquist (EditorAccess::waterfall (*p.editor)); },
              { true, true, true }, { false, false, false }, { true, true, true },
              "onFollowNyquistChange", { 1 }, { 0 }, { 1 } },
            { "FrequencyScale", 0, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::choose (S::scale (Panel::spectrumTab (*p.panel)), 2); },
              [] (OpenPanel& p) { return p.spectrum().getFrequencyScale(); }, storedKey (AK::frequencyScale), nullptr,
              { 1, 1, none }, { 0, 0, none }, { 0, 0, none } },
            { "Interpolation", 0, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::click (S::interpolation (Panel::spectrumTab (*p.panel))); },
              [] (OpenPanel& p) { return p.spectrum().isInterpolation(); }, storedKey (AK::interpolation), nullptr,
              { true, true, none }, { false, false, none }, { false, false, none } },
            { "Simplification", 0, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::click (S::simplify (Panel::spectrumTab (*p.panel))); },
              [] (OpenPanel& p) { return p.spectrum().isCurveSimplify(); }, storedKey (AK::curveSimplify), nullptr,
              { true, true, none }, { false, false, none }, { false, false, none } },
            // A processor parameter: it lives in the plug-in state, never in the settings file.
            { "TransientLength", 0, [] (OpenPanel& p, PrefsTest::MouseSeam& m) { PrefsTest::drag (m, S::transientLength (Panel::spectrumTab (*p.panel)), { 3.0, 5.0 }); },
              [] (OpenPanel& p) { return (double) p.fixture.processor->parameters.getRawParameterValue ("transientLength")->load(); },
              storedKey ("transientLength"), nullptr,
              { 5.0, none, none }, { 1.0, none, none }, { 2.0, none, none } },

            { "TraceColour", 1, [] (OpenPanel& p, PrefsTest::MouseSeam&)
              { EXPECT_TRUE (PrefsTest::pickColour (TestAccess<TracesTab>::swatches (Panel::tracesTab (*p.panel))[0],
                                                    EditorAccess::contentRoot (*p.editor), juce::Colour (0xff123456))); },
              [] (OpenPanel& p) { return (double) p.spectrum().getMidColour().getARGB(); },
              storedColourKey (AppSettings::themeColourKey (AK::midColour, 0)),
              [] (OpenPanel& p) { return (double) TestAccess<OscilloscopeView>::settings (p.scope()).colours.primary.getARGB(); },
              // Reset: the Balanced theme's own green, every colour key gone.
              { (double) 0xff123456, (double) 0xff123456, (double) 0xff123456 },
              { (double) openingMid[0], (double) openingMid[0], (double) openingMid[0] },
              { (double) 0xff45b97c, none, (double) 0xff45b97c } },
            // Not reverted: the stacking list stores each release at once.
            { "CurveOrder", 1, [] (OpenPanel& p, PrefsTest::MouseSeam&)
              {
                  auto* list = TestAccess<TracesTab>::curveOrderPanel (Panel::tracesTab (*p.panel));
                  // ASSERT_NE returns from this lambda only. The test body goes on with its own
                  // checks, which then fail as well.
                  ASSERT_NE (list, nullptr);
                  // Takes the top row and drops it 20 px lower, one place down. The list shows the
                  // last drawn curve on top, so the opening order 2,1,0 reads 0,1,2 from the top.
                  // The move makes it 1,0,2, stored as 2,0,1,3,4. The two remaining kinds keep
                  // their places at the end.
                  list->mouseDown (UiTest::mouseEvent (*list, 40.0f, 24.0f, juce::ModifierKeys::leftButtonModifier));
                  list->mouseDrag (UiTest::mouseEvent (*list, 40.0f, 44.0f, juce::ModifierKeys::leftButtonModifier));
                  list->mouseUp (UiTest::mouseEvent (*list, 40.0f, 44.0f));
              },
              [] (OpenPanel& p) { return joined (p.spectrum().getCurveDrawOrder().order); }, storedKey (K::curveDrawOrder),
              [] (OpenPanel& p) { return joined (TestAccess<OscilloscopeView>::traceOrder (p.scope())); },
              { "2,0,1,3,4", "2,0,1,3,4", "2,0,1" }, { "2,0,1,3,4", "2,0,1,3,4", "2,0,1" }, { "1,2,0,3,4", "1,2,0,3,4", "1,2,0" } },

            { "GuidelineEdit", 2, [] (OpenPanel& p, PrefsTest::MouseSeam& m)
              {
                  auto& row = TestAccess<RefLinesTab>::rows (Panel::refLinesTab (*p.panel))[0];
                  PrefsTest::drag (m, row.slopeSlider, { 1.0, 4.5 });
                  // Selects the old text first, so the insertion replaces "Mine" instead of adding
                  // to it.
                  row.labelEditor.selectAll();
                  row.labelEditor.insertTextAtCaret ("Edited");
                  // The label reaches the spectrum through the message loop, not inside the
                  // insertion. Waiting here makes sure the edit has arrived before the test goes
                  // on to press Save, Cancel or Reset.
                  EXPECT_TRUE (pumpUntil ([&] { return p.spectrum().getLabel (0) == "Edited"; }));
              },
              [] (OpenPanel& p) { return (double) p.spectrum().getSlope (0); }, storedKey (AK::refLine (0, "Slope")),
              [] (OpenPanel& p) { return p.spectrum().getLabel (0); },
              { 4.5, 4.5, "Edited" }, { -2.0, -2.0, "Mine" }, { 0.0, 0.0, "Flat" } },
            { "GuidelineAdd", 2, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::click (TestAccess<RefLinesTab>::addButton (Panel::refLinesTab (*p.panel))); },
              [] (OpenPanel& p) { return p.spectrum().getNumLines(); }, storedKey (AK::refLineCount), nullptr,
              { 2, 2, none }, { 1, 1, none }, { 4, 4, none } },

            { "Theme", 3, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::choose (L::theme (Panel::lookTab (*p.panel)), 3); },
              [] (OpenPanel&) { return ThemePalette::currentTheme; }, storedKey (K::uiTheme), themeOfSpectrumBackground,
              { 1, 1, 1 }, { 0, 0, 0 }, { 2, 2, 2 } },
            { "Fill", 3, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::choose (L::fill (Panel::lookTab (*p.panel)), 3); },
              [] (OpenPanel& p) { return p.spectrum().getFillMode(); }, storedKey (AK::fillMode), nullptr,
              { 2, 2, none }, { 1, 1, none }, { 0, 0, none } },
            { "Tooltip", 3, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::click (L::tooltip (Panel::lookTab (*p.panel))); },
              [] (OpenPanel& p) { return p.spectrum().isShowTooltip(); }, storedKey (AK::showTooltip), nullptr,
              { true, true, none }, { false, false, none }, { true, true, none } },
            { "SplitScope", 3, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::click (L::splitScope (Panel::lookTab (*p.panel))); },
              [] (OpenPanel& p) { return p.scope().isSplitView(); }, storedKey (K::splitView), nullptr,
              { true, true, none }, { false, false, none }, { false, false, none } },
            { "SplitSpectrum", 3, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::click (L::splitSpectrum (Panel::lookTab (*p.panel))); },
              [] (OpenPanel& p) { return p.spectrum().isSplitSpectrum(); }, storedKey (K::splitSpectrum), nullptr,
              { true, true, none }, { false, false, none }, { false, false, none } },
            { "DbCursor", 3, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::click (L::dbCursor (Panel::lookTab (*p.panel))); },
              [] (OpenPanel& p) { return p.scope().isDbCursorEnabled(); }, storedKey (K::scopeDbCursor), nullptr,
              { true, true, none }, { false, false, none }, { true, true, none } },
            // Not reverted by Cancel: UI scale, text size, brightness, band hints, piano keys.
            { "UiScale", 3, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::choose (L::uiScale (Panel::lookTab (*p.panel)), 5); },
              [] (OpenPanel& p) { return (double) EditorAccess::uiScale (*p.editor); }, storedKey (K::uiScale),
              [] (OpenPanel& p) { return (double) EditorAccess::contentRoot (*p.editor).getTransform().mat00; },
              { 1.5, 1.5, 1.5 }, { 1.5, 1.5, 1.5 }, { 1.0, 1.0, 1.0 },
              "onUiScaleChange", { 1.5 }, { 1.5 }, { 1.0 } },
            { "TextSize", 3, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::choose (L::textSize (Panel::lookTab (*p.panel)), 3); },
              [] (OpenPanel&) { return (double) ThemePalette::textScale; }, storedKey (K::textScale),
              [] (OpenPanel& p) { return (double) EditorAccess::textScale (*p.editor); },
              { 1.3, 1.3, 1.3 }, { 1.3, 1.3, 1.3 }, { 1.0, 1.0, 1.0 },
              "onTextScaleChange", { 1.3 }, { 1.3 }, { 1.0 } },
            { "Brightness", 3, [] (OpenPanel& p, PrefsTest::MouseSeam& m) { PrefsTest::drag (m, L::brightness (Panel::lookTab (*p.panel)), { 1.2, 1.5 }); },
              [] (OpenPanel& p) { return (double) p.spectrum().getBrightness(); }, storedKey (K::displayBrightness),
              [] (OpenPanel& p) { return (double) p.scope().getBrightness(); },
              { 1.5, 1.5, 1.5 }, { 1.5, 1.5, 1.5 }, { 1.0, 1.0, 1.0 } },
            { "BandHints", 3, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::click (L::bandHints (Panel::lookTab (*p.panel))); },
              [] (OpenPanel& p) { return TestAccess<SpectrumAnalyzer>::style (p.spectrum()).bandHintsVisible; }, storedKey (K::bandHints), nullptr,
              { false, false, none }, { false, false, none }, { true, true, none },
              "onBandHintsChange", { 0 }, { 0 }, { 1 } },
            { "PianoKeys", 3, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::click (L::piano (Panel::lookTab (*p.panel))); },
              [] (OpenPanel& p) { return TestAccess<SpectrumAnalyzer>::style (p.spectrum()).pianoKeyboardVisible; }, storedKey (K::pianoKeyboard), nullptr,
              { true, true, none }, { true, true, none }, { false, false, none },
              "onPianoKeyboardChange", { 1 }, { 1 }, { 0 } },

            { "LufsScale", 4, [] (OpenPanel& p, PrefsTest::MouseSeam& m) { PrefsTest::drag (m, M::scaleMin (Panel::metersTab (*p.panel)), { -20, -24 }); },
              [] (OpenPanel& p) { return (double) p.lufs().getScaleMin(); }, storedKey (K::lufsScaleMin),
              [] (OpenPanel& p) { return (double) p.lufs().getScaleMax(); },
              { -24.0, -24.0, 0.0 }, { -18.0, -18.0, 0.0 }, { -15.0, -15.0, 2.0 },
              "onLufsScaleChange", { -24, 0 }, { -18, 0 }, { -15, 2 } },
            { "LufsTarget", 4, [] (OpenPanel& p, PrefsTest::MouseSeam& m) { PrefsTest::drag (m, M::target (Panel::metersTab (*p.panel)), { -15, -20 }); },
              [] (OpenPanel& p) { return (double) p.lufs().getTargetLufs(); }, storedKey (K::lufsTarget), nullptr,
              { -20.0, -20.0, none }, { -10.0, -10.0, none }, { -7.0, -7.0, none },
              "onLufsTargetChange", { -20 }, { -10 }, { -7 } },
            { "ResetOnPlay", 4, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::click (M::resetOnPlay (Panel::metersTab (*p.panel))); },
              [] (OpenPanel& p) { return p.fixture.processor->resetLoudnessOnPlay.load(); }, storedKey (K::lufsResetOnPlay), nullptr,
              { true, true, none }, { false, false, none }, { false, false, none },
              "onResetOnPlayChange", { 1 }, { 0 }, { 0 } },
            { "GoniometerDisplay", 4, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::choose (M::mode (Panel::metersTab (*p.panel)), 2); },
              [] (OpenPanel& p) { return static_cast<int> (EditorAccess::sideColumn (*p.editor).stereoPanel().getGoniometerMode()); },
              storedKey (K::goniometerMode), nullptr,
              { 1, 1, none }, { 0, 0, none }, { 0, 0, none },
              "onGoniometerModeChange", { 1 }, { 0 }, { 0 } },

            // Not reverted by Cancel. The usage sender reads the consent for every event.
            { "Analytics", 5, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::choose (Sys::analytics (Panel::systemTab (*p.panel)), 1); },
              [] (OpenPanel&) { return AppSettings::getAnalyticsConsent(); }, storedKey (K::analyticsConsent), nullptr,
              { false, false, none }, { false, false, none }, { false, false, none } },
            { "HighDpi", 5, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::choose (Sys::highDpi (Panel::systemTab (*p.panel)), 1); },
              [] (OpenPanel& p) { return TestAccess<SpectrumAnalyzer>::style (p.spectrum()).highDpiRendering; }, storedKey (K::highDpiSpectrum), nullptr,
              { false, false, none }, { false, false, none }, { true, true, none },
              "onHighDpiSpectrumChange", { 0 }, { 0 }, { 1 } },
            // The editor reads the stored choice (which has no engine to pick from on Linux).
            { "Renderer", 5, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::choose (Sys::renderer (Panel::systemTab (*p.panel)), 2); },
              [] (OpenPanel&) { return AppSettings::getSoftwareRenderer(); }, storedKey (K::softwareRenderer), nullptr,
              { true, true, none }, { true, true, none }, { false, false, none },
              "onRendererChange", { 1 }, { 1 }, { 0 } },

            { "KeyRemap", 6, [] (OpenPanel& p, PrefsTest::MouseSeam&)
              {
                  // Clicking the row's button starts the capture, which takes the next key press.
                  // Without the click the editor would handle 'q' as an ordinary key.
                  PrefsTest::click (TestAccess<KeysTab>::button (Panel::keysTab (*p.panel), ghostRow));
                  p.editor->keyPressed (juce::KeyPress ('q'), p.editor); // the editor hands it to the capture
                  // The lower-case press appears as "Q", and the code kept live and stored is that
                  // of the capital too.
                  EXPECT_EQ (TestAccess<KeysTab>::button (Panel::keysTab (*p.panel), ghostRow).getButtonText(), "Q");
              },
              [] (OpenPanel& p) { return EditorAccess::uiController (*p.editor).keyCodes[ghostRow]; }, storedKey (K::keyRemap (ghostRow)), nullptr,
              { (int) 'Q', (int) 'Q', none }, { seededGhostKey, seededGhostKey, none }, { (int) 'G', (int) 'G', none } },
            { "ShortcutsSwitch", 6, [] (OpenPanel& p, PrefsTest::MouseSeam&) { PrefsTest::choose (TestAccess<KeysTab>::shortcuts (Panel::keysTab (*p.panel)), 1); },
              [] (OpenPanel&) { return AppSettings::getKeyboardShortcutsEnabled(); }, storedKey (K::keyboardShortcutsEnabled), nullptr,
              { false, false, none }, { false, false, none }, { true, true, none } },
        };
    }

    /** Numbers and flags compared as numbers (the file holds text), everything else as text. */
    void expectValue (const juce::var& actual, const juce::var& expected, const char* what)
    {
        // Void means that nothing may be there. A key present with an empty or zero value still
        // fails.
        if (expected.isVoid())
        {
            EXPECT_TRUE (actual.isVoid()) << what << " is " << actual.toString();
            return;
        }
        // Checked before any conversion, since a void var converts to 0 and would pass for an
        // expected 0 or false.
        ASSERT_FALSE (actual.isVoid()) << what << " missing, expected " << expected.toString();
        // A true read back from the file arrives as the text "1", and an int may come back as text
        // too. Going through text and double makes "1", 1 and true equal.
        if (expected.isDouble() || expected.isInt() || expected.isBool())
        {
            // Text is admitted only if it is made of characters a number can have. Otherwise a
            // word would be read as 0 and match an expected 0 or false.
            const auto text = actual.toString().trim();
            ASSERT_TRUE (actual.isDouble() || actual.isInt() || actual.isBool() || text.containsOnly ("+-.0123456789e"))
                << what << " is " << text;
            // The tolerance absorbs settings that pass through a float on their way: 1.15 as a
            // float is not the same number as 1.15 as a double.
            EXPECT_NEAR ((double) text.getDoubleValue(), (double) expected, 1.0e-4) << what;
        }
        else
        {
            EXPECT_EQ (actual.toString(), expected.toString()) << what;
        }
    }

    // One test case. It holds its own copy of the setting, so it does not depend on the table that
    // settings() returned.
    struct RoundTrip
    {
        Setting setting;
        Ending ending;
    };

    // Crosses the table with the four endings: 33 settings give 132 tests, each of which opens an
    // editor of its own.
    std::vector<RoundTrip> roundTrips()
    {
        std::vector<RoundTrip> trips;
        for (const auto& s : settings())
            for (auto e : { Ending::save, Ending::cancel, Ending::reset, Ending::resetThenCancel })
                trips.push_back ({ s, e });
        return trips;
    }

    // Googletest finds this by argument lookup, so it has to stay in the namespace of RoundTrip.
    // Without it, a failure would print the parameter as raw bytes.
    void PrintTo (const RoundTrip& trip, std::ostream* out) { *out << trip.setting.name << " " << endingName (trip.ending); }

    struct PreferencePanelRoundTrip : ::testing::TestWithParam<RoundTrip> {};

    // Runs one setting through one ending: show its page, make the change, press the ending, then
    // compare the live value, the stored key, the view and the handler's last arguments.
    TEST_P (PreferencePanelRoundTrip, LiveStoredAndHandled)
    {
        const auto& [setting, ending] = GetParam();
        // A new editor over freshly seeded settings, so no test sees the changes of the one
        // before.
        OpenPanel p;
        ASSERT_NE (p.panel, nullptr);

        auto& mouse = p.showPage (setting.page);
        setting.change (p, mouse);
        p.end (ending);

        // Reset followed by Cancel falls into the last branch. UiScale shows why that is right: it
        // opens at 1.25, is set to 1.5, goes to 1.0 on Reset, and Cancel brings back 1.5, the
        // value before the Reset, because a plain Cancel does not undo a UI scale either.
        const auto& outcome = ending == Ending::save ? setting.onSave
                            : ending == Ending::reset ? setting.onReset : setting.onCancel;
        // The panel may be closed by now, so the probes read the editor's views, the processor,
        // global state or the file, but none of the panel's controls.
        expectValue (setting.live (p), outcome.live, "live");
        expectValue (setting.stored (p), outcome.stored, "stored");
        if (setting.effect)
            expectValue (setting.effect (p), outcome.effect, "view");

        if (setting.handler != nullptr)
        {
            const auto& wanted = ending == Ending::save ? setting.handlerAfterSave
                               : ending == Ending::reset ? setting.handlerAfterReset : setting.handlerAfterCancel;
            // Indexing creates an empty entry for a handler that was not called, and the count of
            // 0 is caught by the assertion below.
            const auto& calls = p.calls[setting.handler];
            ASSERT_GT (calls.count, 0) << setting.handler;
            // Has to stop the test on a mismatch, because the loop below indexes both lists by the
            // length of one.
            ASSERT_EQ (calls.args.size(), wanted.size()) << setting.handler;
            for (size_t i = 0; i < wanted.size(); ++i)
                EXPECT_NEAR (calls.args[i], wanted[i], 1.0e-4) << setting.handler << " " << i;
        }
    }

    // Names the tests after setting and ending, such as MinDbSave or ThemeResetThenCancel, so that
    // one case can be picked with a filter.
    INSTANTIATE_TEST_SUITE_P (EverySetting, PreferencePanelRoundTrip, ::testing::ValuesIn (roundTrips()),
                              [] (const ::testing::TestParamInfo<RoundTrip>& trip)
                              { return std::string (trip.param.setting.name) + endingName (trip.param.ending); });

    //==============================================================================
    /** Every key of the file as it was, and the live values that follow it. */
    void expectAsAtOpening (OpenPanel& p)
    {
        const auto now = storedSettings();
        // Walks the keys known at opening and finds those lost or changed. The texts are compared
        // exactly, so even a number written back in another form is reported.
        for (const auto& key : p.atOpening.getAllKeys())
        {
            EXPECT_TRUE (now.containsKey (key)) << key << " lost";
            EXPECT_EQ (now[key], p.atOpening[key]) << key;
        }
        // The opposite direction. A key that a Reset added and Cancel forgot to remove is not
        // among the old ones, so the first loop would miss it.
        for (const auto& key : now.getAllKeys())
            EXPECT_TRUE (p.atOpening.containsKey (key)) << key << " added: " << now[key];

        struct Live { const char* what; juce::var value, expected; };
        auto& spectrum = p.spectrum();
        const auto& style = TestAccess<SpectrumAnalyzer>::style (spectrum);
        // Zeroed first and as long as the full set of key commands, because getKeyCodes() receives
        // the bare array and fills it.
        int codes[AppSettings::numKeyCommands] {};
        EditorAccess::uiController (*p.editor).getKeyCodes (codes);
        // The probes run while this array is being filled, before the first comparison, so each
        // value is taken from the same state. Entry 4 of the key codes was not seeded and checks
        // that an untouched command still has its own key.
        const Live live[] = {
            { "theme", ThemePalette::currentTheme, 0 },
            { "spectrum background", themeOfSpectrumBackground (p), 0 },
            { "primary", (double) spectrum.getMidColour().getARGB(), (double) openingMid[0] },
            { "secondary", (double) spectrum.getSideColour().getARGB(), (double) 0xff605040 },
            { "reference P", (double) spectrum.getRefMidColour().getARGB(), (double) 0xff203040 },
            { "reference S", (double) spectrum.getRefSideColour().getARGB(), (double) 0xff302010 },
            { "scope primary", (double) TestAccess<OscilloscopeView>::settings (p.scope()).colours.primary.getARGB(), (double) openingMid[0] },
            { "curve order", joined (spectrum.getCurveDrawOrder().order), "2,1,0,3,4" },
            { "scope trace order", joined (TestAccess<OscilloscopeView>::traceOrder (p.scope())), "2,1,0" },
            { "ghost key", codes[ghostRow], seededGhostKey },
            { "freeze key", codes[4], (int) 'Z' },
            { "shortcuts", AppSettings::getKeyboardShortcutsEnabled(), false },
            { "ui scale", (double) EditorAccess::uiScale (*p.editor), 1.25 },
            { "text scale", (double) ThemePalette::textScale, 1.15 },
            { "editor text scale", (double) EditorAccess::textScale (*p.editor), 1.15 },
            { "brightness", (double) spectrum.getBrightness(), 0.8 },
            { "scope brightness", (double) p.scope().getBrightness(), 0.8 },
            { "band hints", style.bandHintsVisible, false },
            { "piano keys", style.pianoKeyboardVisible, true },
            { "high-DPI", style.highDpiRendering, false },
            { "min dB", (double) spectrum.getMinDb(), -80.0 },
            { "max Hz", (double) spectrum.getMaxFrequency(), 15000.0 },
            { "follows Nyquist", spectrum.isFollowNyquist(), false },
            { "waterfall follows Nyquist", WaterfallAccess::followsNyquist (EditorAccess::waterfall (*p.editor)), false },
            { "fill", spectrum.getFillMode(), 1 },
            { "guidelines", spectrum.getNumLines(), 1 },
            { "guideline label", spectrum.getLabel (0), "Mine" },
            { "split scope", p.scope().isSplitView(), false },
            { "dB cursor", p.scope().isDbCursorEnabled(), false },
            { "LUFS min", (double) p.lufs().getScaleMin(), -18.0 },
            { "LUFS target", (double) p.lufs().getTargetLufs(), -10.0 },
            { "goniometer", static_cast<int> (EditorAccess::sideColumn (*p.editor).stereoPanel().getGoniometerMode()), 0 },
        };
        for (const auto& l : live)
            expectValue (l.value, l.expected, l.what);
    }

    // Turns the switches away from what Reset gives: shortcuts, high-DPI and band hints off,
    // software renderer and piano keys on. Without this a Reset would change nothing there, and a
    // Cancel that failed to restore them would go unnoticed. The analytics key is missing from the
    // common seed and is added here so that it is compared as well.
    void seedMoreNonDefaults (juce::PropertiesFile& f)
    {
        f.setValue (K::keyboardShortcutsEnabled, false);
        f.setValue (K::highDpiSpectrum, false);
        f.setValue (K::softwareRenderer, true);
        f.setValue (K::bandHints, false);
        f.setValue (K::pianoKeyboard, true);
        f.setValue (K::analyticsConsent, false);
    }

    // No control is touched before the Reset, so whatever differs afterwards was caused by the
    // Reset and not undone by Cancel.
    TEST (PreferencePanelResetThenCancel, PutsBackEveryStoredKeyAndTheLiveValues)
    {
        OpenPanel p (seedMoreNonDefaults);
        ASSERT_NE (p.panel, nullptr);
        // Proves that the second seed arrived. If it had not, shortcuts would still be on from the
        // common seed.
        ASSERT_FALSE (AppSettings::getKeyboardShortcutsEnabled());

        p.end (Ending::resetThenCancel);
        expectAsAtOpening (p);
    }

    // Cancel has to return to the state before the first Reset. If a second Reset took a new
    // snapshot, Cancel would bring back the values set between the two.
    TEST (PreferencePanelResetThenCancel, TwoResetsWithChangesBetweenThemAreUndoneToo)
    {
        OpenPanel p (seedMoreNonDefaults);
        ASSERT_NE (p.panel, nullptr);

        // Pressed directly because the panel has to stay open for the changes that follow. The
        // second Reset comes from end() below.
        PrefsTest::click (Panel::resetButton (*p.panel));
        // This reference is good until showPage (6) replaces the seam, so the brightness drag has
        // to come before that.
        auto& look = p.showPage (3);
        PrefsTest::choose (L::uiScale (Panel::lookTab (*p.panel)), 6);
        PrefsTest::click (L::splitScope (Panel::lookTab (*p.panel)));
        PrefsTest::drag (look, L::brightness (Panel::lookTab (*p.panel)), { 0.3 });
        p.showPage (6);
        // Switches the shortcuts off and on again. The first Reset had turned them on, so they end
        // up on, unlike the opening state, and the key has been written twice in between.
        PrefsTest::choose (TestAccess<KeysTab>::shortcuts (Panel::keysTab (*p.panel)), 1);
        PrefsTest::choose (TestAccess<KeysTab>::shortcuts (Panel::keysTab (*p.panel)), 2);
        p.showPage (4);
        // Uses p.mouse because showPage (4) has just replaced the seam. The earlier reference
        // named look is no longer valid.
        PrefsTest::drag (*p.mouse, M::target (Panel::metersTab (*p.panel)), { -30 });

        p.end (Ending::resetThenCancel);
        // UI scale must be 1.25 again and brightness 0.8, not the 0.3 of the drag between the two
        // resets. A plain Cancel keeps such changes, but here they came after the Reset that is
        // being undone.
        expectAsAtOpening (p);
    }

    //==============================================================================
    /** A settings file with values no version of the panel writes: the panel opens with sane values
        and Save writes only valid ones. */
    struct BadInput
    {
        std::string name;
        // May be empty, in which case the panel opens with the common seed alone. OpenPanel tests
        // it before use.
        std::function<void (juce::PropertiesFile&)> seed;
        // The first runs with the panel open and may use its controls. The second runs after Save
        // has closed the panel, so it may use the editor and the file only.
        std::function<void (OpenPanel&)> whenShown, afterSave;
    };

    void PrintTo (const BadInput& row, std::ostream* out) { *out << row.name; }

    /** Every colour text the panel could meet that is no colour. */
    const std::pair<const char*, const char*> notColours[] = {
        { "Word", "banana" }, { "Empty", "" }, { "Hex", "#ff00ff" }, { "Fraction", "0.5" },
        { "Huge", "99999999999999999999" }, { "JustAbove32Bits", "4294967296" }, { "TrailingText", "-16777216px" },
    };

    // Builds the cases as data: a seed for the file, a check with the panel open and a check after
    // Save. The lambdas capture their texts and expected values by copy, because they run long
    // after this function has returned.
    std::vector<BadInput> badInputs()
    {
        std::vector<BadInput> rows;
        // The common seed opens theme 0, so that theme's default is the colour a rejected text has
        // to fall back to.
        const auto darkGreen = AppSettings::defaultTraceColours (0)[0];

        // Each text is tried as a trace colour and as a guideline colour. Two of them are near
        // misses: 4294967296 is 2 to the power of 32, the first number too large for 32 bits, and
        // "-16777216px" begins with a valid colour, so reading just the leading digits would
        // accept it.
        for (const auto& [name, text] : notColours)
        {
            const juce::String bad (text);
            // A rejected trace colour shows the theme's default on both swatch and spectrum. Save
            // then leaves no key at all, so the bad text disappears instead of being replaced by a
            // copy of the default.
            rows.push_back ({ std::string ("TraceColour") + name,
                              [bad] (juce::PropertiesFile& f) { f.setValue (AppSettings::themeColourKey (AK::midColour, 0), bad); },
                              [darkGreen] (OpenPanel& p)
                              {
                                  p.showPage (1);
                                  EXPECT_EQ (TestAccess<TracesTab>::swatches (Panel::tracesTab (*p.panel))[0].colour, darkGreen);
                                  EXPECT_EQ (p.spectrum().getMidColour(), darkGreen);
                              },
                              [] (OpenPanel&)
                              { EXPECT_TRUE (PrefsTest::storedValue (AppSettings::themeColourKey (AK::midColour, 0)).isVoid()); } });

            // Here no particular fallback colour is required. The swatch and the spectrum have to
            // agree on one, and it must be opaque, since a colour of 0 would be invisible.
            rows.push_back ({ std::string ("GuidelineColour") + name,
                              [bad] (juce::PropertiesFile& f) { f.setValue (AK::refLine (0, "Colour"), bad); },
                              [] (OpenPanel& p)
                              {
                                  p.showPage (2);
                                  const auto shown = TestAccess<RefLinesTab>::rows (Panel::refLinesTab (*p.panel))[0].swatch.colour;
                                  EXPECT_EQ (shown, p.spectrum().getColour (0));
                                  EXPECT_EQ (shown.getAlpha(), 255);
                              },
                              [] (OpenPanel& p)
                              {
                                  const auto stored = PrefsTest::storedValue (AK::refLine (0, "Colour")).toString();
                                  // A stored colour is a decimal integer that is negative for
                                  // opaque colours, hence the optional minus before the digits.
                                  EXPECT_TRUE (stored.trimCharactersAtStart ("-").containsOnly ("0123456789")) << stored;
                                  // Digits alone could still be the wrong number, so the text is
                                  // decoded and compared with the colour the spectrum shows.
                                  EXPECT_EQ (AppSettings::fromStoredColour (stored.getIntValue()), p.spectrum().getColour (0));
                              } });
        }

        // The member listed holds the rows from top to bottom, which is the first three kinds of
        // afterClick in reverse: "1,2,0,3,4" appears as 0, 2, 1.
        struct Order { const char* name; const char* stored; std::vector<int> listed; const char* afterClick; };
        // Unknown numbers are dropped, and if the rest is complete its order counts: the third row
        // keeps 2,1,0. Incomplete lists are not filled up: "2,1" gives the default 1,2,0,3,4 and
        // not 2,1,0. Kinds 3 and 4 are moved behind the other three but keep their own order, so
        // "4,1,3,2,0" becomes 1,2,0,4,3.
        const Order orders[] = {
            { "Repeats", "1,1,1,3,4", { 0, 2, 1 }, "1,2,0,3,4" },
            { "AllOneKind", "0,0,0,0,0", { 0, 2, 1 }, "1,2,0,3,4" },
            { "UnknownKindsAndHugeNumbers", "9,-3,99999999999999999999,2,1,0,3,4", { 0, 1, 2 }, "2,1,0,3,4" },
            { "TooFew", "2,1", { 0, 2, 1 }, "1,2,0,3,4" },
            { "RepeatBeyondFive", "3,4,1,2,0,1", { 0, 2, 1 }, "1,2,0,3,4" },
            { "Words", "a,b,c,d,e", { 0, 2, 1 }, "1,2,0,3,4" },
            { "KindsOutOfPlace", "4,1,3,2,0", { 0, 2, 1 }, "1,2,0,4,3" },
        };
        for (const auto& o : orders)
        {
            // The order is captured by copy, since the array it comes from ends with this
            // function.
            rows.push_back ({ std::string ("CurveOrder") + o.name,
                              [o] (juce::PropertiesFile& f) { f.setValue (K::curveDrawOrder, o.stored); },
                              [o] (OpenPanel& p)
                              {
                                  p.showPage (1);
                                  auto* list = TestAccess<TracesTab>::curveOrderPanel (Panel::tracesTab (*p.panel));
                                  ASSERT_NE (list, nullptr);
                                  EXPECT_EQ (TestAccess<CurveOrderPanel>::listedKinds (*list), o.listed);
                                  UiTest::click (*list, 40, 24); // a plain click stores the order shown
                                  EXPECT_EQ (PrefsTest::storedValue (K::curveDrawOrder).toString(), o.afterClick);
                              },
                              [o] (OpenPanel&) { EXPECT_EQ (PrefsTest::storedValue (K::curveDrawOrder).toString(), o.afterClick); } });
        }

        // A function and not a string, so the megabyte is built when a case runs instead of being
        // held by the list of tests.
        const auto megabyte = []
        {
            juce::String huge;
            // Reserves 1048576 bytes at once. The loop then appends 16 characters 65536 times
            // without growing the string step by step.
            huge.preallocateBytes (1 << 20);
            for (int i = 0; i < (1 << 20) / 16; ++i)
                huge << "0123456789abcdef";
            return huge;
        };
        // The expected label is the start of the megabyte. The pattern repeats after 16 characters
        // and 32 are supplied here, so this holds as long as maxLabelLength is no more than 32.
        const auto capped = juce::String ("0123456789abcdef0123456789abcdef").substring (0, RefLinesTab::maxLabelLength);

        // The stored path: the cap has to apply when the settings are read, before the label
        // reaches the text box and the spectrum.
        rows.push_back ({ "GuidelineLabelOfAMegabyteStored",
                          [megabyte] (juce::PropertiesFile& f) { f.setValue (AK::refLine (0, "Label"), megabyte()); },
                          [capped] (OpenPanel& p)
                          {
                              p.showPage (2);
                              EXPECT_EQ (TestAccess<RefLinesTab>::rows (Panel::refLinesTab (*p.panel))[0].labelEditor.getText(), capped);
                              EXPECT_EQ (p.spectrum().getLabel (0), capped);
                          },
                          [capped] (OpenPanel&) { EXPECT_EQ (PrefsTest::storedValue (AK::refLine (0, "Label")).toString(), capped); } });

        // The pasted path starts from the valid label "Mine", so the text box has to do the
        // capping.
        rows.push_back ({ "GuidelineLabelOfAMegabytePasted", {},
                          [megabyte, capped] (OpenPanel& p)
                          {
                              p.showPage (2);
                              auto& editor = TestAccess<RefLinesTab>::rows (Panel::refLinesTab (*p.panel))[0].labelEditor;
                              editor.selectAll();
                              editor.insertTextAtCaret (megabyte());
                              // Waits for any change, not for the expected text. A label cut at
                              // the wrong length then fails with a readable comparison below
                              // instead of a timeout.
                              ASSERT_TRUE (pumpUntil ([&] { return p.spectrum().getLabel (0) != "Mine"; }));
                              EXPECT_EQ (p.spectrum().getLabel (0), capped);
                          },
                          [capped] (OpenPanel&) { EXPECT_EQ (PrefsTest::storedValue (AK::refLine (0, "Label")).toString(), capped); } });
        return rows;
    }

    struct PreferencePanelBadInput : ::testing::TestWithParam<BadInput> {};

    // Save is pressed without repairing anything by hand. The panel itself has to replace what it
    // could not read, so the file is valid after one opening and one Save.
    TEST_P (PreferencePanelBadInput, OpensSaneAndSaveWritesOnlyValidValues)
    {
        const auto& row = GetParam();
        OpenPanel p (row.seed);
        ASSERT_NE (p.panel, nullptr);
        // Has to come before Save, which closes the panel and clears p.panel.
        row.whenShown (p);
        p.end (Ending::save);
        row.afterSave (p);
    }

    // The row names are used as they are, so the pieces they are put together from must stay free
    // of spaces and punctuation and give a different name for every row.
    INSTANTIATE_TEST_SUITE_P (StoredOrPasted, PreferencePanelBadInput, ::testing::ValuesIn (badInputs()),
                              [] (const ::testing::TestParamInfo<BadInput>& row) { return row.param.name; });
}
