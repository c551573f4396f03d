// The Media window: its whole content at the first size with twelve songs, one
// of them playing at 1:20 of 3:45 with its waveform, the same at the smallest
// size, and the transport band's display, meter and volume knob; the song menu
// of three songs in a playlist, the playlist menu with songs on the clipboard,
// and songs dragged over a playlist of the side list; a take of two armed
// channels at 0:42 with its overview and the time left, and the REC key's menu.

#include "engine/core/AudioEngine.h"
#include "media/player/SongStream.h"
#include "media/ui/LibraryMenus.h"
#include "media/ui/RecorderContent.h"
#include "tools/uishot/ShotWindows.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/LookVariables.h"

#include <set>

namespace
{
using uishot::Placement;

constexpr double rate = 48000.0, songSeconds = 225.0, playedSeconds = 80.0;

/** The moment the shot's take is recorded at. */
juce::Time takeMoment() { return juce::Time (2026, 4, 16, 20, 14, 5); }

std::vector<int8_t> songPeaks (int pairs)
{
    std::vector<int8_t> peaks ((size_t) pairs * 2);
    for (int i = 0; i < pairs; ++i)
    {
        const double t = i / (double) pairs;
        const double level = 0.3 + 0.55 * std::pow (std::sin (juce::MathConstants<double>::pi * 5.0 * t), 2.0);
        peaks[(size_t) (2 * i)] = (int8_t) -std::lround (127.0 * level * (0.8 + 0.2 * std::sin (i * 0.37)));
        peaks[(size_t) (2 * i + 1)] = (int8_t) std::lround (127.0 * level * (0.8 + 0.2 * std::cos (i * 0.29)));
    }
    return peaks;
}

/** Waits (at most 20 s) until the content's waveform maker has no song left to make. */
void waitForWaveforms (RecorderUi::Content& content)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    while (! content.waveMaker.idle() && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep (10);
}

/** A Player folder of twelve short generated songs, their tags in the library, and the fourth one
    loaded into the engine's media input at 1:20 of 3:45, playing. */
class MediaWindowShot : public juce::Component
{
public:
    explicit MediaWindowShot (bool recording = false)
    {
        // Every shot starts from the window's first opening of a run: a tool that draws many
        // shots in one process would otherwise reopen the view an earlier shot left (a playlist
        // this library does not have, with none of the songs in it).
        RecorderUi::mediaWindowMemory() = {};
        folder.createDirectory();
        const char* const titles[] = { "Morning Light", "Harbour Lights", "Slow River", "Paper Moon", "Red Kite", "Northern Road",
                                       "Glass House", "Tide Line", "Open Fields", "Quiet Hours", "Last Train", "Blue Hour" };
        const char* const artists[] = { "The Lanterns", "Mira Sol", "Open Skies" };
        for (int k = 0; k < 12; ++k)
            writeSilence (folder.getChildFile (juce::String (k + 1).paddedLeft ('0', 2) + " " + titles[k] + ".wav"));

        RecorderUi::Host host;
        host.mediaInput = &engine;
        host.playerFolder = [f = folder]
        { return f; };
        host.outputsSummary = []
        { return tr ("Channel only"); };
        host.retroRecorder = host.armRecorder = &engine;
        host.armedChannels = []
        { return std::vector<RecorderUi::SourceOption> { { "Vocal", 1 }, { "Guitar", 2 } }; };
        host.retroRecordOn = []
        { return true; };
        host.setRetroRecord = [] (bool) {};
        host.saveRetroLast = [] {};
        content = std::make_unique<RecorderUi::Content> (host);
        content->recorder.takeFreeBytes = [] (const juce::File&)
        { return (int64_t) 100000000000LL; };
        // The take is named after a fixed moment, the same every run.
        content->recorder.takeNow = []
        { return takeMoment(); };
        // The record key's ring blinks by the clock: held at a moment it is lit.
        content->recKey.clockMs = []
        { return (juce::uint32) 1250; };
        content->stopTimer();
        // The shot's songs are silent: their own waveforms, once made, would replace the one drawn here.
        content->waveMaker.onReady = nullptr;

        auto& library = content->media.library;
        int k = 0;
        for (auto& [key, song] : library.songs)
        {
            song.title = titles[k];
            song.artist = artists[k % 3];
            song.album = k < 6 ? "Harbour" : "Northern Road";
            song.genre = k % 2 == 0 ? "Pop" : "Folk";
            song.seconds = 180.0 + 7.0 * k;
            song.plays = (k * 5) % 9;
            // Added on fixed days, not when the shot wrote the files.
            song.added = juce::Time (2026, 3, 2 + k, 18, 30, 0).toMilliseconds();
            ++k;
        }
        content->media.refreshSongList ({});
        if (content->media.rows.size() < 12)
        {
            // Not the songs written above: drawn as it is rather than reaching past the list.
            addAndMakeVisible (*content);
            return;
        }
        const auto path = content->media.rows[3].file;
        library.songs[content->media.resolvePath (juce::File (path))].seconds = songSeconds;
        content->media.refreshSongList ({});

        auto stream = std::make_shared<PlayerLib::SongStream> (path);
        stream->length.store ((int64_t) (songSeconds * rate));
        stream->rate.store (rate);
        engine.streamHolder = stream;
        content->player.currentSong = content->player.streamSong = path;
        engine.mediaPlaying.store (true);
        engine.mediaPosition.store ((int64_t) (playedSeconds * rate));
        engine.mediaPeakL.store (0.25f);
        engine.mediaPeakR.store (0.2f);
        content->player.wasPlaying = true;
        content->table.selectRow (3);

        const int pairs = (int) (songSeconds * rate / 64.0);
        content->waveform.setPeaks (songPeaks (pairs), rate, (int64_t) (songSeconds * rate), 64);
        std::set<juce::String> songsBefore;
        for (const auto& entry : library.songs)
            songsBefore.insert (entry.first);
        if (recording)
            recordTake();
        content->timerCallback();
        dateNewSongs (songsBefore);
        // The songs' waveforms are made in the background, and a row names its song's as being
        // made until it is there: drawn once the maker is done, a busy machine shows the rows a
        // quiet one does.
        waitForWaveforms (*content);
        addAndMakeVisible (*content);
    }

    /** REC pressed with two armed channels, then 42 seconds of a swelling tone through their taps. */
    void recordTake()
    {
        engine.mediaPlaying.store (false);
        engine.retro.sampleRate.store (rate);
        engine.retro.enabled.store (true);
        engine.retro.rebuild();
        engine.tapRate.store (rate);
        content->startTakes();
        int64_t frame = 0;
        for (int second = 0; second < 42; ++second)
        {
            for (int t = 0; t < engine.tapCount.load(); ++t)
                if (auto* ring = engine.taps[(size_t) t].ring.load())
                {
                    const auto length = (int64_t) ring->buffer.getNumSamples();
                    for (int j = 0; j < (int) rate; ++j)
                    {
                        const double at = (double) (frame + j) / rate;
                        const auto v = (float) ((0.15 + 0.3 * std::pow (std::sin (at * 0.35), 2.0)) * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (t + 1) * at));
                        for (int ch = 0; ch < 2; ++ch)
                            ring->buffer.setSample (ch, (int) ((frame + j) % length), v);
                    }
                    ring->writeCount.store (frame + (int64_t) rate);
                }
            frame += (int64_t) rate;
            content->recorder.pumpTakes();
        }
        // A second later the drain rewrites the header, so the song list reads the take's 0:42.
        juce::Thread::sleep ((int) Recording::TakeRecorder::flushMs + 100);
        content->recorder.lastWaveRefreshMs = 0;
        content->recorder.pumpTakes();
    }

    /** The library dates a file it finds by when the file was written: the take's file is dated
        at the moment the take is named after, so its row reads that moment, not the day the shot
        is drawn. */
    void dateNewSongs (const std::set<juce::String>& songsBefore)
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
            if (songsBefore.count (content->media.resolvePath (file)) == 0)
                file.setLastModificationTime (takeMoment());
        for (auto& [key, song] : content->media.library.songs)
            if (songsBefore.count (key) == 0)
                song.added = takeMoment().toMilliseconds();
        content->media.refreshSongList ({});
    }

    ~MediaWindowShot() override
    {
        content->closing = true;
        content->finishTakes();
        content.reset();
        engine.streamHolder.reset();
        folder.deleteRecursively();
    }

    void resized() override
    {
        content->setBounds (getLocalBounds());
        content->waveform.cacheDirty = true;
    }

    RecorderUi::Content& window() { return *content; }

    /** A playlist "Road Trip" of five songs, shown or not. */
    void addRoadTrip (bool show)
    {
        auto& media = content->media;
        PlayerLib::Playlist trip { "Road Trip", {} };
        for (int r = 0; r < 5; ++r)
            trip.items.add (media.resolvePath (juce::File (media.rows[(size_t) r * 2].file)));
        media.library.playlists.push_back (trip);
        media.rebuildSidebar();
        if (show)
        {
            media.view = PlayerLib::playlistView;
            media.viewKey = trip.name;
        }
        media.refreshSongList ({});
    }

private:
    static void writeSilence (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        auto out = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), rate, 2, 16, {}, 0));
        if (writer == nullptr)
            return;
        out.release();
        juce::AudioBuffer<float> buffer (2, 480);
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, 480);
    }

    juce::File folder = uishot::makeShotHome ("uishot-media");
    AudioEngine engine;
    std::unique_ptr<RecorderUi::Content> content;
};

/** The display at 1:20 of 3:45, the meter at -12 dB with its peak, and the knob at -6 dB. */
class TransportShot : public juce::Component
{
public:
    TransportShot()
    {
        auto state = RecorderUi::songLcdState (playedSeconds, songSeconds, "Paper Moon");
        state.recText = tr ("RETRO: ") + "Master   WAV";
        lcd.show (state);
        for (int k = 0; k < 3; ++k)
            meter.pushPeaks (0.2512f, 0.2f);
        knob.setValue (-6.0, juce::dontSendNotification);
        label.setText (tr ("Volume"), juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setFont (juce::Font (11.0f));
        for (auto* c : std::initializer_list<juce::Component*> { &lcd, &meter, &label, &knob })
            addAndMakeVisible (c);
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (6, 5);
        auto right = area.removeFromRight (76);
        label.setBounds (right.removeFromTop (12));
        knob.setBounds (right);
        area.removeFromRight (6);
        meter.setBounds (area.removeFromRight (44));
        area.removeFromRight (10);
        lcd.setBounds (area);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (stripAreaBg)); }

private:
    RecorderUi::TransportLcd lcd;
    RecorderUi::StereoMeter meter;
    juce::Label label;
    RecorderUi::VolumeKnobControl knob;
};

/** The picture of the menu a shot opens. */
std::unique_ptr<juce::Component> menuPicture (juce::PopupMenu menu)
{
    return uishot::pictureOfMenu (menu, { 40, 40 });
}

std::unique_ptr<juce::Component> songMenuShot()
{
    MediaWindowShot shot;
    shot.setSize (1000, 640);
    shot.addRoadTrip (true);
    auto& c = shot.window();
    c.media.pushLibraryUndo (tr ("Add to Playlist"), 0);
    PlayerLib::songClipboard() = { c.media.resolvePath (juce::File (c.media.rows[0].file)) };
    const juce::ScopeGuard emptyClipboard { []
                                            { PlayerLib::songClipboard() = {}; } };
    juce::StringArray files;
    for (int r = 1; r < 4; ++r)
        files.add (c.media.rows[(size_t) r].file);
    return menuPicture (c.songActions.songMenu (files[0], files));
}

std::unique_ptr<juce::Component> playlistMenuShot()
{
    MediaWindowShot shot;
    shot.setSize (1000, 640);
    shot.addRoadTrip (false);
    auto& media = shot.window().media;
    PlayerLib::songClipboard() = { media.resolvePath (juce::File (media.rows[1].file)) };
    const juce::ScopeGuard emptyClipboard { []
                                            { PlayerLib::songClipboard() = {}; } };
    return menuPicture (RecorderUi::makeLibraryMenu (media.playlistMenu ("Road Trip")));
}

/** Three songs dragged from the table over the playlist "Road Trip" of the side list. */
std::unique_ptr<juce::Component> dropShot()
{
    auto shot = std::make_unique<MediaWindowShot>();
    shot->setSize (1000, 640);
    shot->addRoadTrip (false);
    auto& c = shot->window();
    for (int r = 0; r < (int) c.media.sideRows.size(); ++r)
        if (c.media.sideRows[(size_t) r].label == "Road Trip")
            c.drag.dropSideRow = r;
    c.sideList.scrollToEnsureRowIsOnscreen (c.drag.dropSideRow);
    c.table.deselectAllRows();
    c.table.selectRangeOfRows (5, 7);
    // The selected song's waveform is made in the background: drawn once it is there, so a busy
    // machine shows the same wave as a quiet one rather than "Making the waveform...".
    waitForWaveforms (c);
    c.loadWaveform (c.selectedSong);
    c.drag.songDrag = c.drag.dragMoved = true;
    c.setStatus (tr ("Add the selected song(s) to ") + "Road Trip");
    return shot;
}

std::unique_ptr<juce::Component> recMenuShot()
{
    MediaWindowShot shot;
    shot.setSize (1000, 640);
    return menuPicture (shot.window().recorder.retroMenu());
}

/** An import's summary, longer than the status line at the window's usual width: it goes on
    over a second line, the names of the files it could not read whole. */
std::unique_ptr<juce::Component> importSummaryShot()
{
    auto shot = std::make_unique<MediaWindowShot>();
    shot->setSize (1000, 640);
    shot->window().setStatus (juce::String (12) + tr (" song(s) added to Media.") + " " + tr ("Skipped, not songs: ") + "1" + tr (" named pipe(s)") + ", 1"
                              + tr (" folder loop(s)") + ". " + tr ("Could not be read (they show 0:00): ")
                              + "\"Evening Rehearsal Take.mp3\", \"Second Verse (rough).wav\", \"Closing Song.flac\"" + tr (" and ") + "2" + tr (" more") + ".");
    return shot;
}

const uishot::Registration recording ({ "media-window-recording", { 1000, 640 }, Placement::fill, []
                                        { return std::make_unique<MediaWindowShot> (true); } });
const uishot::Registration recMenu ({ "media.rec-menu", { 300, 190 }, Placement::fill, recMenuShot });
const uishot::Registration songMenu ({ "media.song-menu", { 320, 560 }, Placement::fill, songMenuShot });
const uishot::Registration playlistMenu ({ "media.playlist-menu", { 320, 480 }, Placement::fill, playlistMenuShot });
const uishot::Registration drop ({ "media-window-drop", { 1000, 640 }, Placement::fill, dropShot });
const uishot::Registration importSummary ({ "media-window-import-summary", { 1000, 640 }, Placement::fill, importSummaryShot });
const uishot::Registration window ({ "media-window", { 1000, 640 }, Placement::fill, []
                                     { return std::make_unique<MediaWindowShot>(); } });
const uishot::Registration small ({ "media-window-small", { 800, 460 }, Placement::fill, []
                                    { return std::make_unique<MediaWindowShot>(); } });
const uishot::Registration transport ({ "media.transport", { 560, 72 }, Placement::fill, []
                                        { return std::make_unique<TransportShot>(); } });
} // namespace
