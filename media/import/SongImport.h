#pragma once

// media/import (library zantu_media_import): bringing songs into the Media
// window's library and reading their tags. PlayerLib::SongImport is the
// window's import behaviour without its components: the folder chooser
// (behind the remote-help gate), the task list, the "Add songs" choice, the
// copy runs with their progress and summary, the adding of one song, and
// the tag reading of songs without a duration with its merge rules.
//
// Threads: the message thread for everything here; one job thread for
// copies and one for tags (JobThread). Jobs read only their own copies of the
// folder and tasks and the shared ImportFlags, and post results through
// callAsync with a weak reference, so results that arrive after the import
// has gone are dropped. The destructor sets closing and waits for both job
// threads: copies stop within one 1 MB chunk and tag jobs before their next
// file, so the wait is short and no thread is ever killed.

#include "media/import/CopyJob.h"
#include "media/import/ImportSources.h"
#include "media/import/JobThread.h"
#include "media/import/TagReader.h"
#include "media/library/MediaLibrary.h"

#include <functional>
#include <memory>
#include <set>

namespace PlayerLib
{
/** What the import asks of its window: the Player folder, the status line, the
    take recorder, the "Cancel import" key, the dialogs and the chooser. Every
    method has a default meaning "not available here". Message thread. */
struct ImportHost
{
    virtual ~ImportHost() = default;
    virtual juce::File playerFolder() { return {}; }
    virtual void setStatus (const juce::String&) {}
    virtual bool takesRecording() { return false; }
    virtual void showCancelImport (bool) {}
    /** Shows the "Add songs" dialog with message (translated) and item preselected; onAdd gets the chosen
        item (0 copy, 1 in place) when the user adds. Never blocks. */
    virtual void askImport (const juce::String& /*message*/, int /*preselected*/, std::function<void (int)> /*onAdd*/) {}
    /** Opens the native folder chooser titled title (translated), several folders allowed; onChosen gets the
        full paths, never called when none is chosen. */
    virtual void chooseFolderPaths (const juce::String& /*title*/, std::function<void (const juce::StringArray&)> /*onChosen*/) {}
    /** The "Import Folder" box for chosen folders that hold no song: message (translated) is "No audio files
        in this folder." or, when files were left out, what was left out and why (skippedFilesText). */
    virtual void showNoAudioFolders (const juce::String& /*message*/) {}
};

/** The "Add songs" dialog's preselected item for the whole process: 0 copy, 1 use in place (initially). */
int& lastImportMode();

class SongImport
{
public:
    SongImport (ImportHost& host, MediaLibrary& media);
    /** Sets closing and waits for the job threads (see the header note). */
    ~SongImport();

    /** Opens the folder chooser unless remote help holds the file dialogs; empty playlistName: each folder
        becomes a playlist. */
    void chooseFolders (const juce::String& playlistName);
    /** The chooser's answer. */
    void foldersChosen (const juce::StringArray& paths, const juce::String& playlistName);
    /** Builds the tasks of paths and asks the user; with no task, says what special files were
        skipped, if any. */
    void importFiles (const juce::StringArray& paths, const juce::String& playlistName, bool foldersAsPlaylists);
    /** The dialog's text: "N song(s), SIZE". */
    static juce::String importMessage (const std::vector<ImportTask>& tasks);
    /** Shows the "Add songs" choice; adding starts the import, whose closing status names what
        was skipped. */
    void askImport (const std::vector<ImportTask>& tasks, const SkippedFiles& skipped = {});
    /** Adds in place at once, or queues a copy batch. */
    void startImport (const std::vector<ImportTask>& tasks, bool inPlace, const SkippedFiles& skipped = {});
    /** The "Cancel import" action. */
    void cancelImport();
    void addImportedSong (const juce::String& path, const juce::String& playlist, bool inPlace);

    /** Queues a tag job for the songs without a duration not queued before (not while copies run). */
    void startTagReading();
    /** Merges one tag result (dropped for a song gone or edited meanwhile). */
    void mergeTagResult (const TagResult& result);
    /** Lets the next startTagReading read a song's file again, as a file that changed: a
        listing may have found it while it was still being written (a take's conversion claims
        its name with an empty file first) and read no duration from it. */
    void readTagsAgain (const juce::String& key);

    /** True while a tag job runs or waits (its last results may still be on their way). */
    bool tagReadingBusy() const { return tagJobs != nullptr && tagJobs->busy(); }
    /** Sets closing and waits for both job threads now (the window's close does it before it
        saves its state); nothing is queued afterwards. */
    void stopJobs();
    /** True while a copy run is in progress. */
    bool copying() const { return importDone < importTotal; }

    /** True when the tag reader found no audio in the song of key in this run (its row shows 0:00). */
    bool foundUnreadable (const juce::String& key) const { return unreadableKeys.count (key) != 0; }
    /** The status line of the last import: its closing line, and once the tags of its songs are
        in, the first few of them that could not be read. */
    juce::String importSummaryText() const;

    int importTotal = 0, importDone = 0, importFailed = 0;
    /** The special files left out of the copy run in progress, and by the last importFiles. */
    SkippedFiles importSkipped, lastSkipped;
    /** Tag results without a length in this run (mediatool prints it). */
    int unreadableCount = 0;
    /** Set by every result; the window's timer saves and refreshes. */
    bool libraryDirty = false;
    juce::StringArray tagQueued;
    const std::shared_ptr<ImportFlags> flags = std::make_shared<ImportFlags>();

private:
    void copyResult (const CopyOutcome& outcome, const juce::String& playlist);
    void batchEnded();
    void finishEdit();
    /** Shows line as the import's summary and waits for the tags of keys, the songs it added. */
    void beginSummary (const juce::String& line, const juce::StringArray& keys);

    /** The songs the copy run in progress added. */
    juce::StringArray copiedKeys;
    /** The last import's closing line, its songs whose tags are not in yet, and the names of
        those that could not be read. */
    juce::String importLine;
    std::set<juce::String, KeyOrder> awaitingTags;
    juce::StringArray unreadableOfImport;
    std::set<juce::String, KeyOrder> unreadableKeys;

    ImportHost& host;
    MediaLibrary& media;
    std::unique_ptr<JobThread> importJobs = std::make_unique<JobThread> ("Zantu Mix import"),
                               tagJobs = std::make_unique<JobThread> ("Zantu Mix tags");

    JUCE_DECLARE_WEAK_REFERENCEABLE (SongImport)
};
} // namespace PlayerLib
