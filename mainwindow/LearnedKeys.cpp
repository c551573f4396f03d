/*
 * Turns the learned-key map into a sorted list for display, and writes new keys back to that map
 * or into the pads. Key texts are parsed into a key press and stored either as a text again
 * (learned targets) or as a bare key code (pads). An empty text means "no key" on both paths.
 */
#include "mainwindow/LearnedKeys.h"

#include "control/LearnHost.h"
#include "engine/media/SamplePads.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>

namespace MidiPorts
{
std::set<juce::String>& disabledPorts()
{
    static std::set<juce::String> ports;
    return ports;
}
} // namespace MidiPorts

namespace
{
juce::String appTargetFixedName (const juce::String& rest)
{
    if (rest == "ducking")
        return tr ("Ducking on or off");
    if (rest == "scenePrev")
        return tr ("Previous scene");
    if (rest == "sceneNext")
        return tr ("Next scene");
    if (rest == "transposeUp")
        return tr ("Key up one note");
    if (rest == "transposeDown")
        return tr ("Key down one note");
    // Stands after the exact names because "scenePrev" and "sceneNext" begin with "scene" too;
    // "scene12" gives "Recall scene 12".
    if (rest.startsWith ("scene"))
        return tr ("Recall scene ") + rest.substring (5);
    return {};
}
} // namespace

std::vector<KeyCommands::Learned> learnedKeyList()
{
    std::vector<KeyCommands::Learned> list;
    for (auto& [target, key] : FaderMidi::keyMap())
    {
        auto name = LearnHost::current().nameResolver (target);
        // A resolver that hands the target back unchanged had no name for it; an "app/" id without
        // a fixed name either stays as it is.
        if (name == target && target.startsWith ("app/"))
        {
            const auto fixed = appTargetFixedName (target.substring (4));
            if (fixed.isNotEmpty())
                name = fixed;
        }
        if (! FaderMidi::isToggleTarget (target))
            name += tr (" (key: up, Shift: down, Option: reset)");
        list.push_back ({ target, name, key });
    }
    // Natural order puts "Recall scene 2" before "Recall scene 10"; case is ignored, and equal
    // names keep the map's order.
    std::stable_sort (list.begin(), list.end(), [] (const KeyCommands::Learned& a, const KeyCommands::Learned& b)
                      { return a.name.trim().compareNatural (b.name.trim(), false) < 0; });
    return list;
}

void assignLearnedKey (const juce::String& target, const juce::String& keyText)
{
    if (keyText.isEmpty())
    {
        FaderMidi::setKeyShortcut (target, {});
        return;
    }
    auto key = juce::KeyPress::createFromDescription (keyText);
    if (! FaderMidi::isToggleTarget (target))
    {
        // Those two modifiers choose step down and reset when the key is used, so Ctrl+Shift+K is
        // stored as Ctrl+K.
        const auto mods = key.getModifiers().withoutFlags (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);
        key = juce::KeyPress (key.getKeyCode(), mods, key.getTextCharacter());
    }
    FaderMidi::setKeyShortcut (target, key.getTextDescription());
}

juce::String padKeyText (const SamplePads& pads, int padIndex)
{
    if (padIndex < 0 || padIndex >= SamplePads::numPads)
        return {};
    const int code = pads.pads[(size_t) padIndex].key;
    if (code == 0)
        return {};
    return juce::KeyPress (code).getTextDescription();
}

void assignPadKey (SamplePads& pads, int padIndex, const juce::String& keyText)
{
    // Indices below 0 wrote in front of the pad array; both ends are ignored.
    if (padIndex < 0 || padIndex >= SamplePads::numPads)
        return;
    int code = juce::KeyPress::createFromDescription (keyText).getKeyCode();
    if (code >= 'a' && code <= 'z')
        code -= 32;
    // Clearing comes before storing, as the loop also visits the pad being assigned; code 0 clears
    // no other pad.
    if (code != 0)
        for (auto& pad : pads.pads)
            if (pad.key == code)
                pad.key = 0;
    pads.pads[(size_t) padIndex].key = code;
    if (pads.onChange != nullptr)
        pads.onChange();
}
