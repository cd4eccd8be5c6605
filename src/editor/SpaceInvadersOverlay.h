#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

/**
    The hidden arcade game over the editor's content: a 5 x 8 formation marches and shoots, the
    player's cannon moves along the bottom and shoots back. Runs on its own 16 ms timer in a
    224 x 256 unit playfield scaled to fit. Message thread.
*/
class SpaceInvadersOverlay : public juce::Component,
                             private juce::Timer
{
public:
    struct Invader
    {
        float x = 0, y = 0; // top-left corner
        int row = 0;
        bool alive = true;
    };

    struct EnemyBullet
    {
        float x = 0, y = 0; // top-left corner
        bool alive = true;
    };

    /** The keys one step reads. */
    struct Keys
    {
        bool left = false, right = false, fire = false;
    };

    struct GameState
    {
        // Configuration; lengths in game units, speeds in units per tick.
        float playfieldWidth = 224.0f, playfieldHeight = 256.0f;
        int rows = 5, columns = 8;
        float invaderWidth = 12.0f, invaderHeight = 8.0f;
        float invaderGapX = 4.0f, invaderGapY = 6.0f;
        float formationTop = 24.0f, formationLeft = 16.0f;
        float edgeMargin = 8.0f;
        float invaderSpeed = 0.35f;
        float dropDistance = 8.0f;
        float playerWidth = 18.0f, playerHeight = 8.0f, playerSpeed = 2.2f;
        float shotWidth = 2.0f, shotHeight = 6.0f, shotSpeed = 6.0f;
        float enemyShotWidth = 2.0f, enemyShotHeight = 6.0f, enemyShotSpeed = 2.2f;
        int fireCooldownTicks = 16;
        int enemyFireInterval = 45;
        int maxEnemyShots = 3;
        int startingLives = 3;
        std::uint32_t seed = 0x1234567;

        // Play state.
        std::vector<Invader> invaders;
        std::vector<EnemyBullet> enemyShots;
        float shotX = 0, shotY = 0;
        bool shotActive = false;
        float playerX = 0;
        int direction = 1;
        int score = 0;
        int lives = 0;
        int tick = 0;
        int fireCooldown = 0;
        int enemyFireCountdown = 0;
        int outcome = 0; // 0 playing, 1 won, 2 lost
        std::uint32_t rng = 1;

        float playerTop() const noexcept { return playfieldHeight - 18.0f; }
        int aliveCount() const noexcept;
    };

    SpaceInvadersOverlay();
    ~SpaceInvadersOverlay() override;

    std::function<void()> onClose;
    /** Reads the physical key state at each tick; tests replace it. */
    std::function<Keys()> readKeys;

    void reset();
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    const GameState& getState() const noexcept { return game; }
    GameState& getStateForTesting() noexcept { return game; }
    /** One timer tick: a game step with the current keys, then a repaint. */
    void advance();

    /** Starts a new game in the state. */
    static void reset (GameState&);
    /** One game step; nothing moves once the game is over. */
    static void step (GameState&, Keys);
    /** xorshift32. */
    static std::uint32_t nextRandom (std::uint32_t& state) noexcept;
    /** "0" transparent, "1" the colour; as wide as a row, 8 rows high. */
    static juce::Image makeSprite (const char* const (&rows)[8], juce::Colour colour);
    /** The arrows and the space bar as JUCE last saw them. */
    static Keys currentKeys();

    const juce::Image& getInvaderSpriteA() const noexcept { return invaderSpriteA; }
    const juce::Image& getInvaderSpriteB() const noexcept { return invaderSpriteB; }
    const juce::Image& getPlayerSprite() const noexcept { return playerSprite; }

private:
    void timerCallback() override;
    void buildSprites();

    GameState game;
    juce::Image invaderSpriteA, invaderSpriteB, playerSprite;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpaceInvadersOverlay)
};
