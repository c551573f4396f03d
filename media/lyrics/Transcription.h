#pragma once

// The work of one lyrics job (the engine's Maker): decode the song to 16 kHz,
// choose its language, recognise it in one pass or, past 40 s, two passes
// split in a quiet spot between 24 and 36 s (the first part stored as partial
// lyrics), turn segments into lines of words, drop what is not singing and
// store the sheet. Engine thread only.

#include "media/lyrics/Engine.h"
#include "media/lyrics/Recogniser.h"
#include "media/lyrics/VoiceActivity.h"

#include <memory>
#include <optional>

namespace Karaoke
{
/** The sample index where the first pass ends: the count itself up to 40 s. */
size_t splitPointFor (const std::vector<float>& samples);
/** The starts of the windows the language vote tries, loudest first, at least 30 s apart, at most 4. */
std::vector<size_t> voteWindowStarts (const std::vector<float>& samples);
/** True for text that is not singing: empty, a bracketed or parenthesised remark, or only notes and marks. */
bool isNoiseText (const juce::String& text);
/** The segment's line with times offset by offsetSeconds, or none when it holds no sung words. */
std::optional<Line> lineFromSegment (const Segment& segment, double offsetSeconds);

/** A pause between two words longer than this ends a line, wherever the recogniser's segment ends. */
inline constexpr double linePauseSeconds = 1.5;
/** How far a word's time may stand off the voice before it is trimmed to it. */
inline constexpr double voiceSlackSeconds = 0.3;
/** The longest lyric line, in characters. */
inline constexpr int maxLineCharacters = 42;

/** True when the voice is found under a word (give or take a little timing). */
bool hasVoiceUnder (const Word& word, const VoiceActivity& voice);
/** The line's words given the voice's time span: a word with no voice under it is dropped, one that
    starts before its voice starts with it (no word begins where no one sings), one that ends more
    than voiceSlackSeconds after its voice is trimmed to it; a word whose span holds
    stretches of voice parted by more than linePauseSeconds is trimmed to the one most voiced within
    its own span (the earlier on a tie). The line's times follow its words. The line may be left
    with no words. */
void fitWordsToVoice (Line& line, const VoiceActivity& voice);
/** The line cut where more than linePauseSeconds lie between two words, and between words where it
    would grow past maxLineCharacters; lines that are only noise text are left out. */
std::vector<Line> splitAtPauses (const Line& line);

class Transcriber final : public Maker
{
public:
    explicit Transcriber (std::unique_ptr<Recogniser> recogniser);
    void make (Engine& engine, const Job& job) override;
    void releaseResources() override;

private:
    std::unique_ptr<Recogniser> recogniser;
};
} // namespace Karaoke
