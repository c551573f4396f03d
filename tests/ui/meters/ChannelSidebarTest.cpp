// The Channels list over strips owned by the test, with a host that acts on
// them as the main window does (hidden flag and visibility, the selection) and
// keeps the two texts the list stores.

#include "ui/meters/ChannelSidebar.h"
#include "mixer/MixerModel.h"
#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/strip/ChannelGroups.h"
#include "ui/strip/ChannelStrip.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using ChannelSidebarUi::Panel;

// Owns what the panel works on: add() puts strips into owned and mixerModel, open() builds a panel
// over host(), and the host's functions write back into this fixture. Tests act on the panel
// directly, then read the strips, the recorded calls, the stored texts and the spoken messages.
struct Sidebar : ::testing::Test
{
    void SetUp() override
    {
        // Both setters return what was installed before, which TearDown puts back. Until then
        // announcements land in sink, where said() reads them.
        previousSink = A11y::setSink (&sink);
        previousQuery = A11y::setForegroundQuery (nullptr);
    }
    void TearDown() override
    {
        // The order matters: menus and the panel go first because they refer to strips, then the
        // selection and its anchor are cleared while the strips still exist, then the strips go.
        // The accessibility sink is restored last, so anything announced on the way still reaches
        // the recording one.
        juce::PopupMenu::dismissAllActiveMenus();
        panel.reset();
        StripSelection::clearSelection (mixerModel);
        mixerModel.selection().clearAnchor();
        owned.clear();
        A11y::setForegroundQuery (previousQuery);
        A11y::setSink (previousSink);
    }

    // The index is the strip's place in the whole list, not within its type: the first strip gets
    // 1, and an Aux added third gets 3. The returned reference holds until remove() deletes the
    // strip, since the vector moves pointers and not strips.
    ChannelStrip& add (const juce::String& name, int type = ChannelStrip::Audio, bool hidden = false)
    {
        auto& s = *owned.emplace_back (std::make_unique<ChannelStrip> ((ChannelStrip::ChannelType) type, (int) owned.size() + 1));
        mixerModel.append (s.channelHolder);
        // The lookup finds a strip from its channel by address and searches owned at the time of
        // the call, so it answers null for a channel whose strip has been erased.
        s.place.joinMixer (mixerModel, [this] (const Channel& channel) -> ChannelStrip*
                           {
            for (auto& strip : owned)
                if (&strip->channel() == &channel)
                    return strip.get();
            return nullptr; });
        s.setChannelName (name);
        // The hidden flag and the component's visibility are set together, as setShown in host()
        // does, so the two never start out of step.
        s.channel().setIdentityField (&ChannelModel::Identity::hidden, hidden);
        s.setVisible (! hidden);
        return s;
    }

    /** Audio, Audio (hidden), Aux, Audio, Master. */
    void addMixer()
    {
        add ("KICK");
        add ("SNARE", ChannelStrip::Audio, true);
        add ("REVERB", ChannelStrip::Aux);
        add ("LEAD VOCAL");
        add ("MASTER", ChannelStrip::Master);
    }

    // Deletes the first strip of that name and tells the panel nothing, which is how tests get
    // stale rows. An unknown name changes nothing.
    void remove (const juce::String& name)
    {
        for (auto it = owned.begin(); it != owned.end(); ++it)
            if ((*it)->channel().identity().name == name)
            {
                // The channel leaves the model while its strip still exists. The erase then
                // invalidates the iterator, hence the immediate return.
                mixerModel.remove ((*it)->channel());
                owned.erase (it);
                return;
            }
    }

    // The functions capture this fixture, so a panel made with them must go before the fixture
    // does.
    ChannelSidebarUi::Host host()
    {
        ChannelSidebarUi::Host h;
        // The list is built anew from owned at each call, so a deleted strip is not in it.
        h.getChannels = [this]
        {
            std::vector<ChannelStrip*> list;
            for (auto& s : owned)
                list.push_back (s.get());
            return list;
        };
        h.setShown = [this] (const std::vector<ChannelStrip*>& list, bool shown)
        {
            for (auto* s : list)
            {
                s->channel().setIdentityField (&ChannelModel::Identity::hidden, ! shown);
                s->setVisible (shown);
            }
            // One entry is recorded per call, whatever the number of strips, so tests can tell one
            // call for many strips from many calls.
            shownCalls.push_back (list);
        };
        // The old selection is cleared first, so the strip ends up selected alone, and it becomes
        // the anchor from which a later Shift click measures its range. singleSelects counts this
        // path and not selectChannels.
        h.selectChannel = [this] (ChannelStrip* s)
        {
            StripSelection::clearSelection (mixerModel);
            s->setSelected (true);
            StripSelection::setAnchor (*s);
            ++singleSelects;
        };
        h.selectChannels = [this] (const std::vector<ChannelStrip*>& list, ChannelStrip* focus)
        {
            StripSelection::clearSelection (mixerModel);
            for (auto* s : list)
                s->setSelected (true);
            // With a null focus no new anchor is set here.
            if (focus != nullptr)
                StripSelection::setAnchor (*focus);
        };
        h.loadCollapsed = [this]
        { return collapsedText; };
        h.saveCollapsed = [this] (const juce::String& t)
        { collapsedText = t; };
        h.loadSizes = [this]
        { return sizesText; };
        h.saveSizes = [this] (const juce::String& t)
        {
            // The counter shows whether a write took place even when the text written equals the
            // old one.
            sizesText = t;
            ++sizeWrites;
        };
        return h;
    }

    // Builds a new panel and destroys the one before it, so a reference from an earlier open()
    // dangles. collapsedText and sizesText must be set beforehand for the panel to start from
    // them.
    Panel& open (int w = 260, int h = 560)
    {
        panel = std::make_unique<Panel> (host());
        panel->setSize (w, h);
        return *panel;
    }

    // The last announcement, or an empty string when there has been none.
    juce::String said() const { return sink.entries.empty() ? juce::String() : sink.entries.back().text; }

    /** Each row as "#HEADER count" or the channel's name; "stale" for a row whose strip went. */
    std::vector<juce::String> rows() const
    {
        std::vector<juce::String> out;
        for (const auto& r : panel->rowItems)
            out.push_back (r.strip != nullptr ? r.strip->channel().identity().name : r.header.isNotEmpty() ? "#" + r.header + " " + juce::String (r.count)
                                                                                                           : juce::String ("stale"));
        return out;
    }

    // Makes a single click on a row, in the middle of nowhere special or on its eye: x is 40, or
    // 10 px from the right edge, and y is 10 px into the row. Row 3 gives 3 * rowHeight + 10,
    // which fits a list that is not scrolled. Press and current position are the same, so the
    // event alone carries no drag distance.
    juce::MouseEvent listEvent (int row, bool eye, juce::ModifierKeys mods = {})
    {
        const juce::Point<float> at ((float) (eye ? panel->list.getWidth() - 10 : 40), (float) (row * Panel::rowHeight + 10));
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &panel->list, &panel->list,
                 juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false };
    }

    // The image starts fully transparent, so a pixel with alpha 0 is one the row did not paint.
    juce::Image paintRow (int row, int width = 200)
    {
        juce::Image image (juce::Image::ARGB, width, Panel::rowHeight, true);
        juce::Graphics g (image);
        panel->paintListBoxItem (row, g, width, Panel::rowHeight, false);
        return image;
    }

    // Delivers queued messages for about ms milliseconds. Text changes, triggered clicks and
    // queued refreshes take effect only once the loop has run.
    static void runMessages (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
    A11y::ForegroundQuery previousQuery = nullptr;
    /** The mixer model the strips' channels are in (their groups are its). */
    MixerModel mixerModel;
    // Members are destroyed in reverse order, so the panel goes before the strips and the strips
    // before mixerModel.
    std::vector<std::unique_ptr<ChannelStrip>> owned;
    std::unique_ptr<Panel> panel;
    // These are raw pointers, so after a remove() the lists may be counted but their strips not
    // used.
    std::vector<std::vector<ChannelStrip*>> shownCalls;
    juce::String collapsedText, sizesText;
    int sizeWrites = 0, singleSelects = 0;
};

TEST_F (Sidebar, rowsFollowTheMixerUnderOneHeaderPerRunOfAType)
{
    // Positions in owned are fixed by this order: 0 KICK, 1 SNARE, 2 REVERB, 3 LEAD VOCAL, 4
    // MASTER. DRUMS and VCA 1 follow as 5 and 6.
    addMixer();
    // The heads of a folder and of a VCA are Aux channels: they stand under a heading of their
    // own, not a second "Aux" one.
    auto& head = add ("DRUMS", ChannelStrip::Aux);
    head.channel().setLink (&ChannelModel::Links::vcaHead, true);
    head.channel().setLink (&ChannelModel::Links::vcaFolder, true);
    add ("VCA 1", ChannelStrip::Aux).channel().setLink (&ChannelModel::Links::vcaHead, true);
    // KICK is put under DRUMS, which is where "in folder DRUMS" in its row name comes from further
    // down.
    owned[0]->place.vcaMaster = &head;
    auto& p = open();

    // REVERB splits the audio channels into two runs, so AUDIO appears twice with its own count
    // each time: 2, then 1. The hidden SNARE keeps its row and is counted.
    const std::vector<juce::String> expected { "#AUDIO 2", "KICK", "SNARE", "#AUX 1", "REVERB", "#AUDIO 1", "LEAD VOCAL", "#MASTER 1", "MASTER", "#VCA 2", "DRUMS", "VCA 1" };
    EXPECT_EQ (rows(), expected);
    // Seven channels with SNARE hidden give 6 of 7; heading rows do not count.
    EXPECT_EQ (p.countLabel.getText(), "6 of 7 shown");
    {
        // The heading's menu shows and hides the VCAs, and no Aux channel with them.
        std::vector<juce::Component::SafePointer<ChannelStrip>> targets;
        std::vector<int> groupIds;
        const auto menu = p.buildTypeMenu (*owned.back(), targets, groupIds);
        juce::PopupMenu::MenuItemIterator it (menu);
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().text, "Show all VCA");
        // Result 2 hides the type and result 1 shows it again.
        p.applyTypeMenuResult (2, "VCA", targets, groupIds);
        EXPECT_TRUE (head.channel().identity().hidden && owned.back()->channel().identity().hidden);
        EXPECT_FALSE (owned[2]->channel().identity().hidden) << "REVERB is an Aux of its own";
        p.applyTypeMenuResult (1, "VCA", targets, groupIds);
    }
    EXPECT_EQ (p.getNameForRow (2), "SNARE, hidden");
    EXPECT_EQ (p.getNameForRow (0), "AUDIO channels, expanded");
    EXPECT_EQ (p.getNameForRow (99), "");

    owned[0]->setSelected (true);
    EXPECT_EQ (p.getNameForRow (1), "KICK, in folder DRUMS, shown, selected");

    // The eye: a filled blue dot in its middle when shown, the grey cross line when hidden.
    const int cx = 200 - 19, cy = Panel::rowHeight / 2;
    // Row 6 is LEAD VOCAL, which is shown, and row 2 is the hidden SNARE. At width 200 the sampled
    // point has x = 181.
    EXPECT_EQ (paintRow (6).getPixelAt (cx, cy).getBlue(), juce::Colour (accentBlue).getBlue());
    const auto hiddenEye = paintRow (2).getPixelAt (cx, cy);
    EXPECT_LT (hiddenEye.getBlue(), 0x90);
    // An unpainted pixel has blue 0 and would pass the check above, so the alpha proves that
    // something was drawn there.
    EXPECT_GT (hiddenEye.getAlpha(), 0x80);
}

TEST_F (Sidebar, searchFiltersByTrimmedNameAndOpensCollapsedHeaders)
{
    addMixer();
    // The one key AUDIO folds both audio runs. It is set before open() so that the panel starts
    // folded.
    collapsedText = "AUDIO";
    auto& p = open();
    const std::vector<juce::String> folded { "#AUDIO 2", "#AUX 1", "REVERB", "#AUDIO 1", "#MASTER 1", "MASTER" };
    EXPECT_EQ (rows(), folded) << "a collapsed header keeps its count";
    EXPECT_EQ (p.getNameForRow (0), "AUDIO channels, collapsed, 2");

    // The second argument asks for a change notification, which arrives through the message loop;
    // without the pump the rows would still be the old ones.
    p.searchField.setText ("  ", true);
    runMessages (20);
    EXPECT_EQ (rows(), folded) << "only spaces filter nothing";

    // Lower-case "voc" finds LEAD VOCAL although AUDIO is folded. Headings without a match
    // disappear, and the remaining one counts its matches, 1.
    p.searchField.setText ("voc", true);
    runMessages (20);
    const std::vector<juce::String> found { "#AUDIO 1", "LEAD VOCAL" };
    EXPECT_EQ (rows(), found);
    EXPECT_EQ (p.countLabel.getText(), "4 of 5 shown") << "the count covers the filtered-out channels";
    // The search shows the channel without removing the stored key, so the heading is still named
    // as collapsed.
    EXPECT_EQ (p.getNameForRow (0), "AUDIO channels, collapsed, 1") << "the name follows the key alone";
}

TEST_F (Sidebar, layoutWidthsAndDamagedStoredTexts)
{
    auto& p = open (216);
    EXPECT_GT (p.onlySelectedButton.getY(), p.showAllButton.getY()) << "216 px: two command rows";
    p.setSize (217, 560);
    EXPECT_EQ (p.onlySelectedButton.getY(), p.showAllButton.getY()) << "217 px: one row";

    // With On top shown the title row leaves width - 129 pixels for title and count.
    p.setSize (258, 560);
    // 258 - 129 leaves 129 px, one too few for the count; at 259 the 130 px are enough.
    EXPECT_FALSE (p.countLabel.isVisible());
    p.setSize (259, 560);
    EXPECT_TRUE (p.countLabel.isVisible());

    // The expected sizes after reading text, where -1 stands for the first size.
    struct Case
    {
        juce::String text;
        int sections, meter;
    };
    // Without a comma both sizes stay -1, even for 5000 digits. Spaces and a plus sign are
    // accepted, negative numbers become -1, text that is no number reads as 0, and too large a
    // number stops at 100000: "99999999999,x" gives 100000 and 0.
    const Case cases[] = {
        { "", -1, -1 },
        { "120", -1, -1 },
        { "80,200", 80, 200 },
        { " +30, -1", 30, -1 },
        { "99999999999,x", 100000, 0 },
        { "-5,-7", -1, -1 },
        { juce::String::repeatedString ("9", 5000), -1, -1 },
        { juce::String::repeatedString ("9", 5000) + ",12", 100000, 12 },
    };
    for (const auto& c : cases)
    {
        sizesText = c.text;
        // The empty entries between the commas must not become keys.
        collapsedText = "AUDIO,,,GROUP";
        // Each pass replaces the panel, so p from above must not be used from here on.
        auto& q = open (200, 400);
        EXPECT_EQ (q.sectionsSize, c.sections) << c.text.substring (0, 20);
        EXPECT_EQ (q.meterSize, c.meter) << c.text.substring (0, 20);
        EXPECT_EQ (q.collapsedKeys, (std::set<juce::String> { "AUDIO", "GROUP" }));
        // The sections block stops 114 px short of the room, less its header and grip: 80 px stay for the rows.
        EXPECT_GE (q.list.getHeight(), 80) << "the list keeps its room: " << c.text.substring (0, 20);
        // However large the stored size, the header must lie below the list and end inside the 400
        // px panel.
        EXPECT_GE (q.sectionsHeader.getY(), q.list.getBottom());
        EXPECT_LE (q.sectionsHeader.getBottom(), 400);
    }
}

TEST_F (Sidebar, rowsOfDeletedStripsAreNeitherPaintedNorActedOn)
{
    addMixer();
    auto& p = open();
    // The panel has not been told, so row 4 still stands for REVERB, whose strip is gone.
    remove ("REVERB");
    ASSERT_EQ (rows()[4], "stale");
    const auto image = paintRow (4);
    // The second picture is dropped; this is just another look at the stale row, and getNameForRow
    // below is the third.
    paintRow (4);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
    EXPECT_EQ (p.getNameForRow (4), "");
    runMessages (30);
    EXPECT_EQ (p.queuedRefreshesRun, 1) << "one queued refresh for three looks at the stale row";
    // With REVERB gone the audio channels form one run, so after the refresh row 4 is the MASTER
    // heading: #AUDIO 3, KICK, SNARE, LEAD VOCAL, #MASTER 1.
    EXPECT_NE (rows()[4], "stale");

    // Hide all right after a deletion, before any refresh: only the live strips are touched.
    remove ("KICK");
    p.setAllShown (false);
    ASSERT_EQ (shownCalls.size(), 1u);
    // SNARE, LEAD VOCAL and MASTER are left, and all three arrive in one call.
    EXPECT_EQ (shownCalls[0].size(), owned.size());
    for (auto& s : owned)
        EXPECT_TRUE (s->channel().identity().hidden) << s->channel().identity().name;
    EXPECT_EQ (said(), "All channels hidden");

    // A row action on a stale row does nothing.
    shownCalls.clear();
    // Row 1 was KICK's. The calls recorded so far are cleared first, so a single new one would
    // show.
    p.toggleRowShown (1, {});
    p.clickChannelRow (1, {});
    EXPECT_TRUE (shownCalls.empty());
    EXPECT_EQ (singleSelects, 0);
}

TEST_F (Sidebar, typeMenuListsItsItemsAndActsOnTargetsStillAlive)
{
    addMixer();
    // The group ids 1 and 2 differ from the list positions 0 and 1, which lets the checks below
    // tell the two apart.
    mixerModel.groups.list = { { 1, "Drums", 0, false }, { 2, "Vox", 0, false } };
    auto& p = open();
    // KICK and LEAD VOCAL are the selection. The menu is built for LEAD VOCAL, one of them, so
    // both become its targets.
    owned[0]->setSelected (true);
    owned[3]->setSelected (true);

    std::vector<juce::Component::SafePointer<ChannelStrip>> targets;
    std::vector<int> groupIds;
    const auto menu = p.buildTypeMenu (*owned[3], targets, groupIds);
    std::vector<int> ids;
    juce::StringArray texts;
    // Separators have item id 0 and are left out.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID != 0)
        {
            ids.push_back (it.getItem().itemID);
            texts.add (it.getItem().text);
        }
    // Groups are offered as 100 plus their position when the menu was built, so 100 is Drums and
    // 101 is Vox.
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 3, 4, 10, 100, 101, 11 }));
    EXPECT_EQ (texts[0], "Show all audio");
    EXPECT_EQ (texts[4], "New Group from 2 channels");
    EXPECT_EQ (texts[6], "Add 2 channels to \"Vox\"");
    EXPECT_EQ (texts[7], "Remove 2 channels from group");
    ASSERT_EQ (targets.size(), 2u);

    // Show and hide work on the whole type and not on the targets: SNARE is hidden too although it
    // was not selected.
    p.applyTypeMenuResult (2, "AUDIO", targets, groupIds);
    EXPECT_TRUE (owned[0]->channel().identity().hidden && owned[1]->channel().identity().hidden && owned[3]->channel().identity().hidden);
    EXPECT_FALSE (owned[2]->channel().identity().hidden) << "another type stays";
    p.applyTypeMenuResult (1, "AUDIO", targets, groupIds);
    EXPECT_FALSE (owned[0]->channel().identity().hidden || owned[1]->channel().identity().hidden || owned[3]->channel().identity().hidden);
    // 4 hides the channels of all other types and 3 shows them again, here REVERB and MASTER.
    p.applyTypeMenuResult (4, "AUDIO", targets, groupIds);
    EXPECT_TRUE (owned[2]->channel().identity().hidden && owned[4]->channel().identity().hidden);
    p.applyTypeMenuResult (3, "AUDIO", targets, groupIds);
    EXPECT_FALSE (owned[2]->channel().identity().hidden || owned[4]->channel().identity().hidden);

    // A group put in front while the menu was open does not take the channels: the one shown does.
    mixerModel.groups.list.insert (mixerModel.groups.list.begin(), { 7, "New", 0, false });
    // 101 - 100 = 1 picks groupIds[1], which is id 2, Vox. Looking up position 1 in the changed
    // list would give Drums instead.
    p.applyTypeMenuResult (101, "AUDIO", targets, groupIds);
    EXPECT_EQ (owned[0]->channel().identity().group, 2);
    EXPECT_EQ (owned[3]->channel().identity().group, 2);
    p.applyTypeMenuResult (11, "AUDIO", targets, groupIds);
    // Group 0 means that the channel is in no group.
    EXPECT_EQ (owned[0]->channel().identity().group, 0);

    // Targets deleted while the menu was open: nothing happens (the empty groups stay listed).
    mixerModel.groups.list = { { 1, "Drums", 0, false } };
    // SNARE joins the group without being a target, so a menu action reaching beyond its targets
    // would show here.
    owned[1]->channel().setIdentityField (&ChannelModel::Identity::group, 1);
    remove ("KICK");
    remove ("LEAD VOCAL");
    // The targets are SafePointers, which turn null when their strips are deleted, so neither
    // result has a channel left to act on.
    p.applyTypeMenuResult (11, "AUDIO", targets, groupIds);
    p.applyTypeMenuResult (100, "AUDIO", targets, groupIds);
    EXPECT_EQ (mixerModel.groups.list.size(), 1u);
    EXPECT_EQ (owned[0]->channel().identity().group, 1) << "SNARE was no target";
}

TEST_F (Sidebar, eyePaintDragChangesEveryRowItCrosses)
{
    for (auto* name : { "A", "B", "C", "D" })
        add (name, ChannelStrip::Audio, true);
    auto& p = open();
    // Row 0 is the AUDIO heading, so A to D are rows 1 to 4.
    p.mouseDown (listEvent (1, true));
    EXPECT_FALSE (owned[0]->channel().identity().hidden) << "the press shows A";
    // The pointer jumps from row 1 to row 3 in one event; B in between must change as well, since
    // a fast drag need not report each row.
    p.mouseDrag (listEvent (3, true));
    EXPECT_FALSE (owned[1]->channel().identity().hidden);
    EXPECT_FALSE (owned[2]->channel().identity().hidden);
    EXPECT_TRUE (owned[3]->channel().identity().hidden);
    const auto calls = shownCalls.size();
    p.mouseDrag (listEvent (1, true));
    EXPECT_EQ (shownCalls.size(), calls) << "dragging back changes nothing";
    p.mouseUp (listEvent (1, true));
    // The release announces the whole drag once: A, B and C, not the D it never reached.
    EXPECT_EQ (said(), "3 channels shown");

    // With a modifier the press starts no drag.
    p.mouseDown (listEvent (4, true, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (p.dragRow, -1);
    EXPECT_TRUE (owned[3]->channel().identity().hidden);
}

TEST_F (Sidebar, clicksSelectAloneAsARangeOrToggled)
{
    for (auto* name : { "A", "B", "C", "D" })
        add (name);
    auto& p = open();
    // Row 2 is B. With no anchor there is no range to select, so B alone is toggled on.
    p.clickChannelRow (2, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (said(), "1 channel selected") << "Shift without an anchor acts as Ctrl";
    // The plain click goes through selectChannel, which makes A the anchor; the Shift click on row
    // 3 then selects from A to C.
    p.clickChannelRow (1, {});
    EXPECT_EQ (singleSelects, 1);
    p.clickChannelRow (3, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (said(), "3 channels selected");
    EXPECT_TRUE (owned[0]->selected && owned[1]->selected && owned[2]->selected);
    // Ctrl takes B out of the three and leaves A and C selected.
    p.clickChannelRow (2, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (said(), "2 channels selected");
    EXPECT_FALSE (owned[1]->selected);

    p.clickChannelRow (4, {});
    // D is the only one selected now, and a Ctrl click would normally toggle it off.
    p.clickChannelRow (4, juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE (owned[3]->selected) << "the only selected channel stays";
    EXPECT_EQ (said(), "1 channel selected");

    // A popup click on a header does nothing; a plain one folds it.
    p.listBoxItemClicked (0, listEvent (0, false, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (p.collapsedKeys.empty());
    p.listBoxItemClicked (0, listEvent (0, false));
    EXPECT_EQ (collapsedText, "AUDIO");
    EXPECT_EQ (said(), "AUDIO collapsed");
}

TEST_F (Sidebar, keysOfTheRows)
{
    auto& empty = open();
    EXPECT_FALSE (empty.handleListKey (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a'))) << "no channels: passed on";

    // These strips come after the first panel was built, so a second one is opened to list them.
    for (auto* name : { "A", "B", "C" })
        add (name);
    auto& p = open();
    EXPECT_TRUE (p.handleListKey (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a')));
    EXPECT_EQ (said(), "All channels selected");
    EXPECT_TRUE (owned[0]->selected && owned[1]->selected && owned[2]->selected);

    // The strips' selection and the list box's selected row are separate. With no strip selected,
    // Space acts on the row, and row 2 is B.
    StripSelection::clearSelection (mixerModel);
    p.list.selectRow (2);
    EXPECT_TRUE (p.handleListKey (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (owned[1]->channel().identity().hidden);
    EXPECT_EQ (said(), "1 channel hidden");
    EXPECT_TRUE (p.handleListKey (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (owned[1]->channel().identity().hidden) << "Alt+Return shows all";
    EXPECT_EQ (said(), "All channels shown");

    // Headers: Left folds an open one, Right opens a folded one, the other arrow passes on.
    p.list.selectRow (0);
    // The AUDIO heading is open already, so Right has nothing to do and is not consumed.
    EXPECT_FALSE (p.handleListKey (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (p.handleListKey (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (rows(), (std::vector<juce::String> { "#AUDIO 3" }));
    EXPECT_FALSE (p.handleListKey (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (p.handleListKey (juce::KeyPress (juce::KeyPress::rightKey)));
    // The heading and its three channels.
    EXPECT_EQ (rows().size(), 4u);
    EXPECT_EQ (p.list.getSelectedRow(), 0) << "the header stays selected";

    // Through the list box: a key the panel takes does not move the selection; others do.
    p.list.selectRow (1);
    // Here the key goes to the list box and not straight to the panel, which covers the path
    // between the two.
    EXPECT_TRUE (p.list.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (p.list.getSelectedRow(), 1);
    EXPECT_TRUE (owned[0]->channel().identity().hidden);
    p.list.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (p.list.getSelectedRow(), 2);
}

TEST (ChannelSidebarFoldHeader, itsArrowBrightensWhileHoveredInEitherState)
{
    for (const bool collapsed : { false, true })
    {
        Panel::FoldHeader header ("SECTIONS");
        header.collapsed = collapsed;
        header.setSize (120, 22);
        const auto arrowPixel = [&] (bool over)
        {
            juce::Image image (juce::Image::ARGB, 120, 22, true);
            juce::Graphics g (image);
            header.paintButton (g, over, false);
            return image.getPixelAt (10, 11);
        };
        EXPECT_EQ (arrowPixel (true), juce::Colour (textBright)) << collapsed;
        EXPECT_EQ (arrowPixel (false), juce::Colour (textNormal)) << collapsed;
    }
}

TEST_F (Sidebar, gripsStepResetAndStoreTheirSizes)
{
    auto& p = open();
    auto& grip = p.sectionsGrip;
    // A size other than -1 is set by hand, so the reset below has something to change.
    p.sectionsSize = 80;
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
    // The press position stays at y = 5 while the current y varies: -60 is a drag of 65 px up, 400
    // one of 395 px down.
    const auto event = [&] (juce::ModifierKeys mods, float y)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, y }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &grip, &grip,
                                 juce::Time::getCurrentTime(), { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
    };
    grip.mouseDown (event (alt, 5.0f));
    EXPECT_EQ (p.sectionsSize, -1);
    // The sections size and the meter size are stored together, in that order.
    EXPECT_EQ (sizesText, "-1,-1");
    EXPECT_EQ (said(), "Separator above Sections: first size");
    // The count is taken after the reset, which writes once itself, so the ignored drag must add
    // nothing to it.
    const int writes = sizeWrites;
    grip.mouseDrag (event (alt, -60.0f));
    grip.mouseUp (event (alt, -60.0f));
    EXPECT_EQ (p.sectionsSize, -1) << "the drag after an Alt press does nothing";
    EXPECT_EQ (sizeWrites, writes);

    // A drag down past the area's height stores 0 and the area shows at its minimum.
    grip.mouseDown (event ({}, 5.0f));
    grip.mouseDrag (event ({}, 400.0f));
    grip.mouseUp (event ({}, 400.0f));
    EXPECT_EQ (sizesText, "0,-1");
    EXPECT_EQ (p.sectionsHeight, 44);

    // The step adds 10 to the 44 px shown, giving 54, and not to the stored 0.
    EXPECT_TRUE (grip.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (sizesText, "54,-1") << "a step from the height in use";
    // With Shift the arrow is not the grip's key and is passed on.
    EXPECT_FALSE (grip.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (grip.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (sizesText, "-1,-1");

    ChannelSidebarUi::Grip bare;
    EXPECT_TRUE (bare.keyPressed (juce::KeyPress (juce::KeyPress::downKey))) << "consumed without onStep";
}

TEST_F (Sidebar, commandButtonsAnnounceAndFoldHeadersStoreTheirKeys)
{
    add ("A").setSelected (true);
    add ("B");
    auto& p = open();
    // triggerClick posts the click, so the result is there only after the messages have run.
    p.onlySelectedButton.triggerClick();
    runMessages (20);
    EXPECT_TRUE (owned[1]->channel().identity().hidden);
    EXPECT_FALSE (owned[0]->channel().identity().hidden);
    EXPECT_EQ (said(), "Only the selected channels are shown");

    StripSelection::clearSelection (mixerModel);
    // The number of entries is compared, because the last text would look the same whether nothing
    // or the same sentence was said.
    const auto count = sink.entries.size();
    p.showOnlySelected();
    EXPECT_EQ (sink.entries.size(), count) << "nothing selected: nothing said";

    p.sectionsHeader.triggerClick();
    runMessages (20);
    // The section header's key is kept in the same stored text as those of the channel types.
    EXPECT_EQ (collapsedText, "SECTIONS");
    EXPECT_TRUE (p.sectionsHeader.collapsed);
    // A folded block has no height to drag, so its grip goes with it.
    EXPECT_FALSE (p.sectionsGrip.isVisible());
    EXPECT_EQ (said(), "Strip sections collapsed");
}

TEST_F (Sidebar, meterSuiteBlockStaysHiddenWhileTheRailShowsTheSuites)
{
    // This flag is a global and not part of the fixture. It is set before the panel is built and
    // put back at the end so that later tests in the process start without it.
    meterSuiteInRail = true;
    auto& p = open();
    EXPECT_FALSE (p.meterHeader.isVisible());
    EXPECT_TRUE (p.meterArea.isEmpty());
    meterSuiteInRail = false;
}
} // namespace
