#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

/** A new empty folder in the temporary folder, its name the prefix and six random characters.
    mkdtemp, not a free-name search: ctest runs many test processes at once. */
inline juce::File makeUniqueTemporaryFolder (const char* prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (juce::String (prefix) + "-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error (std::string ("cannot create a temporary folder ") + prefix);
    return juce::File (pattern);
}

/** Points HOME at a fresh temporary folder for its lifetime; JUCE resolves ~ from HOME each time. */
class TestHome
{
public:
    TestHome() : folder (makeUniqueTemporaryFolder ("zandrel-home"))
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
    juce::File folder;
    juce::String previousHome;
};
