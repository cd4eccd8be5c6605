// The overlays' opening, closing and deferred deletion on an owner of their own, without an editor.
#include "editor/AboutPanel.h"
#include "editor/EditorOverlays.h"
#include "editor/PanelBackdrop.h"
#include "editor/SpaceInvadersOverlay.h"
#include "panels/CalibrationPanel.h"
#include "preferences/PreferencePanel.h"
#include "support/ParameterHost.h"
#include "support/PumpUntil.h"
#include "views/spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    /** Holds the overlays as the editor does: members first, the part that works on them last. */
    struct Owner : juce::Component
    {
        Owner()
        {
            addAndMakeVisible (contentRoot);
            // The content root copies these bounds once, here in the constructor, so a later
            // resize of the owner would not reach it.
            setBounds (0, 0, 1100, 600);
            contentRoot.setBounds (getLocalBounds());
        }

        ParameterHost host;
        SpectrumAnalyzer analyser;
        juce::Component contentRoot;
        std::unique_ptr<PreferencePanel> preferencePanel;
        std::unique_ptr<CalibrationPanel> calibrationPanel;
        std::unique_ptr<AboutPanel> aboutPanel;
        std::unique_ptr<PanelBackdrop> panelBackdrop;
        std::unique_ptr<SpaceInvadersOverlay> gameOverlay;
        // Raised by the relayout callback below, so a test can tell how often the overlays asked
        // for a layout.
        int layouts = 0;

        // C++ destroys members in reverse order, so standing last means the overlays go while the
        // pointers, host and analyser they refer to still exist. The final callback names overlays
        // itself and may therefore run only once this initialiser has finished.
        EditorOverlays overlays { *this, contentRoot,
                                  { preferencePanel, calibrationPanel, aboutPanel, panelBackdrop, gameOverlay },
                                  { [this] { return std::make_unique<PreferencePanel> (analyser, host.parameters, analyser, nullptr, nullptr); },
                                    [this] { return std::make_unique<CalibrationPanel> (host.parameters); },
                                    [] { return std::make_unique<AboutPanel> ("Version 0"); } },
                                  [this] { ++layouts; overlays.layout (contentRoot.getLocalBounds()); } };
    };

    enum class Is { absent, shown, hidden };

    // Separates a panel that is closing, hidden but not yet deleted, from one that is gone.
    // isVisible() reads the component's own flag, so no window is needed.
    Is stateOf (const juce::Component* c)
    {
        return c == nullptr ? Is::absent : c->isVisible() ? Is::shown : Is::hidden;
    }

    // Text instead of the enum value, so that a failed comparison prints a word rather than a
    // number.
    const char* name (Is s) { return s == Is::absent ? "absent" : s == Is::shown ? "shown" : "hidden"; }
}

TEST (EditorOverlays, EachToggleClosesTheOtherKindsAClosingPanelCountsAsOpenAndItsDeletionSparesTheNewerBackdrop)
{
    Owner owner;
    auto& o = owner.overlays;

    // The deliver step runs the queued messages, and with them the deletions that earlier steps
    // left waiting; the other steps leave the queue alone.
    enum class Step { preferences, calibration, about, escape, deliver };
    struct Row
    {
        Step step;
        Is preferences, calibration, about, backdrop;
        bool sameBackdropAsBefore; // the backdrop object is the one the previous row left
    };
    using S = Step;
    // The rows form one continuous run on a single owner: each starts from the state the row
    // before left behind, so inserting, removing or moving a row changes what the later ones must
    // expect.
    const Row rows[] = {
        { S::about,       Is::absent, Is::absent, Is::shown,  Is::shown,  false },
        { S::calibration, Is::absent, Is::shown,  Is::hidden, Is::shown,  false }, // About closed, a new backdrop
        { S::deliver,     Is::absent, Is::shown,  Is::absent, Is::shown,  true },  // About's deletion spares it
        { S::calibration, Is::absent, Is::hidden, Is::absent, Is::hidden, true },  // closing
        { S::calibration, Is::absent, Is::hidden, Is::absent, Is::hidden, true },  // closing counts as open
        { S::deliver,     Is::absent, Is::absent, Is::absent, Is::absent, false },
        { S::preferences, Is::shown,  Is::absent, Is::absent, Is::shown,  false },
        { S::about,       Is::hidden, Is::absent, Is::shown,  Is::shown,  false }, // the settings cancelled
        { S::escape,      Is::hidden, Is::absent, Is::shown,  Is::shown,  true },  // closing settings closed again
        { S::deliver,     Is::absent, Is::absent, Is::shown,  Is::shown,  true },  // About keeps its backdrop
        { S::preferences, Is::shown,  Is::absent, Is::hidden, Is::shown,  false },
        { S::deliver,     Is::shown,  Is::absent, Is::absent, Is::shown,  true },
        { S::preferences, Is::hidden, Is::absent, Is::absent, Is::hidden, true },
        { S::deliver,     Is::absent, Is::absent, Is::absent, Is::absent, false },
    };

    const PanelBackdrop* before = nullptr;
    int index = 0;
    for (const auto& r : rows)
    {
        switch (r.step)
        {
            case S::preferences: o.togglePreferences(); break;
            case S::calibration: o.toggleCalibration(); break;
            case S::about:       o.toggleAbout(); break;
            // This must return true even though About is the panel shown at that point: the
            // settings, hidden but not yet deleted, still count as open. About on its own gives
            // false, as the next test shows.
            case S::escape:      EXPECT_TRUE (o.closeOpenPanel()); break;
            case S::deliver:     ASSERT_TRUE (pumpPendingMessages()); break;
        }

        SCOPED_TRACE ("row " + std::to_string (index++));
        EXPECT_STREQ (name (stateOf (o.preferences())), name (r.preferences));
        EXPECT_STREQ (name (stateOf (o.calibration())), name (r.calibration));
        EXPECT_STREQ (name (stateOf (o.about())), name (r.about));
        EXPECT_STREQ (name (stateOf (o.backdrop())), name (r.backdrop));
        // A false in the table only skips this check. It does not demand a different address,
        // since a new backdrop may be allocated where the old one lay.
        if (r.sameBackdropAsBefore)
        {
            EXPECT_EQ (o.backdrop(), before);
        }
        // A closing panel is not shown, although the toggles still treat it as open.
        EXPECT_EQ (o.isPanelShown(), r.preferences == Is::shown || r.calibration == Is::shown || r.about == Is::shown);
        before = o.backdrop();
    }
    // The openings are About, calibration, settings, About and settings again, in rows 0, 1, 6, 7
    // and 10. Closing and deleting add nothing to the count.
    EXPECT_EQ (owner.layouts, 5) << "each opening lays the content out once";
}

TEST (EditorOverlays, EscapeClosesTheSettingsOrTheCalibrationButNotTheAboutPanel)
{
    enum class Open { nothing, preferences, calibration, about };
    struct Row { Open open; bool closed; };
    const Row rows[] = { { Open::nothing, false }, { Open::preferences, true }, { Open::calibration, true }, { Open::about, false } };

    for (const auto& r : rows)
    {
        // A new owner for each row, so that no panel still waiting for its deletion can alter the
        // answer of closeOpenPanel().
        Owner owner;
        auto& o = owner.overlays;
        switch (r.open)
        {
            case Open::nothing: break;
            case Open::preferences: o.togglePreferences(); break;
            case Open::calibration: o.toggleCalibration(); break;
            case Open::about: o.toggleAbout(); break;
        }

        SCOPED_TRACE (static_cast<int> (r.open));
        EXPECT_EQ (o.closeOpenPanel(), r.closed);
        EXPECT_EQ (o.isPanelShown(), r.open == Open::about);
        // No messages are pumped here, so a closed panel's backdrop may still exist; hidden and
        // absent therefore count alike.
        EXPECT_EQ (o.backdrop() != nullptr && o.backdrop()->isVisible(), r.open == Open::about);
    }
}

TEST (EditorOverlays, TheGameCoversTheRootStandsApartFromThePanelsAndGoesOnALaterTurn)
{
    Owner owner;
    auto& o = owner.overlays;

    // Calibration is opened before the game so that the test can see, on opening and again after
    // the deletion, that the game leaves it visible.
    o.toggleCalibration();
    o.toggleGame();
    ASSERT_NE (o.game(), nullptr);
    EXPECT_EQ (o.game()->getBounds(), owner.contentRoot.getLocalBounds());
    // The last child is drawn on top and is hit first, so the game has to hold the highest index
    // to cover everything in the root.
    EXPECT_EQ (owner.contentRoot.getIndexOfChildComponent (o.game()), owner.contentRoot.getNumChildComponents() - 1);
    EXPECT_TRUE (o.calibration()->isVisible()) << "the game closes no panel";

    // Kept so that the second toggle can be shown to leave the same object in place instead of
    // making another.
    auto* game = o.game();
    o.toggleGame();
    o.toggleGame(); // still closing: closes again rather than opening a second game
    EXPECT_EQ (o.game(), game);
    EXPECT_TRUE (game->isVisible()) << "visible until the deletion arrives";
    EXPECT_TRUE (o.isGameOpen());

    ASSERT_TRUE (pumpPendingMessages());
    EXPECT_EQ (o.game(), nullptr);
    EXPECT_FALSE (o.isGameOpen());
    EXPECT_TRUE (o.calibration()->isVisible()) << "and the panels leave the game alone";
}

TEST (EditorOverlays, DeletionsPendingWhenTheOwnerGoesActOnNothing)
{
    // On the heap, so that the owner can be destroyed while the messages it queued are still
    // waiting.
    auto owner = std::make_unique<Owner>();
    auto& o = owner->overlays;
    o.toggleAbout();
    o.toggleCalibration(); // About closing
    o.togglePreferences(); // calibration closing
    o.togglePreferences(); // settings closing
    // With the game opened and closed as well, all three panels and the game have been closed
    // without a single message being delivered.
    o.toggleGame();
    o.closeGame();

    // The owner goes before the queue is pumped, which is the order under test. From here on the
    // reference o is dangling and must not be used.
    owner.reset();
    EXPECT_TRUE (pumpPendingMessages()); // AddressSanitizer reports a deletion that reaches the freed owner
}
