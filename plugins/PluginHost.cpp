/*
 * Keeps the list of known plug-ins and the user's plug-in preferences, and creates hosted effects
 * from integer codes. loadKnownPlugins fills knownList from disk once, rebuildLists derives the
 * code map and the filtered effect and instrument sets from it, and createEffect and
 * createEffectAsync turn a code back into a description and then an instance. Preferences are read
 * in the constructor and written back whole after each change. Later changes to knownList arrive
 * through changeListenerCallback, which saves, rebuilds and tells this host's own listeners. The
 * process-wide host is reached through instance(), and the effect registry reaches it through an
 * installed hook.
 */
#include "plugins/PluginHost.h"

#include "effects/registry/HostedPluginHook.h"
#include "platform/PlatformPaths.h"
#include "platform/TextFiles.h"
#include "plugins/HostedPluginEffect.h"
#include "plugins/Lv2PluginFormat.h"
#include "plugins/Lv2PortCounts.h"
#include "ui/look/text/XmlText.h"

#include <algorithm>
#include <mutex>

namespace
{
// Upper limits on what is read into memory; a file beyond its limit counts as unreadable, and the
// list or preferences keep their initial state.
constexpr juce::int64 maxKnownPluginsBytes = 64 * 1024 * 1024;
constexpr juce::int64 maxPrefsBytes = 4 * 1024 * 1024;
constexpr double creationRateHz = 48000.0;
constexpr int creationBlockSize = 512;

// Adapts createEffect to the hook's signature. On failure out becomes null and error holds the
// reason.
void createForRegistry (std::unique_ptr<InsertEffect>& out, int code, juce::String& error)
{
    out = PluginHost::instance().createEffect (code, error);
}

juce::String nameForRegistry (int code)
{
    return PluginHost::instance().nameForCode (code);
}

// The registry reaches hosted codes through its hook; installing it when this
// library is linked in keeps the registry free of any dependency on it.
const bool registryHookInstalled = []
{
    HostedPluginHook::install (&createForRegistry, &nameForRegistry);
    return true;
}();

/** Owns the process-wide host and destroys it with JUCE's shutdown objects,
    while the message manager (which its change broadcaster posts to) exists. */
struct HostHolder : private juce::DeletedAtShutdown
{
    ~HostHolder() override;
    std::unique_ptr<PluginHost> host;
};

std::mutex holderLock;
HostHolder* holder = nullptr;

HostHolder::~HostHolder()
{
    // The host is destroyed before holder is cleared. Clearing it under the lock that instance()
    // takes means a later call builds a new holder instead of using this deleted one.
    host.reset();
    std::lock_guard<std::mutex> guard (holderLock);
    holder = nullptr;
}

bool writeXml (const juce::XmlElement& element, const juce::File& file)
{
    // JUCE writes to a temporary file and then replaces the target, so a failed write leaves the
    // previous file in place.
    return element.writeTo (file, juce::XmlElement::TextFormat());
}

// Accepts the two forms insertIdFor produces: "b:" with a code from 2 up to just below
// firstHostedCode, and "p:" with a non-empty identifier. "b:1", "b:" and "b:7x" are refused. At
// most ten digits are allowed, which always fit the 64-bit value, whereas ten digits can overflow
// an int.
bool isValidInsertId (const juce::String& key)
{
    if (key.startsWith ("b:"))
    {
        const auto digits = key.substring (2);
        return digits.isNotEmpty() && digits.length() <= 10 && digits.containsOnly ("0123456789")
               && digits.getLargeIntValue() >= 2 && digits.getLargeIntValue() < PluginHost::firstHostedCode;
    }
    return key.startsWith ("p:") && key.length() > 2;
}

/** A preference stored as a small integer: the file's value when it is one of
    the valid ones, else the initial value. */
int readChoice (const juce::XmlElement& element, const char* name, int numChoices, int initial)
{
    const auto text = element.getStringAttribute (name).trim();
    if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
        return initial;
    const auto value = text.getIntValue();
    return value >= 0 && value < numChoices ? value : initial;
}
} // namespace

//==============================================================================
bool readTextFileCapped (const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
    // A regular file only: opening a named pipe or a device left in its place would block.
    auto read = platform::readTextFile (file, maxBytes);
    // On failure text is left untouched, so callers must test the result before using it.
    if (! read.has_value())
        return false;
    text = std::move (*read);
    return true;
}

juce::File pluginDataFolder()
{
    auto folder = platform::PlatformPaths::library ("ZantuMix");
    (void) folder.createDirectory();
    return folder;
}

// True when the file name, without folders and extension, has "ARA" as a whole word in capitals.
// "Tuner ARA.vst3" and "Tuner_ARA.vst3" match; "Tiara.vst3" and "ARA2.vst3" do not. Both slash
// kinds are cut, so Windows paths work too.
bool isAraPluginFile (const juce::String& fileOrIdentifier)
{
    auto name = fileOrIdentifier.fromLastOccurrenceOf ("/", false, false);
    name = name.fromLastOccurrenceOf ("\\", false, false);
    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);

    // A word is a run of ASCII letters and digits; only its length and whether it spells "ARA"
    // matter, so the scan builds no strings (a long identifier stays linear).
    const auto isWordChar = [] (juce::juce_wchar c)
    { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };

    int length = 0;
    bool spellsAra = true;
    // The loop has no end condition because the terminating zero must also close the last word;
    // otherwise a name ending in "ARA" would be missed.
    for (auto p = name.getCharPointer();; ++p)
    {
        const auto c = *p;
        if (c != 0 && isWordChar (c))
        {
            // The length test comes before the index and keeps it inside the literal. Counting
            // goes on past three, so "ARAX" ends with length 4 and fails.
            spellsAra = spellsAra && length < 3 && c == (juce::juce_wchar) "ARA"[length];
            ++length;
            continue;
        }
        if (length == 3 && spellsAra)
            return true;
        length = 0;
        spellsAra = true;
        if (c == 0)
            return false;
    }
}

//==============================================================================
PluginHost::PluginHost (Options optionsToUse) : options (std::move (optionsToUse))
{
    // A default-constructed dataFolder selects the shared folder; any other value keeps this
    // host's files apart.
    folder = options.dataFolder == juce::File() ? pluginDataFolder() : options.dataFolder;
    (void) folder.createDirectory();
    // Read before anything can save, so a change made before the known list is
    // loaded does not overwrite the user's preferences with the initial values.
    loadPrefs();
}

PluginHost::~PluginHost()
{
    // The manager window reads the host and listens to its list: it goes first.
    delete managerWindow.getComponent();
    // The listener is added only in loadKnownPlugins, which may not have run; removing one that
    // was not added does nothing.
    knownList.removeChangeListener (this);
    knownList.setCustomScanner (nullptr);
}

PluginHost& PluginHost::instance()
{
    (void) registryHookInstalled;
    // The lock is held while the host is constructed, so two threads cannot each make one. The
    // mutex is not recursive: nothing the constructor runs may call instance(), or it would wait
    // for itself.
    std::lock_guard<std::mutex> guard (holderLock);
    if (holder == nullptr)
    {
        // No delete is needed here, since JUCE deletes DeletedAtShutdown objects when it shuts
        // down.
        holder = new HostHolder();
        holder->host = std::make_unique<PluginHost> (Options {});
    }
    return *holder->host;
}

void PluginHost::addStandardFormats (juce::AudioPluginFormatManager& manager, const juce::File& stateFolder)
{
    // The manager takes ownership of both format objects.
    manager.addFormat (new juce::VST3PluginFormat());
    manager.addFormat (new Lv2PluginFormat (stateFolder));
}

// Derives a code from the identifier alone, so it comes out the same in each run. The low 30 bits
// of the hash are kept and bit 30 is set, giving a positive int from 0x40000000 to 0x7FFFFFFF. A
// hash ending in 0x80000005 gives 0x40000005.
int PluginHost::baseTypeCode (const juce::String& identifierString)
{
    const auto hash = (juce::uint64) identifierString.hashCode64();
    return (int) ((hash & 0x3FFFFFFFu) | 0x40000000u);
}

// Wraps from the last code to the first, so the search for a free code in rebuildLists covers the
// whole range wherever it starts.
int PluginHost::nextTypeCode (int code)
{
    return code >= lastHostedCode ? firstHostedCode : code + 1;
}

void PluginHost::loadKnownPlugins()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (loaded)
        return;
    // Set before the work starts, so a nested call returns at once, and a failed read is not
    // repeated by later calls.
    loaded = true;

    if (options.addFormats)
        options.addFormats (formatManager);
    else
        addStandardFormats (formatManager, folder);

    // The order matters: the two clean-up steps work on the list just read, and the code sets are
    // built from what they leave.
    readKnownPluginsFile();
    runShellRetryOnce();
    purgeAraPlugins();
    rebuildLists();

    knownList.setCustomScanner (std::make_unique<OutOfProcessScanner> (options.scanLimits));
    // Listening starts last, so the changes made during loading do not come back as callbacks.
    // That is why the steps above save and rebuild by themselves.
    knownList.addChangeListener (this);
}

void PluginHost::readKnownPluginsFile()
{
    juce::String text;
    if (! readTextFileCapped (folder.getChildFile (knownPluginsFileName), maxKnownPluginsBytes, text))
        return;
    const auto xml = XmlText::parseStrict (text);
    if (xml == nullptr)
        return;

    // The list is cleared only once the file has parsed, so an unreadable or malformed file leaves
    // it alone. A well-formed file with another root tag leaves it empty.
    knownList.clear();
    knownList.clearBlacklistedFiles();
    if (! xml->hasTagName ("KNOWNPLUGINS"))
        return;

    for (auto* child : xml->getChildIterator())
    {
        if (child->hasTagName ("BLACKLISTED"))
        {
            knownList.addToBlacklist (child->getStringAttribute ("id"));
            continue;
        }
        juce::PluginDescription description;
        // Children that loadFromXml does not recognise as a plug-in are skipped, and the rest of
        // the file still loads.
        if (description.loadFromXml (*child))
            knownList.addType (description);
    }
}

// Takes matching entries off the blacklist a single time per data folder, so that a later scan can
// try them again. The marker file is written even when nothing matched, with the number of entries
// as its text, and its existence alone prevents another round. Entries that fail again therefore
// stay blacklisted.
void PluginHost::runShellRetryOnce()
{
    const auto marker = folder.getChildFile (shellRetryMarkerName);
    if (marker.existsAsFile())
        return;

    juce::StringArray retried;
    for (const auto& entry : knownList.getBlacklistedFiles())
        if (entry.contains ("WaveShell") || entry.contains (",ksWV"))
            retried.add (entry);
    for (const auto& entry : retried)
        knownList.removeFromBlacklist (entry);

    (void) platform::writeTextFile (marker, juce::String (retried.size()));
    if (! retried.isEmpty())
        saveKnownPlugins();
}

void PluginHost::purgeAraPlugins()
{
    bool removedType = false;
    // getTypes returns a copy, so removing a type inside the loop does not disturb the iteration.
    for (const auto& type : knownList.getTypes())
    {
        if (isAraPluginFile (type.fileOrIdentifier))
        {
            knownList.removeType (type);
            removedType = true;
        }
    }
    for (const auto& entry : knownList.getBlacklistedFiles())
        if (isAraPluginFile (entry))
            knownList.removeFromBlacklist (entry);

    // Only a removed type causes a save here. An entry taken off the blacklist alone leaves the
    // file at the next save, and until then each load drops it again.
    if (removedType)
        saveKnownPlugins();
}

void PluginHost::saveKnownPlugins()
{
    if (const auto xml = knownList.createXml())
        (void) writeXml (*xml, folder.getChildFile (knownPluginsFileName));
}

// Rebuilds everything derived from knownList. The descriptions map holds each known type, while
// the format, preference and disabled settings narrow only the two code sets, so a plug-in hidden
// from them can still be found by its code.
void PluginHost::rebuildLists()
{
    JUCE_ASSERT_MESSAGE_THREAD
    descriptions.clear();
    effectCodes.clear();
    instrumentCodes.clear();

    for (const auto& type : knownList.getTypes())
    {
        const auto identifier = type.createIdentifierString();
        // If two identifiers both hash to 0x40000005, the first in the list keeps it and the
        // second gets 0x40000006. A code can therefore shift when the list changes, which is why
        // insertIdFor builds on the identifier string. The same identifier met twice reuses its
        // code, and the later description wins.
        auto code = baseTypeCode (identifier);
        // Probe past codes held by other identifiers; the range has 2^30 codes,
        // far more than any list, so the walk ends.
        for (auto found = descriptions.find (code);
             found != descriptions.end() && found->second.createIdentifierString() != identifier;
             found = descriptions.find (code))
            code = nextTypeCode (code);
        descriptions[code] = type;
        // The LV2 scan marks only generators as instruments; an LV2 instrument
        // has no audio input, so it would only ever be refused as an effect.
        auto& stored = descriptions[code];
        // The flag changes in this map only; knownList and the saved file keep the scanner's
        // value.
        if (stored.pluginFormatName == "LV2" && ! stored.isInstrument && stored.category.startsWith ("Instrument"))
            stored.isInstrument = true;
    }

    // Collects one kind of plug-in in two steps: filter, then group by maker and name so that the
    // same plug-in in several formats can be reduced to the preferred one. Filtering comes first,
    // so with only VST3 let through, a preference for LV2 has nothing to choose from.
    const auto fillPass = [this] (bool instruments, std::set<int>& into)
    {
        std::map<juce::String, std::vector<int>> groups;
        std::vector<juce::String> groupOrder;
        for (const auto& [code, description] : descriptions)
        {
            if (description.isInstrument != instruments)
                continue;
            // The LV2 scan counts the declared audio ports: MIDI-only plug-ins have
            // no audio to insert, and an effect needs an input too.
            if (description.pluginFormatName == "LV2"
                && (description.numOutputChannels <= 0 || (! instruments && description.numInputChannels <= 0)))
                continue;
            if (disabled.count (description.createIdentifierString()) != 0)
                continue;
            // Choice 1 stands for the platform's own format: LV2 here, where Audio Units do not
            // exist (the stored numbers stay as they are).
            if (formatFilter == 1 && description.pluginFormatName != "LV2")
                continue;
            if (formatFilter == 2 && description.pluginFormatName != "VST3")
                continue;
            const auto key = description.manufacturerName + "|" + description.name;
            auto& group = groups[key];
            if (group.empty())
                groupOrder.push_back (key);
            group.push_back (code);
        }

        for (const auto& key : groupOrder)
        {
            const auto& group = groups[key];
            // With LV2 and VST3 versions in a group, prefer 1 keeps the LV2 code, prefer 2 the
            // VST3 code, and 0 keeps both. A group of one is kept whatever its format.
            if ((prefer == 1 || prefer == 2) && group.size() > 1)
            {
                const auto* wanted = prefer == 1 ? "LV2" : "VST3";
                int chosen = 0;
                bool found = false;
                for (const auto code : group)
                {
                    // There is no break, so among several codes of the wanted format the highest
                    // is kept, as the group is in ascending code order.
                    if (descriptions[code].pluginFormatName == wanted)
                    {
                        chosen = code;
                        found = true;
                    }
                }
                if (found)
                {
                    into.insert (chosen);
                    continue;
                }
            }
            // Also reached when no member has the wanted format: a preference never hides a
            // plug-in altogether.
            into.insert (group.begin(), group.end());
        }
    };

    fillPass (false, effectCodes);
    fillPass (true, instrumentCodes);
}

void PluginHost::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The sets are rebuilt before the message goes out, so listeners that query the host see the
    // new state.
    saveKnownPlugins();
    rebuildLists();
    sendChangeMessage();
}

bool PluginHost::descriptionForMenuId (int code, juce::PluginDescription& out) const
{
    const auto found = descriptions.find (code);
    if (found == descriptions.end())
        return false;
    // out is written only when the code is known.
    out = found->second;
    return true;
}

// Does not load the list itself, so the name is empty until loadKnownPlugins has run, as it is for
// an unknown code.
juce::String PluginHost::nameForCode (int code) const
{
    const auto found = descriptions.find (code);
    return found == descriptions.end() ? juce::String() : found->second.name;
}

// Gives the persistent form of a code: 7 becomes "b:7", and a hosted code becomes "p:" plus its
// identifier. Codes below 2 and unknown hosted codes give an empty string, which noteRecent takes
// as nothing to record.
juce::String PluginHost::insertIdFor (int code) const
{
    if (code < firstHostedCode)
        return code >= 2 ? "b:" + juce::String (code) : juce::String();
    const auto found = descriptions.find (code);
    return found == descriptions.end() ? juce::String() : "p:" + found->second.createIdentifierString();
}

void PluginHost::noteRecent (int code)
{
    const auto id = insertIdFor (code);
    if (id.isEmpty())
        return;
    // Erasing first keeps each id unique and moves a repeated one to the front: noting c in a, b,
    // c gives c, a, b. The oldest entry falls off beyond maxRecent.
    recent.erase (std::remove (recent.begin(), recent.end(), id), recent.end());
    recent.insert (recent.begin(), id);
    if (recent.size() > (size_t) maxRecent)
        recent.resize ((size_t) maxRecent);
    savePrefs();
    sendChangeMessage();
}

//==============================================================================
juce::String PluginHost::unconnectedPortsError (const juce::PluginDescription& description, const HostedPluginEffect& effect)
{
    // Compares the declared LV2 ports with the channels the instance ended up with, so it has to
    // run after the effect has settled its layout. Other formats give an empty string, meaning no
    // error.
    if (description.pluginFormatName != "LV2" || effect.instance == nullptr)
        return {};
    return Lv2PortCounts::of (description.fileOrIdentifier)
        .unconnectedError (effect.instance->getTotalNumInputChannels(), effect.instance->getTotalNumOutputChannels());
}

// Creates the effect while the caller waits. It returns null with error set when the code is
// unknown, the layout is refused or ports stay unconnected; when creation itself fails, the text
// comes from the format manager. An instance rejected after creation is destroyed along with its
// effect on return.
std::unique_ptr<InsertEffect> PluginHost::createEffect (int code, juce::String& error)
{
    loadKnownPlugins();
    juce::PluginDescription description;
    if (! descriptionForMenuId (code, description))
    {
        error = notKnownError;
        return {};
    }

    auto instance = formatManager.createPluginInstance (description, creationRateHz, creationBlockSize, error);
    if (instance == nullptr)
        return {};

    auto effect = std::make_unique<HostedPluginEffect> (std::move (instance), code, description.isInstrument);
    if (! effect->layoutAccepted)
    {
        error = noUsableLayoutError;
        return {};
    }
    const auto portError = unconnectedPortsError (description, *effect);
    if (portError.isNotEmpty())
    {
        error = portError;
        return {};
    }
    return effect;
}

// Runs the same checks as createEffect but reports through the callback. For an unknown code the
// callback runs before this function returns, so a caller must be ready for it at once.
void PluginHost::createEffectAsync (int code, CreateCallback callback)
{
    loadKnownPlugins();
    juce::PluginDescription description;
    if (! descriptionForMenuId (code, description))
    {
        if (callback)
            callback (nullptr, notKnownError);
        return;
    }

    const bool isInstrument = description.isInstrument;
    // Captures copies and not this, so the completion needs neither the host nor this call's
    // locals. The callback is moved in and must not be used below this point.
    auto completion = [callback = std::move (callback), code, isInstrument, description] (std::unique_ptr<juce::AudioPluginInstance> instance,
                                                                                          const juce::String& errorText)
    {
        if (instance == nullptr)
        {
            if (callback)
                callback (nullptr, errorText.isNotEmpty() ? errorText : juce::String (couldNotCreateError));
            return;
        }

        auto effect = std::make_unique<HostedPluginEffect> (std::move (instance), code, isInstrument);
        if (! effect->layoutAccepted)
        {
            // The rejected plug-in is destroyed before the callback runs, so it is already gone
            // when the caller reacts, for instance by trying another.
            effect.reset();
            if (callback)
                callback (nullptr, noUsableLayoutError);
            return;
        }
        const auto portError = unconnectedPortsError (description, *effect);
        if (portError.isNotEmpty())
        {
            effect.reset();
            if (callback)
                callback (nullptr, portError);
            return;
        }
        if (callback)
            callback (std::move (effect), {});
    };

    formatManager.createPluginInstanceAsync (description, creationRateHz, creationBlockSize, std::move (completion));
}

//==============================================================================
void PluginHost::savePrefs()
{
    juce::XmlElement root ("PluginPrefs");
    root.setAttribute ("formatFilter", formatFilter);
    root.setAttribute ("prefer", prefer);
    root.setAttribute ("menuView", menuView);
    // Written as 1 or 0 because readChoice accepts digits only.
    root.setAttribute ("groupBuiltIn", groupBuiltIn ? 1 : 0);
    for (const auto& id : disabled)
        root.createNewChildElement ("Disabled")->setAttribute ("id", id);
    for (const auto& [id, name] : userCategories)
    {
        auto* element = root.createNewChildElement ("Category");
        element->setAttribute ("id", id);
        element->setAttribute ("name", name);
    }
    // Stored newest first; loadPrefs appends in file order, so the order survives a restart.
    for (const auto& key : recent)
        root.createNewChildElement ("Recent")->setAttribute ("key", key);
    (void) writeXml (root, folder.getChildFile (prefsFileName));
}

void PluginHost::loadPrefs()
{
    juce::String text;
    if (! readTextFileCapped (folder.getChildFile (prefsFileName), maxPrefsBytes, text))
        return;
    const auto xml = XmlText::parseStrict (text);
    if (xml == nullptr || ! xml->hasTagName ("PluginPrefs"))
        return;

    // A missing or invalid setting falls back on its own: no format filter, no preference, menu
    // view 1 and built-in grouping on, without affecting the others.
    formatFilter = readChoice (*xml, "formatFilter", 3, 0);
    prefer = readChoice (*xml, "prefer", 3, 0);
    menuView = readChoice (*xml, "menuView", 2, 1);
    groupBuiltIn = readChoice (*xml, "groupBuiltIn", 2, 1) == 1;

    for (auto* child : xml->getChildIterator())
    {
        if (child->hasTagName ("Disabled"))
        {
            const auto id = child->getStringAttribute ("id");
            if (id.isNotEmpty())
                disabled.insert (id);
        }
        else if (child->hasTagName ("Category"))
        {
            const auto id = child->getStringAttribute ("id");
            const auto name = child->getStringAttribute ("name");
            if (id.isNotEmpty() && name.isNotEmpty())
                userCategories[id] = name;
        }
        else if (child->hasTagName ("Recent"))
        {
            const auto key = child->getStringAttribute ("key");
            // Applies the rules noteRecent keeps: valid ids, no duplicates, at most maxRecent.
            // Extra entries are the oldest, since they come last. Whether the plug-in is still
            // known is not checked, as the list is not loaded yet.
            if (isValidInsertId (key) && recent.size() < (size_t) maxRecent
                && std::find (recent.begin(), recent.end(), key) == recent.end())
                recent.push_back (key);
        }
    }
}

// Expects 0 for all formats, 1 for LV2 or 2 for VST3. Another number would filter nothing and be
// read back as 0 at the next start. Rebuilding needs the message thread.
void PluginHost::setFormatFilter (int value)
{
    formatFilter = value;
    savePrefs();
    rebuildLists();
    sendChangeMessage();
}

void PluginHost::setPrefer (int value)
{
    prefer = value;
    savePrefs();
    rebuildLists();
    sendChangeMessage();
}

// No rebuild is needed, because rebuildLists does not use the menu view; listeners only have to
// draw again. The same holds for setGroupBuiltIn.
void PluginHost::setMenuView (int value)
{
    menuView = value;
    savePrefs();
    sendChangeMessage();
}

void PluginHost::setGroupBuiltIn (bool value)
{
    groupBuiltIn = value;
    savePrefs();
    sendChangeMessage();
}
