#pragma once

#include "InFlightRequest.h"

#include <juce_core/juce_core.h>

#include <atomic>

/**
    Sends usage events, while the user consents, on a background thread of its own: one POST per
    event to the measurement endpoint, never retried, the answer never read. Inert (no thread, no
    request) when the deployment supplies no endpoint, measurement id or api secret.
*/
class AnalyticsManager : public juce::Thread
{
public:
    struct Event
    {
        juce::String name;
        juce::StringPairArray params; // sent in insertion order, each value as a JSON string
    };

    /** Where events go; supplied with the deployment, never written in the code. */
    struct Config
    {
        juce::String endpoint;      // https:// (http:// only on loopback), path "/mp/collect"
        juce::String measurementId;
        juce::String apiSecret;     // never logged or shown

        /** The values compiled in from the build's deployment settings (empty by default). */
        static Config fromBuild();

        /** All three given and the endpoint a permitted address. */
        bool isUsable() const;
    };

    /** Uses the compiled-in deployment settings. */
    AnalyticsManager();
    /** Starts the thread (when the configuration is usable) and queues "plugin_loaded". */
    explicit AnalyticsManager (Config config);
    /** Cancels the request in flight and waits for the thread; queued events are lost. */
    ~AnalyticsManager() override;

    /** Any thread. Queues a copy when the user consents at this moment, else drops it. */
    void trackEvent (const Event& event);

    /** Any thread except the audio thread (one settings access). */
    static bool hasConsent();

    /** Analytics thread. The stored client id, created and stored when there is none. */
    static juce::String getClientId();

    /** Analytics thread. Sends one event as one request; true when it was sent and answered. */
    bool sendEvent (const Event& event);

    /** The "os" value for an operating system. */
    static juce::String getOperatingSystemName (juce::SystemStats::OperatingSystemType type);

    /** The "format" value of this build. */
    static juce::String getPluginFormatName();

    /** The JSON body of one event's request. */
    static juce::String makeRequestBody (const juce::String& clientId, const Event& event);

private:
    void run() override;
    bool isStopping() const { return threadShouldExit() || stopping.load(); }

    const Config config;
    const bool usable;

    juce::CriticalSection queueLock;
    juce::Array<Event> queue; // oldest first
    juce::WaitableEvent wakeUp { true };
    std::atomic<bool> stopping { false };
    InFlightRequest request;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyticsManager)
};
