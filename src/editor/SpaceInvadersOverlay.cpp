/*
 * Plays a small arcade game in an opaque component. Each timer tick goes through advance, which
 * polls the keys, lets step change the GameState and asks for a repaint; paint only reads that
 * state. The rules are static functions on a GameState, so they run without a timer or a display.
 * Movement and fire are polled, while keyPressed handles closing and restarting. Once step sets an
 * outcome the state stands still until a reset.
 */
#include "editor/SpaceInvadersOverlay.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"

namespace
{
    // One string per pixel row. The row lengths, 11 for the invaders and 13 for the player, return
    // as divisors in paint, so a sprite of another width needs those changed too.
    constexpr const char* invaderRowsA[8] = { "00100000100", "00010001000", "00111111100", "01101110110",
                                              "11111111111", "10111111101", "10100000101", "00011011000" };
    constexpr const char* invaderRowsB[8] = { "00100000100", "10010001001", "10111111101", "11101110111",
                                              "11111111111", "01111111110", "00100000100", "01000000010" };
    constexpr const char* playerRows[8] = { "0000001000000", "0000011100000", "0000011100000", "0111111111110",
                                            "1111111111111", "1111111111111", "1111111111111", "1111111111111" };

    bool plainKey (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    }

    // Strict on all four sides: touching edges is no hit.
    bool overlaps (float ax, float ay, float aw, float ah, float bx, float by, float bw, float bh) noexcept
    {
        return ax < bx + bw && ax + aw > bx && ay < by + bh && ay + ah > by;
    }
}

int SpaceInvadersOverlay::GameState::aliveCount() const noexcept
{
    return (int) std::count_if (invaders.begin(), invaders.end(), [] (const Invader& i) { return i.alive; });
}

SpaceInvadersOverlay::SpaceInvadersOverlay()
{
    readKeys = &SpaceInvadersOverlay::currentKeys;
    reset();
    // Holds because paint starts by filling the whole area.
    setOpaque (true);
    setWantsKeyboardFocus (true);
    buildSprites();
    // step counts ticks, not elapsed time, so this interval (about 62 ticks a second) sets the
    // speed of the whole game.
    startTimer (16);
}

SpaceInvadersOverlay::~SpaceInvadersOverlay()
{
    stopTimer();
}

void SpaceInvadersOverlay::reset()
{
    reset (game);
}

void SpaceInvadersOverlay::reset (GameState& s)
{
    // xorshift never leaves 0, so a zero seed becomes 1. Reseeding here makes each new game with
    // the same seed draw the same random sequence.
    s.rng = s.seed != 0 ? s.seed : 1u;

    // Row 0 is the top one. With the default sizes, row 1, column 2 starts at x = 16 * 2 + 16 = 48
    // and y = 14 * 1 + 24 = 38.
    s.invaders.clear();
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.columns; ++c)
            s.invaders.push_back ({ (s.invaderGapX + s.invaderWidth) * (float) c + s.formationLeft,
                                    (s.invaderGapY + s.invaderHeight) * (float) r + s.formationTop, r, true });

    s.shotX = s.shotY = 0.0f;
    s.shotActive = false;
    s.playerX = (s.playfieldWidth - s.playerWidth) / 2.0f;
    s.enemyShots.clear();
    s.lives = s.startingLives;
    s.direction = 1;
    s.score = 0;
    // With the enemy countdown at 0, an invader fires in the first step of a new game.
    s.tick = s.fireCooldown = s.enemyFireCountdown = s.outcome = 0;
}

std::uint32_t SpaceInvadersOverlay::nextRandom (std::uint32_t& x) noexcept
{
    // Each shift works on the result of the one before, so the order matters. The state must not
    // be 0.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

void SpaceInvadersOverlay::step (GameState& s, Keys keys)
{
    if (s.outcome != 0)
        return;

    ++s.tick;
    // Counted down before the fire test: a shot at tick 100 sets 16, and the next is possible at
    // tick 116 if the first is gone by then.
    if (s.fireCooldown > 0)
        --s.fireCooldown;
    if (s.enemyFireCountdown > 0)
        --s.enemyFireCountdown;

    if (keys.left)
        s.playerX -= s.playerSpeed;
    if (keys.right)
        s.playerX += s.playerSpeed;
    s.playerX = juce::jlimit (0.0f, s.playfieldWidth - s.playerWidth, s.playerX);

    if (keys.fire && s.fireCooldown == 0 && ! s.shotActive)
    {
        s.shotActive = true;
        s.fireCooldown = s.fireCooldownTicks;
        // Centred on the cannon: at playerX 103 the shot starts at 103 + 9 - 1 = 111, its lower
        // edge on the cannon's top. It already moves in this same step.
        s.shotX = s.playerX + s.playerWidth / 2.0f - s.shotWidth / 2.0f;
        s.shotY = s.playerTop() - s.shotHeight;
    }

    if (s.shotActive)
    {
        s.shotY -= s.shotSpeed;
        // Gone only when its lower edge has passed the top of the playfield.
        if (s.shotY + s.shotHeight < 0.0f)
        {
            s.shotActive = false;
        }
        else
        {
            // The first living invader hit in list order takes the shot; the break keeps one shot
            // from killing two.
            for (auto& invader : s.invaders)
            {
                if (invader.alive
                    && overlaps (s.shotX, s.shotY, s.shotWidth, s.shotHeight,
                                 invader.x, invader.y, s.invaderWidth, s.invaderHeight))
                {
                    invader.alive = false;
                    s.shotActive = false;
                    // Higher rows are worth more: with 5 rows, row 0 gives 5 * 5 + 5 = 30 and row
                    // 4 gives 10.
                    s.score += 5 * (s.rows - invader.row) + 5;
                    break;
                }
            }
        }
    }

    const int total = s.rows * s.columns;
    // Counted after the shot has been resolved, so a kill speeds up the formation in the same
    // tick.
    const int alive = s.aliveCount();

    if (alive > 0)
    {
        // The factor grows from 1 towards 2.5 as invaders fall: with 20 of 40 left it is 0.5 * 1.5
        // + 1 = 1.75, or 0.6125 units per tick. The sign follows the direction.
        const auto stepX = ((float) (total - alive) / (float) total * 1.5f + 1.0f) * s.invaderSpeed * (float) s.direction;
        // Starting at the opposite extremes lets the first living invader replace both. Dead ones
        // are left out, so a thinned formation marches further before it turns.
        float left = std::numeric_limits<float>::max();
        float right = std::numeric_limits<float>::lowest();
        for (const auto& invader : s.invaders)
        {
            if (invader.alive)
            {
                left = std::min (left, invader.x);
                right = std::max (right, invader.x + s.invaderWidth);
            }
        }

        // Tests where the step would lead: by default the right edge may reach 224 - 8 = 216 and
        // the left edge 8. On a turn the formation drops instead of stepping sideways, so stepX
        // with its old sign goes unused.
        const bool turn = (s.direction == 1 && s.playfieldWidth - s.edgeMargin < stepX + right)
                       || (s.direction == -1 && s.edgeMargin > stepX + left);
        if (turn)
            s.direction = -s.direction;

        for (auto& invader : s.invaders)
            if (invader.alive)
                (turn ? invader.y : invader.x) += turn ? s.dropDistance : stepX;
    }

    // An interval of 0 turns enemy fire off. If the limit of shots is reached when the countdown
    // ends, it stays at 0 and the next shot comes in the first step that finds room.
    if (s.enemyFireInterval > 0 && s.enemyFireCountdown < 1 && (int) s.enemyShots.size() < s.maxEnemyShots && alive > 0)
    {
        // Picks the k-th living invader. Dead ones do not reach the k--: with k = 1 the first
        // living one lowers it to 0 and the second fires.
        auto k = (int) (nextRandom (s.rng) % (std::uint32_t) alive);
        for (const auto& invader : s.invaders)
        {
            if (invader.alive && k-- == 0)
            {
                s.enemyShots.push_back ({ invader.x + s.invaderWidth / 2.0f - s.enemyShotWidth / 2.0f,
                                          invader.y + s.invaderHeight, true });
                break;
            }
        }
        s.enemyFireCountdown = s.enemyFireInterval;
    }

    for (auto& shot : s.enemyShots)
    {
        if (! shot.alive)
            continue;

        shot.y += s.enemyShotSpeed;
        if (overlaps (shot.x, shot.y, s.enemyShotWidth, s.enemyShotHeight,
                      s.playerX, s.playerTop(), s.playerWidth, s.playerHeight))
        {
            shot.alive = false;
            // The loop goes on after the last life is lost, so a further hit in the same step
            // would take lives below 0; they are set back to 0.
            if (--s.lives < 1)
            {
                s.lives = 0;
                s.outcome = 2;
            }
        }
        else if (shot.y > s.playfieldHeight)
        {
            shot.alive = false;
        }
    }
    // Removed after the loop, since erasing inside it would invalidate the iteration. It also
    // keeps dead shots out of the size tested against maxEnemyShots.
    s.enemyShots.erase (std::remove_if (s.enemyShots.begin(), s.enemyShots.end(),
                                        [] (const EnemyBullet& b) { return ! b.alive; }),
                        s.enemyShots.end());

    // Losing the last life comes before a win in the same step. Otherwise the game is lost once a
    // living invader's lower edge reaches the cannon's top, by default at y = 230.
    if (s.outcome == 0)
    {
        if (s.aliveCount() == 0)
            s.outcome = 1;
        else if (std::any_of (s.invaders.begin(), s.invaders.end(), [&s] (const Invader& i)
                              { return i.alive && i.y + s.invaderHeight >= s.playerTop(); }))
            s.outcome = 2;
    }
}

SpaceInvadersOverlay::Keys SpaceInvadersOverlay::currentKeys()
{
    // Linux has no asynchronous key state: JUCE's own record of its window's key events.
    return { juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::leftKey),
             juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::rightKey),
             juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey) };
}

void SpaceInvadersOverlay::advance()
{
    // Without a key source the game runs on as if no key were held.
    step (game, readKeys ? readKeys() : Keys {});
    repaint();
}

void SpaceInvadersOverlay::timerCallback()
{
    advance();
}

bool SpaceInvadersOverlay::keyPressed (const juce::KeyPress& key)
{
    if (plainKey (key) && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        if (onClose)
            onClose();
    }
    else if (plainKey (key) && key.getKeyCode() == juce::KeyPress::returnKey && game.outcome != 0)
    {
        reset();
    }

    // Reports each key as used, so none goes on to the parent components while the overlay has the
    // focus.
    return true;
}

juce::Image SpaceInvadersOverlay::makeSprite (const char* const (&rows)[8], juce::Colour colour)
{
    // The first row sets the width; a shorter row ends at its terminator and leaves the rest
    // transparent.
    const auto width = (int) std::strlen (rows[0]);
    juce::Image image (juce::Image::ARGB, width, 8, true);

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width && rows[y][x] != 0; ++x)
            if (rows[y][x] == '1')
                image.setPixelAt (x, y, colour);

    return image;
}

void SpaceInvadersOverlay::buildSprites()
{
    invaderSpriteA = makeSprite (invaderRowsA, ThemePalette::accentGreen);
    invaderSpriteB = makeSprite (invaderRowsB, ThemePalette::accentGreen);
    playerSprite = makeSprite (playerRows, ThemePalette::accentGreen);
}

void SpaceInvadersOverlay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Pixels per game unit; the smaller ratio keeps the proportions and 0.86 leaves a margin. At
    // 800 x 600, m = 600 / 256 * 0.86, about 2.016, which puts the playfield's corner at about
    // (174, 42).
    const auto m = std::min (w / game.playfieldWidth, h / game.playfieldHeight) * 0.86f;
    const auto ox = w / 2.0f - game.playfieldWidth * m / 2.0f;
    const auto oy = h / 2.0f - game.playfieldHeight * m / 2.0f;

    const auto drawSprite = [&g] (const juce::Image& sprite, float x, float y, float scale)
    {
        g.drawImageTransformed (sprite, juce::AffineTransform::scale (scale).translated (x, y));
    };

    g.fillAll (juce::Colour (0xff05070a));
    g.setColour (ThemePalette::accentGreen.withAlpha ((juce::uint8) 0x59));
    g.drawRect (juce::Rectangle<float> (ox, oy, game.playfieldWidth * m, game.playfieldHeight * m), 2.0f);

    // Images take the opacity of the current colour: the outline's alpha must not dim them.
    g.setOpacity (1.0f);
    // Keeps the enlarged sprite pixels hard-edged instead of blurred.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    // The two shapes alternate every 20 ticks: B for ticks 0 to 19, A for 20 to 39.
    const auto& invaderSprite = ((game.tick / 20) % 2 == 1) ? invaderSpriteA : invaderSpriteB;
    for (const auto& invader : game.invaders)
        if (invader.alive)
            drawSprite (invaderSprite, ox + m * invader.x, oy + m * invader.y, 12.0f * m / 11.0f);

    // 238 is playerTop() for the default height of 256, and 18 / 13 stretches the 13 columns over
    // the default cannon width. Both are fixed here and do not follow the state.
    drawSprite (playerSprite, ox + m * game.playerX, oy + m * 238.0f, 18.0f * m / 13.0f);

    if (game.shotActive)
    {
        g.setColour (ThemePalette::accentGreen);
        g.fillRect (ox + m * game.shotX, oy + m * game.shotY, game.shotWidth * m, game.shotHeight * m);
    }

    g.setColour (ThemePalette::accentYellow);
    for (const auto& shot : game.enemyShots)
        g.fillRect (ox + m * shot.x, oy + m * shot.y, game.enemyShotWidth * m, game.enemyShotHeight * m);

    g.setColour (ThemePalette::textBright);
    g.setFont (Typography::getBoldMonoFont (14.0f));
    g.drawText ("SCORE " + juce::String (game.score), juce::Rectangle<float> (ox, oy - 22.0f, 160.0f, 18.0f),
                juce::Justification::centredLeft, false);

    // The icons run leftwards from the playfield's right edge, one per life, at 70 % of the
    // cannon's width. The 6 and 22 are pixels and do not scale with m.
    const auto lifeWidth = 0.7f * 18.0f * m;
    for (int i = 1; i <= game.lives; ++i)
        drawSprite (playerSprite, ox + game.playfieldWidth * m - (float) i * (lifeWidth + 6.0f), oy - 22.0f, lifeWidth / 13.0f);

    // Dark lines on every third pixel row, drawn after the game so that they lie over it. The
    // closing text comes later and stays free of them.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x2e));
    for (int y = 0; y < getHeight(); y += 3)
        g.fillRect (0, y, getWidth(), 1);

    if (game.outcome != 0)
    {
        // Translucent, so the final position still shows through. The two texts meet at 55 % of
        // the height, one above the line and one below.
        g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
        const bool won = game.outcome == 1;
        g.setColour (won ? ThemePalette::accentGreen : ThemePalette::accentYellow);
        g.setFont (Typography::getBoldMonoFont (42.0f));
        g.drawText (won ? "YOU WIN" : "GAME OVER", juce::Rectangle<float> (0.0f, 0.0f, w, 0.55f * h),
                    juce::Justification::centredBottom, false);
        g.setColour (ThemePalette::textBright);
        g.setFont (Typography::getBoldMonoFont (16.0f));
        g.drawText ("PRESS ENTER TO PLAY AGAIN     ESC TO QUIT", juce::Rectangle<float> (0.0f, 0.55f * h, w, 0.45f * h),
                    juce::Justification::centredTop, false);
    }
}
