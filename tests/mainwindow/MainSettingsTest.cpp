/*
 * Checks how stored settings text becomes typed start-up values, without opening a window. Most
 * cases put raw strings into a temporary properties file or hand them straight to a parser, then
 * compare the result with defaults, limits or fallbacks. The theme and learned-key cases also
 * reach program-wide state such as bodyBg and FaderMidi::keyMap(), so they set it up and put it
 * back themselves. The last group covers lookup helpers that work on their arguments alone: dialog
 * numbers, the serial channel report and the owner of a virtual device channel.
 */
#include "mainwindow/MainSettings.h"

#include "common/base/DataFolders.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/MainRouteNames.h"
#include "mainwindow/SerialChannels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct SettingsFile
{
    // createTempFile picks an unused name without creating the file, so the settings start with no
    // keys at all.
    SettingsFile() : file (juce::File::createTempFile (".settings"), makeMainSettingsOptions()) {}
    ~SettingsFile() { file.getFile().deleteFile(); }
    juce::PropertiesFile file;
};
} // namespace

TEST (StartupSettings, anEmptyFileGivesTheDefaults)
{
    SettingsFile f;
    const auto s = readStartupSettings (f.file);
    EXPECT_TRUE (s.helpBalloons);
    EXPECT_FALSE (s.language.has_value()) << "the language chosen at the first start stays";
    EXPECT_EQ (s.menuStyle, 2);
    EXPECT_FALSE (s.channelsDocked);
    EXPECT_EQ (s.channelDockWidth, 220);
    EXPECT_EQ (s.tempoBpm, 120.0);
    EXPECT_TRUE (s.liveMode && s.karaokeLyrics && s.processing64 && s.rec32Float && s.appCaptureMute && s.namesFollowHardware);
    EXPECT_EQ (s.panLawDb, -6.0f);
    EXPECT_EQ (s.stripWidth, 100);
    EXPECT_EQ (s.defaultMasterOut, 10);
    EXPECT_FALSE (s.uiZoom.has_value());
    EXPECT_EQ (s.rightBarPage, 0);
    EXPECT_EQ (s.rightBarSplit0, 0.5f);
    EXPECT_EQ (s.meterDockHeight, 300);
    EXPECT_EQ (s.padWinScale, 1.0f);
    // Empty braces value-initialise the array, so all eight output ids must be 0, the value of an
    // unused slot.
    EXPECT_EQ (s.playerOutIds, (std::array<int, 8> {}));
    EXPECT_TRUE (s.recentFiles.isEmpty());
}

TEST (StartupSettings, storedValuesAreClampedAndNonFiniteNumbersIgnored)
{
    SettingsFile f;
    // The store keeps text, so numbers go in as strings. -1e308 is a finite double but too large
    // for a float, and it must still end at the lower gain limit instead of counting as
    // non-finite.
    for (auto [key, value] : { std::pair<const char*, const char*> { "menuStyle", "-3" }, { "stripWidth", "40" }, { "panLawDb", "-9" }, { "uiZoom", "20" }, { "rightBarSplit0", "0.02" }, { "rightBarSplit1", "1.0" }, { "rightBottomTab", "5" }, { "tempoBpm", "nan" }, { "padWinScale", "inf" }, { "channelDockWidth", "9000" }, { "meterDockHeight", "10" }, { "rightBarPage", "7" }, { "deviceOut2Gain", "20" }, { "deviceOut3Delay", "5000" }, { "deviceOut1Gain", "-1e308" }, { "safetyBlocks", "2" } })
        f.file.setValue (key, value);

    const auto s = readStartupSettings (f.file);
    EXPECT_EQ (s.menuStyle, 0);
    EXPECT_EQ (s.stripWidth, 52);
    // The result for -9 equals the default, so this line alone does not tell a clamp from a
    // fallback.
    EXPECT_EQ (s.panLawDb, -6.0f);
    EXPECT_EQ (s.uiZoom, std::optional<int> (50));
    EXPECT_FLOAT_EQ (s.rightBarSplit0, 0.1f);
    EXPECT_FLOAT_EQ (s.rightBarSplit1, 0.9f);
    EXPECT_EQ (s.rightBottomTab, 1);
    // NaN compares false with both limits, so clamping cannot repair it; the default has to take
    // its place. Infinity is treated the same way for padWinScale below.
    EXPECT_EQ (s.tempoBpm, 120.0);
    EXPECT_EQ (s.padWinScale, 1.0f);
    EXPECT_EQ (s.channelDockWidth, 600);
    EXPECT_EQ (s.meterDockHeight, 160);
    EXPECT_EQ (s.rightBarPage, 2);

    // The output number is part of the key: 2 reads deviceOut2Gain, where 20 dB comes down to 12.
    EXPECT_EQ (readDeviceOut (f.file, 2).gainDb, 12.0f);
    EXPECT_EQ (readDeviceOut (f.file, 3).delayMs, 1000.0f);
    EXPECT_EQ (readDeviceOut (f.file, 1).gainDb, -60.0f);
    // Output 4 has no stored keys and comes back as an unnamed output with no gain change and no
    // delay.
    const auto off = readDeviceOut (f.file, 4);
    EXPECT_TRUE (off.name.isEmpty());
    EXPECT_EQ (off.gainDb, 0.0f);
    EXPECT_EQ (off.delayMs, 0.0f);

    // Without a safetyMs key the time is derived from safetyBlocks: 2 gives 6 ms, and 9 ends at
    // the 24 ms limit. Once safetyMs exists it wins, which the -3 case shows by giving 0 while
    // safetyBlocks is still 9.
    EXPECT_EQ (readSafetyMs (f.file), 6.0f);
    f.file.setValue ("safetyBlocks", 9);
    EXPECT_EQ (readSafetyMs (f.file), 24.0f);
    f.file.setValue ("safetyMs", 40);
    EXPECT_EQ (readSafetyMs (f.file), 24.0f);
    f.file.setValue ("safetyMs", -3);
    EXPECT_EQ (readSafetyMs (f.file), 0.0f);

    // The lowest level is true silence, not the 0.001 that the decibel formula gives. 10 dB is
    // capped at 6 dB, since 10^(6/20) is 1.995, while -3 dB gives 10^(-3/20) = 0.708. NaN falls
    // back to unity gain.
    EXPECT_EQ (playerGainFor (-60.0), 0.0f);
    EXPECT_NEAR (playerGainFor (10.0), 1.995f, 0.001f);
    EXPECT_NEAR (playerGainFor (-3.0), 0.708f, 0.001f);
    EXPECT_EQ (playerGainFor (std::nan ("")), 1.0f);
}

TEST (StartupSettings, onlyExactlyIdSelectsIndonesian)
{
    // A stored text that is not an exact match still yields language 0, unlike a missing key,
    // which yields no language. Case and a trailing space both count as differences.
    for (auto [stored, language] : { std::pair<const char*, int> { "id", 1 }, { "ID", 0 }, { "id ", 0 }, { "en", 0 }, { "", 0 } })
    {
        SettingsFile f;
        f.file.setValue ("helpLang", stored);
        EXPECT_EQ (readStartupSettings (f.file).language, std::optional<int> (language)) << stored;
    }
}

TEST (StartupSettings, playerOutputsTakeThePositiveLeadingIntegers)
{
    // Rejected entries leave no gap: 0, x and -2 are skipped and 4005 moves up to the second slot.
    EXPECT_EQ (parsePlayerOutIds ("3005,0,x,4005,-2"), (std::array<int, 8> { 3005, 4005, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (parsePlayerOutIds ("1,2,3,4,5,6,7,8,9,10"), (std::array<int, 8> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    // Digits before other text count, so 12abc gives 12. 99999999999 does not fit an int and is
    // dropped, not wrapped to some other id.
    EXPECT_EQ (parsePlayerOutIds ("12abc, 99999999999"), (std::array<int, 8> { 12, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (parsePlayerOutIds (""), (std::array<int, 8> {}));
}

TEST (StartupSettings, theRetiredThemeIsReplacedAndRewrittenButAChangedCopyStays)
{
    // The theme colours are program-wide, so an empty set of values is applied first to be
    // independent of earlier tests.
    applyThemeLook ({});
    const auto defaultBody = (juce::uint32) defaultThemeLook().at ("bodyBg");

    const auto retired = writeThemeLook (replacedThemeLook(), {});
    // restoreThemeText does two things: it applies the colours and returns new text only when the
    // stored text has to be replaced.
    const auto rewritten = restoreThemeText (retired);
    ASSERT_TRUE (rewritten.has_value());
    EXPECT_EQ (bodyBg, defaultBody);
    ThemeValues stored;
    readThemeLook (stored, *rewritten);
    EXPECT_EQ ((juce::uint32) stored["bodyBg"], defaultBody);

    auto changed = replacedThemeLook();
    // One edited colour is enough to make the theme the user's own. The cast is needed because an
    // opaque ARGB value lies above the largest int.
    changed["bodyBg"] = (int) 0xFF112233u;
    EXPECT_FALSE (restoreThemeText (writeThemeLook (changed, {})).has_value());
    EXPECT_EQ (bodyBg, 0xFF112233u);
    // sectionBg was not edited in the copy, so this shows that the rest of the stored theme is
    // applied as well.
    EXPECT_EQ (sectionBg, 0xFFE6DCC6u);

    // Blank text brings the default colours back and asks for no rewrite, which also leaves the
    // defaults for later tests.
    EXPECT_FALSE (restoreThemeText ("  ").has_value());
    EXPECT_EQ (bodyBg, defaultBody);
}

//==================================================================================================
TEST (LearnedMaps, midiCodesAreNumbersClampedAndBarePathsMeanTheFader)
{
    // The stale entry must vanish, because a restore replaces the map and does not merge into it.
    std::map<juce::String, int> map { { "stale", 1 } };
    // Values must be JSON numbers, so "9" and true are dropped. 300 and -4 are clamped to 255 and
    // 0, and 12.9 is cut to 12.
    restoreLearnedMidiMap (map, R"({"1:2": 7, "app/sceneNext": 200, "x/y": "9", "a/b": 300, "c/d": -4, "e/f": 12.9, "g/h": true})");
    EXPECT_EQ (map, (std::map<juce::String, int> { { "1:2/fader", 7 }, { "app/sceneNext", 200 }, { "a/b", 255 }, { "c/d", 0 }, { "e/f", 12 } }));
    restoreLearnedMidiMap (map, "not json");
    EXPECT_TRUE (map.empty());
}

TEST (LearnedMaps, defaultSceneKeysFillOnlyFreeScenesAndKeys)
{
    struct Case
    {
        const char* stored;
        std::map<juce::String, juce::String> expectedExtra; // beyond the defaults that apply
        std::vector<int> scenesWithoutDefault;
    };
    // In the second case key 1 belongs to ducking, so scene 1 gets no default although it has no
    // key. In the third, scene 4 keeps F4 and key 4 stays unused.
    for (const auto& c : { Case { "", {}, {} }, Case { R"({"app/ducking": "1"})", { { "app/ducking", "1" } }, { 1 } },
                           Case { R"({"app/scene4": "F4"})", { { "app/scene4", "F4" } }, { 4 } } })
    {
        std::map<juce::String, juce::String> keys;
        restoreLearnedKeyMap (keys, c.stored);
        addDefaultSceneKeys (keys);
        auto expected = c.expectedExtra;
        // Scene 10 takes key 0, since 10 % 10 is 0.
        for (int i = 1; i <= 10; ++i)
            if (std::find (c.scenesWithoutDefault.begin(), c.scenesWithoutDefault.end(), i) == c.scenesWithoutDefault.end())
                expected["app/scene" + juce::String (i)] = juce::String (i % 10);
        EXPECT_EQ (keys, expected) << c.stored;
    }
    EXPECT_EQ (parseDisabledPorts ("hw:1,0\n\nhw:2,0\n"), (std::vector<juce::String> { "hw:1,0", "hw:2,0" }));
}

TEST (LearnedMaps, keysOfContinuousControlsMatchWithShiftAndOption)
{
    auto& keys = FaderMidi::keyMap();
    // A copy of the program-wide map, put back at the end so that later tests do not see these
    // keys.
    const auto saved = keys;
    // One key drives both a continuous control and a switch. A plain press finds both, Shift or
    // Option finds the fader alone, and Control finds neither.
    keys = { { "1:0/fader", "F" }, { "1:0/mute", "F" } };
    const auto press = [] (int mods)
    { return juce::KeyPress ('F', juce::ModifierKeys (mods), 0); };
    EXPECT_EQ (keyPressLookupNames (press (0)), (std::vector<juce::String> { "1:0/fader", "1:0/mute" }));
    EXPECT_EQ (keyPressLookupNames (press (juce::ModifierKeys::shiftModifier)), (std::vector<juce::String> { "1:0/fader" }));
    EXPECT_EQ (keyPressLookupNames (press (juce::ModifierKeys::altModifier)), (std::vector<juce::String> { "1:0/fader" }));
    EXPECT_TRUE (keyPressLookupNames (press (juce::ModifierKeys::ctrlModifier)).empty());
    keys = saved;
}

//==================================================================================================
TEST (StartupLookups, dialogNumbersReadTheLeadingNumberClamped)
{
    EXPECT_EQ (parseDialogNumber ("-100", -60.0f, 12.0f), -60.0f);
    EXPECT_EQ (parseDialogNumber ("1500", 0.0f, 1000.0f), 1000.0f);
    EXPECT_EQ (parseDialogNumber ("3.25 dB", -60.0f, 12.0f), 3.25f);
    // Text without a finite number reads as 0, not as the lower limit.
    EXPECT_EQ (parseDialogNumber ("loud", -60.0f, 12.0f), 0.0f);
    EXPECT_EQ (parseDialogNumber ("nan", -60.0f, 12.0f), 0.0f);
}

TEST (StartupLookups, serialChannelsReport)
{
    using Waves = std::vector<std::vector<SerialChannelTime>>;
    // The third value is in microseconds: 400 is shown as 0.40 ms.
    EXPECT_EQ (serialChannelsReport (Waves { { { 0, 3, 400.0f } } }), "Serial channels: 1, 0.40 ms  (Audio 3 0.40 ms)");
    // A wave counts as serial only when it holds a single channel; here two run side by side.
    EXPECT_EQ (serialChannelsReport (Waves { { { 0, 1, 40.0f }, { 2, 1, 30.0f } } }), "Serial channels: 0, 0.00 ms") << "a parallel wave";
    EXPECT_EQ (serialChannelsReport (Waves { { { 1, 0, 4.0f } }, {} }), "Serial channels: 1, 0.00 ms") << "below 5 us: no parenthesis";
    // The total is 10 + 30 + 20 + 3 = 63 us, shown as 0.06 ms. The details run from longest to
    // shortest and leave out the 3 us channel. Kinds outside the range are named like the nearest
    // end: 9 as Master, -1 as Audio.
    EXPECT_EQ (serialChannelsReport (Waves { { { 4, 1, 10.0f } }, { { 9, 2, 30.0f } }, { { -1, 5, 20.0f } }, { { 3, 4, 3.0f } } }),
               "Serial channels: 4, 0.06 ms  (Master 2 0.03, Audio 5 0.02, Master 1 0.01 ms)");
}

TEST (StartupLookups, virtualDeviceChannelsAndRoomPeerNames)
{
    // Channels are numbered on through the devices in list order. With counts 2 and 8, channels 1
    // to 2 belong to the first, 3 to 10 to the second and 11 to neither. In the other direction
    // the second device has none, so channel 3 has no owner.
    const std::vector<DeviceChannelCounts> devices { { "Zantu-2", 2, 2 }, { "Zantu-16", 8, 0 } };
    EXPECT_EQ (virtualDeviceOwner (devices, true, 3), "Zantu-16");
    EXPECT_EQ (virtualDeviceOwner (devices, true, 2), "Zantu-2");
    EXPECT_EQ (virtualDeviceOwner (devices, true, 11), "");
    EXPECT_EQ (virtualDeviceOwner (devices, false, 3), "");
    // A device counts only with the expected prefix followed by a number; each of these names
    // misses one of the two.
    for (const char* name : { "Zantu-Music", "Zantu - ", "Other 4" })
        EXPECT_EQ (virtualDeviceOwner ({ { name, 4, 4 } }, true, 1), "") << name;
    EXPECT_EQ (virtualDeviceOwner ({ { "Zantu - 7", 4, 4 } }, true, 1), "Zantu - 7");
}
