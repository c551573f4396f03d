// Section reset, copy and paste, channel copy and paste, and channel preset
// files in a temporary music folder.

#include "StripFixture.h"
#include "tests/support/StripControls.h"

#include "document/plist/Plist.h"
#include "plugins/HostedPluginEffect.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/plugins/FakePluginFormat.h"
#include "tests/support/TempDataFolder.h"
#include "ui/strip/StripInternals.h"

#include <cstdlib>

namespace
{
// Replaces the static plug-in creator with a queue, so that a test decides when a load finishes
// and with which plug-in. This lets it look at a strip both while a load is waiting and after it
// is answered.
struct Sections : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        savedCreator = Channel::pluginCreator;
        // Nothing is created here. The request and its callback wait in pending until the test
        // calls done.
        Channel::pluginCreator = [this] (int code, std::function<void (std::unique_ptr<InsertEffect>, juce::String)> done)
        { pending.push_back ({ code, std::move (done) }); };
    }
    void TearDown() override
    {
        // Waiting callbacks go first, while the strips they may refer to still exist. The real
        // creator returns only after the strips are gone, and it must return before the fixture
        // dies because the queueing lambda captures this.
        pending.clear();
        strips.clear();
        Channel::pluginCreator = savedCreator;
        StripFixture::TearDown();
    }

    // Makes a hosted effect around a fake instance whose state is plain text. The text goes in as
    // the Base64 of its UTF-8 bytes, and stateOf reads it back as text for comparison.
    static std::unique_ptr<HostedPluginEffect> fake (int code, const juce::String& state)
    {
        auto e = std::make_unique<HostedPluginEffect> (std::make_unique<fakeplugins::FakeInstance> (fakeplugins::Script::parse ("fake:Fake")),
                                                       code, false);
        e->setStateString (juce::MemoryBlock (state.toRawUTF8(), state.getNumBytesAsUTF8()).toBase64Encoding());
        return e;
    }

    // An empty slot, or one whose effect is not a hosted plug-in, gives "(none)", because the cast
    // yields null for both. A hosted effect in the slot must have been built by fake, as the
    // instance is read as a FakeInstance.
    static juce::String stateOf (ChannelStrip& s, int k)
    {
        auto* hosted = dynamic_cast<HostedPluginEffect*> (s.channel().effects()[(size_t) k].get());
        return hosted == nullptr ? juce::String ("(none)") : dynamic_cast<fakeplugins::FakeInstance*> (hosted->instance.get())->state;
    }

    std::vector<juce::String> presetItems (ChannelStrip& s)
    {
        std::vector<juce::String> items;
        for (int i = 0; i < StripInternals::of (s).presetBox.getNumItems(); ++i)
            items.push_back (StripInternals::of (s).presetBox.getItemText (i));
        return items;
    }

    // A plug-in load that was asked for. Calling done delivers the effect but does not take the
    // entry out of the list, so after several loads the newest is at the back.
    struct Pending
    {
        int code;
        std::function<void (std::unique_ptr<InsertEffect>, juce::String)> done;
    };
    std::vector<Pending> pending;
    decltype (Channel::pluginCreator) savedCreator;
    testkit::TempDataFolder temp;
};
} // namespace

TEST_F (Sections, aFaderPasteReachesTheSelectedStripsAndOnlyTheirFaders)
{
    std::array<ChannelStrip*, 3> row {};
    juce::Component parent;
    placeRowOfThree (parent, row, RowPlacement::offDesktop);
    auto& source = make (ChannelStrip::Audio, 9);
    ChannelModelTestAccess::setFader (source.channel().model(), -10.0);
    StripInternals::of (source).faderSection.setPan (40.0f);
    StripClipboard::copySectionSettings (source, 0);
    EXPECT_EQ (announced().back(), "Fader copied");

    // A pan unlike the source's 40 shows whether a fader paste carries the pan along too.
    StripInternals::of (*row[1]).faderSection.setPan (-20.0f);
    row[1]->setSelected (true);
    row[2]->setSelected (true);
    // The target is part of the selection, so row[2] is pasted as well, while row[0], not
    // selected, stays at 0.
    StripClipboard::pasteSectionSettings (*row[1], 0);
    EXPECT_EQ (StripControls::fader (*row[1]).getValue(), -10.0);
    EXPECT_EQ (StripControls::fader (*row[2]).getValue(), -10.0);
    EXPECT_EQ (StripControls::fader (*row[0]).getValue(), 0.0);
    EXPECT_EQ (StripControls::panKnob (*row[1]).pan, -20.0f);
    // A depth other than 0 after the paste would mean that a bulk change was left open.
    EXPECT_EQ (ChannelStrip::bulkApplyDepth, 0);
    EXPECT_EQ (announced().back(), "Fader pasted");

    // Opened on a strip outside the selection: that strip alone.
    StripClipboard::pasteSectionSettings (*row[0], 0);
    EXPECT_EQ (StripControls::fader (*row[0]).getValue(), -10.0);

    // Sends copied, pasted into the Insert section: nothing at all.
    StripClipboard::copySectionSettings (source, 3);
    const auto said = announced().size();
    // The value -1 differs from the -10 pasted earlier, so any stray write would show. The
    // unchanged number of announcements proves that a paste into the wrong section is silent as
    // well.
    ChannelModelTestAccess::setFader (row[0]->channel().model(), -1.0);
    StripClipboard::pasteSectionSettings (*row[0], 4);
    EXPECT_EQ (StripControls::fader (*row[0]).getValue(), -1.0);
    EXPECT_EQ (announced().size(), said);
}

TEST_F (Sections, resetsKeepThePanModeAndGiveAMasterItsDefaultOutput)
{
    auto& s = make();
    StripInternals::of (s).faderSection.setPanMode (true);
    StripInternals::of (s).faderSection.setPan (-40.0f);
    StripInternals::of (s).faderSection.setPanWidth (30.0f);
    // Section 1 is the pan. Its reset takes the position from -40 to 0 and the width from 30 to
    // 100, but the mode is kept, so the knob still works in width mode.
    StripClipboard::resetSectionSettings (s, 1);
    EXPECT_TRUE (StripControls::panKnob (s).widthMode);
    EXPECT_EQ (StripControls::panKnob (s).pan, 0.0f);
    EXPECT_EQ (StripControls::panKnob (s).width, 100.0f);
    EXPECT_EQ (announced().back(), "Pan reset");

    auto& master = make (ChannelStrip::Master, 1);
    master.refreshRoutingChoices (-1, 12, false);
    master.channel().editIoExtras ([] (ChannelModel::IoExtras& x)
                                   { x.outputExtra[0] = 13; });
    // Section 2 holds the output. The default depends on the strip's type: the Master returns to
    // id 10, the Audio strip further down to id 1. The extra output set to 13 above is cleared by
    // the same reset.
    StripClipboard::resetSectionSettings (master, 2);
    EXPECT_EQ (StripControls::outputBox (master).getSelectedId(), 10);
    EXPECT_EQ (master.channel().settings().outputExtra[0], 0);
    s.refreshRoutingChoices (-1, 12, false);
    StripClipboard::resetSectionSettings (s, 2);
    EXPECT_EQ (StripControls::outputBox (s).getSelectedId(), 1);
}

TEST_F (Sections, anInsertCopyCarriesAPluginsFullState)
{
    auto& source = make();
    const int code = 0x40000999;
    StripInternals::of (source).insertsSection.ensureInsertSlotItem (0, code, "Fake");
    StripInternals::of (source).insertsSection.setInsertSlotChoice (0, code, false);
    // The slot's item, choice and effect are put in by hand, so the strip holds a ready plug-in
    // without asking the creator. The check for an empty queue below covers this step too.
    source.channel().setInsertEffect (0, fake (code, "tone"));
    capturePluginStateInFull = false; // as while undo snapshots are taken
    // Although the flag is off, the copy must carry the plug-in's whole state, and it must leave
    // the flag as it found it.
    StripClipboard::copySectionSettings (source, 4);
    EXPECT_FALSE (capturePluginStateInFull);
    EXPECT_FALSE (ChannelClipboard::sectionClipboard["insertPluginState"][0].toString().startsWith ("#ps:"));

    // This strip already has the same plug-in in the slot, so the paste can hand over the state
    // without a load.
    auto& holding = make (ChannelStrip::Audio, 2);
    StripInternals::of (holding).insertsSection.ensureInsertSlotItem (0, code, "Fake");
    StripInternals::of (holding).insertsSection.setInsertSlotChoice (0, code, false);
    holding.channel().setInsertEffect (0, fake (code, "other"));
    StripClipboard::pasteSectionSettings (holding, 4);
    EXPECT_EQ (stateOf (holding, 0), "tone"); // given at once
    EXPECT_TRUE (pending.empty());

    // Here the slot is empty, so the paste has to ask for the plug-in and keep the copied state
    // until it arrives. The plug-in comes with "initial" and must end with "tone".
    auto& loading = make (ChannelStrip::Audio, 3);
    StripClipboard::pasteSectionSettings (loading, 4);
    ASSERT_EQ (pending.size(), 1u);
    pending[0].done (fake (code, "initial"), {});
    EXPECT_EQ (stateOf (loading, 0), "tone");
}

TEST_F (Sections, channelPasteKeepsTheTargetsIdentityAndTakesTheRest)
{
    auto& source = make (ChannelStrip::Audio, 1);
    source.setChannelName ("Lead");
    source.channel().setIdentityField (&ChannelModel::Identity::colour, 0xff336699);
    ChannelModelTestAccess::setFader (source.channel().model(), -12.0);
    source.channel().setLink (&ChannelModel::Links::stackOf, 3);
    // The mask has one bit for each part of a channel, and 63 sets all six. The 62 used further
    // down clears only the lowest bit, the name part.
    StripSelection::copyToClipboard (source, 63);
    EXPECT_TRUE (ChannelClipboard::clipboardHoldsChannel);

    // The target has a name, a group and VCA links that the paste must not touch. Its stackOf has
    // to stay 0 although the source's is 3, since links belong to the channel and not to its
    // settings.
    auto& vca = make (ChannelStrip::Aux, 1);
    vca.setChannelName ("VCA 1");
    vca.channel().setLink (&ChannelModel::Links::vcaHead, true);
    vca.channel().setLink (&ChannelModel::Links::vcaNum, 2);
    vca.channel().setIdentityField (&ChannelModel::Identity::group, 5);
    StripClipboard::pasteChannel (vca);
    EXPECT_EQ (vca.channel().identity().name, "VCA 1");
    EXPECT_TRUE (vca.channel().links().vcaHead);
    EXPECT_EQ (vca.channel().links().vcaNum, 2);
    EXPECT_EQ (vca.channel().identity().group, 5);
    EXPECT_EQ (vca.channel().links().stackOf, 0);
    EXPECT_EQ (StripControls::fader (vca).getValue(), -12.0);
    // Colour is stored in the identity beside name and group, yet a full copy does carry it over.
    EXPECT_EQ (vca.channel().identity().colour, 0xff336699u);

    // A copy without the name part keeps the target's colour too.
    StripSelection::copyToClipboard (source, 62);
    auto& other = make (ChannelStrip::Audio, 2);
    other.channel().setIdentityField (&ChannelModel::Identity::colour, 0xff010203);
    StripClipboard::pasteChannel (other);
    EXPECT_EQ (other.channel().identity().colour, 0xff010203u);
    EXPECT_EQ (StripControls::fader (other).getValue(), -12.0);
}

//==================================================================================================
TEST_F (Sections, thePresetListSortsByteWiseAfterDefault)
{
    auto& audio = make();
    StripInternals::of (audio).presets.refreshPresetList ({});
    // With no preset files there is still one entry, the built-in "Default" with id 1.
    EXPECT_EQ (presetItems (audio), (std::vector<juce::String> { "Default" }));
    EXPECT_EQ (StripInternals::of (audio).presetBox.getSelectedId(), 1);

    StripInternals::of (audio).inputSection.setInputGain (-3.0f);
    StripInternals::of (audio).presets.loadPresetFile ("Default");
    EXPECT_EQ (StripControls::inputBox (audio).getSelectedId(), 1);
    auto& aux = make (ChannelStrip::Aux, 1);
    // The built-in default follows the strip's type: its input is id 1 on an Audio strip and id 17
    // on an Aux.
    StripInternals::of (aux).presets.loadPresetFile ("Default");
    EXPECT_EQ (StripControls::inputBox (aux).getSelectedId(), 17);

    const auto folder = StripPresets::presetFolder (false);
    // Written out of order on purpose. Comparing bytes puts "Z" (0x5A) before "a" (0x61), where an
    // order that ignores case would put it last.
    for (auto* n : { "b", "Z", "a" })
        ASSERT_TRUE (writePlistFile (folder.getChildFile (juce::String (n) + ".plist"), ChannelSettings::write ({})));
    // A folder whose name ends in .plist is no preset and must not be listed.
    folder.getChildFile ("sub.plist").createDirectory();
    StripInternals::of (audio).presets.refreshPresetList ("a");
    EXPECT_EQ (presetItems (audio), (std::vector<juce::String> { "Default", "Z", "a", "b" }));
    EXPECT_EQ (StripInternals::of (audio).presetBox.getText(), "a");

    ChannelSettings fromFile;
    fromFile.fader = -20.0;
    // A file named Default adds no second entry. It stands behind the existing one, which keeps id
    // 1, and loading it now gives the file's fader of -20 instead of the built-in values.
    ASSERT_TRUE (writePlistFile (folder.getChildFile ("Default.plist"), ChannelSettings::write (fromFile)));
    StripInternals::of (audio).presets.refreshPresetList ({});
    EXPECT_EQ (presetItems (audio), (std::vector<juce::String> { "Default", "Z", "a", "b" }));
    EXPECT_EQ (StripInternals::of (audio).presetBox.getItemId (0), 1);
    StripInternals::of (audio).presets.loadPresetFile ("Default");
    EXPECT_EQ (StripControls::fader (audio).getValue(), -20.0);

    // Stepping wraps both ways.
    StripInternals::of (audio).presets.refreshPresetList ("b");
    // "b" is the last entry, so one step forward lands on "Default", and one step back from there
    // returns to "b".
    audio.selectAdjacentPreset (1);
    EXPECT_EQ (StripInternals::of (audio).presetBox.getText(), "Default");
    audio.selectAdjacentPreset (-1);
    EXPECT_EQ (StripInternals::of (audio).presetBox.getText(), "b");
}

TEST_F (Sections, anInsertOnlyPresetChangesOnlyTheInserts)
{
    auto& s = make();
    ChannelModelTestAccess::setFader (s.channel().model(), -6.0);
    ChannelSettings inserts;
    inserts.insertId[0] = 4;
    s.applySettings (inserts);
    // Set again because applySettings takes a whole settings object, fader included. The fader
    // must be away from its default when the preset is saved.
    ChannelModelTestAccess::setFader (s.channel().model(), -6.0);
    // Bit 3 of the parts mask is the inserts. A save puts the mask back to 63, so the choice holds
    // for one save only and the next preset is complete again.
    StripInternals::of (s).presets.presetPartsMask = 1 << 3;
    ASSERT_TRUE (StripInternals::of (s).presets.savePresetFile ("Comp/Only?"));
    EXPECT_EQ (StripInternals::of (s).presets.presetPartsMask, 63);
    // The slash and the question mark are not allowed in file names, so the preset is stored as
    // "CompOnly.plist", and the box shows that shortened name rather than the one typed.
    const auto file = StripPresets::presetFolder (false).getChildFile (juce::File::createLegalFileName ("Comp/Only?") + ".plist");
    const auto saved = readPlistFile (file);
    ASSERT_TRUE (saved.isObject());
    EXPECT_TRUE ((bool) saved["partial"]);
    EXPECT_TRUE (saved.getDynamicObject()->hasProperty ("insertId"));
    // These keys come from the other parts. They have to be absent, not written with defaults, so
    // that loading leaves those parts of the strip alone.
    for (auto* key : { "fader", "panValue", "hpf", "outputId", "sendId", "meterSrc" })
        EXPECT_FALSE (saved.getDynamicObject()->hasProperty (key)) << key;
    EXPECT_EQ (StripInternals::of (s).presetBox.getText(), file.getFileNameWithoutExtension());

    auto& target = make (ChannelStrip::Audio, 2);
    // Neither -30 nor the pan of 25 is a default, so a load that filled in the missing keys would
    // be noticed.
    ChannelModelTestAccess::setFader (target.channel().model(), -30.0);
    StripInternals::of (target).faderSection.setPan (25.0f);
    StripInternals::of (target).presets.loadPresetFile (file.getFileNameWithoutExtension());
    EXPECT_EQ (StripControls::insertBox (target, 0).getSelectedId(), 4);
    // The effect itself exists at once, not just the choice in the box, and no queued load had to
    // be answered for it.
    EXPECT_NE (target.channel().effects()[0], nullptr);
    EXPECT_EQ (StripControls::fader (target).getValue(), -30.0);
    EXPECT_EQ (StripControls::panKnob (target).pan, 25.0f);

    // Python's plistlib reads the saved file with the settings object's types.
    StripInternals::of (s).presets.presetPartsMask = 63;
    ASSERT_TRUE (StripInternals::of (s).presets.savePresetFile ("Full"));
    const auto full = StripPresets::presetFolder (false).getChildFile ("Full.plist");
    // Where python3 is not installed this check is skipped and the test still passes.
    if (std::system ("command -v python3 > /dev/null 2>&1") == 0)
    {
        // plistlib turns integer, real and true or false elements into int, float and bool. The
        // script compares exact types because a Python bool also counts as an int. A fader written
        // as an integer for being a whole number would fail an assert, and the exit code would not
        // be 0.
        const auto command = "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb'));"
                             " assert type(d['inputId']) is int and type(d['fader']) is float and type(d['phase']) is bool;"
                             " assert type(d['hpfSc']['src']) is int and type(d['hpfSc']['range']) is float;"
                             " assert all(type(v) is bool for v in d['insertBypassed']) and type(d['insertParams'][0][0]) is float\" '"
                             + full.getFullPathName() + "'";
        EXPECT_EQ (std::system (command.toRawUTF8()), 0);
    }
}

TEST_F (Sections, aBadPresetFileChangesNothingAndAFailedSaveSaysSo)
{
    auto& s = make();
    const auto folder = StripPresets::presetFolder (false);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // The first file breaks off before its closing tags and cannot be parsed. The second is well
    // formed, but holds numbers that are not finite.
    folder.getChildFile ("Broken.plist").replaceWithText ("<plist><dict><key>fader</key><real>-50");
    folder.getChildFile ("Nan.plist").replaceWithText ("<plist><dict><key>fader</key><real>nan</real><key>faderMin</key><real>-96</real>"
                                                       "<key>panValue</key><real>inf</real></dict></plist>");
    ChannelModelTestAccess::setFader (s.channel().model(), -2.0);
    StripInternals::of (s).faderSection.setPan (10.0f);
    StripInternals::of (s).presets.loadPresetFile ("Broken");
    // A file that cannot be read is dropped as a whole: not even the -50 before the break reaches
    // the fader.
    EXPECT_EQ (StripControls::fader (s).getValue(), -2.0);
    StripInternals::of (s).presets.loadPresetFile ("Nan");
    EXPECT_EQ (StripControls::fader (s).getValue(), 0.0); // a complete preset: the number that is not finite reads as the default
    EXPECT_EQ (StripControls::panKnob (s).pan, 0.0f);
    StripInternals::of (s).presets.loadPresetFile ("Missing");
    EXPECT_EQ (StripControls::fader (s).getValue(), 0.0);

    // Regression: a failed save looked like a success.
    StripInternals::of (s).presets.refreshPresetList ({});
    const auto itemsBefore = presetItems (s);
    // (A folder in the file's place makes the write fail even for root, whom a read-only
    // folder does not stop.)
    ASSERT_TRUE (folder.getChildFile ("New.plist").getChildFile ("inside").createDirectory().wasOk());
    // A failed save returns false, gives one warning and does not add the name to the list. The
    // folder that stood in the way is left as it was.
    EXPECT_FALSE (StripInternals::of (s).presets.savePresetFile ("New"));
    ASSERT_EQ (warnings.size(), 1u);
    EXPECT_EQ (warnings[0], "Preset: Could not save the preset.");
    EXPECT_EQ (presetItems (s), itemsBefore);
    EXPECT_TRUE (folder.getChildFile ("New.plist").isDirectory());
}

TEST_F (Sections, aStripSavedCopiedPastedResetAndRestoredEndsAsItWas)
{
    auto& s = make();
    // Values away from the defaults in several sections, so that the resets have something to undo
    // and a part lost on the way back would show.
    ChannelSettings start;
    start.fader = -8.5;
    start.panMode = 1;
    start.panValue = 30.0;
    start.panWidth = 50.0;
    start.hpf = 150.0;
    start.hpfSc = { 5002, 25.0, 2.0, -30.0, 12.0, 500.0 };
    start.insertId[0] = 4;
    start.sendId[1] = 3;
    start.sendLevel[1] = -9.0;
    s.applySettings (start);
    const int code = 0x40000321;
    StripInternals::of (s).insertsSection.ensureInsertSlotItem (1, code, "Fake");
    StripInternals::of (s).insertsSection.setInsertSlotChoice (1, code, false);
    // Slot 1 holds a hosted plug-in while slot 0 holds a built-in insert, so both kinds make each
    // round trip.
    s.channel().setInsertEffect (1, fake (code, "plugged"));
    // The document and the reference settings must be taken now, before the first reset. The
    // document is used only in the last round.
    const auto document = s.channel().writeIdentity();
    const auto before = s.channel().captureSettings();

    ASSERT_TRUE (StripInternals::of (s).presets.savePresetFile ("Mine"));
    // Copied before the resets, so the clipboard has to survive them and the preset load as well.
    StripSelection::copyToClipboard (s, 63);
    for (int section = 0; section <= 6; ++section)
        StripClipboard::resetSectionSettings (s, section);
    // Without this check the comparisons below would also pass if the resets did nothing.
    EXPECT_FALSE (s.channel().captureSettings() == before);

    StripInternals::of (s).presets.loadPresetFile ("Mine");
    ASSERT_EQ (pending.size(), 1u); // the reset emptied the plug-in slot: the preset loads it again
    // The plug-in arrives with "initial", and the state kept from the preset has to replace it.
    pending[0].done (fake (code, "initial"), {});
    EXPECT_TRUE (s.channel().captureSettings() == before);
    EXPECT_EQ (stateOf (s, 1), "plugged");

    for (int section = 0; section <= 6; ++section)
        StripClipboard::resetSectionSettings (s, section);
    StripClipboard::pasteChannel (s);
    // Answered requests stay in the list, so the newest one is at the back and index 0 would
    // answer the preset's load a second time.
    pending.back().done (fake (code, "initial"), {});
    EXPECT_TRUE (s.channel().captureSettings() == before);
    EXPECT_EQ (stateOf (s, 1), "plugged");

    // Clearing the inserts alone is enough here: with the slot empty, restoreState has to ask for
    // the plug-in again and give it the state stored in the document.
    StripClipboard::resetSectionSettings (s, 4);
    s.restoreState (document);
    pending.back().done (fake (code, "initial"), {});
    EXPECT_TRUE (s.channel().captureSettings() == before);
    EXPECT_EQ (stateOf (s, 1), "plugged");
}
