#pragma once

#include <juce_core/juce_core.h>

/**
    Hands the request a background thread is waiting on to the thread that shuts that worker
    down, so that shutdown can cancel the blocking connect or read instead of waiting it out.
    The lock is held only to publish, clear or cancel, never during network work.
*/
class InFlightRequest
{
public:
    /** Worker thread, before connecting. False (nothing stored) once cancel() has run. */
    bool publish (juce::WebInputStream& stream);

    /** Worker thread, after the blocking calls and before the stream is destroyed. */
    void clear();

    /** Shutting-down thread: cancels the stream in flight and refuses later publishes. */
    void cancel();

    /** Shutting-down thread, after cancel(): waits for the worker to end. A worker still busy
        after the grace period is waited for, never killed: killing it would leave curl and
        any lock it holds broken, and its cancelled call returns on its own. */
    static void waitForWorker (const juce::Thread& worker, int graceMs = 2000);

private:
    juce::CriticalSection lock;
    juce::WebInputStream* current = nullptr;
    bool cancelled = false;
};
