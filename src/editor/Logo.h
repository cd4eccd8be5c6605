#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The product mark: five rounded bars, a faint separator and the two-coloured word mark, all in
    units of height / 60 except the word mark's fixed font. A click on the accent letter (the hot
    spot) calls onHotspotClick; any other click on the mark switches a wave animation of the bars.
    Message thread only.
*/
class Logo : public juce::Component,
             public juce::Timer
{
public:
    Logo();
    ~Logo() override;

    void paint (juce::Graphics&) override;
    /** Accepts x in [0, 220 u]; clicks right of the mark fall through. y is not tested. */
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;

    bool isAnimated() const noexcept { return animated; }
    float getPhase() const noexcept { return phase; }
    /** Where the accent letter was last painted; empty before the first paint. */
    juce::Rectangle<float> getHotspot() const noexcept { return hotspot; }

    std::function<void()> onHotspotClick;
    std::function<void (bool animated)> onToggle;

    /** Bars as (x, y, width, height) in units of height / 60. */
    static constexpr float bars[5][4] = { { 0, 14, 9, 35 }, { 15, 7, 9, 48 }, { 30, 36, 9, 19 },
                                          { 45, 8, 9, 41 }, { 60, 36, 9, 19 } };
    static constexpr float phaseStep = 0.15f;      // radians per 16 ms tick
    static constexpr float phaseWrap = 628.31854f; // 200 pi, so sin keeps its precision
    static constexpr float wordMarkFontHeight = 24.0f;

private:
    bool animated = false;
    float phase = 0.0f;
    juce::Rectangle<float> hotspot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Logo)
};
