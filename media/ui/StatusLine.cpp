#include "media/ui/StatusLine.h"

namespace RecorderUi
{
void StatusLine::show (const juce::String& text, double nowMs)
{
    latest = text;
    latestAtMs = nowMs;
}

void StatusLine::hold (const juce::String& text, double nowMs)
{
    heldText = text;
    show (text, nowMs);
}

void StatusLine::release()
{
    if (latest == heldText)
        latest.clear();
    heldText.clear();
}

juce::String StatusLine::textAt (double nowMs) const
{
    // A clock that went back, or a time that is no number, keeps the latest message.
    if (heldText.isEmpty() || latest == heldText || ! (nowMs - latestAtMs >= heldReturnMs))
        return latest;
    return heldText;
}
} // namespace RecorderUi
