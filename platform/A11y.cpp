#include "platform/A11y.h"

#include "platform/HostClock.h"

namespace A11y
{
namespace
{
// Program-wide by nature (there is one screen reader and one application).
Sink* installed = nullptr;
TickSource clock = &platform::HostClock::nowTicks;
ForegroundQuery foreground = nullptr;

// The screen reader's last answer and when it was read (ms of the clock).
bool cachedActive = false;
bool cacheValid = false;
double cachedAtMs = 0.0;
} // namespace

Sink* setSink (Sink* sink)
{
    auto* previous = installed;
    installed = sink;
    cacheValid = false;
    return previous;
}

TickSource setClock (TickSource ticks)
{
    auto previous = clock;
    clock = ticks != nullptr ? ticks : &platform::HostClock::nowTicks;
    cacheValid = false;
    return previous;
}

double nowMillis()
{
    return (double) clock() / 1.0e6;
}

ForegroundQuery setForegroundQuery (ForegroundQuery query)
{
    auto previous = foreground;
    foreground = query;
    return previous;
}

bool isActive()
{
    if (installed == nullptr)
        return false;

    const auto now = nowMillis();
    if (! cacheValid || now - cachedAtMs > stateCacheMs)
    {
        cachedActive = installed->isActive();
        cachedAtMs = now;
        cacheValid = true;
    }
    return cachedActive;
}

void announce (const juce::String& text, int priority)
{
    if (text.isEmpty() || ! isActive())
        return;
    if (foreground != nullptr && ! foreground())
        return;
    installed->post (text, priority);
}
} // namespace A11y
