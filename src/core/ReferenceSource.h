#pragma once

/** Where the reference comes from. The numbers are the stored ones ("refSource" in states and presets). */
enum class ReferenceSource : int
{
    Sidechain = 0,
    File = 1
};
