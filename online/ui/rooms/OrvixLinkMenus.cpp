/*
 * Helpers shared by the panel's pages: opening a popup menu at a component, making a sound-quality
 * key or a dim row caption, and putting one member's link figures into words. The key and the
 * caption belong to the card passed in. The text functions return an empty string when there is
 * nothing to show.
 */
#include "online/ui/rooms/OrvixLinkPanel.h"

#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace OrvixLinkUi
{
namespace
{
/** Nearest whole number, a tie going to the even neighbour (12.5 -> 12). */
juce::String roundedMs (double ms)
{
    // The figures come from the network: a value no integer holds reads 0.
    if (! std::isfinite (ms))
        return "0 ms";
    // The clamp comes before the cast, because converting a double beyond the int64 range is
    // undefined.
    return juce::String ((juce::int64) std::nearbyint (juce::jlimit (-1.0e15, 1.0e15, ms))) + " ms";
}
} // namespace

// Returns at once; the choice arrives later through the item's own action.
void showMenu (juce::PopupMenu& menu, juce::Component* target)
{
    auto options = juce::PopupMenu::Options().withTargetComponent (target);
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    options = options.withStandardItemHeight (30);
    menu.showMenuAsync (options);
}

juce::TextButton* Panel::qualityKey (Card& card, const juce::String& key, const juce::String& label, const juce::String& current, bool enabled, std::function<void (const juce::String&)> onPick)
{
    return card.addButton (
        label, tr ("Sound quality: ") + label, [key, onPick = std::move (onPick)]
        {
            if (onPick)
                onPick (key); },
        current == key, enabled);
}

Words* Panel::rowLabel (Card& card, const juce::String& text)
{
    auto* words = card.own (new Words (text, juce::Colour (textDim)));
    words->justification = juce::Justification::centredLeft;
    return words;
}

juce::String linkFiguresText (const OrvixLinkModel::Member& member)
{
    juce::StringArray parts;
    // With a relay flag set, 42.4 ms and spikes of 12.5 ms read "Delay 42 ms - Spikes 12 ms";
    // without one the delay is left out.
    if ((member.relayed || member.relayedOther) && member.roundTripMs > 0)
        parts.add (tr ("Delay ") + roundedMs (member.roundTripMs));
    if (member.spikesMs >= 1.0)
        parts.add (tr ("Spikes ") + roundedMs (member.spikesMs));
    return parts.joinIntoString (" - ");
}

juce::String hiccupText (const OrvixLinkModel::Member& member)
{
    if (member.hiccups <= 0)
        return {};
    if (member.hiccups == 1)
        return tr ("Smoothed 1 hiccup in the last minute");
    return tr ("Smoothed ") + juce::String (member.hiccups) + tr (" hiccups in the last minute");
}
} // namespace OrvixLinkUi
