/*
 * Turns the text kept in a settings file into plain values, lists and maps. readStartupSettings
 * gathers the start-up keys into one struct, with the clamped readers guarding the ranges, while
 * the other functions take a file, a text or a number and can be called on their own. No state is
 * kept here, but restoreThemeText also changes the look in use. The two learned-map readers empty
 * their map before filling it, so addDefaultSceneKeys has to run after restoreLearnedKeyMap for
 * its keys to survive. Unusable text ends as a default, an empty result or a skipped entry, not as
 * an error.
 */
#include "mainwindow/MainSettings.h"

#include "ui/look/text/JsonText.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The fallback is for a missing key only: stored text without a number reads as 0 and is then
// clamped, so "abc" under "stripWidth" (52..180) gives 52, not 100.
int readClampedInt (const juce::PropertiesFile& file, const juce::String& key, int fallback, int lo, int hi)
{
    return juce::jlimit (lo, hi, file.getIntValue (key, fallback));
}

/** The JSON of a stored text, or void for text that is empty, huge, nests too deep or holds a
    number the parser cannot read. */
juce::var parseStoredJson (const juce::String& text)
{
    // The length is checked before parsing, so an oversized text costs no parse; the limit is
    // 4,194,304 characters, and a text of exactly that length still goes through.
    if (text.trim().isEmpty() || text.length() > 4 * 1024 * 1024)
        return {};
    return JsonText::parseShallow (text);
}
} // namespace

double readClampedDouble (const juce::PropertiesFile& file, const juce::String& key, double fallback, double lo, double hi)
{
    double v = file.containsKey (key) ? file.getDoubleValue (key, fallback) : fallback;
    // A NaN compares false with both limits and would pass through jlimit unchanged, so it has to
    // be replaced before the clamp.
    if (! std::isfinite (v))
        v = fallback;
    return juce::jlimit (lo, hi, v);
}

StartupSettings readStartupSettings (const juce::PropertiesFile& file)
{
    StartupSettings s;
    s.helpBalloons = file.getBoolValue ("helpBalloons", true);
    // The key is tested first because a default would hide its absence; once it exists, any text
    // other than "id" selects 0.
    if (file.containsKey ("helpLang"))
        s.language = file.getValue ("helpLang") == "id" ? 1 : 0;
    s.menuStyle = readClampedInt (file, "menuStyle", 2, 0, 2);
    s.channelsDocked = file.getBoolValue ("channelsDocked", false);
    s.channelDockWidth = readClampedInt (file, "channelDockWidth", 220, 150, 600);
    s.channelSidebar = file.getBoolValue ("channelSidebar", false);
    s.tempoBpm = readClampedDouble (file, "tempoBpm", 120.0, 30.0, 300.0);
    s.liveMode = file.getBoolValue ("liveMode", true);
    s.karaokeLyrics = file.getBoolValue ("karaokeLyrics", true);
    s.processing64 = file.getBoolValue ("processing64", true);
    s.rec32Float = file.getBoolValue ("rec32Float", true);
    s.panLawDb = (float) readClampedDouble (file, "panLawDb", -6.0, -6.0, -3.0);
    s.stripWidth = readClampedInt (file, "stripWidth", 100, 52, 180);
    s.defaultMasterOut = file.getIntValue ("defaultMasterOut", 10);
    s.theme = file.getValue ("theme");
    // A stored 100 leaves the optional empty; other values are clamped, so 30 gives 50 and 500
    // gives 200.
    if (const int zoom = file.getIntValue ("uiZoom", 100); zoom != 100)
        s.uiZoom = juce::jlimit (50, 200, zoom);
    s.ioNames = parseStoredJson (file.getValue ("ioNames"));
    s.namesFollowHardware = file.getBoolValue ("namesFollowHardware", true);
    s.appInputs = file.getValue ("appInputs");
    s.appCaptureMute = file.getBoolValue ("appCaptureMute", true);
    s.reverseWheel = file.getBoolValue ("reverseWheel", false);
    s.knobDragVertical = file.getBoolValue ("knobDragVertical", false);
    s.retroRecord = file.getBoolValue ("retroRecord", false);
    s.padsPinned = file.getBoolValue ("padsPinned", false);
    s.padDockWidth = readClampedInt (file, "padDockWidth", 260, 140, 520);
    s.rightBarCollapsed = file.getBoolValue ("rightBarCollapsed", false);
    s.rightBarPage = readClampedInt (file, "rightBarPage", 0, 0, 2);
    s.rightBarSplit0 = (float) readClampedDouble (file, "rightBarSplit0", 0.5, 0.1, 0.9);
    s.rightBarSplit1 = (float) readClampedDouble (file, "rightBarSplit1", 0.5, 0.1, 0.9);
    s.mediaPinned = file.getBoolValue ("mediaPinned", false);
    s.meterDocked = file.getBoolValue ("meterDocked", false);
    s.visPinned = file.getBoolValue ("visPinned", false);
    // Any positive number selects tab 1; zero, a negative number or a missing key selects tab 0.
    s.rightBottomTab = file.getIntValue ("rightBottomTab", 0) > 0 ? 1 : 0;
    s.meterDockHeight = readClampedInt (file, "meterDockHeight", 300, 160, 2000);
    s.meterDockCollapsed = file.getBoolValue ("meterDockCollapsed", false);
    s.stripRailFolded = file.getBoolValue ("stripRailFolded", false);
    s.channelDockCollapsed = file.getBoolValue ("channelDockCollapsed", false);
    s.padWinScale = (float) readClampedDouble (file, "padWinScale", 1.0, 0.5, 2.4);
    // A time limit cannot be negative: a negative stored value means no limit.
    s.recorderMaxMinutes = juce::jmax (0, file.getIntValue ("recorderMaxMinutes", 0));
    s.playerOutIds = parsePlayerOutIds (file.getValue ("playerOutIds"));
    s.recentFiles = file.getValue ("recentFiles");
    return s;
}

std::array<int, 8> parsePlayerOutIds (const juce::String& text)
{
    // Rejected tokens leave no gap, so a position in the text is not a position in the result:
    // "3,,x,-2,7abc" gives 3, 7 and six zeros. Duplicates are kept.
    std::array<int, 8> ids {};
    size_t used = 0;
    for (const auto& token : juce::StringArray::fromTokens (text, ",", {}))
    {
        // Stops before a ninth valid id could be written past the end of the array.
        if (used == ids.size())
            break;
        // The leading integer, as atoi reads it; anything beyond the int range is no routing id.
        const auto number = std::strtoll (token.toRawUTF8(), nullptr, 10);
        // strtoll returns its largest or smallest value on overflow, so the range test also drops
        // numbers too long for 64 bits, and the cast below cannot change the value.
        if (number > 0 && number <= std::numeric_limits<int>::max())
            ids[used++] = (int) number;
    }
    return ids;
}

//==================================================================================================
ThemeValues replacedThemeLook()
{
    // The literals have their top bit set and exceed the int range as unsigned numbers; the
    // explicit cast is needed because a braced list refuses a narrowing conversion.
    return {
        { "bodyBg", (int) 0xFF4A3B2Cu },
        { "topbarBg", (int) 0xFF3A2D21u },
        { "stripAreaBg", (int) 0xFF5A4836u },
        { "statusBg", (int) 0xFF3A2D21u },
        { "sectionBg", (int) 0xFFE6DCC6u },
        { "sectionBorder", (int) 0xFF2A2018u },
        { "separator", (int) 0xFF2A2018u },
        { "buttonBg", (int) 0xFFC8B998u },
        { "buttonHover", (int) 0xFFD4C6A8u },
        { "buttonDown", (int) 0xFFBCAC8Au },
        { "buttonBorder", (int) 0xFF2A2018u },
        { "selection", (int) 0xFFA33B25u },
        { "accentBlue", (int) 0xFFA33B25u },
        { "knobFlat", (int) 0xFF3A2C20u },
        { "knobArc", (int) 0xFFA33B25u },
        { "knobTrack", (int) 0xFF2A2018u },
        { "faderTrack", (int) 0xFF2A2018u },
        { "faderCap", (int) 0xFF2D2218u },
        { "faderEdge", (int) 0xFFA33B25u },
        { "meterBg", (int) 0xFF2A2018u },
        { "meterDark", (int) 0xFF2A2018u },
        { "iconGlyph", (int) 0xFF2D2116u },
        { "textDim", (int) 0xFF6B5640u },
        { "textNormal", (int) 0xFF2D2116u },
        { "textBright", (int) 0xFF000000u },
    };
}

std::optional<juce::String> restoreThemeText (const juce::String& stored)
{
    ThemeValues look;
    const bool hasText = stored.trim().isNotEmpty();
    if (hasText)
        readThemeLook (look, stored);
    // The look is applied before it is tested, because the comparison below works on the look in
    // use and not on the stored text.
    applyThemeLook (hasText ? look : defaultThemeLook());

    // No value means the caller has nothing to write back: the text was empty, or it holds a theme
    // other than the replaced one.
    if (! hasText || ! themeLookIsCurrent (replacedThemeLook()))
        return std::nullopt;
    // The default has to be in use before captureCurrentLook reads it; otherwise the returned text
    // would describe the replaced theme again.
    applyThemeLook (defaultThemeLook());
    return writeThemeLook (captureCurrentLook(), {});
}

//==================================================================================================
void restoreLearnedMidiMap (std::map<juce::String, int>& map, const juce::String& text)
{
    // Cleared before parsing, so text that cannot be used leaves an empty map instead of the
    // earlier entries.
    map.clear();
    const auto parsed = parseStoredJson (text);
    // The result is null for a void value and for JSON whose top level is not an object. The
    // pointer is borrowed from parsed, which must stay alive through the loop.
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return;
    for (const auto& property : object->getProperties())
    {
        const auto& v = property.value;
        if (! (v.isInt() || v.isDouble()))
            continue;
        const double number = (double) v;
        if (! std::isfinite (number))
            continue;
        auto path = property.name.toString();
        // A property "a" is stored as "a/fader", while "a/pan" stays as it is. If both "a" and
        // "a/fader" occur, the later one wins.
        if (! path.containsChar ('/'))
            path += "/fader";
        // Clamping happens while the number is still a double, since casting one outside the int
        // range is undefined: 12.9 gives 12, 300 gives 255 and -5 gives 0.
        map[path] = (int) juce::jlimit (0.0, 255.0, std::trunc (number));
    }
}

void restoreLearnedKeyMap (std::map<juce::String, juce::String>& map, const juce::String& text)
{
    map.clear();
    const auto parsed = parseStoredJson (text);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return;
    for (const auto& property : object->getProperties())
        if (const auto keyText = property.value.toString(); keyText.isNotEmpty())
            map[property.name.toString()] = keyText;
}

// Existing entries are never overwritten. If another target already holds "3", scene 3 stays
// without a key and no substitute is tried; scene 10 is the one that asks for "0".
void addDefaultSceneKeys (std::map<juce::String, juce::String>& map)
{
    for (int i = 1; i <= 10; ++i)
    {
        const auto path = "app/scene" + juce::String (i);
        const juce::String keyText (i == 10 ? 0 : i);
        if (map.count (path) != 0)
            continue;
        bool taken = false;
        // Looks through the keys of all targets, not only scenes, because the map is indexed by
        // target and cannot be searched by key. The comparison is on the exact text.
        for (const auto& [target, key] : map)
            taken = taken || key == keyText;
        if (! taken)
            map[path] = keyText;
    }
}

std::vector<juce::String> parseDisabledPorts (const juce::String& text)
{
    std::vector<juce::String> ids;
    // Only the line feed separates entries. Pieces are not trimmed and duplicates stay, in the
    // order of the text.
    for (const auto& piece : juce::StringArray::fromTokens (text, "\n", {}))
        if (piece.isNotEmpty())
            ids.push_back (piece);
    return ids;
}

//==================================================================================================
DeviceOutValues readDeviceOut (const juce::PropertiesFile& file, int n)
{
    // For n = 2 the keys are "deviceOut2Gain", "deviceOut2Delay" and "deviceOut2Name"; n itself is
    // not checked here.
    const auto prefix = "deviceOut" + juce::String (n);
    DeviceOutValues v;
    v.gainDb = (float) readClampedDouble (file, prefix + "Gain", 0.0, -60.0, 12.0);
    v.delayMs = (float) readClampedDouble (file, prefix + "Delay", 0.0, 0.0, 1000.0);
    v.name = file.getValue (prefix + "Name");
    return v;
}

float parseDialogNumber (const juce::String& text, float lo, float hi)
{
    const auto trimmed = text.trimStart();
    // This points into trimmed, so trimmed has to outlive the parsing below.
    const char* start = trimmed.toRawUTF8();
    char* end = nullptr;
    double v = std::strtod (start, &end);
    // An unmoved end pointer means that no number was found. The 0 set here is still clamped:
    // "abc" with a range of 30..300 returns 30, while "-6 dB" with -60..12 returns -6.
    if (end == start || ! std::isfinite (v))
        v = 0.0;
    return (float) juce::jlimit ((double) lo, (double) hi, v);
}

//==================================================================================================
float readSafetyMs (const juce::PropertiesFile& file)
{
    const int blocks = file.getIntValue ("safetyBlocks", 0);
    // Limiting the blocks to 8 before multiplying keeps a huge stored number from overflowing: 3
    // blocks give 9 ms, and 20 blocks count as 8 and give 24 ms.
    const int fallback = blocks <= 0 ? 0 : juce::jmin (24, 3 * juce::jmin (blocks, 8));
    return (float) juce::jlimit (0, 24, file.getIntValue ("safetyMs", fallback));
}

// Converts decibels to a linear factor: 0 dB gives 1, -20 dB gives 0.1 and 6 dB about 2. The
// bottom of the range is true silence, where the formula alone would leave 0.001. A value that is
// not finite counts as 0 dB.
float playerGainFor (double volumeDb)
{
    if (! std::isfinite (volumeDb))
        volumeDb = 0.0;
    const double db = juce::jlimit (-60.0, 6.0, volumeDb);
    return db <= -60.0 ? 0.0f : (float) std::pow (10.0, db * 0.05);
}

juce::String sectionSizeKey (int index)
{
    static const char* const keys[] = { "stripSizePan", "stripSizeIcon", "stripSizeFader", "stripSizePreset", "stripSizeInput", "stripSizeFilter" };
    // The 6 has to match the number of entries in keys, and their order is what gives each index
    // its meaning.
    return juce::isPositiveAndBelow (index, 6) ? juce::String (keys[index]) : juce::String();
}
