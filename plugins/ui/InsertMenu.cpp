/*
 * Builds the plug-in part of an INSERT menu from the host's code sets and descriptions.
 * addInsertMenuItems first counts names and formats among the listed codes, then adds the search
 * item, the recent rows, the built-in menu and one submenu per format. fillFormatMenu fills each
 * format twice, by category and by manufacturer, with the type codes as item ids. The closing
 * switch rows write their choice back to the host, which must outlive the menu.
 */
#include "plugins/ui/InsertMenu.h"

#include "effects/core/BuiltInEffects.h"
#include "plugins/PluginCategories.h"
#include "plugins/ui/SwitchRow.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
// This is 0x3FFFFFFF, so the fixed ids of InsertMenuIds from 0x3FFFFF00 up lie inside the built-in
// range; built-in codes have to stay clear of them.
constexpr int lastBuiltInCode = PluginHost::firstHostedCode - 1;

struct Entry
{
    // The text as the menu shows it, already translated or given a format suffix where that
    // applies.
    juce::String name;
    int code;
};

/** Case-insensitive order: code points compared after upper-casing. */
bool nameBefore (const Entry& a, const Entry& b)
{
    return a.name.toUpperCase().compare (b.name.toUpperCase()) < 0;
}

void addGroup (juce::PopupMenu& menu, const juce::String& title, std::vector<Entry> entries, int currentCode)
{
    // A stable sort keeps plug-ins whose names differ only in case in the ascending code order in
    // which they were collected.
    std::stable_sort (entries.begin(), entries.end(), nameBefore);
    juce::PopupMenu group;
    bool holdsCurrent = false;
    for (const auto& entry : entries)
    {
        group.addItem (entry.code, entry.name, true, entry.code == currentCode);
        holdsCurrent = holdsCurrent || entry.code == currentCode;
    }
    // The submenu is ticked when it holds the slot's current code, so the user can follow the
    // ticks down to the item.
    menu.addSubMenu (title, group, true, nullptr, holdsCurrent);
}

bool holdsEnabledItem (const juce::PopupMenu& menu, int id)
{
    // The iterator is told to enter submenus, as the built-in effects may be grouped in them.
    juce::PopupMenu::MenuItemIterator items (menu, true);
    while (items.next())
    {
        const auto& item = items.getItem();
        if (item.itemID == id && item.isEnabled)
            return true;
    }
    return false;
}

// Tells recent rows of equal maker and name apart. A format without a short form is shown whole,
// so LV2 gives " (LV2)".
juce::String formatSuffix (const juce::String& formatName)
{
    if (formatName == "AudioUnit")
        return " (AU)";
    if (formatName == "VST3")
        return " (VST3)";
    return " (" + formatName + ")";
}

juce::String formatWord (const juce::String& formatName)
{
    return formatName == "AudioUnit" ? juce::String ("Audio Unit") : formatName;
}

// The format is not part of the key, so the VST3 and the LV2 build of one plug-in share it and are
// counted together.
juce::String nameKey (const juce::PluginDescription& d)
{
    return d.manufacturerName + "|" + d.name;
}

/** The three switch rows act on the host that built the menu (the process-wide one
    in the program); the menu is const, the rows are how it writes the preferences. */
std::unique_ptr<SwitchRow> switchRow (PluginHost& host, const char* label, std::function<bool()> isOn, std::function<void (PluginHost&)> change)
{
    // The host is captured by reference and used when the row runs its action, after the menu has
    // been built. The preferences are saved before the change message is sent, so listeners run
    // with the file already written.
    return std::make_unique<SwitchRow> (tr (label), std::move (isOn), [&host, change = std::move (change)]
                                        {
        change (host);
        host.savePrefs();
        host.sendChangeMessage(); });
}
} // namespace

void fillFormatMenu (juce::PopupMenu& menu, const InsertMenuListing& listing, const juce::String& formatName, bool byCategory, int searchId)
{
    // The map holds each group once and orders the groups by name; the entries inside arrive in
    // code order and are sorted by addGroup.
    std::map<juce::String, std::vector<Entry>> groups;
    for (const auto code : listing.codes)
    {
        // A code without a description, or one of another format, is left out.
        const auto found = listing.host.descriptions.find (code);
        if (found == listing.host.descriptions.end() || found->second.pluginFormatName != formatName)
            continue;
        const auto& d = found->second;
        auto group = byCategory ? listing.host.categoryFor (d) : d.manufacturerName;
        // An empty maker name would give a submenu without a title.
        if (group.isEmpty())
            group = "Other";
        groups[group].push_back ({ d.name, code });
    }

    if (searchId != 0)
    {
        // An id other than the Audio Unit one gets the VST3 text, so a further format with a
        // search item needs its own case here.
        menu.addItem (searchId, tr (searchId == InsertMenuIds::searchAudioUnits ? "Search AU" : "Search VST3"));
        menu.addSeparator();
    }

    if (byCategory)
    {
        // Takes the groups in the fixed order of the category list instead of by name. Each is
        // erased once added, as the closing loop would otherwise add it again with its entries
        // already moved out.
        const auto addListed = [&] (const auto& order)
        {
            for (const auto* name : order)
            {
                const auto found = groups.find (name);
                if (found == groups.end())
                    continue;
                addGroup (menu, tr (name), std::move (found->second), listing.currentCode);
                groups.erase (found);
            }
        };
        if (listing.forInstruments)
            addListed (instrumentCategories);
        else
            addListed (effectCategories);
    }
    // Manufacturer names, "Other" and categories outside the list stay untranslated.
    for (auto& [name, entries] : groups)
        addGroup (menu, name, std::move (entries), listing.currentCode);
}

void PluginHost::addInsertMenuItems (juce::PopupMenu& menu, bool forInstruments, const juce::PopupMenu* builtInMenu, int currentCode) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto title = tr (forInstruments ? "Instrument" : "Plug-In");
    const auto& codes = forInstruments ? instrumentCodes : effectCodes;

    // With nothing to list, a disabled notice takes the place of the format submenus, and the
    // search item, the recent rows and the switch rows are left out.
    if (codes.empty())
    {
        juce::PopupMenu notice;
        notice.addItem (InsertMenuIds::noPluginsNotice,
                        tr (forInstruments ? "(no instrument plug-ins - open Setup > Plug-Ins to scan)" : "(no plug-ins - open Setup > Plug-Ins to scan)"),
                        false);
        menu.addSeparator();
        if (builtInMenu != nullptr)
            menu.addSubMenu (tr ("Default Plug-In"), *builtInMenu);
        menu.addSubMenu (title, notice);
        return;
    }

    // Names are counted over the codes of this menu only, so an instrument does not cause a suffix
    // on an effect of the same name.
    std::map<juce::String, int> nameCounts;
    std::set<juce::String> formats;
    for (const auto code : codes)
    {
        const auto found = descriptions.find (code);
        if (found == descriptions.end())
            continue;
        ++nameCounts[nameKey (found->second)];
        formats.insert (found->second.pluginFormatName);
    }

    menu.addSeparator();
    menu.addItem (InsertMenuIds::searchAll, tr (forInstruments ? "Search Instrument" : "Search All Plug-Ins"));

    std::vector<Entry> recentEntries;
    for (const auto& key : recent)
    {
        if (key.startsWith ("p:"))
        {
            // Recent plug-ins are stored by identifier, not by code, so the code is looked up
            // again for each menu. A key that matches no code of this set gives no row, as with a
            // plug-in listed only for instruments when effects are shown.
            for (const auto code : codes)
            {
                const auto found = descriptions.find (code);
                if (found == descriptions.end() || insertIdFor (code) != key)
                    continue;
                auto label = found->second.name;
                // With a count of 2 or more the format is added: an "Echo" known as VST3 and LV2
                // reads "Echo (VST3)" or "Echo (LV2)".
                if (nameCounts[nameKey (found->second)] >= 2)
                    label += formatSuffix (found->second.pluginFormatName);
                recentEntries.push_back ({ label, code });
                break;
            }
        }
        else if (key.startsWith ("b:") && builtInMenu != nullptr)
        {
            const auto digits = key.substring (2);
            // The text is checked before it is converted: ten digits always fit the 64-bit value,
            // and the range test after it makes the casts to int lossless.
            if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly ("0123456789"))
                continue;
            const auto value = digits.getLargeIntValue();
            // Code 1 is the empty slot, hence the lower bound of 2. "b:12" gives a row only when
            // the caller's menu holds an enabled item 12, so an effect missing or greyed out there
            // is not offered here either.
            if (value < 2 || value > lastBuiltInCode || ! holdsEnabledItem (*builtInMenu, (int) value))
                continue;
            const auto* row = BuiltInEffects::find ((int) value);
            recentEntries.push_back ({ tr (row != nullptr ? row->name : "- Empty -"), (int) value });
        }
    }
    if (! recentEntries.empty())
    {
        menu.addSectionHeader (tr ("Recent"));
        for (const auto& entry : recentEntries)
            menu.addItem (entry.code, entry.name, true, entry.code == currentCode);
    }

    menu.addSeparator();
    if (builtInMenu != nullptr)
        menu.addSubMenu (tr ("Default Plug-In"), *builtInMenu, true, nullptr, currentCode >= 2 && currentCode <= lastBuiltInCode);

    const InsertMenuListing listing { codes, *this, currentCode, forInstruments };
    const juce::PluginDescription* current = nullptr;
    // The current plug-in's format decides which format submenu is ticked; a code without a
    // description leaves current null and no format ticked.
    if (currentCode >= firstHostedCode)
        if (const auto found = descriptions.find (currentCode); found != descriptions.end())
            current = &found->second;

    // The set orders the formats by name, so LV2 comes before VST3.
    for (const auto& format : formats)
    {
        const bool byCategory = menuView == 1;
        const int searchId = format == "VST3" ? InsertMenuIds::searchVst3 : format == "AudioUnit" ? InsertMenuIds::searchAudioUnits
                                                                                                  : 0;
        juce::PopupMenu formatMenu;
        fillFormatMenu (formatMenu, listing, format, byCategory, searchId);
        const bool ticked = current != nullptr && current->pluginFormatName == format;

        juce::PopupMenu other;
        // The other grouping is nested at the end of the format's menu, so both can be reached
        // whatever the preference says; it gets no second search item.
        fillFormatMenu (other, listing, format, ! byCategory, 0);
        formatMenu.addSeparator();
        formatMenu.addSubMenu (tr (menuView == 1 ? "By manufacturer" : "By category"), other, true, nullptr, ticked);
        // The format word is not translated.
        menu.addSubMenu (formatWord (format) + " " + title, formatMenu, true, nullptr, ticked);
    }

    // The cast is valid only for a host object that was not itself created const.
    auto& host = const_cast<PluginHost&> (*this);
    juce::PopupMenu options;
    // These two rows set a fixed value, while the built-in row further down flips its own.
    options.addCustomItem (InsertMenuIds::byCategory, switchRow (
                                                          host, "By category (Dynamics, EQ, Reverb)", [&host]
                                                          { return host.menuView == 1; },
                                                          [] (PluginHost& h)
                                                          { h.menuView = 1; }),
                           nullptr, {});
    options.addCustomItem (InsertMenuIds::byManufacturer, switchRow (
                                                              host, "By manufacturer", [&host]
                                                              { return host.menuView == 0; },
                                                              [] (PluginHost& h)
                                                              { h.menuView = 0; }),
                           nullptr, {});
    // Without a built-in menu, as on instrument slots, there is nothing for this switch to group.
    if (builtInMenu != nullptr)
    {
        options.addSeparator();
        options.addCustomItem (InsertMenuIds::groupBuiltIn, switchRow (
                                                                host, "Group built-in effects by category", [&host]
                                                                { return host.groupBuiltIn; },
                                                                [] (PluginHost& h)
                                                                { h.groupBuiltIn = ! h.groupBuiltIn; }),
                               nullptr, {});
    }
    menu.addSeparator();
    menu.addSubMenu (tr ("Sort plug-ins"), options);
}
