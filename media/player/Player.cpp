/*
 * Puts songs into the engine's media input, starts them and moves the play head. Loading swaps a
 * new stream in and retires what was there; starting marks a play as pending, which becomes a
 * count only after the decoder thread has published a length. The engine's holders own the media,
 * while the source pointers beside them are set separately, so the two must change together.
 */
#include "media/player/Player.h"

#include "engine/core/AudioEngine.h"
#include "media/player/RetroPlayer.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace PlayerLib
{
namespace
{
struct LoadedMedia
{
    int64_t length = 0;
    double rate = 0.0;
};

/** The length in frames and the rate of what the media input holds: a take, or a stream. */
LoadedMedia loadedMedia (AudioEngine& engine)
{
    if (auto* take = engine.takeHolder.get())
        return { take->buffer.getNumSamples(), take->rate };
    // The length is -1 until the decoder has opened the song; callers see that as 0, no length.
    if (auto* stream = engine.streamHolder.get())
        return { std::max<int64_t> (0, stream->length.load()), stream->rate.load() };
    return {};
}
} // namespace

Player::Player (PlayerHost& h, SongStream::Options streamOptions) : host (h), options (std::move (streamOptions)) {}

bool Player::isCurrentSongLoaded() const
{
    auto* engine = host.mediaInput();
    if (engine == nullptr || currentSong.isEmpty() || streamSong.isEmpty() || engine->takeHolder != nullptr)
        return false;
    auto* song = dynamic_cast<const SongStream*> (engine->streamHolder.get());
    return song != nullptr && song->path == streamSong;
}

void Player::startStream (const juce::String& path, bool play)
{
    auto* engine = host.mediaInput();
    if (engine == nullptr)
        return;
    if (host.retroUsesPlayer())
    {
        host.setStatus (tr ("Close the Retrospective recording window first: it is using the player."));
        return;
    }
    auto* loaded = dynamic_cast<const SongStream*> (engine->streamHolder.get());
    // A failed stream counts as not loaded, so starting the same song again makes a new stream and
    // retries the open.
    if (path != currentSong || ! isCurrentSongLoaded() || (loaded != nullptr && loaded->failed.load()))
    {
        streamSong = path;
        currentSong = path;
        playCounted = false;
        playPending = false;
        auto stream = std::make_shared<SongStream> (path, options);
        stream->start();

        engine->mediaPlaying.store (false);
        engine->seekRequest.store (-1);
        engine->mediaPosition.store (0);
        // The old owners are held in locals until the source pointers have changed; dropping them
        // here instead of passing them to keepAlive could free memory the audio thread is still
        // reading.
        auto oldTake = std::move (engine->takeHolder);
        auto oldStream = std::move (engine->streamHolder);
        engine->takeHolder = nullptr;
        engine->takeSource.store (nullptr, std::memory_order_release);
        engine->streamHolder = stream;
        engine->streamSource.store (stream.get(), std::memory_order_release);
        RetroPlayer::keepAlive (std::move (oldTake), std::move (oldStream));

        host.applyAutoGain();
        host.songLoaded (path);
        host.setStatus (tr ("Output: choose \"Media\" in a channel's INPUT (or tick it on top of the input)."));
        host.repaintSongs();
    }
    if (play)
        playLoadedSong();
}

void Player::playLoadedSong()
{
    if (! isCurrentSongLoaded())
        return;
    auto* engine = host.mediaInput();
    const auto [length, rate] = loadedMedia (*engine);
    // With a length of 48000, position 47998 or later starts over and 47997 resumes. A seek past
    // the end stops at 47999, so it also starts over. A stream not open yet has length 0 and skips
    // this.
    if (length > 0 && rate > 0.0 && engine->mediaPosition.load() >= length - 2)
    {
        engine->seekRequest.store (0);
        engine->mediaPosition.store (0);
    }
    // A play is a start of the song, not a resume after a pause.
    const bool fromStart = engine->mediaPosition.load() == 0;
    engine->mediaPlaying.store (true);
    wasPlaying = true;
    if (! playCounted || fromStart)
    {
        playCounted = true;
        playPending = true;
        settlePendingPlay();
    }
}

void Player::settlePendingPlay()
{
    if (! playPending)
        return;
    auto* engine = host.mediaInput();
    // A take or another stream in the input drops the pending play.
    auto* stream = engine != nullptr && isCurrentSongLoaded() ? dynamic_cast<const SongStream*> (engine->streamHolder.get()) : nullptr;
    if (stream == nullptr || stream->failed.load())
    {
        // The song never played: it may be counted when it is started again.
        playPending = false;
        playCounted = false;
        return;
    }
    if (stream->length.load() <= 0)
        return; // not open yet
    playPending = false;
    host.countPlay (currentSong);
}

bool Player::seekToSeconds (double seconds)
{
    auto* engine = host.mediaInput();
    if (engine == nullptr || ! std::isfinite (seconds))
        return false;
    const auto [length, rate] = loadedMedia (*engine);
    if (length <= 0 || ! std::isfinite (rate) || rate <= 0.0)
        return false;
    // At 48000 Hz, 2.5 seconds gives frame 120000, and a negative time gives 0. Clamping before
    // the cast keeps a huge value from overflowing int64_t; NaN is refused above because clamp
    // would let it through.
    const double wanted = std::clamp (seconds * rate, 0.0, (double) (length - 1));
    const auto frame = (int64_t) wanted;
    engine->seekRequest.store (frame);
    engine->mediaPosition.store (frame);
    return true;
}
} // namespace PlayerLib
