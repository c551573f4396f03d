// Runs the uishot tool the way a reviewer does (it needs the same X display).

#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The result of one tool run. An exit code of -1 means the process never started, so it matches
// neither the 0 nor the 1 the tests expect.
struct Run
{
    int exitCode = -1;
    juce::String output;
};

// Runs the tool to its end and blocks meanwhile. Standard output and standard error land in one
// string, so a failure message can show whatever the tool printed on either.
Run uishot (const juce::StringArray& args)
{
    juce::StringArray command { UISHOT_PATH };
    command.addArray (args);
    juce::ChildProcess child;
    Run run;
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // Read before waiting: the read goes on until the child closes its output, so a child that
    // prints more than the pipe holds is not stuck while the test waits for its exit.
    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    run.exitCode = (int) child.getExitCode();
    return run;
}

const juce::StringArray lookShots { "look.alert", "look.alert-danger", "look.buttons", "look.combos", "look.glass", "look.labels", "look.menu", "look.sliders", "look.themes" };
} // namespace

TEST (UiShot, listsAndRendersEveryLookShotAtTheRequestedSize)
{
    testkit::TempDataFolder temp;
    const auto list = uishot ({ "--list" });
    ASSERT_EQ (list.exitCode, 0);
    juce::StringArray names;
    names.addLines (list.output.trim());
    // Whole lines are compared, so "look.alert-danger" in the list does not stand in for
    // "look.alert". Further shots in the list are allowed.
    for (const auto& shot : lookShots)
        EXPECT_TRUE (names.contains (shot)) << shot;

    for (const auto& shot : lookShots)
    {
        const auto file = temp.root().getChildFile (shot + ".png");
        const auto run = uishot ({ shot, file.getFullPathName(), "--size", "320x200", "--lang", "id" });
        // The first shot that fails ends the test, with the tool's own output in the message.
        ASSERT_EQ (run.exitCode, 0) << shot << ": " << run.output;
        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid()) << shot;
        EXPECT_EQ (image.getWidth(), 320) << shot;
        EXPECT_EQ (image.getHeight(), 200) << shot;
    }
}

TEST (UiShot, themesChangeThePictureAndBadRequestsFail)
{
    testkit::TempDataFolder temp;
    const auto light = temp.root().getChildFile ("light.png");
    const auto plovi = temp.root().getChildFile ("plovi.png");
    ASSERT_EQ (uishot ({ "look.buttons", light.getFullPathName(), "--theme", "Light" }).exitCode, 0);
    ASSERT_EQ (uishot ({ "look.buttons", plovi.getFullPathName(), "--theme", "Plovi" }).exitCode, 0);
    const auto a = juce::ImageFileFormat::loadFrom (light);
    const auto b = juce::ImageFileFormat::loadFrom (plovi);
    ASSERT_TRUE (a.isValid() && b.isValid());
    EXPECT_NE (a.getPixelAt (2, 2).getARGB(), b.getPixelAt (2, 2).getARGB()); // the window background differs

    // A UI zoom draws the same layout larger.
    const auto zoomed = temp.root().getChildFile ("zoomed.png");
    // The zoom multiplies the requested size: 320x200 at 125 gives 320 * 1.25 = 400 by 200 * 1.25
    // = 250 pixels.
    ASSERT_EQ (uishot ({ "look.buttons", zoomed.getFullPathName(), "--size", "320x200", "--zoom", "125" }).exitCode, 0);
    const auto z = juce::ImageFileFormat::loadFrom (zoomed);
    EXPECT_EQ (z.getBounds(), juce::Rectangle<int> (0, 0, 400, 250));

    const auto out = temp.root().getChildFile ("x.png");
    // Each request has one bad part, and the rest is well formed. "125%" is refused although a
    // plain 125 is accepted above.
    for (const auto& args : { juce::StringArray { "look.nothing", out.getFullPathName() },
                              juce::StringArray { "look.buttons", out.getFullPathName(), "--theme", "No Such Theme" },
                              juce::StringArray { "look.buttons", out.getFullPathName(), "--size", "0x10" },
                              juce::StringArray { "look.buttons", out.getFullPathName(), "--lang", "fr" },
                              juce::StringArray { "look.buttons", out.getFullPathName(), "--zoom", "80" },
                              juce::StringArray { "look.buttons", out.getFullPathName(), "--zoom", "125%" } })
    {
        const auto run = uishot (args);
        EXPECT_EQ (run.exitCode, 1) << args.joinIntoString (" ");
        EXPECT_TRUE (run.output.isNotEmpty());
    }
    // All the bad requests name this same file, so one check at the end shows that none of them
    // left a picture behind.
    EXPECT_FALSE (out.exists());
}
