#pragma once

// plugins (library zantu_plugins): hosting of third-party plug-ins as insert
// effects. The process-wide PluginHost owns the plug-in formats and the
// known-plug-in list, gives each known plug-in a persistent type code from
// 0x40000000 up, keeps the user's plug-in preferences, creates hosted effects
// (HostedPluginEffect) and scans plug-ins in a child process
// (OutOfProcessScanner). Depends on the effect registry (whose hook for hosted
// codes it installs), the engine's program-wide values and JUCE's plug-in
// hosting; the audio threads only ever run the effects it creates.
//
// Threads: every member of the host is read and written on the message thread
// only. The known list may change on a scanning thread; it guards itself, and
// its change messages reach the host on the message thread.
//
// Files, in pluginDataFolder(): "KnownPlugins.xml" (the scanned list and its
// blacklist), "PluginPrefs.xml" (the preferences; read when the host is made
// and rewritten whole on every change), the one-time shell-retry marker and
// the Plug-In Manager's crash list "ScanDeadMans.txt".

#include "plugins/OutOfProcessScanner.h"

#include "effects/core/BuiltInEffects.h"
#include "effects/core/InsertEffect.h"

class HostedPluginEffect;

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace PluginSearch
{
/** One row offered to the plug-in search popup. */
struct Entry
{
    int id = 0;
    juce::String name;
    juce::String maker;
    /** English; shown translated. */
    juce::String category;
    /** 1 built-in effect, 2 Audio Unit, 3 VST3. */
    int kind = 1;
};
} // namespace PluginSearch

/** The plug-in host's data folder ("ZantuMix" in the user's Library folder), created when missing. */
juce::File pluginDataFolder();

/** True when the file name of path (no folders, no extension) has "ARA" as a
    word of its own (words are runs of ASCII letters and digits). */
bool isAraPluginFile (const juce::String& fileOrIdentifier);

class PluginHost : public juce::ChangeBroadcaster, public juce::ChangeListener
{
public:
    /** How a host is set up. The process-wide host uses the defaults; tests
        give their own folder, formats and scan limits. */
    struct Options
    {
        /** Folder of the host's files; an empty File means pluginDataFolder(). */
        juce::File dataFolder;
        /** Adds the plug-in formats at load; empty means the default formats. */
        std::function<void (juce::AudioPluginFormatManager&)> addFormats;
        PluginScanning::Limits scanLimits;
    };

    static constexpr int firstHostedCode = BuiltInEffects::firstHostedCode;
    static constexpr int lastHostedCode = 0x7FFFFFFF;
    static constexpr int maxRecent = 5;

    static constexpr const char* knownPluginsFileName = "KnownPlugins.xml";
    static constexpr const char* prefsFileName = "PluginPrefs.xml";
    static constexpr const char* shellRetryMarkerName = "waves_retry_625";

    static constexpr const char* notKnownError = "Plug-In is not in the known list (rescan in Setup > Plug-Ins).";
    static constexpr const char* noUsableLayoutError = "Plug-In does not support a stereo or mono layout.";
    static constexpr const char* couldNotCreateError = "Could not create the plug-in.";

    /** Reads "PluginPrefs.xml" from the options' folder; nothing else is read yet. */
    explicit PluginHost (Options options);
    ~PluginHost() override;

    /** The process-wide host, made on first use (thread-safe). It is destroyed
        with JUCE's DeletedAtShutdown objects, before the message manager goes;
        a call after that makes a new one. */
    static PluginHost& instance();

    /** First call: formats, known list, shell retry, ARA purge, lists, scanner,
        listening to the list. Later calls do nothing. */
    void loadKnownPlugins();
    /** Writes "KnownPlugins.xml" from knownList (failures ignored). */
    void saveKnownPlugins();
    /** Re-assigns the type codes and refills descriptions and the menu code sets. */
    void rebuildLists();
    /** knownList changed: save, rebuild, broadcast. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Copies the description of code into out; false (out untouched) for an unknown code. */
    bool descriptionForMenuId (int code, juce::PluginDescription& out) const;
    /** The stored description's name, empty for an unknown code. */
    juce::String nameForCode (int code) const;
    /** Records code's insert id at the front of recent, saves the preferences, broadcasts. */
    void noteRecent (int code);

    /** Synchronous creation of a hosted effect; empty with error set on failure. */
    std::unique_ptr<InsertEffect> createEffect (int code, juce::String& error);
    using CreateCallback = std::function<void (std::unique_ptr<InsertEffect>, juce::String)>;
    /** Asynchronous creation; callback runs once on the message thread (at once,
        inside this call, for a code the known list lacks). An empty callback is
        never called and the created effect is destroyed. */
    void createEffectAsync (int code, CreateCallback callback);
    /** The plain error for an LV2 plug-in whose required audio or CV ports the
        effect's instance would leave unconnected (it would crash in every run);
        empty when all are connected, and for other formats. */
    static juce::String unconnectedPortsError (const juce::PluginDescription& description, const HostedPluginEffect& effect);

    // ---- categories (PluginCategories.cpp) -----------------------------------------------
    /** The automatic category of a plug-in: never empty, one of instrumentCategories
        for an instrument, of effectCategories otherwise. */
    static juce::String guessCategory (const juce::PluginDescription& description);
    /** The category the user stored for the plug-in (unchanged, even outside the
        lists), else the guess. */
    juce::String categoryFor (const juce::PluginDescription& description) const;

    // ---- what the user sees (library zantu_plugins_ui, plugins/ui) -----------------------
    /** Fills an INSERT menu after the caller's "- Empty -": search entry, Recent, the
        caller's built-in menu (null on instrument slots), one submenu per format and
        the switch rows. currentCode only sets ticks. */
    void addInsertMenuItems (juce::PopupMenu& menu, bool forInstruments, const juce::PopupMenu* builtInMenu, int currentCode) const;
    /** Opens the Plug-In Manager (made on first use, later shown again), centred on near. */
    void showManager (juce::Component* near);
    /** The Plug-In Manager window once made; the host's destructor deletes it. */
    juce::Component::SafePointer<juce::DocumentWindow> managerWindow;

    /** Writes "PluginPrefs.xml" from the members (failures ignored). */
    void savePrefs();
    void setFormatFilter (int value);
    void setPrefer (int value);
    void setMenuView (int value);
    void setGroupBuiltIn (bool value);

    /** The formats the console hosts: VST3 and LV2 (the console's own LV2 host;
        the framework's is not registered). stateFolder keeps LV2 state files. */
    static void addStandardFormats (juce::AudioPluginFormatManager& manager, const juce::File& stateFolder);

    /** The persistent code of an identifier string, before collision probing. */
    static int baseTypeCode (const juce::String& identifierString);
    /** The code after code in probing order (wraps from 0x7FFFFFFF to 0x40000000). */
    static int nextTypeCode (int code);
    /** "b:<code>" for a built-in code, "p:<identifier>" for a known hosted code, else empty. */
    juce::String insertIdFor (int code) const;

    const juce::File& dataFolder() const noexcept { return folder; }

    // ---- members read directly by the menus, the channel strips and the manager ----------
    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownList;
    std::map<int, juce::PluginDescription> descriptions;
    std::set<int> effectCodes;
    std::set<int> instrumentCodes;
    std::set<juce::String> disabled;
    int formatFilter = 0;
    int prefer = 0;
    int menuView = 1;
    bool groupBuiltIn = true;
    std::map<juce::String, juce::String> userCategories;
    std::vector<juce::String> recent;
    std::vector<PluginSearch::Entry> searchEntries;
    bool loaded = false;

private:
    void loadPrefs();
    void readKnownPluginsFile();
    void runShellRetryOnce();
    void purgeAraPlugins();

    Options options;
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (PluginHost)
};

/** Reads a whole text file of at most maxBytes; false for a missing, unreadable or larger file. */
bool readTextFileCapped (const juce::File& file, juce::int64 maxBytes, juce::String& text);
