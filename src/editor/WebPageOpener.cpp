#include "editor/WebPageOpener.h"

#include "services/ServiceUrl.h"

#include <memory>
#include <vector>

namespace
{
    // The browser may outlive the call; finished children are reaped before the next start, so
    // none stays a zombie for long.
    bool startDetached (const juce::StringArray& arguments)
    {
        static std::vector<std::unique_ptr<juce::ChildProcess>> children;

        children.erase (std::remove_if (children.begin(), children.end(),
                                        [] (const auto& child) { return ! child->isRunning(); }),
                        children.end());

        auto child = std::make_unique<juce::ChildProcess>();
        if (! child->start (arguments, 0))
            return false;

        children.push_back (std::move (child));
        return true;
    }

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
        if (! isOpenable (url))
            return false;

        const juce::StringArray arguments { "xdg-open", url };
        const auto& launcher = currentLauncher();
        return launcher != nullptr ? launcher (arguments) : startDetached (arguments);
    }

    Launcher setLauncher (Launcher launcher)
    {
        auto previous = std::move (currentLauncher());
        currentLauncher() = std::move (launcher);
        return previous;
    }
}
