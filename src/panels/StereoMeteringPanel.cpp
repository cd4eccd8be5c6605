#include "panels/StereoMeteringPanel.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/shared/DrawingHelpers.h"
#include "views/shared/ViewHelpers.h"

#include <cmath>

namespace
{
    const juce::Colour negativeRed { 0xffcc4444 };

    juce::Font panelFont() { return Typography::getMonoFont (14.0f * ThemePalette::textScale); }

    juce::Colour correlationColour (float v) { return v >= 0.0f ? ThemePalette::accentGreen : negativeRed; }
}

const juce::StringArray StereoMeteringPanel::octaveLabels { "31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k" };

StereoMeteringPanel::StereoMeteringPanel() : AudioVisualizerBase (8192, 8192) {}

juce::String StereoMeteringPanel::formatCorrelation (float value)
{
    // A value decaying toward zero from below would otherwise read -0.00.
    auto text = juce::String (value, 2);
    return text == "-0.00" ? juce::String ("0.00") : text;
}

StereoMeteringPanel::~StereoMeteringPanel()
{
    stopTimer();
    activeHint.release();
}

void StereoMeteringPanel::setGoniometerMode (GoniometerMode mode)
{
    if (mode == goniometerMode)
        return;

    goniometerMode = mode;
    polarBins.fill (0.0f);
    clearImage();
    repaint();
}

void StereoMeteringPanel::clearImage()
{
    if (goniometerImage.isNull())
        return;
    goniometerImage.clear (goniometerImage.getBounds(), ThemePalette::background);
    imageBackground = ThemePalette::background;
}

int StereoMeteringPanel::ringStart (int count) const noexcept
{
    const auto length = fifo.historyLength;
    return ((fifo.historyWritePos - count) % length + length) % length;
}

void StereoMeteringPanel::processNewData (int numNewSamples)
{
    if (numNewSamples <= 0 || ! isVisible() || fifo.historyLength < StereoCorrelationAnalyzer::fftSize)
        return;

    const auto dt = (double) numNewSamples / juce::jmax (sampleRate, 1.0);
    const auto* left = fifo.historyLeft.data();
    const auto* right = fifo.historyRight.data();
    const auto length = fifo.historyLength;

    if (goniometerMode == GoniometerMode::Polar)
    {
        const auto targets = Goniometer::polarTargets (left, right, length, ringStart (Goniometer::samplesPerUpdate),
                                                       Goniometer::samplesPerUpdate);
        Goniometer::smoothPolarBins (polarBins, targets, dt);
    }
    else if (goniometerImage.isValid())
    {
        // A theme change shows as a trace cleared to the new background.
        if (ThemePalette::background != imageBackground)
            clearImage();
        Goniometer::drawLissajous (goniometerImage, imageBackground, ThemePalette::accentGreen, left, right, length,
                                   ringStart (Goniometer::samplesPerUpdate));
    }

    analyzer.process (left, right, length, fifo.historyWritePos, numNewSamples, sampleRate);
}

void StereoMeteringPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto g = h - 158 < 60 ? 60 : juce::jmin (w, h - 158);

    goniometerBounds = { 0, 0, w, juce::jmin (h, g) };
    correlationBounds = { 0, g, w, juce::jmin (juce::jmax (0, h - g), 62) };
    octaveBounds = { 0, g + 62, w, juce::jmax (0, h - g - 62) };

    const auto d = juce::jmax (1, juce::jmin (w, g - 20));
    plotBounds = { (w - d) / 2, 20 + (juce::jmax (0, juce::jmin (h, g) - 20) - d) / 2, d, d };

    rebuildGoniometerImage();
}

void StereoMeteringPanel::rebuildGoniometerImage()
{
    const auto d = plotBounds.getWidth();
    if (d <= 0)
        return;

    const auto s = physicalScaleOf (*this);
    if (goniometerImage.isValid() && imageSize == d && std::abs (s - imageScale) <= 1.0e-6f * juce::jmax (1.0f, s))
        return;

    imageScale = s;
    imageSize = d;
    const auto n = juce::jmax (1, (int) std::nearbyint ((double) d * (double) s));

    juce::Image fresh (juce::Image::ARGB, n, n, false, juce::SoftwareImageType());
    fresh.clear (fresh.getBounds(), ThemePalette::background);
    if (goniometerImage.isValid())
    {
        juce::Graphics g (fresh);
        g.drawImage (goniometerImage, fresh.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    imageBackground = ThemePalette::background;
    goniometerImage = fresh;
}

void StereoMeteringPanel::render (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background);
    if (goniometerImage.isValid() && std::abs (physicalScaleOf (*this) - imageScale) > 0.01f)
        rebuildGoniometerImage();

    g.setFont (panelFont());
    drawGoniometerSection (g);
    g.setColour (ThemePalette::border);
    g.fillRect (0, goniometerBounds.getBottom() - 1, getWidth(), 1);

    drawCorrelationSection (g);
    g.setColour (ThemePalette::border);
    g.fillRect (0, correlationBounds.getBottom() - 1, getWidth(), 1);

    drawOctaveSection (g);
}

void StereoMeteringPanel::drawGoniometerSection (juce::Graphics& g)
{
    const auto section = goniometerBounds;
    g.setColour (ThemePalette::textDim);
    g.drawText ("Goniometer", section.getX(), section.getY(), section.getWidth(), 20, juce::Justification::centred, false);

    g.setColour (ThemePalette::background);
    g.fillRect (plotBounds);

    const auto d = plotBounds.getWidth();
    const auto cx = (float) (plotBounds.getX() + d / 2);
    const auto cy = (float) (plotBounds.getY() + d / 2);
    const auto r = (float) (d / 2);
    const auto polar = goniometerMode == GoniometerMode::Polar;

    if (polar)
        drawPolarShape (g, cx, cy, 0.9f * r);
    else
        drawImageInRect (g, goniometerImage, plotBounds.getX(), plotBounds.getY(), d, d);

    const auto faintGrid = ThemePalette::grid.withAlpha ((juce::uint8) 153);
    const auto left = (float) plotBounds.getX(), right = (float) plotBounds.getRight();
    const auto top = (float) plotBounds.getY(), bottom = (float) plotBounds.getBottom();

    if (polar)
    {
        g.setColour (ThemePalette::grid);
        g.drawLine (cx, top, cx, cy, 1.0f);
        g.setColour (faintGrid);
        g.drawLine (left, cy, right, cy, 0.5f);
        const auto c = 0.9f * r / std::sqrt (2.0f);
        g.drawLine (cx, cy, cx - c, cy - c, 0.5f);
        g.drawLine (cx, cy, cx + c, cy - c, 0.5f);
    }
    else
    {
        g.setColour (faintGrid);
        g.drawLine (cx, top, cx, bottom, 0.5f);
        g.drawLine (left, cy, right, cy, 0.5f);
    }
    g.setColour (faintGrid);
    g.drawEllipse (cx - 0.9f * r, cy - 0.9f * r, 1.8f * r, 1.8f * r, 0.5f);

    const auto px = plotBounds.getX(), py = plotBounds.getY();
    const auto icy = (int) cy;
    g.setColour (ThemePalette::textDim);
    g.drawText ("M", px, py - 6, d, 18, juce::Justification::centred, false);
    g.drawText ("R", px - 6, icy - 9, 18, 18, juce::Justification::centred, false);
    g.drawText ("L", px + d - 12, icy - 9, 18, 18, juce::Justification::centred, false);
    g.drawText (polar ? "Polar" : "S", px, py + d - 18, d, 18, juce::Justification::centred, false);
}

void StereoMeteringPanel::drawPolarShape (juce::Graphics& g, float cx, float cy, float radius) const
{
    if (! (radius > 0.0f))
        return;

    bool any = false;
    for (auto b : polarBins)
        any = any || b > 0.0f;
    if (! any)
        return;

    juce::Path shape;
    shape.startNewSubPath (cx, cy);
    for (int i = 0; i < Goniometer::numPolarBins; ++i)
    {
        const auto a = (float) i / 120.0f * juce::MathConstants<float>::pi - juce::MathConstants<float>::halfPi;
        const auto rho = radius * polarBins[(size_t) i];
        shape.lineTo (cx + std::sin (a) * rho, cy - std::cos (a) * rho);
    }
    shape.closeSubPath();

    g.setColour (ThemePalette::accentGreen.withAlpha ((juce::uint8) 89));
    g.fillPath (shape);
    g.setColour (ThemePalette::accentGreen);
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void StereoMeteringPanel::drawCorrelationSection (juce::Graphics& g)
{
    const auto [x, y, w, h] = std::tuple (correlationBounds.getX(), correlationBounds.getY(), correlationBounds.getWidth(),
                                          correlationBounds.getHeight());
    const auto t = juce::jmin (h, 20);
    g.setColour (ThemePalette::textDim);
    g.drawText ("Correlation", x, y, w, t, juce::Justification::centred, false);

    const auto f = h - t;
    const auto lr = juce::jmin (f, 20);
    const auto labelY = y + h - lr;
    const auto bh = juce::jmax (0, f - lr - 4);

    const juce::Rectangle<int> barArea (x + 4, y + t + 2, juce::jmax (0, w - 8), bh);
    g.setColour (ThemePalette::background);
    g.fillRect (barArea);

    const auto c = getCorrelation();
    const auto bx = (float) barArea.getX(), bw = (float) barArea.getWidth();
    const auto ox = bx + bw / 2.0f;
    const auto px = bx + (c + 1.0f) / 2.0f * bw;
    const auto colour = correlationColour (c);

    if (std::abs (c) > 0.01f && bh > 0)
    {
        g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0), ox, 0.0f, colour.withAlpha ((juce::uint8) 76), px, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (juce::jmin (ox, px), (float) barArea.getY(), std::abs (px - ox), (float) bh));
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (px - 0.5f, (float) barArea.getY(), 1.0f, (float) bh));
    }

    if (bh > 0)
    {
        g.setColour (ThemePalette::textDim);
        g.fillRect (juce::roundToInt (ox), barArea.getY(), 1, bh);
    }

    const auto font = g.getCurrentFont();
    const auto lw = (int) std::ceil (juce::jmax (font.getStringWidthFloat ("+1"), font.getStringWidthFloat ("-1"))) + 1;
    g.setColour (ThemePalette::textDim);
    g.drawText ("-1", x, labelY, lw, lr, juce::Justification::centredLeft, false);
    g.drawText ("0", x, labelY, w, lr, juce::Justification::centred, false);
    g.drawText ("+1", x + w - lw, labelY, lw, lr, juce::Justification::centredRight, false);

    g.setColour (ThemePalette::text);
    g.drawText (formatCorrelation (c), barArea, juce::Justification::centred, false);
}

void StereoMeteringPanel::drawOctaveSection (juce::Graphics& g)
{
    const auto x = octaveBounds.getX(), y = octaveBounds.getY(), w = octaveBounds.getWidth(), h = octaveBounds.getHeight();
    const auto t = juce::jmin (h, 20);
    g.setColour (ThemePalette::textDim);
    g.drawText ("Correlation / Oct", x, y + 2, w, juce::jmax (0, t - 2), juce::Justification::centred, false);

    const auto ba = (h - t) - juce::jmin (h - t, 20);
    const auto labelY = y + t + ba;
    const auto bh = juce::jmax (0, ba - 4);
    const auto barTop = (float) (y + t + 2);
    const auto sw = (float) juce::jmax (0, w - 8) / 10.0f;
    const auto& values = getOctaveCorrelation();

    for (int i = 0; i < StereoCorrelationAnalyzer::numBands; ++i)
    {
        const auto v = values[(size_t) i];
        const auto slotX = (float) (x + 4) + (float) i * sw;
        const auto colour = correlationColour (v);

        g.setColour (ThemePalette::background);
        g.fillRect (juce::Rectangle<float> (slotX + 1.0f, barTop, juce::jmax (0.0f, sw - 2.0f), (float) bh));

        const auto half = (float) bh / 2.0f;
        const auto centre = barTop + half;
        const auto m = std::abs (juce::jlimit (-1.0f, 1.0f, v)) * half;
        if (m > 0.5f)
        {
            const auto endY = v >= 0.0f ? centre - m : centre + m;
            g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 76), 0.0f, endY,
                                                     colour.withAlpha ((juce::uint8) 0), 0.0f, centre, false));
            g.fillRect (juce::Rectangle<float> (slotX + 1.0f, juce::jmin (endY, centre), juce::jmax (0.0f, sw - 2.0f), m));
            g.setColour (colour);
            g.fillRect (juce::Rectangle<float> (slotX + 1.0f, v >= 0.0f ? endY : endY - 1.0f, juce::jmax (0.0f, sw - 2.0f), 1.0f));
        }

        if (i % 2 == 0)
        {
            g.setColour (ThemePalette::textDim);
            g.drawText (octaveLabels[i], juce::Rectangle<float> (slotX, (float) labelY, 2.0f * sw, 20.0f),
                        juce::Justification::centred, false);
        }
    }

    if (w - 8 > 0)
    {
        g.setColour (ThemePalette::textDim);
        g.fillRect (x + 4, y + t + bh / 2 + 2, w - 8, 1);
    }
}

void StereoMeteringPanel::mouseEnter (const juce::MouseEvent&)
{
    if (hintManager != nullptr)
        activeHint = hintManager->push ("DRAG", "Divider resize  |  Gonio  |  Correlation / Octave", 20);
}

void StereoMeteringPanel::mouseExit (const juce::MouseEvent&)
{
    activeHint.release();
}
