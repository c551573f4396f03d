// Folder imports without the dialog: which files are found and in what
// order, which pad each one goes to, and the summary line.

#include "pads/PadImportFiles.h"
#include "tests/pads/PadTestFiles.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// Runs collectAudioFiles over a small tree of files made under a temporary folder, and targetSlots
// with summaryText over a SamplePads filled by hand. GoogleTest builds the fixture anew for each
// test, so no tree or kit carries over. home has to be declared before root, because root is built
// from it.
struct PadImportFilesTest : ::testing::Test
{
    testkit::TempDataFolder home;
    juce::File root = home.root().getChildFile ("lib");

    void touch (const juce::String& path)
    {
        auto f = root.getChildFile (path);
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("x"); // the extension decides, not the content
    }

    juce::StringArray relative (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& f : files)
            names.add (f.getRelativePathFrom (root));
        return names;
    }

    // The samples hold no audio: the slot tests need no more than a pad whose pointer is not null.
    static void loadSome (SamplePads& pads, std::initializer_list<int> slots)
    {
        for (int s : slots)
            pads.setSlotSample (s, std::make_shared<PadSample>());
    }
};
} // namespace

TEST_F (PadImportFilesTest, filesComeInNaturalOrderWithoutHiddenOnesOrRepeats)
{
    // The names tell natural order from plain text order, which would put "kick 10" before "kick
    // 2" and sort capitals apart from small letters.
    for (auto* p : { "drums/kick 2.wav", "drums/kick 10.wav", "drums/Kick 1.wav", "drums/notes.txt", "drums/.hidden.wav",
                     "drums/.cache/Cached.wav", "drums/sub/Snare.FLAC", "drums/sub/Hat.aiff", "drums/sub/Ride.mp3",
                     "drums/sub/Pad.ogg", "drums/NoExtension", "other/Zap.wav" })
        touch (p);
    // A folder with an audio extension must not be listed as a file.
    root.getChildFile ("drums/folder.wav").createDirectory();

    const auto drums = root.getChildFile ("drums");
    const auto top = PadImport::collectAudioFiles ({ drums }, false);
    EXPECT_EQ (relative (top).joinIntoString ("|"), "drums/Kick 1.wav|drums/kick 2.wav|drums/kick 10.wav");

    // drums is passed twice and one folder does not exist: files still appear once, and the
    // missing folder adds nothing and stops nothing.
    const auto all = PadImport::collectAudioFiles ({ drums, root.getChildFile ("missing"), drums, root.getChildFile ("other") }, true);
    EXPECT_EQ (relative (all).joinIntoString ("|"),
               "drums/Kick 1.wav|drums/kick 2.wav|drums/kick 10.wav|drums/sub/Hat.aiff|drums/sub/Pad.ogg|drums/sub/Ride.mp3|"
               "drums/sub/Snare.FLAC|other/Zap.wav");
}

TEST_F (PadImportFilesTest, aSymbolicLinkLoopEnds)
{
    touch ("loop/A.wav");
    // The link points at its own parent, so a walk that followed it without limit would go through
    // loop/again/again and never return.
    ASSERT_EQ (::symlink (root.getChildFile ("loop").getFullPathName().toRawUTF8(),
                          root.getChildFile ("loop/again").getFullPathName().toRawUTF8()),
               0);
    const auto files = PadImport::collectAudioFiles ({ root.getChildFile ("loop") }, true);
    // One or two results pass, since A.wav can also be reached as loop/again/A.wav.
    EXPECT_GE (files.size(), 1);
    EXPECT_LE (files.size(), 2);
    EXPECT_EQ (files[0].getFileName(), "A.wav");
}

TEST_F (PadImportFilesTest, slotsAndSummaryFollowTheOptions)
{
    SamplePads pads;
    loadSome (pads, { 7, 8 }); // A8 and A9 hold samples
    struct Case
    {
        const char* what;
        PadImport::Options options;
        int total;
        const char* summary;
        int firstPad, lastPad;
    };
    // Pads count from 0, 16 to a bank. Filling from pad 4 takes 4 to 6, skips the loaded 7 and 8,
    // takes 9 to 15 (10 in Bank A), then 16 to 25 in Bank B.
    const Case cases[] = {
        { "fill empty from A5", { 4, false, true }, 20, "20 of 20 files fit: Bank A 10 pads, Bank B 10 pads.", 4, 25 },
        { "replace from A5", { 4, true, true }, 3, "3 of 3 files fit: Bank A 3 pads.", 4, 6 },
        { "replace over loaded pads", { 6, true, false }, 3, "3 of 3 files fit: Bank A 3 pads.", 6, 8 },
        { "B15 without the next banks", { 30, false, false }, 5, "2 of 5 files fit: Bank B 2 pads.\n3 file(s) do not fit and are left out.", 30, 31 },
        { "D16 with one file", { 63, false, true }, 1, "1 of 1 files fit: Bank D 1 pad (D16).", 63, 63 },
        { "no files", { 0, false, true }, 0, "0 of 0 files fit.", -1, -1 },
        { "no start pad", { -1, false, true }, 4, "0 of 4 files fit.\n4 file(s) do not fit and are left out.", -1, -1 },
    };
    for (const auto& c : cases)
    {
        const auto slots = PadImport::targetSlots (pads, c.options, c.total);
        EXPECT_EQ (PadImport::summaryText (slots, c.total), c.summary) << c.what;
        EXPECT_EQ (slots.empty() ? -1 : slots.front().pad, c.firstPad) << c.what;
        EXPECT_EQ (slots.empty() ? -1 : slots.back().pad, c.lastPad) << c.what;
        for (size_t k = 0; k < slots.size(); ++k)
        {
            // Files are handed out in order without gaps, so those that do not fit are the last
            // ones.
            EXPECT_EQ (slots[k].fileIndex, (int) k) << c.what;
            if (! c.options.replace)
            {
                EXPECT_EQ (pads.pads[(size_t) slots[k].pad].sample.load(), nullptr) << c.what;
            }
        }
    }
}
