#pragma once

// Lv2PluginFormat: LV2 plug-ins on lilv, behind the framework's plug-in
// format and instance interfaces, so the host, the scanner and the hosted
// effect treat them like any other format.
//
// An instance is instantiated once (again only for a new sample rate, a
// longer block, or after its output ran away), activated in prepareToPlay and
// deactivated in releaseResources, and activated at least once before it is
// freed. Every port is connected to a buffer as the plug-in declares it: audio
// ports to the channels of their bus (grouped by port group, a side-chain
// input on a bus of its own), CV ports and anything the caller's buffer lacks
// to scratch buffers, control ports to values the parameters own, atom inputs
// to a MIDI event sequence and atom outputs to buffers of their own. Longer
// blocks are cut to the longest length the plug-in was told.
//
// The plug-in gets the URID map and unmap, options (shortest and longest
// block, sample rate; no nominal length, which some plug-ins take for a fixed
// one), a log that discards, and its own worker: requests from run go through
// a lock-free ring to the instance's worker thread, which runs them beside the
// runs (never beside a state save or restore, an activation or a
// deactivation); answers come back through another ring and are delivered
// after the next run; the worker is drained and joined before the instance is
// freed. A plug-in whose work is not safe against its own run is marked
// (serialiseWorkOf, a built-in list): its work waits for a gap between runs,
// and a block that meets the work passes the dry input instead, delayed by the
// plug-in's latency. State is lilv's state text, saved and restored with the
// plug-in data folder as the
// place for the plug-in's files (state:mapPath). The latency port is read
// after every run and passed on by a timer on the message thread.
//
// The editor is the plug-in's own X11 editor, loaded through suil into a
// window the framework embeds, when the plug-in has one that needs nothing but
// its ports (a GTK or Qt editor cannot go into an X11 window here, and one
// that reaches into the instance could outlive it); any other plug-in gets
// the generic editor. Everything is hosted on Debian's lilv and suil: the
// framework's own LV2 host is compiled out.
//
// The scan of a plug-in (in the scanner child) also instantiates, activates,
// runs one silent block, deactivates and frees it, so a plug-in that crashes
// there is blacklisted before it is ever inserted.
//
// Threads: the format, creation, prepare, release, state and the editor on
// the message thread; processBlock on one audio thread at a time (it only
// try-locks the lock that state, prepare and a serialised worker hold, and
// passes a block it could not lock dry); the worker thread per instance; parameter values are
// atomics, read and written from any thread. lilv's world is shared and
// guarded by its own mutex.

#include <juce_audio_processors/juce_audio_processors.h>

class Lv2PluginFormat : public juce::AudioPluginFormat
{
public:
    static constexpr const char* formatName = "LV2";
    /** The longest run the plug-ins are told about; longer blocks are cut. */
    static constexpr int maxRunLength = 8192;

    /** stateFolder: where plug-ins keep the files their states refer to. */
    explicit Lv2PluginFormat (juce::File stateFolder);

    /** A plug-in library stays loaded for the rest of the process once an
        instance of it was made: the default, because some libraries allocate
        at load and free nothing at unload (each device restart that unloads
        them would grow the heap). keepLibrariesLoaded turns it on again after
        unloadLibrariesWithTheirInstances, which lets a library unload with its
        last instance (resetting what plug-ins keep in their library's globals). */
    static void keepLibrariesLoaded();
    static void unloadLibrariesWithTheirInstances();

    /** Marks the plug-in with this URI as one whose work is not safe beside its
        run: its work waits for a gap between runs, and blocks meanwhile pass dry.
        Applies to instances made from now on. */
    static void serialiseWorkOf (const juce::String& uri, bool serialised = true);
    static bool isWorkSerialised (const juce::String& uri);
    /** True while an LV2 instance has work queued or running, or answers not yet
        delivered by a run (false for another format). A host lets the work
        finish (runs blocks) before it saves a state it means to compare. */
    static bool isWorking (const juce::AudioPluginInstance&);
    /** Blocks an LV2 instance passed dry because it was busy (0 for another format). */
    static int dryBlocksOf (const juce::AudioPluginInstance&);
    ~Lv2PluginFormat() override;

    juce::String getName() const override { return formatName; }
    /** Describes the plug-in with this URI, after one instantiate, activate,
        silent run, deactivate and free (nothing when instantiation fails). */
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String& uri) override;
    bool fileMightContainThisPluginType (const juce::String& uri) override;
    juce::String getNameOfPluginFromIdentifier (const juce::String& uri) override;
    bool pluginNeedsRescanning (const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override;
    bool canScanForPlugins() const override { return true; }
    bool isTrivialToScan() const override { return false; }
    /** Every installed plug-in's URI (lilv finds them on the LV2 path). */
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool recursive, bool allowAsync) override;
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

private:
    void createPluginInstance (const juce::PluginDescription&, double initialSampleRate, int initialBufferSize,
                               PluginCreationCallback) override;

    juce::File stateFolder;
};
