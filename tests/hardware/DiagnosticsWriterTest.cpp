// The glitch log's writer: reports offered in a row reach the file at most once per gap, on
// the writer's thread, through a temporary file; a held report goes out on flush and at the
// end; the user's own write is never overwritten by an older one.

#include "hardware/DiagnosticsWriter.h"
#include "platform/TextFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct Writes
{
    std::mutex lock;
    std::vector<juce::String> texts;
    std::vector<std::thread::id> threads;

    DiagnosticsWriter::FileWriter writer()
    {
        return [this] (const juce::File& file, const juce::String& text)
        {
            const bool ok = platform::writeTextFile (file, text);
            const std::lock_guard<std::mutex> sl (lock);
            texts.push_back (text);
            threads.push_back (std::this_thread::get_id());
            return ok;
        };
    }
    size_t count()
    {
        const std::lock_guard<std::mutex> sl (lock);
        return texts.size();
    }
};

bool waitFor (const std::function<bool()>& done, int ms)
{
    for (int i = 0; i < ms / 5 && ! done(); ++i)
        juce::Thread::sleep (5);
    return done();
}
} // namespace

// Pins the report rewritten (with a sync) twice a second on the message thread while dropouts came.
TEST (DiagnosticsWriter, reportsInARowAreWrittenAtMostOncePerGapOffTheCallersThread)
{
    const juce::TemporaryFile temp (".txt");
    const auto file = temp.getFile();
    Writes writes;
    {
        DiagnosticsWriter writer (file, 400, writes.writer());
        // Offers every 25 ms for about a second, as the main timer offers while dropouts keep
        // coming, only faster.
        const auto start = juce::Time::getMillisecondCounter();
        for (int i = 0; i < 40; ++i)
        {
            writer.offer ("report " + juce::String (i));
            juce::Thread::sleep (25);
        }
        // The first at once, then one per gap of 0.4 s (counted on the time it really took).
        const auto elapsedMs = juce::Time::getMillisecondCounter() - start;
        EXPECT_GE (writes.count(), 2u);
        EXPECT_LE (writes.count(), (size_t) (elapsedMs / 400 + 1)) << elapsedMs << " ms";
        EXPECT_LT (writes.count(), 40u / 4);
        for (const auto& id : writes.threads)
            EXPECT_NE (id, std::this_thread::get_id());

        // The dropouts stop: what is held goes out at once, not a gap later.
        writer.flush();
        EXPECT_TRUE (waitFor ([&]
                              { return ! writer.busy(); },
                              300));
        EXPECT_EQ (file.loadFileAsString(), "report 39");

        // The user's own request writes at once on the caller's thread; a report held back
        // from before it never lands over it.
        writer.offer ("held");
        EXPECT_TRUE (writer.writeNow ("asked"));
        juce::Thread::sleep (500);
        EXPECT_EQ (file.loadFileAsString(), "asked");
        writer.offer ("last");
    }
    // The writer's end (the program's quit) writes the report it still held.
    EXPECT_EQ (file.loadFileAsString(), "last");
    EXPECT_TRUE (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*_temp*").isEmpty()) << "no temporary left";
}

TEST (DiagnosticsWriter, aFailedWriteLeavesTheOldFileAndTheNextReportIsTried)
{
    const juce::TemporaryFile temp (".txt");
    const auto file = temp.getFile();
    ASSERT_TRUE (file.replaceWithText ("old"));
    std::atomic<int> tries { 0 };
    DiagnosticsWriter writer (file, 0, [&] (const juce::File&, const juce::String&)
                              {
                                  ++tries;
                                  return false; });
    EXPECT_FALSE (writer.writeNow ("new"));
    writer.offer ("newer");
    EXPECT_TRUE (waitFor ([&]
                          { return tries.load() == 2; },
                          2000));
    EXPECT_EQ (file.loadFileAsString(), "old");
}
