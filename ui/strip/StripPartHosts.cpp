// The answers the strip's part hosts share with its section hosts: the repaint,
// the strips beside it, the source lists' refresh, the fader menu, a filter's
// sidechain panel, the MIDI port's help and the linked faders set alone, each
// given once by the SectionHosts and passed on here. Message thread.

#include "ui/strip/StripPartHosts.h"

#include "ui/strip/ChannelStrip.h"

void StripPartHosts::repaintStrip() { strip.hosts.repaintStrip(); }

std::vector<ChannelStrip*> StripPartHosts::stripsBeside() { return strip.hosts.stripsBeside(); }

void StripPartHosts::refreshSourceLists() { strip.hosts.refreshSourceLists(); }

void StripPartHosts::showFaderMenu() { strip.hosts.showFaderMenu(); }

void StripPartHosts::showFilterScPanel (int filter) { strip.hosts.showFilterScPanel (filter); }

void StripPartHosts::refreshMidiPortHelp() { strip.hosts.refreshMidiPortHelp(); }

void StripPartHosts::setLinkedFadersAlone (double db) { strip.hosts.setLinkedFadersAlone (db); }
