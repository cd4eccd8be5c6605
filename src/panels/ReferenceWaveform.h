#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    The reference strip's waveform: the file's min/max overview, the loop region that is played
    and the play head. The user drags the loop, resizes it at its edges or clicks outside it to
    move its start; without a file it shows a message and a click asks the owner to browse.
    Knows nothing of files or playback. Message thread.
*/
class ReferenceWaveform : public juce::Component
{
public:
    ReferenceWaveform() = default;

    /** Every loop change made through setLoop; final is true at the end of a gesture. */
    std::function<void (double loopStart, double loopEnd, bool final)> onLoopChanged;
    /** A click while no file is shown. */
    std::function<void()> onBrowse;

    /** Takes the overview over; an empty pair with duration 0 clears the display. */
    void setData (std::vector<float> minima, std::vector<float> maxima, double duration);
    /** Clamps the loop into the file (1 s .. 60 s long, or the whole of a shorter file) and
        notifies when it moved or final is set. Nothing without a file. */
    void setLoop (double start, double end, bool final);
    /** Stores the loop as given, without clamping or callback; the caller clamps. */
    void setLoopRange (double start, double end);
    /** Seconds of file time; negative hides the play head. Repaints only for a change of 1e-4 s or more. */
    void setPlayPosition (double seconds);
    void setMessage (const juce::String& text);

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::vector<float> overviewMin;
    std::vector<float> overviewMax;
    double durationSeconds = 0.0; // 0 or less: no file shown
    double loopStart = 0.0;
    double loopEnd = 20.0;
    double playPosition = -1.0;
    juce::String message;

    enum DragMode
    {
        dragNone = 0,
        dragMove = 1,
        dragStartEdge = 2,
        dragEndEdge = 3
    };

    int dragMode = dragNone;
    double dragOffset = 0.0; // in a move: pointer time at the press minus the loop start

    float timeToX (double t) const;
    double xToTime (float x) const;
    /** Zone under x: start edge (2) wins over end edge (3) within 6 px; 1 inside, 0 outside. */
    int zoneAt (float x) const;

private:
    bool hasFile() const noexcept { return durationSeconds > 0.0; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceWaveform)
};
