#include "editor/DesktopLauncher.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace DesktopLauncher
{
    bool open (const juce::String& target)
    {
        // The opened program may outlive the call; finished children are reaped before the next
        // start, so none stays a zombie for long.
        static std::vector<std::unique_ptr<juce::ChildProcess>> children;
        children.erase (std::remove_if (children.begin(), children.end(),
                                        [] (const auto& child) { return ! child->isRunning(); }),
                        children.end());

        auto child = std::make_unique<juce::ChildProcess>();
        if (! child->start (juce::StringArray { "xdg-open", target }, 0))
            return false;

        children.push_back (std::move (child));
        return true;
    }
}
