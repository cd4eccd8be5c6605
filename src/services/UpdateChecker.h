#pragma once

#include "InFlightRequest.h"
#include "core/TestAccess.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/**
    Checks once per processor, at most once per successful day, whether a newer version is
    published: fetches the version document on its own thread, stores the answer in the settings
    and reports it to the callback on the message thread. Failures change nothing and stay silent.
    Inert when the deployment gives no usable document address.
*/
class UpdateChecker : public juce::Thread,
                      private juce::AsyncUpdater
{
public:
    /** Message thread: (latest version, whether it is newer than the running one). */
    using Callback = std::function<void (const juce::String& latestVersion, bool updateAvailable)>;

    /** Where the version document is; supplied with the deployment. */
    struct Config
    {
        juce::String url; // https:// (http:// only on loopback), path "/plugins/zandrel/version.json"

        /** The address compiled in from the build's deployment settings. */
        static Config fromBuild();

        bool isUsable() const;
    };

    /** The version document is never read beyond this many bytes; a longer one is refused. */
    static constexpr int maxDocumentBytes = 64 * 1024;

    explicit UpdateChecker (juce::String currentVersion);
    UpdateChecker (juce::String currentVersion, Config config);
    /** Message thread. Cancels the request in flight, waits for the thread, drops an undelivered result. */
    ~UpdateChecker() override;

    /** Constructing thread of the processor. Starts the check when it is due; at most once per checker. */
    void startIfDue();

    /** Message thread. An empty callback removes the current one. */
    void setCallback (Callback newCallback);

    /** Message thread. True when the stored latest version is newer than the running one. */
    bool hasCachedUpdate() const;

    /** The stored "latestKnownVersion", empty when absent. */
    static juce::String getLatestKnownVersion();

    /** -1, 0 or 1: dot-separated integer fields compared in turn; a field that does not start
        with a number, an empty field and a missing field count as 0. */
    static int compareVersions (const juce::String& a, const juce::String& b);

    /** Today's local date, "%Y-%m-%d". */
    static juce::String getTodayString();

    /** Update thread. Handles the document text; true when it named a version, which is then
        stored and reported. */
    bool processResponse (const juce::String& json);

private:
    friend struct TestAccess<UpdateChecker>;

    void run() override;
    void handleAsyncUpdate() override;
    juce::String fetchDocument();

    const juce::String currentVersion;
    const Config config;
    std::atomic<int> started { 0 };
    InFlightRequest request;

    juce::CriticalSection resultLock;
    juce::String latestVersion;
    bool updateAvailable = false;

    juce::CriticalSection callbackLock;
    Callback callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};
