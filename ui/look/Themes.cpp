#include "ui/look/Themes.h"

#include "ui/look/text/JsonText.h"

#include "platform/PlatformPaths.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int numBuiltIns = 7; // the built-in themes with a column below; "Zantu Mix Classic" is the default look

// Built-in theme names in menu order; "Zantu Mix Classic" is the default look.
constexpr const char* builtInNames[] = { "Plovi", "Zantu Mix Classic", "Studio Teal", "Light", "Titanium", "Midnight Blue", "Arctic", "Studio Dark" };

// Columns: Plovi, Studio Teal, Light, Titanium, Midnight Blue, Arctic, Studio Dark.
// nullptr: the theme lacks the key. Colours are AARRGGBB; panel values decimal.
// Each theme's dim text reads at 4.5:1 on its window, toolbar, status bar, mixer area and on
// both ends of its section panels' gradient (its hue kept, its lightness moved as little as
// that needs); Titanium's sections are steel dark enough for its light text at both ends, and
// for white at the top edge under the brushed texture's sheen (4.6:1 there).
struct BuiltInRow
{
    const char* key;
    const char* values[numBuiltIns];
};

constexpr BuiltInRow builtInRows[] = {
    { "bodyBg", { "FF3A3633", "FF2B3438", "FFD9DADE", "FF4E5763", "FF0E1426", "FFC9D3DD", "FF161B22" } },
    { "topbarBg", { "FF2B2826", "FF20282B", "FFC6C8CE", "FF3F4751", "FF0A0F1E", "FFB8C3CE", "FF11151B" } },
    { "stripAreaBg", { "FF413D39", "FF394247", "FFE1E2E6", "FF59636F", "FF121A30", "FFD5DDE6", "FF1A2029" } },
    { "statusBg", { "FF3A3633", "FF232B2E", "FFC6C8CE", "FF3F4751", "FF0A0F1E", "FFB8C3CE", "FF11151B" } },
    { "sectionBg", { "FF35312E", "FF2F3A3E", "FFCFD1D6", "FF444A52", "FF1A2440", "FFEEF2F6", "FF222A34" } },
    { "sectionBorder", { "FF1A1816", "FF161C1E", "FF9A9CA4", "FF252A31", "FF070B16", "FF8794A3", "FF0D1116" } },
    { "separator", { "FF1A1816", "FF161C1E", "FF9A9CA4", "FF252A31", "FF070B16", "FF8794A3", "FF0D1116" } },
    { "textNormal", { "FFFFFFFF", nullptr, "FF26272B", "FFF2F5F8", "FFE6ECFF", "FF1B2430", "FFD8DFE7" } },
    { "textDim", { "FFCFCFD2", "FFCBCBCF", "FF3E4045", "FFE5E9ED", "FFA6B2D9", "FF445061", "FFB1B9C3" } },
    { "textBright", { "FFFFFFFF", nullptr, "FF000000", "FFFFFFFF", "FFFFFFFF", "FF000000", "FFFFFFFF" } },
    { "buttonBg", { "FF504A45", "FF44525A", "FFBFC1C8", "FF8A95A3", "FF25325A", "FFD3DBE4", "FF2C3540" } },
    { "buttonHover", { "FF625A53", "FF52636C", "FFAEB0B9", "FF96A1AE", "FF2E3D6A", "FFDFE6ED", "FF36414E" } },
    { "buttonDown", { "FF70665D", "FF5F737D", "FF9FA2AC", "FFA2ADBA", "FF38487A", "FFC5CFDA", "FF404C5A" } },
    { "buttonBorder", { "FF1A1816", "FF161C1E", "FF8A8C95", "FF252A31", "FF070B16", "FF8794A3", "FF0D1116" } },
    { "selection", { "FFA06E36", "FF3CC8B4", "FF2F6FD0", "FF58D0E0", "FF6AA8FF", "FF1F8FD6", "FF2EC4D6" } },
    { "muteRed", { "FFE04040", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "soloYellow", { "FFE0C040", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "safeBlue", { "FF4080E0", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "iconGlyph", { "FFCFD3DB", nullptr, "FF3A3D46", "FFEEF2F6", "FFC9D6FF", "FF1B2430", "FFD6DDE5" } },
    { "faderTrack", { "FF1E1B19", "FF171D20", "FF8E9099", "FF161B21", "FF070B16", "FF16202B", "FF3A4553" } },
    { "faderCap", { "FF24211F", "FF2A3236", "FF3A3B42", "FF353C46", "FF10172B", "FF6B7787", "FF4A5462" } },
    { "faderGroove", { "FF4A4A52", nullptr, nullptr, nullptr, nullptr, nullptr, "FF6B7686" } },
    { "faderLine", { "FFFFFFFF", nullptr, nullptr, nullptr, nullptr, nullptr, "FFFFFFFF" } },
    { "faderEdge", { "FF68605A", nullptr, "FF22232A", "FF58D0E0", "FF6AA8FF", "FF1F8FD6", "FF2EC4D6" } },
    { "knobFlat", { "FF6E6660", "FF5A6B73", "FF8A8D97", "FF3C4450", "FF141C33", "FF7D8A99", "FFD9DEE4" } },
    { "knobArc", { "FFE8A050", "FF3CC8B4", nullptr, "FF58D0E0", "FF6AA8FF", "FF1F8FD6", "FF2EC4D6" } },
    { "knobTrack", { "FF25252A", nullptr, "FF6A6C75", "FF22272E", "FF0A0F1E", "FF56657A", "FF3A4552" } },
    { "knobIndicator", { "FFE8E8F0", nullptr, "FF1C1D22", nullptr, nullptr, nullptr, "FF1A1F26" } },
    { "meterGreen", { "FF40C040", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "meterYellow", { "FFE0C040", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "meterRed", { "FFE04040", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "meterBg", { "FF1A1A1E", nullptr, "FF8E9099", "FF161B21", "FF070B16", "FF16202B", "FF323C49" } },
    { "meterDark", { "FF101014", nullptr, "FF6E7078", "FF161B21", "FF070B16", "FF16202B", "FF2A333E" } },
    { "accentBlue", { "FFE8A050", "FF3CC8B4", "FF2F6FD0", "FF58D0E0", "FF6AA8FF", "FF1F8FD6", "FF2EC4D6" } },
    { "monoOrange", { "FFE09040", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "accDynamics", { "FFE8963A", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "accEq", { "FF40C040", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "accTime", { "FFD98AA6", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "accModulation", { "FFDCC84A", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "accPitch", { "FFA8C64E", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "accColour", { "FFD9605A", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "accUtility", { "FFA4A4AC", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "panelDepth", { "0", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "panelGradient", { "80", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr } },
    { "panelTexture", { "0", nullptr, nullptr, "1", nullptr, nullptr, nullptr } },
};

bool isPanelKey (const juce::String& key)
{
    return key == "panelDepth" || key == "panelGradient" || key == "panelTexture";
}

void fillBuiltInValues (ThemeValues& values, int column)
{
    values.clear();
    for (const auto& row : builtInRows)
    {
        const auto* text = row.values[column];
        if (text == nullptr)
            continue;
        const juce::String key (row.key);
        values[key] = isPanelKey (key) ? juce::String (text).getIntValue() : (int) parseThemeColour (text);
    }
}

int panelMaximum (const juce::String& key)
{
    return key == "panelTexture" ? 2 : 100;
}

// A panel value of a theme file as a finite number, or nothing.
std::optional<double> panelNumber (const juce::var& v)
{
    double d = 0.0;
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        d = (double) v;
    else if (v.isString())
        d = v.toString().trim().getDoubleValue();
    else
        return std::nullopt;
    if (! std::isfinite (d))
        return std::nullopt;
    return d;
}

} // namespace

juce::uint32 parseThemeColour (const juce::String& text)
{
    juce::uint32 value = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (*p);
        if (digit >= 0)
            value = (value << 4) | (juce::uint32) digit;
    }
    return value;
}

void addPloviThemeValues (ThemeValues& values)
{
    fillBuiltInValues (values, 0);
}

void addBuiltInThemes (std::vector<Theme>& list)
{
    list.clear();
    int column = 0;
    for (const auto* name : builtInNames)
    {
        Theme theme { name, {} };
        // The classic theme is the look of a new installation: choosing it gives that look
        // back, and the theme box names it on a first start.
        if (juce::String (name) == "Zantu Mix Classic")
            theme.values = defaultThemeLook();
        else
        {
            if (column == 0)
                addPloviThemeValues (theme.values);
            else
                fillBuiltInValues (theme.values, column);
            ++column;
        }
        list.push_back (std::move (theme));
    }
}

juce::File themeFolder()
{
    return platform::PlatformPaths::library ("ZantuMixDuvu").getChildFile ("Themes");
}

std::optional<juce::String> readThemeFileText (const juce::File& file)
{
    // Only regular files: opening a named pipe or a device would block the menu that lists the
    // themes. Bytes that are no whole UTF-8 text are no theme.
    return JsonText::readCapped (file, (size_t) maxThemeFileBytes);
}

void readThemeLook (ThemeValues& values, const juce::String& text, juce::String* name)
{
    values.clear();
    if (name != nullptr)
        *name = {};

    const auto parsed = JsonText::parseShallow (text);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr || ! parsed.isObject())
        return;

    if (name != nullptr)
        *name = object->getProperty ("name").toString();

    for (const auto& row : themeColourKeys)
        if (object->hasProperty (row.key))
            values[row.key] = (int) parseThemeColour (object->getProperty (row.key).toString());

    for (const auto* key : { "panelDepth", "panelGradient", "panelTexture" })
    {
        if (! object->hasProperty (key))
            continue;
        // Clamped as a double first, so a value like 1e300 never meets an int conversion.
        if (const auto number = panelNumber (object->getProperty (key)))
            values[key] = (int) std::clamp (*number, 0.0, (double) panelMaximum (key));
    }
}

void applyThemeLook (const ThemeValues& values)
{
    for (size_t i = 0; i < themeColourKeys.size(); ++i)
    {
        const auto found = values.find (themeColourKeys[i].key);
        *themeColourKeys[i].colour = found != values.end() ? (juce::uint32) found->second : themeDefaults.colours[i];
    }

    const auto panel = [&values] (const char* key, int fallback)
    {
        const auto found = values.find (key);
        return std::clamp (found != values.end() ? found->second : fallback, 0, panelMaximum (key));
    };
    panelDepth = panel ("panelDepth", themeDefaults.panelDepth);
    panelGradient = panel ("panelGradient", themeDefaults.panelGradient);
    panelTexture = panel ("panelTexture", themeDefaults.panelTexture);
}

std::vector<Theme> buildThemeList()
{
    std::vector<Theme> list;
    addBuiltInThemes (list);

    std::vector<Theme> user;
    const auto folder = themeFolder();
    if (folder.isDirectory())
    {
        // Every file directly in the folder, hidden ones included; the extension is matched without regard to case.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        {
            if (! file.getFileExtension().equalsIgnoreCase (".zantumixtheme"))
                continue;
            Theme theme;
            if (const auto text = readThemeFileText (file))
                readThemeLook (theme.values, *text, &theme.name);
            if (theme.name.isEmpty())
                theme.name = file.getFileNameWithoutExtension();
            user.push_back (std::move (theme));
        }
    }

    std::stable_sort (user.begin(), user.end(), [] (const Theme& a, const Theme& b)
                      { return a.name.compareIgnoreCase (b.name) < 0; });

    for (auto& theme : user)
    {
        const auto clashes = std::any_of (std::begin (builtInNames), std::end (builtInNames), [&theme] (const char* builtIn)
                                          { return theme.name.equalsIgnoreCase (builtIn); });
        if (! clashes)
            list.push_back (std::move (theme));
    }
    return list;
}
