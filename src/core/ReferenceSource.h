#pragma once

/** Where the reference comes from. The numbers are the stored ones ("refSource" in states and presets). */
enum class ReferenceSource : int
{
    Sidechain = 0,
    File = 1
};

/** Numbers other than 1 read as the side-chain. */
constexpr ReferenceSource referenceSourceFromInt (int source) noexcept
{
    return source == static_cast<int> (ReferenceSource::File) ? ReferenceSource::File : ReferenceSource::Sidechain;
}
