// The device catalogue on a fake layer: display names of namesakes, the
// devices a setup may join with their channel names, the virtual cables'
// rate, and making, reusing and refusing the joined device.

#include "FakeHardwareLayer.h"

#include "hardware/HardwareWindowRecords.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A joined device as the system lists it, with two channels each way, so that being an aggregate
// is the one reason to leave it out.
SystemDevice aggregate (const juce::String& name)
{
    auto d = fakeDevice (name, "agg-" + name, 2, 2);
    d.isAggregate = true;
    return d;
}

juce::StringArray displayNames (FakeHardwareLayer& layer)
{
    juce::StringArray names;
    for (auto& d : listAudioDevices (layer))
        names.add (d.name);
    return names;
}
} // namespace

// A shared name first gets "(In)" or "(Out)" if the device has one direction only. Names that are
// still equal after that are numbered in UID order, while the list keeps its own order.
TEST (DeviceCatalogue, namesakesGetUniqueDisplayNames)
{
    // In the first case u3 sorts before u4, so the device listed last becomes "N #1". In the
    // fifth, the input-only "N" turns into "N (In)" and meets a device of that very name;
    // numbering runs on the finished names, so UID a gets #1 and UID b gets #2.
    const struct
    {
        const char* what;
        std::vector<SystemDevice> devices;
        juce::StringArray expected;
    } cases[] = {
        { "in-only, out-only and two full twins (UID order reversed)",
          { fakeDevice ("N", "u1", 2, 0), fakeDevice ("N", "u2", 0, 2), fakeDevice ("N", "u4", 2, 2), fakeDevice ("N", "u3", 2, 2) },
          { "N (In)", "N (Out)", "N #2", "N #1" } },
        { "three full twins numbered by UID, list order kept",
          { fakeDevice ("USB", "c", 2, 2), fakeDevice ("USB", "a", 2, 2), fakeDevice ("USB", "b", 2, 2) },
          { "USB #3", "USB #1", "USB #2" } },
        { "two input-only and one output-only namesake",
          { fakeDevice ("Mic", "z", 1, 0), fakeDevice ("Mic", "y", 1, 0), fakeDevice ("Mic", "x", 0, 2) },
          { "Mic (In) #2", "Mic (In) #1", "Mic (Out)" } },
        { "one in-only and one out-only: no number",
          { fakeDevice ("Pair", "p1", 2, 0), fakeDevice ("Pair", "p2", 0, 2) },
          { "Pair (In)", "Pair (Out)" } },
        { "a generated name meets a device really called so",
          { fakeDevice ("N", "b", 2, 0), fakeDevice ("N", "c", 0, 2), fakeDevice ("N (In)", "a", 2, 0) },
          { "N (In) #2", "N (Out)", "N (In) #1" } },
        { "equal UIDs are numbered in list order",
          { fakeDevice ("Twin", "same", 2, 2), fakeDevice ("Twin", "same", 2, 2) },
          { "Twin #1", "Twin #2" } },
        { "aggregates and channel-less devices are no namesakes",
          { fakeDevice ("Desk", "d", 2, 2), aggregate ("Desk"), fakeDevice ("Desk", "e", 0, 0) },
          { "Desk", "Desk", "Desk" } },
    };
    // A new layer for each case, so no devices or joins carry over.
    for (const auto& c : cases)
    {
        FakeHardwareLayer layer;
        layer.devices = c.devices;
        EXPECT_EQ (displayNames (layer), c.expected) << c.what;
    }
}

TEST (DeviceCatalogue, hardwareDevicesLeaveOutWhatCannotJoinAndNameEveryChannel)
{
    FakeHardwareLayer layer;
    auto wide = fakeDevice ("Wide", "w", 0, 18);
    // fakeDevice has named all 18 outputs; the names are cleared so that the device reports eight
    // names for 18 channels.
    wide.outputNames = {};
    for (int i = 1; i <= 8; ++i)
        wide.outputNames.add ("ADAT " + juce::String (i));
    auto cable = fakeDevice ("Cable", "ZantuMixCable-1", 2, 2);
    // The first three cannot join: an aggregate, the joined device itself and a device without
    // channels. The other two keep their order.
    layer.devices = { aggregate ("Agg"), fakeDevice (joinedDeviceName, "j", 4, 4), fakeDevice ("Silent", "s", 0, 0),
                      wide, cable };

    const auto list = listHardwareDevices (layer);
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].name, "Wide");
    // The list is padded to the channel count, so a channel index is valid in it even where the
    // device gave no name.
    ASSERT_EQ (list[0].outputNames.size(), 18);
    EXPECT_EQ (list[0].outputNames[7], "ADAT 8");
    for (int i = 8; i < 18; ++i)
        EXPECT_EQ (list[0].outputNames[i], "") << i;
    EXPECT_TRUE (list[0].inputNames.isEmpty());
    EXPECT_FALSE (list[0].isVirtualCable);
    // Recognised by its UID; the display name "Cable" plays no part.
    EXPECT_TRUE (list[1].isVirtualCable);
    EXPECT_EQ (listAudioDevices (layer).size(), 5u) << "every device is in the full list";
}

TEST (DeviceCatalogue, virtualCablesFollowTheOpenRate)
{
    // The match is on the start of the UID, with exact case and the hyphen included. The bare
    // prefix "ZantuMixCable-" counts, but "ZantuMixCable" does not.
    for (const auto& [uid, cable] : std::vector<std::pair<const char*, bool>> {
             { "ZantuMixStereo-1", true }, { "ZantuMixStream-x", true }, { "ZantuMixCable-", true }, { "xZantuMixCable-1", false }, { "zantumixcable-1", false }, { "ZantuMixCable", false }, { "", false } })
        EXPECT_EQ (isVirtualCableUid (uid), cable) << uid;

    FakeHardwareLayer layer;
    auto atRate = [] (const char* uid, double rate)
    {
        auto d = fakeDevice (uid, uid, 2, 2);
        d.nominalRateHz = rate;
        return d;
    };
    auto cableAggregate = atRate ("ZantuMixStream-agg", 44100.0);
    cableAggregate.isAggregate = true;
    // One cable already at the target rate, one at another rate, one with an unknown rate, a real
    // device at another rate, and an aggregate with a cable's UID.
    layer.devices = { atRate ("ZantuMixCable-a", 48000.0), atRate ("ZantuMixCable-b", 44100.0),
                      atRate ("ZantuMixStereo-c", std::nan ("")), atRate ("Desk", 44100.0), cableAggregate };
    // Writes go just to cables whose rate differs. Cable a is at 48000 already and Desk is no
    // cable; NaN compares unequal to 48000, so cable c is written, and being an aggregate does not
    // exempt the last one.
    setVirtualCableSampleRate (layer, 48000.0);
    const std::vector<std::pair<juce::String, double>> expected { { "ZantuMixCable-b", 48000.0 },
                                                                  { "ZantuMixStereo-c", 48000.0 },
                                                                  { "ZantuMixStream-agg", 48000.0 } };
    EXPECT_EQ (layer.rateWrites, expected);

    layer.rateWrites.clear();
    layer.devices = { atRate ("ZantuMixCable-a", 48000.0) };
    setVirtualCableSampleRate (layer, std::nan (""));
    // Only the number of writes is checked, as a pair holding NaN would not even equal itself.
    EXPECT_EQ (layer.rateWrites.size(), 1u) << "a NaN rate differs from every rate";
}

TEST (DeviceCatalogue, joinedDeviceIsMadeOnceReplacedOnChangeAndCheckedFirst)
{
    FakeHardwareLayer layer;
    // D is an aggregate, which may be asked for by name but never becomes a member.
    layer.devices = { fakeDevice ("A", "ua", 2, 2), fakeDevice ("B", "ub", 8, 8), fakeDevice ("C", "uc", 2, 2),
                      aggregate ("D") };
    juce::String error;

    EXPECT_EQ (createAggregateDevice (layer, { "A", "B", "C" }, "B", error), joinedDeviceName);
    EXPECT_EQ (error, "");
    ASSERT_EQ (layer.lastMembers.size(), 3u);
    // The layer is given UIDs, not display names: master "B" arrives as "ub".
    EXPECT_EQ (layer.lastMaster, "ub");
    EXPECT_EQ (layer.lastMembers[0].uid, "ua");
    // Members run on their own clocks and are corrected towards the master's, so the master is the
    // one without correction.
    EXPECT_TRUE (layer.lastMembers[0].driftCorrected);
    EXPECT_FALSE (layer.lastMembers[1].driftCorrected) << "the master is not drift-corrected";
    EXPECT_TRUE (layer.lastMembers[2].driftCorrected);

    // The count of joins stays at 1, so an unchanged request does not tear down a device that may
    // be in use.
    EXPECT_EQ (createAggregateDevice (layer, { "A", "B", "C" }, "B", error), joinedDeviceName);
    EXPECT_EQ (layer.joinsMade, 1) << "the same names and master reuse it";

    // Order matters because the joined device lists its channels member by member. "Gone" and "D"
    // are dropped, leaving B and A.
    EXPECT_EQ (createAggregateDevice (layer, { "B", "A", "Gone", "D" }, "B", error), joinedDeviceName);
    EXPECT_EQ (layer.joinsMade, 2) << "another order replaces it";
    EXPECT_EQ (layer.joinsRemoved, 1);
    EXPECT_EQ (layer.lastMembers.size(), 2u) << "missing members and aggregates add nothing";

    // D cannot be a member, so it cannot be the clock either. This is found before the old device
    // is removed, which is why joinsRemoved stays at 1.
    EXPECT_EQ (createAggregateDevice (layer, { "A", "D" }, "D", error), "");
    EXPECT_EQ (error, "The clock master \"D\" was not found.");
    // The comparison is with the names as requested, including the two that added no member.
    EXPECT_TRUE (isCurrentAggregate (layer, { "B", "A", "Gone", "D" }, "B")) << "a refused join keeps the old one";
    EXPECT_EQ (layer.joinsRemoved, 1);

    // This refusal comes from the layer, after the request has passed the checks. Unlike the
    // refused master above, it leaves no joined device recorded.
    layer.joinError = "no server";
    EXPECT_EQ (createAggregateDevice (layer, { "A", "C" }, "A", error), "");
    EXPECT_EQ (error, "no server");
    EXPECT_FALSE (layer.joined.made);
}

TEST (DeviceCatalogue, theWindowsInfoIsBuiltAfreshFromWhatIsConnected)
{
    FakeHardwareLayer layer;
    layer.devices = { fakeDevice ("Desk", "d", 8, 8), fakeDevice (joinedDeviceName, "j", 10, 10),
                      fakeDevice ("Cable", "ZantuMixStereo-1", 2, 2) };
    // Each entry is a name with its input and output counts; the last string is the clock master.
    const HardwareSetup inUse { { { "Desk", 8, 8 } }, "Desk" };
    const auto first = makeHardwareDialogInfo (layer, inUse);
    ASSERT_EQ (first.devices.size(), 2u) << "never the joined device";
    EXPECT_EQ (first.devices[0].name, "Desk");
    EXPECT_FALSE (first.devices[0].isVirtualCable);
    EXPECT_TRUE (first.devices[1].isVirtualCable);

    // The table is read again on each call, so the next info must show the change without any
    // refresh.
    layer.devices.erase (layer.devices.begin()); // Desk unplugged
    const auto second = makeHardwareDialogInfo (layer, inUse);
    ASSERT_EQ (second.devices.size(), 1u);
    EXPECT_EQ (second.devices[0].name, "Cable");
    // The setup is handed through as given, even though its device and clock master are no longer
    // connected.
    EXPECT_EQ (second.setup, inUse) << "the setup still names it";
}
