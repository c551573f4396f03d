// Route display names, id kinds, application codes and channel codes.
// Message thread.

#include "mixer/RouteNames.h"

#include "mixer/ChannelType.h"
#include "mixer/IoNames.h"
#include "ui/look/text/Translation.h"

#include <algorithm>

int deviceInputCount = 0;

namespace RouteIds
{
namespace
{
// Zero means "not this kind", which is why callers test for > 0. Each range starts above its
// offset, so a match is at least 1.
int inRange (int id, int lo, int hi, int offset)
{
    return id >= lo && id <= hi ? id - offset : 0;
}
} // namespace

int inMonoOf (int id) { return id >= 1 && id <= 8 ? id : inRange (id, 1009, 1999, 1000); }
int inPairOf (int id) { return id >= 9 && id <= 12 ? id - 8 : inRange (id, 2005, 2999, 2000); }
int inBusOf (int id) { return id >= 13 && id <= 16 ? id - 12 : inRange (id, 5005, 5999, 5000); }
int auxOf (int id) { return inRange (id, auxBase + 1, auxBase + 0xFFFF, auxBase); }
bool isRoom (int id) { return id >= roomBase && id <= roomEveryone; }
// The unsigned cast makes the shift bring in zeros for a negative id. Room ids must be excluded
// here, or one in this range would be named as an application.
bool isApp (int id) { return ((unsigned) id >> 28) == 5u && ! isRoom (id); }
// Inverse of inMonoOf() for 1..999. The number is not checked, so the caller must keep it in
// range.
int inMonoId (int n) { return n <= 8 ? n : n + 1000; }
int inPairId (int p) { return p <= 4 ? p + 8 : p + 2000; }
int inBusId (int n) { return n <= 4 ? n + 12 : n + 5000; }

// Master 1 is id 1 and master 2 is 9302, so 9301 is no master.
int masterOf (int id) { return id == 1 ? 1 : inRange (id, 9302, 9332, 9300); }
int outGroupOf (int id) { return id >= 2 && id <= 5 ? id - 1 : inRange (id, 14, 25, 9); }
int outMonoOf (int id) { return id >= 6 && id <= 9 ? id - 5 : inRange (id, 3005, 3999, 3000); }
int outPairOf (int id) { return id >= 10 && id <= 13 ? id - 9 : inRange (id, 4005, 4999, 4000); }
int outBusOf (int id) { return inRange (id, 7001, 7999, 7000); }
int sinkOf (int id) { return inRange (id, 9451, 9458, 9450); }
int masterId (int n) { return n <= 1 ? 1 : n + 9300; }
int outGroupId (int g) { return g <= 4 ? g + 1 : g + 9; }
int outMonoId (int n) { return n <= 4 ? n + 5 : n + 3000; }
int outPairId (int p) { return p <= 4 ? p + 9 : p + 4000; }

// Sends have an id space of their own: id 9 is send bus 8, but input pair 1 as an input and mono
// output 4 as an output. Pick the decoder by where the id was stored.
int sendBusOf (int id) { return id >= 2 && id <= 9 ? id - 1 : inRange (id, 6009, 6999, 6000); }
int sendPairOf (int id) { return id == 10 || id == 11 ? id - 9 : inRange (id, 8003, 8999, 8000); }
int sendBusId (int n) { return n <= 8 ? n + 1 : n + 6000; }
int sendPairId (int p) { return p <= 2 ? p + 9 : p + 8000; }

int appEntryToInput (int entry)
{
    if (entry == padsCode)
        return pads;
    if (entry == mediaCode)
        return media;
    // Keeps the low 28 bits of the code, which inputDisplayName() masks out again to find the
    // application.
    return appBase + (entry & 0x0FFFFFFF);
}
} // namespace RouteIds

//==================================================================================================
namespace
{
juce::String masterName (int n)
{
    if (auto named = RouteNameSource::current().masterNameHook (n); named.isNotEmpty())
        return named;
    return n > 1 ? tr ("Master ") + juce::String (n) : tr ("Master");
}

juce::String userOrDefault (IoNames::Kind kind, int n)
{
    const auto user = IoNames::get (kind, n);
    return user.isNotEmpty() ? user : IoNames::defaultName (kind, n);
}
} // namespace

juce::String inputDisplayName (int id)
{
    using namespace RouteIds;
    // Must come before the room test, because isRoom() also accepts this id and would treat it as
    // a member slot.
    if (id == roomEveryone)
        return tr ("Orvix Link: Everyone");
    if (isRoom (id))
    {
        const int slot = id - roomBase;
        if (auto member = RouteNameSource::current().roomMemberNameHook (slot); member.isNotEmpty())
            return tr ("Orvix Link: ") + member;
        return tr ("Orvix Link: ") + tr ("person ") + juce::String (slot + 1);
    }
    if (isApp (id))
        return appDisplayName (id & 0x0FFFFFFF);
    if (const int n = auxOf (id); n > 0)
        return RouteNameSource::current().auxNameHook (n);
    if (id == pads)
        return "Sample Pads";
    if (id == media)
        return "Media";
    if (const int n = inMonoOf (id); n > 0)
        return userOrDefault (IoNames::InMono, n);
    if (const int p = inPairOf (id); p > 0)
        return userOrDefault (IoNames::InPair, p);
    if (const int n = inBusOf (id); n > 0)
        return busDisplayName (n);
    return tr ("None");
}

juce::String outputDisplayName (int id)
{
    using namespace RouteIds;
    if (id >= 9302 && id <= 9332)
        return masterName (id - 9300);
    if (id == roomSend)
        return "Orvix Link";
    if (const int k = sinkOf (id); k > 0)
    {
        auto text = tr ("Output Router ") + juce::String (k);
        if (auto device = RouteNameSource::current().routerSinkNameHook (k); device.isNotEmpty())
            text << ": " << device;
        return text;
    }
    if (id == noOutput)
        return "- None -";
    if (const int g = outGroupOf (id); g > 0)
    {
        const auto user = IoNames::get (IoNames::Group, g);
        return user.isNotEmpty() ? user : "Group " + juce::String (g);
    }
    if (const int n = outMonoOf (id); n > 0)
        return userOrDefault (IoNames::OutMono, n);
    if (const int p = outPairOf (id); p > 0)
        return userOrDefault (IoNames::OutPair, p);
    if (const int n = outBusOf (id); n > 0)
        return busDisplayName (n);
    // Reached by id 1 and also by any id no test above recognised, so an unknown output reads as
    // the first master.
    return masterName (1);
}

juce::String busDisplayName (int n)
{
    if (n <= 256)
    {
        const auto user = IoNames::get (IoNames::Bus, n);
        return user.isNotEmpty() ? user : tr ("Bus ") + juce::String (n);
    }
    // Buses above 256 take their owner's name, even an empty one; the first match wins. Without an
    // owner, bus 257 reads "Sum 1".
    for (const auto& [bus, owner] : RouteNameSource::current().busOwnerListHook())
        if (bus == n)
            return owner;
    return "Sum " + juce::String (n - 256);
}

juce::String deviceOutputName (int p)
{
    if (auto user = IoNames::get (IoNames::OutPair, p); user.isNotEmpty())
        return user;
    // Pair p covers channels 2p-1 and 2p, at indices 2p-2 and 2p-1: pair 2 needs entries 2 and 3.
    // The size test must come before the indexing, and both names must be filled in for the
    // hardware name to be used.
    if (p >= 1 && IoNames::namesFollowHardware() && hardwareOutputNames.size() >= 2 * p
        && hardwareOutputNames[2 * p - 2].isNotEmpty() && hardwareOutputNames[2 * p - 1].isNotEmpty())
        return IoNames::defaultName (IoNames::OutPair, p);
    return tr ("HW Out ") + juce::String (2 * p - 1) + "-" + juce::String (2 * p);
}

juce::String sendTargetDisplayName (int id)
{
    if (const int n = RouteIds::sendBusOf (id); n > 0)
        return busDisplayName (n);
    if (const int p = RouteIds::sendPairOf (id); p > 0)
        return deviceOutputName (p);
    return {};
}

juce::String unlistedSendText (int id)
{
    auto text = sendTargetDisplayName (id);
    const int bus = RouteIds::sendBusOf (id), pair = RouteIds::sendPairOf (id);
    // The name is empty when the id is no send target or a bus owner has an empty name. Id 12 then
    // reads "Send 12 (n/a)".
    if (text.isEmpty())
        text = bus > 0    ? tr ("Bus ") + juce::String (bus)
               : pair > 0 ? tr ("HW Out ") + juce::String (2 * pair - 1) + "-" + juce::String (2 * pair)
                          : tr ("Send ") + juce::String (id);
    return text + " (n/a)";
}

juce::String sendChoiceText (int channelType, int id)
{
    const int bus = RouteIds::sendBusOf (id);
    // Device pairs, where bus is 0, pass for every channel type. Buses are refused on a Master,
    // and on a Group only those above 256 are.
    const bool offered = bus == 0 || (channelType != ChannelTypes::Master && (channelType != ChannelTypes::Group || bus <= 256));
    const auto name = sendTargetDisplayName (id);
    return offered && name.isNotEmpty() ? name : unlistedSendText (id);
}

juce::String cableNameOfChannel (bool input, int channel)
{
    return RouteNameSource::current().cableNameHook (input, channel);
}

std::vector<int> routeIdList (int bus)
{
    std::vector<int> ids;
    for (const auto& [n, owner] : RouteNameSource::current().busOwnerListHook())
        ids.push_back (n);
    // Keeps the bus passed in on the list even when no channel owns it now. If it does have an
    // owner it is in twice, which the steps below undo.
    if (bus > 256)
        ids.push_back (bus);
    // unique() only drops neighbouring duplicates, so the sort has to come first.
    std::sort (ids.begin(), ids.end());
    ids.erase (std::unique (ids.begin(), ids.end()), ids.end());
    return ids;
}

//==================================================================================================
juce::String appDisplayName (int code)
{
    const auto it = AppRegistry::records().find (code);
    if (it == AppRegistry::records().end())
        return tr ("Application (unknown)");
    return it->second.running ? it->second.displayName : it->second.displayName + tr (" (not running)");
}

//==================================================================================================
int channelCode (int type, int index)
{
    // The first 100 channels of a type take a block of 100 codes starting at 1; later ones take
    // blocks of 300 starting at 600. Type 1 index 4 gives 105, and type 1 index 105 gives 905.
    return index < 100 ? type * 100 + index + 1 : type * 300 + 500 + index;
}

bool decodeChannelCode (int code, int& type, int& index)
{
    // On failure type and index are left as they were, so the caller must check the result before
    // using them.
    if (code <= 0 || code >= 5000)
        return false;
    if (code >= 600)
    {
        // Code 905 gives type 305 / 300 = 1 and index 905 - 300 - 500 = 105.
        type = (code - 600) / 300;
        index = code - 300 * type - 500;
    }
    else
    {
        // Codes start at 1, so one is taken off before dividing: 200 is type 1 index 99, not type
        // 2.
        type = (code - 1) / 100;
        index = (code - 1) % 100;
    }
    return true;
}
