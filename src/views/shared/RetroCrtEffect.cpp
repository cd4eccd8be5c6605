/*
 * Recolours an image in place as a mostly green screen picture with darker corners, dimmed odd
 * rows and flicker, mixed with the original by amount. Tables hold the column falloff and the
 * contrast curve, so the pixel loop mainly looks up and multiplies. The frame counter and random
 * source carry on between calls, so the same picture comes out slightly different each time.
 */
#include "views/shared/RetroCrtEffect.h"

#include <algorithm>
#include <cmath>

void RetroCrtEffect::apply (juce::Image& image, float amount)
{
    if (image.isNull())
        return;

    const auto W = image.getWidth();
    const auto H = image.getHeight();

    ++frameCounter;
    const auto phase = std::sin ((float) frameCounter * 0.55f);
    const auto noise = std::min (random.nextFloat(), 0.9999999f);
    // At amount 1 the two factors go no lower than 0.92 and 0.87, so the flicker stays above about
    // 0.8; at amount 0 it is 1.
    const auto flicker = (1.0f - amount * 0.08f * noise) * (1.0f - amount * 0.13f * (0.5f * phase + 0.5f));

    const auto cx = (float) W * 0.5f;
    const auto cy = (float) H * 0.5f;
    // Scales the squared distance from the centre to 1 at the corner, where the brightness falls
    // to 1 - 0.55 = 0.45.
    const auto k = 1.0f / (cx * cx + cy * cy);

    columnTable.resize ((size_t) W);
    for (int x = 0; x < W; ++x)
        columnTable[(size_t) x] = ((float) x - cx) * ((float) x - cx) * 0.55f * k;

    if (! tableBuilt)
    {
        for (int i = 0; i < 256; ++i)
        {
            // Depends on neither size nor amount, so it is built once. Levels up to 39 become 0
            // and from 216 on reach 331.5, which is why toByte must clamp.
            const auto t = juce::jlimit (0.0f, 1.0f, ((float) i / 255.0f - 0.5f) * 1.45f + 0.5f);
            contrastTable[(size_t) i] = t * 1.3f * 255.0f;
        }
        tableBuilt = true;
    }

    const auto toByte = [] (float v) { return (juce::uint8) juce::jlimit (0.0f, 255.0f, v); };

    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < H; ++y)
    {
        const auto rowBase = 1.0f - ((float) y - cy) * ((float) y - cy) * 0.55f * k;
        const auto rowGain = ((y & 1) != 0 ? 0.9f : 1.0f) * flicker;
        auto* line = bitmap.getLinePointer (y);

        for (int x = 0; x < W; ++x)
        {
            auto* px = line + x * bitmap.pixelStride;
            // Software images store blue, green, red (then alpha) in memory on little-endian machines.
            const auto blue = (float) px[0], green = (float) px[1], red = (float) px[2];
            const auto lum = std::min (255, (int) (red * 0.299f + green * 0.587f + blue * 0.114f));
            const auto e = (rowBase - columnTable[(size_t) x]) * (rowGain * contrastTable[(size_t) lum]);
            const auto targetRed = e * 0.3f, targetGreen = e, targetBlue = e * 0.45f;

            if (amount >= 1.0f)
            {
                px[0] = toByte (targetBlue);
                px[1] = toByte (targetGreen);
                px[2] = toByte (targetRed);
            }
            else
            {
                px[0] = toByte (blue + (targetBlue - blue) * amount);
                px[1] = toByte (green + (targetGreen - green) * amount);
                px[2] = toByte (red + (targetRed - red) * amount);
            }
        }
    }
}
