/*
 * Posts usage events to the configured endpoint from a low-priority worker thread. trackEvent only
 * checks the configuration and the consent, queues the event and wakes the worker, so its caller
 * does not wait for the network. The worker takes the whole queue at once and sends one request
 * per event, without a retry. The queue is shared under queueLock, while the stop flag, the wake
 * event and the published request let the destructor interrupt the worker wherever it is.
 */
#include "AnalyticsManager.h"
#include "AppSettings.h"
#include "BuildInfo.h"
#include "ServiceUrl.h"

#include <random>

namespace
{
    constexpr int connectionTimeoutMs = 5000;

    // A random (version 4) UUID as 32 lower-case hex digits. std::random_device is used because
    // JUCE's shared system Random is not safe to use from this thread.
    juce::String makeClientId()
    {
        std::random_device device;
        juce::uint8 bytes[16];
        for (auto& b : bytes)
            b = static_cast<juce::uint8> (device() & 0xffu);

        // Marks the bytes as a version 4 UUID: the high half of byte 6 becomes 4 and the top two
        // bits of byte 8 become 10. A random 0xff turns into 0x4f and 0xbf respectively.
        bytes[6] = static_cast<juce::uint8> ((bytes[6] & 0x0f) | 0x40);
        bytes[8] = static_cast<juce::uint8> ((bytes[8] & 0x3f) | 0x80);
        return juce::Uuid (bytes).toString();
    }
}

//==============================================================================
AnalyticsManager::Config AnalyticsManager::Config::fromBuild()
{
    return { BuildInfo::analyticsEndpoint, BuildInfo::analyticsMeasurementId, BuildInfo::analyticsApiSecret };
}

// All three parts are required. The constructor keeps the answer in usable, so it is worked out
// only once per manager.
bool AnalyticsManager::Config::isUsable() const
{
    return measurementId.isNotEmpty() && apiSecret.isNotEmpty() && ServiceUrl::isPermitted (endpoint);
}

//==============================================================================
AnalyticsManager::AnalyticsManager()
    : AnalyticsManager (Config::fromBuild())
{
}

AnalyticsManager::AnalyticsManager (Config c)
    : juce::Thread ("AnalyticsManager"),
      config (std::move (c)),
      usable (config.isUsable())
{
    // Without a usable configuration no thread runs, and trackEvent returns before it queues
    // anything.
    if (usable)
        startThread (juce::Thread::Priority::low);

    Event loaded { "plugin_loaded", {} };
    loaded.params.set ("version", BuildInfo::versionString);
    loaded.params.set ("os", getOperatingSystemName (juce::SystemStats::getOperatingSystemType()));
    loaded.params.set ("format", getPluginFormatName());
    // Goes through the same consent check as other events. The worker may not be waiting yet, but
    // the signal stays set until it is.
    trackEvent (loaded);
}

AnalyticsManager::~AnalyticsManager()
{
    // The flag is set first so that the worker begins nothing new. The signal then ends its
    // unlimited wait and the cancel ends a request in progress. Waiting for the thread comes last,
    // while the members it uses still exist.
    stopping.store (true);
    signalThreadShouldExit();
    wakeUp.signal();
    request.cancel();
    InFlightRequest::waitForWorker (*this);
}

//==============================================================================
void AnalyticsManager::trackEvent (const Event& event)
{
    if (! usable || ! hasConsent())
        return;

    {
        // The lock covers only the add, so the worker is not woken just to block on it.
        const juce::ScopedLock sl (queueLock);
        queue.add (event);
    }

    wakeUp.signal();
}

bool AnalyticsManager::hasConsent()
{
    return AppSettings::getAnalyticsConsent();
}

juce::String AnalyticsManager::getClientId()
{
    const auto stored = AppSettings::getAnalyticsClientId();
    if (stored.isNotEmpty())
        return stored;

    // When the file cannot be written the next request simply gets another fresh id.
    const auto id = makeClientId();
    AppSettings::setAnalyticsClientId (id);
    return id;
}

//==============================================================================
void AnalyticsManager::run()
{
    while (! threadShouldExit())
    {
        if (isStopping())
            return;

        wakeUp.wait (-1);
        // Reset comes before the queue is taken. An event is added before its signal, so one whose
        // signal is cleared here is already in the queue, and a later one signals again.
        wakeUp.reset();

        if (isStopping())
            return;

        juce::Array<Event> batch;
        {
            const juce::ScopedLock sl (queueLock);
            // Swapping empties the queue in one short step, so trackEvent is not held up during
            // the requests. Three events queued during a slow request form the next batch, in
            // their order.
            batch.swapWith (queue);
        }

        for (const auto& event : batch)
        {
            // On shutdown the rest of the batch is dropped.
            if (isStopping())
                break;
            sendEvent (event);
        }
    }
}

// Runs on the worker and blocks until the request ends. The result says whether the connection
// succeeded; run ignores it, so a failed event is not queued again.
bool AnalyticsManager::sendEvent (const Event& event)
{
    if (! usable || isStopping())
        return false;

    const auto body = makeRequestBody (getClientId(), event);

    const auto url = juce::URL (config.endpoint)
                         .withParameter ("measurement_id", config.measurementId)
                         .withParameter ("api_secret", config.apiSecret)
                         .withPOSTData (body);

    // Parameters stay in the query (false); the POST data alone makes it a POST.
    juce::WebInputStream stream (url, false);
    // With no redirects the request goes only to the endpoint that isUsable checked.
    stream.withExtraHeaders ("Content-Type: application/json")
        .withConnectionTimeout (connectionTimeoutMs)
        .withNumRedirectsToFollow (0);

    // Publishing lets the destructor cancel this stream from its own thread. If it is refused, no
    // connection is made.
    if (isStopping() || ! request.publish (stream))
        return false;

    const bool answered = stream.connect (nullptr) && ! stream.isError();
    // The stream is a local object, so it must be withdrawn before it goes out of scope, or a
    // cancel could reach a destroyed one.
    request.clear();
    return answered;
}

//==============================================================================
juce::String AnalyticsManager::makeRequestBody (const juce::String& clientId, const Event& event)
{
    // Each object made with new is handed to a juce::var, which counts references and deletes it.
    auto* params = new juce::DynamicObject();
    const auto& keys = event.params.getAllKeys();
    const auto& values = event.params.getAllValues();
    // Keys and values are parallel lists, so entry i of one belongs to entry i of the other; the
    // values are sent as text.
    for (int i = 0; i < keys.size(); ++i)
        params->setProperty (keys[i], values[i]);

    auto* eventObject = new juce::DynamicObject();
    eventObject->setProperty ("name", event.name);
    eventObject->setProperty ("params", juce::var (params));

    auto* root = new juce::DynamicObject();
    root->setProperty ("client_id", clientId);
    root->setProperty ("events", juce::Array<juce::var> { juce::var (eventObject) });

    return juce::JSON::toString (juce::var (root));
}

juce::String AnalyticsManager::getOperatingSystemName (juce::SystemStats::OperatingSystemType type)
{
    struct Row
    {
        juce::SystemStats::OperatingSystemType type;
        const char* name;
    };

    static constexpr Row rows[] = {
        { juce::SystemStats::Win2000, "Windows 2000" },     { juce::SystemStats::WinXP, "Windows XP" },
        { juce::SystemStats::WinVista, "Windows Vista" },   { juce::SystemStats::Windows7, "Windows 7" },
        { juce::SystemStats::Windows8_0, "Windows 8.0" },   { juce::SystemStats::Windows8_1, "Windows 8.1" },
        { juce::SystemStats::Windows10, "Windows 10" },     { juce::SystemStats::Windows11, "Windows 11" },
    };

    for (const auto& row : rows)
        if (row.type == type)
            return row.name;

    // Reached for each system without a row above, Linux and macOS included.
    return "Unknown OS";
}

juce::String AnalyticsManager::getPluginFormatName()
{
   #if JucePlugin_Build_VST3
    // The first format whose macro is set wins at compile time: a build with both VST3 and AU
    // enabled reports VST3.
    return "VST3";
   #elif JucePlugin_Build_AU
    return "AU";
   #elif JucePlugin_Build_AAX
    return "AAX";
   #elif JucePlugin_Build_Standalone
    return "Standalone";
   #else
    return "Unknown";
   #endif
}
