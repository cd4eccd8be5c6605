#pragma once

/** How the two displayed and processed components are split from the stereo signal.
    The numbers are the stored ones ("channelMode" in states, presets and the parameter tables). */
enum class ChannelMode : int
{
    MidSide = 0,
    LeftRight = 1,
    TonalTransient = 2,
    MonoSum = 3
};

constexpr int numChannelModes = 4;

/** Stored numbers outside 0..3 read as mid/side. */
constexpr ChannelMode channelModeFromInt (int mode) noexcept
{
    return (mode >= 0 && mode < numChannelModes) ? static_cast<ChannelMode> (mode) : ChannelMode::MidSide;
}
