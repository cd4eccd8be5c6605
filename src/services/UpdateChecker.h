#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/**
    Placeholder update check until the real one lands: decides whether a check is due,
    but starts no thread and makes no request.
*/
class UpdateChecker
{
public:
    using Callback = std::function<void (bool updateAvailable, const juce::String& latestVersion)>;

    explicit UpdateChecker (juce::String currentVersion);

    /** At most once per checker: a check is due when the stored date is not today. */
    void startIfDue();

    void setCallback (Callback newCallback);

    static juce::String getTodayString();

    /** True once startIfDue found a check due (the real checker starts its thread there). */
    bool wasCheckDue() const noexcept { return checkDue.load(); }
    bool hasStarted() const noexcept { return started.load() != 0; }

private:
    juce::String currentVersion;
    std::atomic<int> started { 0 };
    std::atomic<bool> checkDue { false };
    juce::CriticalSection callbackLock;
    Callback callback;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
