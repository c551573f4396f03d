/*
 * Looks up tooltip texts in a constant table and keeps the register of components that must reload
 * them. A lookup goes from the key through a hash map, built on first use, to a table row, and the
 * language flag then picks one of its two texts. Because helpText hands out a finished string, a
 * language change reaches text already on display only when refreshAll makes the listeners ask
 * again.
 */
#include "ui/controls/HelpText.h"

#include "ui/look/Translation.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace
{
// The rows of the effect editors; the other areas add theirs to this table.
const std::vector<HelpRow> rows = {
    { "h.fx.bypass", "Bypass: switch this effect off without removing it. Right-click = MIDI Learn.",
      "Bypass: matikan efek ini tanpa melepasnya. Klik kanan = MIDI Learn." },
    { "h.fx.undo", "Undo the last change of this plug-in (Cmd+Z). The mixer is not touched.",
      "Batalkan perubahan terakhir plug-in ini (Cmd+Z). Mixer tidak ikut berubah." },
    { "h.fx.redo", "Redo the plug-in change you undid (Shift+Cmd+Z).",
      "Ulangi perubahan plug-in yang dibatalkan (Shift+Cmd+Z)." },
    { "h.fx.size", "Reset the window to its default size.", "Kembalikan jendela ke ukuran awalnya." },
    { "h.fx.top",
      "On: plug-in windows stay above the mixer. Off: they are normal windows. Applies to every plug-in window.",
      "Aktif: jendela plugin selalu di atas mixer. Mati: jendela biasa. Berlaku untuk semua jendela plugin." },
    { "h.fx.copy", "Copy the settings of this effect.", "Salin setelan efek ini." },
    { "h.fx.paste", "Paste the copied settings (works for the same kind of effect only).",
      "Tempel setelan yang disalin (hanya untuk jenis efek yang sama)." },
    { "h.fx.reset", "Reset all parameters of this effect to their defaults.",
      "Kembalikan semua parameter efek ini ke nilai awal." },
    { "h.fx.knob",
      "Drag or scroll: whole steps; hold Cmd / Ctrl for 0.1 steps. Double-click = type a value, Option / Alt + "
      "click = default, right-click = MIDI Learn.",
      "Seret atau gulir: langkah utuh; tahan Cmd / Ctrl untuk langkah 0,1. Klik ganda = ketik nilai, Option / "
      "Alt + klik = nilai awal, klik kanan = MIDI Learn." },
};

const std::unordered_map<std::string, const HelpRow*>& index()
{
    static const auto map = []
    {
        std::unordered_map<std::string, const HelpRow*> m;
        // The map keeps pointers into the table, which works because buildHelpTable returns a
        // reference to a constant vector that never reallocates. With a duplicate key, emplace
        // keeps the earlier row.
        for (const auto& row : buildHelpTable())
            m.emplace (row.key, &row);
        return m;
    }();
    return map;
}

// Every live listener, oldest first; message thread only.
std::vector<ZantuHelp::Listener*>& listeners()
{
    // Being local to the function, the list is created on first use, so even a listener
    // constructed during static initialisation finds it ready.
    static std::vector<ZantuHelp::Listener*> all;
    return all;
}
} // namespace

const std::vector<HelpRow>& buildHelpTable()
{
    return rows;
}

juce::String helpText (const char* key)
{
    // A null key has to leave here, since the map lookup builds a std::string from it.
    if (key == nullptr || *key == 0)
        return {};

    const auto& map = index();
    const auto found = map.find (key);
    if (found == map.end())
        return juce::String (juce::CharPointer_UTF8 (key));

    // The flag is read on every call; 1 selects Indonesian and any other value English. A row
    // without text in the chosen language gives an empty string, not the other language.
    const auto* text = uiLanguage.load() == 1 ? found->second->indonesian : found->second->english;
    return text != nullptr ? juce::String (juce::CharPointer_UTF8 (text)) : juce::String();
}

namespace ZantuHelp
{
Listener::Listener()
{
    // Only registers: the derived part does not exist yet, so its refreshHelpTexts cannot be
    // called from here and the first texts are up to the derived class.
    listeners().push_back (this);
}

Listener::~Listener()
{
    auto& all = listeners();
    all.erase (std::remove (all.begin(), all.end(), this), all.end());
}

void Listener::refreshAll()
{
    // A refresh may make or delete listeners: walk a copy and skip the ones gone meanwhile.
    const auto snapshot = listeners();
    // Membership is checked against the live list just before each call. Listeners made during the
    // walk are not in the copy and are not called in this pass.
    for (auto* listener : snapshot)
        if (std::find (listeners().begin(), listeners().end(), listener) != listeners().end())
            listener->refreshHelpTexts();
}
} // namespace ZantuHelp
