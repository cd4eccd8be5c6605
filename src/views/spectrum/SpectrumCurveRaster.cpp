#include "views/spectrum/SpectrumCurveRaster.h"

#include <array>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
    // Coverage 0..255 as the blend's 0..256 multiplier.
    inline juce::uint32 blendLevel (juce::uint32 coverage) noexcept { return coverage + (coverage >> 7); }

    inline juce::uint32 coverageByte (float coverage) noexcept
    {
        if (! (coverage > 0.0f))
            return 0;
        return coverage >= 1.0f ? 255u : (juce::uint32) (coverage * 255.0f + 0.5f);
    }

    // Far outside any image, and small enough for the integer conversions of the scans.
    constexpr float coordinateLimit = 1048576.0f;

    inline juce::Point<float> limited (float x, float y) noexcept
    {
        return { juce::jlimit (-coordinateLimit, coordinateLimit, x), juce::jlimit (-coordinateLimit, coordinateLimit, y) };
    }

    // One premultiplied colour over an RGB pixel, as PixelRGB::blend does it: the sums never pass 255.
    inline void blendOpaque (juce::uint8* pixel, juce::uint32 r, juce::uint32 g, juce::uint32 b, juce::uint32 inverse) noexcept
    {
        pixel[juce::PixelRGB::indexR] = (juce::uint8) (r + ((pixel[juce::PixelRGB::indexR] * inverse) >> 8));
        pixel[juce::PixelRGB::indexG] = (juce::uint8) (g + ((pixel[juce::PixelRGB::indexG] * inverse) >> 8));
        pixel[juce::PixelRGB::indexB] = (juce::uint8) (b + ((pixel[juce::PixelRGB::indexB] * inverse) >> 8));
    }

    // A run of fully covered pixels of one colour: simple enough for the compiler to vectorise.
    template <typename PixelType>
    inline void blendRun (juce::uint8* pixel, int count, juce::PixelARGB src) noexcept
    {
        if constexpr (std::is_same_v<PixelType, juce::PixelRGB>)
        {
            const auto inverse = (juce::uint32) (256 - src.getAlpha());
            const juce::uint32 r = src.getRed(), g = src.getGreen(), b = src.getBlue();
            for (int i = 0; i < count; ++i, pixel += 3)
                blendOpaque (pixel, r, g, b, inverse);
        }
        else
        {
            for (int i = 0; i < count; ++i, pixel += sizeof (PixelType))
                reinterpret_cast<PixelType*> (pixel)->blend (src);
        }
    }

    inline int lowestBit (juce::uint64 bits) noexcept
    {
       #if defined (_MSC_VER)
        unsigned long index;
        _BitScanForward64 (&index, bits);
        return (int) index;
       #else
        return __builtin_ctzll (bits);
       #endif
    }

    // Calls run (from, to) for every run of set bits among the first count bits, left to right.
    template <typename Run>
    inline void forEachRun (const std::vector<juce::uint64>& bits, int count, Run&& run)
    {
        const auto words = (int) bits.size();
        auto word = 0;
        auto current = words > 0 ? bits[0] : 0;
        while (word < words)
        {
            if (current == 0)
            {
                if (++word < words)
                    current = bits[(size_t) word];
                continue;
            }

            const auto from = word * 64 + lowestBit (current);
            // Extend through this word and any full words after it.
            auto inverted = ~current & ~((juce::uint64 (1) << (from & 63)) - 1);
            while (inverted == 0 && ++word < words)
                inverted = ~bits[(size_t) word];
            const auto to = word < words ? std::min (count, word * 64 + lowestBit (inverted)) : count;
            run (from, to);

            if (word >= words)
                break;
            // Clear everything below the run's end in the current word.
            const auto endBit = to - word * 64;
            current = endBit >= 64 ? 0 : bits[(size_t) word] & ~((juce::uint64 (1) << endBit) - 1);
        }
    }

    template <typename PixelType>
    inline void blendPixel (juce::uint8* pixel, juce::PixelARGB src, juce::uint32 level) noexcept
    {
        if (level >= 256)
            reinterpret_cast<PixelType*> (pixel)->blend (src);
        else
            reinterpret_cast<PixelType*> (pixel)->blend (src, level);
    }
}

void SpectrumCurveRaster::begin (juce::Image& target, juce::Rectangle<int> deviceClip, const juce::AffineTransform& pathToDevice)
{
    end();
    if (! target.isValid() || (target.getFormat() != juce::Image::ARGB && target.getFormat() != juce::Image::RGB))
        return;

    clip = deviceClip.getIntersection (target.getBounds());
    if (clip.isEmpty())
        return;

    bitmap = std::make_unique<juce::Image::BitmapData> (target, juce::Image::BitmapData::readWrite);
    opaqueTarget = target.getFormat() == juce::Image::RGB;
    transform = pathToDevice;

    const auto cells = (size_t) clip.getWidth() * (size_t) clip.getHeight();
    if (mask.size() != cells)
        mask.assign (cells, 0);
    touched.clear();
}

void SpectrumCurveRaster::end()
{
    bitmap.reset();
}

void SpectrumCurveRaster::flatten (const juce::Path& path)
{
    points.clear();
    startY = std::numeric_limits<float>::quiet_NaN();
    juce::PathFlatteningIterator it (path, transform);
    while (it.next())
    {
        if (points.empty() && std::isnan (startY))
            startY = it.y1;

        // Segments as pairs of points; a closing segment is one like any other. NaN says nothing.
        if (std::isnan (it.x1) || std::isnan (it.y1) || std::isnan (it.x2) || std::isnan (it.y2))
            continue;

        points.push_back (limited (it.x1, it.y1));
        points.push_back (limited (it.x2, it.y2));
    }
}

void SpectrumCurveRaster::plotSegment (float x0, float y0, float x1, float y1, int widthPx)
{
    const auto w = clip.getWidth();
    const auto h = clip.getHeight();

    // Clip-relative, with pixel centres on whole numbers.
    x0 -= (float) clip.getX() + 0.5f;
    x1 -= (float) clip.getX() + 0.5f;
    y0 -= (float) clip.getY() + 0.5f;
    y1 -= (float) clip.getY() + 0.5f;

    const auto steep = std::abs (y1 - y0) > std::abs (x1 - x0);
    if (steep)
    {
        std::swap (x0, y0);
        std::swap (x1, y1);
    }
    if (x0 > x1)
    {
        std::swap (x0, x1);
        std::swap (y0, y1);
    }

    const auto run = x1 - x0;
    const auto gradient = run > 0.0f ? (y1 - y0) / run : 0.0f;
    const auto major = steep ? h : w;

    // Whole major positions inside the segment and the clip: neighbouring segments cover the rest.
    const auto first = (int) std::max ((float) (1 - widthPx), std::ceil (x0)); // a wider line reaches in from outside
    const auto last = (int) std::min ((float) (major - 1), std::floor (x1));
    if (first > last)
        return;

    auto* cells = mask.data();
    const auto marker = [&] (auto isSteep, auto isHairline)
    {
        constexpr bool steepLine = decltype (isSteep)::value;
        constexpr bool hairline = decltype (isHairline)::value;
        const auto minor = steepLine ? w : h;

        const auto mark = [&] (int x, int y, juce::uint32 level)
        {
            if (! hairline && (x < 0 || y < 0 || x >= w || y >= h))
                return;

            auto& cell = cells[(size_t) y * (size_t) w + (size_t) x];
            if (level > cell)
            {
                if (cell == 0)
                    touched.push_back (((juce::uint32) y << 16) | (juce::uint32) x);
                cell = (juce::uint8) level;
            }
        };

        // A wider line is the hairline moved right by each pixel and down by each pixel.
        const auto plot = [&] (int x, int y, juce::uint32 level)
        {
            mark (x, y, level);
            for (int d = 1; d < widthPx; ++d)
            {
                mark (x + d, y, level);
                mark (x, y + d, level);
            }
        };

        for (auto m = first; m <= last; ++m)
        {
            const auto y = y0 + gradient * ((float) m - x0);
            // floor, exact for the limited coordinates
            auto yi = (int) y;
            yi -= (float) yi > y ? 1 : 0;
            const auto f = y - (float) yi;

            // Both coverages lie in 0..1, where the rounding needs no range checks.
            const auto upper = (juce::uint32) ((1.0f - f) * 255.0f + 0.5f);
            const auto lower = (juce::uint32) (f * 255.0f + 0.5f);

            if (hairline && (yi < 0 || yi + 1 >= minor))
            {
                // The minor position leaves the clip: only the major one is known to be inside.
                if (yi >= 0 && yi < minor)
                    steepLine ? mark (yi, m, upper) : mark (m, yi, upper);
                if (yi + 1 >= 0 && yi + 1 < minor)
                    steepLine ? mark (yi + 1, m, lower) : mark (m, yi + 1, lower);
                continue;
            }

            if (steepLine)
            {
                plot (yi, m, upper);
                plot (yi + 1, m, lower);
            }
            else
            {
                plot (m, yi, upper);
                plot (m, yi + 1, lower);
            }
        }
    };

    if (steep)
    {
        if (widthPx == 1)
            marker (std::true_type(), std::true_type());
        else
            marker (std::true_type(), std::false_type());
    }
    else
    {
        if (widthPx == 1)
            marker (std::false_type(), std::true_type());
        else
            marker (std::false_type(), std::false_type());
    }
}

void SpectrumCurveRaster::blendMask (juce::PixelARGB colour)
{
    if (opaqueTarget)
        blendMaskInto<juce::PixelRGB> (colour);
    else
        blendMaskInto<juce::PixelARGB> (colour);

    touched.clear();
}

template <typename PixelType>
void SpectrumCurveRaster::blendMaskInto (juce::PixelARGB colour)
{
    const auto w = (size_t) clip.getWidth();
    auto* origin = bitmap->getPixelPointer (clip.getX(), clip.getY());
    const auto lineStride = (size_t) bitmap->lineStride;
    const auto pixelStride = (size_t) bitmap->pixelStride;

    if constexpr (std::is_same_v<PixelType, juce::PixelRGB>)
    {
        // The colour scaled by each coverage level once, as the pixel blend scales it, so that each
        // pixel costs three multiplies.
        struct Scaled
        {
            juce::uint32 r, g, b, inverse;
        };
        std::array<Scaled, 256> scaled;
        for (juce::uint32 c = 0; c < 256; ++c)
        {
            const auto extra = blendLevel (c);
            const auto alpha = (extra * colour.getAlpha()) >> 8;
            scaled[c] = { (extra * colour.getRed()) >> 8, (extra * colour.getGreen()) >> 8, (extra * colour.getBlue()) >> 8,
                          256 - alpha };
        }

        for (const auto cell : touched)
        {
            const auto x = (size_t) (cell & 0xffff), y = (size_t) (cell >> 16);
            auto& level = mask[y * w + x];
            const auto& s = scaled[level];
            blendOpaque (origin + y * lineStride + x * pixelStride, s.r, s.g, s.b, s.inverse);
            level = 0;
        }
    }
    else
    {
        for (const auto cell : touched)
        {
            const auto x = (size_t) (cell & 0xffff), y = (size_t) (cell >> 16);
            auto& level = mask[y * w + x];
            blendPixel<PixelType> (origin + y * lineStride + x * pixelStride, colour, blendLevel (level));
            level = 0;
        }
    }
}

void SpectrumCurveRaster::stroke (const juce::Path& path, juce::Colour colour, int widthPx)
{
    if (bitmap == nullptr || path.isEmpty() || colour.getAlpha() == 0)
        return;

    flatten (path);
    widthPx = std::max (1, widthPx);

    for (size_t i = 0; i + 1 < points.size(); i += 2)
        plotSegment (points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, widthPx);

    blendMask (colour.getPixelARGB());
}

template <typename RowColour>
void SpectrumCurveRaster::fillColumns (const juce::Path& closedCurve, RowColour&& rowColour)
{
    flatten (closedCurve);
    if (points.empty())
        return;

    const auto w = clip.getWidth();
    const auto left = (float) clip.getX();
    columnTop.assign ((size_t) w, std::numeric_limits<float>::infinity());

    // A closed curve starts on its base line.
    if (! std::isfinite (startY))
        return;
    const auto base = startY;

    // The highest point of the outline in every column it crosses.
    for (size_t i = 0; i + 1 < points.size(); i += 2)
    {
        auto a = points[i], b = points[i + 1];
        if (a.x > b.x)
            std::swap (a, b);

        const auto from = std::max (0, (int) std::floor (a.x - left));
        const auto to = std::min (w - 1, (int) std::floor (b.x - left));
        const auto run = b.x - a.x;

        for (auto c = from; c <= to; ++c)
        {
            const auto cx0 = std::max (a.x, left + (float) c);
            const auto cx1 = std::min (b.x, left + (float) (c + 1));
            const auto yAt = [&] (float x) { return run > 0.0f ? a.y + (b.y - a.y) * (x - a.x) / run : std::min (a.y, b.y); };
            columnTop[(size_t) c] = std::min ({ columnTop[(size_t) c], yAt (cx0), yAt (cx1) });
        }
    }

    const auto clipTop = (float) clip.getY();
    const auto bottom = std::min (base, (float) clip.getBottom());
    if (! (bottom > clipTop))
        return;

    // The first row of each column and the coverage of that row; rows below it are covered fully.
    columnRow.resize ((size_t) w);
    for (int c = 0; c < w; ++c)
    {
        const auto top = std::max (columnTop[(size_t) c], clipTop);
        columnRow[(size_t) c] = top < bottom ? (int) std::floor (top) : std::numeric_limits<int>::max();
        columnTop[(size_t) c] = top;
    }

    if (opaqueTarget)
        fillRows<juce::PixelRGB> (bottom, rowColour);
    else
        fillRows<juce::PixelARGB> (bottom, rowColour);
}

template <typename PixelType, typename RowColour>
void SpectrumCurveRaster::fillRows (float bottom, RowColour& rowColour)
{
    // Row by row, so that the pixels are visited in memory order. A column is covered fully in every
    // row below its first; those columns are kept as bits, so that a row finds its runs a word at a time.
    const auto w = clip.getWidth();
    const auto stride = bitmap->pixelStride;
    const auto firstClipRow = clip.getY();
    const auto lastRow = (int) std::ceil (bottom) - 1;
    if (lastRow < firstClipRow)
        return;

    const auto rows = (size_t) (lastRow - firstClipRow + 1);
    rowStart.assign (rows + 1, 0);
    for (const auto row : columnRow)
        if (row <= lastRow)
            ++rowStart[(size_t) (row - firstClipRow) + 1];
    for (size_t r = 0; r < rows; ++r)
        rowStart[r + 1] += rowStart[r];

    // The columns grouped by their first row.
    rowColumns.resize ((size_t) w);
    rowFill.assign (rowStart.begin(), rowStart.end() - 1);
    for (int c = 0; c < w; ++c)
        if (columnRow[(size_t) c] <= lastRow)
            rowColumns[(size_t) rowFill[(size_t) (columnRow[(size_t) c] - firstClipRow)]++] = c;

    fullColumns.assign (((size_t) w + 63) / 64, 0);
    const auto partialLastRow = bottom < (float) (lastRow + 1);

    for (auto y = firstClipRow; y <= lastRow; ++y)
    {
        const auto r = (size_t) (y - firstClipRow);
        const auto src = rowColour (y);
        auto* pixel = bitmap->getPixelPointer (clip.getX(), y);
        const auto rowBottom = std::min ((float) (y + 1), bottom);

        if (y == lastRow && partialLastRow)
        {
            // The base line cuts this row: every column here is partly covered.
            for (int c = 0; c < w; ++c)
            {
                const auto row = columnRow[(size_t) c];
                if (y >= row)
                {
                    const auto coverage = rowBottom - (y == row ? columnTop[(size_t) c] : (float) y);
                    blendPixel<PixelType> (pixel + c * stride, src, blendLevel (coverageByte (coverage)));
                }
            }
            break;
        }

        forEachRun (fullColumns, w, [&] (int from, int to) { blendRun<PixelType> (pixel + from * stride, to - from, src); });

        for (auto i = rowStart[r]; i < rowStart[r + 1]; ++i)
        {
            const auto c = rowColumns[(size_t) i];
            blendPixel<PixelType> (pixel + c * stride, src, blendLevel (coverageByte (rowBottom - columnTop[(size_t) c])));
            fullColumns[(size_t) c >> 6] |= juce::uint64 (1) << (c & 63);
        }
    }
}

void SpectrumCurveRaster::fill (const juce::Path& closedCurve, juce::Colour colour)
{
    if (bitmap == nullptr || closedCurve.isEmpty() || colour.getAlpha() == 0)
        return;

    const auto src = colour.getPixelARGB();
    fillColumns (closedCurve, [src] (int) { return src; });
}

void SpectrumCurveRaster::fillGradient (const juce::Path& closedCurve, juce::Colour top, float topY, juce::Colour bottom,
                                        float bottomY)
{
    if (bitmap == nullptr || closedCurve.isEmpty())
        return;

    // One colour per device row, sampled at the row's centre.
    const auto y0 = juce::Point<float> (0.0f, topY).transformedBy (transform).y;
    const auto y1 = juce::Point<float> (0.0f, bottomY).transformedBy (transform).y;
    const auto span = y1 - y0;

    auto& rows = gradientRows;
    rows.resize ((size_t) clip.getHeight());
    for (int r = 0; r < clip.getHeight(); ++r)
    {
        const auto centre = (float) (clip.getY() + r) + 0.5f;
        const auto t = span != 0.0f ? juce::jlimit (0.0f, 1.0f, (centre - y0) / span) : 0.0f;
        rows[(size_t) r] = top.interpolatedWith (bottom, t).getPixelARGB();
    }

    const auto firstRow = clip.getY();
    fillColumns (closedCurve, [&rows, firstRow] (int y) { return rows[(size_t) (y - firstRow)]; });
}
