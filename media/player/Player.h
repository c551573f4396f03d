#pragma once

// PlayerLib::Player: loading a song into the engine's media input and starting
// it, with the seek convention every caller that moves the player uses. The
// Media window owns one and answers its PlayerHost; all on the message thread.

#include "media/player/SongStream.h"

#include <juce_core/juce_core.h>

class AudioEngine;

namespace PlayerLib
{
/** What the player asks of its window. Every method has a default that means
    "not available here". */
struct PlayerHost
{
    virtual ~PlayerHost() = default;
    /** The engine whose media input the player feeds, or null. */
    virtual AudioEngine* mediaInput() { return nullptr; }
    /** True while another window (the Retrospective recorder) uses the player. */
    virtual bool retroUsesPlayer() { return false; }
    /** Shows a status line (already translated). */
    virtual void setStatus (const juce::String&) {}
    /** Sets the media input's auto-gain target for the song now loaded. */
    virtual void applyAutoGain() {}
    /** The song now loaded: its waveform is asked for and shown. */
    virtual void songLoaded (const juce::String& /*path*/) {}
    virtual void repaintSongs() {}
    /** One more play of the song: counted and saved in the library. */
    virtual void countPlay (const juce::String& /*path*/) {}
};

class Player
{
public:
    explicit Player (PlayerHost& host, SongStream::Options streamOptions = {});

    /** Loads path into the player (a new stream) unless that song is already
        loaded and healthy; with play, then starts it. */
    void startStream (const juce::String& path, bool play);
    /** Starts the loaded song (from the start when it stood at its end). A play is counted
        when the song starts from its beginning or for the first time since it was loaded, not
        when it resumes after a pause, and only once the stream has opened: a start that fails
        counts no play. */
    void playLoadedSong();
    /** Counts a play asked for before the stream had opened, once it has (the window's timer
        calls this); a stream that failed to open counts none. */
    void settlePendingPlay();
    /** True when the media input holds a stream decoding the current song. */
    bool isCurrentSongLoaded() const;
    /** Moves the player to seconds: clamp (seconds x rate, 0, length - 1) of
        the loaded take or stream into the seek request and the position.
        False (nothing done) without a length or rate. */
    bool seekToSeconds (double seconds);

    /** The song chosen and the song whose stream was made for it. */
    juce::String currentSong, streamSong;
    /** Set when playback starts, so that the window notices the end of a song. */
    bool wasPlaying = false;
    /** True once a play of the loaded song was counted (or is waiting for the stream to open). */
    bool playCounted = false;

private:
    /** True while a counted play waits for the stream to open. */
    bool playPending = false;
    PlayerHost& host;
    SongStream::Options options;
};
} // namespace PlayerLib
