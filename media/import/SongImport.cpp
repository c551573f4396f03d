/*
 * Takes songs from chosen paths into the library, either used where they are or copied first, and
 * later fills in their tags. Paths become tasks, the user picks a mode, and startImport adds the
 * songs at once or queues a copy batch. The job threads never touch the library: they post each
 * result to the message thread, where copyResult and mergeTagResult apply it. Copy runs are
 * tracked by importDone and importTotal, and tag reading holds off until the two meet. The closing
 * summary goes out after the library edit, and once more if some of its songs prove unreadable.
 */
#include "media/import/SongImport.h"

#include "document/RemoteHelpGate.h"
#include "ui/look/text/Translation.h"

#include <juce_events/juce_events.h>

namespace PlayerLib
{
// The caller gets a reference into a static, so askImport can both read the mode and assign the
// user's answer to it. It lives in memory only: a new process starts at 1 again.
int& lastImportMode()
{
    static int mode = 1;
    return mode;
}

SongImport::SongImport (ImportHost& h, MediaLibrary& m) : host (h), media (m) {}

SongImport::~SongImport()
{
    stopJobs();
}

// Safe to run twice: the window may call it before the destructor does, and resetting an empty
// pointer does nothing. The null pointers it leaves make startImport's copy branch and
// startTagReading return early.
void SongImport::stopJobs()
{
    // Must come before the resets: they wait for the running job, and this flag is what makes that
    // job end early.
    flags->closing.store (true);
    // Each job thread's destructor drops what waits and waits for its running job.
    importJobs.reset();
    tagJobs.reset();
}

void SongImport::chooseFolders (const juce::String& playlistName)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (host.takesRecording() || OrvixLinkHelp::gate().stopsFileDialog())
        return;
    const auto title = playlistName.isNotEmpty() ? tr ("Add a folder to this playlist") : tr ("Import folders as playlists");
    // The answer can come long after this call returns, when the import may be gone, hence the
    // weak reference.
    host.chooseFolderPaths (title, [weak = juce::WeakReference<SongImport> (this), playlistName] (const juce::StringArray& paths)
                            {
                                if (auto* self = weak.get())
                                    self->foldersChosen (paths, playlistName); });
}

// Collects the paths once just to see whether any folder holds a song; importFiles then collects
// them again for the tasks. An empty playlistName turns each folder into its own playlist.
void SongImport::foldersChosen (const juce::StringArray& paths, const juce::String& playlistName)
{
    if (paths.isEmpty())
        return;
    if (const auto sources = collectImportSources (paths); sources.folders.empty())
    {
        // When files were left out, the box tells which and why instead of claiming there was no
        // audio at all.
        const auto leftOut = skippedFilesText (sources.skipped);
        host.showNoAudioFolders (leftOut.isNotEmpty() ? leftOut : tr ("No audio files in this folder."));
        return;
    }
    importFiles (paths, playlistName, playlistName.isEmpty());
}

void SongImport::importFiles (const juce::StringArray& paths, const juce::String& playlistName, bool foldersAsPlaylists)
{
    const auto sources = collectImportSources (paths);
    lastSkipped = sources.skipped;
    const auto tasks = importTasksFor (sources, playlistName, foldersAsPlaylists, media.library);
    // askImport returns silently without tasks, so this status is the user's only answer when
    // everything chosen was skipped.
    if (const auto leftOut = skippedFilesText (sources.skipped); tasks.empty() && leftOut.isNotEmpty() && ! host.takesRecording())
        host.setStatus (leftOut);
    askImport (tasks, sources.skipped);
}

juce::String SongImport::importMessage (const std::vector<ImportTask>& tasks)
{
    juce::int64 bytes = 0;
    // A size below zero counts as 0, so it can't lower the total.
    for (const auto& t : tasks)
        bytes += juce::jmax ((juce::int64) 0, juce::File (t.file).getSize());
    return juce::String ((int) tasks.size()) + tr (" song(s), ") + juce::File::descriptionOfSizeInBytes (bytes);
}

void SongImport::askImport (const std::vector<ImportTask>& tasks, const SkippedFiles& skipped)
{
    if (tasks.empty() || host.takesRecording())
        return;
    // The dialog doesn't block, so tasks and skipped are captured by value. The chosen mode is
    // remembered only when the user adds; closing the dialog leaves the old preselection.
    host.askImport (importMessage (tasks), lastImportMode(), [weak = juce::WeakReference<SongImport> (this), tasks, skipped] (int mode)
                    {
                        if (auto* self = weak.get())
                        {
                            lastImportMode() = mode;
                            self->startImport (tasks, mode == 1, skipped);
                        } });
}

void SongImport::startImport (const std::vector<ImportTask>& tasks, bool inPlace, const SkippedFiles& skipped)
{
    // Recording is tested again because a take may have begun while the dialog was open.
    JUCE_ASSERT_MESSAGE_THREAD
    if (tasks.empty() || host.takesRecording())
        return;
    const auto folder = host.playerFolder();
    // An existing folder counts as success. An in-place import stops here too when the host has no
    // Player folder.
    if (folder == juce::File() || ! folder.createDirectory())
        return;
    // Playlists are created before any song is added, because addImportedSong only looks them up
    // and skips a name it can't find. Tasks sharing a new name create it once, since the second
    // lookup finds it.
    for (const auto& t : tasks)
        if (t.playlist.isNotEmpty() && media.library.findPlaylist (t.playlist) == nullptr)
            media.library.playlists.push_back ({ t.playlist, {} });
    media.rebuildSidebar();

    if (inPlace)
    {
        // These keys must equal those addImportedSong stores, so both go through resolvePath;
        // beginSummary looks the songs up by them.
        juce::StringArray keys;
        for (const auto& t : tasks)
        {
            addImportedSong (t.file, t.playlist, true);
            keys.add (media.resolvePath (juce::File (t.file)));
        }
        finishEdit();
        const auto skippedText = skippedFilesText (skipped);
        beginSummary (juce::String ((int) tasks.size()) + tr (" song(s) added (used where they are).")
                          + (skippedText.isEmpty() ? juce::String() : " " + skippedText),
                      keys);
        return;
    }

    if (importJobs == nullptr)
        return;
    // Counters restart only when no run is in progress; otherwise the new tasks join it. With 3 of
    // 10 done, adding 5 shows 3 / 15. A cancel left from the previous run is cleared here, or
    // batchEnded would take the new run for a cancelled one.
    if (! copying())
    {
        importFailed = importTotal = importDone = 0;
        importSkipped = {};
        copiedKeys.clear();
        flags->cancel.exchange (false);
    }
    importTotal += (int) tasks.size();
    importSkipped += skipped;
    host.showCancelImport (true);
    host.setStatus (tr ("Importing ") + juce::String (importDone) + " / " + juce::String (importTotal));

    // The job holds its own folder, tasks and a share of the flags, so it needs nothing from this
    // object while copying. Results and the final batchEnded are posted from the same thread and
    // arrive in that order, so the counts are complete when the batch closes.
    importJobs->add ([weak = juce::WeakReference<SongImport> (this), folder, tasks, jobFlags = flags] (const std::function<bool()>&)
                     {
                        // The destructor sets closing before the job thread goes, so the flags stop a copy in time.
                        runCopyBatch (folder, tasks, *jobFlags, [&] (const CopyOutcome& outcome, const juce::String& playlist)
                                      {
                                          juce::MessageManager::callAsync ([weak, outcome, playlist]
                                                                           {
                                                                               if (auto* self = weak.get())
                                                                                   self->copyResult (outcome, playlist);
                                                                           });
                                      });
                        juce::MessageManager::callAsync ([weak]
                                                         {
                                                             if (auto* self = weak.get())
                                                                 self->batchEnded();
                                                         }); });
}

// Only raises the flag; the counters stay as they are until batchEnded runs, so copying() remains
// true until then.
void SongImport::cancelImport()
{
    flags->cancel.exchange (true);
    host.setStatus (tr ("Import cancelled."));
}

void SongImport::copyResult (const CopyOutcome& outcome, const juce::String& playlist)
{
    ++importDone;
    if (outcome.ok)
    {
        addImportedSong (outcome.path, playlist, false);
        // The bare file name is the key addImportedSong gives a copied song. Failed copies are
        // left out, so the summary never waits for their tags.
        copiedKeys.add (juce::File (outcome.path).getFileName());
    }
    else
        ++importFailed;
    libraryDirty = true;
    host.setStatus (tr ("Importing ") + juce::String (importDone) + " / " + juce::String (importTotal) + ": "
                    + juce::File (outcome.path).getFileName());
}

void SongImport::batchEnded()
{
    // Runs once per batch. After a cancel the total shrinks to what was done, 4 of 10 becoming 4
    // of 4; otherwise an earlier batch of a joined run returns and leaves the closing to the last.
    // Either way copying() is false before finishEdit refreshes the list, so startTagReading is no
    // longer held back.
    if (flags->cancel.load())
        importTotal = importDone;
    else if (importDone < importTotal)
        return;
    host.showCancelImport (false);
    finishEdit();
    const auto skippedText = skippedFilesText (importSkipped);
    const auto skippedPart = skippedText.isEmpty() ? juce::String() : " " + skippedText;
    if (importFailed < 1)
        beginSummary (juce::String (importDone) + tr (" song(s) added to Media.") + skippedPart, copiedKeys);
    else
        beginSummary (juce::String (importFailed) + tr (" file(s) could not be copied.") + skippedPart, copiedKeys);
}

void SongImport::beginSummary (const juce::String& line, const juce::StringArray& keys)
{
    importLine = line;
    // Songs still awaited from an earlier import are forgotten: their tags are merged as usual but
    // no longer bring up a summary.
    awaitingTags.clear();
    unreadableOfImport.clear();
    // The refresh that ended the import has queued the tags of its new songs; a song whose tags
    // were read before in this run is known already.
    for (const auto& key : keys)
    {
        // Edited songs and those with a duration are passed over because startTagReading doesn't
        // queue them, so waiting for them might never end.
        const auto found = media.library.songs.find (key);
        if (found == media.library.songs.end() || found->second.edited || found->second.seconds > 0.0)
            continue;
        if (foundUnreadable (key))
            unreadableOfImport.addIfNotAlreadyThere (fileForKey (key, host.playerFolder()).getFileName());
        else
            awaitingTags.insert (key);
    }
    host.setStatus (importSummaryText());
}

juce::String SongImport::importSummaryText() const
{
    if (unreadableOfImport.isEmpty())
        return importLine;
    return importLine + " " + tr ("Could not be read (they show 0:00): ") + firstFewNames (unreadableOfImport) + ".";
}

// Called once for a whole in-place import or finished copy run, not per song.
void SongImport::finishEdit()
{
    media.save();
    media.rebuildSidebar();
    media.refreshSongList ({});
}

void SongImport::addImportedSong (const juce::String& path, const juce::String& playlist, bool inPlace)
{
    const juce::File file (path);
    // A copied song is keyed by its file name, which fileForKey joins to the Player folder again;
    // one used in place is keyed by its resolved path.
    const auto key = inPlace ? media.resolvePath (file) : file.getFileName();
    auto& library = media.library;
    // Importing a song again takes it off the removed list. An existing entry keeps its title and
    // other details.
    library.removed.removeString (key, false);
    if (library.songs.find (key) == library.songs.end())
    {
        SongInfo song;
        song.title = file.getFileNameWithoutExtension();
        song.added = juce::Time::currentTimeMillis();
        library.songs.emplace (key, song);
    }
    // New songs go to the top of the library but to the end of the playlist: importing A then B
    // gives B, A in the order and A, B in the playlist. A key already present keeps its place in
    // both.
    if (! library.order.contains (key))
        library.order.insert (0, key);
    if (playlist.isNotEmpty())
        if (auto* p = library.findPlaylist (playlist))
            if (! p->items.contains (key))
                p->items.add (key);
}

void SongImport::startTagReading()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (copying() || tagJobs == nullptr)
        return;
    juce::StringArray keys;
    // tagQueued keeps a song whose file yielded no duration from being read again at each call;
    // readTagsAgain lifts that for one key.
    for (const auto& [key, song] : media.library.songs)
        if (! (song.seconds > 0.0) && ! song.edited && ! tagQueued.contains (key))
        {
            keys.add (key);
            tagQueued.add (key);
        }
    if (keys.isEmpty())
        return;
    tagJobs->add ([weak = juce::WeakReference<SongImport> (this), folder = host.playerFolder(), keys, jobFlags = flags] (const std::function<bool()>& stopping)
                  { runTagBatch (
                        folder, keys, [&]
                        { return jobFlags->closing.load() || stopping(); },
                        [weak] (const TagResult& result)
                        {
                            juce::MessageManager::callAsync ([weak, result]
                                                             {
                                                                  if (auto* self = weak.get())
                                                                      self->mergeTagResult (result); });
                        }); });
}

void SongImport::readTagsAgain (const juce::String& key)
{
    // Both parts are needed: startTagReading skips a key that is still queued and a song whose
    // duration is above 0. An edited song keeps its duration and so its details.
    tagQueued.removeString (key);
    if (auto found = media.library.songs.find (key); found != media.library.songs.end() && ! found->second.edited)
        found->second.seconds = 0.0;
}

void SongImport::mergeTagResult (const TagResult& result)
{
    // The import's summary is shown again, once, when the last of its songs' tags is in and some
    // could not be read; other songs' results (those read at every start) say nothing.
    const bool awaited = awaitingTags.erase (result.key) != 0;
    // Called at the end of each path, after this song's own name has joined unreadableOfImport, so
    // the last awaited song is named too.
    const auto finishSummary = [this, awaited]
    {
        if (awaited && awaitingTags.empty() && ! unreadableOfImport.isEmpty())
            host.setStatus (importSummaryText());
    };
    auto found = media.library.songs.find (result.key);
    if (found == media.library.songs.end() || found->second.edited)
    {
        finishSummary();
        return;
    }
    auto& song = found->second;
    song.title = result.title;
    song.artist = result.artist;
    song.album = result.album;
    song.genre = result.genre;
    song.seconds = result.seconds;
    libraryDirty = true;
    // The song stays in the library at 0 seconds; its key is remembered so that a later import of
    // it reports it at once.
    if (! (result.seconds > 0.0))
    {
        ++unreadableCount;
        unreadableKeys.insert (result.key);
        if (awaited)
            unreadableOfImport.addIfNotAlreadyThere (fileForKey (result.key, host.playerFolder()).getFileName());
    }
    else
        unreadableKeys.erase (result.key);
    finishSummary();
}
} // namespace PlayerLib
