// The More menu's recording: the sources it offers, the pad a take goes into,
// and the timer that writes a stopped take and loads it.

#include "pads/ui/PadKitMenu.h"
#include "tests/pads/ui/PadUiFixture.h"

namespace
{
// Runs a recording from the More menu with no audio device. build gives the menu to read, and
// handleResult starts or stops a take. The test then plays the audio thread's part by filling the
// buffers, setting recWritten and moving recState to recStopped. After that the menu's timer
// writes the take under files.folder, loads it into the pad held in recPad and calls the refresh
// callback.
struct PadKitMenuTest : PadUiFixture
{
    int refreshes = 0;
    PadRecording::TakeFiles files { home.root().getChildFile ("Recording") };
    // Declared after refreshes and files, so it is destroyed before the members its callbacks use.
    std::unique_ptr<PadKitMenu> menu = std::make_unique<PadKitMenu> (
        pads, *parent, [this]
        { return files; },
        [this]
        { ++refreshes; });

    static juce::StringArray itemTexts (const juce::PopupMenu& m)
    {
        juce::StringArray texts;
        // The iterator also enters submenus. A star marks a ticked item and a minus a disabled
        // one.
        for (juce::PopupMenu::MenuItemIterator it (m, true); it.next();)
            texts.add (it.getItem().text + (it.getItem().isTicked ? "*" : "") + (it.getItem().isEnabled ? "" : "-"));
        return texts;
    }
};
} // namespace

TEST_F (PadKitMenuTest, aSourcePickedRecordsIntoTheFirstEmptyPadAndTheTimerLoadsTheTake)
{
    EXPECT_TRUE (itemTexts (menu->build()).contains ("(no channel or bus to record)-"));
    pads.listRecordSources = []
    { return std::vector<KeyOption> { { 101, "Vocal", false }, { 5001, "Sum 1", false }, { -1, "", false } }; };
    // The choice is stored as the source id plus one, so 5002 ticks source 5001. The entry with id
    // -1 is not offered, and a separator shows as an empty text between two bars.
    pads.recSourceChoice = 5002;
    EXPECT_EQ (itemTexts (menu->build()).joinIntoString ("|"), "Load kit|Save kit|Import Folder||Record|Vocal|Sum 1*");

    pads.setSlotSample (0, std::make_shared<PadSample>());
    // The same offset applies to the result: 102 selects source 101. Pad 0 is full, so the take is
    // aimed at pad 1.
    menu->handleResult (PadKitMenu::recordBaseId + 102);
    EXPECT_EQ (pads.recSourceChoice, 102);
    EXPECT_EQ (pads.recState.load(), SamplePads::recRecording);
    EXPECT_EQ (pads.recSource.load(), 101);
    EXPECT_EQ (pads.recPad, 1);
    EXPECT_TRUE (itemTexts (menu->build()).contains ("Stop recording"));

    // The audio thread's part: a take of 0.1 s, then the stop.
    std::fill_n (pads.recLeft.begin(), 4800, 0.5f);
    std::fill_n (pads.recRight.begin(), 4800, 0.5f);
    pads.recWritten.store (4800);
    menu->handleResult (PadKitMenu::stopRecordingId);
    // The menu only asks for the stop. The timer waits for recStopped, which the next line sets in
    // place of the audio thread.
    EXPECT_EQ (pads.recState.load(), SamplePads::recStopRequested);
    pads.recState.store (SamplePads::recStopped);
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return refreshes > 0; }));
    ASSERT_NE (pads.pads[1].sample.load(), nullptr);
    EXPECT_EQ (pads.pads[1].sample.load()->length, 4800);
    EXPECT_TRUE (pads.pads[1].path.startsWith (files.folder.getFullPathName()));
}

TEST_F (PadKitMenuTest, everyPadFullRecordsIntoA1AndAGoneMenuWritesNothing)
{
    for (int i = 0; i < SamplePads::numPads; ++i)
        pads.setSlotSample (i, std::make_shared<PadSample>());
    EXPECT_EQ (menu->recordTarget(), 0);
    menu->handleResult (PadKitMenu::recordBaseId + 102);
    pads.recWritten.store (100);
    pads.recState.store (SamplePads::recStopped);
    // The menu goes before any message is pumped, so its timer gets no chance to see the stopped
    // take. The state stays recStopped and no folder is made.
    menu.reset();
    testkit::pumpPostedCalls();
    EXPECT_EQ (pads.recState.load(), SamplePads::recStopped);
    EXPECT_FALSE (files.folder.exists());
}
