// The compact player of the right column over a Media window of twelve songs,
// the fourth playing at 1:20 of 3:45 with its waveform and a lyric line, the
// list sorted by title; the same at the narrowest width, and folded to its
// heading.

#include "engine/core/AudioEngine.h"
#include "media/player/SongStream.h"
#include "media/ui/RecorderContent.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/LookVariables.h"
#include "ui/meters/MediaCompact.h"

namespace
{
using uishot::Placement;

// 225 s is the 3:45 length and 80 s the 1:20 position. The lyric line built below runs from 78 s
// to 84 s, so playedSeconds has to stay inside it for the line to be current.
constexpr double rate = 48000.0, songSeconds = 225.0, playedSeconds = 80.0;

// Peaks are interleaved, the low one at 2 * i and the high one at 2 * i + 1. The squared sine
// gives five swells with level between 0.3 and 0.85, and the ripple scales that by 0.6 to 1.0. The
// largest value is about 127 * 0.85 = 108, so the cast to int8_t cannot overflow.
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

void writeSilence (const juce::File& file)
{
    juce::WavAudioFormat wav;
    auto out = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), rate, 2, 16, {}, 0));
    if (writer == nullptr)
        return;
    // The writer owns the stream only once it has been created, so release() comes after the null
    // check. Releasing earlier would leak the stream on failure, and not releasing would delete it
    // twice.
    out.release();
    juce::AudioBuffer<float> buffer (2, 480);
    buffer.clear();
    writer->writeFromAudioSampleBuffer (buffer, 0, 480);
}

class CompactPlayerShot : public juce::Component
{
public:
    // The order matters: the files must exist before the content is built on the folder, the songs
    // need their titles before the list is sorted, and the fourth row can be picked only after
    // that.
    explicit CompactPlayerShot (bool fold)
    {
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
        content = std::make_unique<RecorderUi::Content> (host);
        content->stopTimer();
        content->waveMaker.onReady = nullptr;

        auto& library = content->media.library;
        // Titles are handed out in the order the map is walked, and titles has twelve entries, so
        // the library may hold at most twelve songs here.
        int k = 0;
        for (auto& [key, song] : library.songs)
        {
            song.title = titles[k];
            song.artist = artists[k % 3];
            song.album = k < 6 ? "Harbour" : "Northern Road";
            song.genre = k % 2 == 0 ? "Pop" : "Folk";
            song.seconds = 180.0 + 7.0 * k;
            song.plays = (k * 5) % 9;
            // Edited: the tag reader leaves the shot's titles alone.
            song.edited = true;
            ++k;
        }
        content->media.sortColumn = 2;
        content->media.sortForwards = true;
        content->table.getHeader().setSortColumnId (2, true);
        content->media.refreshSongList ({});
        // The path is copied out of the sorted rows, where the fourth title is "Last Train". Its
        // generated length of 180 + 7 * 10 = 250 s is replaced by songSeconds, and the second
        // refresh brings that into the rows.
        const auto path = content->media.rows[3].file;
        library.songs[content->media.resolvePath (juce::File (path))].seconds = songSeconds;
        content->media.refreshSongList ({});

        auto stream = std::make_shared<PlayerLib::SongStream> (path);
        stream->length.store ((int64_t) (songSeconds * rate));
        stream->rate.store (rate);
        engine.streamHolder = stream;
        content->player.currentSong = content->player.streamSong = path;
        content->selectedSong = path;
        engine.mediaPlaying.store (true);
        engine.mediaPosition.store ((int64_t) (playedSeconds * rate));
        content->table.selectRow (3);
        // One pair covers 64 frames: 225 * 48000 / 64 = 168750 pairs. The 64 passed at the end
        // must match that divisor, or the wave and the song length disagree.
        content->waveform.setPeaks (songPeaks ((int) (songSeconds * rate / 64.0)), rate, (int64_t) (songSeconds * rate), 64);

        panel.getContent = [this]
        { return content.get(); };
        Karaoke::Lyrics sheet;
        Karaoke::Line line { 78.0, 84.0, {} };
        for (auto [text, at] : { std::pair { "Down", 78.0 }, { "by", 78.6 }, { "the", 79.1 }, { "harbour", 79.5 }, { "lights", 80.4 }, { "we", 81.2 }, { "sing", 81.6 } })
            line.words.push_back ({ text, at, at + 0.5 });
        sheet.lines.push_back (line);
        if (! fold)
            panel.subtitleBar.setLyrics (sheet);
        if (fold)
            panel.toggleFold();
        addAndMakeVisible (panel);
    }

    // The panel loses its way to the content before the content goes, and the content goes while
    // the engine it was given still exists. The folder is deleted last, after the content and the
    // stream that refer to its songs are released.
    ~CompactPlayerShot() override
    {
        removeChildComponent (&panel);
        panel.getContent = nullptr;
        content.reset();
        engine.streamHolder.reset();
        folder.deleteRecursively();
    }

    void resized() override
    {
        panel.setBounds (getLocalBounds());
        // Ticked by hand once the panel has its bounds.
        panel.tick();
        panel.zoomWave.cacheDirty = true;
    }

private:
    juce::File folder = uishot::makeShotHome ("uishot-compact");
    AudioEngine engine;
    std::unique_ptr<RecorderUi::Content> content;
    SideDocks::MediaCompact panel;
};

const uishot::Registration wide ({ "compact-player", { 306, 700 }, Placement::fill, []
                                   { return std::make_unique<CompactPlayerShot> (false); } });
const uishot::Registration narrow ({ "compact-player-narrow", { 182, 700 }, Placement::fill, []
                                     { return std::make_unique<CompactPlayerShot> (false); } });
const uishot::Registration foldedShot ({ "compact-player-folded", { 306, 22 }, Placement::fill, []
                                         { return std::make_unique<CompactPlayerShot> (true); } });
} // namespace
