#pragma once

#include <juce_core/juce_core.h>

/** True when the path names a regular file (after following links). A folder, FIFO or device is
    not one: opening a FIFO for reading blocks until a writer appears. Any thread. */
bool isRegularFile (const juce::File& file);
