/*
 * Tests PluginHost's bookkeeping: type codes derived from plug-in identifiers, the effect and
 * instrument sets behind the menus, the recent list, and the two XML files that keep known
 * plug-ins and preferences in the fixture's folder. A typical test fills knownList by hand, calls
 * rebuildLists to derive the descriptions and code sets, and compares them with a table. Restart
 * tests save from one host, let it go out of scope and open a second on the same folder.
 * Preferences are there once makeHost returns, while the plug-in list needs loadKnownPlugins. The
 * last test uses the process-wide host and must remove what it added.
 */
#include "effects/registry/EffectRegistry.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/MessagePump.h"

#include <sys/stat.h>

#include <unordered_map>
#include <utility>
#include <vector>

using plugintests::HostFixture;

namespace
{
// Builds an entry with no plug-in on disk behind it. Path and unique id are derived from the
// arguments, so equal arguments give equal identifiers and a test can compute the same code again.
// The channel counts stay at zero, so a test that wants an LV2 entry offered must set them itself.
juce::PluginDescription describe (const juce::String& format, const juce::String& name, const juce::String& maker,
                                  bool instrument = false)
{
    juce::PluginDescription d;
    d.name = name;
    d.manufacturerName = maker;
    d.pluginFormatName = format;
    d.fileOrIdentifier = "/plugins/" + format + "/" + name;
    d.uniqueId = (int) (format + name + maker).hashCode();
    d.isInstrument = instrument;
    return d;
}

// Turns codes, which are hashes, into readable labels such as "VST3:Verb". The lookup with at()
// throws for a code without a description, so a set that names an unlisted plug-in fails the test.
// A path that ends in 2 adds a 2 to the label to keep entries of the same name apart.
std::set<juce::String> labels (const PluginHost& host, const std::set<int>& codes)
{
    std::set<juce::String> result;
    for (const auto code : codes)
    {
        const auto& d = host.descriptions.at (code);
        result.insert (d.pluginFormatName + ":" + d.name + (d.fileOrIdentifier.endsWith ("2") ? "2" : ""));
    }
    return result;
}
} // namespace

TEST_F (HostFixture, typeCodeIsTheMaskedIdentifierHashAndSurvivesARestart)
{
    const auto d = describe ("VST3", "Crusher", "Maker");
    int code = 0;
    {
        // This host is gone before the next one opens, so nothing carries over but the saved file.
        auto host = makeHost();
        host->loadKnownPlugins();
        host->knownList.addType (d);
        host->rebuildLists();
        host->saveKnownPlugins();
        ASSERT_EQ (host->descriptions.size(), 1u);
        code = host->descriptions.begin()->first;
    }
    const auto hash = (juce::uint64) d.createIdentifierString().hashCode64();
    // Keeping 30 bits and setting the one above puts each code between 0x40000000 and 0x7FFFFFFF:
    // positive as an int and clear of small codes such as 4. A hash that ends in C0000005 gives
    // 0x40000005.
    EXPECT_EQ (code, (int) ((hash & 0x3FFFFFFF) | 0x40000000));

    auto again = makeHost();
    again->loadKnownPlugins();
    juce::PluginDescription loaded;
    ASSERT_TRUE (again->descriptionForMenuId (code, loaded));
    EXPECT_EQ (loaded.name, "Crusher");
    EXPECT_EQ (again->nameForCode (code), "Crusher");
    // With a single entry listed the neighbouring code is free, and a free code has an empty name.
    EXPECT_EQ (again->nameForCode (code + 1), "");
}

TEST_F (HostFixture, collidingIdentifiersProbeToTheNextCodeAndBothStayListed)
{
    // Birthday search for two identifiers whose 30-bit codes agree.
    std::unordered_map<int, int> seen;
    int first = -1, second = -1;
    // Among 2^30 codes the first match is expected after roughly 41 000 names, so 400 000 leave a
    // wide margin. The names are fixed, so each run finds the same pair.
    for (int i = 0; i < 400000 && second < 0; ++i)
    {
        const auto code = PluginHost::baseTypeCode (describe ("VST3", "P" + juce::String (i), "M").createIdentifierString());
        // When the code is taken, emplace changes nothing and returns the earlier entry, so
        // it->second is the first index of the pair.
        const auto [it, inserted] = seen.emplace (code, i);
        if (! inserted)
        {
            first = it->second;
            second = i;
        }
    }
    ASSERT_GE (second, 0);

    auto host = makeHost();
    host->loadKnownPlugins();
    const auto a = describe ("VST3", "P" + juce::String (first), "M");
    const auto b = describe ("VST3", "P" + juce::String (second), "M");
    host->knownList.addType (a);
    host->knownList.addType (b);
    host->rebuildLists();

    const auto base = PluginHost::baseTypeCode (a.createIdentifierString());
    ASSERT_EQ (host->descriptions.count (base), 1u);
    ASSERT_EQ (host->descriptions.count (PluginHost::nextTypeCode (base)), 1u);
    // One entry keeps the hashed code and the other moves on to the next. The test leaves open
    // which gets which, so it compares the names as a set.
    const std::set<juce::String> names { host->descriptions[base].name,
                                         host->descriptions[PluginHost::nextTypeCode (base)].name };
    EXPECT_EQ (names, (std::set<juce::String> { a.name, b.name }));
    EXPECT_EQ (host->effectCodes.size(), 2u);
}

TEST (PluginHostCodes, probingWrapsFromTheTopCodeToTheFirstHostedCode)
{
    // Regression: probing past 0x7FFFFFFF overflowed into negative codes.
    EXPECT_EQ (PluginHost::nextTypeCode (0x7FFFFFFF), 0x40000000);
    EXPECT_EQ (PluginHost::nextTypeCode (0x40000000), 0x40000001);
}

TEST_F (HostFixture, menuSetsFollowTheFormatFilterThePreferredFormatAndSwitchedOffPlugins)
{
    // Choice 1 of the filter and of the preference is LV2, where Audio Units do not exist.
    auto host = makeHost();
    host->loadKnownPlugins();
    const juce::PluginDescription fixture[] = {
        describe ("LV2", "Comp", "A"),
        describe ("VST3", "Comp", "A"),
        describe ("VST3", "Verb", "B"),
        describe ("LV2", "EQ", "C"),
        describe ("LV2", "Synth", "D", true),
        describe ("VST3", "Synth", "D", true),
    };
    for (auto d : fixture)
    {
        // Stereo in and out: an LV2 entry without audio ports is never offered.
        d.numInputChannels = d.numOutputChannels = 2;
        host->knownList.addType (d);
    }

    struct Case
    {
        // For both, 0 means no restriction, 1 is LV2 and 2 is VST3. A value outside the choices,
        // such as the 3 and 7 below, acts like 0.
        int filter, prefer;
        // Only the VST3 entry of this name is switched off, so its LV2 twin, where there is one,
        // must stay.
        const char* disabledName;
        std::set<juce::String> effects, instruments;
    };
    // The preference works within a group of the same plug-in: with prefer 1, Comp shrinks to its
    // LV2 entry, while Verb stays because it exists only as VST3. Switched-off entries drop out
    // before the preference is applied: with prefer 2 and the VST3 Comp off, the LV2 Comp is
    // offered in its place instead of no Comp at all.
    const Case cases[] = {
        { 0, 0, nullptr, { "LV2:Comp", "VST3:Comp", "VST3:Verb", "LV2:EQ" }, { "LV2:Synth", "VST3:Synth" } },
        { 1, 0, nullptr, { "LV2:Comp", "LV2:EQ" }, { "LV2:Synth" } },
        { 2, 0, nullptr, { "VST3:Comp", "VST3:Verb" }, { "VST3:Synth" } },
        { 0, 1, nullptr, { "LV2:Comp", "VST3:Verb", "LV2:EQ" }, { "LV2:Synth" } },
        { 0, 2, nullptr, { "VST3:Comp", "VST3:Verb", "LV2:EQ" }, { "VST3:Synth" } },
        { 3, 7, nullptr, { "LV2:Comp", "VST3:Comp", "VST3:Verb", "LV2:EQ" }, { "LV2:Synth", "VST3:Synth" } },
        { 0, 0, "Verb", { "LV2:Comp", "VST3:Comp", "LV2:EQ" }, { "LV2:Synth", "VST3:Synth" } },
        { 0, 2, "Comp", { "LV2:Comp", "VST3:Verb", "LV2:EQ" }, { "VST3:Synth" } },
        { 2, 0, "Synth", { "VST3:Comp", "VST3:Verb" }, {} },
    };
    for (const auto& c : cases)
    {
        // One host serves all the rows, so what the previous row switched off must go first.
        host->disabled.clear();
        if (c.disabledName != nullptr)
            for (const auto& d : fixture)
                if (d.name == c.disabledName && (d.pluginFormatName == "VST3"))
                    host->disabled.insert (d.createIdentifierString());
        // Writing the fields directly rebuilds nothing, so rebuildLists has to follow before the
        // sets are compared.
        host->formatFilter = c.filter;
        host->prefer = c.prefer;
        host->rebuildLists();
        EXPECT_EQ (labels (*host, host->effectCodes), c.effects) << c.filter << " " << c.prefer;
        EXPECT_EQ (labels (*host, host->instrumentCodes), c.instruments) << c.filter << " " << c.prefer;
        EXPECT_EQ (host->descriptions.size(), 6u) << "hidden plug-ins keep their codes";
    }
}

// LV2 instruments were offered (and refused) as effects, MIDI-only plug-ins as both.
TEST_F (HostFixture, lv2InstrumentsAreInstrumentsAndMidiOnlyPluginsAreNotOffered)
{
    auto host = makeHost();
    host->loadKnownPlugins();
    struct Case
    {
        const char* name;
        const char* category;
        int inputs, outputs;
        bool effect, instrument;
    };
    // The isInstrument flag stays false in these entries, so the LV2 Synth can be recognised only
    // by its category. An effect needs audio inputs and outputs: Noise has outputs only and Meter
    // inputs only, so neither is offered, and Arpeggiator has no audio at all.
    const Case cases[] = {
        { "Filter", "Filter Plugin", 2, 2, true, false },
        { "Synth", "Instrument Plugin", 0, 2, false, true },
        { "Noise", "Generator Plugin", 0, 2, false, false },
        { "Arpeggiator", "MIDI", 0, 0, false, false },
        { "Meter", "Analyser Plugin", 2, 0, false, false },
    };
    for (const auto& c : cases)
    {
        auto d = describe ("LV2", c.name, "Maker");
        d.category = c.category;
        d.numInputChannels = c.inputs;
        d.numOutputChannels = c.outputs;
        host->knownList.addType (d);
    }
    host->rebuildLists();
    for (const auto& c : cases)
    {
        // Finds the code by name instead of computing it, so an entry moved by a collision would
        // be found as well. Zero can stand for not found because hosted codes start at 0x40000000.
        const auto code = [&]
        {
            for (const auto& [k, d] : host->descriptions)
                if (d.name == c.name)
                    return k;
            return 0;
        }();
        ASSERT_NE (code, 0) << c.name;
        EXPECT_EQ (host->effectCodes.count (code) == 1, c.effect) << c.name;
        EXPECT_EQ (host->instrumentCodes.count (code) == 1, c.instrument) << c.name;
    }
}

TEST_F (HostFixture, preferredFormatTakesTheHighestCodeOfThatFormatInAGroup)
{
    auto host = makeHost();
    host->loadKnownPlugins();
    // Stereo LV2 entries (choice 1 prefers LV2 here): one without audio ports is never offered.
    const auto stereo = [] (juce::PluginDescription d)
    {
        d.numInputChannels = d.numOutputChannels = 2;
        return d;
    };
    // Same name and maker but another path and id, so it gets a code of its own and still falls
    // into the group of the first Comp.
    auto second = stereo (describe ("LV2", "Comp", "A"));
    second.fileOrIdentifier += "2";
    second.uniqueId += 1;
    host->knownList.addType (stereo (describe ("LV2", "Comp", "A")));
    host->knownList.addType (second);
    host->knownList.addType (describe ("VST3", "Comp", "A"));
    // No rebuildLists call comes between addType and the check, so setPrefer has to bring the sets
    // up to date itself.
    host->setPrefer (1);
    ASSERT_EQ (host->effectCodes.size(), 1u);
    // Which of the two LV2 codes is higher depends on their hashes, so the expected winner is
    // worked out from the descriptions.
    int highestLv2 = 0;
    for (const auto& [code, d] : host->descriptions)
        if (d.pluginFormatName == "LV2")
            highestLv2 = std::max (highestLv2, code);
    EXPECT_EQ (*host->effectCodes.begin(), highestLv2);
}

TEST_F (HostFixture, knownPluginsFileRoundTripsAndBadFilesGiveAnEmptyList)
{
    {
        auto host = makeHost();
        host->loadKnownPlugins();
        host->knownList.addType (describe ("VST3", "One", "M"));
        host->knownList.addType (describe ("AudioUnit", "Two", "M"));
        host->knownList.addToBlacklist ("/plugins/Broken.vst3");
        host->saveKnownPlugins();
    }
    const auto file = folder().getChildFile ("KnownPlugins.xml");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<KNOWNPLUGINS>"));
    EXPECT_TRUE (text.contains ("<BLACKLISTED id=\"/plugins/Broken.vst3\"/>"));
    {
        auto host = makeHost();
        host->loadKnownPlugins();
        EXPECT_EQ (host->knownList.getNumTypes(), 2);
        EXPECT_EQ (host->knownList.getBlacklistedFiles(), juce::StringArray ("/plugins/Broken.vst3"));
        // Loading fills the descriptions too; no rebuildLists call is needed after it.
        EXPECT_EQ (host->descriptions.size(), 2u);
    }

    // Text that does not parse, well-formed XML with a foreign root tag, and an empty file.
    for (const auto* bad : { "not xml at all <<<", "<OTHER><PLUGIN name=\"x\"/></OTHER>", "" })
    {
        file.replaceWithText (bad);
        auto host = makeHost();
        host->loadKnownPlugins();
        EXPECT_EQ (host->knownList.getNumTypes(), 0) << bad;
        EXPECT_TRUE (host->descriptions.empty()) << bad;
    }
    // A missing file is treated the same way: an empty list and no failure.
    file.deleteFile();
    auto host = makeHost();
    host->loadKnownPlugins();
    EXPECT_EQ (host->knownList.getNumTypes(), 0);
}

TEST_F (HostFixture, damagedListAndPrefsFilesAreRefusedPromptlyAndLeftAsTheyWere)
{
    // The files are written before a host exists, so the test has to make the folder itself.
    ASSERT_TRUE (folder().createDirectory());
    const auto known = folder().getChildFile ("KnownPlugins.xml");
    const auto prefs = folder().getChildFile ("PluginPrefs.xml");
    const auto deep = "<KNOWNPLUGINS>" + juce::String::repeatedString ("<a>", 200000) + juce::String::repeatedString ("</a>", 200000) + "</KNOWNPLUGINS>";
    // One damaged "<": the framework's parser closes the list there and reads the first entry only.
    const juce::String flipped ("<KNOWNPLUGINS><PLUGIN name=\"One\" format=\"VST3\" fileOrIdentifier=\"/a.vst3\" uniqueId=\"1\"/>"
                                "?PLUGIN name=\"Two\"/></KNOWNPLUGINS>");
    const auto longIdentifier = "<KNOWNPLUGINS><PLUGIN name=\"Long\" format=\"VST3\" fileOrIdentifier=\"/" + juce::String::repeatedString ("ab", 500000)
                                + ".vst3\" uniqueId=\"1\"/></KNOWNPLUGINS>";
    for (const auto& [what, text] : std::vector<std::pair<const char*, juce::String>> { { "200 000 levels", deep }, { "a damaged tag", flipped } })
    {
        SCOPED_TRACE (what);
        // The null line ending and the two false flags (no UTF-16, no byte order mark) write the
        // text unconverted, so that it can be compared as a whole afterwards.
        ASSERT_TRUE (known.replaceWithText (text, false, false, nullptr));
        ASSERT_TRUE (prefs.replaceWithText (text, false, false, nullptr));
        {
            auto host = makeHost();
            host->loadKnownPlugins();
            // A partial read would show one entry for the damaged tag; zero means that the file
            // was refused as a whole.
            EXPECT_EQ (host->knownList.getNumTypes(), 0);
        }
        // Checked after the host is gone, so a save at its end would show too. Writing the empty
        // list over a refused file would lose entries that could still be repaired.
        EXPECT_EQ (known.loadFileAsString(), text);
        EXPECT_EQ (prefs.loadFileAsString(), text);
    }
    // A whole file with a 1 MB identifier is read, and the word test over it stays linear.
    ASSERT_TRUE (known.replaceWithText (longIdentifier, false, false, nullptr));
    {
        auto host = makeHost();
        host->loadKnownPlugins();
        EXPECT_EQ (host->knownList.getNumTypes(), 1);
    }

    // Named pipes in their place: opening one would block the start for ever.
    ASSERT_TRUE (known.deleteFile() && prefs.deleteFile());
    // mkfifo fails when the path exists, hence the deletes before it. Nobody writes to these
    // pipes, so a plain open for reading would wait without end.
    ASSERT_EQ (::mkfifo (known.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::mkfifo (prefs.getFullPathName().toRawUTF8(), 0600), 0);
    {
        auto host = makeHost();
        host->loadKnownPlugins();
        EXPECT_EQ (host->knownList.getNumTypes(), 0);
    }
    EXPECT_FALSE (known.existsAsFile() && known.getSize() > 0);
    known.deleteFile();
    prefs.deleteFile();
}

TEST_F (HostFixture, prefsFileHasItsExactTextAndARestartRestoresIt)
{
    const auto file = folder().getChildFile ("PluginPrefs.xml");
    {
        auto host = makeHost();
        // Saved before anything is changed, so the expected text also pins the initial values: no
        // filter, no preference, view 1 and grouping on.
        host->savePrefs();
        EXPECT_EQ (file.loadFileAsString(),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                   "<PluginPrefs formatFilter=\"0\" prefer=\"0\" menuView=\"1\" groupBuiltIn=\"1\"/>\r\n");

        host->loadKnownPlugins();
        const auto code = addFake (*host, "fake:Verb");
        // The set and the map are changed directly and no savePrefs call follows, so the calls
        // further down or the end of the host must get these entries into the file.
        host->disabled.insert ("VST3-Zeta");
        host->disabled.insert ("AudioUnit-Alpha");
        host->userCategories["VST3-Zeta"] = "Reverb";
        host->noteRecent (4);
        // A built-in code is stored as b: and its number, a hosted plug-in as p: and its
        // identifier rather than its code, which a collision can shift. Noted last, this one comes
        // first in the file.
        host->noteRecent (code);
        host->setMenuView (0);
        host->setGroupBuiltIn (false);
        host->setFormatFilter (2);
        host->setPrefer (1);
    }
    const auto identifier = fakeplugins::FakePluginFormat ("VST3").describe ("fake:Verb").createIdentifierString();
    // The disabled ids come out in the sorted order of their std::set, not in the order of
    // insertion, which keeps the text predictable: AudioUnit-Alpha stands before VST3-Zeta
    // although it was added later.
    EXPECT_EQ (file.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<PluginPrefs formatFilter=\"2\" prefer=\"1\" menuView=\"0\" groupBuiltIn=\"0\">\r\n"
               "  <Disabled id=\"AudioUnit-Alpha\"/>\r\n"
               "  <Disabled id=\"VST3-Zeta\"/>\r\n"
               "  <Category id=\"VST3-Zeta\" name=\"Reverb\"/>\r\n"
               "  <Recent key=\"p:"
                   + identifier
                   + "\"/>\r\n"
                     "  <Recent key=\"b:4\"/>\r\n"
                     "</PluginPrefs>\r\n");

    // Regression: the file was written but never read, so a restart lost it all.
    auto host = makeHost();
    EXPECT_EQ (host->formatFilter, 2);
    EXPECT_EQ (host->prefer, 1);
    EXPECT_EQ (host->menuView, 0);
    EXPECT_FALSE (host->groupBuiltIn);
    EXPECT_EQ (host->disabled, (std::set<juce::String> { "AudioUnit-Alpha", "VST3-Zeta" }));
    EXPECT_EQ (host->userCategories.at ("VST3-Zeta"), "Reverb");
    EXPECT_EQ (host->recent, (std::vector<juce::String> { "p:" + identifier, "b:4" }));
}

TEST_F (HostFixture, prefsWithOutOfRangeOrMalformedValuesFallBackToTheInitialOnes)
{
    folder().createDirectory();
    // Each value falls back on its own: 9 and -1 are out of range and x is no number, while the
    // valid groupBuiltIn="0" is kept. The Disabled element without an id and the Category without
    // a name are dropped. Of the recent keys, b:1, the unknown prefix q: and the second b:5 go,
    // which leaves a single b:5.
    folder().getChildFile ("PluginPrefs.xml").replaceWithText ("<PluginPrefs formatFilter=\"9\" prefer=\"-1\" menuView=\"x\" groupBuiltIn=\"0\">"
                                                               "<Disabled/><Category id=\"a\"/><Recent key=\"b:1\"/><Recent key=\"q:2\"/>"
                                                               "<Recent key=\"b:5\"/><Recent key=\"b:5\"/></PluginPrefs>");
    auto host = makeHost();
    EXPECT_EQ (host->formatFilter, 0);
    EXPECT_EQ (host->prefer, 0);
    EXPECT_EQ (host->menuView, 1);
    EXPECT_FALSE (host->groupBuiltIn);
    EXPECT_TRUE (host->disabled.empty());
    EXPECT_TRUE (host->userCategories.empty());
    EXPECT_EQ (host->recent, (std::vector<juce::String> { "b:5" }));

    folder().getChildFile ("PluginPrefs.xml").replaceWithText ("garbage");
    // With nothing readable in the file grouping is on again, where the file before had switched
    // it off.
    auto fresh = makeHost();
    EXPECT_EQ (fresh->menuView, 1);
    EXPECT_TRUE (fresh->groupBuiltIn);
}

TEST_F (HostFixture, recentKeepsFiveNewestFirstAndSkipsUnknownAndEmptyCodes)
{
    auto host = makeHost();
    host->loadKnownPlugins();
    int broadcasts = 0;
    struct Counter : juce::ChangeListener
    {
        int& count;
        explicit Counter (int& c) : count (c) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    } counter (broadcasts);
    host->addChangeListener (&counter);

    // Six codes for five places: 2 is the oldest and drops out.
    for (int code : { 2, 3, 4, 5, 6, 7 })
        host->noteRecent (code);
    EXPECT_EQ (host->recent, (std::vector<juce::String> { "b:7", "b:6", "b:5", "b:4", "b:3" }));
    // Noting a listed code again moves it to the front instead of adding a copy: 7, 6, 5, 4, 3
    // becomes 5, 7, 6, 4, 3.
    host->noteRecent (5);
    EXPECT_EQ (host->recent, (std::vector<juce::String> { "b:5", "b:7", "b:6", "b:4", "b:3" }));
    // None of these three may enter the list: 0 and 1 are refused as such, and 0x40000123 lies in
    // the hosted range but belongs to no listed plug-in.
    host->noteRecent (1);
    host->noteRecent (0);
    host->noteRecent (0x40000123);
    EXPECT_EQ (host->recent.front(), "b:5");
    // A ChangeBroadcaster delivers through the message loop and merges pending changes, so the
    // test has to pump and can expect only one call or more, not one for each change.
    testkit::pumpUntil ([&]
                        { return broadcasts > 0; });
    EXPECT_GE (broadcasts, 1);
    // The counter is declared after the host and so destroyed before it; it must be taken off the
    // host while both exist.
    host->removeChangeListener (&counter);
}

TEST_F (HostFixture, shellRetryClearsShellEntriesOnceAndLeavesItsMarker)
{
    {
        auto host = makeHost();
        host->loadKnownPlugins();
        // The retry must clear this entry by its file name and the next by its Audio Unit
        // identifier, and leave the third alone.
        host->knownList.addToBlacklist ("/Library/Audio/Plug-Ins/VST3/WaveShell1-VST3 14.12.vst3");
        host->knownList.addToBlacklist ("AudioUnit:Effects/aufx,ABCD,ksWV");
        host->knownList.addToBlacklist ("/plugins/Other.vst3");
        host->saveKnownPlugins();
    }
    const auto marker = folder().getChildFile ("waves_retry_625");
    // A load without the marker does the retry, and the host above may have left one already.
    marker.deleteFile();
    {
        auto host = makeHost();
        host->loadKnownPlugins();
        EXPECT_EQ (host->knownList.getBlacklistedFiles(), juce::StringArray ("/plugins/Other.vst3"));
        EXPECT_EQ (marker.loadFileAsString(), "2");
        // No save has been called in this block yet, so the load itself must have written the
        // cleared list back.
        EXPECT_FALSE (folder().getChildFile ("KnownPlugins.xml").loadFileAsString().contains ("WaveShell"));
        host->knownList.addToBlacklist ("/x/WaveShell2.vst3");
        host->saveKnownPlugins();
    }
    // The marker is in place now, so a shell entry blacklisted after the retry has to stay.
    auto host = makeHost();
    host->loadKnownPlugins();
    EXPECT_TRUE (host->knownList.getBlacklistedFiles().contains ("/x/WaveShell2.vst3"));
}

TEST (PluginHostAra, araIsAWordOfItsOwnInTheFileName)
{
    // The word counts in capitals only and only in the last part of the path, after either kind of
    // slash: a folder named ARA does not match. A space, a hyphen or the start of the name may
    // stand before it, but a letter or digit next to it, as in Para or ARA2, makes it part of
    // another word. In the last row the accented letter does not count as such a neighbour; that
    // literal is split because the hex escape would otherwise swallow the A that follows.
    const std::pair<const char*, bool> cases[] = {
        { "Pitch ARA.vst3", true },
        { "/Library/Audio/Plug-Ins/VST3/X-ARA.vst3", true },
        { "ARA", true },
        { "C:\\Plug-Ins\\Tool ARA.vst3", true },
        { "ARA2.vst3", false },
        { "Para.component", false },
        { "Ara.vst3", false },
        { "Tool Aramis.vst3", false },
        { "Tool ara.vst3", false },
        { "", false },
        { "/ARA/Plain.vst3", false },
        { "Caf\xc3\xa9"
          "ARA.vst3",
          true },
    };
    // A juce::String built straight from a char pointer expects ASCII, so the row with the
    // accented letter needs the explicit decoding.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (isAraPluginFile (juce::String::fromUTF8 (text)), expected) << text;
}

TEST_F (HostFixture, araPluginsArePurgedFromTheLoadedList)
{
    {
        auto host = makeHost();
        host->loadKnownPlugins();
        auto ara = describe ("VST3", "Melody", "M");
        ara.fileOrIdentifier = "/plugins/Melody ARA.vst3";
        host->knownList.addType (ara);
        host->knownList.addType (describe ("VST3", "Keep", "M"));
        // The purge at loading covers the blacklist as well as the plug-in types.
        host->knownList.addToBlacklist ("/plugins/Other ARA.vst3");
        host->saveKnownPlugins();
    }
    auto host = makeHost();
    host->loadKnownPlugins();
    ASSERT_EQ (host->knownList.getNumTypes(), 1);
    EXPECT_EQ (host->knownList.getTypes()[0].name, "Keep");
    EXPECT_TRUE (host->knownList.getBlacklistedFiles().isEmpty());
}

TEST_F (HostFixture, theRegistryReachesTheProcessWideHostThroughItsHook)
{
    // The registry functions take no host argument, so a host made by the fixture would not be
    // seen by them.
    auto& host = PluginHost::instance();
    host.loadKnownPlugins();
    auto d = describe ("VST3", "Registry Probe", "M");
    host.knownList.addType (d);
    host.rebuildLists();
    const auto code = PluginHost::baseTypeCode (d.createIdentifierString());
    ASSERT_EQ (host.nameForCode (code), "Registry Probe");
    EXPECT_EQ (insertEffectName (code), "Registry Probe");
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code); // the file does not exist: no effect
    EXPECT_EQ (fx, nullptr);
    host.knownList.removeType (d);
    // No rebuildLists call follows the removal: the list's change message has to reach the host
    // through the message loop, and only then does the code fall back to the general name.
    testkit::pumpFor (20);
    EXPECT_EQ (insertEffectName (code), "Plug-In");
}
