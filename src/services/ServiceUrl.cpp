/*
 * Judges an address from its text alone, without a name lookup. isPermitted first rejects unwanted
 * characters and schemes, then cuts out the authority and passes it to hostOf, which reports a
 * malformed one as an empty host. The loopback tests decide only for http.
 */
#include "ServiceUrl.h"

namespace ServiceUrl
{
namespace
{
    bool isLoopbackIPv4 (const juce::String& host)
    {
        juce::StringArray octets;
        octets.addTokens (host, ".", "");
        // Four parts are required, so the short form "127.1" does not count as loopback.
        if (octets.size() != 4 || octets[0] != "127")
            return false;

        for (const auto& octet : octets)
            if (octet.isEmpty() || octet.length() > 3 || ! octet.containsOnly ("0123456789") || octet.getIntValue() > 255)
                return false;

        return true;
    }

    // The host part of an authority, without a port.
    juce::String hostOf (const juce::String& authority)
    {
        // Colons inside the brackets belong to the address: "[::1]:8080" gives "[::1]", while
        // "[::1]x" gives an empty host.
        if (authority.startsWithChar ('['))
        {
            const int close = authority.indexOfChar (']');
            if (close < 0)
                return {};
            const auto rest = authority.substring (close + 1);
            if (rest.isNotEmpty() && ! (rest.startsWithChar (':') && rest.substring (1).containsOnly ("0123456789")))
                return {};
            return authority.substring (0, close + 1);
        }

        const int colon = authority.indexOfChar (':');
        if (colon < 0)
            return authority;
        if (! authority.substring (colon + 1).containsOnly ("0123456789"))
            return {};
        return authority.substring (0, colon);
    }
}

bool isPermitted (const juce::String& url)
{
    for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
        if (juce::CharacterFunctions::isWhitespace (*p) || *p < 0x20 || *p == 0x7f)
            return false;

    const bool secure = url.startsWithIgnoreCase ("https://");
    if (! secure && ! url.startsWithIgnoreCase ("http://"))
        return false;

    const auto afterScheme = url.fromFirstOccurrenceOf ("://", false, false);
    int end = afterScheme.indexOfAnyOf ("/?#");
    if (end < 0)
        end = afterScheme.length();
    const auto authority = afterScheme.substring (0, end);

    if (authority.containsChar ('@'))
        return false;

    const auto host = hostOf (authority).toLowerCase();
    if (host.isEmpty())
        return false;

    return secure || host == "localhost" || host == "[::1]" || isLoopbackIPv4 (host);
}
}
