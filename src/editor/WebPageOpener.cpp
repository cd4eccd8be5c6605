/*
 * Checks a web address and hands it to a launcher, which setLauncher can swap; an empty launcher,
 * the starting state, means DesktopLauncher.
 */
#include "editor/WebPageOpener.h"

#include "editor/DesktopLauncher.h"
#include "services/ServiceUrl.h"

namespace
{
    WebPageOpener::Launcher& currentLauncher()
    {
        static WebPageOpener::Launcher launcher;
        return launcher;
    }
}

namespace WebPageOpener
{
    bool isOpenable (const juce::String& url)
    {
        return url.startsWithIgnoreCase ("https://") && ServiceUrl::isPermitted (url);
    }

    bool open (const juce::String& url)
    {
        // The check comes first, so a replacement launcher is not called with a refused address
        // either.
        if (! isOpenable (url))
            return false;

        const auto& launcher = currentLauncher();
        return launcher != nullptr ? launcher (url) : DesktopLauncher::open (url);
    }

    Launcher setLauncher (Launcher launcher)
    {
        auto previous = std::move (currentLauncher());
        currentLauncher() = std::move (launcher);
        return previous;
    }
}
