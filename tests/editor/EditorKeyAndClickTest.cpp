// Every key that has a control on screen does what a click on that control does. Each row opens
// two editors in the same state, types the key into one window and clicks the control in the
// other, through JUCE's mouse handling (a pill's menu opens and an entry is picked with the
// menu's own keys), and compares all that the two editors and processors show and store.
#include "core/SharedStrings.h"
#include "preferences/PreferencePanel.h"
#include "support/EditorFixture.h"
#include "support/FakeWindow.h"
#include "support/OscilloscopeAccess.h"
#include "support/PillMenus.h"
#include "support/PreferencePagesAccess.h"
#include "support/PumpUntil.h"
#include "support/SpectrumAnalyzerAccess.h"
#include "support/WaterfallAccess.h"
#include "views/spectrum/SpectrumGeometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{
    using Editor = ZandrelAudioProcessorEditor;
    using Readings = std::vector<std::pair<juce::String, juce::var>>;

    //==============================================================================
    /** A processor and its editor in a test window; the test ticks the editor itself, so that
        both editors of a row tick alike. */
    struct Side
    {
        Side()
        {
            // The fixture is declared first, so it already exists when this body runs. The timer
            // is stopped before the editor goes into its window, which leaves timerCallback to the
            // test's own calls.
            editor = &fixture.openEditor();
            editor->stopTimer();
            window = std::make_unique<OnFakeWindow> (*editor);
        }

        /** One editor of the process has the keyboard focus: this one, for its key. */
        bool typeKey (int code, juce::ModifierKeys modifiers)
        {
            // Both editors of a row are alive at once and focus belongs to one component in the
            // process, so it is fetched again for each key. The key goes in through the window's
            // peer and takes JUCE's normal route from the focused component. The result says
            // whether something consumed it.
            editor->grabKeyboardFocus();
            EXPECT_TRUE (editor->hasKeyboardFocus (false));
            return window->peer().handleKeyPress (juce::KeyPress (code, modifiers, 0));
        }

        FooterBar& footer() { return EditorAccess::footerBar (*editor); }
        HintBar& hints() { return EditorAccess::hintBar (*editor); }
        SpectrumAnalyzer& spectrum() { return EditorAccess::spectrum (*editor); }

        /** The audio thread reports a reference, and the editor's next tick follows it. */
        void makeReferenceAvailable()
        {
            // The flag has to be set before the tick, because it is the tick that carries it into
            // the editor's controls.
            fixture.processor->referenceActive.store (true);
            editor->timerCallback();
        }

        // Members are destroyed in reverse order, so the window lets go of the editor before the
        // fixture goes. Moving the window above the fixture would turn that round. The editor
        // pointer does not own anything.
        EditorFixture fixture;
        Editor* editor = nullptr;
        std::unique_ptr<OnFakeWindow> window;
    };

    //==============================================================================
    // The click side: presses where the user presses, after checking that JUCE's hit-testing
    // finds the control there.
    void pressAt (Side& side, juce::Component& target, juce::Point<int> local)
    {
        // A failed ASSERT only leaves the function it stands in. Callers therefore wrap these
        // helpers in ASSERT_NO_FATAL_FAILURE, or they would carry on after a click that never
        // happened.
        ASSERT_TRUE (target.isShowing()) << target.getName();
        // The point is converted from the control's coordinates to the editor's, which also takes
        // in any scaling between them.
        const auto at = side.editor->getLocalPoint (&target, local);
        auto* hit = side.editor->getComponentAt (at);
        // The hit may be a child of the control, but not something lying over it. Without this
        // check a covered control could pass for a clicked one.
        ASSERT_TRUE (hit == &target || target.isParentOf (hit)) << "the press lands on " << (hit != nullptr ? hit->getName() : "nothing");
        side.window->click (at);
    }

    // Adds the message pump that pressAt leaves out, so that what the click posted has run by the
    // time this returns.
    void clickAt (Side& side, juce::Component& target, juce::Point<int> local)
    {
        ASSERT_NO_FATAL_FAILURE (pressAt (side, target, local));
        ASSERT_TRUE (pumpPendingMessages());
    }

    void clickCentre (Side& side, juce::Component& target)
    {
        clickAt (side, target, target.getLocalBounds().getCentre());
    }

    /** Right of a split toggle's zone. */
    void clickMainArea (Side& side, ToggleButton& toggle)
    {
        // The click goes 3 px in from the right edge. The check ensures that this point really
        // lies beyond the zone, since a narrow toggle would otherwise get a zone click.
        ASSERT_GT ((float) toggle.getWidth() - 3.0f, toggle.getZoneWidth());
        clickAt (side, toggle, { toggle.getWidth() - 3, toggle.getHeight() / 2 });
    }

    void clickZone (Side& side, ToggleButton& toggle)
    {
        // The click lands 5 px from the left edge, so the zone has to be wider than that. A toggle
        // without a zone stops here.
        ASSERT_GT (toggle.getZoneWidth(), 5.0f);
        clickAt (side, toggle, { 5, toggle.getHeight() / 2 });
    }

    /** A click on the pill opens its menu, in which the entry is picked. */
    void chooseInMenu (Side& side, DropdownPill& pill, int entry)
    {
        // Checked first, so a wrong entry number in a row shows up as such and not as a menu that
        // fails to close.
        ASSERT_TRUE (PillMenus::offers (pill, entry)) << "no entry " << entry;
        // Stays in scope until the menu has closed and its messages have been delivered.
        PillMenus::InsideTheirWindow menus;
        // Uses pressAt and not clickAt: the open menu is looked for right after the press, before
        // messages are pumped.
        ASSERT_NO_FATAL_FAILURE (pressAt (side, pill, pill.getLocalBounds().getCentre()));

        auto* menu = PillMenus::InsideTheirWindow::openMenu (side.window->window());
        ASSERT_NE (menu, nullptr) << "no menu opened";
        // Makes sure that the open menu belongs to this pill and not to a neighbour.
        ASSERT_EQ (menus.lastTarget(), &pill);
        PillMenus::InsideTheirWindow::pick (*menu, entry);
        // The menu closes through the message loop. Waiting for it to vanish and then pumping once
        // more lets the choice reach the pill before its index is checked.
        ASSERT_TRUE (pumpUntil ([&] { return PillMenus::InsideTheirWindow::openMenu (side.window->window()) == nullptr; }));
        ASSERT_TRUE (pumpPendingMessages());
        ASSERT_EQ (pill.getSelectedIndex(), entry);
    }

    /** The analyser's "FS" button in its top right corner. */
    void clickFullscreenButton (Side& side)
    {
        auto& spectrum = side.spectrum();
        // The button is found by its place in the layout, not through a member. The cast gives
        // null when something other than a button lies at that point, and the text check rules out
        // a different button.
        const auto centre = SpectrumGeometry::fullscreenButtonBounds (spectrum.getWidth()).getCentre();
        auto* button = dynamic_cast<juce::Button*> (spectrum.getComponentAt (centre));
        ASSERT_NE (button, nullptr);
        ASSERT_EQ (button->getButtonText(), "FS");
        clickCentre (side, *button);
    }

    /** The split switch of the settings' Display page, reached with clicks from the header. */
    void clickDisplayPageSwitch (Side& side, juce::ToggleButton& (*pageSwitch) (LookTab&))
    {
        // Takes three clicks: the header's settings pill opens the panel, the fourth tab selects
        // the page, and then the switch itself is pressed. The panel stays open afterwards.
        ASSERT_NO_FATAL_FAILURE (clickCentre (side, EditorAccess::headerBar (*side.editor)->settingsPill));
        auto* panel = EditorAccess::overlays (*side.editor).preferences();
        // The panel pointer is fetched only after the first click, because the panel is opened by
        // that click.
        ASSERT_NE (panel, nullptr);
        ASSERT_NO_FATAL_FAILURE (clickCentre (side, TestAccess<PreferencePanel>::tabButton (*panel, 3)));
        ASSERT_EQ (TestAccess<PreferencePanel>::selectedTab (*panel), 3) << "Display";
        ASSERT_NO_FATAL_FAILURE (clickCentre (side, pageSwitch (TestAccess<PreferencePanel>::lookTab (*panel))));
    }

    //==============================================================================
    // What the two sides are compared on.
    void add (Readings& r, const juce::String& name, const juce::var& value) { r.emplace_back (name, value); }

    using Names = std::map<const juce::Component*, juce::String>;

    /** The controls of the two bars by name, for readable differences. */
    Names controlNames (Side& side)
    {
        auto& f = side.footer();
        auto& h = side.hints();
        Names names { { &f.viewPill, "view" }, { &f.channelModePill, "channel mode" }, { &f.primaryToggle, "primary" },
                      { &f.secondaryToggle, "secondary" }, { &f.referenceToggle, "REF" }, { &f.ghostToggle, "GHOST" },
                      { &f.freezeToggle, "FREEZE" }, { &f.holdToggle, "HOLD" }, { &f.scopeScalePill, "scale" },
                      { &f.timeDivisionPill, "division" }, { &f.spectralToggle, "SPECTRAL" },
                      { &f.waterfallFftSizePill, "waterfall FFT" }, { &f.waterfallColourPill, "colours" },
                      { &f.waterfallSpeedPill, "speed" }, { &f.sharpToggle, "SHARP" }, { &f.lufsToggle, "LUFS" },
                      { &f.stereoToggle, "STEREO" }, { &h.fftPill, "FFT" }, { &h.overlapPill, "OVL" },
                      { &h.decayPill, "DCY" }, { &h.slopePill, "SLP" }, { &h.smoothingPill, "SMT" } };
        // Both bars number their dividers from 0. The names do not clash in the readings, since
        // each is prefixed with its bar's path.
        for (size_t i = 0; i < f.dividers.size(); ++i)
            names[&f.dividers[i]] = "divider " + juce::String ((int) i);
        for (size_t i = 0; i < h.dividers.size(); ++i)
            names[&h.dividers[i]] = "divider " + juce::String ((int) i);
        return names;
    }

    /** Visibility, bounds and state of every control under a component. */
    void readControls (juce::Component& root, const juce::String& path, const Names& names, Readings& r)
    {
        // Walks the children depth first and builds a path as it goes, such as "footer/HOLD on". A
        // child without a name is called by its index, which works as long as both editors add
        // their children in the same order.
        for (int i = 0; i < root.getNumChildComponents(); ++i)
        {
            auto* c = root.getChildComponent (i);
            const auto named = names.find (c);
            const auto name = path + "/" + (named != names.end() ? named->second : juce::String (i));
            add (r, name + " shown", c->isVisible());
            add (r, name + " enabled", c->isEnabled());
            add (r, name + " bounds", c->getBounds().toString());

            // The casts are independent of each other, so one control can add readings from
            // several of them. A control that matches none still adds its visibility, enabled
            // state and bounds.
            if (auto* button = dynamic_cast<juce::Button*> (c))
            {
                add (r, name + " on", button->getToggleState());
                add (r, name + " text", button->getButtonText());
            }
            if (auto* toggle = dynamic_cast<ToggleButton*> (c))
                add (r, name + " lit", toggle->displayOn);
            if (auto* pill = dynamic_cast<DropdownPill*> (c))
            {
                add (r, name + " entry", pill->getSelectedIndex());
                add (r, name + " text", pill->getSelectedText());
            }

            // Descends into every child, so controls nested inside a control are compared as well.
            readControls (*c, name, names, r);
        }
    }

    // Reads the type and the properties in stored order. Child trees are not visited, so a
    // difference there would go unseen.
    void readTree (const juce::ValueTree& tree, const juce::String& path, Readings& r)
    {
        add (r, path + " type", tree.getType().toString());
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto id = tree.getPropertyName (i);
            add (r, path + "." + id.toString(), tree.getProperty (id));
        }
    }

    // Opens the settings anew, so the result includes what the editors have stored so far. An
    // empty list stands for settings that cannot be opened.
    juce::StringPairArray settingsFile()
    {
        auto settings = AppSettings::open();
        return settings ? settings->getAllProperties() : juce::StringPairArray();
    }

    void rewriteSettingsFile (const juce::StringPairArray& values)
    {
        auto settings = AppSettings::open();
        ASSERT_TRUE (settings);
        // Clearing comes first, so keys added since the snapshot disappear. Setting the old values
        // alone would leave those keys behind.
        settings->clear();
        for (int i = 0; i < values.size(); ++i)
            settings->setValue (values.getAllKeys()[i], values.getAllValues()[i]);
    }

    // Collects the state from each place that keeps a copy of it: editor, bars, views, processor
    // and stored tree. One setting may therefore appear several times, and that is intended: a key
    // that updates the view but not its pill shows up as a difference. A new control or setting
    // has to be added here to be covered.
    Readings readEverything (Side& side)
    {
        auto& e = *side.editor;
        auto& p = *side.fixture.processor;
        Readings r;

        add (r, "view", static_cast<int> (e.getViewMode()));
        add (r, "editor reference panel", EditorAccess::reference (e).isPanelVisible());
        add (r, "editor stereo panel", EditorAccess::sideColumn (e).isStereoVisible());
        add (r, "editor loudness panel", EditorAccess::sideColumn (e).isLufsVisible());
        // This is the display state as it would be captured now. The tree the processor already
        // holds is read separately at the end, so a difference between capturing and storing can
        // be told apart.
        readTree (EditorAccess::displayStateBinder (e).captureDisplayState (static_cast<int> (e.getViewMode())), "captured", r);

        // The content root's own children, the overlays left out: the settings panel is open on
        // one side of a row.
        for (auto [name, c] : { std::pair<const char*, juce::Component*> { "spectrum", &side.spectrum() },
                                { "scope", &EditorAccess::oscilloscope (e) }, { "waterfall", &EditorAccess::waterfall (e) },
                                { "hint bar", &side.hints() }, { "stereo panel", &EditorAccess::sideColumn (e).stereoPanel() },
                                { "loudness panel", &EditorAccess::sideColumn (e).lufsPanel() }, { "divider", &EditorAccess::sideColumn (e).divider() },
                                { "footer", &side.footer() }, { "reference panel", &EditorAccess::reference (e).panel() } })
        {
            add (r, juce::String (name) + " shown", c->isVisible());
            add (r, juce::String (name) + " bounds", c->getBounds().toString());
        }

        // One map serves all the walks below. The reference panel and the analyser have no entries
        // in it, so their children go by index.
        const auto names = controlNames (side);
        auto& footer = side.footer();
        readControls (footer, "footer", names, r);
        add (r, "footer view", footer.getViewMode());
        add (r, "footer mono", footer.isMonoMode());
        add (r, "footer reference panel", footer.isReferencePanelVisible());
        add (r, "footer reference available", footer.isReferenceAvailable());
        readControls (side.hints(), "hint bar", names, r);
        add (r, "hint pills shown", side.hints().areControlsVisible());
        readControls (EditorAccess::reference (e).panel(), "reference panel", names, r);

        auto& spectrum = side.spectrum();
        readControls (spectrum, "spectrum", names, r);
        add (r, "spectrum frozen", spectrum.isFrozen());
        add (r, "spectrum infinite hold", spectrum.isInfinitePeakHold());
        add (r, "spectrum FFT order", spectrum.getFftOrder());
        add (r, "spectrum overlap", spectrum.getOverlapFactor());
        add (r, "spectrum decay", (double) spectrum.getCurveDecay());
        add (r, "spectrum slope", (double) spectrum.getSlopeDb());
        add (r, "spectrum smoothing", spectrum.getSmoothingMode());
        add (r, "spectrum split", spectrum.isSplitSpectrum());
        add (r, "spectrum listening", SpectrumAnalyzerAccess::isReferenceListening (spectrum));
        add (r, "spectrum channel mode", SpectrumAnalyzerAccess::channelMode (spectrum));
        // Visibility is read from the view's style as well as from the footer toggle and the
        // processor, since a click on the toggle has to reach all of them.
        const auto& style = SpectrumAnalyzerAccess::style (spectrum);
        add (r, "spectrum primary", style.primaryVisible);
        add (r, "spectrum secondary", style.secondaryVisible);
        add (r, "spectrum ghost", style.ghostVisible);

        const auto& scope = TestAccess<OscilloscopeView>::settings (EditorAccess::oscilloscope (e));
        add (r, "scope frozen", scope.frozen);
        add (r, "scope spectral", scope.spectralColouring);
        add (r, "scope split", scope.splitView);
        add (r, "scope scale", (double) scope.verticalScale);
        add (r, "scope division", scope.timeDivisionIndex);
        add (r, "scope offset", scope.timeOffsetBeats);
        add (r, "scope channel mode", static_cast<int> (scope.channelMode));
        add (r, "scope primary", scope.primaryVisible);
        add (r, "scope secondary", scope.secondaryVisible);
        add (r, "scope ghost", scope.ghostVisible);
        add (r, "scope ghost source", scope.ghostSourceAvailable);

        auto& waterfall = EditorAccess::waterfall (e);
        add (r, "waterfall FFT order", WaterfallAccess::fftOrder (waterfall));
        add (r, "waterfall speed", WaterfallAccess::scrollSpeed (waterfall));
        add (r, "waterfall colours", WaterfallAccess::colourScheme (waterfall));
        add (r, "waterfall sharp", waterfall.isReassignmentEnabled());
        add (r, "waterfall frozen", WaterfallAccess::isFrozen (waterfall));
        add (r, "waterfall split", WaterfallAccess::isSplitView (waterfall));
        add (r, "waterfall channel mode", waterfall.getChannelMode());

        // Parameter values are read as JUCE keeps them, from 0 to 1. The ID goes into the name, so
        // a difference points to its parameter.
        for (auto* parameter : p.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                add (r, "parameter " + withId->paramID, (double) parameter->getValue());
        add (r, "processor listens", p.monitorReference.load());
        add (r, "processor reference source", p.referenceSource.load());
        add (r, "processor primary", p.isPrimaryVisible());
        add (r, "processor secondary", p.isSecondaryVisible());
        add (r, "player playing", p.referencePlayer.playing.load());
        readTree (p.displayState, "processor", r);

        return r;
    }

    /** What differs between two readings of the same things, one line each. */
    juce::StringArray differences (const Readings& a, const Readings& b)
    {
        juce::StringArray lines;
        // Reported as a line of its own, because the loop below stops at the shorter list and
        // would miss the surplus.
        if (a.size() != b.size())
            lines.add ("read " + juce::String ((int) a.size()) + " against " + juce::String ((int) b.size()) + " things");

        // Names are compared too: once one side has an extra reading, the entries behind it no
        // longer line up, and equal values could hide that.
        for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
            if (a[i].first != b[i].first || ! (a[i].second == b[i].second))
                lines.add (a[i].first + ": " + a[i].second.toString() + " | " + b[i].first + ": " + b[i].second.toString());

        return lines;
    }

    // Takes two passes. The first reports keys of a that changed or are absent in b, the second
    // only keys that are new in b, so no key is listed twice.
    juce::StringArray differences (const juce::StringPairArray& a, const juce::StringPairArray& b)
    {
        juce::StringArray lines;
        for (const auto& key : a.getAllKeys())
            if (! b.containsKey (key) || a[key] != b[key])
                lines.add (key + ": " + a[key] + " | " + (b.containsKey (key) ? b[key] : juce::String ("absent")));
        for (const auto& key : b.getAllKeys())
            if (! a.containsKey (key))
                lines.add (key + ": absent | " + b[key]);
        return lines;
    }

    //==============================================================================
    struct Row
    {
        const char* name;
        std::function<void (Side&)> setUp;  // the state both editors start from
        int keyCode;
        juce::ModifierKeys modifiers;
        std::function<void (Side&)> click;  // the control the key stands for
        const char* event;                  // a usage event both must send, or null
        int setUpEvents = 0;                // how many of those the set-up itself sends
    };

    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

    // The set-up for rows that start from a freshly opened editor.
    void nothing (Side&) {}

    // Chooses the entry through PillMenus and not with a real click, which is enough for a set-up.
    void showView (Side& s, int view) { PillMenus::choose (s.footer().viewPill, view); }

    /** The pill's next entry, as the key's cycle of that many entries goes. */
    void chooseNext (Side& s, DropdownPill& pill, int count) { chooseInMenu (s, pill, (pill.getSelectedIndex() + 1) % count); }

    // The starting states cover the ordinary step and the points where a cycle wraps. Tab runs
    // through three of the four channel modes: from 2 it goes to (2 + 1) % 3 = 0, and from 3,
    // which lies outside the cycle, to (3 + 1) % 3 = 1. Rows that choose in an analytics-reporting
    // pill during set-up count that event in setUpEvents, or the wait for the key's event would
    // end too early.
    std::vector<Row> rows()
    {
        const auto referenceAvailable = [] (Side& s) { s.makeReferenceAvailable(); };
        const auto scopeView = [] (Side& s) { showView (s, 1); };

        return {
            { "PrimaryDisplay", nothing, '1', {}, [] (Side& s) { clickMainArea (s, s.footer().primaryToggle); }, nullptr },
            { "SecondaryDisplay", nothing, '2', {}, [] (Side& s) { clickMainArea (s, s.footer().secondaryToggle); }, nullptr },
            { "SecondaryDisplayInLeftRight", [] (Side& s) { PillMenus::choose (s.footer().channelModePill, 1); },
              '2', {}, [] (Side& s) { clickMainArea (s, s.footer().secondaryToggle); }, nullptr },
            { "PrimaryOutput", nothing, '1', shift, [] (Side& s) { clickZone (s, s.footer().primaryToggle); }, nullptr },
            { "SecondaryOutput", nothing, '2', shift, [] (Side& s) { clickZone (s, s.footer().secondaryToggle); }, nullptr },
            { "Listen", referenceAvailable, 'R', {}, [] (Side& s) { clickZone (s, s.footer().ghostToggle); }, nullptr },
            { "StopListening", [] (Side& s)
              {
                  // The reference is made available first, then the footer's indicator and the
                  // editor's listening state are set one after the other, so that the row starts
                  // with both on.
                  s.makeReferenceAvailable();
                  s.footer().setListeningIndicator (true);
                  s.editor->setListeningToReference (true);
              },
              'R', {}, [] (Side& s) { clickZone (s, s.footer().ghostToggle); }, nullptr },
            { "Ghost", referenceAvailable, 'G', {}, [] (Side& s) { clickMainArea (s, s.footer().ghostToggle); }, nullptr },
            { "GhostBack", [] (Side& s)
              {
                  // Starts with the ghost switched off while a reference is available, so the key
                  // has to bring it back.
                  s.makeReferenceAvailable();
                  s.footer().setGhostPill (false);
              },
              'G', {}, [] (Side& s) { clickMainArea (s, s.footer().ghostToggle); }, nullptr },
            { "Freeze", nothing, 'Z', {}, [] (Side& s) { clickCentre (s, s.footer().freezeToggle); }, nullptr },
            { "Unfreeze", [] (Side& s) { s.footer().setFrozen (true); },
              'Z', {}, [] (Side& s) { clickCentre (s, s.footer().freezeToggle); }, nullptr },
            { "Hold", nothing, 'H', {}, [] (Side& s) { clickCentre (s, s.footer().holdToggle); }, nullptr },
            { "ChannelMode", nothing, juce::KeyPress::tabKey, {},
              [] (Side& s) { chooseNext (s, s.footer().channelModePill, 3); }, "channel_mode_changed" },
            { "ChannelModeFromTransient", [] (Side& s) { PillMenus::choose (s.footer().channelModePill, 2); },
              juce::KeyPress::tabKey, {}, [] (Side& s) { chooseNext (s, s.footer().channelModePill, 3); }, "channel_mode_changed", 1 },
            { "ChannelModeFromMonoSum", [] (Side& s) { PillMenus::choose (s.footer().channelModePill, 3); },
              juce::KeyPress::tabKey, {}, [] (Side& s) { chooseInMenu (s, s.footer().channelModePill, 1); }, "channel_mode_changed", 1 },
            { "Slope", nothing, 'S', {}, [] (Side& s) { chooseNext (s, s.hints().slopePill, 5); }, nullptr },
            { "SlopeFromTheSteepest", [] (Side& s) { PillMenus::choose (s.hints().slopePill, 4); },
              'S', {}, [] (Side& s) { chooseNext (s, s.hints().slopePill, 5); }, nullptr },
            { "Decay", nothing, 'D', {}, [] (Side& s) { chooseNext (s, s.hints().decayPill, 4); }, nullptr },
            { "DecayFromTheSlowest", [] (Side& s) { PillMenus::choose (s.hints().decayPill, 3); },
              'D', {}, [] (Side& s) { chooseNext (s, s.hints().decayPill, 4); }, nullptr },
            { "Overlap", nothing, 'O', {}, [] (Side& s) { chooseNext (s, s.hints().overlapPill, 6); }, nullptr },
            { "OverlapFromTheLargest", [] (Side& s) { PillMenus::choose (s.hints().overlapPill, 5); },
              'O', {}, [] (Side& s) { chooseNext (s, s.hints().overlapPill, 6); }, nullptr },
            { "FftSize", nothing, 'F', {}, [] (Side& s) { chooseNext (s, s.hints().fftPill, 9); }, nullptr },
            { "FftSizeFromTheLargest", [] (Side& s) { PillMenus::choose (s.hints().fftPill, 8); },
              'F', {}, [] (Side& s) { chooseNext (s, s.hints().fftPill, 9); }, nullptr },
            { "Fullscreen", nothing, 'W', {}, clickFullscreenButton, nullptr },
            { "LeaveFullscreen", [] (Side& s)
              {
                  // The editor's layout and the button's own state are set separately; a set-up
                  // with only one of them would start from a mixed state.
                  s.editor->setAnalyserFullscreen (true);
                  s.spectrum().setFullscreenButtonState (true);
              },
              'W', {}, clickFullscreenButton, nullptr },
            { "ViewFromSpectrum", nothing, 'V', {}, [] (Side& s) { chooseInMenu (s, s.footer().viewPill, 1); }, "view_mode_changed" },
            { "ViewFromScope", scopeView, 'V', {}, [] (Side& s) { chooseInMenu (s, s.footer().viewPill, 2); }, "view_mode_changed", 1 },
            { "ViewFromWaterfall", [] (Side& s) { showView (s, 2); },
              'V', {}, [] (Side& s) { chooseInMenu (s, s.footer().viewPill, 0); }, "view_mode_changed", 1 },
            { "SpectralColouring", scopeView, 'C', {}, [] (Side& s) { clickCentre (s, s.footer().spectralToggle); }, nullptr },
            { "SplitSpectrum", nothing, 'X', {}, [] (Side& s) { clickDisplayPageSwitch (s, TestAccess<LookTab>::splitSpectrum); }, nullptr },
            { "SplitScope", scopeView, 'X', {}, [] (Side& s) { clickDisplayPageSwitch (s, TestAccess<LookTab>::splitScope); }, nullptr },
            { "ReferencePanel", nothing, 'B', {}, [] (Side& s) { clickCentre (s, s.footer().referenceToggle); }, nullptr },
            { "CloseReferencePanel", [] (Side& s) { s.footer().toggleReferencePanel(); },
              'B', {}, [] (Side& s) { clickCentre (s, s.footer().referenceToggle); }, nullptr },
        };
    }

    // GoogleTest finds this by its name and the argument's type. Without it, failures would print
    // the row as raw bytes.
    void PrintTo (const Row& row, std::ostream* os) { *os << row.name; }

    class KeyAndClick : public ::testing::TestWithParam<Row>
    {
    };

    /** Lets every posted message and usage event through, then one tick of the editor. */
    void settle (Side& side, const char* event, int eventsBefore)
    {
        // The order matters: messages first, as they may do the work, then the wait for the event,
        // and the tick last so that it sees the final state. Both sides go through the same steps,
        // so neither is read one tick ahead of the other.
        ASSERT_TRUE (pumpPendingMessages());
        if (event != nullptr)
        {
            ASSERT_TRUE (side.fixture.waitForEvents (event, eventsBefore + 1)) << event;
        }
        side.editor->timerCallback();
    }
}

TEST_P (KeyAndClick, TheKeyDoesWhatAClickOnItsControlDoes)
{
    const auto& row = GetParam();
    // Each side has its own processor and editor, but both use the same settings file. The steps
    // below are ordered around that.
    Side keySide, clickSide;

    for (auto* side : { &keySide, &clickSide })
    {
        ASSERT_NO_FATAL_FAILURE (row.setUp (*side));
        ASSERT_TRUE (pumpPendingMessages());
        // The set-up's own events travel on the analytics thread: counted from before they arrive,
        // the key's event would be awaited as already there.
        if (row.event != nullptr)
        {
            ASSERT_TRUE (side->fixture.waitForEvents (row.event, row.setUpEvents)) << row.event;
        }
        side->editor->timerCallback();
    }

    // Taken after both set-ups, since either may have written to the shared file.
    const auto startSettings = settingsFile();
    const auto start = readEverything (keySide);
    // A difference at this point would later look like a difference between key and click, so the
    // test stops here.
    ASSERT_TRUE (differences (start, readEverything (clickSide)).isEmpty()) << "the two editors start alike";
    const auto eventsBefore = row.setUpEvents;
    if (row.event != nullptr)
    {
        // Asks for the exact number, where the wait above only makes sure that the events have
        // arrived. An extra event from the set-up would spoil the counting that follows.
        ASSERT_EQ (keySide.fixture.eventsReceived (row.event), eventsBefore);
        ASSERT_EQ (clickSide.fixture.eventsReceived (row.event), eventsBefore);
    }

    EXPECT_TRUE (keySide.typeKey (row.keyCode, row.modifiers)) << "consumed";
    ASSERT_NO_FATAL_FAILURE (settle (keySide, row.event, eventsBefore));
    // Both readings are taken before the other side is touched, because the click will write to
    // the same file.
    const auto typed = readEverything (keySide);
    const auto typedSettings = settingsFile();
    // Without this a key that does nothing and a click that does nothing would count as agreeing.
    ASSERT_FALSE (differences (start, typed).isEmpty()) << "the key changed nothing";

    // The key has already written its result to the shared file. Putting the start back means that
    // a click which forgets to save shows up in the comparison and is not covered by the key's
    // entry.
    ASSERT_NO_FATAL_FAILURE (rewriteSettingsFile (startSettings));
    ASSERT_NO_FATAL_FAILURE (row.click (clickSide));
    ASSERT_NO_FATAL_FAILURE (settle (clickSide, row.event, eventsBefore));
    const auto clicked = readEverything (clickSide);

    // The text of the differences is built into the message, so a failure names each reading with
    // both its values.
    EXPECT_TRUE (differences (typed, clicked).isEmpty()) << "key | click:\n" << differences (typed, clicked).joinIntoString ("\n");
    EXPECT_TRUE (differences (typedSettings, settingsFile()).isEmpty())
        << "settings, key | click:\n" << differences (typedSettings, settingsFile()).joinIntoString ("\n");
    if (row.event != nullptr)
    {
        // The number of events alone is not enough: both ways must also report the same modes.
        EXPECT_EQ (keySide.fixture.eventModes (row.event), clickSide.fixture.eventModes (row.event));
    }
}

// The row names consist of letters only, so they can serve as test names unchanged. Each name has
// to be unique in the table.
INSTANTIATE_TEST_SUITE_P (EveryKeyWithAControl, KeyAndClick, ::testing::ValuesIn (rows()),
                          [] (const ::testing::TestParamInfo<Row>& row) { return std::string (row.param.name); });

//==============================================================================
namespace
{
    /** A pill, what each of its entries stands for, and the view that shows it. */
    struct PillEntries
    {
        const char* name;
        // A plain function pointer, so the lambda for it cannot capture anything. It gets the side
        // as an argument because the row exists before any editor does.
        DropdownPill& (*pill) (Side&);
        // The position in the list is the entry's index in the menu.
        std::vector<double> values;
        // Reads the value from the view or editor that uses it and not from the pill, so a pill
        // that changes alone fails the test.
        double (*read) (Side&);
        // Held by reference, so the identifier has to outlive the row. The table binds the named
        // DisplayIds and no temporaries.
        const juce::Identifier& property;
        bool storedAsIndex; // the Display tree keeps the entry's index, else its value
    };

    void PrintTo (const PillEntries& row, std::ostream* os) { *os << row.name; }

    // The last column decides what a saved state contains. The waterfall's FFT order 12 is stored
    // as its index 1, while an overlap of 16 is stored as 16. Changing an index-stored pill's
    // order of entries would therefore give saved states another meaning.
    std::vector<PillEntries> pillEntries()
    {
        namespace Ids = DisplayIds;

        // The values as the pills' entries list them.
        return {
            { "View", [] (Side& s) -> DropdownPill& { return s.footer().viewPill; }, { 0, 1, 2 },
              [] (Side& s) { return (double) static_cast<int> (s.editor->getViewMode()); }, Ids::viewMode, true },
            { "ChannelMode", [] (Side& s) -> DropdownPill& { return s.footer().channelModePill; }, { 0, 1, 2, 3 },
              [] (Side& s) { return (double) TestAccess<OscilloscopeView>::channelMode (EditorAccess::oscilloscope (*s.editor)); },
              Ids::channelMode, true },
            { "ScopeScale", [] (Side& s) -> DropdownPill& { return s.footer().scopeScalePill; }, { 0.5, 0.75, 1.0, 2.0, 5.0 },
              [] (Side& s) { return (double) TestAccess<OscilloscopeView>::verticalScale (EditorAccess::oscilloscope (*s.editor)); },
              Ids::vScale, true },
            { "TimeDivision", [] (Side& s) -> DropdownPill& { return s.footer().timeDivisionPill; }, { 0, 1, 2, 3, 4, 5, 6, 7 },
              [] (Side& s) { return (double) TestAccess<OscilloscopeView>::timeDivision (EditorAccess::oscilloscope (*s.editor)); },
              Ids::timeDivision, true },
            { "WaterfallFftSize", [] (Side& s) -> DropdownPill& { return s.footer().waterfallFftSizePill; }, { 11, 12, 13 },
              [] (Side& s) { return (double) WaterfallAccess::fftOrder (EditorAccess::waterfall (*s.editor)); }, Ids::wtfFftIndex, true },
            { "WaterfallSpeed", [] (Side& s) -> DropdownPill& { return s.footer().waterfallSpeedPill; }, { 30, 60, 120, 240 },
              [] (Side& s) { return (double) WaterfallAccess::scrollSpeed (EditorAccess::waterfall (*s.editor)); }, Ids::wtfScrollSpeed, true },
            { "WaterfallColours", [] (Side& s) -> DropdownPill& { return s.footer().waterfallColourPill; }, { 0, 1, 2, 3 },
              [] (Side& s) { return (double) WaterfallAccess::colourScheme (EditorAccess::waterfall (*s.editor)); }, Ids::wtfColorScheme, true },
            { "FftSize", [] (Side& s) -> DropdownPill& { return s.hints().fftPill; }, { 8, 9, 10, 11, 12, 13, 14, 15, 16 },
              [] (Side& s) { return (double) s.spectrum().getFftOrder(); }, Ids::fftOrder, false },
            { "Overlap", [] (Side& s) -> DropdownPill& { return s.hints().overlapPill; }, { 2, 4, 8, 16, 32, 64 },
              [] (Side& s) { return (double) s.spectrum().getOverlapFactor(); }, Ids::overlapFactor, false },
            { "Decay", [] (Side& s) -> DropdownPill& { return s.hints().decayPill; }, { 0.0, 0.85, 0.95, 0.99 },
              [] (Side& s) { return (double) s.spectrum().getCurveDecay(); }, Ids::curveDecay, false },
            { "Slope", [] (Side& s) -> DropdownPill& { return s.hints().slopePill; }, { 0.0, 1.5, 3.0, 4.5, 6.0 },
              [] (Side& s) { return (double) s.spectrum().getSlopeDb(); }, Ids::slope, false },
            { "Smoothing", [] (Side& s) -> DropdownPill& { return s.hints().smoothingPill; }, { 0, 1, 2, 3 },
              [] (Side& s) { return (double) s.spectrum().getSmoothingMode(); }, Ids::smoothing, false },
        };
    }

    class PillEntry : public ::testing::TestWithParam<PillEntries>
    {
    };
}

// Choosing an entry in the menu and restoring a state that holds it set the same value.
TEST_P (PillEntry, EachEntryStandsForItsValueChosenOrRestored)
{
    const auto& row = GetParam();
    Side side;
    auto& pill = row.pill (side);
    const auto count = (int) row.values.size();
    // The last value must have an entry and the next index must not, so the list and the menu have
    // the same length. Adding an entry to a pill needs a value in the table too.
    ASSERT_TRUE (PillMenus::offers (pill, count - 1));
    ASSERT_FALSE (PillMenus::offers (pill, count)) << "more entries than values";

    for (int entry = 0; entry < count; ++entry)
    {
        SCOPED_TRACE (entry);
        // The choice has to reach the view as well as the captured state, and the two are checked
        // separately. For the waterfall's speed, entry 2 must read 120 in the view and 2 in the
        // tree.
        ASSERT_NO_FATAL_FAILURE (PillMenus::choose (pill, entry));
        EXPECT_NEAR (row.read (side), row.values[(size_t) entry], 1.0e-6);
        const auto stored = EditorAccess::displayStateBinder (*side.editor)
                                .captureDisplayState (static_cast<int> (side.editor->getViewMode())).getProperty (row.property);
        EXPECT_NEAR ((double) stored, row.storedAsIndex ? entry : row.values[(size_t) entry], 1.0e-6);
    }

    // Runs from the last entry down to 0. The loop above left the pill at the last one, so each
    // restore after the first has to change something.
    for (int entry = count; --entry >= 0;)
    {
        SCOPED_TRACE (entry);
        // The tree holds just this one property, so the restore is tested with everything else
        // missing.
        juce::ValueTree tree (DisplayIds::Display);
        tree.setProperty (row.property, row.storedAsIndex ? juce::var (entry) : juce::var (row.values[(size_t) entry]), nullptr);
        side.editor->applyDisplayState (tree);
        // A restore has to move the pill as well as the view; the first loop had the menu choice
        // do that.
        EXPECT_EQ (pill.getSelectedIndex(), entry);
        EXPECT_NEAR (row.read (side), row.values[(size_t) entry], 1.0e-6);
    }
}

INSTANTIATE_TEST_SUITE_P (EveryPill, PillEntry, ::testing::ValuesIn (pillEntries()),
                          [] (const ::testing::TestParamInfo<PillEntries>& row) { return std::string (row.param.name); });

//==============================================================================
// The channel-mode key chooses in the footer's pill as its menu does; the cycles of the hint bar
// set their pill and the analyser themselves and leave the pill's menu callback alone.
TEST (KeyCycles, OnlyTheChannelModeKeyRunsItsPillsMenuCallback)
{
    struct Case
    {
        const char* name;
        int keyCode;
        DropdownPill& (*pill) (Side&);
        // How many times the pill's onChange is expected to run for a single key press.
        int menuCallbacks;
    };

    const Case cases[] = {
        { "Tab", juce::KeyPress::tabKey, [] (Side& s) -> DropdownPill& { return s.footer().channelModePill; }, 1 },
        { "S", 'S', [] (Side& s) -> DropdownPill& { return s.hints().slopePill; }, 0 },
        { "D", 'D', [] (Side& s) -> DropdownPill& { return s.hints().decayPill; }, 0 },
        { "O", 'O', [] (Side& s) -> DropdownPill& { return s.hints().overlapPill; }, 0 },
        { "F", 'F', [] (Side& s) -> DropdownPill& { return s.hints().fftPill; }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new side for each row, so one key's change and the replaced callback do not carry over
        // to the next.
        Side side;
        auto& pill = c.pill (side);
        int calls = 0;
        // The old callback is copied into the lambda before the assignment replaces it, so the
        // wrapper calls the original and not itself. The counter is captured by reference and read
        // after the key.
        pill.onChange = [&calls, original = pill.onChange] (int index)
        {
            ++calls;
            // Passing the call on keeps the pill working, so the key still has its full effect
            // while it is being counted.
            original (index);
        };

        const auto before = readEverything (side);
        const auto entryBefore = pill.getSelectedIndex();
        EXPECT_TRUE (side.typeKey (c.keyCode, {}));
        // A count of 0 proves something only if the key did move the pill, which is why the entry
        // is compared as well.
        EXPECT_NE (pill.getSelectedIndex(), entryBefore);
        EXPECT_EQ (calls, c.menuCallbacks);
        // Looks for a change anywhere in the readings. The pill's own entry is among them, so this
        // does not prove by itself that the analyser moved.
        EXPECT_FALSE (differences (before, readEverything (side)).isEmpty());
    }
}
