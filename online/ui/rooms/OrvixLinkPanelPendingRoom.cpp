// Panel operations of the room view and its members; empty until they are built.

#include "online/ui/rooms/OrvixLinkPanel.h"

namespace OrvixLinkUi
{
void Panel::buildRoom (const OrvixLinkModel::State&) {}
void Panel::roomMenu (juce::Component*, bool, bool) {}
void Panel::confirmEnd() {}
void Panel::buildMember (Card&, const juce::var&, const juce::String&, const juce::String&) {}
void Panel::personMenu (juce::Component*, const juce::String&, const juce::String&, const juce::String&, bool, bool, const juce::String&, const juce::String&) {}
} // namespace OrvixLinkUi
