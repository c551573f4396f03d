#include "platform/FileReveal.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

TEST (FileReveal, passesAHostilePathAsOneArgumentWithoutAShell)
{
    // The folder need not exist, since the launcher below only records its arguments. Quotes,
    // spaces and the semicolon must arrive unchanged in a single argument.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("a dir with 'quotes' \"and\" $(touch pwned) ; rm -rf x");
    auto file = folder.getChildFile ("take 1.wav");

    juce::StringArray seen;
    const bool ok = platform::revealInFileManager (file, [&] (const juce::StringArray& argv)
                                                   {
        seen = argv;
        return true; });

    EXPECT_TRUE (ok);
    ASSERT_EQ (seen.size(), 2);
    EXPECT_EQ (seen[0], "xdg-open");
    // For a file, the folder that contains it is what gets opened.
    EXPECT_EQ (seen[1], folder.getFullPathName());
}

TEST (FileReveal, reportsFailureOfTheLauncherAndOfAnEmptyFile)
{
    EXPECT_FALSE (platform::revealInFileManager (juce::File ("/tmp/x.wav"), [] (const juce::StringArray&)
                                                 { return false; }));
    // This launcher would report success, so the false can only come from the empty file.
    EXPECT_FALSE (platform::revealInFileManager (juce::File(), [] (const juce::StringArray&)
                                                 { return true; }));
}

TEST (FileReveal, defaultLauncherRunsAProgramWithoutAShell)
{
    // A shell would expand $(x) and strip the quotes, so touch would create some other name and
    // the marker would never appear.
    auto marker = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("reveal $(x) 'q'", ".txt");
    auto launch = platform::defaultProcessLauncher();
    ASSERT_TRUE (launch ({ "touch", marker.getFullPathName() }));
    // A successful launch does not mean touch has finished, hence the polling: 1000 rounds of 10
    // ms.
    for (int i = 0; i < 1000 && ! marker.existsAsFile(); ++i) // up to 10 s on a loaded machine
        juce::Thread::sleep (10);
    EXPECT_TRUE (marker.existsAsFile());
    marker.deleteFile();
    EXPECT_FALSE (launch ({ "/nonexistent/program-that-is-not-there" }));
}

// Pins the reveal that failed without a word where no file manager is installed: xdg-open
// started but ended with "no method available" (status 3), and nobody heard of it.
TEST (FileReveal, xdgOpenEndingInFailureIsReportedWithTheFolderOnTheMessageThread)
{
    // Beside the test binary: the temporary folder may be mounted without the right to run programs.
    const auto bin = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getNonexistentChildFile ("reveal-bin", "");
    ASSERT_TRUE (bin.createDirectory());
    const auto folder = bin.getChildFile ("songs folder");
    ASSERT_TRUE (folder.createDirectory());
    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    struct Case
    {
        const char* script;
        bool reported;
    };
    for (const auto& c : { Case { "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n", true },
                           Case { "#!/bin/sh\nexit 0\n", false } })
    {
        const auto fake = bin.getChildFile ("xdg-open");
        ASSERT_TRUE (fake.replaceWithText (c.script, false, false, "\n")); // "#!/bin/sh\r" would run nothing
        ASSERT_TRUE (fake.setExecutePermission (true));
        juce::File told;
        bool onMessageThread = false;
        // The call returns true even for the script that exits with 3: starting worked, and the
        // bad exit status arrives later through the callback.
        ASSERT_TRUE (platform::revealInFileManager (folder.getChildFile ("a.wav"), {}, [&] (const juce::File& f)
                                                    {
                                                        told = f;
                                                        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); }));
        // The quiet case can't end early, because its condition never becomes true; it waits out
        // the shorter limit to show that no report comes.
        testkit::pumpUntil ([&]
                            { return told != juce::File(); },
                            c.reported ? 10000 : 1500);
        EXPECT_EQ (told, c.reported ? folder : juce::File()) << c.script;
        EXPECT_EQ (onMessageThread, c.reported);
    }

    // No xdg-open at all: said at once.
    bin.getChildFile ("xdg-open").deleteFile();
    // PATH now holds nothing but the emptied folder, so an installed xdg-open cannot be found
    // either.
    setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
    juce::File told;
    EXPECT_FALSE (platform::revealInFileManager (folder, {}, [&] (const juce::File& f)
                                                 { told = f; }));
    testkit::pumpUntil ([&]
                        { return told != juce::File(); },
                        5000);
    // A folder is reported as itself, whereas a.wav above was reported as its parent.
    EXPECT_EQ (told, folder);
    // PATH belongs to the whole process, so later tests would otherwise search a deleted folder.
    setenv ("PATH", oldPath.toRawUTF8(), 1);
    bin.deleteRecursively();
}
