#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    PNG snapshots of the editor content: the component at twice its size with a 60 px band
    carrying the logo, the version and a summary of the view. Synchronous, message thread.
*/
namespace SnapshotExporter
{
    struct SnapshotInfo
    {
        juce::String version, viewName, channelModeName, settingsText;
    };

    constexpr int bandHeight = 60;
    constexpr float captureScale = 2.0f;

    /** "Zandrel" inside the first existing of Pictures, Desktop and Home; empty when none exists. */
    juce::File getSnapshotFolder();

    /** "Pictures/Zandrel" and the like; empty without a folder. */
    juce::String getFolderDisplayName();

    /** View, channel mode and settings, the empty ones left out, joined with "  |  ". */
    juce::String joinInfo (const SnapshotInfo&);

    /** The component at twice its size over the info band; invalid below 1 x 1. */
    juce::Image renderSnapshot (juce::Component&, const SnapshotInfo&);

    /** A fresh logo, height px high, drawn at (0, y). */
    void drawLogo (juce::Graphics&, int y, int height);

    /** "Zandrel-YYYYmmdd-HHMMSS.png" in the folder, or its "(2)" sibling when taken. */
    juce::File chooseSnapshotFile (const juce::File& folder, juce::Time when);

    /** Renders and writes a PNG; the file, or an empty File on any failure. */
    juce::File saveSnapshot (juce::Component&, const SnapshotInfo&);

    /** Opens a written snapshot's folder in the file browser (the file itself is not selected). */
    using Revealer = std::function<void (const juce::File& file)>;
    void reveal (const juce::File& file);
    /** Replaces how reveal shows the folder (tests); empty restores the desktop launcher on the
        folder. Returns the one in place. */
    Revealer setRevealer (Revealer);
}
