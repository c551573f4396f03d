// Shots of the plug-in menus, the search popup and the Plug-In Manager, over the
// installed zam VST3 and mda LV2 plug-ins, scanned through a scanner child (uishot
// itself, see UiShot.cpp) into a host with a temporary data folder.

#include "tools/uishot/ShotWindows.h"
#include "tools/uishot/UiShotRegistry.h"

#include "effects/registry/EffectRegistry.h"
#include "plugins/PluginCategories.h"
#include "plugins/PluginHost.h"
#include "plugins/ui/InsertMenu.h"
#include "plugins/ui/PluginManager.h"
#include "plugins/ui/SearchPanel.h"
#include "plugins/ui/SwitchRow.h"
#include "ui/controls/GlassPopup.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

namespace
{
using uishot::Placement;

/** The shots' host, scanned once, deleted with the shutdown objects. */
struct ShotHost : private juce::DeletedAtShutdown
{
    // Order matters here: the folder must exist before the host is given it, and
    // loadKnownPlugins() runs before scan() adds to the list. The addFormats callback captures
    // this and reads folder, which outlives the host because the destructor drops the host first.
    ShotHost()
    {
        folder.createDirectory();
        PluginHost::Options options;
        options.dataFolder = folder;
        options.addFormats = [this] (juce::AudioPluginFormatManager& formats)
        { PluginHost::addStandardFormats (formats, folder); };
        host = std::make_unique<PluginHost> (options);
        host->loadKnownPlugins();
        scan();
    }

    // The host goes before its data folder is deleted, so it is never left running on a folder
    // that has vanished.
    ~ShotHost() override
    {
        host.reset();
        folder.deleteRecursively();
    }

    // Fills the host's known list, then dresses it up with recent, re-filed and disabled plug-ins
    // for the menus to show. A format or plug-in that is not there is skipped, so the shots still
    // work on a bare machine, with shorter lists.
    void scan()
    {
        juce::AudioPluginFormat *vst3 = nullptr, *lv2 = nullptr;
        for (auto* format : host->formatManager.getFormats())
        {
            if (format->getName() == "VST3")
                vst3 = format;
            if (format->getName() == "LV2")
                lv2 = format;
        }
        juce::OwnedArray<juce::PluginDescription> found;
        // VST3 plug-ins are bundles, that is directories, hence findDirectories. The search does
        // not descend, and a missing folder gives an empty result.
        if (vst3 != nullptr)
            for (const auto& bundle : juce::File ("/usr/lib/vst3").findChildFiles (juce::File::findDirectories, false, "Za*.vst3"))
                host->knownList.scanAndAddFile (bundle.getFullPathName(), true, found, *vst3);
        // LV2 plug-ins are identified by URI, not by file path, so each name is joined to the
        // common prefix: "Stereo" becomes the URI ending in mda/Stereo.
        if (lv2 != nullptr)
            for (const auto* name : { "Overdrive", "Stereo", "Limiter", "JX10", "BeatBox" })
                host->knownList.scanAndAddFile ("http://drobilla.net/plugins/mda/" + juce::String (name), true, found, *lv2);
        host->knownList.scanFinished();
        // The loop below walks host->descriptions, so the lists have to be rebuilt from the fresh
        // scan first.
        host->rebuildLists();
        for (const auto& [code, d] : host->descriptions)
        {
            if (d.name == "ZamCompX2" || d.name == "MDA Stereo")
                host->noteRecent (code);
            // Categories and the disabled set are keyed by the description's identifier string,
            // while the recent list takes the numeric code.
            if (d.name == "ZamTube")
                host->userCategories[d.createIdentifierString()] = "Amps and Pedals";
            if (d.name == "ZamGrains")
                host->disabled.insert (d.createIdentifierString());
        }
        // Code 4 is noted whatever the scan found, so the recent list gets an entry even with no
        // plug-in installed.
        host->noteRecent (4);
        // The user category and the disabled entry were set after the first rebuild, so the lists
        // are built once more to take them in.
        host->rebuildLists();
    }

    // Makes the host on the first call, so the slow scan is paid once and shared by the shots. The
    // plain pointer is deliberate: DeletedAtShutdown deletes the object, and a static smart
    // pointer would delete it a second time. It is not cleared then, so call this only before JUCE
    // shuts down.
    static PluginHost& get()
    {
        static ShotHost* made = nullptr;
        if (made == nullptr)
            made = new ShotHost();
        return *made->host;
    }

    // The user name keeps the folders of different users apart in a shared temp directory; "user"
    // is used when USER is not set.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("uishot-plugins-" + juce::String (juce::SystemStats::getEnvironmentVariable ("USER", "user")));
    std::unique_ptr<PluginHost> host;
};

/** The built-in part of an effect slot's menu as the channel strip builds it: the
    built-in search entry and the effects of the type table. */
juce::PopupMenu builtInMenu()
{
    juce::PopupMenu menu;
    menu.addItem (InsertMenuIds::searchBuiltIn, tr ("Search"));
    menu.addSeparator();
    // Types without a create function get no item. searchShot() filters the table the same way, so
    // both shots offer the same built-in effects.
    for (const auto& type : insertEffectTypes())
        if (type.create != nullptr)
            menu.addItem (type.code, tr (type.name));
    return menu;
}

/** Shows the menu, takes a picture of its window and closes it again. A focused
    helper window keeps the process in front, so the menu does not close itself. */
std::unique_ptr<juce::Component> openMenuPicture (juce::PopupMenu menu)
{
    return uishot::pictureOfMenu (menu, { 200, 40 });
}

std::unique_ptr<juce::Component> insertMenuShot()
{
    auto& host = ShotHost::get();
    juce::PopupMenu menu;
    menu.addItem (InsertMenuIds::empty, tr ("- Empty -"));
    const auto builtIn = builtInMenu();
    // Stays 0 when ZamCompX2 is not installed, which is also what SwitchRowsBoard passes for no
    // current effect.
    int current = 0;
    for (const auto& [code, d] : host.descriptions)
        if (d.name == "ZamCompX2")
            current = code;
    host.addInsertMenuItems (menu, false, &builtIn, current);
    return openMenuPicture (menu);
}

/** The three switch rows as the Sort plug-ins submenu shows them, the second highlighted. */
class SwitchRowsBoard : public juce::Component
{
public:
    // Builds the real insert menu and lifts the switch rows out of it, so the picture follows
    // whatever the host puts there. The iterator searches submenus too, as the rows sit inside
    // one.
    SwitchRowsBoard()
    {
        auto& host = ShotHost::get();
        juce::PopupMenu menu;
        const auto builtIn = builtInMenu();
        host.addInsertMenuItems (menu, false, &builtIn, 0);
        for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
            if (auto* row = dynamic_cast<SwitchRow*> (items.getItem().customComponent.get()))
                rows.push_back (row);
        // All rows get the widest ideal width so they line up; the ideal height is ignored in
        // favour of the fixed rowHeight.
        int width = 0;
        for (auto& row : rows)
        {
            int w = 0, h = 0;
            row->getIdealSize (w, h);
            width = std::max (width, w);
        }
        int y = border;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            // The third row is set apart by a separator. With row height H the rows start at 4, 4
            // + H and 4 + 2H + 9.
            if (i == 2)
                y += separatorHeight;
            addAndMakeVisible (*rows[i]);
            rows[i]->setBounds (border, y, width, SwitchRow::rowHeight);
            y += SwitchRow::rowHeight;
        }
        if (rows.size() > 1)
            rows[1]->setHighlighted (true);
        setSize (width + 2 * border, y + border);
    }

    void paint (juce::Graphics& g) override
    {
        // The separator is drawn into the gap the constructor left above the third row, so both
        // places must use the same separatorHeight and the same condition on the row count.
        getLookAndFeel().drawPopupMenuBackground (g, getWidth(), getHeight());
        if (rows.size() > 2)
            getLookAndFeel().drawPopupMenuItem (g, juce::Rectangle<int> (border, rows[2]->getY() - separatorHeight, rows[2]->getWidth(), separatorHeight), true, false, false, false,
                                                false, {}, {}, nullptr, nullptr);
    }

private:
    static constexpr int border = 4, separatorHeight = 9;
    // Counted references, because the menu that made the rows is gone when the constructor ends
    // and a parent component does not own its children.
    std::vector<juce::ReferenceCountedObjectPtr<SwitchRow>> rows;
};

std::unique_ptr<juce::Component> searchShot()
{
    auto& host = ShotHost::get();
    std::vector<PluginSearch::Entry> entries;
    for (const auto& type : insertEffectTypes())
        if (type.create != nullptr)
            entries.push_back ({ type.code, type.name, {}, {}, 1 });
    for (const auto code : host.effectCodes)
    {
        // at() throws for an unknown code, so this relies on each entry of effectCodes having a
        // description.
        const auto& d = host.descriptions.at (code);
        // Built-in effects were given kind 1 above; here an AudioUnit gets 2, an LV2 gets 4 and
        // anything else, such as a VST3, gets 3.
        const auto kind = d.pluginFormatName == "AudioUnit" ? 2 : d.pluginFormatName == "LV2" ? 4
                                                                                              : 3;
        entries.push_back ({ code, d.name, d.manufacturerName, host.categoryFor (d), kind });
    }
    auto panel = std::make_unique<PluginSearch::SearchPanel> (std::move (entries), 0, false, [] (int) {});
    // The false suppresses the editor's change message, so the list is filtered by the explicit
    // refilter() call that follows.
    panel->searchBox.setText ("comp", false);
    panel->refilter();
    return GlassPopup::makeUnlaunched (std::move (panel));
}

std::unique_ptr<juce::Component> managerShot()
{
    auto& host = ShotHost::get();
    // Works on the shared host's own list, so it shows the scanned plug-ins, the re-filed ZamTube
    // and the disabled ZamGrains if they were found.
    return std::make_unique<ManagerContent> (host, host.formatManager, host.knownList, host.dataFolder().getChildFile ("ScanDeadMans.txt"));
}

/** A fresh home's manager: no plug-in known yet, the rows say how to look for them. */
struct EmptyManagerShot : juce::Component
{
    EmptyManagerShot()
    {
        addAndMakeVisible (content);
        setSize (ManagerContent::contentWidth, ManagerContent::contentHeight);
    }
    void resized() override { content.setBounds (getLocalBounds()); }

    // Declared before content, which is handed this list in its initialiser and must be destroyed
    // before it.
    juce::KnownPluginList none;
    // The empty list is what differs from managerShot(); the host, formats and folder are the
    // shared ones, so this shot also triggers the scan if it comes first.
    ManagerContent content { ShotHost::get(), ShotHost::get().formatManager, none, ShotHost::get().dataFolder().getChildFile ("ScanDeadMans.txt") };
};

// Registrations run during static initialisation, so they hand over functions and leave
// ShotHost::get() to be called when a shot is made.
const uishot::Registration insertMenu ({ "plugin-insert-menu", { 360, 520 }, Placement::window, insertMenuShot });
const uishot::Registration switchRows ({ "plugin-switch-rows", { 360, 160 }, Placement::window, []
                                         { return std::make_unique<SwitchRowsBoard>(); } });
const uishot::Registration search ({ "plugin-search", { 520, 600 }, Placement::window, searchShot });
const uishot::Registration manager ({ "plugin-manager", { ManagerContent::contentWidth, ManagerContent::contentHeight }, Placement::fill, managerShot });
const uishot::Registration emptyManager ({ "plugin-manager-empty", { ManagerContent::contentWidth, ManagerContent::contentHeight }, Placement::fill, []
                                           { return std::make_unique<EmptyManagerShot>(); } });
} // namespace
