#include "ui/look/text/Translation.h"

#include "tests/support/TempDataFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <latch>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
struct ScopedLanguage
{
    explicit ScopedLanguage (int language) : previous (uiLanguage.exchange (language)) {}
    ~ScopedLanguage() { uiLanguage.store (previous); }
    int previous;
};

juce::String readBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

// The table is built once per process, so the checks of what the first call
// does run in a fresh process of this binary (the death-test machinery
// re-executes it with only the one test selected). A sanitizer report in that
// process fails the check too.
class FreshProcess : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET (death_test_style, "threadsafe"); }
};

using FreshProcessDeathTest = FreshProcess;
} // namespace

// Run in the fresh process: each gives its exit status.
int englishLeavesTextsAndTable()
{
    uiLanguage = 0;
    bool same = true;
    for (auto* text : { "Name:", "Stop", "Cancel", "Import...", "  Name  ", "zzz unknown" })
        same = same && tr (text) == juce::String (text);
    return same && ! TranslationDetail::isTableBuilt() ? 0 : 1;
}

int eightThreadsMakeTheFirstCall()
{
    uiLanguage = 1;
    const juce::StringArray texts { "Name:", "Import...", "Stop", "Steps", "  Name  ", "Reset {} Settings", "Mute", "no such text here" };
    constexpr int threadCount = 8;
    std::vector<juce::StringArray> results (threadCount);
    std::latch start (threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back ([&, i]
                              {
            start.arrive_and_wait();
            for (auto& text : texts)
                results[(size_t) i].add (tr (text)); });
    for (auto& t : threads)
        t.join();

    bool ok = TranslationDetail::isTableBuilt() && results[0][0] == "Nama:" && results[0][2] == "Berhenti";
    for (auto& r : results)
        ok = ok && r == results[0];
    return ok ? 0 : 1;
}

TEST_F (FreshProcessDeathTest, englishReturnsEveryTextUnchangedAndBuildsNoTable)
{
    EXPECT_EXIT (std::exit (englishLeavesTextsAndTable()), ::testing::ExitedWithCode (0), ::testing::Not (::testing::HasSubstr ("Sanitizer")));
}

TEST_F (FreshProcessDeathTest, eightThreadsMakingTheFirstCallTogetherGetIdenticalResults)
{
    EXPECT_EXIT (std::exit (eightThreadsMakeTheFirstCall()), ::testing::ExitedWithCode (0), ::testing::Not (::testing::HasSubstr ("Sanitizer")));
}

TEST (Translation, indonesianLooksUpTheWholeTextThenItsCoreWithoutOneEnding)
{
    ScopedLanguage language (1);
    TranslationDetail::MissLog quiet (false);
    TranslationDetail::ScopedMissLogOverride route (quiet);

    const std::pair<const char*, const char*> cases[] = {
        { "Name:", "Nama:" }, // its own row
        { "Import...", "Impor..." }, // core "Import", ending put back
        { "Import:", "Impor:" },
        { "Name.", "Nama." },
        { "  Name  ", "  Nama  " }, // outer spaces kept
        { " Name:", " Nama:" }, // whole text misses, then "Name"
        { "\tName\n", "\tNama\n" },
        { "Stop", "Berhenti" }, // a later row wins
        { "Off", "Mati" },
        { ", collapsed", ", terlipat" },
        { "Join the room you are invited to.", "Bergabung ke room yang mengundang Anda." },
        { "Mute", "Mute" }, // keep list
        { "Details", "Rincian" }, // keep list does not replace a pair
        { "PLAY", "PUTAR" },
        { "Steps", "Step" }, // a later pair replaces the keep list
        { "Reset {} Settings", "Reset Setelan {}" }, // braces kept for the caller
        { "Language", "Bahasa (Language)" },
        { "OK", "OK" },
        { "", "" },
        { "...", "..." },
        { "   ", "   " },
        { "Name....", "Name...." }, // only one ending comes off: "Name." has no row
        { "name", "nama" }, // its own row, apart from "Name"
        { "NAME", "NAME" }, // keys compare byte for byte: no row in this case
    };
    for (auto& [english, expected] : cases)
        EXPECT_EQ (tr (juce::String::fromUTF8 (english)), juce::String::fromUTF8 (expected)) << english;
}

TEST (Translation, onlyMissesOfThreeCharactersWithALetterAreLogged)
{
    testkit::TempDataFolder temp;
    ScopedLanguage language (1);
    TranslationDetail::MissLog log (true, temp.root());
    TranslationDetail::ScopedMissLogOverride route (log);

    for (auto* text : { "", "...", "xq", "xq:", " xq ", "12:30", "-3.5", "+12 %", "1/2", "Qzx", "Qzx...", "  Qzx  ", "Name....", "Qzx" })
        tr (text);

    const auto file = temp.root().getChildFile (TranslationDetail::missLogFileName);
    EXPECT_EQ (readBytes (file), "Qzx\r\nQzx...\r\n  Qzx  \r\nName....\r\n");
}

TEST (TranslationMissLog, writesEachTextOnceOnOneLineEndingInCrLf)
{
    testkit::TempDataFolder temp;
    TranslationDetail::MissLog log (true, temp.root());
    log.add ("First text");
    log.add ("Two\nlines");
    log.add ("First text");
    log.add (juce::String::fromUTF8 ("Caf\xc3\xa9 bar"));

    const auto file = temp.root().getChildFile (TranslationDetail::missLogFileName);
    EXPECT_EQ (readBytes (file), juce::String::fromUTF8 ("First text\r\nTwo\\nlines\r\nCaf\xc3\xa9 bar\r\n"));

    struct stat info
    {
    };
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    // Appends to what an earlier run wrote, never shortens it.
    TranslationDetail::MissLog nextRun (true, temp.root());
    nextRun.add ("First text");
    EXPECT_TRUE (readBytes (file).endsWith ("bar\r\nFirst text\r\n"));
}

TEST (TranslationMissLog, defaultsToTheTemporaryFolderAndWritesNothingWhenOff)
{
    testkit::TempDataFolder temp;
    const auto tmp = juce::File (juce::String (std::getenv ("TMPDIR")));
    TranslationDetail::MissLog off (false);
    off.add ("Some text");
    EXPECT_FALSE (tmp.getChildFile (TranslationDetail::missLogFileName).exists());

    TranslationDetail::MissLog on (true);
    on.add ("Some text");
    EXPECT_EQ (readBytes (tmp.getChildFile (TranslationDetail::missLogFileName)), "Some text\r\n");
}

TEST (TranslationMissLog, neverWritesThroughALinkOrIntoSomethingOtherThanAFile)
{
    testkit::TempDataFolder temp;
    const auto logPath = temp.root().getChildFile (TranslationDetail::missLogFileName);
    const auto target = temp.root().getChildFile ("victim.txt");
    ASSERT_TRUE (target.replaceWithText ("keep"));

    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), logPath.getFullPathName().toRawUTF8()), 0);
    TranslationDetail::MissLog log (true, temp.root());
    log.add ("Through a link");
    EXPECT_EQ (target.loadFileAsString(), "keep");
    EXPECT_TRUE (logPath.isSymbolicLink());

    // A FIFO at the log's name neither blocks the caller nor receives the text.
    ASSERT_TRUE (logPath.deleteFile());
    ASSERT_EQ (::mkfifo (logPath.getFullPathName().toRawUTF8(), 0600), 0);
    log.add ("Into a fifo");

    // A skipped text is not tried again in this run.
    ASSERT_TRUE (logPath.deleteFile());
    log.add ("Through a link");
    log.add ("Fresh text");
    EXPECT_EQ (readBytes (logPath), "Fresh text\r\n");
}

TEST (TranslationMissLog, threadsMissingTogetherWriteEachTextOnceAndWholeLines)
{
    testkit::TempDataFolder temp;
    TranslationDetail::MissLog log (true, temp.root());
    constexpr int threadCount = 8;
    constexpr int textCount = 50;
    std::latch start (threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back ([&]
                              {
            start.arrive_and_wait();
            for (int n = 0; n < textCount; ++n)
                log.add ("Missing text number " + juce::String (n)); });
    for (auto& t : threads)
        t.join();

    juce::StringArray lines;
    lines.addTokens (readBytes (temp.root().getChildFile (TranslationDetail::missLogFileName)), "\n", {});
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), textCount);
    for (int n = 0; n < textCount; ++n)
        EXPECT_TRUE (lines.contains ("Missing text number " + juce::String (n) + "\r")) << n;
}
