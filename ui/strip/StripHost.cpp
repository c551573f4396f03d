/*
 * Hands current, install and uninstall to InstalledHost, which keeps the one StripHost in use, and
 * supplies the default rule for showing a knob's bubble.
 */
#include "ui/strip/StripHost.h"

#include "platform/InstalledHost.h"
#include "ui/controls/SendLevelKnob.h"

StripHost& StripHost::current() { return InstalledHost<StripHost>::current(); }

void StripHost::install (StripHost* host) { InstalledHost<StripHost>::install (host); }

void StripHost::uninstall (StripHost* host) { InstalledHost<StripHost>::uninstall (host); }

bool StripHost::knobShowsBubble (const SendLevelKnob& knob)
{
    return knob.isMouseOverOrDragging();
}
