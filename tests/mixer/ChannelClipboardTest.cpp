// The channel clipboards on channels with no view: a section's copy carries its
// keys alone, a paste or reset gives the target its own settings with that
// section changed, and a pasted channel keeps the target's identity and links.

#include "mixer/ChannelClipboard.h"
#include "mixer/Channel.h"
#include "mixer/ChannelDefaults.h"
#include "tests/mixer/ChannelModelTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The numbers are the clipboard's own section indexes, so they must match the rows of the key
// table in eachSectionCarriesTheKeysItAlwaysCarried, where filters come seventh and so have index
// 6.
constexpr int faderSection = 0, panSection = 1, outputSection = 2, filterSection = 6;

/** A channel of the type with the fader, pan, output and high-pass moved off their defaults. */
void moveOffDefaults (Channel& channel, double faderDb, double pan, int panMode, int outputId, double hpfHz)
{
    // The edit is made on a copy of all the settings and the whole copy is written back, so a
    // field not named here keeps the value the channel already had.
    auto s = channel.settings();
    s.fader = faderDb;
    s.panValue = pan;
    s.panMode = panMode;
    s.outputId = outputId;
    s.hpf = hpfHz;
    ChannelModelTestAccess::setSettings (channel.model(), s);
}

// The clipboards are static and outlive a test, so they are cleared on both sides of each one.
// GoogleTest builds the two channels before it calls SetUp, so it is the previous TearDown that
// guarantees they are constructed with the usual master output.
struct Clipboards : ::testing::Test
{
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        ChannelClipboard::sectionClipboard = juce::var();
        // -1 matches no section, whereas 0 would name the fader.
        ChannelClipboard::sectionClipboardSection = -1;
        ChannelClipboard::channelClipboard = juce::var();
        ChannelClipboard::channelClipboardType = 0;
        ChannelClipboard::clipboardHoldsChannel = false;
        // This is a global outside the clipboard. The reset test changes it, and without this line
        // its 12 would reach later tests.
        defaultMasterOut = 10;
    }

    Channel source { ChannelTypes::Audio, 1 }, target { ChannelTypes::Audio, 2 };
};
} // namespace

TEST_F (Clipboards, aPastedSectionChangesThatSectionOfTheTargetAlone)
{
    // The two channels differ in fader, pan, output and high-pass, so each value in a result shows
    // which channel it came from. The pan mode is 0 on both and is not checked here.
    moveOffDefaults (source, -6.5, 30.0, 0, 12, 80.0);
    moveOffDefaults (target, 3.0, -40.0, 0, 14, 120.0);

    // The values expected of the whole result: the copied section's from the source, the other
    // three from the target.
    struct Case
    {
        int section;
        double fader, pan;
        int output;
        double hpf;
    };
    const Case cases[] = {
        { faderSection, -6.5, -40.0, 14, 120.0 },
        { panSection, 3.0, 30.0, 14, 120.0 },
        { outputSection, 3.0, -40.0, 12, 120.0 },
        { filterSection, 3.0, -40.0, 14, 80.0 },
    };
    for (const auto& c : cases)
    {
        // Each copy replaces the one before. pastedSection returns settings and leaves the target
        // as it is: the pan case expects the target's fader of 3.0 right after the fader case
        // produced -6.5.
        ChannelClipboard::copySection (source, c.section);
        // The section asked for has to differ from the one copied, so the fader case asks for pan
        // and the other cases ask for the fader. The answer is an empty optional, not the target's
        // unchanged settings.
        EXPECT_FALSE (ChannelClipboard::pastedSection (target, c.section == faderSection ? panSection : faderSection).has_value())
            << "another section's paste, after a copy of section " << c.section;
        const auto pasted = ChannelClipboard::pastedSection (target, c.section);
        // This has to stop the test, because the lines below dereference the optional.
        ASSERT_TRUE (pasted.has_value()) << "section " << c.section;
        EXPECT_DOUBLE_EQ (pasted->fader, c.fader) << "section " << c.section;
        EXPECT_DOUBLE_EQ (pasted->panValue, c.pan) << "section " << c.section;
        EXPECT_EQ (pasted->outputId, c.output) << "section " << c.section;
        EXPECT_DOUBLE_EQ (pasted->hpf, c.hpf) << "section " << c.section;
    }
}

TEST_F (Clipboards, aSectionResetGivesTheDefaultsWithTheMastersOutputAndKeepsThePanMode)
{
    // 12 differs both from the fixture's 10 and from the 14 the channels are moved to, so a 12 in
    // a result can only come from reading this global at the time of the reset.
    defaultMasterOut = 12;
    Channel master { ChannelTypes::Master, 1 };
    moveOffDefaults (master, -3.0, 20.0, 1, 14, 90.0);
    moveOffDefaults (target, -3.0, 20.0, 1, 14, 90.0);

    // Both channels start on output 14. The master goes to defaultMasterOut and the audio channel
    // to 1, so the reset depends on the channel's type.
    EXPECT_EQ (ChannelClipboard::resetSection (master, outputSection).outputId, 12);
    EXPECT_EQ (ChannelClipboard::resetSection (target, outputSection).outputId, 1);

    const auto pan = ChannelClipboard::resetSection (target, panSection);
    EXPECT_DOUBLE_EQ (pan.panValue, 0.0);
    EXPECT_EQ (pan.panMode, 1) << "a pan reset keeps the pan mode";
    EXPECT_DOUBLE_EQ (pan.fader, -3.0) << "a pan reset leaves the fader";

    // The output is still 14 although resetSection gave 12 for this master above: a reset returns
    // changed settings and does not store them in the channel.
    const auto fader = ChannelClipboard::resetSection (master, faderSection);
    EXPECT_DOUBLE_EQ (fader.fader, 0.0);
    EXPECT_EQ (fader.outputId, 14) << "a fader reset leaves the output";

    // The reset of a whole channel needs only a type, no channel, and follows defaultMasterOut in
    // the same way as the section reset.
    const auto channel = ChannelDefaults::channelResetSettings (ChannelTypes::Master);
    EXPECT_EQ (channel.outputId, 12);
    EXPECT_EQ (channel.inputId, 17);
    EXPECT_EQ (ChannelDefaults::channelResetSettings (ChannelTypes::Audio).inputId, 1);
    EXPECT_EQ (ChannelDefaults::channelResetSettings (ChannelTypes::Audio).outputId, 1);
}

TEST_F (Clipboards, aPastedChannelKeepsTheTargetsGroupNameAndLinks)
{
    // This check must come before copyChannel, while the clipboard is still void. The result is
    // then a var that holds no object.
    EXPECT_EQ (ChannelClipboard::channelPaste (target).getDynamicObject(), nullptr) << "an empty clipboard pastes nothing";

    // Group and link are given different values on the two channels, 2 against 5 and 3 against 1,
    // so the result shows whose were kept.
    source.setIdentityField (&ChannelModel::Identity::name, juce::String ("Lead"));
    source.setIdentityField (&ChannelModel::Identity::group, 2);
    source.setLink (&ChannelModel::Links::vcaOf, 3);
    moveOffDefaults (source, -6.5, 30.0, 0, 12, 80.0);
    target.setIdentityField (&ChannelModel::Identity::group, 5);
    target.setLink (&ChannelModel::Links::vcaOf, 1);

    // The source is written out only after its changes, since the clipboard holds what
    // writeIdentity returns at this moment. Aux is passed although the source is an Audio channel,
    // which shows that the pasted type comes from this argument.
    ChannelClipboard::copyChannel (source.writeIdentity(), ChannelTypes::Aux);
    EXPECT_TRUE (ChannelClipboard::clipboardHoldsChannel);
    EXPECT_EQ (ChannelClipboard::pastedChannelType(), ChannelTypes::Aux);

    const auto pasted = ChannelClipboard::channelPaste (target);
    ASSERT_NE (pasted.getDynamicObject(), nullptr);
    // The name is left out altogether, while the group and the link are present with the target's
    // values.
    EXPECT_FALSE (pasted.hasProperty ("name"));
    EXPECT_EQ ((int) pasted["group"], 5);
    EXPECT_EQ ((int) pasted["vcaOf"], 1);
    EXPECT_EQ ((double) pasted["settings"]["fader"], -6.5);
    // Copies of a juce::var share one reference-counted object. If the paste removed the name from
    // that shared object, "Lead" would vanish from the clipboard and a second paste would start
    // from altered data.
    EXPECT_EQ (ChannelClipboard::channelClipboard["name"].toString(), "Lead") << "the clipboard itself is left as it was";

    ChannelClipboard::channelClipboardType = 9;
    EXPECT_EQ (ChannelClipboard::pastedChannelType(), ChannelTypes::Master) << "a type out of range is held to the last";
}

TEST (ClipboardSections, eachSectionCarriesTheKeysItAlwaysCarried)
{
    // The keys of each section as they were listed by hand (the order is not kept: a section's
    // object is read by key).
    const std::vector<std::vector<const char*>> sections {
        { "fader", "faderMin" },
        { "panValue", "panWidth", "panMode" },
        { "outputId", "outputExtra" },
        { "sendId", "sendLevel", "sendPre", "sendMuted" },
        { "insertId", "insertBypassed", "insertParams", "insertNp", "insertPluginName", "insertPresetName", "insertPluginState" },
        { "inputId", "extraAppHashes", "extraInputIds", "appMono", "inputGain", "midiPort", "midiChannel", "phase" },
        { "hpf", "lpf", "hpfSc", "lpfSc" },
    };
    // The keys are taken by value because they are sorted in place. Joining them into one string
    // compares the lists whole, so a missing, extra or repeated key fails and both lists are
    // printed.
    const auto sorted = [] (std::vector<juce::String> keys)
    {
        std::sort (keys.begin(), keys.end());
        return juce::StringArray (keys.data(), (int) keys.size()).joinIntoString (" ");
    };
    // The position in the outer list is the section index, so the rows must stay in order even
    // though the keys within a row need not.
    for (size_t section = 0; section < sections.size(); ++section)
        EXPECT_EQ (sorted (ChannelClipboard::sectionKeys ((int) section)),
                   sorted (std::vector<juce::String> (sections[section].begin(), sections[section].end())))
            << "section " << section;
    // -1 is the cleared clipboard's section and 7 is the first index past the filters. Both give
    // an empty list.
    for (const int none : { -1, 7, 100 })
        EXPECT_TRUE (ChannelClipboard::sectionKeys (none).empty()) << none;
}

TEST (ChannelTypeRead, aDocumentNamesATypeAndANumberOnlyInRange)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        // These are vars so that a case can hold an int, a double or a 64-bit integer, as a parsed
        // document may.
        juce::var type, index;
        bool read;
        // Read only when the case is accepted. The zeros in the refused rows are fillers.
        int wantType, wantIndex;
    };
    // Types run from 0 to 4 and the index starts at 1; whole doubles such as 3.0 are accepted. NaN
    // and 1.0e300 have no int value, and converting them is undefined in C++, so the range must be
    // checked before any cast. 4294967296 is 2 to the power 32: cut to 32 bits it becomes 0, which
    // would pass as a valid type.
    const Case cases[] = {
        { 0, 1, true, 0, 1 },
        { 4, 7, true, 4, 7 },
        { 3.0, 2.0, true, 3, 2 },
        { 5, 1, false, 0, 0 },
        { -1, 1, false, 0, 0 },
        { 1, 0, false, 0, 0 },
        { nan, 1, false, 0, 0 },
        { 1, nan, false, 0, 0 },
        { 1.0e300, 1, false, 0, 0 },
        { 4294967296.0, 1, false, 0, 0 },
        { (juce::int64) 4294967296LL, 1, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        auto* o = new juce::DynamicObject();
        // The var takes a counted reference to the object and frees it at the end of the pass, so
        // there is no delete, and the raw pointer is usable only while the document lives.
        juce::var document (o);
        o->setProperty ("type", c.type);
        o->setProperty ("index", c.index);
        ChannelType type = ChannelTypes::Group;
        // No case holds -5, so any write to the index by a refused read would show.
        int index = -5;
        const bool read = ChannelTypes::readTypeAndIndex (document, type, index);
        EXPECT_EQ (read, c.read) << juce::JSON::toString (document, true);
        if (c.read)
        {
            EXPECT_EQ (type, c.wantType);
            EXPECT_EQ (index, c.wantIndex);
        }
        else
        {
            EXPECT_EQ (type, ChannelTypes::Group) << "a refused document leaves the outputs";
            EXPECT_EQ (index, -5);
        }
    }
    // A plain number has no properties to read, so it is refused like a bad document.
    ChannelType type {};
    int index = 0;
    EXPECT_FALSE (ChannelTypes::readTypeAndIndex (juce::var (3), type, index));
}

// Every control a section's copy carries, through the copy and paste themselves: the control's
// value moved on the source reaches the target with its own section's paste and with no other
// section's. Sections: 0 fader, 1 pan, 2 output, 3 sends, 4 inserts, 5 input, 6 filters (the
// switches, the record arm and the mono monitor are no settings, so no paste reaches them).
TEST_F (Clipboards, eachControlIsPastedWithItsOwnSectionAndWithNoOther)
{
    struct Row
    {
        const char* control;
        // The one section whose paste must carry the control, or -1 if none does.
        int section;
        void (*move) (ChannelSettings&);
        // Must be false for a channel on its defaults. Otherwise the pastes of the other sections
        // would seem to carry the control, so a new row needs a value that is not the default.
        bool (*moved) (const ChannelSettings&);
    };
    // The fractional values, such as -6.5 and 3.5, are exact in binary, so comparing with == is
    // sound. The send and insert rows use various slots, not just the first, so a copy that
    // carried slot 0 alone would fail.
    const Row rows[] = {
        { "fader", 0, [] (ChannelSettings& s)
          { s.fader = -6.5; },
          [] (const ChannelSettings& s)
          { return s.fader == -6.5; } },
        { "pan", 1, [] (ChannelSettings& s)
          { s.panValue = 30.0f; },
          [] (const ChannelSettings& s)
          { return s.panValue == 30.0f; } },
        { "pan width", 1, [] (ChannelSettings& s)
          { s.panWidth = 40.0f; },
          [] (const ChannelSettings& s)
          { return s.panWidth == 40.0f; } },
        { "pan mode", 1, [] (ChannelSettings& s)
          { s.panMode = 1; },
          [] (const ChannelSettings& s)
          { return s.panMode == 1; } },
        { "output", 2, [] (ChannelSettings& s)
          { s.outputId = 12; },
          [] (const ChannelSettings& s)
          { return s.outputId == 12; } },
        { "send", 3, [] (ChannelSettings& s)
          { s.sendId[1] = 3; },
          [] (const ChannelSettings& s)
          { return s.sendId[1] == 3; } },
        { "send level", 3, [] (ChannelSettings& s)
          { s.sendLevel[0] = -12.0f; },
          [] (const ChannelSettings& s)
          { return s.sendLevel[0] == -12.0f; } },
        { "send mute", 3, [] (ChannelSettings& s)
          { s.sendMuted[2] = true; },
          [] (const ChannelSettings& s)
          { return s.sendMuted[2]; } },
        { "send pre", 3, [] (ChannelSettings& s)
          { s.sendPre[3] = true; },
          [] (const ChannelSettings& s)
          { return s.sendPre[3]; } },
        { "insert", 4, [] (ChannelSettings& s)
          { s.insertId[2] = 4; },
          [] (const ChannelSettings& s)
          { return s.insertId[2] == 4; } },
        { "insert bypass", 4, [] (ChannelSettings& s)
          { s.insertBypassed[1] = true; },
          [] (const ChannelSettings& s)
          { return s.insertBypassed[1]; } },
        { "input gain", 5, [] (ChannelSettings& s)
          { s.inputGain = 3.5f; },
          [] (const ChannelSettings& s)
          { return s.inputGain == 3.5f; } },
        { "phase", 5, [] (ChannelSettings& s)
          { s.phase = true; },
          [] (const ChannelSettings& s)
          { return s.phase; } },
        { "input", 5, [] (ChannelSettings& s)
          { s.inputId = 5; },
          [] (const ChannelSettings& s)
          { return s.inputId == 5; } },
        { "high pass", 6, [] (ChannelSettings& s)
          { s.hpf = 120.0; },
          [] (const ChannelSettings& s)
          { return s.hpf == 120.0; } },
        { "low pass", 6, [] (ChannelSettings& s)
          { s.lpf = 9000.0; },
          [] (const ChannelSettings& s)
          { return s.lpf == 9000.0; } },
        { "high pass sidechain", 6, [] (ChannelSettings& s)
          { s.hpfSc.amount = 40.0; },
          [] (const ChannelSettings& s)
          { return s.hpfSc.amount == 40.0; } },
        { "low pass sidechain", 6, [] (ChannelSettings& s)
          { s.lpfSc.amount = -40.0; },
          [] (const ChannelSettings& s)
          { return s.lpfSc.amount == -40.0; } },
        // A preset's alone: no section carries it.
        { "meter source", -1, [] (ChannelSettings& s)
          { s.meterSrc = 0; },
          [] (const ChannelSettings& s)
          { return s.meterSrc == 0; } },
    };
    for (const auto& row : rows)
    {
        // New channels for each row, so a control moved by an earlier row cannot linger in the
        // source.
        Channel from (ChannelTypes::Audio, 1), to (ChannelTypes::Audio, 2);
        auto s = from.settings();
        row.move (s);
        ChannelModelTestAccess::setSettings (from.model(), s);
        // Checks that the model stored the value unchanged, so that a later mismatch points to the
        // copy or the paste and not to the setup.
        ASSERT_TRUE (row.moved (from.settings())) << row.control << ": the source holds the value";
        for (int section = 0; section <= 6; ++section)
        {
            ChannelClipboard::copySection (from, section);
            const auto pasted = ChannelClipboard::pastedSection (to, section);
            ASSERT_TRUE (pasted.has_value()) << row.control << ", section " << section;
            // One comparison covers both directions. For "pan width" it expects true at section 1
            // and false at the other six; for "meter source", with -1, it expects false at all
            // seven.
            EXPECT_EQ (row.moved (*pasted), section == row.section) << row.control << ", section " << section << "'s paste";
        }
    }
}
