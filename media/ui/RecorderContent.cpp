/*
 * Builds, lays out and runs the Media window. The controls call into helpers for the song list,
 * player, recorder, import, video and lyrics, and those call back here for what they need shown.
 * Playback state lives in the audio engine behind host.mediaInput, which may be null: keys write
 * its atomic values, and a timer polls them to move the display, carry out postponed seeks and go
 * on to the next song. The constructor restores the library and last view before the timer starts,
 * and the destructor stops the timer before it takes anything down. Host callbacks may be empty,
 * and answers that arrive later hold a SafePointer, as the window may have closed.
 */
#include "media/ui/RecorderContent.h"
#include "media/ui/SideModel.h"

#include "document/RemoteHelpGate.h"
#include "engine/core/AudioEngine.h"
#include "media/import/CopyJob.h"
#include "media/import/ImportSources.h"
#include "media/library/LibraryFile.h"
#include "media/lyrics/KaraokeJobs.h"
#include "media/player/WaveCache.h"
#include "media/ui/AddSongsDialog.h"
#include "media/ui/LibraryMenus.h"
#include "platform/A11y.h"
#include "platform/PlatformPaths.h"
#include "platform/TextFiles.h"
#include "ui/controls/FaderMidi.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/WindowFront.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace RecorderUi
{
// Lives for the run of the program. Its restored flag tells the first window, which takes its view
// from the library, from later ones, which take it from here.
MediaWindowMemory& mediaWindowMemory()
{
    // One Media window hands its view, sort, shuffle and song to the next one of the run.
    static MediaWindowMemory memory;
    return memory;
}

namespace
{
constexpr int topBarHeight = 44, transportHeight = 78, waveHeight = 130, statusHeight = 34;
constexpr int keyWidth = 40, keyHeight = 34, edge = 12;
// The top row's keys right of the output key at their full widths, with their gaps.
constexpr int topKeysFullWidth = 110 + 84 + 64 + 84 + 96 + 72 + 78 + 84 + 48 + 8;
constexpr int outputsKeyWidest = 190, topKeyPadding = 10;
constexpr int sidePanelWidth = 186, tableX = 194;
// Learn items take menu ids from 100 up, so that they cannot meet the loop item's id 1.
constexpr int rowHeight = 24, playMenuLearnBase = 100;
// Playback that stops this close to the end counts as finished: a 180 second song has ended at
// 179.9 or later.
constexpr double endOfSongSeconds = 0.1;
// The menu uses the negated target as the item's id (-14 gives 14), so the targets must be whole,
// negative and distinct.
const double autoTargets[] = { -14.0, -16.0, -18.0, -23.0 };

struct Column
{
    int id;
    const char* header;
    int width, minimum, maximum;
};
// Ids are written into the saved column layout and used as sort keys, so an id must keep its
// column. Apart from "#", the names are passed through tr.
const Column columns[] = { { 1, "#", 38, 30, 60 }, { 2, "Name", 230, 80, 600 }, { 3, "Artist", 130, 60, 400 }, { 4, "Album", 130, 60, 400 }, { 5, "Genre", 90, 50, 300 }, { 6, "Duration", 72, 50, 120 }, { 7, "Date Added", 130, 80, 220 }, { 8, "Plays", 50, 40, 90 } };

} // namespace

int headerNameWidth (const juce::String& name, int headerHeight)
{
    // The table header writes a column's name in bold at half its height, 4 pixels in from each
    // side, and keeps half its height at the right for the sort arrow.
    const float text = juce::Font ((float) headerHeight * 0.5f, juce::Font::bold).getStringWidthFloat (name);
    // With a header 28 high and a name measuring 60.3, this is 61 + 8 + 14 + 2 = 85; the last 2
    // are spare.
    return (int) std::ceil (text) + 8 + headerHeight / 2 + 2;
}

namespace
{
/** The top row from the right edge inwards: each key takes min(left, width), then min(left, gap). */
struct RightToLeft
{
    // right is the x where the next key ends, left the room still free.
    int right, left;
    // At w = 820 the row starts with right 808 and left 796. take (110, 8) gives x 698 and width
    // 110, and leaves right 690 and left 678. Once the room is used up the widths shrink to 0, so
    // a key never gets a negative size.
    juce::Rectangle<int> take (int width, int gap, int y, int h)
    {
        const int w = std::min (left, width);
        left -= w;
        right -= w;
        juce::Rectangle<int> r (right, y, w, h);
        const int g = std::min (left, gap);
        left -= g;
        right -= g;
        return r;
    }
};

void largeMenu()
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
}

bool fileDialogsAllowed()
{
    return ! OrvixLinkHelp::gate().stopsFileDialog();
}
} // namespace

//==================================================================================================
Content::Content (Host h) : host (std::move (h))
{
    // The controls are wired first, then the window memory and the library are read, and last the
    // size is set and the timer started. The first layout therefore measures final texts, and the
    // first tick finds a library.
    setTitle (tr ("Media"));
    sideModel = std::make_unique<SideModel> (*this);

    volumeLabel.setText (tr ("Volume"), juce::dontSendNotification);
    volumeLabel.setColour (juce::Label::textColourId, juce::Colour (textDim));
    volumeLabel.setJustificationType (juce::Justification::centred);
    volumeLabel.setFont (juce::Font (11.0f));
    addAndMakeVisible (volumeLabel);

    sourceBox.setTitle (tr ("Recording source"));
    sourceBox.onChange = [this]
    {
        // Ids are the index in sources plus one, because a combo box uses 0 for no selection: id 3
        // means sources[2].
        const int id = sourceBox.getSelectedId();
        if (id >= 1 && id <= (int) sources.size() && host.setRetroSource != nullptr)
            host.setRetroSource (sources[(size_t) id - 1].id);
    };
    // Added without being shown. Its text is still read for the display's RETRO line.
    addChildComponent (sourceBox);

    outputsKey.setTitle (tr ("Media output"));
    outputsKey.getProperties().set ("dropArrow", true);
    outputsKey.setTooltip (tr ("Where the take is sent: also straight to the Master, Groups, Buses or hardware outputs (tick one or more), besides the INPUT \"Media\" of a channel."));
    outputsKey.onClick = [this]
    {
        if (host.showOutputsMenu != nullptr)
            host.showOutputsMenu (&outputsKey);
    };
    updateOutputsKey();
    addAndMakeVisible (outputsKey);

    volumeKnob.setTitle (tr ("Playback volume"));
    volumeKnob.titleOverride = tr ("Playback volume in dB");
    volumeKnob.textProvider = [this]
    { return volumeText (volumeKnob.getValue()); };
    volumeKnob.parser = [] (const juce::String& text, double& value)
    { return parseDecibels (text, value); };
    // Set without notification, so opening the window does not store the volume again through
    // onValueChange.
    volumeKnob.setValue (host.mediaInput != nullptr ? volumeGainToDb (host.mediaInput->playerGainTarget.load()) : 0.0, juce::dontSendNotification);
    volumeKnob.onValueChange = [this]
    {
        const double db = volumeKnob.getValue();
        // The engine gets a linear gain, the settings get decibels.
        if (host.mediaInput != nullptr)
            host.mediaInput->playerGainTarget.store (volumeDbToGain (db));
        if (host.savePlayerVolume != nullptr)
            host.savePlayerVolume (db);
    };
    addAndMakeVisible (volumeKnob);

    recKey.setButtonText (tr ("REC"));
    stopKey.setButtonText (tr ("STOP"));
    playKey.setButtonText (tr ("PLAY"));
    loopKey.setButtonText (tr ("LOOP"));
    loopKey.setClickingTogglesState (true);
    stopKey.onClick = [this]
    { stopPressed(); };
    recKey.onClick = [this]
    {
        if (recorder.isRecordingTakes())
            finishTakes();
        else
            startTakes();
    };
    recKey.setRightClick ([this]
                          { recorder.showRetroMenu(); });
    playKey.onClick = [this]
    { playOrPause(); };
    playKey.setRightClick ([this]
                           { showPlayMenu (&playKey); });
    loopKey.onClick = [this]
    { setLoop (loopKey.getToggleState()); };
    recKey.setTooltip (tr ("Record: the channels whose R key is on are saved as takes (no channel armed = a message). Right-click: Retrospective Record (always keeps the last 5 minutes; the yellow dot is lit while it does) and Save the Last 5 Minutes."));
    recKey.setDescription (tr ("Retrospective Record is off. Open the menu of this key to switch it on."));
    stopKey.setTooltip (tr ("Stop (a second press goes back to the start of the song)."));
    playKey.setTooltip (tr ("Play the selected song; while it plays, the same key pauses it (Space does the same)."));
    backKey.setTooltip (tr ("Back 5 seconds (hold the key to keep going back)."));
    forwardKey.setTooltip (tr ("Forward 5 seconds (hold the key to keep going on)."));
    // Held down, these keys repeat after 500 ms and then every 120 ms, each repeat moving another
    // 5 seconds.
    for (auto* key : { &backKey, &forwardKey })
        key->setRepeatSpeed (500, 120);
    backKey.onClick = [this]
    { seekBy (-5.0); };
    forwardKey.onClick = [this]
    { seekBy (5.0); };

    onTopKey.setTooltip (tr ("On top: the Media window stays above the mixer and the other windows."));
    onTopKey.onClick = [this]
    {
        media.library.onTop = onTopKey.getToggleState();
        saveLibraryNow();
        // The key is set from the library after the save, so it shows the value the library holds.
        onTopKey.setToggleState (media.library.onTop, juce::dontSendNotification);
        // A component without a parent is its own top level; then there is no window to raise.
        if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
            WindowFront::applyOnTopChoice (*window, media.library.onTop);
        video.applyVideoOnTop();
    };

    pinKey.setTooltip (tr ("Pin: a compact Player in the right sidebar of the mixer (tab PLAYER)."));
    pinKey.setTitle (tr ("Pin the Player to the sidebar"));
    pinKey.setToggleState (host.playerPinned != nullptr && host.playerPinned(), juce::dontSendNotification);
    pinKey.onClick = [this]
    {
        if (host.setPlayerPinned != nullptr)
            host.setPlayerPinned (pinKey.getToggleState());
        setStatus (pinKey.getToggleState() ? tr ("Player pinned to the sidebar") : tr ("Player unpinned"));
    };
    addAndMakeVisible (pinKey);

    videoKey.setTooltip (tr ("Video: shows or hides the picture of the video song that is loaded (MP4, MOV, M4V)."));
    videoKey.setTitle (tr ("Show video"));
    videoKey.onClick = [this]
    { video.showVideo (videoKey.getToggleState()); };
    lyricsKey.setTooltip (tr ("Lyrics: a black window with the lyrics of the song that is loaded, lit as they are sung (songs in the Karaoke playlist get their lyrics made)."));
    lyricsKey.setTitle (tr ("Show lyrics"));
    lyricsKey.onClick = [this]
    { lyrics.compactShowLyrics (lyricsKey.getToggleState()); };
    addAndMakeVisible (lyricsKey);
    addAndMakeVisible (videoKey);

    autoGainKey.setTooltip (tr ("Auto Gain: every song plays at the same loudness (the target), its true peak at -1 dBTP at most. No limiter: the dynamics stay."));
    autoGainKey.setTitle (tr ("Auto Gain"));
    autoGainKey.onClick = [this]
    { setAutoGain (autoGainKey.getToggleState()); };
    addAndMakeVisible (autoGainKey);
    autoTargetKey.setTooltip (tr ("The loudness target of Auto Gain"));
    autoTargetKey.setTitle (tr ("Auto Gain target"));
    autoTargetKey.onClick = [this]
    { showAutoTargetMenu (&autoTargetKey); };
    addAndMakeVisible (autoTargetKey);
    // Shows the state before the library is read; it is called again further down, once the
    // library has been opened.
    refreshVolumeDisplay();

    resetKey.setButtonText (tr ("Reset Window"));
    resetKey.setTitle (tr ("Reset Window"));
    resetKey.setTooltip (tr ("Back to the first size of this window, the first order and width of the columns."));
    resetKey.onClick = [this]
    { resetWindow(); };
    cancelImportKey.setButtonText (tr ("Cancel import"));
    cancelImportKey.setTitle (tr ("Cancel import"));
    cancelImportKey.onClick = [this]
    {
        songImport.cancelImport();
        setStatus (tr ("Import cancelled."));
    };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &recKey, &stopKey, &playKey, &loopKey, &backKey, &forwardKey, &lcd, &meter, &resetKey, &cancelImportKey, &onTopKey })
        addAndMakeVisible (c);
    // The loop above made this key visible along with the others; it shows during an import
    // through showCancelImport.
    cancelImportKey.setVisible (false);

    openKey.setButtonText (tr ("OPEN"));
    openKey.setTitle (tr ("Open audio files"));
    openKey.setTooltip (tr ("Adds songs to Media (WAV, AIFF, FLAC, MP3, M4A, and video: MP4, MOV, M4V): they are copied into the Player folder. You can also drop files on this window."));
    openKey.onClick = [this]
    { chooseFiles(); };
    addAndMakeVisible (openKey);

    table.setRowHeight (rowHeight);
    table.setMultipleSelectionEnabled (true);
    table.setTitle (tr ("Songs"));
    auto& header = table.getHeader();
    // A long translated name widens its column, up to the maximum, and a short one never narrows
    // it. For "Plays" (50, at most 90) a need of 62 gives 62, 120 gives 90, and 40 gives 50.
    for (const auto& c : columns)
    {
        const auto name = c.id == 1 ? juce::String (c.header) : tr (c.header);
        header.addColumn (name, c.id, juce::jlimit (c.width, c.maximum, headerNameWidth (name, table.getHeaderHeight())), c.minimum, c.maximum);
    }
    header.setSortColumnId (1, true);
    // Taken before a saved layout is applied, as resetWindow goes back to this text. The listener
    // is added after it, once the columns are in place.
    defaultColumns = header.toString();
    header.addListener (&columnWatch);
    header.setTitle (tr ("Song list columns"));
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    // true includes nested children, as the rows and cells are the components that get the clicks.
    table.addMouseListener (this, true);
    table.addKeyListener (&songActions.songKeys);
    addAndMakeVisible (table);

    sideList.setModel (sideModel.get());
    sideList.setRowHeight (rowHeight);
    sideList.setTitle (tr ("Library and playlists"));
    sideList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    sideList.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (sideList);
    tableScroller.attach (&table);
    sideScroller.attach (&sideList);

    searchBox.setTextToShowWhenEmpty (tr ("Search songs"), juce::Colour (textDim));
    searchBox.setJustification (juce::Justification::centred);
    searchBox.setTitle (tr ("Search songs"));
    searchBox.setDescription (tr ("Title, artist, album or genre. Return = play the first song, Esc = clear"));
    searchBox.setTooltip (tr ("Search: title, artist, album or genre. Return = play the first song, Esc = clear."));
    searchBox.setFont (juce::Font (14.0f));
    searchBox.setText (PlayerLib::sharedSearchText(), juce::dontSendNotification);
    searchBox.onTextChange = [this]
    { media.setSearchText (searchBox.getText(), false); };
    searchBox.onReturnKey = [this]
    {
        // Return with no match does nothing.
        if (media.rows.empty())
            return;
        {
            // Selecting a row calls the table's model at once. The guard marks the selection as
            // made by code, and its scope ends before the song is started explicitly.
            const juce::ScopedValueSetter<bool> guard (selectionGuard, true);
            table.selectRow (0);
        }
        cuePending = false;
        startStream (media.rows.front().file, true);
        setStatus (media.rows.front().title);
    };
    searchBox.onEscapeKey = [this]
    {
        // Cleared without notification, so that onTextChange does not run as well as the call
        // below.
        searchBox.setText ({}, juce::dontSendNotification);
        media.setSearchText ({}, true);
    };
    addAndMakeVisible (searchBox);

    waveform.onSeek = [this] (double seconds)
    {
        // The waveform shows the cued song: a click seeks it when it plays, else loads it there.
        const auto song = selectedSong.isNotEmpty() ? selectedSong : player.currentSong;
        if (song == player.currentSong && isCurrentSongLoaded())
            player.seekToSeconds (seconds);
        else if (juce::File::isAbsolutePath (song) && juce::File (song).existsAsFile())
        {
            startStream (song, false);
            // Set after the load has been asked for, since the length is not known yet. The timer
            // seeks once it is, and starts playback then.
            pendingSeek = std::max (0.0, seconds);
        }
    };
    waveform.getPosition = [this]
    {
        const bool shown = selectedSong.isEmpty() || selectedSong == player.currentSong;
        // When the song shown is not the loaded one, the position is put far before the start, so
        // no playhead falls into the picture.
        return isCurrentSongLoaded() && shown ? positionSeconds() : -1.0e9;
    };
    waveform.showText (tr ("Select a song, press REC, or drop songs here"));
    addAndMakeVisible (waveform);
    // The result arrives later, when another song may be selected. The waveform is reloaded if the
    // path is still the one shown; the loudness is applied if it is the loaded one.
    waveMaker.onReady = [safe = juce::Component::SafePointer<Content> (this)] (const juce::File& song, bool full)
    {
        if (safe == nullptr)
            return;
        const auto path = song.getFullPathName();
        if (full)
        {
            // The full run wrote the loudness too: read it again, and apply it to the loaded song.
            safe->loudnessCache.erase (path);
            if (path == safe->player.currentSong)
                safe->applyAutoGain();
        }
        safe->unreadableSongs.removeString (path);
        if (path == (safe->selectedSong.isNotEmpty() ? safe->selectedSong : safe->player.currentSong))
            safe->loadWaveform (path);
        safe->table.repaint();
    };
    waveMaker.onUnreadable = [safe = juce::Component::SafePointer<Content> (this)] (const juce::File& song)
    {
        if (safe != nullptr)
            safe->noteUnreadable (song.getFullPathName());
    };

    prevKey.setButtonText (tr ("PREV"));
    nextKey.setButtonText (tr ("NEXT"));
    shuffleKey.setButtonText (tr ("SHUFFLE"));
    shuffleKey.setClickingTogglesState (true);
    prevKey.setTooltip (tr ("Previous song in this list"));
    nextKey.setTooltip (tr ("Next song in this list"));
    shuffleKey.setTooltip (tr ("Shuffle: the next song is a random one from this list"));
    loopKey.setTooltip (tr ("Loop: play this song again and again"));
    prevKey.onClick = [this]
    { playNeighbour (-1); };
    nextKey.onClick = [this]
    { playNeighbour (1); };
    shuffleKey.onClick = [this]
    {
        rememberState();
        setStatus (shuffleKey.getToggleState() ? tr ("Shuffle on") : tr ("Shuffle off"));
    };
    prevKey.learnTarget = "app/mediaPrev";
    playKey.learnTarget = "app/mediaPlay";
    stopKey.learnTarget = "app/mediaStop";
    recKey.learnTarget = "app/mediaRec";
    nextKey.learnTarget = "app/mediaNext";
    loopKey.learnTarget = "app/mediaLoop";
    shuffleKey.learnTarget = "app/mediaShuffle";
    for (auto* key : { &prevKey, &nextKey, &shuffleKey })
        addAndMakeVisible (key);
    for (auto* key : { &recKey, &stopKey, &playKey, &loopKey, &backKey, &forwardKey, &prevKey, &nextKey, &shuffleKey })
    {
        // Reached with the Tab key, but a mouse click leaves the focus where it was, for example
        // in the song table.
        key->setWantsKeyboardFocus (true);
        key->setMouseClickGrabsKeyboardFocus (false);
    }

    statusLabel.setColour (juce::Label::textColourId, juce::Colour (textDim));
    statusLabel.setFont (juce::Font (12.0f));
    addAndMakeVisible (statusLabel);
    setStatus (tr ("Output: choose \"Media\" in a channel's INPUT (or tick it on top of the input)."));

    rebuildSourceBox();

    auto& memory = mediaWindowMemory();
    media.sortColumn = memory.sortColumn;
    media.sortForwards = memory.sortForwards;
    header.setSortColumnId (media.sortColumn, media.sortForwards);
    shuffleKey.setToggleState (memory.shuffle, juce::dontSendNotification);

    const auto folder = playerFolder();
    PlayerLib::setCacheRoot (folder);
    // Guarded because an empty File means that no player folder is set.
    if (folder != juce::File())
        PlayerLib::deleteLeftoverParts (folder);

    // Loads the library, adds "Karaoke" when missing (saving then) and takes the last view.
    media.open();
    // The first window of the run starts from the view stored in the library, limited to the range
    // 0 to 7. A key is kept for the views from artistView to playlistView and emptied for the
    // others.
    if (! memory.restored)
    {
        memory.restored = true;
        media.view = juce::jlimit (0, 7, media.library.lastView);
        media.viewKey = media.view >= PlayerLib::artistView && media.view <= PlayerLib::playlistView ? media.library.lastViewKey : juce::String();
    }
    else
    {
        media.view = memory.view;
        media.viewKey = memory.viewKey;
    }
    // A playlist the window last showed may have gone since (deleted, or another library).
    if (media.view == PlayerLib::playlistView && media.library.findPlaylist (media.viewKey) == nullptr)
    {
        media.view = PlayerLib::allSongs;
        media.viewKey = {};
    }

    if (media.library.columns.isNotEmpty())
    {
        // The flag tells the column listener that this change comes from the restore. The layout
        // text carries a sort column of its own, so the window's sort is set again after it.
        const juce::ScopedValueSetter<bool> restoring (columnsRestoring, true);
        header.restoreFromString (media.library.columns);
        header.setSortColumnId (media.sortColumn, media.sortForwards);
    }
    onTopKey.setToggleState (media.library.onTop, juce::dontSendNotification);
    loopKey.setToggleState (media.library.loop, juce::dontSendNotification);

    // Repeated now that the library holds the real Auto Gain switch and target.
    refreshVolumeDisplay();
    loudnessCache.clear();
    applyAutoGain();
    media.rebuildSidebar();
    media.refreshSongList ({});

    if (auto* engine = host.mediaInput)
    {
        const auto* stream = dynamic_cast<const PlayerLib::SongStream*> (engine->streamHolder.get());
        const juce::File song (memory.song.isNotEmpty() && juce::File::isAbsolutePath (memory.song) ? juce::File (memory.song) : juce::File());
        // The engine may still hold the song a previous window started. It is taken over if the
        // engine holds no take, the file exists and the stream's path is the remembered one;
        // nothing is reloaded, so playback goes on unbroken.
        if (stream != nullptr && engine->takeHolder == nullptr && song.existsAsFile() && stream->path == memory.song)
        {
            player.streamSong = player.currentSong = memory.song;
            // Taken from the engine, so that the first tick can tell a song that has just ended
            // from one that was paused.
            player.wasPlaying = engine->mediaPlaying.load();
            // The window before this one started the song and counted it: going on is no new play.
            player.playCounted = true;
            loadWaveform (player.currentSong);
            const juce::ScopedValueSetter<bool> guard (selectionGuard, true);
            for (int r = 0; r < (int) media.rows.size(); ++r)
                if (media.rows[(size_t) r].file == player.currentSong)
                {
                    table.selectRow (r);
                    break;
                }
        }
    }

    setSize (defaultWidth, defaultHeight);
    startTimerHz (timerHz);
}

Content::~Content()
{
    // First of all, so that no tick meets members that are already gone.
    stopTimer();
    // A running take is finished here, so its files are complete; it is listed, not cued.
    closing = true;
    // Must come before recorder.takes is reset, as finishing needs the recorder.
    finishTakes();
    recorder.takes.reset();
    video.destroyVideoWindow();
    lyrics.lyricsEditorWindow.reset();
    lyrics.lyricsWindow.reset();
    // Both flags are raised before stopJobs, so a running import sees them while it is being
    // stopped.
    songImport.flags->cancel.store (true);
    songImport.flags->closing.store (true);
    table.getHeader().removeListener (&columnWatch);
    // The import's copy and tag jobs stop before their next file; a playlist file being read is
    // dropped. Their answers find no window.
    songImport.stopJobs();
    listReader.reset();
    // Needs the shuffle key and the current song, so it runs while the members are still whole.
    rememberState();
    tableScroller.attach (nullptr);
    sideScroller.attach (nullptr);
    table.removeMouseListener (this);
    table.removeKeyListener (&songActions.songKeys);
    // The table and the list drop their models here, before member destruction could leave them
    // pointing at a deleted one.
    table.setModel (nullptr);
    sideList.setModel (nullptr);
}

// Called when shuffle changes and when the window closes. The song path is what the next window
// compares with the engine's stream.
void Content::rememberState()
{
    auto& memory = mediaWindowMemory();
    memory.view = media.view;
    memory.viewKey = media.viewKey;
    memory.sortColumn = media.sortColumn;
    memory.sortForwards = media.sortForwards;
    memory.shuffle = shuffleKey.getToggleState();
    memory.song = player.currentSong;
}

//==================================================================================================
void Content::resized()
{
    // Height is handed out from the top: 44 for the keys, 78 for the transport, 130 for the
    // waveform, then the status band, and the rest to the library. At h = 560 with a one-line
    // status 274 are left. A low window loses its library first: at h = 200 the waveform gets 78
    // and the status nothing.
    const int w = getWidth(), h = getHeight();
    const int t = std::min (h, topBarHeight);

    // Top row, from the right edge inwards.
    const int topY = 8, topH = std::max (t - 16, 0);
    RightToLeft row { w - edge, w < 25 ? 0 : w - 24 };
    // The keys keep their full widths while that leaves the output key its own; in a narrower
    // window they close in on their words, so the output key's text is not the one cut.
    const bool roomy = w - 2 * edge - topKeysFullWidth >= outputsKeyWidest;
    // The full row needs 728 pixels, the two edges 24 and the output key 190, so the keys have
    // their full widths from w = 942 on. At 820 each shrinks to its words plus padding, though
    // never beyond its full width.
    const auto textKey = [roomy] (const juce::TextButton& key, int full)
    {
        const auto words = (int) std::ceil (ZantuLook::font (11.0f, "Semibold").getStringWidthFloat (key.getButtonText()));
        return roomy ? full : std::min (full, words + 2 * topKeyPadding);
    };
    const auto toggleKey = [roomy] (const ProToggle& key, int full)
    { return roomy ? full : std::min (full, RecorderUi::toggleWidthFor (key, 0) + topKeyPadding); };
    resetKey.setBounds (row.take (textKey (resetKey, 110), 8, topY, topH));
    onTopKey.setBounds (row.take (toggleKey (onTopKey, 84), 8, topY, topH));
    pinKey.setBounds (row.take (toggleKey (pinKey, 64), 8, topY, topH));
    autoTargetKey.setBounds (row.take (textKey (autoTargetKey, 84), 4, topY, topH));
    autoGainKey.setBounds (row.take (toggleKey (autoGainKey, 96), 8, topY, topH));
    videoKey.setBounds (row.take (toggleKey (videoKey, 72), 4, topY, topH));
    lyricsKey.setBounds (row.take (toggleKey (lyricsKey, 78), 8, topY, topH));
    openKey.setBounds (row.take (textKey (openKey, 84), 0, topY, topH));
    // Leaves a gap of 8 before the next key. 300 pixels left give 190, 150 give 142, and 60 give
    // 60, as the bounds below never exceed the room left.
    const int e = row.left < 109 ? 100 : std::min (row.left - 8, outputsKeyWidest);
    outputsKey.setBounds (edge, topY, std::max (0, std::min (row.left, e)), topH);

    // Transport band.
    const int b = std::min (h - t, transportHeight);
    transportPanel = { 4, t + 3, w <= 8 ? 0 : w - 8, std::max (b - 6, 0) };
    const int inner = std::max (b - 6, 10);
    // Centres the 34 high keys in the panel: with t = 44 and inner = 72, keyY is 66, so a key
    // spans 66 to 100 in a panel from 47 to 119.
    const int keyY = t + (inner - 44) / 2 + 8;
    int left = w - 8 <= 16 ? 0 : w - 24, x = edge;
    // Left to right, each with the gap after it; the wider gaps set off the loop and shuffle keys
    // and then the display.
    const std::pair<ProKey*, int> keys[] = { { &prevKey, 5 }, { &backKey, 5 }, { &stopKey, 5 }, { &playKey, 5 }, { &recKey, 5 }, { &forwardKey, 5 }, { &nextKey, 13 }, { &loopKey, 5 }, { &shuffleKey, 15 } };
    for (const auto& [key, gap] : keys)
    {
        const int slot = std::min (left, keyWidth);
        // When room runs short the slot shrinks but the key keeps its size, centred on the slot. A
        // slot of 25 puts the key 7 pixels further left.
        key->setBounds (x - (keyWidth - slot) / 2, keyY, keyWidth, keyHeight);
        x += slot;
        left -= slot;
        const int g = std::min (left, gap);
        x += g;
        left -= g;
    }
    const int bInner = inner - 10;
    // The right end is served next: the volume knob, then a gap of 6, then the meter. The display
    // takes what remains between the keys and the meter.
    const int m = std::min (left, 76);
    const int labelH = std::min (bInner, 12);
    volumeLabel.setBounds (w - edge - m, t + 8, m, labelH);
    // Near the transport panel's top, where Titanium's sheen leaves its dim text short of the rule.
    volumeLabel.setColour (juce::Label::textColourId, readableOnGlassIn (juce::Colour (textDim), bodyTextContrast, transportPanel, volumeLabel.getBounds()));
    volumeKnob.setBounds (w - edge - m, t + 8 + labelH, m, bInner - labelH);
    left -= m;
    left -= std::min (left, 6);
    const int meterW = std::min (left, 44);
    meter.setBounds (x + left - meterW, t + 8, meterW, bInner);
    const int rest = left - meterW;
    lcd.setBounds (x, t + 8, std::max (0, rest - std::min (rest, 10)), bInner);
    // The knob's value label is found by type among its children. It gets a title for screen
    // readers and is kept out of the Tab order, so the knob itself is the stop.
    for (auto* child : volumeKnob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            label->setTitle (tr ("Playback volume in dB"));
            label->setWantsKeyboardFocus (false);
        }

    // Waveform band.
    const int s = std::min (h - t - b, waveHeight), y1 = t + b;
    wavePanel = { 4, y1 + 3, std::max (w - 8, 0), std::max (s - 6, 0) };
    waveform.setBounds (9, y1 + 7, std::max (w - 18, 0), std::max (s - 14, 0));

    // Status band: a message too long for one line takes more, and the library band gives them;
    // the cancel key keeps its one-line height, centred beside them.
    const int z = std::max (0, std::min ((w < 29 ? 16 : w - 12) - 16, 110));
    // At w = 820 the cancel key takes 110 and leaves the text 682. The room is kept even while the
    // key is hidden, so the text does not reflow when an import starts.
    const int labelW = std::max (0, w - 28 - z);
    // Counted before the band's height, which depends on it. showStatusText compares against this
    // value to see whether a new layout is needed.
    statusLines = statusLabel.linesFor (labelW);
    const int v = std::min (h - t - b - s, statusHeight + (statusLines - 1) * statusLabel.lineStep());
    const int oneLine = std::min (v, statusHeight);
    statusPanel = { 6, h - v + 4, w < 13 ? 0 : w - 12, std::max (v - 10, 0) };
    cancelImportKey.setBounds (w - 14 - z, h - v + 6 + (v - oneLine) / 2, z, std::max (oneLine - 14, 0));
    statusLabel.setBounds (14, h - v + 5, labelW, std::max (v - 12, 0));

    // Library band.
    const int y2 = t + b + s;
    // Takes what the other bands left, less 6 pixels of margin; 0 in a window too low for it.
    const int f = std::max (h - t - b - s - v - 6, 0), f8 = std::max (f - 8, 0);
    const int p = w >= 194 ? sidePanelWidth : std::max (w - 8, 0);
    sidePanel = { 4, y2 + 3, p, f };
    sideList.setBounds (7, y2 + 7, std::max (p - 6, 0), f8);
    const int x0 = std::min (w, tableX);
    tablePanel = { x0, y2 + 3, std::max (w - x0 - 4, 0), f };
    const int searchH = std::min (f8, 30);
    searchBox.setBounds (x0 + 8, y2 + 10, std::max (w - x0 - 20, 0), std::max (searchH - 6, 0));
    table.setBounds (x0 + 3, y2 + 7 + searchH, w - x0 <= 10 ? 0 : w - x0 - 10, f8 - searchH);
}

void Content::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (juce::Colour (stripAreaBg));
    g.setColour (juce::Colour (topbarBg));
    g.fillRect (0, 0, w, topBarHeight);
    if (w > 0)
    {
        g.setColour (juce::Colour (sectionBorder));
        // The last pixel row of the 44 high top bar, as its lower border.
        g.fillRect (0, 43, w, 1);
    }
    // The panel rectangles come from the last resized(); those left without area in a small window
    // are skipped.
    for (const auto& panel : { transportPanel, wavePanel, sidePanel, tablePanel, statusPanel })
        if (panel.getWidth() > 0 && panel.getHeight() > 0)
            fillGlassPanel (g, panel, 7.0f);
}

//==================================================================================================
bool Content::playerPlaying() const
{
    auto* engine = host.mediaInput;
    // The playing flag alone is not enough: a take or a stream must be loaded too.
    return engine != nullptr && engine->mediaPlaying.load() && (engine->takeHolder != nullptr || engine->streamHolder != nullptr);
}

// Frames and sample rate of what is loaded, a take before a stream. Both are 0 without an engine,
// with nothing loaded, or while a stream's length is not known yet, so callers test both before
// dividing.
std::pair<int64_t, double> Content::loadedLength() const
{
    auto* engine = host.mediaInput;
    if (engine == nullptr)
        return {};
    if (auto* take = engine->takeHolder.get())
        return { take->buffer.getNumSamples(), take->rate };
    if (auto* stream = engine->streamHolder.get())
    {
        const auto frames = stream->length.load();
        const auto rate = stream->rate.load();
        if (frames > 0 && rate > 0.0)
            return { frames, rate };
    }
    return {};
}

double Content::positionSeconds() const
{
    const auto [frames, rate] = loadedLength();
    // A rate above 0 implies an engine, which is why the pointer can be used here. Frame 220500 at
    // 44100 is 5 seconds.
    return rate > 0.0 && frames > 0 ? (double) host.mediaInput->mediaPosition.load() / rate : 0.0;
}

// Needs a non-null host.mediaInput. The position is stored along with the request, so the display
// and a following seekBy start from the new place even before the engine has taken the request:
// two steps of 5 seconds add up to 10.
void Content::seekToFrame (int64_t frame)
{
    host.mediaInput->seekRequest.store (frame);
    host.mediaInput->mediaPosition.store (frame);
}

void Content::showTransportState()
{
    LcdState state;
    if (isCurrentSongLoaded() && ! currentSongFailed())
    {
        const auto [frames, rate] = loadedLength();
        const double length = rate > 0.0 ? (double) frames / rate : 0.0;
        // Called on each tick with the song's length; it acts once per stream and returns early
        // otherwise.
        noteSettledLength (length);
        // The song by its title, as its row names it, playing or stopped; its file name without one.
        const juce::File song (player.currentSong);
        const auto found = media.library.songs.find (media.resolvePath (song));
        const bool titled = found != media.library.songs.end() && found->second.title.trim().isNotEmpty();
        state = songLcdState (positionSeconds(), length, titled ? found->second.title.trim() : song.getFileNameWithoutExtension());
    }
    else
        state.timeText = formatMinSec (0.0);
    // Recording replaces the whole state, so recText has to be filled in afterwards.
    if (recorder.isRecordingTakes())
        state = recordingLcdState (recorder.takes->seconds(), host.maxRecordSeconds != nullptr ? host.maxRecordSeconds() : 0.0);
    state.recText = tr ("RETRO: ") + sourceBox.getText() + "   " + recorder.takeFormatLabel();
    lcd.show (state);
}

// The tick polls instead of being told. The display parts run each time; during a recording it
// returns before the postponed seek and the end of song, which wait until the takes are finished.
void Content::timerCallback()
{
    auto* engine = host.mediaInput;
    const bool loaded = isCurrentSongLoaded();

    video.followVideo();
    video.updateVideoToggle();
    player.settlePendingPlay();
    showStatusText (statusLine.textAt (juce::Time::getMillisecondCounterHiRes()));

    updateOutputsKey();
    playKey.setToggleState (playerPlaying(), juce::dontSendNotification);

    showTransportState();

    if (engine != nullptr)
        meter.pushPeaks (engine->mediaPeakL.load(), engine->mediaPeakR.load());

    timerColumns();
    if (libraryDirty || songImport.libraryDirty)
    {
        // Background changes are gathered for librarySaveTicks ticks and then saved together, so a
        // run of small finds does not write the library and rebuild both lists for each one.
        if (libraryTicks++ >= librarySaveTicks - 1)
        {
            libraryDirty = songImport.libraryDirty = false;
            libraryTicks = 0;
            media.saveFoundChanges();
            media.rebuildSidebar();
            media.refreshSongList ({});
        }
    }

    recorder.updateRetroKey();
    if (recorder.isRecordingTakes())
    {
        recorder.pumpTakes();
        // The record key's blinking ring is computed from the clock while painting, so it needs a
        // repaint from here to be seen blinking.
        recKey.repaint();
        return;
    }

    // A value of 0 or more is a seek still to be made, -1 means none. It waits over as many ticks
    // as the stream needs to learn its length, and is dropped if the stream fails.
    if (pendingSeek >= 0.0 && loaded)
    {
        const auto* stream = dynamic_cast<const PlayerLib::SongStream*> (engine->streamHolder.get());
        const auto [frames, rate] = loadedLength();
        if (stream != nullptr && stream->failed.load())
            pendingSeek = -1.0;
        else if (frames > 0 && rate > 0.0)
        {
            // 12.5 seconds at 48000 is frame 600000. The limit of frames - 1 keeps a seek past the
            // end on the last frame.
            seekToFrame ((int64_t) juce::jlimit (0.0, (double) (frames - 1), pendingSeek * rate));
            pendingSeek = -1.0;
            player.playLoadedSong();
        }
    }

    if (loaded)
        timerEndOfSong();
}

// Handles three things for the loaded song: a stream that failed, a song once marked unreadable
// that now opens, and playback that has reached the end. It needs an engine, so the timer calls it
// with a song loaded.
void Content::timerEndOfSong()
{
    auto* engine = host.mediaInput;
    const auto* stream = dynamic_cast<const PlayerLib::SongStream*> (engine->streamHolder.get());
    // readErrorPath remembers the song already reported, so a failure is handled once and not on
    // each tick; startStream clears it for a new try.
    if (stream != nullptr && stream->failed.load() && player.currentSong != readErrorPath)
    {
        readErrorPath = player.currentSong;
        // Nothing plays: the Play key and the row's marker say so.
        engine->mediaPlaying.store (false);
        player.wasPlaying = false;
        noteUnreadable (player.currentSong);
        // The bound on skippedSongs ends a list in which nothing can be read. Shuffle never runs
        // out of a next row, so with three such songs the fourth failure stops with the plain
        // message below.
        const auto name = juce::File (player.currentSong).getFileName();
        // The list went on into it by itself: it goes on past it, each row at most once.
        if (player.currentSong == advancedInto && skippedSongs.size() < (int) media.rows.size())
        {
            skippedSongs.add ("\"" + name + "\"");
            advanceAfterEnd();
            // Set after the advance, which may start another song and must not hide which ones
            // were left out.
            setStatus (tr ("Skipped, cannot be read: ") + skippedSongs.joinIntoString (", ") + ".");
            return;
        }
        setStatus (tr ("Cannot read ") + "\"" + name + "\".");
    }
    else if (stream != nullptr && ! stream->failed.load() && stream->length.load() > 0 && player.currentSong == advancedInto)
        skippedSongs.clear();
    if (stream != nullptr && ! stream->failed.load() && stream->length.load() > 0 && unreadableSongs.contains (player.currentSong))
    {
        // Opened after all (the file was mended): its waveform is asked for again.
        unreadableSongs.removeString (player.currentSong);
        if (selectedSong.isEmpty() || selectedSong == player.currentSong)
            loadWaveform (player.currentSong);
        table.repaint();
    }
    const auto [frames, rate] = loadedLength();
    const double length = rate > 0.0 ? (double) frames / rate : 0.0;
    const bool playingNow = playerPlaying();
    // The engine stops by itself at the end: it was playing on the last tick, is not now, and
    // stands within 0.1 seconds of the length. A pause clears wasPlaying at once, so pausing in
    // the last moment is not taken for an end.
    if (length > 0.0 && player.wasPlaying && ! playingNow && positionSeconds() >= length - endOfSongSeconds)
    {
        if (loopKey.getToggleState())
        {
            seekToFrame (0);
            engine->mediaPlaying.store (true);
            waveform.updatePlayhead();
            return;
        }
        // Cleared before advancing: if there is no next row, the same end would otherwise be found
        // again on the next tick.
        player.wasPlaying = false;
        advanceAfterEnd();
        return;
    }
    player.wasPlaying = playingNow;
    waveform.updatePlayhead();
}

//==================================================================================================
void Content::playOrPause()
{
    auto* engine = host.mediaInput;
    if (engine == nullptr)
        return;
    // The first selected row decides, -1 with none. Playing with that row being the current song,
    // or without a valid row, pauses. A row with another song starts that song. A row whose song
    // is not loaded or has failed is opened again. What is left resumes the loaded song.
    const int s = table.getSelectedRows().isEmpty() ? -1 : table.getSelectedRows()[0];
    const bool isRow = s >= 0 && s < (int) media.rows.size();
    if (isCurrentSongLoaded() && playerPlaying())
    {
        if (! isRow || media.rows[(size_t) s].file == player.currentSong)
        {
            engine->mediaPlaying.exchange (false);
            // Keeps the timer from taking the pause for the end of the song.
            player.wasPlaying = false;
            setStatus (tr ("Paused"));
            return;
        }
    }
    else if (s < 0)
    {
        player.playLoadedSong();
        return;
    }
    if (isRow && media.rows[(size_t) s].file != player.currentSong)
    {
        startStream (media.rows[(size_t) s].file, true);
        return;
    }
    if ((! isCurrentSongLoaded() || currentSongFailed()) && isRow)
    {
        // A song that could not be opened is tried afresh.
        startStream (media.rows[(size_t) s].file, true);
        return;
    }
    player.playLoadedSong();
}

// A first press halts playback where it stands, a second goes back to 0. During a recording
// without playback it finishes the takes; when a song plays as well, it stops the song and the
// recording runs on.
void Content::stopPressed()
{
    auto* engine = host.mediaInput;
    if (recorder.isRecordingTakes() && ! playerPlaying())
    {
        finishTakes();
        return;
    }
    if (engine != nullptr)
    {
        if (playerPlaying())
            engine->mediaPlaying.exchange (false);
        else
            player.seekToSeconds (0.0);
    }
    player.wasPlaying = false;
}

void Content::startTakes()
{
    auto& takes = recorder.takes;
    // Made at the first recording and kept for later ones; finishing does not delete it.
    if (takes == nullptr)
        takes = std::make_unique<Recording::TakeRecorder> (recorder.takeEnv(), static_cast<Recording::TakeRecorder::Listener&> (recorder));
    takes->start();
    repaint();
}

void Content::finishTakes()
{
    // Null until the first recording. The destructor calls this whether or not anything was
    // recorded.
    if (recorder.takes != nullptr)
        recorder.takes->finish();
}

// Reached from the key, the menu and a media action. The last two have not changed the key, so its
// state is set here, without notification, which would lead back into this method.
void Content::setLoop (bool on)
{
    media.library.loop = on;
    loopKey.setToggleState (on, juce::dontSendNotification);
    media.save();
    setStatus (on ? tr ("Loop playback on") : tr ("Loop playback off"));
}

juce::PopupMenu Content::playMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, tr ("Loop playback"), true, media.library.loop);
    menu.addSeparator();
    FaderMidi::addLearnItems (menu, "app/mediaPlay", playMenuLearnBase);
    return menu;
}

void Content::showPlayMenu (juce::Component* anchor)
{
    auto menu = playMenu();
    largeMenu();
    auto options = juce::PopupMenu::Options().withStandardItemHeight (30);
    // Without an anchor the menu opens at the mouse.
    options = anchor != nullptr ? options.withTargetComponent (anchor) : options.withMousePosition();
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<Content> (this)] (int result)
                        {
                            // A result of 0 means that the menu was dismissed.
                            if (safe == nullptr || result == 0)
                                return;
                            if (result >= playMenuLearnBase)
                                FaderMidi::handleMenuResult ("app/mediaPlay", result, playMenuLearnBase);
                            else if (result == 1)
                                safe->setLoop (! safe->media.library.loop); });
}

// Starts the row step places from the current song. If that song is not in the list, current stays
// -1: a step of 1 gives row 0, a step of -1 gives -2 and does nothing.
void Content::playNeighbour (int step)
{
    const int count = (int) media.rows.size();
    if (count == 0)
        return;
    int current = -1;
    for (int r = 0; r < count; ++r)
        if (media.rows[(size_t) r].file == player.currentSong)
            current = r;
    int next = current + step;
    // Shuffle ignores step, so PREV also picks at random. With a single row the loop below could
    // never find another one, hence count > 1.
    if (shuffleKey.getToggleState() && count > 1)
    {
        auto& random = juce::Random::getSystemRandom();
        do
            next = random.nextInt (count);
        while (next == current);
    }
    // The list does not wrap round: at either end nothing is started and the current song stays.
    if (next < 0 || next >= count)
        return;
    {
        const juce::ScopedValueSetter<bool> guard (selectionGuard, true);
        table.selectRow (next);
    }
    startStream (media.rows[(size_t) next].file, true);
}

void Content::advanceAfterEnd()
{
    // startStream, reached through playNeighbour, clears both advancedInto and skippedSongs, so
    // they are set again afterwards. The song stays the same when there was no next row, and then
    // advancedInto is not touched.
    const auto from = player.currentSong;
    const auto skipped = skippedSongs;
    playNeighbour (1);
    if (player.currentSong != from)
        advancedInto = player.currentSong;
    skippedSongs = skipped;
}

void Content::runMediaAction (int action)
{
    // Numbers outside 0 to 8 are ignored. Some actions go through triggerClick, so the key runs
    // its own handler; the others call the method directly.
    switch (action)
    {
        case 0:
            prevKey.triggerClick();
            break;
        case 1:
            playOrPause();
            break;
        case 2:
            stopPressed();
            break;
        case 3:
            recKey.triggerClick();
            break;
        case 4:
            playNeighbour (1);
            break;
        case 5:
            setLoop (! media.library.loop);
            break;
        case 6:
            // Changed without notification, so the key's onClick does not run; the two lines below
            // do its work.
            shuffleKey.setToggleState (! shuffleKey.getToggleState(), juce::dontSendNotification);
            rememberState();
            setStatus (shuffleKey.getToggleState() ? tr ("Shuffle on") : tr ("Shuffle off"));
            break;
        case 7:
            backKey.triggerClick();
            break;
        case 8:
            forwardKey.triggerClick();
            break;
        default:
            break;
    }
}

bool Content::handleKey (const juce::KeyPress& key)
{
    // Matches Space without modifier keys. Returning false lets the other keys travel on to
    // whoever handles them next.
    if (key == juce::KeyPress::spaceKey)
    {
        playKey.triggerClick();
        return true;
    }
    return false;
}

//==================================================================================================
void Content::setStatus (const juce::String& text)
{
    // The line is given the time because the timer asks it on each tick which text is due. The
    // text is also read out to screen readers, unless it is empty.
    statusLine.show (text, juce::Time::getMillisecondCounterHiRes());
    showStatusText (text);
    if (text.isNotEmpty())
        A11y::announce (text, A11y::defaultPriority);
}

void Content::holdStatus (const juce::String& text)
{
    // Like setStatus, but through hold; releaseHeldStatus ends it and shows whatever text is due
    // then.
    statusLine.hold (text, juce::Time::getMillisecondCounterHiRes());
    showStatusText (text);
    if (text.isNotEmpty())
        A11y::announce (text, A11y::defaultPriority);
}

void Content::releaseHeldStatus()
{
    statusLine.release();
    showStatusText (statusLine.textAt (juce::Time::getMillisecondCounterHiRes()));
}

void Content::showStatusText (const juce::String& text)
{
    // The timer calls this on each tick, so an unchanged text must cost nothing.
    if (text == statusLabel.getText())
        return;
    statusLabel.setText (text, juce::dontSendNotification);
    // A new layout is made when the number of lines changes, as the status band takes its extra
    // height from the library band.
    if (statusLabel.linesFor (statusLabel.getWidth()) != statusLines)
        resized();
}

bool Content::updateOutputsKey()
{
    const auto summary = host.outputsSummary != nullptr ? host.outputsSummary() : tr ("Channel only");
    // Compared with the translated prefix, so that a translated caption is not rewritten every tick.
    const auto text = tr ("Output: ") + summary;
    if (outputsKey.getButtonText() != text)
    {
        outputsKey.setButtonText (text);
        outputsKey.repaint();
        return true;
    }
    return false;
}

void Content::rebuildSourceBox()
{
    // Without a host list there is one entry, Master, with id 0.
    sources = host.retroSources != nullptr ? host.retroSources() : std::vector<SourceOption> { { "Master", 0 } };
    sourceBox.clear (juce::dontSendNotification);
    const int current = host.retroSource != nullptr ? host.retroSource() : 0;
    int chosen = 1;
    for (int i = 0; i < (int) sources.size(); ++i)
    {
        // A source without a label gets no item but still uses up its number, so an id minus one
        // remains the index that onChange looks up.
        if (sources[(size_t) i].label.isNotEmpty())
            sourceBox.addItem (sources[(size_t) i].label, i + 1);
        if (sources[(size_t) i].id == current)
            chosen = i + 1;
    }
    // Falls back to the first entry if the current source is not in the list. No notification, so
    // the host is not told to set what it has just reported.
    sourceBox.setSelectedId (chosen, juce::dontSendNotification);
}

void Content::refreshVolumeDisplay()
{
    autoGainKey.setToggleState (media.library.autoGain, juce::dontSendNotification);
    // The knob follows the engine's gain, which may have been changed elsewhere, without saving it
    // again.
    if (host.mediaInput != nullptr)
        volumeKnob.setValue (volumeGainToDb (host.mediaInput->playerGainTarget.load()), juce::dontSendNotification);
    autoTargetKey.setButtonText (juce::String (juce::roundToInt (media.library.autoTarget)) + " LUFS");
}

// The gain stays 1 when Auto Gain is off, no loudness is known, or the song measures -69 LUFS or
// less. Otherwise it is the distance to the target, held back by the peak.
void Content::applyAutoGain()
{
    auto* engine = host.mediaInput;
    if (engine == nullptr)
        return;
    float gain = 1.0f;
    PlayerLib::Loudness loudness;
    if (media.library.autoGain && player.currentSong.isNotEmpty() && PlayerLib::readLoudness (loudnessCache, player.currentSong, loudness)
        && loudness.lufs > -69.0)
    {
        double db = media.library.autoTarget - loudness.lufs;
        // Target -16, song at -20 LUFS with a peak of -3: 4 dB would lift the peak to +1, so db
        // becomes -1 + 3 = 2, a gain of about 1.26. A song at -10 gets -6 dB, a gain of about 0.5.
        if (loudness.peakDb > -100.0 && loudness.peakDb + db > -1.0)
            db = -1.0 - loudness.peakDb;
        // Limits the change to between 24 dB down and 12 dB up. As the limit comes after the peak
        // rule and its lower end is a cut, a boost never grows here.
        db = juce::jlimit (-24.0, 12.0, db);
        gain = (float) std::pow (10.0, db / 20.0);
    }
    engine->autoGainTarget.store (gain);
}

void Content::setAutoGain (bool on)
{
    media.library.autoGain = on;
    autoGainKey.setToggleState (on, juce::dontSendNotification);
    applyAutoGain();
    media.save();
    setStatus (on ? tr ("Auto Gain on") : tr ("Auto Gain off"));
}

juce::PopupMenu Content::autoTargetMenu() const
{
    // The item nearest the stored target is ticked, as the key shows it: -14.5 reads -14.
    const int shown = juce::roundToInt (media.library.autoTarget);
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Auto Gain target"));
    // The id is the target without its sign, since 0 is what a dismissed menu returns: 16 stands
    // for -16.
    for (const auto target : autoTargets)
        menu.addItem (-juce::roundToInt (target), juce::String (juce::roundToInt (target)) + " LUFS", true, shown == juce::roundToInt (target));
    return menu;
}

void Content::chooseAutoTarget (int id)
{
    const auto* chosen = std::find_if (std::begin (autoTargets), std::end (autoTargets), [id] (double target)
                                       { return -juce::roundToInt (target) == id; });
    // A dismissed menu arrives as 0 and changes nothing; so does an id that belongs to no target.
    if (id <= 0 || chosen == std::end (autoTargets))
        return;
    media.library.autoTarget = *chosen;
    refreshVolumeDisplay();
    applyAutoGain();
    media.save();
    table.repaint();
    setStatus (tr ("Auto Gain target") + " " + juce::String (juce::roundToInt (*chosen)) + " LUFS");
}

void Content::showAutoTargetMenu (juce::Component* anchor)
{
    auto menu = autoTargetMenu();
    largeMenu();
    auto options = juce::PopupMenu::Options().withStandardItemHeight (30);
    options = anchor != nullptr ? options.withTargetComponent (anchor) : options.withMousePosition();
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<Content> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->chooseAutoTarget (result); });
}

void Content::loadWaveform (const juce::String& path)
{
    // Asked for again even when the song was unreadable: a mended file gets its waveform.
    PlayerLib::WaveData data;
    const bool cached = waveMaker.loadWaveform (path, data);
    // The unreadable mark wins over cached peaks. If nothing is cached yet, waveMaker.onReady
    // calls this method again once the peaks are there.
    if (unreadableSongs.contains (path))
        waveform.showText (tr ("This file cannot be read."));
    else if (cached)
        waveform.setPeaks (std::move (data.peaks), data.rate, data.frames, data.framesPerPair);
    else
        waveform.showText (tr ("Making the waveform..."));
}

void Content::noteUnreadable (const juce::String& path)
{
    unreadableSongs.addIfNotAlreadyThere (path);
    // The path is marked in any case, but the waveform's text changes if this song is the one
    // shown: the selected song, or the current one with none selected.
    if (path == (selectedSong.isNotEmpty() ? selectedSong : player.currentSong))
        waveform.showText (tr ("This file cannot be read."));
    table.repaint();
}

bool Content::currentSongFailed() const
{
    // A song that is not loaded has not failed. A loaded take gives a null stream here and counts
    // as not failed either.
    if (! isCurrentSongLoaded())
        return false;
    const auto* stream = dynamic_cast<const PlayerLib::SongStream*> (host.mediaInput->streamHolder.get());
    return stream != nullptr && stream->failed.load();
}

//==================================================================================================
juce::File Content::playerFolder()
{
    // An empty File stands for no folder, and callers test for it before using it.
    return host.playerFolder != nullptr ? host.playerFolder() : juce::File();
}

void Content::syncKaraoke()
{
    // The songs of the "Karaoke" playlist get their lyrics made in the background.
    const auto folder = playerFolder();
    if (folder != juce::File())
        Karaoke::Engine::instance().setLibrary (folder, Karaoke::karaokeJobs (media.library, folder));
}

void Content::enqueueWaveform (const juce::File& file)
{
    waveMaker.enqueue (file.getFullPathName(), false);
}

void Content::startTagReading()
{
    songImport.startTagReading();
}

void Content::startStream (const juce::String& path, bool play)
{
    // The error and skip records belong to the run before, so a new start wipes them.
    // advanceAfterEnd counts on this and puts back what it still needs.
    readErrorPath = {};
    advancedInto = {};
    skippedSongs.clear();
    selectedSong = path;
    player.startStream (path, play);
}

void Content::songListChanged()
{
    // updateContent takes in a changed number of rows; the repaint is for rows whose text changed
    // while their number stayed the same.
    table.updateContent();
    table.repaint();
}

void Content::sideListChanged()
{
    sideList.updateContent();
    sideList.repaint();
}

void Content::selectSongRow (int row)
{
    const juce::ScopedValueSetter<bool> guard (selectionGuard, true);
    table.selectRow (row);
}

juce::StringArray Content::selectedFiles()
{
    juce::StringArray files;
    const auto selected = table.getSelectedRows();
    // Rows outside the list are left out, as a selection may outlast a list that has become
    // shorter.
    for (int k = 0; k < selected.size(); ++k)
        if (selected[k] >= 0 && selected[k] < (int) media.rows.size())
            files.add (media.rows[(size_t) selected[k]].file);
    return files;
}

void Content::selectSongFiles (const juce::StringArray& files)
{
    const juce::ScopedValueSetter<bool> guard (selectionGuard, true);
    // Rows that hold none of the files lose their selection, whatever song held them before.
    table.deselectAllRows();
    bool first = true;
    for (int r = 0; r < (int) media.rows.size(); ++r)
        if (files.contains (media.rows[(size_t) r].file, true))
        {
            // The second argument stops the table from scrolling, the third clears the other rows.
            // It is true for the first match alone, so later matches add to the selection.
            table.selectRow (r, true, first);
            first = false;
        }
}

void Content::noteSettledLength (double seconds)
{
    // Once per stream: a length the decoder found differs from the guess the list was given.
    if (host.mediaInput == nullptr)
        return;
    // A copy of the holder keeps the stream alive while it is read. lengthNotedFor refers to it
    // weakly, so it does not prolong a stream's life, and the same song opened again counts as a
    // new stream.
    const auto held = host.mediaInput->streamHolder;
    auto* stream = dynamic_cast<const PlayerLib::SongStream*> (held.get());
    if (stream == nullptr || ! stream->lengthSettled.load() || lengthNotedFor.lock() == held)
        return;
    lengthNotedFor = held;
    if (media.noteTrueLength (juce::File (stream->path), seconds))
    {
        libraryDirty = true; // saved with the window's other background changes
        table.repaint();
    }
}

void Content::songLoaded (const juce::String& path)
{
    loadWaveform (path);
}

void Content::countPlay (const juce::String& path)
{
    if (media.countPlay (juce::File (path)))
        table.repaint();
}

void Content::showCancelImport (bool shown)
{
    cancelImportKey.setVisible (shown);
}

void Content::showNoAudioFolders (const juce::String& message)
{
    // A window that is not on screen cannot serve as the notice's parent.
    DialogUtil::showNoticeNearMouse (false, tr ("Import Folder"), message, isShowing() ? this : nullptr);
}

void Content::askImport (const juce::String& message, int preselected, std::function<void (int)> onAdd)
{
    showAddSongsDialog (message, preselected, this, [safe = juce::Component::SafePointer<Content> (this), onAdd = std::move (onAdd)] (int mode)
                        {
                            if (safe != nullptr && onAdd != nullptr)
                                onAdd (mode); });
}

void Content::chooseFolderPaths (const juce::String& title, std::function<void (const juce::StringArray&)> onChosen)
{
    // Let go before the chooser it was attached to is replaced.
    folderTyping.reset();
    // Kept as a member because the dialog runs on after this method returns; the chooser must live
    // until its answer.
    chooser = std::make_unique<juce::FileChooser> (title, platform::PlatformPaths::musicRoot());
    constexpr int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories
                          | juce::FileBrowserComponent::canSelectMultipleItems;
    chooser->launchAsync (flags, [safe = juce::Component::SafePointer<Content> (this), onChosen = std::move (onChosen)] (const juce::FileChooser& fc)
                          {
                              if (safe == nullptr || onChosen == nullptr)
                                  return;
                              // A typed path stands for every row the list had chosen: taken once.
                              juce::StringArray paths;
                              for (const auto& f : fc.getResults())
                                  paths.addIfNotAlreadyThere (f.getFullPathName());
                              // An empty list means that the dialog was cancelled.
                              if (! paths.isEmpty())
                                  onChosen (paths); });
    // The framework's own chooser (no desktop one here) keeps its file field read-only.
    folderTyping = FolderFieldTyping::attachToOpenChooser();
}

void Content::chooseFiles()
{
    if (! fileDialogsAllowed())
        return;
    chooser = std::make_unique<juce::FileChooser> (tr ("Open audio or video files"), platform::PlatformPaths::musicRoot(), PlayerLib::importPatterns);
    constexpr int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::canSelectMultipleItems;
    chooser->launchAsync (flags, [safe = juce::Component::SafePointer<Content> (this)] (const juce::FileChooser& fc)
                          {
                              if (safe == nullptr)
                                  return;
                              juce::StringArray paths;
                              for (const auto& f : fc.getResults())
                                  paths.add (f.getFullPathName());
                              if (! paths.isEmpty())
                                  safe->songImport.importFiles (paths, {}, false); });
}

void Content::chooseFile (const PlayerLib::FileRequest& request, std::function<void (const juce::File&)> onChosen)
{
    chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.patterns);
    // Saving asks before it overwrites a file; opening accepts files but not folders.
    const int flags = request.save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                   : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync (flags, [safe = juce::Component::SafePointer<Content> (this), onChosen = std::move (onChosen)] (const juce::FileChooser& fc)
                          {
                              // An empty result is a cancelled dialog, and the caller is then not
                              // called at all.
                              if (safe != nullptr && onChosen != nullptr && fc.getResult() != juce::File())
                                  onChosen (fc.getResult()); });
}

void Content::seekBy (double seconds)
{
    if (! isCurrentSongLoaded())
        return;
    const auto [frames, rate] = loadedLength();
    if (frames <= 0 || rate <= 0.0)
        return;
    const double t = (double) host.mediaInput->mediaPosition.load() / rate + seconds;
    // From 3 seconds, a step of -5 gives a negative time and lands on frame 0; a step past the end
    // lands on the last frame.
    seekToFrame ((int64_t) juce::jlimit (0.0, (double) (frames - 1), t * rate));
}

void Content::resetWindow()
{
    {
        // Keeps the column listener from taking the reset for a change made by the user.
        const juce::ScopedValueSetter<bool> restoring (columnsRestoring, true);
        auto& header = table.getHeader();
        header.restoreFromString (defaultColumns);
        media.sortColumn = 1;
        media.sortForwards = true;
        header.setSortColumnId (1, true);
    }
    // Empty stands for the default layout, as the constructor restores a non-empty text alone.
    // Clearing columnsDirty drops a change still waiting to be saved, which would bring the old
    // layout back.
    media.library.columns = {};
    columnsDirty = false;
    media.save();
    // Shows the whole song again. cacheDirty is needed because the view is changed from outside
    // the waveform, whose stored picture still has the old zoom.
    if (waveform.peakCount() > 0)
    {
        waveform.viewStart = 0.0;
        waveform.viewLength = waveform.peakCount();
        waveform.cacheDirty = true;
        waveform.repaint();
    }
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
    {
        const auto centre = window->getBounds().getCentre();
        // Half of 820 by 560 is taken off the centre, so the window changes size round its middle.
        window->setBounds (centre.x - 410, centre.y - 280, 820, 560);
    }
    // The sort went back to column 1, so the rows have to be put in that order.
    media.refreshSongList ({});
    setStatus (tr ("Window reset: size, columns and their order."));
}

//==================================================================================================
void Content::askName (const juce::String& title, const juce::String& message, const juce::String& text,
                       std::function<void (const juce::String&)> onOk)
{
    showPlaylistNameDialog (title, message, text, this, [safe = juce::Component::SafePointer<Content> (this), onOk = std::move (onOk)] (const juce::String& typed)
                            {
                                if (safe != nullptr && onOk != nullptr)
                                    onOk (typed); });
}

void Content::writePlaylistFile (const juce::File& chosen, const std::vector<PlayerLib::PlaylistEntry>& entries)
{
    // The export target may differ from the name that was chosen, so the message names the file
    // that was written.
    const auto file = PlayerLib::playlistExportTarget (chosen);
    if (platform::writeTextFile (file, PlayerLib::playlistFileText (entries)))
        setStatus (tr ("Playlist exported: ") + file.getFileName());
    else
        setStatus (tr ("The playlist could not be saved."));
}

void Content::readListFile (const juce::File& file, bool musicLibrary)
{
    // The reader thread is made at the first import and used again for later ones; the destructor
    // drops it.
    if (listReader == nullptr)
        listReader = std::make_unique<PlayerLib::JobThread> ("Zantu Mix playlist reader");
    // The file is read on the reader thread, so a large library does not block the window. The
    // result goes back through callAsync, and the SafePointer is tested there, on the message
    // thread, where the window is also deleted.
    listReader->add ([safe = juce::Component::SafePointer<Content> (this), file, musicLibrary] (const std::function<bool()>& stopping)
                     {
                         auto playlists = musicLibrary ? PlayerLib::readMusicLibraryXml (file)
                                                       : std::vector<PlayerLib::CollectedPlaylist> { PlayerLib::readPlaylistFile (file) };
                         // A read that was cut short by closing is not handed on.
                         if (stopping())
                             return;
                         juce::MessageManager::callAsync ([safe, playlists = std::move (playlists)]
                                                          {
                                                              if (safe != nullptr)
                                                                  safe->importCollected (playlists); }); });
}

void Content::importCollected (const std::vector<PlayerLib::CollectedPlaylist>& found)
{
    std::vector<PlayerLib::CollectedPlaylist> playlists;
    // Playlists without files are dropped first, so a file holding nothing but empty ones gives
    // the message below and not an empty import question.
    for (const auto& p : found)
        if (! p.files.isEmpty())
            playlists.push_back (p);
    if (playlists.empty())
    {
        setStatus (tr ("No playlist with songs that exist on this computer was found in that file."));
        return;
    }
    songImport.askImport (PlayerLib::importTasksForPlaylists (media.library, playlists));
}
//==================================================================================================
void Content::saveLibraryNow()
{
    media.save();
}
} // namespace RecorderUi
