// The strip menu: its items by the strip's kind, each result reaching its
// action or hook, the selection it acts on, the band Shift+F10 opens it at,
// and the name that follows the icon.

#include "control/KeyCommandTable.h"
#include "tests/mixer/ChannelModelTestAccess.h"
#include "tests/support/MessagePump.h"
#include "tests/support/StripControls.h"
#include "tests/ui/strip/MenuDump.h"
#include "tests/ui/strip/StripFixture.h"
#include "ui/look/ChannelIcons.h"
#include "ui/strip/StripInternals.h"

#include <map>

namespace
{
// Three Audio strips in a row whose parent is not on the desktop; a test that needs screen
// positions puts it there itself. The strips belong to the base fixture, which deletes them in
// TearDown while parent still exists.
struct StripMenu : StripFixture
{
    void SetUp() override
    {
        // The base goes first: it installs the host and resets the selection and view settings
        // before any strip is made.
        StripFixture::SetUp();
        placeRowOfThree (parent, row, RowPlacement::offDesktop);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        // A menu reports its dismissal through the message loop, so the loop runs here while the
        // strips the callbacks may reach still exist.
        testkit::pumpFor (10);
        StripFixture::TearDown();
    }

    /** The ids of the menu's items, in order (sub-menus left out). */
    static std::vector<int> ids (const juce::PopupMenu& menu)
    {
        std::vector<int> list;
        // The iterator stays on the top level, so what is inside a sub-menu is not visited;
        // separators have id 0 and are skipped.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID != 0 && it.getItem().subMenu == nullptr)
                list.push_back (it.getItem().itemID);
        return list;
    }

    // The dumped line of the top-level item with this id, or an empty string when there is none.
    // The "|" in the prefix keeps 1 from matching 14, and the items of a sub-menu are indented, so
    // they do not match.
    static juce::String line (const juce::PopupMenu& menu, int id)
    {
        for (const auto& l : dumpMenu (menu))
            if (l.startsWith (juce::String (id) + "|"))
                return l;
        return {};
    }

    juce::Component parent;
    // Not owning: a test that deletes a strip must clear its entry here.
    std::array<ChannelStrip*, 3> row {};
};
} // namespace

// Builds a small tree by hand: VCA 2 sits in folder 1, and strip a joins VCA 2 later. The links in
// the model and the vcaMaster pointers between strips are set separately, so a change to the tree
// here needs both.
TEST_F (StripMenu, offersTheChannelCommandsAndWhatTheStripHeadsOrFollows)
{
    auto& a = *row[0];
    auto& folder = *row[1];
    auto& vca = *row[2];
    folder.channel().setLink (&ChannelModel::Links::vcaHead, true);
    folder.channel().setLink (&ChannelModel::Links::vcaFolder, true);
    folder.channel().setLink (&ChannelModel::Links::vcaNum, 1);
    vca.channel().setLink (&ChannelModel::Links::vcaHead, true);
    vca.channel().setLink (&ChannelModel::Links::vcaNum, 2);
    vca.channel().setLink (&ChannelModel::Links::vcaOf, 1);
    vca.place.vcaMaster = &folder;

    const auto lines = dumpMenu (StripInternals::of (a).stripMenu.buildStripMenu());
    // The exact head of the menu, in order. Reset All Section Sizes is on because the fixture sets
    // insertSendsSplit to 10, which counts as a changed size, and Paste is off because the
    // clipboard holds no channel.
    const juce::StringArray channelPart { "14|Reset All Section Sizes|on|", "-", "1|Add Channel|on|", "2|Delete|on|",
                                          "7|Duplicate|on|", "3|Copy|on|", "4|Paste|off|", "-", "5|Rename|on|", "6|Color|on|",
                                          "> Channel Strip View" };
    for (int i = 0; i < channelPart.size(); ++i)
        EXPECT_EQ (lines[i], channelPart[i]) << i;
    // The eleven lines above end with the sub-menu's heading, so the next one is the first item
    // inside it.
    EXPECT_EQ (lines[channelPart.size()], "  911|Show All|on|");
    EXPECT_TRUE (lines.contains ("  902|Filter|on|ticked"));
    EXPECT_EQ (lines[lines.size() - 1], "15|Reset Channel|on|");

    // The items that run a command show its key: the user's binding, else the default.
    auto keyOf = [] (const juce::PopupMenu& menu, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem().shortcutKeyDescription;
        return juce::String();
    };
    EXPECT_EQ (keyOf (StripInternals::of (a).stripMenu.buildStripMenu(), 2), "Delete");
    EXPECT_EQ (keyOf (StripInternals::of (a).stripMenu.buildStripMenu(), 4), "Ctrl+V");
    // The key is looked up each time the menu is built, so the override shows in the next menu.
    // The fixture does not reset keyOverrides, so the entry must be erased here or it would stay
    // for later tests.
    KeyCommands::keyOverrides["edit.paste"] = "shift + command + P";
    EXPECT_EQ (keyOf (StripInternals::of (a).stripMenu.buildStripMenu(), 4), "Ctrl+Shift+P");
    KeyCommands::keyOverrides.erase ("edit.paste");

    StripView::insertSendsSplit = 0; // every size at its default
    ChannelClipboard::clipboardHoldsChannel = true;
    EXPECT_EQ (line (StripInternals::of (a).stripMenu.buildStripMenu(), 14), "14|Reset All Section Sizes|off|");
    EXPECT_EQ (line (StripInternals::of (a).stripMenu.buildStripMenu(), 4), "4|Paste|on|");

    // The structure commands by what the strip is.
    using Ids = StripContextMenu::StripMenuIds;
    // Keeps just the items that depend on what the strip is, in menu order: the channel commands,
    // the two resets and the view items from 900 up are left out.
    auto structure = [&] (ChannelStrip& s)
    {
        std::vector<int> found;
        for (auto id : ids (StripInternals::of (s).stripMenu.buildStripMenu()))
            if (id >= Ids::sumToStack && id != Ids::resetSectionSizes && id != Ids::resetChannel && id < 900)
                found.push_back (id);
        return found;
    };
    EXPECT_EQ (structure (a), (std::vector<int> { Ids::sumToStack, Ids::makeFolder, Ids::makeVca }));
    // Folders and VCAs share their ids and differ in the wording: vcaFolder makes it "Folder", a
    // head without it reads "VCA".
    EXPECT_EQ (line (StripInternals::of (folder).stripMenu.buildStripMenu(), Ids::toggleVca), "16|Collapse Folder|on|");
    EXPECT_EQ (line (StripInternals::of (folder).stripMenu.buildStripMenu(), Ids::removeVca), "13|Remove Folder|on|");
    vca.channel().setLink (&ChannelModel::Links::vcaCollapsed, true);
    // The VCA is a head and also a member of folder 1, so it gets the item to leave the folder as
    // well as those to fold and remove itself.
    EXPECT_EQ (structure (vca), (std::vector<int> { Ids::sumToStack, Ids::makeFolder, Ids::makeVca, Ids::leaveFolder, Ids::toggleVca, Ids::removeVca }));
    EXPECT_EQ (line (StripInternals::of (vca).stripMenu.buildStripMenu(), Ids::toggleVca), "16|Expand VCA|on|");
    EXPECT_EQ (line (StripInternals::of (vca).stripMenu.buildStripMenu(), Ids::removeVca), "13|Remove VCA|on|");

    // A member of the plain VCA inside the folder may leave either.
    a.channel().setLink (&ChannelModel::Links::vcaOf, 2);
    a.place.vcaMaster = &vca;
    // The folder is two steps up: a is in VCA 2, which is in folder 1. Item 13 here takes a out of
    // its VCA, while on a head it removes the VCA itself.
    EXPECT_EQ (line (StripInternals::of (a).stripMenu.buildStripMenu(), Ids::leaveFolder), "12|Remove from Folder|on|");
    EXPECT_EQ (line (StripInternals::of (a).stripMenu.buildStripMenu(), Ids::removeVca), "13|Remove from VCA|on|");

    auto& head = make (ChannelStrip::Aux, 4);
    head.channel().setLink (&ChannelModel::Links::stackHead, true);
    head.channel().setLink (&ChannelModel::Links::stackOf, 300);
    EXPECT_EQ (line (StripInternals::of (head).stripMenu.buildStripMenu(), Ids::toggleStack), "9|Collapse Stack|on|");
    EXPECT_EQ (line (StripInternals::of (head).stripMenu.buildStripMenu(), Ids::removeStack), "10|Remove Stack|on|");
    head.channel().setLink (&ChannelModel::Links::stackCollapsed, true);
    EXPECT_EQ (line (StripInternals::of (head).stripMenu.buildStripMenu(), Ids::toggleStack), "9|Expand Stack|on|");

    // A Master joins no stack, folder or VCA.
    EXPECT_TRUE (structure (make (ChannelStrip::Master, 1)).empty());
}

// Results are handed straight to the handler, with no menu on screen, except in the last part,
// which needs an open menu to delete the strip under.
TEST_F (StripMenu, eachResultReachesItsHookOrActionAndAFadedStripDoesNothing)
{
    auto& a = *row[0];
    std::vector<juce::String> calls;
    // Makes a hook that adds its name to calls, so a check sees which hooks ran, in what order and
    // how often.
    auto record = [&calls] (const char* name)
    { return [&calls, name]
      { calls.push_back (name); }; };
    StripInternals::of (a).hooks.onAddChannel = record ("add");
    StripInternals::of (a).hooks.onDeleteChannel = record ("delete");
    StripInternals::of (a).hooks.onDuplicateChannel = record ("duplicate");
    StripInternals::of (a).hooks.onSumSelected = record ("sum");
    StripInternals::of (a).hooks.onToggleStackCollapsed = record ("foldStack");
    StripInternals::of (a).hooks.onDissolveStack = record ("removeStack");
    StripInternals::of (a).hooks.onPutSelectedUnderVca = record ("vca");
    StripInternals::of (a).hooks.onRemoveFromFolderOrVca = record ("leaveFolder");
    StripInternals::of (a).hooks.onRemoveFromVca = record ("removeVca");
    StripInternals::of (a).hooks.onToggleVcaCollapsed = record ("foldVca");
    StripInternals::of (a).hooks.onPutSelectedInFolder = record ("folder");
    const std::map<int, juce::String> hooks { { 1, "add" }, { 2, "delete" }, { 7, "duplicate" }, { 8, "sum" }, { 9, "foldStack" }, { 11, "vca" }, { 12, "leaveFolder" }, { 13, "removeVca" }, { 16, "foldVca" }, { 17, "folder" } };
    for (const auto& [id, hook] : hooks)
    {
        // Emptied before each result, so comparing with a list of one also catches a result that
        // runs a second hook.
        calls.clear();
        StripInternals::of (a).stripMenu.handleStripMenuResult (id);
        EXPECT_EQ (calls, (std::vector<juce::String> { hook })) << id;
    }
    // Remove Stack only on a stack head.
    calls.clear();
    // Result 10 is left out of the table above because it depends on the strip: ignored on a plain
    // one, passed on once stackHead is set.
    StripInternals::of (a).stripMenu.handleStripMenuResult (10);
    EXPECT_TRUE (calls.empty());
    a.channel().setLink (&ChannelModel::Links::stackHead, true);
    StripInternals::of (a).stripMenu.handleStripMenuResult (10);
    EXPECT_EQ (calls, (std::vector<juce::String> { "removeStack" }));

    // The actions inside the strip.
    StripView::sectionSizes[2] = 30;
    StripInternals::of (a).stripMenu.handleStripMenuResult (14);
    EXPECT_EQ (StripView::sectionSizes[2], 0);
    // 902 flips section 2, so sending it twice brings the section back. The shown sections are
    // shared by the whole program, hence the checks on StripView and not on the strip.
    StripInternals::of (a).stripMenu.handleStripMenuResult (902);
    EXPECT_FALSE (StripView::sectionShown[2]);
    StripInternals::of (a).stripMenu.handleStripMenuResult (902);
    EXPECT_TRUE (StripView::sectionShown[2]);
    StripInternals::of (a).stripMenu.handleStripMenuResult (912);
    EXPECT_FALSE (StripView::sectionShown[0]);
    StripInternals::of (a).stripMenu.handleStripMenuResult (911);
    EXPECT_TRUE (StripView::sectionShown[0]);
    StripInternals::of (a).stripMenu.handleStripMenuResult (5);
    EXPECT_EQ (StripInternals::of (a).editors.nameEditor, nullptr) << "opened once the menu has closed";
    // The editor opens from a later message, so the test has to run the loop and wait for it.
    EXPECT_TRUE (testkit::pumpUntil ([&a]
                                     { return StripInternals::of (a).editors.nameEditor != nullptr; }));
    StripInternals::of (a).editors.closeNameEditor (false);

    // A strip deleted while its menu is open: the choice is dropped.
    calls.clear();
    StripInternals::of (a).stripMenu.showStripMenu ({ 10, 10, 20, 20 });
    // The first strip is a itself, so the reference a must not be used from here on. The dismissal
    // and the pump then let the menu's callback run with its strip gone.
    strips.erase (strips.begin());
    row[0] = nullptr;
    juce::PopupMenu::dismissAllActiveMenus();
    testkit::pumpFor (20);
    EXPECT_TRUE (calls.empty());
}

// Reset Channel (15) shows how far a menu choice reaches: each fader starts at -10 and goes to 0
// where the reset arrives.
TEST_F (StripMenu, anUnselectedStripIsSelectedAloneAndASelectedOneKeepsTheSelection)
{
    auto& [a, b, c] = row;
    for (auto* s : row)
        ChannelModelTestAccess::setFader (s->channel().model(), -10.0);
    b->setSelected (true);
    c->setSelected (true);
    // Opening the menu is what changes the selection, before a choice is made: b and c drop out
    // and a becomes the anchor as well.
    StripInternals::of (*a).stripMenu.showStripMenu ({});
    EXPECT_EQ (selected(), (std::vector<ChannelStrip*> { a }));
    EXPECT_EQ (anchor(), a);
    StripInternals::of (*a).stripMenu.handleStripMenuResult (15);
    EXPECT_EQ (StripControls::fader (*a).getValue(), 0.0);
    EXPECT_EQ (StripControls::fader (*b).getValue(), -10.0);
    juce::PopupMenu::dismissAllActiveMenus();

    ChannelModelTestAccess::setFader (b->channel().model(), -10.0);
    ChannelModelTestAccess::setFader (a->channel().model(), -10.0);
    // a is still selected from the first half, so adding b and c makes three. The menu opens on a
    // selected strip this time, and the reset reaches the whole row.
    b->setSelected (true);
    c->setSelected (true);
    StripInternals::of (*a).stripMenu.showStripMenu ({});
    EXPECT_EQ (selected().size(), 3u);
    StripInternals::of (*a).stripMenu.handleStripMenuResult (15);
    for (auto* s : row)
        EXPECT_EQ (StripControls::fader (*s).getValue(), 0.0);
}

// The band is the lowest 24 pixels of the strip, or the whole strip when it is lower than that:
// 800 high gives a top of 776, and 18 high gives 0 to 18.
TEST_F (StripMenu, shiftF10OpensTheMenuAtTheStripsBottomBand)
{
    struct Case
    {
        int height;
        juce::Rectangle<int> band;
    };
    // The row's parent sits at the origin; the first strip is 100 wide.
    for (const auto& c : { Case { 18, { 0, 0, 100, 18 } }, Case { 800, { 0, 776, 100, 24 } } })
    {
        auto& s = *row[0];
        s.setSize (100, c.height);
        // Emptied so that an area left by the case before cannot pass for this one, and so that
        // the two keys that must not open the menu can be seen to leave it empty.
        StripInternals::of (s).stripMenu.lastStripMenuArea = {};
        EXPECT_FALSE (StripInternals::of (s).stripMenu.keyPressed (juce::KeyPress (juce::KeyPress::F10Key), nullptr));
        EXPECT_FALSE (StripInternals::of (s).stripMenu.keyPressed (juce::KeyPress ('m', juce::ModifierKeys::shiftModifier, 'M'), nullptr));
        EXPECT_TRUE (StripInternals::of (s).stripMenu.lastStripMenuArea.isEmpty());
        EXPECT_TRUE (StripInternals::of (s).stripMenu.keyPressed (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0), nullptr));
        EXPECT_EQ (StripInternals::of (s).stripMenu.lastStripMenuArea, c.band) << c.height;
        juce::PopupMenu::dismissAllActiveMenus();
        testkit::pumpFor (10);
    }
    // The screen reader's show-menu action uses the same band.
    auto handler = row[1]->createAccessibilityHandler();
    // A handler made directly lets the action run without a screen reader. The second strip starts
    // at x = 100, and so does its band: the area is not relative to the strip.
    handler->getActions().invoke (juce::AccessibilityActionType::showMenu);
    EXPECT_EQ (StripInternals::of (*row[1]).stripMenu.lastStripMenuArea, (juce::Rectangle<int> { 100, 776, 100, 24 }));
}

// A name counts as automatic while it equals the default or the name of the icon being replaced.
// Kick to snare renames a strip that bears the kick's name, but "Drum 1" stays through any change
// of icon.
TEST_F (StripMenu, aNameFollowsTheIconWhileItIsNotChosen)
{
    auto& s = *row[0];
    const auto d = s.channel().identity().name;
    const auto kick = 1, snare = 2, cymbal = 3;
    struct Case
    {
        juce::String nameBefore;
        int from, to;
        juce::String nameAfter;
    };
    const Case cases[] = {
        { d, 0, kick, channelIconName (kick) },
        { channelIconName (kick), kick, snare, channelIconName (snare) },
        { "Drum 1", snare, cymbal, "Drum 1" },
        { channelIconName (kick), kick, 0, d }, // the icon goes: the default name comes back
        { d, 0, 0, d },
        { "Drum 1", kick, 0, "Drum 1" },
        { d, 0, 999, d }, // not an icon: none
    };
    for (const auto& c : cases)
    {
        // The starting icon is written to the model directly, so that setIcon below is the one
        // step that applies the naming rule. The name is set after it, to give each case its exact
        // start.
        s.channel().setIdentityField (&ChannelModel::Identity::icon, c.from);
        s.setChannelName (c.nameBefore);
        StripIdentity::setIcon (&s, c.to);
        EXPECT_EQ (s.iconId(), c.to == 999 ? 0 : c.to) << c.from << " -> " << c.to;
        EXPECT_EQ (s.channel().identity().name, c.nameAfter) << c.from << " -> " << c.to;
    }
    s.setChannelName (d);
    StripIdentity::setIcon (&s, snare);
    // The title that assistive technology reads must follow the automatic name too, not just the
    // name in the model.
    EXPECT_EQ (StripInternals::of (s).identity.nameProxy->getTitle(), channelIconName (snare) + " channel name");
    StripIdentity::setIcon (nullptr, kick); // ignored

    // An icon pasted on one of two selected strips reaches both, and their automatic names follow.
    auto& b = *row[1];
    auto& c = *row[2];
    StripInternals::of (s).identity.setIcon (cymbal);
    // Result 1 copies this strip's icon and result 2, further down, pastes it. The strip copied
    // from is not in the selection, so the paste reaches b and c through their own link.
    StripInternals::of (s).areaMenus.handleIconMenuResult (1);
    b.setSelected (true);
    c.setSelected (true);
    // Both strips are selected, yet this names c alone: had b become "Overheads" too, its name
    // would not follow the pasted icon below.
    c.setChannelName ("Overheads");
    StripInternals::of (b).areaMenus.handleIconMenuResult (2);
    EXPECT_EQ (b.iconId(), cymbal);
    EXPECT_EQ (c.iconId(), cymbal);
    EXPECT_EQ (b.channel().identity().name, channelIconName (cymbal));
    EXPECT_EQ (c.channel().identity().name, "Overheads");
}

// The points are screen positions, so the row has to be on the desktop, and the parent's own
// position is added in case the window is not at the origin.
TEST_F (StripMenu, theStripUnderAPointIsAnotherShowingStripBesideThisOne)
{
    parent.addToDesktop (0);
    parent.setVisible (true);
    const auto origin = parent.getScreenPosition();
    auto& [a, b, c] = row;
    EXPECT_EQ (a->stripUnderMouse (origin + juce::Point<int> { 150, 100 }), b);
    EXPECT_EQ (a->stripUnderMouse (origin + juce::Point<int> { 50, 100 }), nullptr); // itself
    // The row is 300 wide, so 350 lies beyond the last strip.
    EXPECT_EQ (a->stripUnderMouse (origin + juce::Point<int> { 350, 100 }), nullptr);
    // 250 falls inside c, which would be the answer if it were showing.
    c->setVisible (false);
    EXPECT_EQ (a->stripUnderMouse (origin + juce::Point<int> { 250, 100 }), nullptr);
}
