// The factory content a first run installs is what the program reads: every
// factory channel preset changes a strip of the kind it is made for, and the
// scenes of the default project give different mixes.

#include "common/base/DataFolders.h"
#include "common/base/DefaultsInstaller.h"
#include "document/plist/Plist.h"
#include "mainwindow/MainComponent.h"
#include "mixer/ChannelSettings.h"
#include "tests/support/TempDataFolder.h"
#include "ui/strip/StripInternals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
// Each test gets a fresh data folder with the factory defaults installed before its body runs. The
// main component is left empty here, so a test builds it itself once it has checked the installed
// files.
struct FactoryContent : ::testing::Test
{
    void SetUp() override
    {
        // Set before a test builds the main component. The last argument, 1, replaces a value
        // already in the environment.
        setenv ("ZANTU_AUDIO_DEVICES", "offline", 1);
        home = std::make_unique<testkit::TempDataFolder>();
        // This global outlives a test, so it is cleared before the install. The path a test then
        // finds in it was not left by an earlier one.
        defaultProjectFile = juce::File();
        installDefaultsAndPresets (folders());
    }

    void TearDown() override
    {
        // The reverse of SetUp: the component goes first, while the folder its project was opened
        // from still exists.
        main.reset();
        defaultProjectFile = juce::File();
        home.reset();
        unsetenv ("ZANTU_AUDIO_DEVICES");
    }

    static DataFolders folders() { return makeDataFolders(); }

    // The first match in mixer order, or null when the mixer has no strip of that type. Needs main
    // to be built already.
    ChannelStrip* firstStripOf (ChannelStrip::ChannelType type) const
    {
        for (auto* s : main->mixer.strips)
            if (s->channel().identity().type == type)
                return s;
        return nullptr;
    }

    // Declared before main, so plain member destruction would also drop main first.
    std::unique_ptr<testkit::TempDataFolder> home;
    std::unique_ptr<MainComponent> main;
};
} // namespace

TEST_F (FactoryContent, everyFactoryChannelPresetSetsTheFaderPanAndInsertsItHolds)
{
    // Voice and music presets are for Audio strips, effect returns for Aux, buses for Group.
    const std::pair<const char*, ChannelStrip::ChannelType> presets[] = {
        { "14 - Delay", ChannelStrip::Aux },
        { "Chat", ChannelStrip::Audio },
        { "Chorus", ChannelStrip::Aux },
        { "Delay", ChannelStrip::Aux },
        { "Guest", ChannelStrip::Audio },
        { "Harmonizer", ChannelStrip::Aux },
        { "Master", ChannelStrip::Master },
        { "Music", ChannelStrip::Audio },
        { "Reverb", ChannelStrip::Aux },
        { "Sample Pad", ChannelStrip::Audio },
        { "Stream Group", ChannelStrip::Group },
        { "Stream-2", ChannelStrip::Group },
        { "TTS", ChannelStrip::Audio },
        { "Vocal Reverb", ChannelStrip::Aux },
        { "Vocal", ChannelStrip::Audio },
    };
    main = std::make_unique<MainComponent>();
    const auto folder = StripPresets::presetFolder (false);

    for (auto [name, type] : presets)
    {
        SCOPED_TRACE (name);
        const auto file = folder.getChildFile (juce::String (name) + ".plist");
        ASSERT_TRUE (file.existsAsFile()) << "installed into the channel preset folder";
        // The file is read here on its own, apart from the strip's loading, and gives the expected
        // values for everything below.
        const auto written = ChannelSettings::read (readPlistFile (file));
        // Ids of 0 and 1 count as an empty slot in the loop below. Without this check a preset
        // with no effects would pass by comparing nothing but empty slots.
        ASSERT_GE (written.insertId[0], 2) << "the file names an effect in its first insert slot";

        auto* strip = firstStripOf (type);
        ASSERT_NE (strip, nullptr);
        // Presets of one type share a strip: "Chat", "Guest" and "Music" all land on the first
        // Audio strip. Loading "Default" in between keeps one preset's result from being taken for
        // the next one's. The routing to compare with is captured after it.
        ASSERT_TRUE (StripInternals::of (*strip).presets.loadPresetFile ("Default"));
        const auto before = strip->channel().captureSettings();
        ASSERT_TRUE (StripInternals::of (*strip).presets.loadPresetFile (name));
        const auto after = strip->channel().captureSettings();

        EXPECT_EQ (after.fader, written.fader);
        EXPECT_EQ (after.panValue, written.panValue);
        // Compared with the strip's earlier state and not with the file, as the ids in the file
        // must not reach the strip.
        EXPECT_EQ (after.inputId, before.inputId) << "a factory preset keeps the strip's routing";
        EXPECT_EQ (after.outputId, before.outputId);
        for (int k = 0; k < ChannelSettings::numShownSlots; ++k)
        {
            const auto slot = (size_t) k;
            auto* effect = strip->channel().effects()[slot].get();
            if (written.insertId[slot] <= 1)
            {
                EXPECT_EQ (effect, nullptr) << "slot " << k;
                // An empty slot has no effect object, so the type, name and parameter checks are
                // left out.
                continue;
            }
            // Fatal, because the lines below use the pointer. It ends the whole test, so later
            // presets are not tried.
            ASSERT_NE (effect, nullptr) << "slot " << k;
            EXPECT_EQ (effect->typeCode(), written.insertId[slot]) << "slot " << k;
            EXPECT_EQ (strip->channel().engine().inserts[slot].load(), effect) << "slot " << k << " runs on the engine";
            EXPECT_EQ (effect->presetName, written.insertPresetName[slot]) << "slot " << k;
            const auto& values = written.insertParams[slot];
            // The sizes must agree first, as the loop indexes the stored values up to the effect's
            // own parameter count.
            ASSERT_EQ ((int) values.size(), effect->numParams()) << "slot " << k;
            // The tolerance is 0.001 for values up to 1 in size and a thousandth of the value
            // above that: a stored 0.2 allows 0.001, a stored 440 allows 0.44.
            for (int p = 0; p < effect->numParams(); ++p)
                EXPECT_NEAR (effect->getParam (p), values[(size_t) p], 1.0e-3 * std::max (1.0, std::abs (values[(size_t) p])))
                    << "slot " << k << " parameter " << p;
        }
    }
}

TEST_F (FactoryContent, theDefaultProjectOpensAtStartAndItsScenesGiveDifferentMixes)
{
    ASSERT_TRUE (defaultProjectFile.existsAsFile());
    main = std::make_unique<MainComponent>();
    EXPECT_EQ (main->document->currentFile, defaultProjectFile) << "a first start opens the default project";
    // Fatal, as scenes 1 and 2 are indexed next.
    ASSERT_EQ (main->sceneDocument->scenes.size(), 3u);
    EXPECT_EQ (main->sceneDocument->scenes[1].name, "Talk");
    EXPECT_EQ (main->sceneDocument->scenes[2].name, "Music");

    // One level per strip in mixer order, so the same index means the same strip in two results.
    // The values are copied, so a later recall does not change an earlier result.
    auto faders = [this]
    {
        std::vector<double> levels;
        for (auto* s : main->mixer.strips)
            levels.push_back (s->channel().captureSettings().fader);
        return levels;
    };
    auto names = [this]
    {
        juce::StringArray list;
        for (auto* s : main->mixer.strips)
            list.add (s->channel().identity().name);
        return list;
    };
    // Taken before the first recall, to be compared after two of them.
    const auto defaultNames = names();
    ASSERT_EQ (main->mixer.strips.size(), 8);

    main->sceneDocument->recallScene (1);
    const auto talk = faders();
    main->sceneDocument->recallScene (2);
    const auto music = faders();
    ASSERT_EQ (talk.size(), 8u);
    ASSERT_EQ (music.size(), 8u);
    // Only the order of the levels is checked, so the scenes can be rebalanced as long as strip 0
    // stays louder in Talk and strip 2 louder in Music.
    EXPECT_GT (talk[0], music[0]) << "the voice is forward in Talk";
    EXPECT_LT (talk[2], music[2]) << "the music is up in Music";
    EXPECT_EQ (names(), defaultNames) << "a recall keeps the default channels";

    // Recalled last, after the other scenes have moved the faders, so the zeros must come from the
    // recall and not from the opening state. Scene indices count from 0.
    main->sceneDocument->recallScene (0);
    EXPECT_EQ (faders(), std::vector<double> (8, 0.0)) << "Scene 1 is the flat mix";
}
