/*
 * Drives a strip's name editor, colour call-out and icon picker with synthetic mouse, key and
 * focus events, then checks the name, colour and icon that reach the channel. The fixture puts
 * three strips in a parent on the desktop, since the tests need a window peer and screen
 * coordinates. Editors and popups close on later turns of the message loop, so the tests pump
 * messages before they look at the result. Selecting two of the three strips shows how far a
 * change spreads, and deleting one with its popup open shows what a late change still reaches.
 */
#include "tests/support/MessagePump.h"
#include "tests/support/StripControls.h"
#include "tests/support/TempDataFolder.h"
#include "tests/ui/controls/ControlEvents.h"
#include "tests/ui/strip/StripFixture.h"
#include "ui/controls/GlassPopup.h"
#include "ui/controls/IconPicker.h"
#include "ui/look/ChannelIcons.h"
#include "ui/strip/StripInternals.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
// Owns the parent and borrows the strips from StripFixture, so TearDown first ends what is still
// modal and then hands over to the base.
struct EditorsTest : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        placeRowOfThree (parent, row, RowPlacement::onDesktop);
    }

    void TearDown() override
    {
        // exitModalState takes a component off the modal list at once, so the loop moves on to the
        // next one and ends when none is left.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        // The closing work of those components is posted, not done in the loop. It runs here while
        // the strips' fixture is still whole.
        testkit::pumpFor (30);
        StripFixture::TearDown();
    }

    /** Types into the open name editor and presses a key; the editor reports keys on a later turn. */
    void typeName (ChannelStrip& s, const juce::String& text, int keyCode)
    {
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_NE (StripInternals::of (s).editors.nameEditor, nullptr);
        StripInternals::of (s).editors.nameEditor->setText (text, juce::dontSendNotification);
        StripInternals::of (s).editors.nameEditor->keyPressed (juce::KeyPress (keyCode));
        // The wait gives up after a time limit, so the expectation below repeats the condition to
        // report an editor that stayed open.
        testkit::pumpUntil ([&]
                            { return StripInternals::of (s).editors.nameEditor == nullptr; });
        EXPECT_EQ (StripInternals::of (s).editors.nameEditor, nullptr);
    }

    // Returns the colour selector that is a direct child of the strip's open call-out, or null
    // when no box is open or it holds none.
    static juce::ColourSelector* selectorOf (ChannelStrip& s)
    {
        auto* box = StripInternals::of (s).editors.colourCallOut.box.getComponent();
        if (box == nullptr)
            return nullptr;
        for (auto* child : box->getChildren())
            if (auto* selector = dynamic_cast<juce::ColourSelector*> (child))
                return selector;
        return nullptr;
    }

    juce::Component parent;
    // Borrowed pointers. row[2] is the last element of strips, so a test that pops strips must
    // also clear this entry.
    std::array<ChannelStrip*, 3> row {};
};
} // namespace

TEST_F (EditorsTest, theNameEditorOpensOnceAndKeepsTheNameUnlessANewOneIsConfirmed)
{
    auto& s = *row[0];
    s.setChannelName ("Vocal");
    StripInternals::of (s).editors.showNameEditor();
    ASSERT_NE (StripInternals::of (s).editors.nameEditor, nullptr);
    // Kept to compare identities: a second showNameEditor must leave this same object in place,
    // not replace it with a new one.
    auto* first = StripInternals::of (s).editors.nameEditor.get();
    EXPECT_EQ (first->getText(), "Vocal");
    EXPECT_EQ (first->getBounds(), StripInternals::of (s).bands.nameArea.reduced (2));
    EXPECT_EQ (first->getTitle(), "Rename Vocal");
    EXPECT_FALSE (StripInternals::of (s).identity.nameProxy->isVisible());
    StripInternals::of (s).editors.showNameEditor(); // no second editor
    EXPECT_EQ (StripInternals::of (s).editors.nameEditor.get(), first);

    // What is typed, the key that ends the editing, and the name the channel must have afterwards.
    struct Case
    {
        const char* typed;
        int keyCode;
        const char* name;
    };
    // Escape drops "Lead". Return on three blanks leaves nothing after trimming, so "Vocal" stays.
    // Return on "  Lead Vox " stores "Lead Vox" without the outer blanks.
    for (const auto& c : { Case { "Lead", juce::KeyPress::escapeKey, "Vocal" }, Case { "   ", juce::KeyPress::returnKey, "Vocal" },
                           Case { "  Lead Vox ", juce::KeyPress::returnKey, "Lead Vox" } })
    {
        // The first case uses the editor opened above. typeName closes it, so the later cases open
        // their own.
        if (StripInternals::of (s).editors.nameEditor == nullptr)
            StripInternals::of (s).editors.showNameEditor();
        typeName (s, c.typed, c.keyCode);
        EXPECT_EQ (s.channel().identity().name, c.name) << '"' << c.typed << '"';
        EXPECT_TRUE (StripInternals::of (s).identity.nameProxy->isVisible());
    }
}

TEST_F (EditorsTest, renameChosenWithTheMouseKeepsTheFocusWhenTheWindowGetsItBackFromTheMenu)
{
    // A press in the menu took the window's focus while the fader held it; the menu's closing
    // gives it back only after the editor opened, and the editor got no keys.
    auto& s = *row[1];
    // The window must really hold the focus first, otherwise the fader could not take it and the
    // loss below would have nothing to remember.
    parent.toFront (true);
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return parent.getPeer()->isFocused(); }));
    StripControls::fader (s).setWantsKeyboardFocus (true);
    StripControls::fader (s).grabKeyboardFocus();
    ASSERT_TRUE (StripControls::fader (s).hasKeyboardFocus (false));
    // Stands in for the menu taking the focus. The peer remembers the fader as the last focused
    // component and offers the focus to it again on the next gain.
    parent.getPeer()->handleFocusLoss();

    StripInternals::of (s).stripMenu.handleStripMenuResult (StripContextMenu::StripMenuIds::rename);
    // The rename opens its editor on a later turn, so the focus gain has to wait until the editor
    // exists. Sent earlier, it would miss the order being tested.
    ASSERT_TRUE (testkit::pumpUntil ([&s]
                                     { return StripInternals::of (s).editors.nameEditor != nullptr; }));
    parent.getPeer()->handleFocusGain();
    // The focus settles through posted focus changes: late on a loaded machine.
    testkit::pumpUntil ([&s]
                        { return StripInternals::of (s).editors.nameEditor == nullptr || StripInternals::of (s).editors.nameEditor->hasKeyboardFocus (false); },
                        3000);
    // A focus change still in the queue could take the focus away again or close the editor, so
    // both are checked after a further 50 ms.
    testkit::pumpFor (50);
    ASSERT_NE (StripInternals::of (s).editors.nameEditor, nullptr);
    EXPECT_TRUE (StripInternals::of (s).editors.nameEditor->hasKeyboardFocus (false));
}

TEST_F (EditorsTest, theColourCallOutPointsAtTheStripBottomAndAppliesToTheSelection)
{
    auto& s = *row[0];
    // At 20 px the strip is lower than the 24 px band used below, so the call-out points at the
    // whole strip.
    s.setSize (100, 20);
    EXPECT_EQ (StripInternals::of (s).identity.colourCallOutArea(), s.getScreenBounds());
    s.setSize (100, 800);
    // With a height of 800 the target is the band from 776 to 800 in the strip, across its full
    // width.
    EXPECT_EQ (StripInternals::of (s).identity.colourCallOutArea(), s.getScreenBounds().withTop (s.getScreenBounds().getBottom() - 24));

    for (auto* strip : { row[0], row[1] })
        strip->setSelected (true);
    StripInternals::of (s).editors.showColourPicker();
    auto* selector = selectorOf (s);
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getName(), "Channel Colour");
    // Red, green and blue only: a channel colour has no alpha to choose.
    int sliders = 0;
    // Hidden sliders are left out of the count. An alpha slider on show would make it four.
    for (auto* child : selector->getChildren())
        sliders += dynamic_cast<juce::Slider*> (child) != nullptr && child->isVisible() ? 1 : 0;
    EXPECT_EQ (sliders, 3);
    EXPECT_EQ (selector->getCurrentColour().getARGB(), s.channel().identity().colour);
    // The colour is set silently and the change message then sent synchronously, so the listeners
    // have run by the next line and no pumping is needed.
    selector->setCurrentColour (juce::Colour (0xff3080c0), juce::dontSendNotification);
    selector->sendSynchronousChangeMessage();
    EXPECT_EQ (row[0]->channel().identity().colour, 0xff3080c0u);
    EXPECT_EQ (row[1]->channel().identity().colour, 0xff3080c0u);
    EXPECT_NE (row[2]->channel().identity().colour, 0xff3080c0u);

    // An unselected strip while others are selected: only itself.
    StripInternals::of (*row[2]).editors.showColourPicker();
    auto* other = selectorOf (*row[2]);
    ASSERT_NE (other, nullptr);
    other->setCurrentColour (juce::Colour (0xff20a040), juce::dontSendNotification);
    other->sendSynchronousChangeMessage();
    EXPECT_EQ (row[2]->channel().identity().colour, 0xff20a040u);
    // The first strip keeps the earlier colour although it is still selected: a change made from
    // outside the selection does not spread into it.
    EXPECT_EQ (row[0]->channel().identity().colour, 0xff3080c0u);
}

TEST_F (EditorsTest, aStripDeletedWithItsCallOutOpenIsNeverWritten)
{
    auto* s = row[2];
    StripInternals::of (*s).editors.showColourPicker();
    // Safe pointers turn null when their component is deleted, which lets the test tell a live box
    // from a dismissed one after the strip has gone.
    juce::Component::SafePointer<juce::ColourSelector> selector (selectorOf (*s));
    juce::Component::SafePointer<juce::CallOutBox> box (StripInternals::of (*s).editors.colourCallOut.box.getComponent());
    ASSERT_NE (selector.getComponent(), nullptr);

    strips.pop_back(); // scene recall, undo or the web remote removes the strip
    row[2] = nullptr;

    // The box is still there until its dismissal runs; a change now touches no freed strip.
    ASSERT_NE (selector.getComponent(), nullptr);
    selector->setCurrentColour (juce::Colours::red, juce::dontSendNotification);
    selector->sendSynchronousChangeMessage();
    // Waits for the posted dismissal, so the box does not outlive the test.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return box.getComponent() == nullptr; }));
}

namespace
{
/** The icon picker a strip opened, or null. */
IconPicker* openPicker()
{
    // There is one current popup for the whole program, so this finds the picker opened last,
    // whichever strip opened it.
    auto* popup = GlassPopup::current();
    return popup != nullptr ? dynamic_cast<IconPicker*> (popup->getContent()) : nullptr;
}
} // namespace

TEST_F (EditorsTest, anIconPickedOnOneOfSeveralSelectedStripsGoesToAllOfThem)
{
    testkit::TempDataFolder folder; // the picker keeps its recent icons in a file
    // Closed once the temporary folder is in place and again at the end while that folder still
    // exists, so the shared settings file is not held open across the change of folder.
    IconPicker::closeSettingsFile();

    auto& s = *row[0];
    StripInternals::of (s).identity.setIcon (12);
    for (auto* strip : { row[0], row[1] })
        strip->setSelected (true);
    StripInternals::of (s).editors.showIconPicker();
    auto* picker = openPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getCurrentIcon(), 12);
    EXPECT_EQ (picker->getTitle(), "Channel icon");
    EXPECT_EQ (picker->getSearch().getJustificationType(), juce::Justification (juce::Justification::centred));
    // Beside the icon on the screen (below it, centred and kept on the display).
    const auto icon = s.localAreaToGlobal (s.iconArea);
    // An empty icon area would leave the placement check below with no real anchor.
    EXPECT_FALSE (icon.isEmpty());
    auto* popup = GlassPopup::current();
    EXPECT_EQ (popup->getBounds(), GlassPopup::placeBeside ({ popup->getWidth(), popup->getHeight() }, icon,
                                                            GlassPopup::userAreaFor (icon.getCentre())));

    // The picker's preview shows on the strip until it closes.
    picker->setPreviewIcon (30);
    EXPECT_EQ (s.iconPreviewId, 30);
    picker->pickIcon (40);
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return GlassPopup::current() == nullptr; }));
    // -1 means no preview. The picked icon 40 is stored separately in the icon id, so clearing the
    // preview does not undo it.
    EXPECT_EQ (s.iconPreviewId, -1);
    EXPECT_EQ (row[0]->iconId(), 40);
    EXPECT_EQ (row[1]->iconId(), 40);
    EXPECT_NE (row[2]->iconId(), 40);

    // An unselected strip while others are selected: only itself.
    StripInternals::of (*row[2]).editors.showIconPicker();
    ASSERT_NE (openPicker(), nullptr);
    openPicker()->pickIcon (41);
    // Read without pumping: the pick writes the icon at once, and just the popup's closing comes
    // later.
    EXPECT_EQ (row[2]->iconId(), 41);
    EXPECT_EQ (row[0]->iconId(), 40);

    // A strip deleted while its picker is open is never written.
    StripInternals::of (*row[2]).editors.showIconPicker();
    juce::Component::SafePointer<IconPicker> last (openPicker());
    ASSERT_NE (last.getComponent(), nullptr);
    strips.pop_back();
    row[2] = nullptr;
    // Preview and pick each report to the strip by their own route, so both are tried after its
    // deletion.
    last->setPreviewIcon (50);
    last->pickIcon (50);
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return GlassPopup::current() == nullptr; }));
    IconPicker::closeSettingsFile();
}

TEST_F (EditorsTest, aDefaultNameFollowsTheIconAndAChosenOneStays)
{
    auto& s = *row[0];
    // A copy, taken before any icon is set, because the cases below rename the channel.
    const auto defaultName = s.channel().identity().name;
    struct Case
    {
        // The name and icon the channel starts with, the icon then chosen, the icon expected, and
        // whether the name changes to the new icon's.
        juce::String name;
        int from, to, iconAfter;
        bool follows;
    };
    const Case cases[] = {
        { defaultName, 0, 12, 12, true },
        { channelIconName (12), 12, 30, 30, true }, // the old icon's name was not chosen either
        { "Lead", 12, 30, 30, false },
        { defaultName, 12, 0, 0, false }, // without an icon the default name stays
        { defaultName, 0, 999, 0, false }, // not an icon
    };
    for (const auto& c : cases)
    {
        // Writes the starting icon straight into the model. Going through setIcon could rename the
        // channel before the case begins.
        s.channel().setIdentityField (&ChannelModel::Identity::icon, c.from);
        s.setChannelName (c.name);
        StripInternals::of (s).identity.setIcon (c.to);
        EXPECT_EQ (s.iconId(), c.iconAfter) << c.to;
        // From the default name, 0 -> 12 gives the name of icon 12. "Lead" keeps its name on 12 ->
        // 30 although the icon changes, and 999 leaves both the default name and icon 0.
        EXPECT_EQ (s.channel().identity().name, c.follows ? channelIconName (c.to) : c.name) << c.from << " -> " << c.to;
    }
}

TEST_F (EditorsTest, aClickOnTheIconOpensThePickerADragDoesNotAndADoubleClickOnTheNameRenames)
{
    testkit::TempDataFolder folder;
    IconPicker::closeSettingsFile();
    auto& s = *row[0];
    ASSERT_FALSE (s.iconArea.isEmpty());
    const auto icon = s.iconArea.getCentre().toFloat();
    const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    // Pressed and moved 5 px: a drag, no picker.
    s.mouseDown (controltest::mouseAt (s, icon, leftButton));
    // The offset (3, 4) is exactly 5 px long, the shortest move tested here as a drag.
    s.mouseDrag (controltest::mouseAt (s, icon + juce::Point<float> (3, 4), leftButton));
    EXPECT_TRUE (StripInternals::of (s).presses.iconPressDragging);
    s.mouseUp (controltest::mouseAt (s, icon + juce::Point<float> (3, 4), {}));
    EXPECT_FALSE (StripInternals::of (s).presses.iconPressDragging);
    // Gives a picker opened on a later turn the chance to appear before the check that there is
    // none.
    testkit::pumpFor (20);
    EXPECT_EQ (openPicker(), nullptr);

    // A right click opens no picker either; a plain click does.
    s.mouseDown (controltest::mouseAt (s, icon, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    s.mouseUp (controltest::mouseAt (s, icon, {}));
    EXPECT_EQ (openPicker(), nullptr);
    s.mouseDown (controltest::mouseAt (s, icon + juce::Point<float> (2, 2), leftButton));
    s.mouseUp (controltest::mouseAt (s, icon + juce::Point<float> (2, 2), {}));
    EXPECT_NE (openPicker(), nullptr);
    GlassPopup::current()->exitModalState (0);
    // The popup must be gone before the double clicks, or it would still be modal over the strip.
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return GlassPopup::current() == nullptr; }));

    s.mouseDoubleClick (controltest::mouseAt (s, s.iconArea.getCentre().toFloat(), leftButton, 2));
    EXPECT_EQ (StripInternals::of (s).editors.nameEditor, nullptr);
    s.mouseDoubleClick (controltest::mouseAt (s, StripInternals::of (s).bands.nameArea.getCentre().toFloat(), leftButton, 2));
    EXPECT_NE (StripInternals::of (s).editors.nameEditor, nullptr);
    StripInternals::of (s).editors.closeNameEditor (false);
    testkit::pumpFor (20);
    IconPicker::closeSettingsFile();
}

TEST_F (EditorsTest, aLeftDragFromTheNameMovesTheStripOnceItPassesFivePixels)
{
    auto& s = *row[1];
    // The hooks write into one list, so a single comparison covers their order, their number and
    // the screen positions.
    std::vector<juce::String> calls;
    StripInternals::of (s).hooks.onStripDragStart = [&] (ChannelStrip* strip)
    { calls.push_back ("start " + strip->channel().identity().name); };
    StripInternals::of (s).hooks.onStripDragMove = [&] (ChannelStrip*, juce::Point<int> screen)
    { calls.push_back ("move " + screen.toString()); };
    StripInternals::of (s).hooks.onStripDrop = [&] (ChannelStrip*, juce::Point<int> screen)
    { calls.push_back ("drop " + screen.toString()); };
    const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto name = StripInternals::of (s).bands.nameArea.getCentre().toFloat();
    // Rounds before converting, to match the whole-pixel positions the hooks receive.
    auto screenOf = [&] (juce::Point<float> p)
    { return s.localPointToGlobal (p.roundToInt()).toString(); };

    // 4 px is still a click; at 5 px the drag starts and follows the mouse on the screen.
    s.mouseDown (controltest::mouseAt (s, name, leftButton));
    s.mouseDrag (controltest::mouseAt (s, name + juce::Point<float> (0, 4), leftButton));
    EXPECT_TRUE (calls.empty());
    // At 5 px this one event gives both the start and the first move, so the position that crosses
    // the limit is not lost.
    s.mouseDrag (controltest::mouseAt (s, name + juce::Point<float> (3, 4), leftButton));
    s.mouseDrag (controltest::mouseAt (s, name + juce::Point<float> (40, 4), leftButton));
    s.mouseUp (controltest::mouseAt (s, name + juce::Point<float> (40, 4), {}));
    // One start, a move for each drag event from 5 px on, and a drop at the release point. The 4
    // px event leaves no entry.
    const std::vector<juce::String> expected { "start " + s.channel().identity().name, "move " + screenOf (name + juce::Point<float> (3, 4)),
                                               "move " + screenOf (name + juce::Point<float> (40, 4)),
                                               "drop " + screenOf (name + juce::Point<float> (40, 4)) };
    EXPECT_EQ (calls, expected);

    // A right-button drag from the name, a drag from elsewhere and a plain click move nothing.
    calls.clear();
    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    s.mouseDown (controltest::mouseAt (s, name, rightButton));
    s.mouseDrag (controltest::mouseAt (s, name + juce::Point<float> (30, 0), rightButton));
    s.mouseUp (controltest::mouseAt (s, name + juce::Point<float> (30, 0), {}));
    // The fader area lies outside the name, so a 30 px left drag there must not pick the strip up.
    const auto body = StripInternals::of (s).bands.faderArea.getCentre().toFloat();
    s.mouseDown (controltest::mouseAt (s, body, leftButton));
    s.mouseDrag (controltest::mouseAt (s, body + juce::Point<float> (30, 0), leftButton));
    s.mouseUp (controltest::mouseAt (s, body + juce::Point<float> (30, 0), {}));
    s.mouseDown (controltest::mouseAt (s, name, leftButton));
    s.mouseUp (controltest::mouseAt (s, name, {}));
    EXPECT_TRUE (calls.empty());
}
