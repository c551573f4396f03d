// The folder import dialog: what it shows for a folder, how its controls move
// the summary, and what Import loads.

#include "pads/ui/PadImportDialog.h"
#include "document/RemoteHelpGate.h"
#include "tests/pads/ui/PadUiFixture.h"

namespace
{
// Drives the real import dialog against folders of generated wave files and checks its texts and
// the pads it fills. Each test lays out files under the fixture's home, opens the dialog with
// PadImport::showDialog, fetches it with modalBox and closes it with answer, where 1 imports and 0
// cancels. bodyOf searches the box's direct children for the controls and returns null when the
// box is a plain message. Toggle clicks are posted, so the summary may be read only after
// pumpPostedCalls.
PadImport::Body* bodyOf (juce::AlertWindow& box)
{
    for (auto* child : box.getChildren())
        if (auto* body = dynamic_cast<PadImport::Body*> (child))
            return body;
    return nullptr;
}

struct PadImportDialogTest : PadUiFixture
{
    // The base fixture is complete before this member is initialised, so home can be used here.
    juce::File folder = home.root().getChildFile ("Drums");

    void fillFolder (int top, int inSub)
    {
        // Each file's level is its number in hundredths, so a pad's first sample tells which file
        // it got: Hit 3 holds 0.03.
        for (int i = 1; i <= top; ++i)
            tone ("Drums/Hit " + juce::String (i) + ".wav", 0.01f * (float) i);
        for (int i = 1; i <= inSub; ++i)
            tone ("Drums/more/Extra " + juce::String (i) + ".wav");
    }
};
} // namespace

TEST_F (PadImportDialogTest, summaryFollowsTheControlsAndImportFillsTheEmptyPads)
{
    fillFolder (18, 2);
    pads.setSlotSample (7, std::make_shared<PadSample>()); // A8 and A9 hold samples
    pads.setSlotSample (8, std::make_shared<PadSample>());
    int doneWith = -1;
    PadImport::showDialog (pads, { folder }, 4, parent.get(), [&doneWith] (int start)
                           { doneWith = start; });
    auto* box = modalBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Import folder to pads");
    EXPECT_EQ (messageOf (*box), "\"Drums\": 20 audio files");
    auto* body = bodyOf (*box);
    ASSERT_NE (body, nullptr);
    // Start index 4 leaves twelve pads in Bank A, two of them taken, so ten files go there and the
    // other ten into Bank B.
    EXPECT_EQ (body->summaryLabel.getText(), "20 of 20 files fit: Bank A 10 pads, Bank B 10 pads.");
    EXPECT_EQ (body->startBox.getText(), "Bank A, pad 5");

    body->subfoldersToggle.triggerClick();
    testkit::pumpPostedCalls();
    EXPECT_EQ (body->summaryLabel.getText(), "18 of 18 files fit: Bank A 10 pads, Bank B 8 pads.");
    body->continueToggle.triggerClick();
    testkit::pumpPostedCalls();
    // Without continuing into the next bank only the ten empty pads of Bank A count, and 18 - 10 =
    // 8 files are left over.
    EXPECT_EQ (body->summaryLabel.getText(), "10 of 18 files fit: Bank A 10 pads.\n8 file(s) do not fit and are left out.");
    body->replaceToggle.triggerClick();
    testkit::pumpPostedCalls();
    // Replace and fill-empty exclude each other. With Replace on, the two held pads count too: 12
    // fit and 6 do not.
    EXPECT_FALSE (body->fillEmptyToggle.getToggleState());
    EXPECT_EQ (body->summaryLabel.getText(), "12 of 18 files fit: Bank A 12 pads.\n6 file(s) do not fit and are left out.");
    // Puts all three options back as they were at the opening, so Import takes all 20 files again.
    body->fillEmptyToggle.triggerClick();
    body->continueToggle.triggerClick();
    body->subfoldersToggle.triggerClick();
    testkit::pumpPostedCalls();

    // Pad 9 is empty but has a colour and a note, which the import must keep.
    pads.pads[9].colour = 6;
    pads.pads[9].note.store (90);
    answer (*box, 1);
    EXPECT_EQ (doneWith, 4);
    // Pads 4, 5, 6, then 9 on (7 and 8 were skipped): Hit 1, 2, 3, 4 ...
    EXPECT_NEAR (pads.pads[4].sample.load()->left[0], 0.01f, 1e-6f);
    EXPECT_NEAR (pads.pads[6].sample.load()->left[0], 0.03f, 1e-6f);
    EXPECT_EQ (pads.pads[7].path, "");
    EXPECT_EQ (pads.pads[9].name, "Hit 4");
    EXPECT_EQ (pads.pads[9].colour, 6);
    EXPECT_EQ (pads.pads[9].note.load(), 90);
    // Three files go to pads 4 to 6 and seventeen to pads 9 to 25, so the last file ends at 25 and
    // pad 26 stays empty.
    EXPECT_EQ (pads.pads[25].name, "Extra 2");
    EXPECT_EQ (pads.pads[26].sample.load(), nullptr);
}

TEST_F (PadImportDialogTest, unreadableFilesAreCountedAndCancelLoadsNothing)
{
    fillFolder (2, 0);
    home.root().getChildFile ("Drums/Broken.wav").replaceWithText ("not a wave");
    // The same folder is given twice: both count as folders, but its three files count once.
    PadImport::showDialog (pads, { folder, folder }, 0, parent.get(), nullptr);
    auto* box = modalBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (messageOf (*box), "2 folders: 3 audio files");
    answer (*box, 0);
    EXPECT_EQ (pads.pads[0].sample.load(), nullptr);

    PadImport::showDialog (pads, { folder }, 0, parent.get(), nullptr);
    box = modalBox();
    ASSERT_NE (box, nullptr);
    answer (*box, 1);
    auto* report = modalBox();
    ASSERT_NE (report, nullptr);
    EXPECT_EQ (messageOf (*report), "1 file(s) could not be read.\nCannot read \"Broken.wav\": The file holds no audio in a format Zantu Mix reads.");
    // Natural order: Broken, Hit 1, Hit 2; the unreadable file leaves its pad as it was.
    EXPECT_EQ (pads.pads[0].name, "");
    EXPECT_EQ (pads.pads[0].sample.load(), nullptr);
    EXPECT_EQ (pads.pads[1].name, "Hit 1");
    EXPECT_EQ (pads.pads[2].name, "Hit 2");
}

TEST_F (PadImportDialogTest, aFolderWithoutAudioOnlyTellsTheUser)
{
    home.root().getChildFile ("Empty/notes.txt").create();
    PadImport::showDialog (pads, { home.root().getChildFile ("Empty") }, 0, parent.get(), nullptr);
    auto* box = modalBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (messageOf (*box), "\"Empty\": no audio files.");
    EXPECT_EQ (bodyOf (*box), nullptr);
}

TEST_F (PadImportDialogTest, noChooserOpensWhileARemoteSupporterIsInControl)
{
    auto& gate = OrvixLinkHelp::gate();
    int told = 0;
    gate.on = true;
    gate.control = true;
    gate.lastRemoteInputMs = OrvixLinkHelp::Gate::nowMs();
    gate.fileDialogHook = [&told]
    { ++told; };
    std::unique_ptr<juce::FileChooser> slot;
    PadImport::chooseFolder (slot, pads, 0, parent.get(), nullptr);
    EXPECT_EQ (slot, nullptr);
    EXPECT_EQ (told, 1);
    // The gate is shared by the whole program and its hook refers to a local of this test, so it
    // is reset before the test ends.
    gate = {};
}
