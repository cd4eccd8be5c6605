/*
 * Plays the game without a window first and tests the component around it afterwards. The rules
 * work on a plain GameState: reset() fills it, each step() advances it by one tick with the given
 * keys, and once the outcome is no longer 0 further steps change nothing. That lets the tests move
 * invaders, add shots or switch off enemy fire between ticks and then compare exact positions and
 * tick numbers. The overlay tests replace the key reader, call advance() by hand and examine key
 * handling, sprites and painted pixels.
 */
#include "editor/SpaceInvadersOverlay.h"

#include "support/ScopedPalette.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
    using Game = SpaceInvadersOverlay;
    using State = SpaceInvadersOverlay::GameState;
    using Keys = SpaceInvadersOverlay::Keys;

    const Keys noKeys {};
    // The order is left, right, fire.
    const Keys fireKey { false, false, true };

    /** A new game without invader fire, so that the player's side can be tested alone. */
    State quietGame()
    {
        State s;
        // Set before reset(), which keeps the configured values and starts the game from them. An
        // interval of 0 means that invaders do not shoot.
        s.enemyFireInterval = 0;
        Game::reset (s);
        return s;
    }

    /** Only invader i stays alive, moved to (x, y). */
    void keepOnly (State& s, size_t i, float x, float y)
    {
        // The dead ones stay in the vector, so an index still stands for the same row and column.
        // The survivor marches at the speed of a formation that is nearly gone.
        for (auto& invader : s.invaders)
            invader.alive = false;
        s.invaders[i].alive = true;
        s.invaders[i].x = x;
        s.invaders[i].y = y;
    }

    /** Ticks (1-based) on which the player fired while fire was held. */
    std::vector<int> fireTicks (State& s, int ticks)
    {
        std::vector<int> fired;
        for (int t = 0; t < ticks; ++t)
        {
            Game::step (s, fireKey);
            // The cooldown is at its full value only straight after a shot and counts down from
            // there, so this recognises a shot without looking at the shot itself.
            if (s.fireCooldown == s.fireCooldownTicks)
                fired.push_back (s.tick);
        }
        return fired;
    }

    /** Holds fire with invader i kept just above the cannon until it dies; whether it did. */
    bool shootDown (State& s, size_t i)
    {
        // The limit of 60 ticks ends the loop if the shot keeps missing. An invader that is
        // already dead counts as shot down at once.
        for (int t = 0; t < 60 && s.invaders[i].alive; ++t)
        {
            // Set anew on each tick because the march would carry it away. An offset of 3 centres
            // the invader, 12 wide, over the cannon, 18 wide: (18 - 12) / 2.
            s.invaders[i].x = s.playerX + 3.0f;
            s.invaders[i].y = 190.0f;
            Game::step (s, fireKey);
        }
        return ! s.invaders[i].alive;
    }

    float leftmostAlive (const State& s)
    {
        // Dead invaders keep their last position and must not count. With none alive the result
        // stays at this huge value.
        float left = 1.0e9f;
        for (const auto& i : s.invaders)
            if (i.alive)
                left = std::min (left, i.x);
        return left;
    }
}

TEST (SpaceInvadersGame, NewGameHasFortyInvadersThreeLivesAndTheCannonCentred)
{
    State s;
    Game::reset (s);

    ASSERT_EQ (s.invaders.size(), 40u);
    EXPECT_EQ (s.aliveCount(), 40);
    EXPECT_EQ (s.lives, 3);
    EXPECT_EQ (s.score, 0);
    EXPECT_EQ (s.outcome, 0);
    // The playfield is 224 wide and the cannon 18: (224 - 18) / 2 = 103.
    EXPECT_FLOAT_EQ (s.playerX, 103.0f);
    EXPECT_EQ (s.rng, 0x1234567u);

    // Row by row from the top, each from the left.
    EXPECT_FLOAT_EQ (s.invaders[0].x, 16.0f);
    EXPECT_FLOAT_EQ (s.invaders[0].y, 24.0f);
    EXPECT_FLOAT_EQ (s.invaders[9].x, 32.0f);
    EXPECT_FLOAT_EQ (s.invaders[9].y, 38.0f);
    EXPECT_EQ (s.invaders[9].row, 1);
    EXPECT_FLOAT_EQ (s.invaders[39].x, 128.0f);
    EXPECT_FLOAT_EQ (s.invaders[39].y, 80.0f);
}

TEST (SpaceInvadersGame, AnInvaderShootsOnTheFirstTickFromTheSeededPick)
{
    State s;
    Game::reset (s);
    Game::step (s, noKeys);

    // First xorshift32 value of 0x1234567 is 0x587da5a0; modulo 40 picks invader 8 (row 1, column 0),
    // which has already stepped 0.35 right this tick.
    ASSERT_EQ (s.enemyShots.size(), 1u);
    EXPECT_EQ (s.rng, 0x587da5a0u);
    EXPECT_NEAR (s.enemyShots[0].x, 16.35f + 6.0f - 1.0f, 1.0e-4f);
    // The shot starts at the invader's lower edge, 8 below its top, and falls 2.2 in the very tick
    // it appears: 38 + 8 + 2.2 = 48.2.
    EXPECT_NEAR (s.enemyShots[0].y, 38.0f + 8.0f + 2.2f, 1.0e-4f);
    EXPECT_EQ (s.enemyFireCountdown, 45);
}

TEST (SpaceInvadersGame, GeneratorFollowsXorshift32FromItsSeed)
{
    std::uint32_t x = 0x1234567;
    // The call also stores the new value in x, so each line continues from the one before.
    EXPECT_EQ (Game::nextRandom (x), 0x587da5a0u);
    EXPECT_EQ (Game::nextRandom (x), 0x75f3ab44u);
    EXPECT_EQ (Game::nextRandom (x), 0x13fe4a29u);

    State s;
    // Xorshift turns 0 into 0 again, so reset() has to put another value in its place.
    s.seed = 0;
    Game::reset (s);
    EXPECT_EQ (s.rng, 1u) << "a zero seed would stay zero for ever";
}

TEST (SpaceInvadersGame, InvaderFireWaitsItsIntervalAndKeepsAtMostThreeShots)
{
    State s;
    Game::reset (s);
    std::vector<int> newShotTicks;
    // Once the game is over the countdown stands still. If it stood at 45, every further round
    // would be taken for a new shot.
    for (int t = 0; t < 200 && s.outcome == 0; ++t)
    {
        Game::step (s, noKeys);
        EXPECT_LE (s.enemyShots.size(), 3u);
        if (s.enemyFireCountdown == 45)
            newShotTicks.push_back (s.tick);
    }
    // Only the first three are compared, as after them the limit of three shots in flight can
    // delay the next. The min keeps resize() from padding a shorter list with zeros.
    newShotTicks.resize (std::min<size_t> (newShotTicks.size(), 3));
    EXPECT_EQ (newShotTicks, (std::vector<int> { 1, 46, 91 }));
}

TEST (SpaceInvadersGame, HeldFireWaitsForTheShotInFlight)
{
    auto s = quietGame();
    // The lone invader marches about 0.86 per tick, so in 90 ticks it gets from 16 to about 93.6.
    // Its right side, near 105.6, is then still left of the cannon's middle at 112.
    keepOnly (s, 0, 16.0f, 24.0f); // far from the shot's column

    // The shot leaves the top after 40 ticks; only then may the next one go.
    EXPECT_EQ (fireTicks (s, 90), (std::vector<int> { 1, 41, 81 }));
}

TEST (SpaceInvadersGame, HeldFireWaitsTheCooldownAfterAnEarlyHit)
{
    auto s = quietGame();
    keepOnly (s, 39, 105.0f, 200.0f); // just above the cannon: hit on tick 5
    s.invaders[38].alive = true;      // a second target, far away, keeps the game going
    s.invaders[38].x = 16.0f;

    const auto fired = fireTicks (s, 30);
    EXPECT_FALSE (s.invaders[39].alive);
    ASSERT_GE (fired.size(), 2u);
    EXPECT_EQ (fired[0], 1);
    EXPECT_EQ (fired[1], 17) << "16 ticks of cooldown, not the moment the shot ended";
}

TEST (SpaceInvadersGame, ScorePerRowFromThirtyAtTheTopToTenAtTheBottom)
{
    const int expected[5] = { 30, 25, 20, 15, 10 };

    for (int row = 0; row < 5; ++row)
    {
        auto s = quietGame();
        // Column 3 of each row, that is 3, 11, 19, 27 and 35, so the target is never invader 0,
        // which is kept alive below.
        const auto index = (size_t) (row * 8 + 3);
        keepOnly (s, index, 105.0f, 190.0f);
        s.invaders[0].alive = true; // keeps the game from ending as won
        s.invaders[0].x = 16.0f;

        EXPECT_TRUE (shootDown (s, index)) << row;
        EXPECT_EQ (s.score, expected[row]) << row;
    }
}

TEST (SpaceInvadersGame, ClearingTheFormationScoresEightHundredAndWins)
{
    auto s = quietGame();

    for (size_t i = 0; i < s.invaders.size(); ++i)
    {
        // Bring the next one over the cannon; the others wait in the formation.
        ASSERT_TRUE (shootDown (s, i)) << i;
    }

    // Eight invaders in each row: 8 * (30 + 25 + 20 + 15 + 10) = 800.
    EXPECT_EQ (s.score, 800);
    EXPECT_EQ (s.outcome, 1);
}

TEST (SpaceInvadersGame, OneInvaderLeftMarchesAbout2point46TimesFaster)
{
    auto all = quietGame();
    const auto x0 = all.invaders[0].x;
    Game::step (all, noKeys);
    const auto fullSpeed = all.invaders[0].x - x0;
    EXPECT_NEAR (fullSpeed, 0.35f, 1.0e-5f);

    auto one = quietGame();
    keepOnly (one, 20, 100.0f, 60.0f);
    Game::step (one, noKeys);
    // With 39 of 40 gone the step is 0.35 * 2.4625 = 0.861875; the factor matches 1 + 1.5 * 39 /
    // 40.
    EXPECT_NEAR (one.invaders[20].x - 100.0f, 0.861875f, 1.0e-5f);
    EXPECT_NEAR ((one.invaders[20].x - 100.0f) / fullSpeed, 2.4625f, 1.0e-4f);
}

TEST (SpaceInvadersGame, FormationTurnsAtTheEdgesAndDropsWithoutStepping)
{
    auto s = quietGame();
    const auto y0 = s.invaders[0].y;

    float xBefore = 0.0f;
    int t = 0;
    // The right side starts at 128 + 12 = 140 and has 76 to go to the margin at 216, about 217
    // steps of 0.35. The limit of 400 only matters if the formation does not turn.
    for (; t < 400 && s.direction == 1; ++t)
    {
        xBefore = s.invaders[0].x;
        Game::step (s, noKeys);
    }
    ASSERT_EQ (s.direction, -1);
    EXPECT_FLOAT_EQ (s.invaders[0].x, xBefore) << "no sideways step on the turning tick";
    EXPECT_FLOAT_EQ (s.invaders[0].y, y0 + 8.0f);
    EXPECT_FLOAT_EQ (s.invaders[39].y, 80.0f + 8.0f);
    // The right edge (column 7's right side) came within one step of the margin.
    const auto right = s.invaders[7].x + 12.0f;
    EXPECT_LE (right, 216.0f);
    EXPECT_GT (right + 0.35f, 216.0f);

    for (t = 0; t < 600 && s.direction == -1; ++t)
        Game::step (s, noKeys);
    ASSERT_EQ (s.direction, 1);
    // One drop of 8 at each edge, so two by now.
    EXPECT_FLOAT_EQ (s.invaders[0].y, y0 + 16.0f);
    EXPECT_GE (leftmostAlive (s), 8.0f);
    EXPECT_LT (leftmostAlive (s) - 0.35f, 8.0f);
}

TEST (SpaceInvadersGame, ThreeHitsLoseTheGameAndNothingMovesAfterwards)
{
    auto s = quietGame();
    for (int hit = 1; hit <= 3; ++hit)
    {
        // Placed just above the cannon and within its width, so the very next step scores the hit
        // and takes the shot away.
        s.enemyShots.push_back ({ s.playerX + 8.0f, s.playerTop() - 6.0f, true });
        Game::step (s, noKeys);
        EXPECT_EQ (s.lives, 3 - hit);
        EXPECT_TRUE (s.enemyShots.empty());
    }
    EXPECT_EQ (s.outcome, 2);

    const auto tick = s.tick;
    const auto x = s.invaders[0].x;
    // Left and fire are held, yet neither the tick count nor the formation moves.
    Game::step (s, Keys { true, false, true });
    EXPECT_EQ (s.tick, tick);
    EXPECT_FLOAT_EQ (s.invaders[0].x, x);
}

TEST (SpaceInvadersGame, AnInvaderReachingTheCannonLineLoses)
{
    auto s = quietGame();
    // An invader is 8 high and the cannon line lies at 256 - 18 = 238, so y 230 touches it. Half a
    // unit higher the game goes on; at exactly 230 it is lost, whatever lives remain.
    s.invaders[5].y = 256.0f - 18.0f - 8.0f - 0.5f;
    Game::step (s, noKeys);
    EXPECT_EQ (s.outcome, 0);

    s.invaders[5].y = 256.0f - 18.0f - 8.0f;
    Game::step (s, noKeys);
    EXPECT_EQ (s.outcome, 2);
    EXPECT_EQ (s.lives, 3);
}

TEST (SpaceInvadersGame, ShotsMissingThePlayerFallOutOfThePlayfield)
{
    auto s = quietGame();
    // Falls 2.2 per tick: 252.2, 254.4, then 256.6, which is past the lower edge at 256. At x 2 it
    // is far from the cannon.
    s.enemyShots.push_back ({ 2.0f, 250.0f, true });
    Game::step (s, noKeys);
    ASSERT_EQ (s.enemyShots.size(), 1u);
    Game::step (s, noKeys);
    Game::step (s, noKeys);
    EXPECT_TRUE (s.enemyShots.empty());
    EXPECT_EQ (s.lives, 3);
}

TEST (SpaceInvadersGame, CannonMovesWithTheArrowsAndStaysInThePlayfield)
{
    auto s = quietGame();
    Game::step (s, Keys { true, false, false });
    EXPECT_NEAR (s.playerX, 103.0f - 2.2f, 1.0e-5f);
    // Left and right held together cancel out.
    Game::step (s, Keys { true, true, false });
    EXPECT_NEAR (s.playerX, 103.0f - 2.2f, 1.0e-5f);

    // 100 ticks would carry the cannon 220 units, more than twice the way to the edge, so the end
    // position comes from the clamp. The 200 ticks to the left do the same for 0.
    for (int t = 0; t < 100; ++t)
        Game::step (s, Keys { false, true, false });
    EXPECT_FLOAT_EQ (s.playerX, 224.0f - 18.0f);
    for (int t = 0; t < 200; ++t)
        Game::step (s, Keys { true, false, false });
    EXPECT_FLOAT_EQ (s.playerX, 0.0f);
}

TEST (SpaceInvadersOverlay, TicksReadTheInjectedKeys)
{
    SpaceInvadersOverlay overlay;
    int reads = 0;
    // Replaces the real keyboard, so the cannon moves one step of 2.2 to the right, from 103 to
    // 105.2.
    overlay.readKeys = [&reads] { ++reads; return Keys { false, true, false }; };

    overlay.advance();
    EXPECT_EQ (reads, 1);
    EXPECT_EQ (overlay.getState().tick, 1);
    EXPECT_NEAR (overlay.getState().playerX, 105.2f, 1.0e-4f);
}

TEST (SpaceInvadersOverlay, EscapeClosesReturnRestartsOnlyAfterTheEndAndEveryKeyIsConsumed)
{
    SpaceInvadersOverlay overlay;
    overlay.readKeys = [] { return Keys {}; };
    int closes = 0;
    overlay.onClose = [&closes] { ++closes; };

    overlay.advance();
    overlay.advance();
    // A result of true tells JUCE that the key is used up, so it does not travel on to the
    // components behind the overlay, even when the game ignores it.
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (overlay.getState().tick, 2) << "Return during play does nothing";

    for (const int code : { (int) 'A', juce::KeyPress::spaceKey, juce::KeyPress::leftKey, juce::KeyPress::F1Key })
        EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (code)));
    // Escape closes only without modifiers, and the same goes for Return and the restart below.
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (closes, 0);
    EXPECT_EQ (overlay.getState().tick, 2);

    // Ends the game by hand; the score of 55 is there to show that the restart clears it.
    overlay.getStateForTesting().outcome = 2;
    overlay.getStateForTesting().score = 55;
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (overlay.getState().outcome, 2);
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (overlay.getState().outcome, 0);
    EXPECT_EQ (overlay.getState().score, 0);
    EXPECT_EQ (overlay.getState().tick, 0);

    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);
}

TEST (SpaceInvadersOverlay, SpritesFollowTheirRowsInTheAccentOfTheOpeningTheme)
{
    const ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::dark);
    const auto accent = ThemePalette::accentGreen;
    SpaceInvadersOverlay overlay;
    // The theme changes after construction, and the sprites must keep the accent they were made
    // with.
    ThemePalette::setTheme (ThemePalette::light);
    // If both themes shared one accent, the comparison below could not tell them apart.
    ASSERT_NE (ThemePalette::accentGreen, accent);

    struct SpriteRow
    {
        const juce::Image& image;
        int width;
        // One character per pixel of the sprite's top row and bottom row, 1 for lit and 0 for
        // fully transparent.
        const char* firstRow;
        const char* lastRow;
    };
    const SpriteRow rows[] = {
        { overlay.getInvaderSpriteA(), 11, "00100000100", "00011011000" },
        { overlay.getInvaderSpriteB(), 11, "00100000100", "01000000010" },
        { overlay.getPlayerSprite(), 13, "0000001000000", "1111111111111" },
    };

    for (const auto& row : rows)
    {
        ASSERT_EQ (row.image.getWidth(), row.width);
        ASSERT_EQ (row.image.getHeight(), 8);
        for (int x = 0; x < row.width; ++x)
        {
            for (const auto& [y, text] : { std::pair<int, const char*> { 0, row.firstRow }, { 7, row.lastRow } })
            {
                const auto p = row.image.getPixelAt (x, y);
                if (text[x] == '1')
                    EXPECT_EQ (p, accent) << x << "," << y;
                else
                    EXPECT_EQ (p.getAlpha(), 0) << x << "," << y;
            }
        }
    }
}

TEST (SpaceInvadersOverlay, PlayfieldIsDrawnAt86PercentCentred)
{
    const ScopedPalette palette;
    ThemePalette::setTheme (ThemePalette::dark);
    SpaceInvadersOverlay overlay;
    overlay.readKeys = [] { return Keys {}; };
    overlay.setSize (224, 256);
    const auto image = UiTest::paint (overlay);

    // m = 0.86: the playfield is 192.64 x 220.16 at (15.68, 17.92).
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (2, 1), juce::Colour (0xff05070a)));
    // The field's left edge at 15.68 runs through this column. The surround has a green of only
    // 0x07, so a value above 0x20 must come from the outline.
    const auto outline = image.getPixelAt (16, 130);
    EXPECT_GT (outline.getGreen(), 0x20) << "outline on the left edge";
    // Just outside the field on either side, left of 15.68 and right of 15.68 + 192.64 = 208.32,
    // the surround stays as it is.
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (10, 130), juce::Colour (0xff05070a), 1));
    EXPECT_TRUE (UiTest::closeTo (image.getPixelAt (213, 130), juce::Colour (0xff05070a), 1));

    // At twice the size (m = 1.72) the first invader, at (16, 24) in game units, has its all-lit
    // row 4 at y 84.6..86.5 and its column 5 at x 68.3..70.1: pixel (69, 85) lies wholly inside.
    overlay.setSize (448, 512);
    const auto big = UiTest::paint (overlay);
    EXPECT_TRUE (UiTest::closeTo (big.getPixelAt (69, 85), ThemePalette::accentGreen, 2));
    EXPECT_TRUE (UiTest::closeTo (big.getPixelAt (69, 80), juce::Colour (0xff05070a), 1)) << "row 1 is dark there";
}

TEST (SpaceInvadersOverlay, GameOverDimsTheField)
{
    SpaceInvadersOverlay overlay;
    overlay.readKeys = [] { return Keys {}; };
    overlay.setSize (300, 300);
    const auto playing = UiTest::paint (overlay);
    // Only the outcome changes between the two pictures, with no advance() in between, so any
    // difference comes from the game being over.
    overlay.getStateForTesting().outcome = 2;
    const auto over = UiTest::paint (overlay);

    const auto a = playing.getPixelAt (5, 290);
    const auto b = over.getPixelAt (5, 290);
    // The surround is almost black already, so dimming may leave it equal; the small margin allows
    // that but nothing brighter.
    EXPECT_LT (b.getBrightness(), a.getBrightness() + 1.0e-6f);
    EXPECT_NE (over.getPixelAt (150, 160), playing.getPixelAt (150, 160));
}
