/*
 * Fetches a small JSON document on a worker thread, compares the version it names with the running
 * one and reports the outcome on the message thread. The text goes from fetchDocument to
 * processResponse, which writes the settings, fills the result fields and triggers
 * handleAsyncUpdate. The result and the callback have separate locks that are not nested, and
 * neither is held while the callback runs. The date is stored only once a version was found, so a
 * failed check leaves the next checker free to try again the same day.
 */
#include "UpdateChecker.h"
#include "AppSettings.h"
#include "BuildInfo.h"
#include "ServiceUrl.h"

#include <limits>

namespace
{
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

        // Below this limit one more digit cannot overflow, since value * 10 + 9 stays under the
        // int64 maximum. Once the limit is reached, further digits are skipped, so a huge field
        // stays huge and does not wrap to a negative number.
        constexpr auto limit = std::numeric_limits<juce::int64>::max() / 10 - 9;
        juce::int64 value = 0;
        // "12-beta" gives 12, and "beta" gives 0 because the loop never starts.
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
        // A JSON number 1.10 arrives as the double 1.1, so a version has to be sent as a string to
        // keep such a field.
        if (value.isString() || value.isInt() || value.isInt64() || value.isDouble())
            return value.toString().trim();
        return {};
    }

    // Strict UTF-8 without NUL: JUCE's own check lets overlong forms and surrogates through,
    // and an overlong form can smuggle in characters such as '.'.
    bool isStrictUtf8 (const juce::uint8* bytes, size_t size)
    {
        size_t i = 0;
        while (i < size)
        {
            const auto lead = bytes[i];
            // A NUL byte fails this test and matches none of the lead patterns below, so it is
            // refused there.
            if (lead != 0 && lead < 0x80)
            {
                ++i;
                continue;
            }

            size_t extra = 0;
            juce::uint32 code = 0, smallest = 0;
            // The lead byte gives the number of continuation bytes and the top bits of the code
            // point; smallest is the first code point that really needs that length.
            if ((lead & 0xe0) == 0xc0)      { extra = 1; code = lead & 0x1fu; smallest = 0x80; }
            else if ((lead & 0xf0) == 0xe0) { extra = 2; code = lead & 0x0fu; smallest = 0x800; }
            else if ((lead & 0xf8) == 0xf0) { extra = 3; code = lead & 0x07u; smallest = 0x10000; }
            else return false;

            // The lead and its continuation bytes must all fit: with two bytes left and extra at
            // 2, the sequence is cut short. The subtraction cannot wrap because i is below size
            // here.
            if (size - i <= extra)
                return false;

            for (size_t k = 1; k <= extra; ++k)
            {
                const auto next = bytes[i + k];
                if ((next & 0xc0) != 0x80)
                    return false;
                code = (code << 6) | (next & 0x3fu);
            }

            // The bytes 0xc0 0xae decode to 0x2e, a plain '.', which is below the smallest value
            // 0x80 and so is refused as overlong.
            if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;
            i += extra + 1;
        }
        return true;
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
            // Zero or less can mean the end of the body or a failure; isError after the loop tells
            // the two apart.
            if (n <= 0)
                break;

            // Tested before appending, so the block never grows past 65536 bytes; a body of
            // exactly that size is still accepted.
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
    return { BuildInfo::updateUrl };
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

// The order matters. The exit flag is set before the cancel, so a worker whose blocking call
// returns early sees that it should stop. The pending update is dropped only after the worker has
// ended, since a running worker could trigger another one. The wait also keeps the members alive
// for as long as run uses them.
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
    // The first call uses up the only start, even when it then finds the address unusable or the
    // check not due.
    if (! started.compare_exchange_strong (expected, 1))
        return;

    if (! config.isUsable())
        return;

    // An unreadable settings file reads as an empty date, so the check runs.
    if (AppSettings::getLastUpdateCheckDate() != getTodayString())
        startThread (juce::Thread::Priority::normal);
}

void UpdateChecker::setCallback (Callback newCallback)
{
    const juce::ScopedLock sl (callbackLock);
    callback = std::move (newCallback);
}

bool UpdateChecker::hasCachedUpdate() const
{
    // The stored version can be equal to or older than the running one, for instance after the
    // user has upgraded, so its presence alone proves nothing.
    const auto known = getLatestKnownVersion();
    return known.isNotEmpty() && compareVersions (known, currentVersion) > 0;
}

juce::String UpdateChecker::getLatestKnownVersion()
{
    return AppSettings::getLatestKnownVersion();
}

int UpdateChecker::compareVersions (const juce::String& a, const juce::String& b)
{
    const auto fieldsA = versionFields (a);
    const auto fieldsB = versionFields (b);

    // "1.10.0" against "1.9" compares 1 with 1, then 10 with 9, and returns 1; "1.2" against
    // "1.2.0" returns 0.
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
    // Redirects are not followed because isPermitted has judged only the configured address, not a
    // redirect's target.
    stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

    if (threadShouldExit() || ! request.publish (stream))
        return {};

    juce::MemoryBlock body;
    // The steps are chained in one expression so that each failure still reaches clear below. The
    // stream is a local, and returning before clear would leave request pointing at a destroyed
    // object.
    const bool ok = stream.connect (nullptr) && ! stream.isError() && ! threadShouldExit()
                    && readCappedBody (stream, body, *this);
    request.clear();

    if (! ok || body.isEmpty() || ! isStrictUtf8 (static_cast<const juce::uint8*> (body.getData()), body.getSize()))
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (body.getData()), static_cast<int> (body.getSize()));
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

    // Written before the update is triggered, so the settings call has finished by the time the
    // callback can run.
    AppSettings::setUpdateCheckResult (getTodayString(), version);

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

    // Calling a copy lets the callback replace or remove itself through setCallback without
    // destroying the function that is still running.
    Callback copy;
    {
        const juce::ScopedLock sl (callbackLock);
        copy = callback;
    }

    if (copy)
        copy (version, available);
}
