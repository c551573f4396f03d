#include "platform/TextFiles.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

TEST (TextFiles, readsOnlyRegularFilesWithinTheCap)
{
    testkit::TempDataFolder home;
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto small = folder.getChildFile ("small.txt");
    const char utf8[] = "caf\xc3\xa9"; // five bytes
    ASSERT_TRUE (small.replaceWithData (utf8, 5));
    EXPECT_EQ (platform::readTextFile (small, 100).value_or ("-"), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
    EXPECT_EQ (platform::readTextFile (small, 5).value_or ("-"), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
    EXPECT_FALSE (platform::readTextFile (small, 4).has_value());

    // UTF-16 with its byte-order mark reads as text.
    const auto utf16 = folder.getChildFile ("utf16.txt");
    const unsigned char bytes[] = { 0xff, 0xfe, 'h', 0, 'i', 0 };
    ASSERT_TRUE (utf16.replaceWithData (bytes, sizeof (bytes)));
    EXPECT_EQ (platform::readTextFile (utf16, 100).value_or ("-"), "hi");

    // A UTF-8 byte-order mark is dropped; a file of the mark alone is empty text (the framework's
    // reader looked one byte past it).
    const auto marked = folder.getChildFile ("marked.txt");
    ASSERT_TRUE (marked.replaceWithData ("\xef\xbb\xbfhi", 5));
    EXPECT_EQ (platform::readTextFile (marked, 100).value_or ("-"), "hi");
    ASSERT_TRUE (marked.replaceWithData ("\xef\xbb\xbf", 3));
    EXPECT_EQ (platform::readTextFile (marked, 100).value_or ("-"), "");

    EXPECT_FALSE (platform::readTextFile (folder.getChildFile ("missing.txt"), 100).has_value());
    EXPECT_FALSE (platform::readTextFile (folder, 1 << 20).has_value());
    EXPECT_FALSE (platform::readTextFile (juce::File(), 100).has_value());

    // A named pipe would block a reader until someone writes to it.
    const auto fifo = folder.getChildFile ("pipe.txt");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (platform::readTextFile (fifo, 100).has_value());
}

TEST (TextFiles, bytesAreReadAsTextWithoutALookPastTheirEnd)
{
    // Each text lies at the very end of a page before one the process may not read, so a look
    // past its end faults in any build: a byte-order mark alone (which the framework's reader
    // looks one byte past) let through to it passed a Release build, and only a sanitizer saw it.
    const auto pageBytes = (size_t)::sysconf (_SC_PAGESIZE);
    auto* const pages = static_cast<char*> (::mmap (nullptr, 2 * pageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE (pages, MAP_FAILED);
    ASSERT_EQ (::mprotect (pages + pageBytes, pageBytes, PROT_NONE), 0);
    const auto atPageEnd = [&] (const std::string& bytes)
    {
        auto* at = pages + pageBytes - bytes.size();
        std::memcpy (at, bytes.data(), bytes.size());
        return at;
    };
    const struct
    {
        const char* what;
        std::string bytes;
        juce::String text;
    } cases[] = {
        { "a UTF-8 byte-order mark alone", "\xef\xbb\xbf", "" },
        { "a mark and a letter", std::string ("\xef\xbb\xbf") + "a", "a" },
        { "two bytes of a mark", "\xef\xbb", juce::String::fromUTF8 ("\xc3\xaf\xc2\xbb") },
        { "one letter", "a", "a" },
        { "a whole sequence", "\xc3\xa9", juce::String::fromUTF8 ("\xc3\xa9") },
        { "a UTF-16 mark alone", "\xff\xfe", "" },
        { "a UTF-16 mark and one byte", std::string ("\xff\xfe") + "a", "" },
        { "UTF-16 text", std::string ("\xff\xfeh\0i\0", 6), "hi" },
    };
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            for (const auto& c : cases)
                (void) platform::textFromBytes (atPageEnd (c.bytes), c.bytes.size());
            std::exit (0);
        },
        ::testing::ExitedWithCode (0), "")
        << "a text was read past its end";
    if (! HasFailure())
    {
        for (const auto& c : cases)
        {
            EXPECT_EQ (platform::textFromBytes (atPageEnd (c.bytes), c.bytes.size()), c.text) << c.what;
        }
    }
    ::munmap (pages, 2 * pageBytes);
}

TEST (TextFiles, writesWholeFilesAndLeavesTheOldOneWhenItCannot)
{
    testkit::TempDataFolder home;
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto target = folder.getChildFile ("settings.txt");
    ASSERT_TRUE (platform::writeTextFile (target, "first"));
    ASSERT_TRUE (platform::writeTextFile (target, "second\r\n"));
    EXPECT_EQ (target.loadFileAsString(), "second\r\n");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);

    // A target inside a "folder" that is a file cannot be written: false, nothing else changes.
    EXPECT_FALSE (platform::writeTextFile (target.getChildFile ("inside.txt"), "x"));
    EXPECT_EQ (target.loadFileAsString(), "second\r\n");
}

TEST (TextFiles, aWriteCutShortIsReportedAndTheOldFileStays)
{
    // The stream buffers small writes and hands large ones straight on: a short text fails
    // only when it is flushed, a long one already while it is written.
    testkit::TempDataFolder home;
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto target = folder.getChildFile ("settings.txt");
    ASSERT_TRUE (platform::writeTextFile (target, "old"));
    struct Case
    {
        const char* what;
        int length;
    };
    for (const auto& c : { Case { "a text within the stream's buffer", 2000 }, Case { "a text larger than the buffer", 200000 } })
    {
        bool written = true;
        {
            testkit::FileSizeLimit limit (1000);
            written = platform::writeTextFile (target, juce::String::repeatedString ("x", c.length));
        }
        EXPECT_FALSE (written) << c.what;
        EXPECT_EQ (target.loadFileAsString(), "old") << c.what;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << c.what << ": no temporary file is left";
    }
}

TEST (TextFiles, temporariesLeftByAKilledWriteGoAtTheNextStartAndNothingElseDoes)
{
    testkit::TempDataFolder home;
    const auto folder = home.root().getChildFile ("projects");
    ASSERT_TRUE (folder.createDirectory());
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    const auto make = [&] (const char* name, bool old)
    {
        const auto f = folder.getChildFile (name);
        EXPECT_TRUE (f.replaceWithText ("x"));
        if (old)
            f.setLastModificationTime (hourAgo);
        return f;
    };
    // What a kill between the write and the move leaves: the writer's own temporary file.
    juce::TemporaryFile real (folder.getChildFile ("Show.zantumix"), juce::TemporaryFile::useHiddenFile);
    ASSERT_TRUE (real.getFile().replaceWithText ("half a project"));
    real.getFile().setLastModificationTime (hourAgo);
    const auto leftover = real.getFile();
    const auto settingsTemp = make (".Zantu Mix Duvu_temp1a2b3c4d.settings", true);
    // Kept: a write that may still be under way, the user's own files, hidden or not.
    const auto recent = make (".Show_tempdeadbeef.zantumix", false);
    const auto kept = { make ("Show.zantumix", true), make (".hidden_notes", true), make (".Show_template.zantumix", true),
                        make ("Show_temp1234.zantumix", true) };

    EXPECT_EQ (platform::removeLeftoverTemporaries (folder), 2);
    EXPECT_FALSE (leftover.exists());
    EXPECT_FALSE (settingsTemp.exists());
    EXPECT_TRUE (recent.exists());
    for (const auto& f : kept)
        EXPECT_TRUE (f.exists()) << f.getFileName();
}
