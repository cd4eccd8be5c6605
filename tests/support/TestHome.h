#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

/** Points HOME at a fresh temporary folder for its lifetime; JUCE resolves ~ from HOME each time. */
class TestHome
{
public:
    TestHome() : folder (makeUniqueFolder())
    {
        if (const char* old = std::getenv ("HOME"))
            previousHome = old;
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~TestHome()
    {
        if (previousHome.isNotEmpty())
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept { return folder; }

private:
    // mkdtemp, not a free-name search: ctest runs many test processes at once.
    static juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("zandrel-home-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot create a temporary HOME");
        return juce::File (pattern);
    }

    juce::File folder;
    juce::String previousHome;
};
