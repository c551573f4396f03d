/*
 * Turns one job's song into stored lyric lines. Transcriber::make decodes the song, maps where a
 * voice sounds, settles the language, then runs the recogniser over one or two stretches of the
 * same sample buffer. Each stretch's segments become lines, the lines are fitted to the voice
 * where enough of it is found, and the pieces cut from them are appended to one shared sheet. The
 * free functions keep no state, while the recogniser stays with the Transcriber between jobs until
 * releaseResources unloads it.
 */
#include "media/lyrics/Transcription.h"

#include "media/lyrics/SongAudio.h"
#include "platform/media/MediaAudioFormat.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <numeric>

namespace
{
using Karaoke::LyricsState;

constexpr size_t onePassLimit = 640000; // 40 s
constexpr size_t splitFirst = 384000; // 24 s
// The last window scanned ends at 573600 + 1600 = 575200, below onePassLimit, so a song long
// enough to be split always has samples under the whole scan.
constexpr size_t splitLast = 573600; // 35.85 s
constexpr size_t splitWindow = 1600; // 100 ms
constexpr size_t splitStep = 800;
constexpr size_t voteMinimum = 128000; // 8 s
constexpr size_t voteStride = 160000; // 10 s
constexpr size_t voteWindow = 480000; // 30 s
constexpr int voteTries = 4;
constexpr float noSpeechLimit = 0.6f;
constexpr float firstPassShare = 0.3f;

double energy (const std::vector<float>& s, size_t from, size_t to, size_t step)
{
    // Summed in double, since a vote window adds up to 120000 squares and a float total would lose
    // the small ones. The caller keeps to within the samples.
    double sum = 0.0;
    for (size_t i = from; i < to; i += step)
        sum += (double) s[i] * s[i];
    return sum;
}
} // namespace

size_t Karaoke::splitPointFor (const std::vector<float>& samples)
{
    const auto n = samples.size();
    if (n <= onePassLimit)
        return n;
    size_t best = splitFirst;
    // With infinity as the start, the first window with a finite energy wins, and the strict
    // comparison keeps the earliest of equals: a stretch of pure silence gives 384000.
    double lowest = std::numeric_limits<double>::infinity();
    for (size_t start = splitFirst; start <= splitLast; start += splitStep)
        if (const double e = energy (samples, start, start + splitWindow, 1); e < lowest)
        {
            lowest = e;
            best = start;
        }
    // Half a window further on is the middle of the quiet 100 ms, so both passes get 50 ms of
    // quiet at the cut: 384000 gives 384800.
    return best + splitStep;
}

std::vector<size_t> Karaoke::voteWindowStarts (const std::vector<float>& samples)
{
    const auto n = samples.size();
    // Without windows there is no vote, and make hands the recogniser an empty language.
    if (n <= voteMinimum)
        return {};
    std::vector<std::pair<double, size_t>> windows;
    for (size_t start = 0; start + voteMinimum < n; start += voteStride)
    {
        // The last windows may be cut short by the song's end, so energy is divided by length to
        // compare them fairly. Reading one sample in four scales each window alike and leaves the
        // order as it is.
        const auto end = std::min (start + voteWindow, n);
        windows.push_back ({ energy (samples, start, end, 4) / (double) std::max<size_t> (1, end - start), start });
    }
    std::stable_sort (windows.begin(), windows.end(), [] (const auto& a, const auto& b)
                      { return a.first > b.first; });
    std::vector<size_t> tried;
    for (const auto& [e, start] : windows)
    {
        if ((int) tried.size() == voteTries)
            break;
        // Windows start 10 s apart but last 30 s, so neighbours overlap; a start is taken only
        // when it is 480000 or more from those chosen. If 320000 is loudest, 0 is refused and
        // 800000 is accepted.
        const bool near = std::any_of (tried.begin(), tried.end(), [s = start] (size_t t)
                                       { return (s > t ? s - t : t - s) < voteWindow; });
        if (! near)
            tried.push_back (start);
    }
    return tried;
}

bool Karaoke::isNoiseText (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty())
        return true;
    if ((t.startsWithChar ('[') && t.endsWithChar (']')) || (t.startsWithChar ('(') && t.endsWithChar (')')))
        return true;
    // The characters are given as UTF-8 bytes, so they need CharPointer_UTF8; a plain char pointer
    // would be read as ASCII.
    return t.containsOnly (juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xaa\xe2\x99\xab .-*")));
}

std::optional<Karaoke::Line> Karaoke::lineFromSegment (const Segment& segment, double offsetSeconds)
{
    if (segment.noSpeechProbability > noSpeechLimit || isNoiseText (segment.text))
        return std::nullopt;
    Line line;
    for (const auto& piece : segment.pieces)
    {
        const auto trimmed = piece.text.trim();
        if (trimmed.isEmpty())
            continue;
        const double start = (double) piece.t0 / 100.0 + offsetSeconds;
        const double end = (double) piece.t1 / 100.0 + offsetSeconds;
        // A leading space marks a new word, and other pieces are glued to the word before. With an
        // offset of 24 s, " sing" (120 to 150) and "ing" (150 to 170) make "singing" from 25.2 to
        // 25.7. The empty check also keeps back() valid when the first piece has no space.
        if (piece.text.startsWithChar (' ') || line.words.empty())
        {
            line.words.push_back ({ trimmed, start, end });
        }
        else
        {
            line.words.back().text << trimmed;
            line.words.back().end = end;
        }
    }
    if (line.words.empty() || isNoiseText (joinWords (line.words)))
        return std::nullopt;
    line.start = line.words.front().start;
    line.end = line.words.back().end;
    return line;
}

bool Karaoke::hasVoiceUnder (const Word& word, const VoiceActivity& voice)
{
    // The slack also gives a word of no length a range to search, as VoiceActivity finds nothing
    // in an empty one.
    constexpr double timingSlackSeconds = 0.15;
    return voice.voiceWithin (word.start - timingSlackSeconds, word.end + timingSlackSeconds).has_value();
}

void Karaoke::fitWordsToVoice (Line& line, const VoiceActivity& voice)
{
    std::vector<Word> kept;
    for (auto w : line.words)
    {
        if (! hasVoiceUnder (w, voice))
            continue;
        // A word that runs across a pause (the recogniser gave the silence to it) has voice at
        // both ends: it keeps the stretch of voice that lies most within its own span, so that
        // it ends where that voice does rather than at the next phrase's start.
        const auto stretches = voice.stretchesWithin (w.start - voiceSlackSeconds, w.end + voiceSlackSeconds, linePauseSeconds);
        std::optional<std::pair<double, double>> span;
        // Starting below zero lets a stretch wholly beside the word be chosen when no other has
        // voice inside the word's span.
        double most = -1.0;
        for (const auto& s : stretches)
            if (const double within = voice.voicedSecondsWithin (std::max (s.first, w.start), std::min (s.second, w.end)); within > most)
            {
                most = within;
                span = s;
            }
        if (span)
        {
            // The recogniser often starts a word in the bed before it; the voice measure's
            // onset is where the word can first be heard.
            const bool heardLength = w.end > w.start;
            // Clamped to the word's end so that it never runs backwards. A word from 5.0 to 5.4
            // with voice from 5.5 becomes 5.4 to 5.4 and is dropped below; one that came with no
            // length is kept.
            if (span->first > w.start)
                w.start = std::min (span->first, w.end);
            if (span->second < w.end - voiceSlackSeconds)
                w.end = std::max (span->second, w.start);
            // Nothing of a word that lies wholly beside the voice (in the bed just after it
            // ends, or before it starts) is left: it is the bed's, and a line of such words
            // alone would have no length, which a reader stretches to the next line.
            if (heardLength && ! (w.end > w.start))
                continue;
        }
        kept.push_back (std::move (w));
    }
    line.words = std::move (kept);
    if (! line.words.empty())
    {
        line.start = line.words.front().start;
        line.end = line.words.back().end;
    }
}

std::vector<Karaoke::Line> Karaoke::splitAtPauses (const Line& line)
{
    std::vector<Line> lines;
    Line current;
    const auto flush = [&]
    {
        if (! current.words.empty() && ! isNoiseText (joinWords (current.words)))
        {
            current.start = current.words.front().start;
            current.end = current.words.back().end;
            lines.push_back (std::move (current));
        }
        current = {};
    };
    for (const auto& w : line.words)
    {
        if (! current.words.empty())
        {
            // Uses the fitted times when the line was fitted, so a word trimmed back to its voice
            // can open a pause here that the recogniser's times hid.
            const bool pause = w.start - current.words.back().end > linePauseSeconds;
            // The 1 counts the gap between words: 36 characters plus a word of 5 make 42 and fit,
            // a word of 6 does not. A single longer word still gets a line of its own.
            const bool full = joinWords (current.words).length() + 1 + w.text.length() > maxLineCharacters;
            if (pause || full)
                flush();
        }
        current.words.push_back (w);
    }
    flush();
    return lines;
}

Karaoke::Transcriber::Transcriber (std::unique_ptr<Recogniser> r) : recogniser (std::move (r))
{
}

void Karaoke::Transcriber::releaseResources()
{
    recogniser->unload();
}

void Karaoke::Transcriber::make (Engine& engine, const Job& job)
{
    const auto fail = [&] (const char* message)
    { engine.setState (job, LyricsState::failed, tr (message), 0.0f); };
    const auto stopped = [&engine]
    { return engine.stopRequested(); };

    engine.setState (job, LyricsState::making, {}, 0.0f);
    std::vector<float> samples;
    {
        juce::String whyNot;
        const auto reader = platform::media::openSongReader (juce::File (job.file), whyNot);
        // Written as a negation so that a rate that is not a number is refused too.
        if (reader == nullptr || ! (reader->sampleRate >= 8000.0))
            return fail ("The song could not be read.");
        samples = decodeForRecognition (*reader, stopped);
    }
    if (stopped())
        return engine.setState (job, LyricsState::waiting, {}, 0.0f);
    if (! recogniser->load())
        return fail ("The speech model could not be loaded.");
    // Built over the whole song, not per pass, so its times count from the song's start, as do
    // those of lines from the second pass.
    const VoiceActivity voice (samples);

    const auto n = samples.size();
    const auto split = splitPointFor (samples);
    Lyrics sheet;
    sheet.title = job.title;
    sheet.artist = job.artist;
    const auto fileName = engine.lyricsFileNameFor (job);
    auto language = engine.recognitionLanguageFor (job.key);
    if (language.isEmpty() || language == "auto" || ! recogniser->knowsLanguage (language))
    {
        language = {};
        std::map<juce::String, float> sums;
        for (const auto start : voteWindowStarts (samples))
        {
            if (stopped())
                break;
            for (const auto& [code, p] : recogniser->detectLanguage (samples.data() + start, (int) std::min (n - start, voteWindow)))
                if (std::isfinite (p))
                    sums[code] += p;
        }
        // Sums add up over the windows, so a language that is fairly likely in several can beat
        // one that leads in a single window. If no sum is above zero the language stays empty.
        float best = 0.0f;
        for (const auto& [code, sum] : sums)
            if (sum > best)
            {
                best = sum;
                language = code;
            }
    }

    // Recognises samples from to to and appends the lines to the sheet. On false it has already
    // set the job's state, so the caller just returns. The language goes in by reference, so
    // whatever the first pass leaves there is what the second starts with.
    const auto pass = [&] (size_t from, size_t to, float p0, float p1)
    {
        Recogniser::Pass hooks;
        hooks.shouldAbort = stopped;
        // Maps the pass's own percentage onto its share of the job: 50 in the second pass gives
        // 0.3 + 50 * 0.7 / 100 = 0.65.
        hooks.progress = [&] (int percent)
        { engine.setState (job, LyricsState::making, {}, p0 + (float) juce::jlimit (0, 100, percent) * (p1 - p0) / 100.0f); };
        std::vector<Segment> segments;
        if (! recogniser->transcribe (samples.data() + from, (int) (to - from), language, hooks, segments))
        {
            engine.setState (job, stopped() ? LyricsState::waiting : LyricsState::failed, tr ("The speech engine stopped."), 0.0f);
            return false;
        }
        std::vector<Line> lines;
        for (const auto& segment : segments)
            if (auto line = lineFromSegment (segment, (double) from / recognitionRateHz))
                lines.push_back (std::move (*line));

        // The voice's times are trusted where a voice is found under most of the words; in a
        // dense mix where it is not (a voice no louder than the music), the words stay as heard.
        size_t words = 0, voiced = 0;
        for (const auto& line : lines)
            for (const auto& w : line.words)
            {
                ++words;
                voiced += hasVoiceUnder (w, voice) ? 1 : 0;
            }
        // Half is enough: 3 voiced words of 5 pass (6 >= 5), 2 do not (4 < 5). Each pass decides
        // for itself.
        const bool fit = voiced * 2 >= words;
        for (auto& line : lines)
        {
            if (fit)
                fitWordsToVoice (line, voice);
            for (auto& part : splitAtPauses (line))
                sheet.lines.push_back (std::move (part));
        }
        return true;
    };

    if (! pass (0, split, 0.0f, split < n ? firstPassShare : 1.0f))
        return;
    if (split < n)
    {
        // The sheet is not cleared after this save; the second pass adds to it, and the final save
        // under the same name holds both parts.
        if (! sheet.lines.empty() && ! engine.saveLyrics (job, fileName, sheet, false))
            return fail ("The lyrics could not be saved.");
        engine.setState (job, LyricsState::making, {}, firstPassShare);
        if (! pass (split, n, firstPassShare, 1.0f))
            return;
    }
    if (sheet.lines.empty())
        return fail ("No singing found (instrumental?).");
    if (! engine.saveLyrics (job, fileName, sheet, true))
        return fail ("The lyrics could not be saved.");
    engine.setState (job, LyricsState::ready, {}, 1.0f);
}
