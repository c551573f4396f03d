/*
 * Takes a snapshot of the engine's dropout counters, newest event records and pool layout, and
 * turns it into a text report with CR LF line ends. fromEngine fills the engine's part, a caller
 * adds the device and option fields, and buildText then formats the finished struct without
 * touching the engine. Durations, type codes and clock times go through small helpers that turn
 * unusable values into 0.00 or question marks, so a bad record still gives a readable line.
 * WriteMarks remembers two counters, so that a caller can tell whether anything happened since the
 * last report.
 */
#include "hardware/AudioDiagnostics.h"

#include "engine/core/AudioEngine.h"
#include "platform/TextFiles.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <ctime>
#include <sstream>
#include <string>

namespace
{
// Milliseconds with exactly two decimals, from microseconds.
juce::String ms2 (float micros)
{
    // NaN and infinity print as 0.00. Otherwise 1234 microseconds become 1.234 and print as 1.23.
    const double ms = std::isfinite (micros) ? (double) micros / 1000.0 : 0.0;
    return juce::String (ms, 2);
}

// The standard stream's default form: at most six significant digits, no trailing zeros.
juce::String plain (double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Codes index the table directly, so the order of the names must follow the numeric type codes.
// Anything outside 0 to 4, such as -1, gives "?" instead of reading past the table.
juce::String typeName (int32_t type)
{
    static const char* const names[] = { "Audio", "Instrument", "Aux", "Group", "Master" };
    return type >= 0 && type < 5 ? names[type] : "?";
}

juce::String clockText (double wallSeconds)
{
    // The range is checked before the cast because converting a NaN or an out-of-range double to
    // an integer type is undefined in C++.
    if (! std::isfinite (wallSeconds) || wallSeconds < 0.0 || wallSeconds > 1.0e11)
        return "?:??:??";
    const auto t = (std::time_t) wallSeconds;
    // localtime_r fills this local struct, so no static buffer is shared with other threads. The
    // hour stays unpadded: 9:05:07.
    std::tm local {};
    if (localtime_r (&t, &local) == nullptr)
        return "?:??:??";
    return juce::String (local.tm_hour) + ":" + juce::String (local.tm_min).paddedLeft ('0', 2) + ":"
           + juce::String (local.tm_sec).paddedLeft ('0', 2);
}

// Every line break as CR LF, in one pass: the report can run to many lines, and a replace per
// break copies the whole text each time.
juce::String withCrLf (const juce::String& text)
{
    // Going byte by byte is sound for UTF-8, because the byte value of a line feed never occurs
    // inside a multi-byte character. Input should use bare line feeds: a CR already present is
    // kept, and another is put before its LF.
    const char* utf8 = text.toRawUTF8();
    const auto bytes = text.getNumBytesAsUTF8();
    std::string out;
    // Room for one added CR per 16 bytes plus 16: 3200 bytes reserve 3416. Text with shorter lines
    // still works, the string just grows.
    out.reserve (bytes + bytes / 16 + 16);
    for (size_t i = 0; i < bytes; ++i)
    {
        if (utf8[i] == '\n')
            out += '\r';
        out += utf8[i];
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

juce::String onOff (bool on)
{
    return on ? juce::String ("on") : tr ("off");
}

// Formats one record by its kind. Overrun and skipped are tested for, and any other value falls
// through to the LATE wording, so a new kind needs its own branch before that return.
juce::String eventText (const DropoutRecord& r, const std::function<juce::String (int)>& effectName)
{
    if (r.kind == DropoutRecord::overrun)
    {
        auto text = tr ("OVERRUN  block ") + ms2 (r.callbackMicros) + " ms of " + ms2 (r.blockMicros) + " ms | gap " + ms2 (r.intervalMicros)
                    + " | pre " + ms2 (r.preMicros) + " channels " + ms2 (r.channelsMicros) + " master " + ms2 (r.masterMicros)
                    + " | slowest: " + typeName (r.slowestType) + " " + juce::String (r.slowestIndex) + " " + ms2 (r.slowestMicros) + " ms";
        // A negative effect type means no effect is reported, and the bracket is left out. Without
        // an effectName callback the bare type code is printed.
        if (r.slowestEffectType >= 0)
            text << " (effect " << (effectName != nullptr ? effectName (r.slowestEffectType) : juce::String (r.slowestEffectType)) << " "
                 << ms2 (r.slowestEffectMicros) << " ms)";
        text << tr (" | helpers ") << juce::String (r.workers) << " | pool " << ms2 (r.poolMicros) << " stageB " << ms2 (r.stageBMicros)
             << " (slowest " << typeName (r.slowestStageBType) << " " << juce::String (r.slowestStageBIndex) << " "
             << ms2 (r.slowestStageBMicros) << ")";
        return text;
    }
    if (r.kind == DropoutRecord::skipped)
    {
        // Both a null pointer and an empty string count as an unknown holder. The null test must
        // come first, since the second test dereferences the pointer.
        const juce::String holder = r.holder != nullptr && *r.holder != 0 ? juce::String (juce::CharPointer_UTF8 (r.holder)) : juce::String ("?");
        return tr ("SKIPPED  engine lock held by: ") + holder;
    }
    return tr ("LATE     callback came after ") + ms2 (r.intervalMicros) + tr (" ms (buffer ") + ms2 (r.blockMicros) + " ms); our block took "
           + ms2 (r.callbackMicros) + " ms";
}
} // namespace

namespace AudioDiagnostics
{
AudioDiagnosticsReport fromEngine (const AudioEngine& engine)
{
    AudioDiagnosticsReport report;
    // The buffer is sized for the full request up front, then cut to the count the engine
    // returned, so no default-constructed records reach the report. A negative count is treated as
    // none.
    std::vector<DropoutRecord> records ((size_t) maxRecords);
    const int n = engine.copyDropoutRecords (records.data(), maxRecords);
    records.resize ((size_t) juce::jmax (0, n));
    report.records = std::move (records);

    report.overruns = engine.overrunCount.load();
    report.skipped = engine.skippedBlockCount.load();
    report.effectResets = engine.insertResetCount.load();
    report.worstBlock = engine.peakLoad.load();
    report.poolRuns = (int64_t) engine.pooledWaveCount.load();
    report.loopReport = engine.loopReport;

    // The order, its waves and the pool change on the message thread only.
    report.poolActive = engine.workersActive.load();
    report.workers = engine.workerPool.getNumWorkers();
    report.works = (int) engine.scratchSets.size();
    report.jobPerm = (int) engine.jobPerm.size();
    report.orderSize = (int) engine.order.size();
    for (const auto& wave : engine.waves)
    {
        AudioDiagnosticsReport::Level level;
        // Both bounds are clamped to the order, and end never falls below begin, so the loop
        // cannot index outside it. With an order of 10, a wave of 8 to 12 becomes 8 to 10 and
        // counts two channels.
        const int begin = juce::jlimit (0, report.orderSize, (int) wave.begin), end = juce::jlimit (begin, report.orderSize, (int) wave.end);
        level.channels = end - begin;
        // Sums the average stage A time over the wave. A null entry adds no cost but is still
        // included in the channel count.
        for (int i = begin; i < end; ++i)
            if (const auto* channel = engine.order[(size_t) i]; channel != nullptr)
                level.costMicros += channel->stageAMicrosAvg.load();
        report.levels.push_back (level);
    }
    return report;
}

juce::String buildText (const AudioDiagnosticsReport& r, const std::function<juce::String (int)>& effectName)
{
    juce::String text;
    text << tr ("Zantu Mix audio diagnostics\n");
    text << "device: " << (r.deviceName.isNotEmpty() ? r.deviceName : juce::String ("none")) << "  ";
    if (r.deviceName.isNotEmpty())
        text << plain (r.sampleRate) << " Hz, " << juce::String (r.bufferSize) << tr (" samples");
    text << "\n";

    // Replaced before the rounding below, because casting a NaN or infinity to int is undefined.
    const float safety = std::isfinite (r.safetyMs) ? r.safetyMs : 0.0f;
    text << "multi-core helpers: " << juce::String (r.helpers) << "  processing: " << (r.processing64 ? "64-bit" : "32-bit")
         << "  live mode: " << onOff (r.liveMode) << "  PDC: " << onOff (r.pdc) << tr ("  instrument safety buffer: ")
         << juce::String ((int) std::nearbyint (safety)) << " ms (instrument blocks not ready = silent: 0)\n";
    text << "loop: " << (r.loopReport.isNotEmpty() ? r.loopReport : juce::String ("none")) << "\n";

    // One pass finds the widest level and counts those with at least 2 channels and 60
    // microseconds of summed cost. Levels of 3 channels at 80, 1 at 200 and 4 at 50 give one level
    // worth a fork and the third as widest. On a tie the earlier level stays, and -1 remains when
    // there are no levels.
    int widest = -1, worthFork = 0;
    for (size_t i = 0; i < r.levels.size(); ++i)
    {
        if (widest < 0 || r.levels[i].channels > r.levels[(size_t) widest].channels)
            widest = (int) i;
        if (r.levels[i].channels >= 2 && r.levels[i].costMicros >= 60.0f)
            ++worthFork;
    }
    const int widestCount = widest >= 0 ? r.levels[(size_t) widest].channels : 0;
    const double widestCost = widest >= 0 ? (double) r.levels[(size_t) widest].costMicros : 0.0;
    text << "pool: mcActive " << (r.poolActive ? 1 : 0) << ", workers " << r.workers << ", works " << r.works << ", jobPerm " << r.jobPerm
         << " / order " << r.orderSize << ", levels " << (int) r.levels.size() << ", widest level " << widestCount << " (" << plain (widestCost)
         << " us), levels worth a fork " << worthFork << ", levels run on the pool " << juce::String ((juce::int64) r.poolRuns) << "\n";
    // The worst block is a fraction of the buffer time, so 1.25 prints as 125% of budget.
    text << "overruns: " << juce::String (r.overruns) << tr ("  skipped blocks (lock): ") << juce::String (r.skipped) << tr ("  worst block: ")
         << plain (std::isfinite (r.worstBlock) ? (double) r.worstBlock * 100.0 : 0.0) << "% of budget\n";
    text << "effects reset after NaN / Inf output: " << juce::String (r.effectResets) << "\n";
    text << "kinds: OVERRUN = our processing took longer than the buffer; SKIPPED = the audio thread could not take the engine lock "
            "(another thread was changing the mixer: the whole block is silent = a click); LATE = the callback itself arrived late "
            "(system / driver / other apps starving the audio thread) while our work was fine\n\n";
    for (const auto& record : r.records)
        text << clockText (record.wallSeconds) << "  " << eventText (record, effectName) << "\n";
    // Converted once at the very end, so everything above must append plain line feeds only.
    return withCrLf (text);
}

bool WriteMarks::movedSince (const AudioEngine& engine) const noexcept
{
    // Tests for a difference rather than growth, so a counter that was reset to a lower value also
    // counts as moved.
    return engine.dropoutCount.load() != ringCount || engine.insertResetCount.load() != effectResets;
}

// Take the marks before the snapshot that gets written. An event landing in between is then in the
// report and merely causes one more rewrite; with marks taken afterwards it would count as written
// while missing from the text.
void WriteMarks::take (const AudioEngine& engine) noexcept
{
    ringCount = engine.dropoutCount.load();
    effectResets = engine.insertResetCount.load();
}

bool write (const juce::File& file, const juce::String& text)
{
    // A folder created here stays even if the write after it fails.
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;
    return platform::writeTextFile (file, text);
}
} // namespace AudioDiagnostics
