#pragma once

#include <juce_core/juce_core.h>

/**
    Placeholder usage-analytics sender until the real one lands: queues and sends nothing.
    Carries the interface the processor calls.
*/
class AnalyticsManager
{
public:
    struct Event
    {
        juce::String name;
        juce::StringPairArray params;
    };

    AnalyticsManager() { trackEvent ({ "plugin_loaded", {} }); }

    /** Any thread. */
    void trackEvent (const Event&) {}

    JUCE_DECLARE_NON_COPYABLE (AnalyticsManager)
};
