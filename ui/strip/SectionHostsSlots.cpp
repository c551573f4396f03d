// The strip's answers to its slot actions, slot switches, insert menus and
// sidechain panel (SectionHosts): the strips in its row, its channel
// commands, and its sidechain source names, mixer and settings store, read
// from the strip's place, selection, routing and following.

#include "ui/strip/SectionHosts.h"

#include "ui/strip/ChannelStrip.h"

std::vector<ChannelStrip*> SectionHosts::stripsInRow() const { return strip.partHosts.stripsInRow(); }

juce::String SectionHosts::scSourceName (int code) const { return strip.routingGraph.scSourceName (code); }

const MixerModel* SectionHosts::scSourceMixer() const { return strip.place.mixer; }

void SectionHosts::storeFilterSc (int filter, const ChannelSettings::FilterSc& settings) { strip.follow.setFilterScSettings (filter, settings); }
