#pragma once

#include "editor/SnapshotExporter.h"

#include <juce_core/juce_core.h>

/** Keeps the real file browser out of the tests: records what a snapshot would reveal. */
struct NoReveal
{
    NoReveal() : previous (SnapshotExporter::setRevealer ([this] (const juce::File& f) { revealed.add (f); })) {}
    ~NoReveal() { SnapshotExporter::setRevealer (std::move (previous)); }

    NoReveal (const NoReveal&) = delete;
    NoReveal& operator= (const NoReveal&) = delete;

    SnapshotExporter::Revealer previous;
    juce::Array<juce::File> revealed;
};
