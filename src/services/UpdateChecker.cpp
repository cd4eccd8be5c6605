#include "UpdateChecker.h"
#include "AppSettings.h"

UpdateChecker::UpdateChecker (juce::String version)
    : currentVersion (std::move (version))
{
}

juce::String UpdateChecker::getTodayString()
{
    return juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
}

void UpdateChecker::startIfDue()
{
    int expected = 0;
    if (! started.compare_exchange_strong (expected, 1))
        return;

    const auto today = getTodayString();
    juce::String stored;
    {
        auto settings = AppSettings::open();
        if (settings)
            stored = settings->getValue ("lastUpdateCheckDate", {});
    }

    checkDue.store (stored != today);
}

void UpdateChecker::setCallback (Callback newCallback)
{
    const juce::ScopedLock sl (callbackLock);
    callback = std::move (newCallback);
}
