#pragma once

// Where a song made ready for recognition (16 kHz mono, SongAudio.h) holds a voice, in frames of
// 10 ms (each read through a 30 ms window centred on it), against the bed under it (a beat,
// noise, a chord). In each band of 120 Hz to 7 kHz the bed has a part that stays (the level the
// quietest twentieth of the sounding frames stays below) and a part that swells, up to the level
// the quietest fifth stays below; each frame reads how far the swelling part is up at that
// moment from the bands it swells in (the lowest quarter of their gains, over 50 ms, and no more
// than the gain three quarters of the frames stay below), so a bed that swells (a tremolo, a fade
// in) is not taken for a voice, nor a held chord under it when the rest falls quiet. A frame is
// voiced when its speech band (250 Hz to 4.2 kHz) stands 6 dB above the bed as loud as it is
// then, and the frame is above -55 dBFS; a voice lasts at least 30 ms, and gaps of 20 ms inside
// it are voice. What the recogniser's word times are checked against: a word with no voice under
// it is noise, and one whose span runs before or after the voice, or across a pause, is trimmed
// to it. Any thread.

#include <optional>
#include <utility>
#include <vector>

namespace Karaoke
{
class VoiceActivity
{
public:
    static constexpr double frameSeconds = 0.01;
    static constexpr float marginDb = 6.0f;
    static constexpr float floorDb = -55.0f;

    explicit VoiceActivity (const std::vector<float>& samples16k);

    /** The start of the first voiced frame and the end of the last within the span (seconds),
        or none when no frame in it is voiced. */
    std::optional<std::pair<double, double>> voiceWithin (double startSeconds, double endSeconds) const;
    /** The voiced stretches within the span, in time order, each from the start of its first
        voiced frame to the end of its last; unvoiced gaps of at most joinSeconds are inside a
        stretch, longer ones part two. Empty when no frame in the span is voiced. */
    std::vector<std::pair<double, double>> stretchesWithin (double startSeconds, double endSeconds, double joinSeconds) const;
    /** How long the voice sounds within the span, in whole frames (seconds). */
    double voicedSecondsWithin (double startSeconds, double endSeconds) const;
    /** The level the quietest tenth of the frames stays below (dBFS; -90 in silence). */
    float bedDb() const { return bed; }

private:
    /** The frames [from, to) the span covers, clamped to the song. */
    std::pair<size_t, size_t> framesOf (double startSeconds, double endSeconds) const;

    std::vector<bool> voiced;
    float bed = -90.0f;
};
} // namespace Karaoke
