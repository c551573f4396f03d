// The audio diagnostics report: the newest 128 records of a ring that went
// round, each event kind's line, the header lines with and without a device,
// the Indonesian form, when the main timer rewrites it and a failed write.

#include "hardware/AudioDiagnostics.h"

#include "engine/core/AudioEngine.h"
#include "platform/TextFiles.h"
#include "tests/support/TempDataFolder.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Record k is stamped k seconds after this, so the expected clock times follow: record 172 is 2
// min 52 s later, at 22:16:12.
constexpr double firstWallSeconds = 1700000000.0; // 22:13:20 UTC

// Record k of a fabricated ring: kinds cycle through an OVERRUN with an
// effect, one without, a SKIPPED with no holder and an unknown kind 7.
DropoutRecord fabricated (int k)
{
    // Sequences start at 1, so record 172 carries 173. Timings are in microseconds and chosen so
    // that rounding to two decimals of a millisecond shows: 6123 prints as 6.12, 5333.3 as 5.33.
    DropoutRecord r;
    r.sequence = k + 1;
    r.wallSeconds = firstWallSeconds + k;
    r.callbackMicros = 6123.0f;
    r.blockMicros = 5333.3f;
    r.intervalMicros = 5400.0f;
    switch (k % 4)
    {
        case 0:
        case 1:
            r.kind = DropoutRecord::overrun;
            r.preMicros = 100.0f;
            r.channelsMicros = 5000.0f;
            r.masterMicros = 1000.0f;
            r.slowestType = 3;
            r.slowestIndex = 2;
            r.slowestMicros = 4000.0f;
            // Code 5 is named through effectName. With -1 the line must drop the whole "(effect
            // ...)" part, which is the sole difference between the first two expected OVERRUN
            // lines.
            r.slowestEffectType = k % 4 == 0 ? 5 : -1;
            r.slowestEffectMicros = 3500.0f;
            r.workers = 2;
            r.poolMicros = 700.0f;
            r.stageBMicros = 300.0f;
            // Printed as "?" in the expected line, while slowestType 3 above prints as "Group".
            r.slowestStageBType = 9;
            r.slowestStageBIndex = 4;
            r.slowestStageBMicros = 250.0f;
            break;
        case 2:
            r.kind = DropoutRecord::skipped;
            r.holder = "";
            break;
        default:
            // A kind that is neither overrun nor skipped is reported as LATE, as the fourth
            // expected record line shows.
            r.kind = 7;
            break;
    }
    return r;
}

// Empty tokens are kept, so the blank header line holds its index and a text ending in a line
// break gives one extra empty last entry.
juce::StringArray lines (const juce::String& text)
{
    juce::StringArray out;
    out.addTokens (text, "\n", "");
    return out;
}

// Fixes the process time zone to UTC for one scope, because the report prints clock times and the
// expected strings hold literal hours.
struct UtcZone
{
    UtcZone()
    {
        // Copied into a string because the pointer from getenv may no longer be valid once setenv
        // changes the variable.
        if (const char* tz = std::getenv ("TZ"))
            saved = tz;
        setenv ("TZ", "UTC", 1);
        tzset();
    }
    ~UtcZone()
    {
        if (saved.empty())
            unsetenv ("TZ");
        else
            setenv ("TZ", saved.c_str(), 1);
        // The C library keeps its own copy of the zone, so it has to read TZ again after each
        // change.
        tzset();
    }
    std::string saved;
};

// Stands in for the lookup that buildText calls to turn an effect code into a name.
juce::String effectName (int code)
{
    return code == 5 ? "Compressor" : "?";
}

// Switches the global uiLanguage for one scope, 0 for English and 1 for Indonesian. The old value
// is read in the initialiser list, before the body stores the new one. Guards may nest, as they
// are destroyed in reverse order.
struct LanguageGuard
{
    explicit LanguageGuard (int language) : before (uiLanguage.load()) { uiLanguage.store (language); }
    ~LanguageGuard() { uiLanguage.store (before); }
    int before;
};
} // namespace

TEST (AudioDiagnostics, reportHoldsTheNewestRecordsOldestFirstWithEveryKindsLine)
{
    UtcZone utc;
    LanguageGuard english (0);
    AudioEngine engine;
    // The mask sends record k to slot k mod 128, so 300 records go round more than twice. Slots 0
    // to 43 end up with records 256 to 299 and slots 44 to 127 with 172 to 255; the oldest
    // survivor sits in the middle of the array.
    for (int k = 0; k < 300; ++k)
        engine.dropouts[(size_t) (k & 127)] = fabricated (k);
    // The slots are filled directly, so the counters must be set by hand to match the 300 records
    // written.
    engine.dropoutCount.store (300);
    engine.dropoutWriteStart.store (300);
    engine.overrunCount.store (150);
    engine.skippedBlockCount.store (75);
    engine.insertResetCount.store (2);
    // A load of 1.25 is printed as "125% of budget".
    engine.peakLoad.store (1.25f);

    auto report = AudioDiagnostics::fromEngine (engine);
    ASSERT_EQ (report.records.size(), 128u);
    // 300 written less 128 kept leaves record 172 as the oldest, whose sequence is 173.
    EXPECT_EQ (report.records.front().sequence, 173);
    EXPECT_EQ (report.records.back().sequence, 300);

    // Set on the report itself, after fromEngine, so the expected header line does not depend on
    // the engine.
    report.helpers = 3;
    report.safetyMs = 2.5f; // halves round to even
    const auto text = AudioDiagnostics::buildText (report, effectName);
    // The text must not begin with a byte order mark.
    EXPECT_FALSE (text.startsWithChar ((juce::juce_wchar) 0xfeff));
    EXPECT_TRUE (text.endsWith ("\r\n"));
    // With each CR LF pair removed, any LF still found would be a bare one.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line break is CR LF";

    const auto all = lines (text.replace ("\r\n", "\n"));
    ASSERT_GE (all.size(), 10 + 128);
    // Nine header lines, the ninth blank, then records 172 to 175, one of each kind of line.
    const char* const expected[] = {
        "Zantu Mix audio diagnostics",
        "device: none  ",
        "multi-core helpers: 3  processing: 64-bit  live mode: off  PDC: off  instrument safety buffer: 2 ms (instrument blocks not ready = silent: 0)",
        "loop: none",
        "pool: mcActive 0, workers 0, works 0, jobPerm 0 / order 0, levels 0, widest level 0 (0 us), levels worth a fork 0, levels run on the pool 0",
        "overruns: 150  skipped blocks (lock): 75  worst block: 125% of budget",
        "effects reset after NaN / Inf output: 2",
        "kinds: OVERRUN = our processing took longer than the buffer; SKIPPED = the audio thread could not take the engine lock (another thread was "
        "changing the mixer: the whole block is silent = a click); LATE = the callback itself arrived late (system / driver / other apps starving "
        "the audio thread) while our work was fine",
        "",
        // Record 172 (sequence 173) is the oldest kept: an OVERRUN with its effect.
        "22:16:12  OVERRUN  block 6.12 ms of 5.33 ms | gap 5.40 | pre 0.10 channels 5.00 master 1.00 | slowest: Group 2 4.00 ms (effect Compressor "
        "3.50 ms) | helpers 2 | pool 0.70 stageB 0.30 (slowest ? 4 0.25)",
        "22:16:13  OVERRUN  block 6.12 ms of 5.33 ms | gap 5.40 | pre 0.10 channels 5.00 master 1.00 | slowest: Group 2 4.00 ms | helpers 2 | pool "
        "0.70 stageB 0.30 (slowest ? 4 0.25)",
        "22:16:14  SKIPPED  engine lock held by: ?",
        "22:16:15  LATE     callback came after 5.40 ms (buffer 5.33 ms); our block took 6.12 ms",
    };
    for (int i = 0; i < (int) std::size (expected); ++i)
        EXPECT_EQ (all[i], juce::String (expected[i])) << "line " << i + 1;
    // Record 299 is the last, 4 min 59 s after the first time, and 299 mod 4 is 3, the unknown
    // kind.
    EXPECT_TRUE (all[9 + 127].startsWith ("22:18:19  LATE")) << all[9 + 127];
    // The extra entry is the empty token after the final line break.
    EXPECT_EQ (all.size(), 9 + 128 + 1) << "nothing after the last record";
}

TEST (AudioDiagnostics, deviceLineLevelsAndLanguage)
{
    UtcZone utc;
    AudioDiagnosticsReport report;
    report.deviceName = "Desk Interface";
    report.sampleRate = 48000.0;
    report.bufferSize = 256;
    report.liveMode = true;
    report.loopReport = "Aux 1 -> Aux 2 -> Aux 1";
    // Two levels tie at width 3, and the pool line must give the time of the earlier one, 50.5 us,
    // not 70.
    report.levels = { { 1, 100.0f }, { 3, 50.5f }, { 3, 70.0f }, { 2, 60.0f } };
    report.records = { fabricated (2), fabricated (3) };

    LanguageGuard english (0);
    const auto en = lines (AudioDiagnostics::buildText (report, effectName).replace ("\r\n", "\n"));
    EXPECT_EQ (en[1], "device: Desk Interface  48000 Hz, 256 samples");
    EXPECT_TRUE (en[2].contains ("live mode: on  PDC: off"));
    EXPECT_EQ (en[3], "loop: Aux 1 -> Aux 2 -> Aux 1");
    EXPECT_TRUE (en[4].contains ("levels 4, widest level 3 (50.5 us), levels worth a fork 2,")) << en[4];

    // Hides the English guard until the end of the test. The English text is already built, so the
    // two versions can be compared line by line.
    LanguageGuard indonesian (1);
    const auto id = lines (AudioDiagnostics::buildText (report, effectName).replace ("\r\n", "\n"));
    // Translation must not add or drop lines, or the index comparisons below would pair unrelated
    // ones.
    ASSERT_EQ (id.size(), en.size());
    EXPECT_NE (id[0], en[0]);
    EXPECT_TRUE (id[1].startsWith ("device: Desk Interface  48000 Hz, 256 ")) << id[1];
    EXPECT_NE (id[1], en[1]);
    // The loop and pool lines are the same in both languages.
    EXPECT_EQ (id[3], en[3]);
    EXPECT_EQ (id[4], en[4]);
    EXPECT_EQ (id[7], en[7]) << "the kinds' explanation stays English";
    EXPECT_TRUE (id[2].contains ("PDC: ")) << id[2];
    EXPECT_FALSE (id[2].contains ("PDC: off")) << "off is translated";
    EXPECT_TRUE (id[9].startsWith ("22:13:22  ")) << id[9];
    EXPECT_NE (id[9], en[9]);
    // Just the start of the LATE line is translated; its tail with the figures keeps the English
    // form.
    EXPECT_TRUE (id[10].endsWith ("5.33 ms); our block took 6.12 ms")) << id[10];
}

// WriteMarks remembers the counters as they stood at the last take, and movedSince compares the
// engine with them. Each change is therefore reported until take is called again.
TEST (AudioDiagnostics, timerRewritesOnlyWhenTheRingOrTheResetsMoved)
{
    AudioEngine engine;
    AudioDiagnostics::WriteMarks marks;
    EXPECT_FALSE (marks.movedSince (engine)) << "a quiet engine never writes";
    engine.dropoutCount.store (1);
    EXPECT_TRUE (marks.movedSince (engine));
    marks.take (engine);
    EXPECT_FALSE (marks.movedSince (engine));
    engine.insertResetCount.store (1);
    EXPECT_TRUE (marks.movedSince (engine));
    marks.take (engine);
    // The overrun counter alone must not cause a rewrite; dropoutCount and insertResetCount do.
    engine.overrunCount.store (9); // counted with a record, which moves the ring
    EXPECT_FALSE (marks.movedSince (engine));
}

TEST (AudioDiagnostics, writeCreatesTheFolderAndAFailedWriteKeepsTheOldFile)
{
    testkit::TempDataFolder temp;
    // Two folder levels below the root, so write has to create the parents before the file.
    const auto file = temp.root().getChildFile ("lib/ZantuMixDuvu").getChildFile (AudioDiagnostics::fileName);
    ASSERT_TRUE (AudioDiagnostics::write (file, "first\r\n"));
    EXPECT_EQ (file.loadFileAsString(), "first\r\n");

    // A file size limit stops every user, root too (as CI runs): the new text is cut short.
    {
        rlimit saved {};
        ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // turns into a failed write that the code can report.
        const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Four bytes is less than the eight of "second\r\n". The hard limit is left alone, because
        // a process without privileges could not raise it again afterwards.
        small.rlim_cur = 4;
        ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);
        const bool written = AudioDiagnostics::write (file, "second\r\n");
        // The limit covers the whole process, so it is lifted before the expectations, whose own
        // output may go to a file.
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, oldHandler);
        EXPECT_FALSE (written) << "a short write";
        EXPECT_EQ (file.loadFileAsString(), "first\r\n");
    }

    // A folder that takes no new file (root is not stopped by its mode bits).
    if (geteuid() != 0)
    {
        const auto folder = file.getParentDirectory().getFullPathName().toStdString();
        // The old file itself stays writable, so overwriting it in place would succeed. The
        // failure expected here shows that write needs to make a new file in the folder.
        ASSERT_EQ (chmod (folder.c_str(), 0555), 0);
        EXPECT_FALSE (AudioDiagnostics::write (file, "second\r\n")) << "a read-only folder";
        // Without the write bit nothing in the folder could be deleted, so the mode is put back
        // before the temporary folder goes.
        chmod (folder.c_str(), 0755);
        EXPECT_EQ (file.loadFileAsString(), "first\r\n");
    }

    // A file where the folder should be.
    const auto blocked = temp.root().getChildFile ("blocked");
    // No folder can be created under this name while a plain file holds it, and that file must
    // survive the attempt.
    ASSERT_TRUE (blocked.replaceWithText ("not a folder"));
    EXPECT_FALSE (AudioDiagnostics::write (blocked.getChildFile (AudioDiagnostics::fileName), "second\r\n"));
    EXPECT_EQ (blocked.loadFileAsString(), "not a folder");
}
