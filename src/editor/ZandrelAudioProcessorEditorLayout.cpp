// The content root's scaling and the layout of its children, in content-root (unscaled) pixels.
#include "ZandrelAudioProcessorEditor.h"


namespace
{
    constexpr int hintBarHeight = 24, headerHeight = 40, footerHeight = 52, referenceHeight = 56;
    constexpr int sideMargin = 12, dividerWidth = 5;
    constexpr int performanceInset = 2, performanceWidth = 210, performanceHeight = 178; // top left
}

// The callback may be empty, as bounds can be set before anyone has assigned it.
void ZandrelAudioProcessorEditor::ContentRoot::resized()
{
    if (onResized)
        onResized();
}

// Children are laid out in unscaled pixels and the transform enlarges the result: a window 1650
// wide at scale 1.5 gives a content root 1100 wide.
void ZandrelAudioProcessorEditor::resized()
{
    contentRoot.setBounds (0, 0, juce::roundToInt ((float) getWidth() / uiScale), juce::roundToInt ((float) getHeight() / uiScale));
    contentRoot.setTransform (juce::AffineTransform::scale (uiScale, uiScale));
    // Called directly because setBounds triggers no resized callback when the size is unchanged,
    // as when only full screen was switched.
    layoutContent (contentRoot.getLocalBounds());
}

void ZandrelAudioProcessorEditor::setUiScale (float scale)
{
    // Old scale and size are taken first: uiScale is overwritten below, and setting the limits may
    // already resize the window.
    const float oldScale = uiScale;
    const int width = getWidth(), height = getHeight();
    uiScale = scale;
    setResizeLimits (juce::roundToInt (1100 * scale), juce::roundToInt (600 * scale),
                     juce::roundToInt (2200 * scale), juce::roundToInt (1200 * scale));
    // Keeps the content size and changes only the window: 1375 wide at 1.25 is 1100 content
    // pixels, which at 1.5 becomes 1650. uiScale must already hold the new value, since resized()
    // divides by it.
    setSize (juce::roundToInt ((float) juce::roundToInt ((float) width / oldScale) * scale),
             juce::roundToInt ((float) juce::roundToInt ((float) height / oldScale) * scale));
}

void ZandrelAudioProcessorEditor::setAnalyserFullscreen (bool on)
{
    analyserFullscreen = on;
    resized();
}

void ZandrelAudioProcessorEditor::layoutContent (juce::Rectangle<int> area)
{
    juce::Component* view = viewMode == ViewMode::Spectrum ? static_cast<juce::Component*> (&spectrumAnalyzer)
                          : viewMode == ViewMode::Waterfall ? static_cast<juce::Component*> (&waterfallView)
                                                            : &oscilloscopeView;

    if (analyserFullscreen)
    {
        const std::initializer_list<juce::Component*> hidden { headerBar.get(), &footerBar, &stereoMeteringPanel,
                                                               &lufsMeterPanel, &panelDivider };
        // The header bar is held by pointer and may be null, hence the check.
        for (auto* c : hidden)
            if (c != nullptr)
                c->setVisible (false);

        hintBar.setBounds (area.getX(), area.getBottom() - hintBarHeight, area.getWidth(), hintBarHeight);
        // The floor of 0 keeps the height from going negative when the area is lower than the hint
        // bar.
        const juce::Rectangle<int> viewArea (area.getX(), area.getY(), area.getWidth(),
                                             juce::jmax (area.getHeight() - hintBarHeight, 0));
        spectrumAnalyzer.setBounds (viewArea);
        oscilloscopeView.setBounds (viewArea);
        waterfallView.setBounds (viewArea);
        // Only the visibility changes; referencePanelVisible keeps its value, so leaving full
        // screen brings the panel back if it was on.
        referencePanel.setVisible (false);
    }
    else
    {
        if (headerBar != nullptr)
            headerBar->setVisible (true);
        footerBar.setVisible (true);
        if (meteringVisible)
            stereoMeteringPanel.setVisible (true);
        if (lufsVisible)
            lufsMeterPanel.setVisible (true);

        // The side column holds one panel, with the stereo meters taking precedence over the
        // loudness meter; with neither shown, the divider goes too and the view takes the full
        // width.
        const bool columnShown = meteringVisible || lufsVisible;

        // A FlexItem made from a FlexBox only points to it, so side, row and main must all live
        // until outer.performLayout has run.
        juce::FlexBox side;
        side.flexDirection = juce::FlexBox::Direction::column;
        if (columnShown)
            side.items.add (juce::FlexItem (meteringVisible ? static_cast<juce::Component&> (stereoMeteringPanel)
                                                            : lufsMeterPanel).withFlex (1.0f));

        juce::FlexBox row;
        row.flexDirection = juce::FlexBox::Direction::row;
        row.items.add (juce::FlexItem (*view).withFlex (1.0f));
        if (columnShown)
        {
            row.items.add (juce::FlexItem (panelDivider).withWidth ((float) dividerWidth));
            row.items.add (juce::FlexItem (side).withWidth ((float) meteringPanelWidth));
        }

        juce::FlexBox main;
        main.flexDirection = juce::FlexBox::Direction::column;
        if (headerBar != nullptr)
            main.items.add (juce::FlexItem (*headerBar).withHeight ((float) headerHeight));
        // The row takes the height left over: of 600 pixels, 24 go to the hint bar, 40 to the
        // header and 52 to the footer, leaving 484, or 428 with the reference panel.
        main.items.add (juce::FlexItem (row).withFlex (1.0f));
        if (referencePanelVisible)
            main.items.add (juce::FlexItem (referencePanel).withHeight ((float) referenceHeight));
        main.items.add (juce::FlexItem (footerBar).withHeight ((float) footerHeight));

        juce::FlexBox outer;
        outer.flexDirection = juce::FlexBox::Direction::column;
        // Margins run top, right, bottom, left. The hint bar is added outside them and so spans
        // the full width.
        outer.items.add (juce::FlexItem (main).withFlex (1.0f).withMargin ({ 0.0f, (float) sideMargin, 0.0f, (float) sideMargin }));
        outer.items.add (juce::FlexItem (hintBar).withHeight ((float) hintBarHeight));

        referencePanel.setVisible (referencePanelVisible);
        outer.performLayout (area.toFloat());
        panelDivider.setVisible (columnShown);
    }

    // Placed outside the flex layout and in both modes, so it lies over the content in the top
    // left corner.
    performanceDisplay.setBounds (performanceInset, performanceInset, performanceWidth, performanceHeight);
    overlays.layout (area);
}
