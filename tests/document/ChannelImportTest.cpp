// Channels imported from another scene: what can come along, the nested
// rows, the summary's warnings, and the routing and key-source rules.

#include "document/ChannelImport.h"

#include <gtest/gtest.h>

namespace
{
// Returns each text untranslated, so the tests can compare row and summary texts with the literal
// English.
const ChannelImport::Translate same = [] (const juce::String& text)
{ return text; };

// Assembles the entry as JSON text. A null name leaves the key out entirely, and extra is pasted
// in as raw "key": value pairs, so names and extras must already be valid JSON content.
juce::var strip (int type, int index, const char* name, const juce::String& settingsJson = "{}", const juce::String& extra = {})
{
    return juce::JSON::parse ("{\"type\": " + juce::String (type) + ", \"index\": " + juce::String (index)
                              + (name != nullptr ? ", \"name\": \"" + juce::String (name) + "\"" : juce::String()) + ", \"settings\": " + settingsJson
                              + (extra.isEmpty() ? juce::String() : ", " + extra) + "}");
}

juce::var sceneOf (std::initializer_list<juce::var> strips)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("strips", juce::Array<juce::var> (strips));
    return juce::var (o);
}

// Each instrument has a block of 128 ids, and k picks the output within it. Output 3 of instrument
// 2 is 0x60000000 + 259.
constexpr int instrumentOutput (int n, int k) { return 0x60000000 + 128 * n + k; }
} // namespace

TEST (ChannelImport, rowsNestAnAuxUnderTheInstrumentBeforeIt)
{
    // Of the nine entries, four remain. The master, the stack head, the pads channel, the entry
    // with index 0 and the text are dropped, and the strip without a name stays under a default
    // one.
    const auto scene = sceneOf ({ strip (2, 1, "Early Aux", "{\"inputId\": " + juce::String (instrumentOutput (2, 3)) + "}"),
                                  strip (1, 2, "Keys"),
                                  strip (2, 2, "Keys Out", "{\"inputId\": " + juce::String (instrumentOutput (2, 3)) + "}"),
                                  strip (4, 1, "Master"), strip (0, 5, "Stack", "{}", "\"stackHead\": true"),
                                  strip (0, 6, "Pads", "{}", "\"padsChannel\": true"), strip (0, 0, "Bad index"), juce::var ("junk"),
                                  strip (3, 1, nullptr) });
    const auto items = ChannelImport::collect (scene);
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[3].name, "Channel");
    // The items point into the scene's own objects, so whoever changes an item's state would
    // change the source scene too.
    EXPECT_EQ (items[1].state.getDynamicObject(), scene["strips"][1].getDynamicObject()) << "shared, not copied";

    const auto rows = ChannelImport::buildRows (items, same);
    ASSERT_EQ (rows.rows.size(), 4u);
    EXPECT_EQ (rows.rows[0].text, "Early Aux   (Aux)");
    EXPECT_EQ (rows.rows[0].parent, -1) << "listed before its instrument: top level";
    EXPECT_EQ (rows.rows[1].text, "Keys   (Instrument)");
    EXPECT_EQ (rows.rows[2].text, "Keys Out   (output of Keys)");
    // Both Aux strips take their input from instrument 2, but only the one listed after Keys is
    // nested under it. The parent is the row position of Keys.
    EXPECT_EQ (rows.rows[2].parent, 1);
    EXPECT_EQ (rows.rows[3].text, "Channel   (Group)");
    EXPECT_EQ (rows.order, (std::vector<int> { 0, 1, 2, 3 }));

    EXPECT_TRUE (ChannelImport::collect (sceneOf ({ strip (4, 1, "Master") })).empty());
}

TEST (ChannelImport, theSummaryCountsAndWarnsAboutLinksThatBreak)
{
    // Each of the first five strips depends on something that can be missing: a Group, an
    // instrument, or a link with number 300. Selecting Group 2, item 5, repairs only the first.
    const auto items = ChannelImport::collect (sceneOf ({
        strip (0, 1, "Vox", "{\"outputId\": 3}"), // Group 2
        strip (2, 1, "Synth Aux", "{\"inputId\": " + juce::String (instrumentOutput (1, 0)) + "}"),
        strip (0, 2, "Bus In", "{\"inputId\": 5300}"),
        strip (0, 3, "Bus Out", "{\"outputId\": 7300}"),
        strip (0, 4, "Bus Send", "{\"sendId\": [1, 6300, 1, 1]}"),
        strip (3, 2, "Group 2"),
    }));
    const auto rows = ChannelImport::buildRows (items, same);
    EXPECT_EQ (ChannelImport::summaryText (items, rows.order, {}, same), "0 channels selected");
    EXPECT_EQ (ChannelImport::summaryText (items, rows.order, { 0, 5 }, same), "2 channels selected") << "its Group came along";
    EXPECT_EQ (ChannelImport::summaryText (items, rows.order, { 0 }, same), "1 channel selected\nVox: OUTPUT to its Group will be None (the Group is not selected)");
    // All five selected channels lose a link, but only three warnings are spelled out. The other
    // two are folded into the last line.
    EXPECT_EQ (ChannelImport::summaryText (items, rows.order, { 0, 1, 2, 3, 4 }, same),
               "5 channels selected\nVox: OUTPUT to its Group will be None (the Group is not selected)\n"
               "Synth Aux: INPUT will be None (its instrument is not selected)\nBus In: its Channel Sum link will be None\nand 2 more");
}

TEST (ChannelImport, routingAndKeySourcesFollowTheNewStrips)
{
    // Instrument 2 came in as 5, Aux 1 as 3, Group 2 as 7, Audio 120 as 101.
    const ChannelImport::IndexMap map { { { 1, 2 }, 5 }, { { 2, 1 }, 3 }, { { 3, 2 }, 7 }, { { 0, 120 }, 101 }, { { 0, 1 }, 4 } };
    struct Case
    {
        const char* what;
        ChannelImport::Routing saved, expected;
    };
    // A link follows its target to the new number and keeps the rest: output 3 of instrument 2
    // becomes output 3 of instrument 5. If the target did not come along, an input falls back to
    // 17, an output to 26 and a send to 1. Ids that name no imported strip, such as 5012 or 9302,
    // stay as they are.
    const Case cases[] = {
        { "instrument output", { instrumentOutput (2, 3), 1, { 1, 1, 1, 1 } }, { instrumentOutput (5, 3), 1, { 1, 1, 1, 1 } } },
        { "instrument not imported", { instrumentOutput (4, 0), 1, { 1, 1, 1, 1 } }, { 17, 1, { 1, 1, 1, 1 } } },
        { "Aux 1 and Aux 4", { 0x61000001, 1, { 1, 1, 1, 1 } }, { 0x61000003, 1, { 1, 1, 1, 1 } } },
        { "Aux not imported", { 0x61000004, 1, { 1, 1, 1, 1 } }, { 17, 1, { 1, 1, 1, 1 } } },
        { "Group 2 to Group 7", { 1, 3, { 1, 1, 1, 1 } }, { 1, 16, { 1, 1, 1, 1 } } },
        { "Group 5 not imported", { 1, 14, { 1, 1, 1, 1 } }, { 1, 26, { 1, 1, 1, 1 } } },
        { "Sum 300 everywhere", { 5300, 7300, { 6300, 0, 2, 13 } }, { 17, 26, { 1, 1, 2, 13 } } },
        { "Sum 12 stays", { 5012, 7012, { 6012, 1, 1, 1 } }, { 5012, 7012, { 6012, 1, 1, 1 } } },
        { "Master 2 and device outputs stay", { 3, 9302, { 1, 1, 1, 1 } }, { 3, 9302, { 1, 1, 1, 1 } } },
    };
    for (const auto& c : cases)
    {
        const auto r = ChannelImport::remapRouting (map, c.saved);
        EXPECT_EQ (r.input, c.expected.input) << c.what;
        EXPECT_EQ (r.output, c.expected.output) << c.what;
        EXPECT_EQ (r.sends, c.expected.sends) << c.what;
    }

    struct Code
    {
        int code, expected;
    };
    // In these codes an instrument is its index, an Audio strip 102 plus its index and an Aux 201
    // plus its index, so Audio 1 to 4 turns 103 into 106. The larger form is type * 300 + index +
    // 500, so Audio 120 to 101 turns 620 into 601. A source that was not imported gives -1.
    for (const auto& c : { Code { 2, 5 }, Code { 103, 106 }, Code { 202, 204 }, Code { 3, -1 }, Code { 5100, 5100 }, Code { 5300, -1 },
                           Code { 0 * 300 + 120 + 500, 0 * 300 + 101 + 500 }, Code { 0, -1 }, Code { 4 * 300 + 150 + 500, -1 } })
        EXPECT_EQ (ChannelImport::remapChannelCode (map, c.code), c.expected) << c.code;
}

TEST (ChannelImport, theImportedEntryIsACopyWithoutStackGroupAndPadKeys)
{
    // Several of the keys hold false here, because they must go whatever their value is.
    const auto saved = strip (0, 3, "Vox", "{\"fader\": -3}",
                              "\"group\": 2, \"stackOf\": 1, \"stackHead\": false, \"stackParent\": 4, \"stackCollapsed\": true, \"stackPrevOut\": 2,"
                              "\"padsChannel\": false, \"vstiCollapsed\": true, \"vcaOf\": 9, \"mute\": true");
    const auto before = juce::JSON::toString (saved, true);
    auto copy = ChannelImport::importedEntry (saved);
    juce::StringArray keys;
    for (auto& p : copy.getDynamicObject()->getProperties())
        keys.add (p.name.toString());
    // The remaining keys keep their order, and vcaOf and mute are among those that stay.
    EXPECT_EQ (keys.joinIntoString (","), "type,index,name,settings,vcaOf,mute");
    // Writing into the nested settings shows that the copy is deep. With a shallow one, this would
    // change the saved fader as well.
    copy["settings"].getDynamicObject()->setProperty ("fader", 0);
    EXPECT_EQ (juce::JSON::toString (saved, true), before) << "the source scene is never modified";
}

TEST (ChannelImport, everyImportedGroupNumberRoutesToThatGroup)
{
    // The output ids of Groups 1 to 16: 2 to 5 for the first four, 14 to 25 from Group 5 on.
    const int groupOutput[] = { 2, 3, 4, 5, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25 };
    // The saved groups cover both id ranges and the step between them, since ids do not simply
    // grow with the number: Group 4 imported as Group 5 goes from 5 to 14.
    for (const int savedGroup : { 1, 2, 4, 5, 6, 16 })
        for (int newGroup = 1; newGroup <= 16; ++newGroup)
        {
            const ChannelImport::IndexMap map { { { 3, savedGroup }, newGroup } };
            const auto r = ChannelImport::remapRouting (map, { 1, groupOutput[savedGroup - 1], { 1, 1, 1, 1 } });
            EXPECT_EQ (r.output, groupOutput[newGroup - 1]) << "Group " << savedGroup << " imported as Group " << newGroup;
        }
}
