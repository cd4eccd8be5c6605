#include "UpdateChecker.h"
#include "AppSettings.h"
#include "ServiceUrl.h"

#include <limits>

namespace
{
    constexpr const char* lastCheckDateKey = "lastUpdateCheckDate";
    constexpr const char* latestKnownVersionKey = "latestKnownVersion";
    constexpr int connectionTimeoutMs = 5000;

    // Leading white space, an optional sign, then digits; the rest is ignored. Saturates
    // instead of overflowing on absurdly long fields.
    juce::int64 leadingInteger (const juce::String& field)
    {
        auto p = field.getCharPointer();
        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = (*p == '-');
            ++p;
        }

        constexpr auto limit = std::numeric_limits<juce::int64>::max() / 10 - 9;
        juce::int64 value = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            if (value < limit)
                value = value * 10 + static_cast<juce::int64> (*p - '0');

        return negative ? -value : value;
    }

    // Split at every '.', keeping empty fields ("1..3" has three).
    juce::StringArray versionFields (const juce::String& version)
    {
        juce::StringArray fields;
        fields.addTokens (version, ".", "");
        return fields;
    }

    // Only text and numbers name a version; other JSON values would turn into junk text.
    juce::String versionText (const juce::var& value)
    {
        if (value.isString() || value.isInt() || value.isInt64() || value.isDouble())
            return value.toString().trim();
        return {};
    }

    // Reads the whole body, refusing one longer than the cap or cut short by an error.
    bool readCappedBody (juce::WebInputStream& stream, juce::MemoryBlock& body, const juce::Thread& thread)
    {
        char chunk[4096];
        for (;;)
        {
            if (thread.threadShouldExit())
                return false;

            const int n = stream.read (chunk, static_cast<int> (sizeof (chunk)));
            if (n <= 0)
                break;

            if (body.getSize() + static_cast<size_t> (n) > static_cast<size_t> (UpdateChecker::maxDocumentBytes))
                return false;
            body.append (chunk, static_cast<size_t> (n));
        }

        return ! stream.isError();
    }
}

//==============================================================================
UpdateChecker::Config UpdateChecker::Config::fromBuild()
{
    return { ZANDREL_UPDATE_URL };
}

bool UpdateChecker::Config::isUsable() const
{
    return ServiceUrl::isPermitted (url);
}

//==============================================================================
UpdateChecker::UpdateChecker (juce::String version)
    : UpdateChecker (std::move (version), Config::fromBuild())
{
}

UpdateChecker::UpdateChecker (juce::String version, Config c)
    : juce::Thread ("Zandrel UpdateChecker"),
      currentVersion (std::move (version)),
      config (std::move (c))
{
}

UpdateChecker::~UpdateChecker()
{
    setCallback ({});
    signalThreadShouldExit();
    request.cancel();
    InFlightRequest::waitForWorker (*this);
    cancelPendingUpdate();
}

//==============================================================================
juce::String UpdateChecker::getTodayString()
{
    return juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
}

void UpdateChecker::startIfDue()
{
    int expected = 0;
    if (! started.compare_exchange_strong (expected, 1))
        return;

    if (! config.isUsable())
        return;

    const auto today = getTodayString();
    juce::String stored;
    {
        auto settings = AppSettings::open();
        if (settings)
            stored = settings->getValue (lastCheckDateKey, {});
    }

    if (stored != today)
        startThread (juce::Thread::Priority::normal);
}

void UpdateChecker::setCallback (Callback newCallback)
{
    const juce::ScopedLock sl (callbackLock);
    callback = std::move (newCallback);
}

bool UpdateChecker::hasCachedUpdate() const
{
    const auto known = getLatestKnownVersion();
    return known.isNotEmpty() && compareVersions (known, currentVersion) > 0;
}

juce::String UpdateChecker::getLatestKnownVersion()
{
    auto settings = AppSettings::open();
    return settings ? settings->getValue (latestKnownVersionKey, {}) : juce::String();
}

int UpdateChecker::compareVersions (const juce::String& a, const juce::String& b)
{
    const auto fieldsA = versionFields (a);
    const auto fieldsB = versionFields (b);

    for (int i = 0; i < juce::jmax (fieldsA.size(), fieldsB.size()); ++i)
    {
        // StringArray's [] gives an empty string past the end: a missing field counts as 0.
        const auto x = leadingInteger (fieldsA[i]);
        const auto y = leadingInteger (fieldsB[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }

    return 0;
}

//==============================================================================
void UpdateChecker::run()
{
    const auto text = fetchDocument();
    if (threadShouldExit() || text.isEmpty())
        return;

    // The status code is not looked at: any answer whose body names a version counts.
    processResponse (text);
}

juce::String UpdateChecker::fetchDocument()
{
    juce::WebInputStream stream (juce::URL (config.url), false);
    stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

    if (threadShouldExit() || ! request.publish (stream))
        return {};

    juce::MemoryBlock body;
    const bool ok = stream.connect (nullptr) && ! stream.isError() && ! threadShouldExit()
                    && readCappedBody (stream, body, *this);
    request.clear();

    const auto* data = static_cast<const char*> (body.getData());
    const auto size = static_cast<int> (body.getSize());
    if (! ok || size == 0 || ! juce::CharPointer_UTF8::isValidString (data, size))
        return {};

    return juce::String::fromUTF8 (data, size);
}

bool UpdateChecker::processResponse (const juce::String& json)
{
    const auto parsed = juce::JSON::parse (json);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr || parsed.isArray())
        return false;

    const auto version = versionText (object->getProperty ("version"));
    if (version.isEmpty())
        return false;

    {
        auto settings = AppSettings::open();
        if (settings)
        {
            settings->setValue (lastCheckDateKey, getTodayString());
            settings->setValue (latestKnownVersionKey, version);
        }
    }

    {
        const juce::ScopedLock sl (resultLock);
        latestVersion = version;
        updateAvailable = compareVersions (version, currentVersion) > 0;
    }

    triggerAsyncUpdate();
    return true;
}

void UpdateChecker::handleAsyncUpdate()
{
    juce::String version;
    bool available = false;
    {
        const juce::ScopedLock sl (resultLock);
        version = latestVersion;
        available = updateAvailable;
    }

    Callback copy;
    {
        const juce::ScopedLock sl (callbackLock);
        copy = callback;
    }

    if (copy)
        copy (version, available);
}
