/*
 * Drives the wizard that collects the settings for a new scene, from the choice of a card to the
 * request handed back. Most tests work on a wizard that is never opened as a dialog: they choose a
 * card, set fields, and compare what makeRequest and summaryRows derive from them. The two read
 * the same fields but treat odd input differently, so both are checked. The last two tests launch
 * the page in a real dialog, which then owns it, and follow closing and keyboard focus through the
 * message loop.
 */
#include "document/ui/NewSceneWizard.h"

#include "tests/support/MessagePump.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

namespace
{
/** Three scenes with "Verse" on display; an 8-in, 10-out device (five stereo output pairs); a
    device list with an empty entry; two saved templates. */
NewSceneInfo sampleInfo (juce::StringArray* deleted = nullptr)
{
    NewSceneInfo info;
    info.defaultName = "Scene 4";
    info.sceneNames = { "Intro", "Verse", "Outro" };
    info.currentScene = 1;
    // The empty entry in the middle shows that item ids come from the list index plus 2: "Card A"
    // gets 2, "Card C" gets 4, and 3 stays unused.
    info.deviceNames = { "Card A", "", "Card C" };
    info.currentDevice = "Card A";
    for (int n = 1; n <= 8; ++n)
        info.monoInLabels.add ("In " + juce::String (n));
    for (int n = 1; n <= 10; ++n)
        info.monoOutLabels.add ("Out " + juce::String (n));
    for (int j = 1; j <= 4; ++j)
        info.stereoInLabels.add ("In " + juce::String (2 * j - 1) + "-" + juce::String (2 * j));
    for (int j = 1; j <= 5; ++j)
        info.stereoOutLabels.add ("Out " + juce::String (2 * j - 1) + "-" + juce::String (2 * j));
    // The lists hold no names at all here, which leaves the fields blank; the one name added below
    // fills just the first mono input.
    for (auto* names : { &info.monoInNames, &info.monoOutNames, &info.stereoInNames, &info.stereoOutNames })
        names->clear();
    info.monoInNames.add ("Vocal"); // the field's starting text
    info.sampleRates = { "44100 Hz", "48000 Hz" };
    info.bufferSizes = { "128", "256" };
    info.currentSampleRate = "48000 Hz";
    info.currentBufferSize = "256";
    info.builtinTemplates = { "Live stream", "Band recording", "Podcast (4 mics)" };
    info.userTemplates = { "Band", "Choir" };
    // The callback keeps a bare pointer, so the caller's array must outlive any wizard built from
    // this info.
    if (deleted != nullptr)
        info.deleteTemplate = [deleted] (const juce::String& name)
        { deleted->add (name); };
    info.masterOutputName = "Out 1-2";
    return info;
}

struct NewSceneWizardFixture : ::testing::Test
{
    void choose (int card) { wizard.cards.choose (card); }

    // Declared before the wizard, because the wizard's delete callback points to it: members are
    // built in this order and destroyed in reverse.
    juce::StringArray deleted;
    NewSceneWizard wizard { sampleInfo (&deleted), nullptr };
};

juce::String rowValue (const NewSceneWizard& wizard, const juce::String& label)
{
    for (const auto& [l, value] : wizard.summaryRows())
        if (l == label)
            return value;
    // A marker rather than an empty string, so that a missing row can be told from a row whose
    // value is empty.
    return "(none)";
}

/** Pixels of the warning colour inside the area of a rendered wizard. */
int warningPixels (NewSceneWizard& wizard, juce::Rectangle<int> area)
{
    // At scale 1 one image pixel is one component pixel, so the area can be given in the wizard's
    // own coordinates.
    const auto image = wizard.createComponentSnapshot (wizard.getLocalBounds(), false, 1.0f);
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // A band instead of one exact colour, because smoothed text edges blend with the
            // background: red from 177 up, green 97 to 167, blue 65 to 143.
            n += c.getRed() > 0xb0 && c.getGreen() > 0x60 && c.getGreen() < 0xa8 && c.getBlue() > 0x40 && c.getBlue() < 0x90 ? 1 : 0;
        }
    return n;
}
} // namespace

TEST_F (NewSceneWizardFixture, eachCardShowsItsControlsAndItsSource)
{
    EXPECT_EQ (wizard.getWidth(), 820);
    EXPECT_EQ (wizard.nameEditor.getText(), "Scene 4");
    EXPECT_EQ (wizard.tempoEditor.getText(), "120.0");
    EXPECT_TRUE (wizard.monoButton.getToggleState());
    EXPECT_FALSE (wizard.ioRows.isStereo());

    // One line of the table per card. Scene ids are the index plus 1, so "Verse" at index 1 is id
    // 2. Card 1 shows that choice but locks it, dimmed to half; card 2 refills the same box with
    // templates, enables it and starts at id 1.
    struct Case
    {
        int card;
        bool sourceShown, sourceEnabled, hardwareShown;
        int sourceId;
        float sourceAlpha;
    };
    for (auto c : { Case { 0, false, false, true, 2, 0.5f }, Case { 1, true, false, false, 2, 0.5f }, Case { 2, true, true, true, 1, 1.0f } })
    {
        SCOPED_TRACE (c.card);
        choose (c.card);
        EXPECT_EQ (wizard.sourceBox.isVisible(), c.sourceShown);
        EXPECT_EQ (wizard.sourceBox.isEnabled(), c.sourceEnabled);
        EXPECT_NEAR (wizard.sourceBox.getAlpha(), c.sourceAlpha, 0.01f);
        EXPECT_EQ (wizard.sourceBox.getSelectedId(), c.sourceId) << "the scene on display, or the first built-in template";
        // The list type is spelled out because the pointers are to different classes, from which
        // no common type would be deduced.
        for (juce::Component* shown : std::initializer_list<juce::Component*> { &wizard.hardwareBox, &wizard.rateBox, &wizard.bufferBox,
                                                                                &wizard.masterBox, &wizard.ioView, &wizard.monoButton,
                                                                                &wizard.stereoButton, &wizard.tempoEditor, &wizard.keepPadsSwitch })
            EXPECT_EQ (shown->isVisible(), c.hardwareShown) << shown->getTitle();
        for (juce::Component* always :
             std::initializer_list<juce::Component*> { &wizard.nameEditor, &wizard.placementBox, &wizard.switchToSwitch, &wizard.createButton })
            EXPECT_TRUE (always->isVisible());
        EXPECT_FALSE (wizard.deleteTemplateButton.isVisible());
    }

    // The template card: built-in ids 1-3, a separator, the saved ones from 101.
    EXPECT_EQ (wizard.sourceBox.getText(), "Live stream");
    // The separator takes no index: the third built-in template is at 2 and the first saved one
    // follows at 3.
    EXPECT_EQ (wizard.sourceBox.indexOfItemId (3), 2);
    EXPECT_EQ (wizard.sourceBox.indexOfItemId (101), 3);
    EXPECT_EQ (wizard.sourceBox.getItemText (wizard.sourceBox.indexOfItemId (102)), "Choir");

    // A scene on display past the end picks the last scene; a negative one the first.
    for (auto [current, id] : { std::pair { 7, 3 }, std::pair { -1, 1 } })
    {
        auto info = sampleInfo();
        info.currentScene = current;
        NewSceneWizard other (std::move (info), nullptr);
        other.cards.choose (1);
        EXPECT_EQ (other.sourceBox.getSelectedId(), id) << current;
    }
}

TEST_F (NewSceneWizardFixture, choicesKeepTheirIdsPastEmptyEntriesAndCountMasterPairsAsRoutingIds)
{
    EXPECT_EQ (wizard.hardwareBox.getText(), "Same as current  (Card A)");
    EXPECT_EQ (wizard.hardwareBox.getItemId (1), 2);
    EXPECT_EQ (wizard.hardwareBox.getItemId (2), 4) << "the empty device entry is left out, its id too";
    EXPECT_EQ (wizard.rateBox.getText(), "Current  (48000 Hz)");
    EXPECT_EQ (wizard.rateBox.getItemText (wizard.rateBox.indexOfItemId (3)), "48000 Hz");
    EXPECT_EQ (wizard.masterBox.getText(), "Default  (Out 1-2)");
    // Master ids are not consecutive: the fourth pair is 13 and the fifth 4005. An item must
    // therefore be looked up by id, not by its position in the box.
    EXPECT_EQ (wizard.masterBox.getItemText (wizard.masterBox.indexOfItemId (13)), "Out 7-8");
    EXPECT_EQ (wizard.masterBox.getItemText (wizard.masterBox.indexOfItemId (4005)), "Out 9-10");
    EXPECT_EQ (wizard.ioRows.monoInRows[0]->getText(), "Vocal");

    // triggerClick posts the click as a message, so nothing has changed until the loop has run.
    wizard.stereoButton.triggerClick();
    testkit::pumpFor (10);
    EXPECT_TRUE (wizard.ioRows.isStereo());
    EXPECT_FALSE (wizard.monoButton.getToggleState()) << "a radio pair";
}

TEST_F (NewSceneWizardFixture, deleteTemplateCallsBackWithTheNameAndChoosesLiveStreamAgain)
{
    choose (2);
    // The synchronous notification runs the box's change handler before the call returns, so the
    // button's visibility can be checked at once.
    wizard.sourceBox.setSelectedId (102, juce::sendNotificationSync);
    EXPECT_TRUE (wizard.deleteTemplateButton.isVisible());
    wizard.sourceBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (wizard.deleteTemplateButton.isVisible()) << "a built-in template cannot be deleted";

    wizard.sourceBox.setSelectedId (102, juce::sendNotificationSync);
    wizard.deleteTemplateButton.triggerClick();
    testkit::pumpFor (10);
    EXPECT_EQ (deleted, juce::StringArray ("Choir"));
    // The wizard drops the name from its own copy of the list as well as calling back. With "Band"
    // alone left at 101, id 102 no longer exists in the box.
    EXPECT_EQ (wizard.info.userTemplates, juce::StringArray ("Band"));
    EXPECT_EQ (wizard.sourceBox.getSelectedId(), 1);
    EXPECT_EQ (wizard.sourceBox.indexOfItemId (102), -1);
    EXPECT_FALSE (wizard.deleteTemplateButton.isVisible());

    // With a built-in template chosen the button does nothing.
    wizard.deleteChosenTemplate();
    EXPECT_EQ (deleted.size(), 1);
}

TEST_F (NewSceneWizardFixture, theRequestTakesWhatEachCardOffers)
{
    // Card 0, every field changed.
    wizard.nameEditor.setText ("   ", true);
    wizard.hardwareBox.setSelectedId (4);
    wizard.rateBox.setSelectedId (2);
    wizard.masterBox.setSelectedId (4005);
    wizard.ioRows.monoOutRows[1]->setText ("  ");
    wizard.ioRows.stereoInRows[0]->setText (" Band ");
    wizard.tempoEditor.setText ("");
    // The second placement is the end of the list, seen below as appendAtEnd.
    wizard.placementBox.setSelectedId (2);
    wizard.keepPadsSwitch.setToggleState (false, juce::dontSendNotification);
    auto r = wizard.makeRequest();
    EXPECT_EQ (r.start, NewSceneRequest::fresh);
    EXPECT_EQ (r.sourceScene, -1);
    EXPECT_EQ (r.name, "Scene 4") << "a name of spaces gives the default name";
    EXPECT_EQ (r.device, "Card C");
    EXPECT_EQ (r.sampleRate, "44100 Hz");
    EXPECT_EQ (r.bufferSize, "") << "the current size is kept";
    EXPECT_EQ (r.masterOutput, 4005);
    // The name lists keep one entry per port, blank ones included, so that a name's position still
    // tells which port it belongs to.
    EXPECT_EQ (r.monoInNames, juce::StringArray ({ "Vocal", "", "", "", "", "", "", "" }));
    EXPECT_EQ (r.monoOutNames.size(), 10);
    EXPECT_EQ (r.monoOutNames[1], "") << "spaces reach the request as the default name";
    EXPECT_EQ (r.stereoInNames[0], "Band");
    EXPECT_EQ (r.stereoOutNames.size(), 5);
    EXPECT_DOUBLE_EQ (r.tempo, 30.0) << "an empty tempo is 0, kept within 30 .. 300";
    EXPECT_TRUE (r.appendAtEnd);
    EXPECT_FALSE (r.keepPads);
    EXPECT_TRUE (r.switchTo);

    // The summary shows the default name, the tempo as typed and spaces as renamed.
    EXPECT_EQ (wizard.summaryRows().front(), std::make_pair (juce::String ("Scene 4"), juce::String ("Empty scene (Master only)")));
    EXPECT_EQ (rowValue (wizard, "Tempo"), "0.0 BPM");
    // The three are "Vocal", the two spaces and " Band ". The summary counts the spaces as a new
    // name although the request trims them to an empty one.
    EXPECT_EQ (rowValue (wizard, "I/O names"), "3 renamed here, the rest default (In 1, In 1-2, Out 1)");
    EXPECT_EQ (rowValue (wizard, "Hardware"), "Card C,  44100 Hz,  buffer 256");
    // The summary repeats 500 as typed, while the request made from the same text further down is
    // held to 300.
    wizard.tempoEditor.setText ("500");
    EXPECT_EQ (rowValue (wizard, "Tempo"), "500.0 BPM");
    // The selection makes the insertion replace "500". Inserted text passes the field's filter:
    // dropping the letters leaves "12.56789", and the limit of six characters cuts it to "12.567".
    wizard.tempoEditor.selectAll();
    wizard.tempoEditor.insertTextAtCaret ("1a2.5x6789");
    EXPECT_EQ (wizard.tempoEditor.getText(), "12.567") << "digits and points only, at most six";
    wizard.tempoEditor.setText ("500");
    EXPECT_DOUBLE_EQ (wizard.makeRequest().tempo, 300.0);

    // Card 1 carries only the source, the name and the placement, whatever the other fields hold.
    choose (1);
    wizard.switchToSwitch.setToggleState (false, juce::dontSendNotification);
    // The fields still hold "Card C", 4005, a tempo of 500 and the pads switch off, yet the
    // request has blank hardware, 0, 120 and true. Placement still comes from the choice made on
    // card 0.
    r = wizard.makeRequest();
    EXPECT_EQ (r.start, NewSceneRequest::copy);
    EXPECT_EQ (r.sourceScene, 1);
    EXPECT_TRUE (r.device.isEmpty() && r.sampleRate.isEmpty() && r.bufferSize.isEmpty());
    EXPECT_EQ (r.masterOutput, 0);
    EXPECT_TRUE (r.monoInNames.isEmpty() && r.stereoInNames.isEmpty());
    EXPECT_DOUBLE_EQ (r.tempo, 120.0);
    EXPECT_TRUE (r.keepPads);
    EXPECT_TRUE (r.appendAtEnd);
    EXPECT_FALSE (r.switchTo);
    const auto rows = wizard.summaryRows();
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].second, "Identical copy of \"Verse\"");
    EXPECT_EQ (rows[1], std::make_pair (juce::String ("Position"), juce::String ("At the end of the list")));

    // Card 2: a built-in template by index, a saved one by name, one that left the list neither.
    choose (2);
    // Built-in ids start at 1 and the request's index at 0, so id 3 gives template 2. The tempo
    // field still reads 500 and counts again on this card, held to 300.
    wizard.sourceBox.setSelectedId (3);
    r = wizard.makeRequest();
    EXPECT_EQ (r.start, NewSceneRequest::fromTemplate);
    EXPECT_EQ (r.builtinTemplate, 2);
    EXPECT_TRUE (r.templateName.isEmpty());
    EXPECT_DOUBLE_EQ (r.tempo, 300.0);
    wizard.sourceBox.setSelectedId (102);
    EXPECT_EQ (wizard.makeRequest().templateName, "Choir");
    EXPECT_EQ (wizard.summaryRows().front().second, "Template \"Choir\"");
    // Removing the name behind the box's back leaves 102 selected with no entry to match. The
    // request then names no template at all instead of reading past the end of the list.
    wizard.info.userTemplates.remove (1);
    r = wizard.makeRequest();
    EXPECT_EQ (r.builtinTemplate, -1);
    EXPECT_TRUE (r.templateName.isEmpty());
}

TEST_F (NewSceneWizardFixture, theSummaryIsInTheInterfaceLanguage)
{
    // Each card's summary, labels and values, as a wizard built in Indonesian shows them.
    uiLanguage.store (1);
    NewSceneWizard indonesian { sampleInfo (nullptr), nullptr };
    juce::StringArray labels;
    for (int card : { 0, 1, 2 })
    {
        indonesian.cards.choose (card);
        for (const auto& [label, value] : indonesian.summaryRows())
            labels.addIfNotAlreadyThere (label);
    }
    uiLanguage.store (0);
    for (const char* label : { "Posisi", "Hardware", "Nama I/O", "Tempo" })
        EXPECT_TRUE (labels.contains (label)) << label << " in " << labels.joinIntoString (", ");
    // "Hardware" and "Tempo" read the same in both languages, so only these two labels can show
    // that English text was left in.
    for (const char* english : { "Position", "I/O names" })
        EXPECT_FALSE (labels.contains (english)) << english;
}

TEST_F (NewSceneWizardFixture, pageGeometryAndTheNameWarning)
{
    // Three boxes of 184 with two gaps of 12 fill the 576 pixels from x = 220. That column ends at
    // 796, as does the Create button: 700 + 96.
    EXPECT_EQ (wizard.rateBox.getBounds(), juce::Rectangle<int> (220, 262, 184, 26));
    EXPECT_EQ (wizard.bufferBox.getX(), 220 + 184 + 12);
    EXPECT_EQ (wizard.masterBox.getX(), 220 + 2 * 184 + 24);
    EXPECT_EQ (wizard.identicalCopyBox(), juce::Rectangle<int> (220, 206, 576, 264));
    EXPECT_EQ (wizard.getPreviewArea(), juce::Rectangle<int> (220, 594, 576, 104));
    EXPECT_EQ (wizard.createButton.getBounds(), juce::Rectangle<int> (700, 748, 96, 34));
    EXPECT_EQ (wizard.ioRows.getWidth(), 566) << "the view's width less its scroll bar";
    EXPECT_EQ (wizard.ioRows.getHeight(), 10 * 30 + 6) << "ten mono outputs";

    // The strip where the warning is drawn. The check below asks for more than 20 coloured pixels,
    // not an exact number, since text rendering differs between machines.
    const juce::Rectangle<int> warning (330, 74, 320, 16);
    EXPECT_EQ (warningPixels (wizard, warning), 0);
    wizard.nameEditor.setText ("verse");
    EXPECT_EQ (warningPixels (wizard, warning), 0) << "letter case counts";
    // The name is trimmed before it is compared, so the outer spaces do not hide the clash with
    // "Verse".
    wizard.nameEditor.setText (" Verse ");
    EXPECT_GT (warningPixels (wizard, warning), 20);
    EXPECT_EQ (wizard.makeRequest().name, "Verse") << "a name in use still creates";
}

TEST (NewSceneWizard, returnInANameFieldCreatesAfterTheDialogAndEscapeInAPortFieldNeverCallsBack)
{
    int calls = 0;
    NewSceneRequest received;
    auto open = [&]
    {
        auto wizard = std::make_unique<NewSceneWizard> (sampleInfo(), [&] (const NewSceneRequest& r)
                                                        {
            ++calls;
            received = r; });
        // Taken before the move, since launch receives ownership. The pointer turns null when the
        // page is deleted, which is how the tests see the dialog close.
        juce::Component::SafePointer<NewSceneWizard> pointer (wizard.get());
        WizardFrame::launch (std::move (wizard), "New Scene", nullptr);
        testkit::pumpFor (20);
        return pointer;
    };

    auto escaped = open();
    ASSERT_NE (escaped, nullptr);
    auto& field = *escaped->ioRows.monoOutRows[0];
    field.setText ("Main");
    field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return escaped == nullptr; },
                                     10000));
    // The extra pumping gives a late callback time to arrive; without it, a count of 0 would prove
    // little.
    testkit::pumpFor (30);
    EXPECT_EQ (calls, 0);

    auto created = open();
    ASSERT_NE (created, nullptr);
    // The frame hands the focus on once its dialog window is up, which a loaded machine shows late.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return created != nullptr && created->nameEditor.hasKeyboardFocus (false); },
                                     10000))
        << "the name field takes the focus";
    ASSERT_NE (created, nullptr);
    created->nameEditor.setText ("Encore");
    created->nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Return only starts the closing. The callback comes later from the message loop, and by then
    // the page is gone, so the request must not depend on the page still existing.
    EXPECT_EQ (calls, 0);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return calls == 1; },
                                     10000));
    EXPECT_EQ (created, nullptr);
    EXPECT_EQ (received.name, "Encore");
}

TEST (NewSceneWizard, theFirstFieldTakesTheFocusWhenTheDialogWindowGainsItLate)
{
    // A window mapped after the page's first try gains the focus itself, with nothing inside it
    // focused: the name field then takes it over.
    auto wizard = std::make_unique<NewSceneWizard> (sampleInfo(), [] (const NewSceneRequest&) {});
    juce::Component::SafePointer<NewSceneWizard> page (wizard.get());
    WizardFrame::launch (std::move (wizard), "New Scene", nullptr);
    ASSERT_TRUE (testkit::pumpUntil ([&]
                                     { return page != nullptr && page->nameEditor.hasKeyboardFocus (false); },
                                     10000));
    juce::Component::SafePointer<juce::Component> window (page->getTopLevelComponent());
    // Makes sure the page really sits inside another window; otherwise the focus grab below would
    // go to the page itself.
    ASSERT_NE (window.getComponent(), page.getComponent());
    window->grabKeyboardFocus();
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return page != nullptr && page->nameEditor.hasKeyboardFocus (false); },
                                     10000))
        << "the name field takes the focus back from its window";
    // The dialog is closed and waited for here, so that its window does not stay open and hold the
    // focus during later tests.
    if (page != nullptr)
        WizardFrame::endEnclosingDialog (*page);
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return window == nullptr; },
                                     10000));
}
