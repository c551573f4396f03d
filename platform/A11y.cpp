#include "platform/A11y.h"

namespace A11y
{
namespace
{
// The installed sink: program-wide by nature (there is one screen reader).
Sink* installed = nullptr;
} // namespace

Sink* setSink (Sink* sink)
{
    auto* previous = installed;
    installed = sink;
    return previous;
}

bool isActive()
{
    return installed != nullptr && installed->isActive();
}

void announce (const juce::String& text, int priority)
{
    if (text.isNotEmpty() && isActive())
        installed->post (text, priority);
}
} // namespace A11y
