/*
 * Maps document keys to the preset parts and cuts a document down by that table. A part's position
 * in list() is its bit in the mask. applyMask() works on a clone, running removeUnticked() over
 * the outer object and then over its nested "settings", so both levels lose the same keys and the
 * caller's document stays as it was.
 */
#include "ui/strip/ChannelDocument.h"

#include "mixer/ChannelControls.h"

#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace PresetParts
{
namespace
{
/** A part's keys: its controls' document keys, as the channel controls' table places them, then
    the keys it carries beside them. */
std::vector<juce::String> keysOf (int part, std::initializer_list<const char*> more)
{
    auto keys = ChannelControls::presetKeys (part);
    keys.insert (keys.end(), more.begin(), more.end());
    return keys;
}
} // namespace

const std::vector<Part>& list()
{
    // An entry's position, the number it gives keysOf() and its mask bit must agree, and there
    // must be numParts entries, because removeUnticked() indexes that far. The texts keep the
    // language in use at the first call.
    static const std::vector<Part> parts {
        { tr ("Name, colour, icon"), tr ("The channel name, colour and icon"), keysOf (0, { "name", "colour", "icon" }), true },
        { tr ("Fader, pan, mute, solo"), tr ("Fader level, pan, mute, solo and safe"), keysOf (1, { "faderMin" }), false },
        { tr ("INPUT and OUTPUT"),
          tr ("Input, input gain, phase, filters and the output choices"),
          keysOf (2, { "extraAppHashes", "appMono", "midiPort", "midiChannel", "outputExtra" }),
          false },
        { tr ("INSERT (plug-ins, settings, bypass)"),
          tr ("The insert slots with their plug-ins, settings and bypass"),
          keysOf (3, { "insertParams", "insertNp", "insertPluginName", "insertPluginState", "insertPresetName", "fxWin" }),
          false },
        { tr ("SEND (destination, level, pre / post)"),
          tr ("The send slots with destination, level, pre / post and mute"),
          keysOf (4, {}),
          false },
        { tr ("Meter source"), tr ("Input, pre fader or post fader"), keysOf (5, {}), false },
    };
    return parts;
}

namespace
{
// Works in place. Mask 5 (binary 000101) keeps parts 0 and 2 and removes the keys of parts 1, 3, 4
// and 5; keys that no part lists stay.
void removeUnticked (juce::DynamicObject& object, unsigned mask)
{
    const auto& parts = list();
    for (int i = 0; i < numParts; ++i)
        if ((mask & (1u << i)) == 0)
            for (const auto& key : parts[(size_t) i].keys)
                object.removeProperty (key);
}
} // namespace

juce::var applyMask (const juce::var& document, unsigned mask)
{
    // A var can hold an object that is not a DynamicObject, hence both tests. An object returned
    // here is shared with the caller's var, unlike the clone below.
    if (mask == allParts || ! document.isObject() || document.getDynamicObject() == nullptr)
        return document;

    auto copy = document.clone();
    auto* object = copy.getDynamicObject();
    removeUnticked (*object, mask);
    object->setProperty ("partial", true);
    if (object->hasProperty ("settings"))
    {
        auto settings = object->getProperty ("settings").clone();
        // A "settings" value that is not an object is put back unfiltered.
        if (auto* inner = settings.getDynamicObject())
        {
            removeUnticked (*inner, mask);
            inner->setProperty ("partial", true);
        }
        object->setProperty ("settings", settings);
    }
    object->removeProperty ("preset");
    return copy;
}
} // namespace PresetParts
