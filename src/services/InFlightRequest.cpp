/*
 * Shares one stream pointer and a one-way flag under one lock: a cancel before publish makes it
 * refuse, and one before clear reaches the stream while it still exists.
 */
#include "InFlightRequest.h"

bool InFlightRequest::publish (juce::WebInputStream& stream)
{
    const juce::ScopedLock sl (lock);
    if (cancelled)
        return false;
    current = &stream;
    return true;
}

void InFlightRequest::clear()
{
    const juce::ScopedLock sl (lock);
    current = nullptr;
}

void InFlightRequest::cancel()
{
    const juce::ScopedLock sl (lock);
    cancelled = true;
    if (current != nullptr)
        current->cancel();
}

void InFlightRequest::waitForWorker (const juce::Thread& worker, int graceMs)
{
    if (! worker.waitForThreadToExit (graceMs))
        worker.waitForThreadToExit (-1);
}
