#include "DisplayStateBinder.h"

#include "FooterBar.h"
#include "core/SharedStrings.h"

namespace
{
    // 1 and 2 stand; any other stored number is the spectrum.
    ViewMode viewModeFromStored (int stored) noexcept
    {
        return (stored == 1 || stored == 2) ? static_cast<ViewMode> (stored) : ViewMode::Spectrum;
    }
}

juce::ValueTree DisplayStateBinder::captureDisplayState (int viewMode) const
{
    juce::ValueTree tree (DisplayIds::Display);
    tree.setProperty (DisplayIds::channelMode, footerBar->channelModePill.getSelectedIndex(), nullptr);
    tree.setProperty (DisplayIds::viewMode, viewMode, nullptr);
    return tree;
}

void DisplayStateBinder::applyDisplayState (const juce::ValueTree& display,
                                            const std::function<void (ViewMode)>& applyViewMode) const
{
    if (! display.isValid())
        return;

    if (display.hasProperty (DisplayIds::channelMode))
    {
        const int mode = juce::jlimit (0, 3, (int) display.getProperty (DisplayIds::channelMode));
        auto& pill = footerBar->channelModePill;
        pill.setSelectedIndex (mode);
        pill.repaint();
        if (pill.onChange)
            pill.onChange (mode);
    }

    if (display.hasProperty (DisplayIds::viewMode) && applyViewMode)
        applyViewMode (viewModeFromStored ((int) display.getProperty (DisplayIds::viewMode)));
}
