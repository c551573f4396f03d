#include "platform/FileReveal.h"

#include <gtest/gtest.h>

TEST (FileReveal, passesAHostilePathAsOneArgumentWithoutAShell)
{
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
    EXPECT_EQ (seen[1], folder.getFullPathName());
}

TEST (FileReveal, reportsFailureOfTheLauncherAndOfAnEmptyFile)
{
    EXPECT_FALSE (platform::revealInFileManager (juce::File ("/tmp/x.wav"), [] (const juce::StringArray&)
                                                 { return false; }));
    EXPECT_FALSE (platform::revealInFileManager (juce::File(), [] (const juce::StringArray&)
                                                 { return true; }));
}

TEST (FileReveal, defaultLauncherRunsAProgramWithoutAShell)
{
    auto marker = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("reveal $(x) 'q'", ".txt");
    auto launch = platform::defaultProcessLauncher();
    ASSERT_TRUE (launch ({ "touch", marker.getFullPathName() }));
    for (int i = 0; i < 1000 && ! marker.existsAsFile(); ++i) // up to 10 s on a loaded machine
        juce::Thread::sleep (10);
    EXPECT_TRUE (marker.existsAsFile());
    marker.deleteFile();
    EXPECT_FALSE (launch ({ "/nonexistent/program-that-is-not-there" }));
}
