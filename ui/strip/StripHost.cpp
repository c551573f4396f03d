#include "ui/strip/StripHost.h"

#include "ui/controls/SendLevelKnob.h"

namespace
{
StripHost defaultHost;
StripHost* installedHost = nullptr;
} // namespace

StripHost& StripHost::current()
{
    return installedHost != nullptr ? *installedHost : defaultHost;
}

void StripHost::install (StripHost* host)
{
    JUCE_ASSERT_MESSAGE_THREAD
    installedHost = host;
}

void StripHost::uninstall (StripHost* host)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (installedHost == host)
        installedHost = nullptr;
}

bool StripHost::knobShowsBubble (const SendLevelKnob& knob)
{
    return knob.isMouseOverOrDragging();
}
