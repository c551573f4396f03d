#pragma once

// Where a song made ready for recognition (16 kHz mono, SongAudio.h) holds a voice: its level in
// frames of 10 ms against the bed under it (the level the quietest tenth of the frames stays
// below, or -90 dBFS in silence). A frame is voiced 6 dB above the bed and above -55 dBFS. What
// the recogniser's word times are checked against: a word with no voice under it is noise, and
// one whose span runs seconds before or after the voice is trimmed to it. Any thread.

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
    float bedDb() const { return bed; }

private:
    /** The frames [from, to) the span covers, clamped to the song. */
    std::pair<size_t, size_t> framesOf (double startSeconds, double endSeconds) const;

    std::vector<bool> voiced;
    float bed = -90.0f;
};
} // namespace Karaoke
