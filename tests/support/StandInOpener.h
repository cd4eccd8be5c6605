#pragma once

#include "support/PumpUntil.h"
#include "support/TestHome.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

/**
    A stand-in "xdg-open" first on PATH for its lifetime: a script that writes the arguments it
    was started with, each ended by a NUL byte, into a record file. PATH is restored afterwards.
*/
class StandInOpener
{
public:
    StandInOpener() : folder (makeUniqueTemporaryFolder ("zandrel-opener"))
    {
        const auto bin = folder.getChildFile ("bin");
        bin.createDirectory();
        const auto script = bin.getChildFile ("xdg-open");
        const auto partial = folder.getChildFile ("record.partial");

        // Written whole, then renamed: a record that exists is complete.
        script.replaceWithText ("#!/bin/sh\n"
                                "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + partial.getFullPathName() + "'\n"
                                "mv '" + partial.getFullPathName() + "' '" + record().getFullPathName() + "'\n",
                                false, false, "\n");
        script.setExecutePermission (true);

        if (const char* old = std::getenv ("PATH"))
            previousPath = old;
        ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~StandInOpener()
    {
        ::setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    StandInOpener (const StandInOpener&) = delete;
    StandInOpener& operator= (const StandInOpener&) = delete;

    /** A folder of the test's own, for targets that must exist. */
    const juce::File& getFolder() const noexcept { return folder; }

    /** The arguments of the call once the script has recorded them; empty when no call came within
        the bound. Removes the record, so the next call is waited for afresh. */
    juce::StringArray waitForArguments (int maxMs = 5000) const
    {
        if (! pumpUntil ([this] { return record().existsAsFile(); }, maxMs))
            return {};

        juce::MemoryBlock bytes;
        record().loadFileAsData (bytes);
        record().deleteFile();

        juce::StringArray arguments;
        const auto* data = static_cast<const char*> (bytes.getData());
        for (size_t start = 0, i = 0; i < bytes.getSize(); ++i)
        {
            if (data[i] == '\0')
            {
                arguments.add (juce::String::fromUTF8 (data + start, (int) (i - start)));
                start = i + 1;
            }
        }
        return arguments;
    }

private:
    juce::File record() const { return folder.getChildFile ("record"); }

    juce::File folder;
    juce::String previousPath;
};
