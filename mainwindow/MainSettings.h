#pragma once

// The main window's settings as they are read at start-up: every key with
// its default and its range, read in one fixed order into plain values, so the
// readers are tested on a settings file without a window. MainComponent then
// hands each value to its owner (MainStartup.cpp). Also here: the rule that
// turns an application key into its input id, the player output list, the
// learned MIDI and key maps, the Output Router values and the value dialog's
// number. Every number read from the file is checked finite and clamped into
// its range; a missing key takes its default. Message thread.

#include "ui/controls/FaderMidi.h"
#include "ui/look/Themes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <map>
#include <optional>
#include <vector>

/** The start-up values of the main settings file, clamped. */
struct StartupSettings
{
    bool helpBalloons = true;
    /** 1 Indonesian, 0 English; nothing when the key is absent, so the language chosen at the
        first start (kept in the shell's own file) stays. */
    std::optional<int> language;
    int menuStyle = 2;
    bool channelsDocked = false;
    int channelDockWidth = 220;
    bool channelSidebar = false;
    double tempoBpm = 120.0;
    bool liveMode = true, karaokeLyrics = true, processing64 = true, rec32Float = true;
    float panLawDb = -6.0f;
    int stripWidth = 100;
    int defaultMasterOut = 10;
    juce::String theme;
    /** 50..200; nothing for a stored 100 (or none), which leaves the scale alone. */
    std::optional<int> uiZoom;
    juce::var ioNames;
    bool namesFollowHardware = true;
    /** The "appInputs" text (AppRegistry::restore reads it). */
    juce::String appInputs;
    bool appCaptureMute = true;
    bool reverseWheel = false, knobDragVertical = false;
    bool retroRecord = false, padsPinned = false;
    int padDockWidth = 260;
    bool rightBarCollapsed = false;
    int rightBarPage = 0;
    float rightBarSplit0 = 0.5f, rightBarSplit1 = 0.5f;
    bool mediaPinned = false, meterDocked = false, visPinned = false;
    int rightBottomTab = 0;
    int meterDockHeight = 300;
    bool meterDockCollapsed = false, stripRailFolded = false, channelDockCollapsed = false;
    float padWinScale = 1.0f;
    int recorderMaxMinutes = 0;
    std::array<int, 8> playerOutIds {};
    juce::String recentFiles;
};

/** Reads the start-up keys in their order. */
StartupSettings readStartupSettings (const juce::PropertiesFile& file);

/** A double under key: default when absent or not finite, then clamped to lo..hi. */
double readClampedDouble (const juce::PropertiesFile& file, const juce::String& key, double fallback, double lo, double hi);

/** The eight media direct outputs of "playerOutIds": the positive leading integers of the
    comma-separated tokens in order, the rest 0. */
std::array<int, 8> parsePlayerOutIds (const juce::String& text);

//==================================================================================================
// Themes.

/** The 25 colours of the retired theme that start-up replaces by the default look. */
ThemeValues replacedThemeLook();
/** Applies the stored theme text (the default look for an empty text); when that is the retired
    theme, applies the default look and returns the text to store in its place. */
std::optional<juce::String> restoreThemeText (const juce::String& stored);

//==================================================================================================
// Learned maps.

/** Fills the map from "faderCcMap" text: numeric properties only, a bare strip path gets
    "/fader", codes truncated and clamped to 0..255. */
void restoreLearnedMidiMap (std::map<juce::String, int>& map, const juce::String& text);
/** Fills the map from "faderKeyMap" text: every property whose text is not empty. */
void restoreLearnedKeyMap (std::map<juce::String, juce::String>& map, const juce::String& text);
/** Gives scenes 1..10 the keys 1..9 and 0 unless the scene has a key or the key is taken. */
void addDefaultSceneKeys (std::map<juce::String, juce::String>& map);
/** The identifiers of "midiDisabledPorts" (one a line, empty lines skipped). */
std::vector<juce::String> parseDisabledPorts (const juce::String& text);

//==================================================================================================
// Output Router values.

struct DeviceOutValues
{
    float gainDb = 0.0f; // -60..+12
    float delayMs = 0.0f; // 0..1000
    juce::String name;
};

/** Output Router n (1..4) as stored under "deviceOut" n "Gain" / "Delay" / "Name". */
DeviceOutValues readDeviceOut (const juce::PropertiesFile& file, int n);
/** The leading decimal number of a typed text (0 when there is none), clamped to lo..hi. */
float parseDialogNumber (const juce::String& text, float lo, float hi);

//==================================================================================================
// Strip, player and effect-window keys.

/** "safetyMs", or 3 x "safetyBlocks" (at most 24, 0 for none) when absent; clamped to 0..24. */
float readSafetyMs (const juce::PropertiesFile& file);
/** The media input gain of "playerVolumeDb": -60..+6 dB, 0 at -60. */
float playerGainFor (double volumeDb);
/** The section size keys of indices 0..5 (empty for another index). */
juce::String sectionSizeKey (int index);

/** The instrument safety buffer of the setup menu, in milliseconds (0..24). */
inline std::atomic<float> instrumentSafetyMs { 0.0f };
