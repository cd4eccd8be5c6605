#include "views/spectrum/SpectrumCurveRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define ZANDREL_RASTER_SSE2 1
#else
 #define ZANDREL_RASTER_SSE2 0
#endif

#if ZANDREL_RASTER_SSE2 && (defined (__GNUC__) || defined (__clang__)) && (defined (__x86_64__) || defined (__i386__))
 #include <immintrin.h>
 #define ZANDREL_RASTER_AVX2 1
#else
 #define ZANDREL_RASTER_AVX2 0
#endif

namespace
{
   #if ZANDREL_RASTER_AVX2
    // Long runs, 96 bytes (32 pixels, two patterns) a step, on processors that have AVX2: the lanes
    // are unpacked and packed within their 16-byte halves, so the arithmetic is the SSE2 one.
    __attribute__ ((target ("avx2"))) void blendBlocksAvx2 (juce::uint8* pixel, int blocks, const juce::uint8* pattern96,
                                                           juce::uint32 inverse) noexcept
    {
        const auto zero = _mm256_setzero_si256();
        const auto factor = _mm256_set1_epi16 ((short) inverse);
        const __m256i adds[3] = { _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (pattern96)),
                                  _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (pattern96 + 32)),
                                  _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (pattern96 + 64)) };
        for (; blocks > 0; --blocks, pixel += 96)
            for (int i = 0; i < 3; ++i)
            {
                auto* at = reinterpret_cast<__m256i*> (pixel + 32 * i);
                const auto v = _mm256_loadu_si256 (at);
                const auto lo = _mm256_mulhi_epu16 (_mm256_unpacklo_epi8 (zero, v), factor);
                const auto hi = _mm256_mulhi_epu16 (_mm256_unpackhi_epi8 (zero, v), factor);
                _mm256_storeu_si256 (at, _mm256_add_epi8 (_mm256_packus_epi16 (lo, hi), adds[i]));
            }
        _mm256_zeroupper();
    }

    // Read while the program's statics are set up, so the processor's features are read first.
    const bool processorHasAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    bool useAvx2 = processorHasAvx2; // what the fills take; tests may rule it out
   #endif

    // Coverage 0..255 as the blend's 0..256 multiplier.
    inline juce::uint32 blendLevel (juce::uint32 coverage) noexcept { return coverage + (coverage >> 7); }

    // Without branches: a stroke takes three of these per column. NaN and below 0 give 0.
    inline juce::uint32 coverageByte (float coverage) noexcept
    {
        return (juce::uint32) (std::min (1.0f, std::max (0.0f, coverage)) * 255.0f + 0.5f);
    }

    // Far outside any image, and small enough for the integer conversions of the scans.
    constexpr float coordinateLimit = 1048576.0f;

    // std::floor and std::ceil as ints, for finite values that the coordinate limit keeps far
    // inside int's range: cheaper than the general functions without SSE4.1's rounding.
    inline int floorInt (float x) noexcept
    {
        const auto t = (int) x;
        return t - ((float) t > x ? 1 : 0);
    }

    inline int ceilInt (float x) noexcept
    {
        const auto t = (int) x;
        return t + ((float) t < x ? 1 : 0);
    }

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

    // Runs of fully covered pixels of one colour, set up once per colour.
    template <typename PixelType>
    class RunBlender
    {
    public:
        explicit RunBlender (const juce::uint8* end) noexcept : dataEnd (end) {}

        void setColour (juce::PixelARGB src) noexcept
        {
            colour = src;
            if constexpr (std::is_same_v<PixelType, juce::PixelRGB>)
                setPremultiplied (src.getRed(), src.getGreen(), src.getBlue(), (juce::uint32) (256 - src.getAlpha()));
        }

        // An RGB target only: the colour as the blend adds it, and the multiplier of what is there.
        void setPremultiplied (juce::uint32 r, juce::uint32 g, juce::uint32 b, juce::uint32 inverseAlpha) noexcept
        {
            // Every byte takes the same multiply whatever its channel, and the colour's bytes repeat
            // every three, so a row is blended as bytes, 16 or 32 at a time: 48 bytes of the pattern
            // are whole pixels and whole 16-byte registers, 96 whole 32-byte ones.
            inverse = inverseAlpha;
            for (int i = 0; i < 96; i += 3)
            {
                pattern[i + juce::PixelRGB::indexR] = (juce::uint8) r;
                pattern[i + juce::PixelRGB::indexG] = (juce::uint8) g;
                pattern[i + juce::PixelRGB::indexB] = (juce::uint8) b;
            }
           #if ZANDREL_RASTER_SSE2
            factor = _mm_set1_epi16 ((short) inverse);
            for (int i = 0; i < 3; ++i)
                adds[i] = _mm_load_si128 (reinterpret_cast<const __m128i*> (pattern + 16 * i));
           #endif
        }

        void blend (juce::uint8* pixel, int count) const noexcept
        {
            if constexpr (std::is_same_v<PixelType, juce::PixelRGB>)
            {
                auto bytes = count * 3;
               #if ZANDREL_RASTER_AVX2
                if (bytes >= 96 && useAvx2)
                {
                    blendBlocksAvx2 (pixel, bytes / 96, pattern, inverse);
                    pixel += bytes - bytes % 96;
                    bytes %= 96;
                }
               #endif
               #if ZANDREL_RASTER_SSE2
                for (; bytes >= 48; bytes -= 48, pixel += 48)
                {
                    blend16 (pixel, adds[0]);
                    blend16 (pixel + 16, adds[1]);
                    blend16 (pixel + 32, adds[2]);
                }
                auto phase = 0; // of the pattern, in 16-byte steps
                for (; bytes >= 16; bytes -= 16, pixel += 16)
                    blend16 (pixel, adds[phase++]);

                // Short runs are common where the curve is jagged: the rest is blended as 16 bytes
                // of which only the run's are kept, the others written back as they were read.
                if (bytes > 0 && pixel + 16 <= dataEnd)
                {
                    const auto v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pixel));
                    const auto keep = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (firstBytesMask + 16 - bytes));
                    const auto blended = _mm_or_si128 (_mm_and_si128 (keep, blended16 (v, adds[phase])), _mm_andnot_si128 (keep, v));
                    _mm_storeu_si128 (reinterpret_cast<__m128i*> (pixel), blended);
                    return;
                }
                const auto* rest = pattern + 16 * phase;
               #else
                // The product fits 16 bits (255 * 256), so the compiler's lanes can be narrow.
                for (; bytes >= 48; bytes -= 48, pixel += 48)
                    for (int i = 0; i < 48; ++i)
                        pixel[i] = (juce::uint8) (pattern[i] + (juce::uint16) ((juce::uint16) (pixel[i] * inverse) >> 8));
                const auto* rest = pattern;
               #endif
                // The rest byte by byte, the pattern continued where the registers left it.
                for (int i = 0; i < bytes; ++i)
                    pixel[i] = (juce::uint8) (rest[i] + ((pixel[i] * inverse) >> 8));
            }
            else
            {
                for (int i = 0; i < count; ++i, pixel += sizeof (PixelType))
                    reinterpret_cast<PixelType*> (pixel)->blend (colour);
            }
        }

    private:
       #if ZANDREL_RASTER_SSE2
        // A byte in the high half of a 16-bit lane times the inverse, high half of the product:
        // (byte * inverse) >> 8 exactly, as the scalar blend has it.
        __m128i blended16 (__m128i v, __m128i add) const noexcept
        {
            const auto zero = _mm_setzero_si128();
            const auto lo = _mm_mulhi_epu16 (_mm_unpacklo_epi8 (zero, v), factor);
            const auto hi = _mm_mulhi_epu16 (_mm_unpackhi_epi8 (zero, v), factor);
            return _mm_add_epi8 (_mm_packus_epi16 (lo, hi), add);
        }

        void blend16 (juce::uint8* at, __m128i add) const noexcept
        {
            const auto v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (at));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (at), blended16 (v, add));
        }

        static constexpr juce::uint8 firstBytesMask[32] = { 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255 };
        __m128i factor {}, adds[3] {};
       #endif
        alignas (16) juce::uint8 pattern[96] {};
        juce::uint32 inverse = 256;
        juce::PixelARGB colour;
        const juce::uint8* dataEnd; // of the target's pixel data
    };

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

bool SpectrumCurveRaster::allowAvx2 (bool allowed) noexcept
{
   #if ZANDREL_RASTER_AVX2
    useAvx2 = allowed && processorHasAvx2;
    return useAvx2;
   #else
    juce::ignoreUnused (allowed);
    return false;
   #endif
}

void SpectrumCurveRaster::begin (juce::Image& target, juce::Rectangle<int> deviceClip, const juce::AffineTransform& pathToDevice)
{
    end();
    drawnFrom.clear();
    drawnTo.clear();
    if (! target.isValid() || (target.getFormat() != juce::Image::ARGB && target.getFormat() != juce::Image::RGB))
        return;

    clip = deviceClip.getIntersection (target.getBounds());
    if (clip.isEmpty())
        return;

    drawnFrom.assign ((size_t) clip.getWidth(), std::numeric_limits<int>::max());
    drawnTo.assign ((size_t) clip.getWidth(), std::numeric_limits<int>::min());

    bitmap = std::make_unique<juce::Image::BitmapData> (target, juce::Image::BitmapData::readWrite);
    opaqueTarget = target.getFormat() == juce::Image::RGB;
    transform = pathToDevice;
}

void SpectrumCurveRaster::beginReach (juce::Rectangle<int> deviceClip, const juce::AffineTransform& pathToDevice)
{
    end();
    clip = deviceClip;
    transform = pathToDevice;
    reaching = ! clip.isEmpty();
    drawnFrom.assign ((size_t) std::max (0, clip.getWidth()), std::numeric_limits<int>::max());
    drawnTo.assign ((size_t) std::max (0, clip.getWidth()), std::numeric_limits<int>::min());
}

void SpectrumCurveRaster::end()
{
    bitmap.reset();
    reaching = false;
    filledOutline = nullptr;
}

void SpectrumCurveRaster::markDrawn (int column, int fromRow, int toRow) noexcept
{
    if (fromRow >= toRow)
        return;

    auto& from = drawnFrom[(size_t) column];
    auto& to = drawnTo[(size_t) column];
    from = std::min (from, fromRow);
    to = std::max (to, toRow);
}

void SpectrumCurveRaster::getDrawnArea (juce::RectangleList<int>& area) const
{
    // Column by column, a run grows while its rectangle holds at most about twice the pixels drawn
    // in it: a level line stays one strip, a peak above it gets its own rectangle. Joined more
    // loosely when that leaves too many rectangles for one repaint.
    constexpr int maxRectangles = 16;
    const auto w = (int) drawnFrom.size();

    for (juce::int64 slack = 256; ; slack *= 4)
    {
        area.clear();
        juce::Rectangle<int> run;
        juce::int64 drawn = 0;
        const auto area64 = [] (juce::Rectangle<int> r) { return (juce::int64) r.getWidth() * r.getHeight(); };

        for (int c = 0; c < w; ++c)
        {
            if (drawnFrom[(size_t) c] >= drawnTo[(size_t) c])
                continue;

            const juce::Rectangle<int> column (c, drawnFrom[(size_t) c], 1, drawnTo[(size_t) c] - drawnFrom[(size_t) c]);
            if (run.isEmpty())
            {
                run = column;
                drawn = area64 (column);
                continue;
            }

            const auto joined = run.getUnion (column);
            if (area64 (joined) <= 2 * (drawn + area64 (column)) + slack)
            {
                run = joined;
                drawn += area64 (column);
            }
            else
            {
                area.addWithoutMerging (run + clip.getPosition());
                run = column;
                drawn = area64 (column);
            }
        }

        if (! run.isEmpty())
            area.addWithoutMerging (run + clip.getPosition());

        if (area.getNumRectangles() <= maxRectangles)
            break;
    }
}

void SpectrumCurveRaster::reach (const juce::Path& path, int marginPx, bool downToStart)
{
    // A segment of a path lies inside the box of its points (a curve inside that of its control
    // points); a stroke writes at most about twice its width beyond it, a fill down to the base,
    // where the closed curve starts. Segments with a NaN are left out, as drawing leaves them out.
    const auto m = (float) marginPx;
    const auto w = clip.getWidth(), h = clip.getHeight();
    auto base = std::numeric_limits<float>::quiet_NaN();

    const auto box = [&] (std::initializer_list<juce::Point<float>> corners)
    {
        auto x0 = std::numeric_limits<float>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
        for (const auto& p : corners)
        {
            if (std::isnan (p.x) || std::isnan (p.y))
                return;
            x0 = std::min (x0, p.x);
            x1 = std::max (x1, p.x);
            y0 = std::min (y0, p.y);
            y1 = std::max (y1, p.y);
        }
        if (downToStart && ! std::isnan (base))
        {
            y0 = std::min (y0, base);
            y1 = std::max (y1, base);
        }

        const auto from = std::max (0, floorInt (x0 - m) - clip.getX()), to = std::min (w, ceilInt (x1 + m) - clip.getX());
        const auto top = std::max (0, floorInt (y0 - m) - clip.getY()), bottom = std::min (h, ceilInt (y1 + m) - clip.getY());
        for (auto c = from; c < to; ++c)
            markDrawn (c, top, bottom);
    };
    const auto device = [this] (float x, float y)
    {
        transform.transformPoint (x, y);
        return limited (x, y);
    };

    juce::Point<float> current, start;
    juce::Path::Iterator it (path);
    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                current = start = device (it.x1, it.y1);
                if (std::isnan (base))
                    base = current.y;
                box ({ current });
                break;
            case juce::Path::Iterator::lineTo:
            {
                const auto p = device (it.x1, it.y1);
                box ({ current, p });
                current = p;
                break;
            }
            case juce::Path::Iterator::quadraticTo:
            {
                const auto c = device (it.x1, it.y1), p = device (it.x2, it.y2);
                box ({ current, c, p });
                current = p;
                break;
            }
            case juce::Path::Iterator::cubicTo:
            {
                const auto c1 = device (it.x1, it.y1), c2 = device (it.x2, it.y2), p = device (it.x3, it.y3);
                box ({ current, c1, c2, p });
                current = p;
                break;
            }
            case juce::Path::Iterator::closePath:
                box ({ current, start });
                current = start;
                break;
            default:
                break;
        }
    }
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

void SpectrumCurveRaster::collectSpans (int widthPx)
{
    // The line is swept column by column: in each device column a connected, x-monotone run of the
    // path covers one vertical span, from the highest to the lowest point of its centre line over
    // the columns the line's width reaches, padded so that the span's area is the line's.
    const auto w = clip.getWidth();
    const auto width = (float) widthPx;
    const auto half = width * 0.5f;
    const auto shift = (width - 1.0f) * 0.5f; // a wider line grows right and down from the hairline
    const auto ox = (float) clip.getX() - shift, oy = (float) clip.getY() - shift;

    columnTop.assign ((size_t) w, std::numeric_limits<float>::infinity());
    columnBottom.assign ((size_t) w, -std::numeric_limits<float>::infinity());

    struct Run
    {
        bool open = false;
        int direction = 0; // of x: +1, -1, or 0 while only vertical
        juce::Point<float> end;
        float left = 0.0f, right = 0.0f;        // x extent of the centre line
        float startCap = -1.0f, endCap = 0.0f; // how far a butt end reaches past it in x
        int first = std::numeric_limits<int>::max(), last = std::numeric_limits<int>::min();
    } run;

    const auto finish = [&]
    {
        if (! run.open || run.first > run.last)
        {
            run = {};
            return;
        }

        const auto startCap = std::max (0.0f, run.startCap);
        const auto from = run.left - (run.direction >= 0 ? startCap : run.endCap);
        const auto to = run.right + (run.direction >= 0 ? run.endCap : startCap);

        // Columns that only the ends' corners reach take the span of the end column.
        for (auto c = run.first - 1; c >= 0 && (float) (c + 1) > from; --c, --run.first)
        {
            columnTop[(size_t) c] = columnTop[(size_t) c + 1];
            columnBottom[(size_t) c] = columnBottom[(size_t) c + 1];
        }
        for (auto c = run.last + 1; c < w && (float) c < to; ++c, ++run.last)
        {
            columnTop[(size_t) c] = columnTop[(size_t) c - 1];
            columnBottom[(size_t) c] = columnBottom[(size_t) c - 1];
        }

        // Written in place and kept by a count, without a branch per column.
        auto count = spans.size();
        spans.resize (count + (size_t) (run.last - run.first + 1));
        for (auto c = run.first; c <= run.last; ++c)
        {
            auto& top = columnTop[(size_t) c];
            auto& bottom = columnBottom[(size_t) c];
            const auto share = std::min ((float) (c + 1), to) - std::max ((float) c, from);
            spans[count] = { c, top, bottom, std::min (1.0f, share) };
            count += share > 0.0f && top < bottom ? 1 : 0;
            top = std::numeric_limits<float>::infinity();
            bottom = -std::numeric_limits<float>::infinity();
        }
        spans.resize (count);
        run = {};
    };

    for (size_t i = 0; i + 1 < points.size(); i += 2)
    {
        const juce::Point<float> a (points[i].x - ox, points[i].y - oy), b (points[i + 1].x - ox, points[i + 1].y - oy);
        const auto dx = b.x - a.x, dy = b.y - a.y;
        const auto direction = dx > 0.0f ? 1 : (dx < 0.0f ? -1 : 0);

        if (! (run.open && a == run.end && (direction == 0 || run.direction == 0 || direction == run.direction)))
        {
            finish();
            run.open = true;
            run.left = run.right = a.x;
        }

        if (run.direction == 0)
            run.direction = direction;
        run.end = b;
        run.left = std::min (run.left, b.x);
        run.right = std::max (run.right, b.x);

        const auto length = std::sqrt (dx * dx + dy * dy);
        if (length > 0.0f)
        {
            run.endCap = half * std::abs (dy) / length;
            if (run.startCap < 0.0f)
                run.startCap = run.endCap;
        }

        // Vertical padding: with it a straight line's span holds width * sqrt (1 + slope^2) per column.
        const auto slope = dx != 0.0f ? std::abs (dy / dx) : std::numeric_limits<float>::infinity();
        const auto pad = std::isfinite (slope) ? half * (std::sqrt (1.0f + slope * slope) - slope) : 0.0f;

        const auto xl = std::min (a.x, b.x), xr = std::max (a.x, b.x);
        const auto from = std::max (0, ceilInt (xl - 0.5f - half));
        const auto to = std::min (w - 1, floorInt (xr - 0.5f + half));
        const auto gradient = dx != 0.0f ? dy / dx : 0.0f;
        const auto yAt = [&] (float x) { return dx != 0.0f ? a.y + gradient * (juce::jlimit (xl, xr, x) - a.x) : a.y; };

        for (auto c = from; c <= to; ++c)
        {
            const auto centre = (float) c + 0.5f;
            auto y0 = yAt (centre - half), y1 = yAt (centre + half);
            if (dx == 0.0f)
                y1 = b.y;
            if (y0 > y1)
                std::swap (y0, y1);
            columnTop[(size_t) c] = std::min (columnTop[(size_t) c], y0 - pad);
            columnBottom[(size_t) c] = std::max (columnBottom[(size_t) c], y1 + pad);
        }
        if (from <= to)
        {
            run.first = std::min (run.first, from);
            run.last = std::max (run.last, to);
        }
    }

    finish();
}

namespace
{
    // A colour as the blend scales it for each coverage level, so that an RGB pixel costs three
    // multiplies.
    struct ScaledColour
    {
        juce::uint32 r, g, b, inverse;
    };

    template <typename PixelType>
    struct SpanBlender
    {
        SpanBlender (juce::PixelARGB c, const juce::uint8* end) : colour (c), dataEnd (end)
        {
            if constexpr (std::is_same_v<PixelType, juce::PixelRGB>)
                for (juce::uint32 level = 0; level < 256; ++level)
                {
                    const auto extra = blendLevel (level);
                    const auto alpha = (extra * colour.getAlpha()) >> 8;
                    scaled[level] = { (extra * colour.getRed()) >> 8, (extra * colour.getGreen()) >> 8,
                                      (extra * colour.getBlue()) >> 8, 256 - alpha };
                }
        }

        void blend (juce::uint8* pixel, juce::uint32 level) const noexcept
        {
            if constexpr (std::is_same_v<PixelType, juce::PixelRGB>)
            {
                const auto& s = scaled[level];
                blendOpaque (pixel, s.r, s.g, s.b, s.inverse);
            }
            else
            {
                blendPixel<PixelType> (pixel, colour, blendLevel (level));
            }
        }

        // Rows first..end of one column, every row between top and last at the inner level.
        void blendColumn (juce::uint8* pixel, size_t lineStride, int first, int end, int top, int last,
                          juce::uint32 topLevel, juce::uint32 lastLevel, juce::uint32 inner) const noexcept
        {
            auto r = first;
            if (r == top && r < end)
            {
                if (topLevel != 0)
                    blend (pixel, topLevel);
                ++r;
                pixel += lineStride;
            }
            const auto innerEnd = std::min (end, last);
            if (inner != 0)
            {
                if constexpr (std::is_same_v<PixelType, juce::PixelRGB>)
                {
                    const auto& c = scaled[inner];
                   #if ZANDREL_RASTER_SSE2
                    // A pixel as four bytes in 16-bit lanes, as the fill's runs are blended; the
                    // fourth byte (the next pixel's) is multiplied by 256 and added nothing, so it is
                    // written back as it was. Not where that byte would lie past the image's data.
                    if (r < innerEnd && pixel + (size_t) (innerEnd - 1 - r) * lineStride + 4 <= dataEnd)
                    {
                        const auto zero = _mm_setzero_si128();
                        const auto factor = _mm_set_epi16 (0, 0, 0, 0, 256, (short) c.inverse, (short) c.inverse, (short) c.inverse);
                        const auto add = _mm_cvtsi32_si128 ((int) ((c.r << (8 * juce::PixelRGB::indexR))
                                                                   | (c.g << (8 * juce::PixelRGB::indexG))
                                                                   | (c.b << (8 * juce::PixelRGB::indexB))));
                        for (; r < innerEnd; ++r, pixel += lineStride)
                        {
                            int word;
                            std::memcpy (&word, pixel, 4);
                            const auto v = _mm_mulhi_epu16 (_mm_unpacklo_epi8 (zero, _mm_cvtsi32_si128 (word)), factor);
                            word = _mm_cvtsi128_si32 (_mm_add_epi8 (_mm_packus_epi16 (v, zero), add));
                            std::memcpy (pixel, &word, 4);
                        }
                    }
                   #endif
                    for (; r < innerEnd; ++r, pixel += lineStride)
                        blendOpaque (pixel, c.r, c.g, c.b, c.inverse);
                }
                else
                {
                    for (; r < innerEnd; ++r, pixel += lineStride)
                        blend (pixel, inner);
                }
            }
            else if (r < innerEnd)
            {
                pixel += (size_t) (innerEnd - r) * lineStride;
                r = innerEnd;
            }
            if (r == last && r < end && lastLevel != 0)
                blend (pixel, lastLevel);
        }

        juce::PixelARGB colour;
        const juce::uint8* dataEnd; // of the target's pixel data
        std::array<ScaledColour, 256> scaled {};
    };

    inline int firstRow (float top) noexcept { return floorInt (top); }
    inline int endRow (float bottom) noexcept { return ceilInt (bottom); }
}

template <typename PixelType>
void SpectrumCurveRaster::blendSpansInto (juce::PixelARGB colour)
{
    const SpanBlender<PixelType> blender (colour, bitmap->data + bitmap->size);
    const auto h = clip.getHeight();
    const auto lineStride = (size_t) bitmap->lineStride;
    const auto pixelStride = (size_t) bitmap->pixelStride;
    auto* origin = bitmap->getPixelPointer (clip.getX(), clip.getY());

    const auto coverageOf = [] (const Span& s, int row)
    { return s.share * (std::min (s.bottom, (float) (row + 1)) - std::max (s.top, (float) row)); };

    const auto blendAlone = [&] (const Span& span, int r0, int r1)
    {
        // Alone in its rows: only its first and last rows are partly covered.
        const auto top = firstRow (span.top), last = endRow (span.bottom) - 1;
        const auto topLevel = coverageByte (coverageOf (span, top));
        const auto lastLevel = last == top ? topLevel : coverageByte (coverageOf (span, last));
        blender.blendColumn (origin + (size_t) r0 * lineStride + (size_t) span.column * pixelStride, lineStride, r0, r1, top,
                             last, topLevel, lastLevel, coverageByte (span.share));
    };

    // On an opaque image, a short span that repeats unchanged in the next columns (a level line, as
    // a closed curve's base) is held back and blended as row runs where it ends: its rows are its own
    // in each of those columns, so the order does not matter.
    struct Held
    {
        Span span;
        int r0, r1, columns = 0;
    } held;
    RunBlender<PixelType> rowRuns (bitmap->data + bitmap->size);
    const auto blendHeld = [&]
    {
        if (held.columns == 1)
        {
            blendAlone (held.span, held.r0, held.r1);
        }
        else if constexpr (std::is_same_v<PixelType, juce::PixelRGB>)
        {
            for (auto r = held.r0; r < held.r1; ++r)
                if (const auto level = coverageByte (coverageOf (held.span, r)))
                {
                    const auto& c = blender.scaled[level];
                    rowRuns.setPremultiplied (c.r, c.g, c.b, c.inverse);
                    rowRuns.blend (origin + (size_t) r * lineStride + (size_t) held.span.column * pixelStride, held.columns);
                }
        }
        held.columns = 0;
    };
    constexpr int heldRows = 2;

    // Spans of different runs may meet in a column (the corners of a closed curve): those pixels
    // take the highest coverage, blended once. Every other span is blended alone, down its column:
    // the pixels of a column are independent, so their loads overlap.
    for (size_t i = 0; i < spans.size();)
    {
        auto j = i + 1;
        while (j < spans.size() && spans[j].column == spans[i].column)
            ++j;

        // Two is the usual case: a closed curve's stroke over its base line.
        if (j == i + 2)
        {
            if (spans[i + 1].top < spans[i].top)
                std::swap (spans[i], spans[i + 1]);
        }
        else if (j > i + 2)
        {
            std::sort (spans.begin() + (std::ptrdiff_t) i, spans.begin() + (std::ptrdiff_t) j,
                       [] (const Span& x, const Span& y) { return x.top < y.top; });
        }

        auto extended = false;
        for (auto k = i; k < j;)
        {
            auto reach = endRow (spans[k].bottom);
            auto m = k + 1;
            while (m < j && firstRow (spans[m].top) < reach)
                reach = std::max (reach, endRow (spans[m++].bottom));

            const auto r0 = std::max (0, firstRow (spans[k].top)), r1 = std::min (h, reach);
            if (m == k + 1)
            {
                const auto& span = spans[k];
                if (r0 >= r1)
                {
                }
                else if (! std::is_same_v<PixelType, juce::PixelRGB> || m != j || r1 - r0 > heldRows)
                {
                    blendAlone (span, r0, r1);
                }
                else if (held.columns > 0 && span.column == held.span.column + held.columns && span.top == held.span.top
                         && span.bottom == held.span.bottom && span.share == held.span.share)
                {
                    ++held.columns;
                    extended = true;
                }
                else
                {
                    if (held.columns > 0)
                        blendHeld();
                    held = { span, r0, r1, 1 };
                    extended = true;
                }
            }
            else
            {
                for (auto r = r0; r < r1; ++r)
                {
                    float coverage = 0.0f;
                    for (auto n = k; n < m; ++n)
                        coverage = std::max (coverage, coverageOf (spans[n], r));
                    if (const auto level = coverageByte (coverage))
                        blender.blend (origin + (size_t) r * lineStride + (size_t) spans[k].column * pixelStride, level);
                }
            }
            k = m;
        }
        if (! extended && held.columns > 0)
            blendHeld();
        i = j;
    }
    if (held.columns > 0)
        blendHeld();
}

void SpectrumCurveRaster::stroke (const juce::Path& path, juce::Colour colour, int widthPx)
{
    filledOutline = nullptr;
    if (! isTargeted() || path.isEmpty() || colour.getAlpha() == 0)
        return;
    if (reaching)
    {
        reach (path, 2 * std::max (1, widthPx) + 1, false);
        return;
    }

    flatten (path);
    strokeFlattened (colour, widthPx);
}

void SpectrumCurveRaster::strokeAfterFill (const juce::Path& closedCurve, juce::Colour colour, int widthPx)
{
    const auto flattened = filledOutline == &closedCurve;
    filledOutline = nullptr;
    if (! isTargeted() || closedCurve.isEmpty() || colour.getAlpha() == 0)
        return;
    if (reaching)
    {
        reach (closedCurve, 2 * std::max (1, widthPx) + 1, false);
        return;
    }

    if (! flattened)
        flatten (closedCurve);
    strokeFlattened (colour, widthPx);
}

void SpectrumCurveRaster::strokeFlattened (juce::Colour colour, int widthPx)
{
    spans.clear();
    collectSpans (std::max (1, widthPx));

    const auto h = clip.getHeight();
    for (const auto& span : spans)
        markDrawn (span.column, std::max (0, floorInt (span.top)), std::min (h, ceilInt (span.bottom)));

    // Spans of one column together, so that the meeting of runs is seen: each run's spans are in
    // column order already, so a path of one run needs no sorting.
    if (! std::is_sorted (spans.begin(), spans.end(), [] (const Span& x, const Span& y) { return x.column < y.column; }))
    {
        spanStart.assign ((size_t) clip.getWidth() + 1, 0);
        for (const auto& s : spans)
            ++spanStart[(size_t) s.column + 1];
        for (size_t c = 1; c < spanStart.size(); ++c)
            spanStart[c] += spanStart[c - 1];
        sortedSpans.resize (spans.size());
        for (const auto& s : spans)
            sortedSpans[(size_t) spanStart[(size_t) s.column]++] = s;
        std::swap (spans, sortedSpans);
    }

    if (opaqueTarget)
        blendSpansInto<juce::PixelRGB> (colour.getPixelARGB());
    else
        blendSpansInto<juce::PixelARGB> (colour.getPixelARGB());
}

template <typename RowColour>
void SpectrumCurveRaster::fillColumns (const juce::Path& closedCurve, RowColour&& rowColour)
{
    flatten (closedCurve);
    filledOutline = &closedCurve; // for the stroke that follows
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

        const auto from = std::max (0, floorInt (a.x - left));
        const auto to = std::min (w - 1, floorInt (b.x - left));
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
        columnRow[(size_t) c] = top < bottom ? floorInt (top) : std::numeric_limits<int>::max();
        columnTop[(size_t) c] = top;
    }

    // Each column is written from its first row down to the row the base line cuts.
    const auto rowsEnd = (int) std::ceil (bottom);
    for (int c = 0; c < w; ++c)
        if (columnRow[(size_t) c] < rowsEnd)
            markDrawn (c, columnRow[(size_t) c] - clip.getY(), rowsEnd - clip.getY());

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

    RunBlender<PixelType> runs (bitmap->data + bitmap->size);
    juce::uint32 runColour = 0;
    auto runColourSet = false;

    for (auto y = firstClipRow; y <= lastRow; ++y)
    {
        const auto r = (size_t) (y - firstClipRow);
        const auto src = rowColour (y);
        if (! runColourSet || src.getNativeARGB() != runColour)
        {
            runs.setColour (src);
            runColour = src.getNativeARGB();
            runColourSet = true;
        }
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

        forEachRun (fullColumns, w, [&] (int from, int to) { runs.blend (pixel + from * stride, to - from); });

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
    filledOutline = nullptr;
    if (! isTargeted() || closedCurve.isEmpty() || colour.getAlpha() == 0)
        return;
    if (reaching)
    {
        reach (closedCurve, 1, true);
        return;
    }

    const auto src = colour.getPixelARGB();
    fillColumns (closedCurve, [src] (int) { return src; });
}

void SpectrumCurveRaster::fillGradient (const juce::Path& closedCurve, juce::Colour top, float topY, juce::Colour bottom,
                                        float bottomY)
{
    filledOutline = nullptr;
    if (! isTargeted() || closedCurve.isEmpty())
        return;
    if (reaching)
    {
        reach (closedCurve, 1, true);
        return;
    }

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
