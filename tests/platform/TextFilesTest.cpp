#include "platform/TextFiles.h"

#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

    EXPECT_FALSE (platform::readTextFile (folder.getChildFile ("missing.txt"), 100).has_value());
    EXPECT_FALSE (platform::readTextFile (folder, 1 << 20).has_value());
    EXPECT_FALSE (platform::readTextFile (juce::File(), 100).has_value());

    // A named pipe would block a reader until someone writes to it.
    const auto fifo = folder.getChildFile ("pipe.txt");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (platform::readTextFile (fifo, 100).has_value());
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
