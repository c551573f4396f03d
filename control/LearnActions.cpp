/*
 * Builds the flat list of actions a key can start and finds the key text of an action by its id.
 * The list is filled lazily: the lookup calls the rebuild itself, which does work only when the
 * main window's flag differs from the state of the last build. Rows of the static command table
 * are taken over as they are, while built rows point into a string store that is emptied and
 * refilled together with the list. Pad and learned ids get their answer from the learn host before
 * the list is searched.
 */
#include "control/LearnActions.h"

#include "control/LearnHost.h"
#include "mixer/ChannelControls.h"

#include "ui/look/text/Translation.h"

#include <limits>
#include <optional>

namespace LearnActions
{
std::vector<LearnAction> catalogue;
// Changing the flag builds nothing by itself; the next rebuild sees that it differs from
// builtWithWindow.
bool mainWindowReady = false;
} // namespace LearnActions

namespace
{
// Built rows point their id and name into this store; a deque never moves its
// elements while it grows.
std::deque<std::string> stringStore;
// Empty until the first build. An empty optional equals neither true nor false, so the first
// rebuild always runs.
std::optional<bool> builtWithWindow;

struct FixedRow
{
    const char* id;
    const char* name;
    const char* defaultKey;
};

// The channel's switches (ChannelControls, keySwitches) follow the transfer rows.
constexpr FixedRow transferRows[] = {
    { "channel.moveInserts", "Move all Inserts to the next channel", "" },
    { "channel.copyInserts", "Copy all Inserts to the next channel", "" },
    { "channel.moveSends", "Move all Sends to the next channel", "" },
    { "channel.copySends", "Copy all Sends to the next channel", "" },
};

constexpr FixedRow channelStepRows[] = {
    { "channel.faderUp", "Fader +1 dB (selected channels)", "" },
    { "channel.faderDown", "Fader -1 dB (selected channels)", "" },
    { "channel.faderZero", "Fader 0 dB (selected channels)", "" },
    { "channel.panLeft", "Pan Left (selected channels)", "" },
    { "channel.panRight", "Pan Right (selected channels)", "" },
    { "channel.panCentre", "Pan Centre (selected channels)", "" },
    { "channel.gainUp", "Input Gain +1 dB (selected channels)", "" },
    { "channel.gainDown", "Input Gain -1 dB (selected channels)", "" },
};

constexpr FixedRow masterRows[] = {
    { "master.mute", "Master Mute", "" },
    { "master.faderUp", "Master Fader +1 dB", "" },
    { "master.faderDown", "Master Fader -1 dB", "" },
    { "master.faderZero", "Master Fader 0 dB", "" },
};

const char* store (const juce::String& text)
{
    // A short text can live inside the std::string object itself, so the returned pointer relies
    // on the element staying where it is.
    return stringStore.emplace_back (text.toStdString()).c_str();
}

// Copies id and name but keeps category and defaultKey as bare pointers, so those two must outlive
// the row.
void addBuilt (const juce::String& id, const char* category, const juce::String& name, const char* defaultKey)
{
    const auto* storedId = store (id);
    LearnActions::catalogue.push_back ({ storedId, category, store (name), defaultKey, true });
}
} // namespace

void LearnActions::rebuild()
{
    if (builtWithWindow == mainWindowReady)
        return;
    builtWithWindow = mainWindowReady;

    // The rows go before the texts they point to. Pointers taken earlier from built rows dangle
    // once the store is cleared.
    catalogue.clear();
    stringStore.clear();
    for (const auto& row : KeyCommands::defaultCommands)
        catalogue.push_back ({ row.id, row.category, row.name, row.defaultKey });

    // These rows push the later ones down by three: the pads start at index 54 without the window
    // and at 57 with it.
    if (mainWindowReady)
    {
        addBuilt ("window.meters", "Window", "Meter Strip", "");
        addBuilt ("window.meterPin", "Window", tr ("Meter Strip: Pin to Bottom"), "");
        addBuilt ("window.visualiser", "Window", tr ("Visualiser"), "");
    }

    for (int n = 1; n <= 64; ++n)
    {
        // n = 17 gives 16 / 16 = 1, so bank B, and 16 % 16 + 1 = 1, so the name shows B1 while the
        // id stays "pad.17".
        const auto bank = juce::String::charToString (static_cast<juce::juce_wchar> ('A' + (n - 1) / 16));
        addBuilt ("pad." + juce::String (n), "Sample Pads",
                  tr ("Sample Pad ") + bank + juce::String ((n - 1) % 16 + 1) + tr (" (play)"), "");
    }

    for (const auto& row : transferRows)
        addBuilt (row.id, "Channel", row.name, row.defaultKey);
    for (const auto* control : ChannelControls::keySwitches (false))
        addBuilt ("channel." + juce::String (control->id), "Channel", control->keyCommand.name, control->keyCommand.defaultKey);
    for (const auto& row : channelStepRows)
        addBuilt (row.id, "Channel", row.name, row.defaultKey);

    for (int n = 1; n <= 4; ++n)
    {
        const juce::String slot (n);
        for (const auto* control : ChannelControls::keySwitches (true))
        {
            // The slot's number stands at the name's '#'; the words either side are translated.
            const juce::String name (control->keyCommand.name);
            // In slot 2 a name of the form "A # B" is put together from "A ", "2" and " B".
            // Without a '#' the number lands at the end.
            addBuilt ("channel." + juce::String (control->id) + slot, "Channel",
                      tr (name.upToFirstOccurrenceOf ("#", false, false)) + slot + tr (name.fromFirstOccurrenceOf ("#", false, false)),
                      control->keyCommand.defaultKey);
        }
        addBuilt ("channel.sendUp" + slot, "Channel", tr ("Send ") + slot + tr (" Level +1 dB (selected channels)"), "");
        addBuilt ("channel.sendDown" + slot, "Channel", tr ("Send ") + slot + tr (" Level -1 dB (selected channels)"),
                  "");
    }

    for (const auto& row : masterRows)
        addBuilt (row.id, "Master", row.name, row.defaultKey);
}

void LearnActions::detail::forgetBuild()
{
    builtWithWindow.reset();
}

// "pad.17" gives 16 and "pad.x" gives -1. The first four bytes are skipped unread, so the caller
// must have checked the prefix.
int LearnActions::padIndexFromId (const juce::String& id)
{
    // Reads like atoi (optional sign, leading digits, 0 when there are none) but saturates.
    auto p = id.toRawUTF8() + 4;
    auto negative = false;
    if (*p == '+' || *p == '-')
        negative = (*p++ == '-');

    // Held in 64 bits so that limit * 10 + 9 still fits before std::min cuts it back.
    constexpr juce::int64 limit = std::numeric_limits<int>::max();
    juce::int64 number = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        number = std::min (limit, number * 10 + (*p - '0'));

    const auto padNumber = negative ? -number : number;
    // The largest negative number, -2147483647, less 1 is exactly the smallest int, so both ends
    // survive the cast.
    return static_cast<int> (juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), limit, padNumber - 1));
}

juce::String LearnActions::keyTextFor (const juce::String& id)
{
    if (id.startsWith ("pad."))
        return LearnHost::current().padKeyHook (padIndexFromId (id));

    if (id.startsWith ("learn:"))
    {
        const auto target = id.substring (6);
        for (const auto& learned : LearnHost::current().learnedListHook())
            if (learned.id == target)
                return learned.key;
        return {};
    }

    // An override with an empty key is returned too, so a key the user removed does not fall back
    // to its default.
    if (const auto found = KeyCommands::keyOverrides.find (id); found != KeyCommands::keyOverrides.end())
        return found->second;

    rebuild();
    for (const auto& row : catalogue)
        if (id == row.id)
            return juce::String::fromUTF8 (row.defaultKey);
    return {};
}
