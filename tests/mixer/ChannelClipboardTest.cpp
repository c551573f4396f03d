// The channel clipboards on channels with no view: a section's copy carries its
// keys alone, a paste or reset gives the target its own settings with that
// section changed, and a pasted channel keeps the target's identity and links.

#include "mixer/ChannelClipboard.h"
#include "mixer/Channel.h"
#include "mixer/ChannelDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int faderSection = 0, panSection = 1, outputSection = 2, filterSection = 6;

/** A channel of the type with the fader, pan, output and high-pass moved off their defaults. */
void moveOffDefaults (Channel& channel, double faderDb, double pan, int panMode, int outputId, double hpfHz)
{
    auto s = channel.settings();
    s.fader = faderDb;
    s.panValue = pan;
    s.panMode = panMode;
    s.outputId = outputId;
    s.hpf = hpfHz;
    channel.model().setSettings (s);
}

struct Clipboards : ::testing::Test
{
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        ChannelClipboard::sectionClipboard = juce::var();
        ChannelClipboard::sectionClipboardSection = -1;
        ChannelClipboard::channelClipboard = juce::var();
        ChannelClipboard::channelClipboardType = 0;
        ChannelClipboard::clipboardHoldsChannel = false;
        defaultMasterOut = 10;
    }

    Channel source { ChannelTypes::Audio, 1 }, target { ChannelTypes::Audio, 2 };
};
} // namespace

TEST_F (Clipboards, aPastedSectionChangesThatSectionOfTheTargetAlone)
{
    moveOffDefaults (source, -6.5, 30.0, 0, 12, 80.0);
    moveOffDefaults (target, 3.0, -40.0, 0, 14, 120.0);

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
        ChannelClipboard::copySection (source, c.section);
        EXPECT_FALSE (ChannelClipboard::pastedSection (target, c.section == faderSection ? panSection : faderSection).has_value())
            << "another section's paste, after a copy of section " << c.section;
        const auto pasted = ChannelClipboard::pastedSection (target, c.section);
        ASSERT_TRUE (pasted.has_value()) << "section " << c.section;
        EXPECT_DOUBLE_EQ (pasted->fader, c.fader) << "section " << c.section;
        EXPECT_DOUBLE_EQ (pasted->panValue, c.pan) << "section " << c.section;
        EXPECT_EQ (pasted->outputId, c.output) << "section " << c.section;
        EXPECT_DOUBLE_EQ (pasted->hpf, c.hpf) << "section " << c.section;
    }
}

TEST_F (Clipboards, aSectionResetGivesTheDefaultsWithTheMastersOutputAndKeepsThePanMode)
{
    defaultMasterOut = 12;
    Channel master { ChannelTypes::Master, 1 };
    moveOffDefaults (master, -3.0, 20.0, 1, 14, 90.0);
    moveOffDefaults (target, -3.0, 20.0, 1, 14, 90.0);

    EXPECT_EQ (ChannelClipboard::resetSection (master, outputSection).outputId, 12);
    EXPECT_EQ (ChannelClipboard::resetSection (target, outputSection).outputId, 1);

    const auto pan = ChannelClipboard::resetSection (target, panSection);
    EXPECT_DOUBLE_EQ (pan.panValue, 0.0);
    EXPECT_EQ (pan.panMode, 1) << "a pan reset keeps the pan mode";
    EXPECT_DOUBLE_EQ (pan.fader, -3.0) << "a pan reset leaves the fader";

    const auto fader = ChannelClipboard::resetSection (master, faderSection);
    EXPECT_DOUBLE_EQ (fader.fader, 0.0);
    EXPECT_EQ (fader.outputId, 14) << "a fader reset leaves the output";

    const auto channel = ChannelDefaults::channelResetSettings (ChannelTypes::Master);
    EXPECT_EQ (channel.outputId, 12);
    EXPECT_EQ (channel.inputId, 17);
    EXPECT_EQ (ChannelDefaults::channelResetSettings (ChannelTypes::Audio).inputId, 1);
    EXPECT_EQ (ChannelDefaults::channelResetSettings (ChannelTypes::Audio).outputId, 1);
}

TEST_F (Clipboards, aPastedChannelKeepsTheTargetsGroupNameAndLinks)
{
    EXPECT_EQ (ChannelClipboard::channelPaste (target).getDynamicObject(), nullptr) << "an empty clipboard pastes nothing";

    source.setIdentityField (&ChannelModel::Identity::name, juce::String ("Lead"));
    source.setIdentityField (&ChannelModel::Identity::group, 2);
    source.setLink (&ChannelModel::Links::vcaOf, 3);
    moveOffDefaults (source, -6.5, 30.0, 0, 12, 80.0);
    target.setIdentityField (&ChannelModel::Identity::group, 5);
    target.setLink (&ChannelModel::Links::vcaOf, 1);

    ChannelClipboard::copyChannel (source.writeIdentity(), ChannelTypes::Aux);
    EXPECT_TRUE (ChannelClipboard::clipboardHoldsChannel);
    EXPECT_EQ (ChannelClipboard::pastedChannelType(), ChannelTypes::Aux);

    const auto pasted = ChannelClipboard::channelPaste (target);
    ASSERT_NE (pasted.getDynamicObject(), nullptr);
    EXPECT_FALSE (pasted.hasProperty ("name"));
    EXPECT_EQ ((int) pasted["group"], 5);
    EXPECT_EQ ((int) pasted["vcaOf"], 1);
    EXPECT_EQ ((double) pasted["settings"]["fader"], -6.5);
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
    const auto sorted = [] (std::vector<juce::String> keys)
    {
        std::sort (keys.begin(), keys.end());
        return juce::StringArray (keys.data(), (int) keys.size()).joinIntoString (" ");
    };
    for (size_t section = 0; section < sections.size(); ++section)
        EXPECT_EQ (sorted (ChannelClipboard::sectionKeys ((int) section)),
                   sorted (std::vector<juce::String> (sections[section].begin(), sections[section].end())))
            << "section " << section;
    for (const int none : { -1, 7, 100 })
        EXPECT_TRUE (ChannelClipboard::sectionKeys (none).empty()) << none;
}

TEST (ChannelTypeRead, aDocumentNamesATypeAndANumberOnlyInRange)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        juce::var type, index;
        bool read;
        int wantType, wantIndex;
    };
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
        juce::var document (o);
        o->setProperty ("type", c.type);
        o->setProperty ("index", c.index);
        ChannelType type = ChannelTypes::Group;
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
    ChannelType type {};
    int index = 0;
    EXPECT_FALSE (ChannelTypes::readTypeAndIndex (juce::var (3), type, index));
}
