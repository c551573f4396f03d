// Pad edits: auto trim, clearing, renaming the sample file on disk, moving
// pads between slots, and the pads' colours and labels.

#include "pads/PadEdits.h"
#include "pads/PadKitJson.h"
#include "pads/PadPalette.h"
#include "pads/PadSampleLoading.h"
#include "tests/pads/PadTestFiles.h"
#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{
// Shared fixture: each test gets its own temp folder, an empty kit and a counter of change
// notifications. Tests fill slots either with put(), which builds a sample in memory, or with
// tone() and loadPadSample() when a real file on disk matters.
struct PadEditsTest : ::testing::Test
{
    // Declared before pads, so it is constructed first and destroyed after the kit.
    testkit::TempDataFolder home;
    SamplePads pads;
    // Counts onChange calls. Tests set it back to 0 after their setup, so that the expected value
    // covers the edit alone.
    int changes = 0;

    PadEditsTest()
    {
        pads.onChange = [this]
        { ++changes; };
    }

    /** Pad slot gets a sample of frames at 48 kHz, loud (0.5) from loudFrom to loudTo inclusive. */
    void put (int slot, int frames, int loudFrom, int loudTo)
    {
        // The left channel stays at zero and the loud part is on the right only, so a trim that
        // looked at just the left would find nothing. The 0.001 floor on the right has to count as
        // silence. A loudTo below loudFrom, such as -1 and -2, makes no frame loud.
        auto s = std::make_shared<PadSample>();
        s->left.assign ((size_t) frames, 0.0f);
        s->right.assign ((size_t) frames, 0.001f);
        for (int i = std::max (loudFrom, 0); i <= loudTo && i < frames; ++i)
            s->right[(size_t) i] = 0.5f;
        s->length = frames;
        pads.setSlotSample (slot, std::move (s));
    }

    juce::File tone (const juce::String& path) { return padtest::toneFile (home.root().getChildFile (path), 0.5f); }
};
} // namespace

TEST_F (PadEditsTest, autoTrimFindsTheAudiblePart)
{
    struct Case
    {
        const char* what;
        int frames, loudFrom, loudTo;
        float start, end;
    };
    // Trim keeps 240 frames before the first loud frame and 1440 after the last, both held inside
    // the sample. For the span 10000 to 20000, start is 10000 - 240 = 9760 and the exclusive end
    // is 20001 + 1440 = 21441. With loud frames from 100 on, start would be negative and becomes
    // 0. Silence gives the same result as a loud last frame: 47999 - 240 = 47759.
    const Case cases[] = {
        { "silence", 48000, -1, -2, 47759.0f / 48000.0f, 1.0f },
        { "only the last frame loud", 48000, 47999, 47999, 47759.0f / 48000.0f, 1.0f },
        { "a loud span", 48000, 10000, 20000, 9760.0f / 48000.0f, 21441.0f / 48000.0f },
        { "loud to the end", 48000, 100, 47999, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        put (3, c.frames, c.loudFrom, c.loudTo);
        changes = 0;
        autoTrimPad (pads, 3);
        EXPECT_FLOAT_EQ (pads.pads[3].start.load(), c.start) << c.what;
        EXPECT_FLOAT_EQ (pads.pads[3].end.load(), c.end) << c.what;
        EXPECT_EQ (changes, 1) << c.what;
    }

    // Loud from the first frame, so a trim would pull start back to 0. Start staying at 0.2 shows
    // that a sample of 63 frames is left alone, without a notification.
    put (4, 63, 0, 62);
    pads.pads[4].start.store (0.2f);
    changes = 0;
    autoTrimPad (pads, 4);
    autoTrimPad (pads, 5); // empty
    // One past the last slot, 63: ignored like the empty pad.
    autoTrimPad (pads, 64);
    EXPECT_EQ (pads.pads[4].start.load(), 0.2f);
    EXPECT_EQ (changes, 0);
}

TEST_F (PadEditsTest, clearKeepsTheMidiKeyColourAndGain)
{
    ASSERT_TRUE (loadPadSample (pads, 7, tone ("Clap.wav")));
    auto& pad = pads.pads[7];
    pad.note.store (61);
    pad.cc.store (4);
    pad.choke.store (1);
    pad.key = 'K';
    pad.colour = 5;
    pad.gain = -3.0f;
    pad.start.store (0.4f);
    changes = 0;
    clearPadSlot (pads, 7);
    EXPECT_EQ (pad.sample.load(), nullptr);
    EXPECT_EQ (pad.owner, nullptr);
    EXPECT_TRUE (pad.name.isEmpty() && pad.path.isEmpty());
    EXPECT_EQ (pad.start.load(), 0.0f);
    EXPECT_EQ (pad.end.load(), 1.0f);
    EXPECT_EQ (pad.note.load(), 61);
    EXPECT_EQ (pad.cc.load(), 4);
    EXPECT_EQ (pad.choke.load(), 1);
    EXPECT_EQ (pad.key, 'K');
    EXPECT_EQ (pad.colour, 5);
    EXPECT_EQ (pad.gain, -3.0f);
    EXPECT_EQ (changes, 1);
    // The earlier load went into an empty slot, so the one retired sample is the one the clear
    // took off the pad.
    EXPECT_EQ (pads.retiredSamples.size(), 1u);
}

TEST_F (PadEditsTest, renameMovesTheFileAndEveryPadUsingIt)
{
    // Pads 0 and 1 share one file. Pad 2 uses a file of the same name in another folder, so
    // matching pads by file name instead of full path would wrongly change it.
    const auto kick = tone ("s/Kick.wav");
    tone ("s/Taken.wav");
    const auto otherKick = tone ("t/Kick.wav");
    ASSERT_TRUE (loadPadSample (pads, 0, kick));
    ASSERT_TRUE (loadPadSample (pads, 1, kick));
    ASSERT_TRUE (loadPadSample (pads, 2, otherKick));

    struct Case
    {
        const char* newName;
        bool ok;
        const char* fileAfter; // in s/, or the error
    };
    // The rows run in order on the same file, each starting from the name the previous one left.
    // Outer spaces are trimmed and slashes and colons dropped, so "a/b:c" becomes "abc", while
    // "///" leaves nothing and is refused.
    const Case cases[] = {
        { " Kick 2 ", true, "Kick 2.wav" },
        { "a/b:c", true, "abc.wav" },
        { "///", false, "Enter a file name." },
        { "abc", true, "abc.wav" }, // the same name: no error, nothing moves
        { "Taken", false, "A file named \"Taken.wav\" already exists in that folder." },
    };
    for (const auto& c : cases)
    {
        // Filled beforehand to show that a successful rename empties the error text.
        juce::String error = "stale";
        EXPECT_EQ (renameSampleFile (pads, 0, c.newName, error), c.ok) << c.newName;
        if (c.ok)
        {
            const auto target = home.root().getChildFile ("s").getChildFile (c.fileAfter);
            EXPECT_TRUE (error.isEmpty()) << c.newName;
            EXPECT_TRUE (target.existsAsFile()) << c.newName;
            for (int p : { 0, 1 })
            {
                EXPECT_EQ (pads.pads[(size_t) p].path, target.getFullPathName()) << c.newName;
                EXPECT_EQ (pads.pads[(size_t) p].name, target.getFileNameWithoutExtension()) << c.newName;
            }
        }
        else
            EXPECT_EQ (error, c.fileAfter) << c.newName;
    }
    EXPECT_EQ (pads.pads[2].path, otherKick.getFullPathName());
    EXPECT_TRUE (otherKick.existsAsFile());
    EXPECT_FALSE (kick.exists());

    // The refused "Taken" left pad 0 on abc.wav, so this removes the file the pad still points to.
    home.root().getChildFile ("s/abc.wav").deleteFile();
    juce::String error;
    EXPECT_FALSE (renameSampleFile (pads, 0, "New", error));
    EXPECT_EQ (error, "The sample file no longer exists on disk.");
    EXPECT_FALSE (renameSampleFile (pads, 40, "New", error)); // an empty pad
}

TEST_F (PadEditsTest, aKitStateFromBeforeARenameStillPlaysTheRenamedFile)
{
    // Undo and scenes bring back states that name the file as it was called then.
    const auto snare = tone ("u/Snare.wav");
    ASSERT_TRUE (loadPadSample (pads, 3, snare));
    // Taken before the renames, so this state holds the path of Snare.wav. Two renames follow, so
    // restoring it has to go through Snare 2 to reach Snare 3.
    const auto before = samplePadsToVar (pads);
    juce::String error;
    ASSERT_TRUE (renameSampleFile (pads, 3, "Snare 2", error));
    ASSERT_TRUE (renameSampleFile (pads, 3, "Snare 3", error));
    const auto renamed = home.root().getChildFile ("u/Snare 3.wav");

    samplePadsFromVar (pads, before);
    EXPECT_EQ (pads.pads[3].path, renamed.getFullPathName());
    EXPECT_NE (pads.pads[3].sample.load(), nullptr);
    EXPECT_EQ (currentSamplePath (snare.getFullPathName()), renamed.getFullPathName());

    // Renamed back, the old name is the file again; a path nothing renamed stays as it is.
    ASSERT_TRUE (renameSampleFile (pads, 3, "Snare", error));
    EXPECT_EQ (currentSamplePath (snare.getFullPathName()), snare.getFullPathName());
    EXPECT_EQ (currentSamplePath (renamed.getFullPathName()), snare.getFullPathName());
    const auto never = home.root().getChildFile ("u/Never.wav").getFullPathName();
    EXPECT_EQ (currentSamplePath (never), never);

    // When the renamed file is gone as well, the state's own path is kept (and the pad stays empty).
    snare.deleteFile();
    EXPECT_EQ (currentSamplePath (renamed.getFullPathName()), renamed.getFullPathName());
}

TEST_F (PadEditsTest, swapSlotsMovesEverythingButTheKeys)
{
    ASSERT_TRUE (loadPadSample (pads, 0, tone ("A.wav")));
    auto& a = pads.pads[0];
    auto& b = pads.pads[20];
    a.gain = -6.0f;
    a.gainLinear.store (0.5f);
    a.start.store (0.1f);
    a.end.store (0.9f);
    a.note.store (50);
    a.cc.store (7);
    a.choke.store (2);
    a.key = 'A';
    a.colour = 1;
    b.key = 'B';
    // Kept to compare addresses: the swap must hand over the same sample object, with owner and
    // the raw pointer still agreeing.
    const auto* sample = a.sample.load();
    changes = 0;

    pads.swapSlots (0, 20);
    EXPECT_EQ (b.sample.load(), sample);
    EXPECT_EQ (b.owner.get(), sample);
    EXPECT_EQ (a.sample.load(), nullptr);
    EXPECT_EQ (b.name, "A");
    EXPECT_TRUE (b.path.endsWith ("A.wav"));
    EXPECT_EQ (b.gain, -6.0f);
    EXPECT_EQ (b.gainLinear.load(), 0.5f);
    EXPECT_EQ (b.start.load(), 0.1f);
    EXPECT_EQ (b.end.load(), 0.9f);
    EXPECT_EQ (b.note.load(), 50);
    // Slot 20 never had its note set, so 56 is the value it started with, now handed to slot 0.
    EXPECT_EQ (a.note.load(), 56);
    EXPECT_EQ (b.cc.load(), 7);
    EXPECT_EQ (b.choke.load(), 2);
    EXPECT_EQ (b.colour, 1);
    EXPECT_EQ (a.colour, -1);
    EXPECT_EQ (a.key, 'A');
    EXPECT_EQ (b.key, 'B');
    EXPECT_EQ (changes, 1);

    // A slot swapped with itself, or any index outside 0 to 63 on either side, does nothing and
    // notifies nobody.
    for (const auto& [x, y] : { std::pair (3, 3), std::pair (-1, 2), std::pair (2, 64), std::pair (64, 0) })
        pads.swapSlots (x, y);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (b.sample.load(), sample);
}

TEST (PadPalette, labelsAndDefaultColoursByPlace)
{
    EXPECT_EQ (padLabel (0), "A1");
    EXPECT_EQ (padLabel (15), "A16");
    EXPECT_EQ (padLabel (16), "B1");
    EXPECT_EQ (padLabel (63), "D16");
    // 70 / 16 gives bank 4, held to the last bank D, while 70 % 16 = 6 still gives pad 7.
    EXPECT_EQ (padLabel (70), "D7"); // past the kit: the last bank
    // The second eight places take the even colours, then the odd ones. A colour of -1 means none
    // chosen, and the default depends on the place alone, so all four banks match.
    const int defaults[] = { 0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 4, 6, 1, 3, 5, 7 };
    for (int place = 0; place < 16; ++place)
        for (int bank = 0; bank < 4; ++bank)
            EXPECT_EQ (padColourIndex (bank * 16 + place, -1), defaults[place]);
    EXPECT_EQ (padColourIndex (9, 8), 2); // outside the palette: the default
    EXPECT_EQ (padColourIndex (9, 6), 6);
    EXPECT_EQ (padPalette()[5].argb, 0xff2980b9u);
}
