// The room card and its member blocks: the texts and rules derived from the
// snapshot, the local volume and mute as they reach the engine's peer gains
// through a real client on the fake library, the level meter, the room and
// person menus and the two confirmations.

#include "online/ui/rooms/OrvixLinkMembers.h"

#include "engine/core/RoomBridge.h"
#include "tests/online/OnlineFixture.h"
#include "tests/online/rooms/PanelTestFakes.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace roomstest;

namespace
{
// The id goes into the name field, which is what lastLinkEntry() compares. Fields not set here
// keep their defaults, so a test adds just the values it is about.
OrvixLinkModel::Member entry (const char* id, int linkState, double roundTripMs = 0.0)
{
    OrvixLinkModel::Member m;
    m.name = id;
    m.linkState = linkState;
    m.roundTripMs = roundTripMs;
    return m;
}

// Text that does not parse gives a void var instead of an error, so a typing mistake in a literal
// shows up as a room without properties.
juce::var json (const juce::String& text) { return juce::JSON::parse (text); }

/** The recorded calls with the blanks JSON puts after its colons and commas taken out. */
std::vector<juce::String> compact (const std::vector<juce::String>& calls)
{
    // Turns {"type": "set", "locked": false} into {"type":"set","locked":false}. Both patterns
    // include a quote, so the plain argument lists, such as setQuality(ultra, each), keep their
    // blanks.
    std::vector<juce::String> result;
    for (const auto& c : calls)
        result.push_back (c.replace ("\": ", "\":").replace (", \"", ",\""));
    return result;
}
} // namespace

TEST (RoomTexts, status_line_reads_link_visibility_and_keep)
{
    struct Case
    {
        std::vector<int> links;
        const char* room;
        const char* expected;
    };
    // The link part takes the best entry: 1 or 2 reads Live whatever the others are, 0 comes
    // before 3, and 4 or no entry means no link. A room without a visibility reads Public. A saved
    // room stays when empty even with keep false, and a null room reads like an empty one.
    const Case cases[] = {
        { { 3, 1 }, R"({"visibility":"friends"})", "Live - Friends - ends when empty" },
        { { 2 }, R"({"visibility":"private","keep":true})", "Live - Private - stays when empty" },
        { { 3, 0 }, R"({"kind":"saved","keep":false})", "Connecting... - Public - stays when empty" },
        { { 3 }, R"({"visibility":"everyone"})", "Couldn't connect - Public - ends when empty" },
        { { 4 }, R"({})", "No audio link yet - Public - ends when empty" },
        { {}, R"(null)", "No audio link yet - Public - ends when empty" },
    };
    for (const auto& c : cases)
    {
        OrvixLinkModel::State s;
        s.room = json (c.room);
        for (int link : c.links)
            s.members.push_back (entry ("x", link));
        EXPECT_EQ (OrvixLinkUi::roomStatusText (s), c.expected) << c.room;
    }
}

TEST (RoomTexts, status_dot_follows_the_best_link)
{
    // The dot does not follow the text in every case. A connecting link has no colour of its own,
    // so states 0 and 3 together give red here, while the status line for the same pair says
    // Connecting.
    const std::pair<std::vector<int>, juce::uint32> cases[] = {
        { { 3, 1 }, meterGreen },
        { { 3 }, muteRed },
        { { 4 }, textDim },
        { {}, textDim },
        { { 0, 3 }, muteRed },
    };
    for (const auto& [links, colour] : cases)
    {
        OrvixLinkModel::State s;
        for (int link : links)
            s.members.push_back (entry ("x", link));
        EXPECT_EQ (OrvixLinkUi::roomLinkColour (s), juce::Colour (colour)) << links.size();
    }
}

TEST (RoomTexts, mode_is_picked_from_the_largest_round_trip)
{
    // The largest trip decides: up to 40 ms is Real-time, up to 100 ms Relaxed, above that
    // Leader-follower, with both limits inclusive. So 38 and 41 give Relaxed, because 41 is over
    // 40. Zero counts as no figure yet, and NaN is passed over, which leaves 20 in the last row.
    const std::pair<std::vector<double>, const char*> cases[] = {
        { { 38.0, 41.0 }, "Relaxed" },
        { { 40.0 }, "Real-time" },
        { { 12.0, 40.0 }, "Real-time" },
        { { 100.0 }, "Relaxed" },
        { { 100.5, 3.0 }, "Leader-follower" },
        { { 0.0, 0.0 }, "-" },
        { {}, "-" },
        { { std::nan (""), 20.0 }, "Real-time" },
    };
    for (const auto& [trips, expected] : cases)
    {
        OrvixLinkModel::State s;
        for (double t : trips)
            s.members.push_back (entry ("x", 1, t));
        EXPECT_EQ (OrvixLinkUi::roomModeText (s), expected) << trips.size();
    }
}

TEST (MemberTexts, link_status_label_by_state_and_delay)
{
    struct Case
    {
        int link;
        double rtt;
        bool relayed, relayedOther;
        const char* text;
        juce::uint32 colour;
    };
    // A relayed flag on either side wins over the delay: 250 ms shows the slow path in yellow, not
    // a red figure. Without it, states 1 and 2 show the delay, normal up to 40 ms, yellow up to
    // 100 ms and red above. A delay of zero reads as no link. The other states have a fixed text
    // and ignore the delay.
    const Case cases[] = {
        { 1, 40.0, false, false, "Relay 40 ms", textNormal },
        { 2, 40.5, false, false, "Relay 40.5 ms", soloYellow },
        { 1, 100.0, false, false, "Relay 100 ms", soloYellow },
        { 1, 100.5, false, false, "Relay 100.5 ms", muteRed },
        { 1, 12.3456789, false, false, "Relay 12.3457 ms", textNormal },
        { 1, 250.0, true, false, "Relay (slow path)", soloYellow },
        { 2, 0.0, false, true, "Relay (slow path)", soloYellow },
        { 1, 0.0, false, false, "No audio link yet", textDim },
        { 0, 30.0, false, false, "Connecting...", textDim },
        { 3, 30.0, false, false, "Couldn't connect", textDim },
        { 4, 30.0, false, false, "No audio link yet", textDim },
        { 9, 30.0, false, false, "No audio link yet", textDim },
    };
    for (const auto& c : cases)
    {
        auto m = entry ("x", c.link, c.rtt);
        m.relayed = c.relayed;
        m.relayedOther = c.relayedOther;
        const auto look = OrvixLinkUi::memberLinkStatus (&m);
        // The figure is written with up to six significant digits and no trailing zeros:
        // 12.3456789 becomes 12.3457 and 40.0 becomes 40.
        EXPECT_EQ (look.text, c.text) << c.link << " " << c.rtt;
        EXPECT_EQ (look.colour, juce::Colour (c.colour)) << c.text;
    }
    // A person in the room may have no link entry at all, so a null pointer is valid input and
    // reads like an unlinked member.
    EXPECT_EQ (OrvixLinkUi::memberLinkStatus (nullptr).text, "No audio link yet");
}

TEST (MemberTexts, tooltip_rounds_halves_to_even_and_the_last_entry_wins)
{
    OrvixLinkModel::Member m;
    // 12.5 and 13.5 are both halves, and the even neighbour is 12 for one and 14 for the other;
    // rounding halves up would give 13 for the first. An infinite figure is shown as 0.
    m.networkMs = 12.5;
    m.bufferMs = 13.5;
    m.codecMs = std::numeric_limits<double>::infinity();
    EXPECT_EQ (OrvixLinkUi::linkTooltipText (m), "Network 12 ms, buffer 14 ms, codec 0 ms");

    OrvixLinkModel::State s;
    // Two entries share an id on purpose. The later one, with state 3, must be found and not the
    // first one, with state 0.
    s.members = { entry ("ayu", 0), entry ("budi", 1), entry ("ayu", 3) };
    ASSERT_NE (OrvixLinkUi::lastLinkEntry (s, "ayu"), nullptr);
    EXPECT_EQ (OrvixLinkUi::lastLinkEntry (s, "ayu")->linkState, 3);
    EXPECT_EQ (OrvixLinkUi::lastLinkEntry (s, "Ayu"), nullptr) << "ids compare exactly";
}

TEST (MemberTexts, who_may_manage_whom)
{
    struct Case
    {
        const char *mine, *theirs;
        bool may;
    };
    // An owner may manage somebody whose role is empty, while a moderator needs the exact text
    // "member". Roles compare by case too, so "Owner" gives no rights.
    const Case cases[] = {
        { "owner", "moderator", true },
        { "owner", "member", true },
        { "owner", "", true },
        { "moderator", "member", true },
        { "moderator", "owner", false },
        { "moderator", "moderator", false },
        { "moderator", "", false },
        { "member", "member", false },
        { "", "member", false },
        { "Owner", "member", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (OrvixLinkUi::mayManage (c.mine, c.theirs), c.may) << c.mine << " / " << c.theirs;
}

TEST (MemberLevel, rises_at_once_and_falls_to_empty_in_17_ticks)
{
    OrvixLinkUi::Level level;
    // The result of showPeak() tells whether the shown level changed, and at rest it must turn
    // false.
    EXPECT_TRUE (level.showPeak (1.0f));
    EXPECT_FLOAT_EQ (level.level, 1.0f);
    // Sixteen ticks of silence leave something and the seventeenth ends at exactly zero. With an
    // even fall, the step per tick therefore lies between 1/17 and 1/16 of the scale.
    for (int tick = 1; tick <= 16; ++tick)
        level.showPeak (0.0f);
    EXPECT_GT (level.level, 0.0f) << "16 ticks leave a sliver";
    level.showPeak (0.0f);
    EXPECT_EQ (level.level, 0.0f);
    EXPECT_FALSE (level.showPeak (0.0f)) << "nothing changes at rest";

    // The scale spans 60 dB up to full level. A peak of 0.1 is -20 dB, which gives (60 - 20) / 60
    // = 2/3. A peak of 0.0005 is about -66 dB and falls off the bottom, 4.0 is above full level
    // and is held at 1, and NaN counts as silence.
    EXPECT_NEAR (OrvixLinkUi::Level::targetFor (0.1f), 2.0f / 3.0f, 1e-5) << "-20 dBFS";
    EXPECT_EQ (OrvixLinkUi::Level::targetFor (0.0005f), 0.0f) << "below -60 dBFS";
    EXPECT_EQ (OrvixLinkUi::Level::targetFor (std::nanf ("")), 0.0f);
    EXPECT_EQ (OrvixLinkUi::Level::targetFor (4.0f), 1.0f);

    // Half the scale is -30 dB. The peak below is 0.06 dB louder, which is 0.06 / 60 = 0.001 of
    // the scale: too small to show, so the stored level must stay at exactly 0.5.
    level.level = 0.5f;
    EXPECT_FALSE (level.showPeak (std::pow (10.0f, (0.5f * 60.0f - 60.0f + 0.06f) / 20.0f))) << "a change of 0.001 is not shown";
    EXPECT_EQ (level.level, 0.5f);
}

TEST (MemberVolume, positions_steps_and_ends)
{
    using V = OrvixLinkUi::Volume;
    // The range runs from -30.4 to 7.6 dB, 38 dB in all, so 0 dB sits at 30.4 / 38 = 0.8. Values
    // outside are held at the ends, and NaN falls back to the 0 dB position.
    EXPECT_EQ (V::dbToPosition (0.0f), 0.8);
    EXPECT_EQ (V::positionToDb (0.8), 0.0f);
    EXPECT_EQ (V::dbToPosition (-30.4f), 0.0);
    EXPECT_EQ (V::dbToPosition (-100.0f), 0.0);
    EXPECT_EQ (V::dbToPosition (7.6f), 1.0);
    EXPECT_EQ (V::dbToPosition (50.0f), 1.0);
    EXPECT_EQ (V::dbToPosition (std::nanf ("")), 0.8);
    EXPECT_FLOAT_EQ (V::positionToDb (0.0), -30.4f);
    EXPECT_FLOAT_EQ (V::positionToDb (-0.5), -30.4f);
    EXPECT_FLOAT_EQ (V::positionToDb (1.0), 7.6f);
    EXPECT_NEAR (V::positionToDb (V::dbToPosition (-6.2f)), -6.0f, 1e-5) << "-6.2 dB moves to the nearest 0.5 dB step";
    // Position 0.5 is -30.4 + 19 = -11.4 dB, and the nearest half-dB step is -11.5.
    EXPECT_NEAR (V::positionToDb (V::snapPosition (0.5)), -11.5f, 1e-5);
    EXPECT_NEAR (V::positionToDb (V::snapPosition (0.995)), 7.5f, 1e-5) << "the last step before the right end";
    // Neither end is a multiple of 0.5 dB, so the ends act as snap points of their own. Position
    // 0.999 is about 7.56 dB, closer to the end at 7.6 than to the step at 7.5.
    EXPECT_EQ (V::snapPosition (0.999), 1.0) << "the right end stays reachable";
    EXPECT_EQ (V::snapPosition (0.004), 0.0) << "the left end stays reachable";
    // Position 0.007 is about -30.13 dB, closer to -30.0 than to the end at -30.4. Position 0.004
    // above is about -30.25 dB and goes to the end instead.
    EXPECT_NEAR (V::positionToDb (V::snapPosition (0.007)), -30.0f, 1e-5) << "the first step after the left end";

    V slider ("Budi");
    slider.setValue (0.3, juce::dontSendNotification);
    EXPECT_NEAR (V::positionToDb (slider.getValue()), -19.0f, 1e-5) << "the slider itself snaps";
    EXPECT_EQ (slider.getTextFromValue (0.8), "0.0 dB");
    EXPECT_EQ (slider.getTextFromValue (0.0), "-30.4 dB");
    EXPECT_EQ (slider.getTitle(), "Volume of Budi");
}

TEST (MemberPaint, meter_thumb_and_padlock_paint_where_their_values_say)
{
    // Paints a component without a window. The image starts fully transparent, so an alpha of 0 in
    // the checks means that nothing was drawn on that pixel.
    const auto render = [] (juce::Component& c, int w, int h)
    {
        c.setSize (w, h);
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    };

    OrvixLinkUi::Level level;
    level.level = 0.5f;
    // A level of 0.5 fills the left 50 of 100 px, so x = 25 is lit and x = 75 shows the
    // background. The 4 px bar in a height of 6 leaves row 0 empty.
    auto meter = render (level, 100, 6);
    EXPECT_EQ (meter.getPixelAt (25, 2), juce::Colour (meterGreen));
    EXPECT_EQ (meter.getPixelAt (75, 2), juce::Colour (meterBg));
    EXPECT_EQ (meter.getPixelAt (25, 0).getAlpha(), 0) << "a 4-px bar centred in the row";

    // 0 dB: the thumb (10 x 20) centred at 6 + 0.8 x (width - 12) = 86.
    OrvixLinkUi::Volume volume ("Budi");
    volume.setValue (0.8, juce::dontSendNotification);
    // A width of 112 leaves 100 px of travel after the 6 px margins. The thumb then covers about x
    // 81 to 91 and y 5 to 25, so (84, 8) lies on it but off the track, while (20, 15) is on the
    // track alone.
    auto slider = render (volume, 112, 30);
    EXPECT_EQ (slider.getPixelAt (84, 8), juce::Colour (faderCap));
    EXPECT_EQ (slider.getPixelAt (20, 15), juce::Colour (faderTrack));
    EXPECT_EQ (slider.getPixelAt (20, 8).getAlpha(), 0);

    OrvixLinkUi::Lock lock;
    auto padlock = render (lock, 20, 30);
    EXPECT_EQ (padlock.getPixelAt (10, 18), juce::Colour (textDim)) << "the body";
    EXPECT_EQ (padlock.getPixelAt (10, 5).getAlpha(), 0) << "nothing above the shackle";
}

//==================================================================================================
namespace
{
/** A panel on a room: the fake's State in a room, the panel built and sized. */
class RoomCard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous sink is kept because the sink is shared by the whole process. It is swapped
        // before any panel exists; the panel is made later, by the first build().
        previousSink = A11y::setSink (&sink);
        A11y::setForegroundQuery (nullptr);
        fake.connect();
        fake.current.inRoom = true;
    }

    void TearDown() override
    {
        // The order matters. Open questions are closed while their panel still exists, then the
        // panel goes, and the sink is put back last, since this fixture's own sink is destroyed
        // soon after.
        closeModals();
        panel.reset();
        A11y::setSink (previousSink);
    }

    /** Builds the panel on the fake's State, with this room. */
    OrvixLinkUi::Panel& build (const juce::String& roomJson)
    {
        // The room is written before the panel is made or rebuilt, because the page is taken from
        // the State at that moment.
        fake.current.room = json (roomJson);
        if (panel == nullptr)
        {
            panel = std::make_unique<OrvixLinkUi::Panel> (*actions());
            panel->setSize (320, 2400);
        }
        // The panel is kept between calls, but its page is not: cards, buttons and labels found
        // before a second build() must be looked up again.
        panel->rebuild();
        return *panel;
    }

    virtual OrvixLinkModel::Actions* actions() { return &fake; }

    // Looks the card up by title at each call, so it stays correct after a rebuild. If there is
    // none, it records a failure and returns the page's first card, which lets a reference be
    // returned but needs a page with at least one card.
    OrvixLinkUi::Card& roomCard()
    {
        for (auto* c : cards (*panel))
            if (c->title == "IN ROOM")
                return *c;
        ADD_FAILURE() << "no room card";
        return *cards (*panel).front();
    }

    // Matches the component's title, not the text on a button: the button showing "..." is found
    // as "Room menu". Gives null when nothing fits.
    template <typename Type>
    Type* titled (const juce::String& title)
    {
        for (auto* c : findAll<Type> (roomCard()))
            if (c->getTitle() == title)
                return c;
        return nullptr;
    }

    juce::StringArray lines()
    {
        juce::StringArray texts;
        // Uses the label's own visible flag. The panel is not on the desktop in this fixture, so a
        // test for really showing on screen would leave the list empty.
        for (auto* w : findAll<OrvixLinkUi::Words> (roomCard()))
            if (w->isVisible())
                texts.add (w->text);
        return texts;
    }

    juce::StringArray announced() const
    {
        juce::StringArray texts;
        for (const auto& e : sink.entries)
            texts.add (e.text);
        return texts;
    }

    static juce::AlertWindow* modalAlert()
    {
        // Null both when nothing is modal and when the modal component is something other than an
        // alert.
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    /** Dismisses the modal alert with a result and waits until its callback has run. */
    static void dismiss (int result)
    {
        // ASSERT in a helper leaves only the helper, so a calling test goes on after a failure
        // here.
        auto* w = modalAlert();
        ASSERT_NE (w, nullptr);
        w->exitModalState (result);
        ASSERT_TRUE (testkit::pumpUntil ([]
                                         { return modalAlert() == nullptr; },
                                         10000));
        // The alert can be gone before its callback has run. Draining the queue lets a test look
        // at the recorded calls straight after dismiss().
        ASSERT_TRUE (testkit::pumpPostedCalls());
    }

    static void closeModals()
    {
        // Modal components can be stacked, so this goes on until none is left. Each one is ended
        // with 0, the result that cancels, and the queue is pumped so that its callback runs
        // before the next is taken.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState (0);
            testkit::pumpPostedCalls();
        }
    }

    // Declared before the panel, so that it is destroyed after it: the panel works on this object
    // for as long as it lives.
    FakeActions fake;
    std::unique_ptr<OrvixLinkUi::Panel> panel;
    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
};

/** The menu's items, top level (sub-menus as one item). */
std::vector<const juce::PopupMenu::Item*> itemsOf (const juce::PopupMenu& menu)
{
    // The pointers lead into the menu itself and hold only while that menu lives. A separator is
    // an item with empty text, which appears as "||" in the joined lists below.
    std::vector<const juce::PopupMenu::Item*> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (&it.getItem());
    return items;
}

// Goes into sub-menus as well, so "Everyone speaks" is found under "Who may speak". The first
// match wins, and the pointer lives no longer than the menu.
const juce::PopupMenu::Item* itemNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

/** A room with me in a role (or nobody marked "you" when myRole is null) and three others. */
juce::String roomWith (const char* myRole, const juce::String& extra = {})
{
    // Without a role, the entry lacks the "you" mark, so the panel cannot tell which member is the
    // local one.
    juce::String me = myRole == nullptr ? R"({"id":"me","name":"Me","role":"member"})"
                                        : R"({"id":"me","name":"Me","you":true,"role":")" + juce::String (myRole) + R"("})";
    // The local member stands second here, behind Budi, so a card that lists it first must have
    // moved it. Fajar has no role at all. The extra text follows the closing bracket of the member
    // list and must therefore begin with a comma.
    return R"({"name":"Friday jam","invite":"https://link.test/r/abc","limit":8,"members":[)"
           R"({"id":"budi","name":"Budi","role":"member"},)"
           + me + R"(,{"id":"citra","name":"Citra","role":"moderator"},{"id":"fajar","name":"Fajar"}])" + extra + "}";
}
} // namespace

TEST_F (RoomCard, roles_set_every_controls_enabled_state_and_who_gets_a_person_menu)
{
    struct Case
    {
        const char* role;
        bool moderates;
        std::vector<const char*> menus;
    };
    // The menus follow the same rule as mayManage(): a moderator gets one for Budi, but not for
    // Citra, who is a moderator, nor for Fajar, whose role is absent. With nobody marked as the
    // local member there are no rights.
    const Case cases[] = {
        { "owner", true, { "Budi", "Citra", "Fajar" } },
        { "moderator", true, { "Budi" } },
        { "member", false, {} },
        { nullptr, false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.role == nullptr ? "nobody is you" : c.role);
        build (roomWith (c.role));
        auto& card = roomCard();
        for (const char* text : { "Standard", "High", "Lossless", "Room", "Each person", "End for everyone" })
        {
            ASSERT_NE (button (card, text), nullptr) << text;
            EXPECT_EQ (button (card, text)->isEnabled(), c.moderates) << text;
        }
        for (const char* text : { "Copy", "Leave", "..." })
            EXPECT_TRUE (button (card, text)->isEnabled()) << text;
        EXPECT_EQ (button (card, "End for everyone")->getTooltip(),
                   c.moderates ? "End Orvix Link for everyone" : "Only the owner or a moderator can end it for everyone");

        juce::StringArray menus, expected;
        // The names are read back from the titles of the menu buttons in page order, so this
        // checks the order of the people as well as who has a button.
        for (auto* b : findAll<juce::TextButton> (card))
            if (b->getTitle().startsWith ("Menu of "))
                menus.add (b->getTitle().fromFirstOccurrenceOf ("Menu of ", false, false));
        for (const char* name : c.menus)
            expected.add (name);
        EXPECT_EQ (menus, expected);
        for (auto* person : findAll<OrvixLinkUi::Person> (card))
            EXPECT_EQ ((bool) person->onMenu, expected.contains (person->name)) << person->name;

        // The menu is made from the two flags passed in, moderation rights and whether the local
        // member started Private mode. Copying the link and going Private stay open to everybody.
        const auto menu = panel->roomMenuItems (c.moderates, false);
        EXPECT_TRUE (itemNamed (menu, "Copy invite link")->isEnabled);
        EXPECT_EQ (itemNamed (menu, "Lock room")->isEnabled, c.moderates);
        EXPECT_EQ (itemNamed (menu, "Who may speak")->isEnabled, c.moderates);
        EXPECT_TRUE (itemNamed (menu, "Go Private")->isEnabled);
    }
}

TEST_F (RoomCard, card_lists_me_first_then_the_room_in_order)
{
    // No link entries are set, so the status line reads "No audio link yet" although the room has
    // four members. The count comes from the room's member list and its limit.
    build (roomWith ("member", R"(,"visibility":"private","quality":"lossless")"));
    auto& card = roomCard();
    EXPECT_EQ (card.count, "4 of 8");
    EXPECT_EQ (findAll<OrvixLinkUi::Lock> (card).size(), 1u) << "a private room shows the padlock";
    juce::StringArray people;
    for (auto* p : findAll<OrvixLinkUi::Person> (card))
        people.add (p->name);
    EXPECT_EQ (people.joinIntoString (","), "You,Budi,Citra,Fajar");
    EXPECT_EQ (button (card, "Lossless")->getToggleState(), true);
    EXPECT_TRUE (lines().contains ("Everyone sends Lossless."));
    EXPECT_TRUE (lines().contains ("No audio link yet - Private - ends when empty"));

    // A limit of 0 means no limit to show, so the count is empty. This room also has no invite and
    // no visibility, which removes the invite row and the padlock.
    build (R"({"name":"Open","limit":0,"members":[{"id":"me","you":true,"role":"owner"}]})");
    EXPECT_EQ (roomCard().count, "");
    EXPECT_TRUE (findAll<OrvixLinkUi::Lock> (roomCard()).empty());
    EXPECT_EQ (button (roomCard(), "Copy"), nullptr) << "no invite link: no invite rows";
    EXPECT_FALSE (itemNamed (panel->roomMenuItems (true, false), "Copy invite link")->isEnabled);

    // Values of the wrong type are treated as absent: the page still builds, without a count and
    // without people.
    build (R"({"limit":"eight","members":"none"})");
    EXPECT_EQ (roomCard().count, "") << "a limit that is no number shows no count";
    EXPECT_TRUE (findAll<OrvixLinkUi::Person> (roomCard()).empty());
}

TEST_F (RoomCard, quality_summary_and_keys_and_scope_clicks)
{
    // An unknown quality ticks none of the three keys, yet the summary line falls back to High.
    // With no scope in the room, "Room" is ticked.
    build (roomWith ("owner", R"(,"quality":"ultra")"));
    for (const char* key : { "Standard", "High", "Lossless" })
        EXPECT_FALSE (button (roomCard(), key)->getToggleState()) << "an unknown quality ticks nothing: " << key;
    EXPECT_TRUE (lines().contains ("Everyone sends High."));
    EXPECT_TRUE (button (roomCard(), "Room")->getToggleState());

    // A scope click sends the quality the room already has, even the unknown "ultra", with the new
    // scope. The fake only records and leaves the State alone, so the quality click after it still
    // sends the scope "room".
    button (roomCard(), "Each person")->onClick();
    button (roomCard(), "Standard")->onClick();
    EXPECT_EQ (fake.calls, (std::vector<juce::String> { "setQuality(ultra, each)", "setQuality(standard, room)" }));

    build (roomWith ("owner", R"(,"quality":"standard","scope":"each")"));
    EXPECT_TRUE (lines().contains ("Each person sends what they chose."));
    EXPECT_FALSE (lines().contains ("Everyone sends Standard."));
    EXPECT_TRUE (button (roomCard(), "Each person")->getToggleState());
    EXPECT_FALSE (button (roomCard(), "Room")->getToggleState());
}

TEST_F (RoomCard, private_line_names_who_started_it_and_the_menu_item_follows)
{
    struct Case
    {
        const char* role;
        const char* privateBy;
        bool privateMode;
        const char* line; ///< null: no private line
        const char* item;
        bool enabled;
    };
    // The starter's id is looked up among the members: the local member reads "you", a known id
    // gives the name, and an unknown one "somebody". Private mode can be ended by its starter or a
    // moderator, but anybody can begin it.
    const Case cases[] = {
        { "member", "me", true, "Private: off the air, started by you", "End Private mode", true },
        { "member", "budi", true, "Private: off the air, started by Budi", "End Private mode", false },
        { "moderator", "budi", true, "Private: off the air, started by Budi", "End Private mode", true },
        { "member", "ghost", true, "Private: off the air, started by somebody", "End Private mode", false },
        { "member", "", false, nullptr, "Go Private", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.role) + " / " + c.privateBy);
        fake.current.privateMode = c.privateMode;
        // The id is set inside the room's JSON, while the mode itself is a flag of the State;
        // build() must come after both so that the line sees them together.
        build (roomWith (c.role, R"(,"privateBy":")" + juce::String (c.privateBy) + "\""));
        const auto all = lines();
        const auto privateLines = juce::StringArray (all).joinIntoString ("\n");
        if (c.line != nullptr)
        {
            EXPECT_TRUE (all.contains (c.line)) << privateLines;
        }
        else
        {
            EXPECT_FALSE (privateLines.contains ("Private: off the air"));
        }

        // The card's room-menu button carries the values of its build.
        auto* menuButton = titled<juce::TextButton> ("Room menu");
        ASSERT_NE (menuButton, nullptr);
        const bool canModerate = juce::String (c.role) == "moderator";
        const bool startedPrivate = juce::String (c.privateBy) == "me";
        const auto menu = panel->roomMenuItems (canModerate, startedPrivate);
        const auto* item = itemNamed (menu, c.item);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->isEnabled, c.enabled);
        // Calling the action directly does not look at isEnabled, so the message is checked for
        // the disabled rows as well.
        item->action();
        EXPECT_EQ (fake.calls.back(), c.privateMode ? "setPrivate(0)" : "setPrivate(1)");
    }
}

TEST_F (RoomCard, room_menu_ticks_and_set_messages)
{
    build (roomWith ("owner", R"(,"locked":true,"speak":"moderators")"));
    auto menu = panel->roomMenuItems (true, false);

    // Only the top level is listed, so the three choices about speaking do not appear here,
    // although itemNamed() finds them.
    juce::StringArray top;
    for (const auto* item : itemsOf (menu))
        top.add (item->text);
    EXPECT_EQ (top.joinIntoString ("|"), "Copy invite link|Lock room|Who may speak|Go Private");
    EXPECT_TRUE (itemNamed (menu, "Lock room")->isTicked);
    EXPECT_FALSE (itemNamed (menu, "Everyone speaks")->isTicked);
    EXPECT_TRUE (itemNamed (menu, "Moderators speak")->isTicked);
    EXPECT_FALSE (itemNamed (menu, "Chosen people speak")->isTicked);

    // Lock is a switch: the room says locked, so the message turns it off. The second room below
    // has no locked key, and there the same item sends true.
    itemNamed (menu, "Lock room")->action();
    itemNamed (menu, "Chosen people speak")->action();
    itemNamed (menu, "Everyone speaks")->action();
    // All three come from one menu made before the first click. Each message carries the single
    // setting that was chosen.
    EXPECT_EQ (compact (fake.calls), (std::vector<juce::String> { R"(sendMessage({"type":"set","locked":false}))", R"(sendMessage({"type":"set","speak":"chosen"}))",
                                                                  R"(sendMessage({"type":"set","speak":"everyone"}))" }));

    build (roomWith ("owner"));
    // A menu keeps the ticks and values it was made with, so a new one is needed after the room
    // has changed.
    menu = panel->roomMenuItems (true, false);
    EXPECT_FALSE (itemNamed (menu, "Lock room")->isTicked);
    EXPECT_TRUE (itemNamed (menu, "Everyone speaks")->isTicked) << "no speak key: everyone";
    fake.calls.clear();
    itemNamed (menu, "Lock room")->action();
    EXPECT_EQ (compact (fake.calls).back(), R"(sendMessage({"type":"set","locked":true}))");

    // A menu that outlives its panel does nothing.
    fake.calls.clear();
    panel.reset();
    itemNamed (menu, "Lock room")->action();
    itemNamed (menu, "Go Private")->action();
    EXPECT_TRUE (fake.calls.empty());
}

TEST_F (RoomCard, copy_puts_the_link_on_the_clipboard_and_says_so)
{
    build (roomWith ("member"));
    auto* copy = button (roomCard(), "Copy");
    ASSERT_NE (copy, nullptr);
    // Puts a known text there first, so a link left from an earlier copy cannot make the check
    // pass.
    juce::SystemClipboard::copyTextToClipboard ("before");
    copy->onClick();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "https://link.test/r/abc");
    // Read through the pointer taken before the click: the button changes its own text in place,
    // without a rebuild.
    EXPECT_EQ (copy->getButtonText(), "Copied");
    EXPECT_EQ (announced(), juce::StringArray ("Invite link copied"));
    auto* editor = titled<juce::TextEditor> ("Invite link");
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isReadOnly());
    EXPECT_EQ (editor->getText(), "https://link.test/r/abc");
}

TEST_F (RoomCard, leave_at_once_and_end_only_after_the_question)
{
    build (roomWith ("owner"));
    button (roomCard(), "Leave")->onClick();
    EXPECT_EQ (fake.calls, std::vector<juce::String> { "leave()" });
    fake.calls.clear();

    // The click returns while the question is still open. Nothing is sent until the answer arrives
    // in a callback, which is why each part below waits through the message queue.
    button (roomCard(), "End for everyone")->onClick();
    ASSERT_NE (modalAlert(), nullptr);
    EXPECT_EQ (modalAlert()->getName(), "End for everyone");
    dismiss (0);
    EXPECT_TRUE (fake.calls.empty()) << "Cancel ends nothing";

    button (roomCard(), "End for everyone")->onClick();
    ASSERT_NE (modalAlert(), nullptr);
    // The key is given straight to the window's handler, so the test does not depend on having the
    // system's keyboard focus. The call goes through Component, where keyPressed is public.
    EXPECT_TRUE (static_cast<juce::Component*> (modalAlert())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return modalAlert() == nullptr; },
                                     10000));
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_TRUE (fake.calls.empty()) << "Escape ends nothing";

    button (roomCard(), "End for everyone")->onClick();
    // 1 is the confirming result, as opposed to the 0 that stands for Cancel above.
    dismiss (1);
    EXPECT_EQ (fake.calls, std::vector<juce::String> { "endRoom()" });

    // The question outlives its panel: answering it then does nothing.
    fake.calls.clear();
    button (roomCard(), "End for everyone")->onClick();
    panel.reset();
    dismiss (1);
    EXPECT_TRUE (fake.calls.empty());
}

TEST_F (RoomCard, tickers_follow_the_links_and_the_idle_countdown)
{
    fake.current.roomClosesIn = 30;
    build (roomWith ("member"));
    EXPECT_TRUE (lines().contains ("Room closes in 30 seconds because nobody is playing."));
    panel->tick();
    EXPECT_TRUE (lines().contains ("-")) << "no figures yet";

    // The larger trip, 41 ms, gives Relaxed, and the linked entry outweighs the failed one, so the
    // line reads Live with a green dot. One tick has to bring the mode, the status and the
    // countdown up to date together.
    fake.current.members = { entry ("budi", 1, 38.0), entry ("citra", 3, 41.0) };
    fake.current.roomClosesIn = 12;
    panel->tick();
    const auto shown = lines();
    EXPECT_TRUE (shown.contains ("Relaxed"));
    EXPECT_TRUE (shown.contains ("Live - Public - ends when empty"));
    EXPECT_TRUE (shown.contains ("Room closes in 12 seconds because nobody is playing."));
    // The dot is not part of the text, so the status label is found by how it begins and its
    // colour is checked separately.
    for (auto* w : findAll<OrvixLinkUi::Words> (roomCard()))
    {
        if (w->text.startsWith ("Live"))
        {
            EXPECT_EQ (w->dot, juce::Colour (meterGreen));
        }
    }
}

//==================================================================================================
namespace
{
/** The room card over a real client on the fake library: the volume calls reach the engine's
    peer gains; every other action is recorded by the fake. */
class MemberBlocks : public OnlineFixture
{
protected:
    // Sends the volume and level calls on to the real client, so they do not appear in calls.
    // state() is not overridden: the panel still reads the fake's current State, and changes in
    // the client reach it only if a test copies them over.
    class Forwarding : public FakeActions
    {
    public:
        explicit Forwarding (OrvixLinkClient& c) : client (c) {}
        float memberVolume (const juce::String& m) const override { return client.memberVolume (m); }
        bool memberMuted (const juce::String& m) const override { return client.memberMuted (m); }
        void setMemberVolume (const juce::String& m, bool muted, float db) override { client.setMemberVolume (m, muted, db); }
        float takePeerLevel (int slot) override { return client.takePeerLevel (slot); }
        // Not owned. The client has to outlive this object, which the order in TearDown() keeps.
        OrvixLinkClient& client;
    };

    void SetUp() override
    {
        OnlineFixture::SetUp();
        // The peer list is in place before the join event is pumped, so the client knows Budi in
        // slot 2 when it handles the join.
        FakeOrvixLink::setPeers ({ peer (2, "budi", "Budi") });
        FakeOrvixLink::queueEvent (ORVIXLINK_ROOM_JOINED, -1, 0, "");
        client->pumpEvents();
        forwarding = std::make_unique<Forwarding> (*client);
        forwarding->connect();
        forwarding->current.inRoom = true;
        // A copy taken once. Later changes to the client's members do not show here.
        forwarding->current.members = client->state().members;
    }

    void TearDown() override
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState (0);
            testkit::pumpPostedCalls();
        }
        // The panel uses the forwarding object and that one uses the client, so they go in this
        // order, ahead of the base fixture's own clean-up.
        panel.reset();
        forwarding.reset();
        OnlineFixture::TearDown();
    }

    OrvixLinkUi::Panel& build (const juce::String& roomJson)
    {
        forwarding->current.room = json (roomJson);
        if (panel == nullptr)
        {
            panel = std::make_unique<OrvixLinkUi::Panel> (*forwarding);
            panel->setSize (320, 2400);
        }
        panel->rebuild();
        return *panel;
    }

    // Searches the whole panel, not just the room card. The result is good until the next rebuild.
    template <typename Type>
    Type* titled (const juce::String& title)
    {
        for (auto* c : findAll<Type> (*panel))
            if (c->getTitle() == title)
                return c;
        return nullptr;
    }

    // Index 2 is the slot given to Budi in SetUp(). The value is a linear gain, not decibels, so 0
    // means silent.
    float budiGain() const { return RoomBridge::get().peerGain[2].load(); }

    static constexpr const char* room = R"({"name":"Jam","members":[{"id":"me","you":true,"role":"owner"},{"id":"budi","name":"Budi","role":"member"}]})";

    std::unique_ptr<Forwarding> forwarding;
    std::unique_ptr<OrvixLinkUi::Panel> panel;
};
} // namespace

TEST_F (MemberBlocks, volume_reaches_the_peer_gain_and_double_click_keeps_the_mute)
{
    // Sets a known starting point, so that the slider position does not depend on a stored volume.
    client->setMemberVolume ("budi", false, 0.0f);
    build (room);
    auto* volume = titled<OrvixLinkUi::Volume> ("Volume of Budi");
    ASSERT_NE (volume, nullptr);
    EXPECT_EQ (volume->getValue(), 0.8) << "0 dB sits at 0.8";
    EXPECT_TRUE (FakeOrvixLink::calls().empty()) << "building writes nothing";

    // The synchronous notification runs the slider's handler inside this call, so the client and
    // the gain can be checked at once. The left end is -30.4 dB, a gain of 10 to the power -30.4 /
    // 20 = -1.52.
    volume->setValue (0.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (client->memberVolume ("budi"), -30.4f);
    EXPECT_NEAR (budiGain(), std::pow (10.0f, -1.52f), 1e-6);

    client->setMemberVolume ("budi", true, -12.0f);
    // The volume was changed behind the panel's back, so the page is built again to pick it up,
    // and the slider has to be looked up anew.
    build (room);
    volume = titled<OrvixLinkUi::Volume> ("Volume of Budi");
    // -12 dB lies 12 of the 38 dB below the 0 dB point: 0.8 - 12 / 38, written as 24 / 76, is
    // about 0.484. The slider keeps showing the volume while the mute holds the gain at 0.
    EXPECT_NEAR (volume->getValue(), 0.8 - 24.0 / 76.0, 1e-9);
    EXPECT_EQ (budiGain(), 0.0f);
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, volume, volume,
                                  juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 2, false);
    // The handler is called directly with a made-up event of two clicks. It must write 0 dB
    // together with the current mute flag, because the two travel in one call.
    volume->mouseDoubleClick (click);
    EXPECT_EQ (volume->getValue(), 0.8);
    EXPECT_EQ (client->memberVolume ("budi"), 0.0f);
    EXPECT_TRUE (client->memberMuted ("budi")) << "double-click keeps the mute";
    EXPECT_EQ (budiGain(), 0.0f);
}

TEST_F (MemberBlocks, mute_pressed_twice_restores_the_flag_and_the_gain)
{
    client->setMemberVolume ("budi", false, -6.0f);
    build (room);
    auto* mute = titled<juce::TextButton> ("Mute Budi");
    ASSERT_NE (mute, nullptr);
    EXPECT_FALSE (mute->getToggleState());

    // The button's state must change in the same click as the client's flag; no rebuild or tick
    // comes between.
    mute->onClick();
    EXPECT_TRUE (client->memberMuted ("budi"));
    EXPECT_TRUE (mute->getToggleState());
    EXPECT_EQ (budiGain(), 0.0f);

    mute->onClick();
    EXPECT_FALSE (client->memberMuted ("budi"));
    EXPECT_FALSE (mute->getToggleState());
    EXPECT_FLOAT_EQ (client->memberVolume ("budi"), -6.0f) << "the volume is kept";
    // -6 dB is 10 to the power -6 / 20 = -0.3, about 0.501. The gain returns to the stored volume
    // and not to 1.
    EXPECT_NEAR (budiGain(), std::pow (10.0f, -0.3f), 1e-6);
    const auto said = announced();
    // The last two entries are compared, so announcements made earlier do not disturb the check.
    // The size is asserted first because of the indexing.
    ASSERT_GE (said.size(), 2);
    EXPECT_EQ (said[said.size() - 2], "Muted");
    EXPECT_EQ (said[said.size() - 1], "Not muted");
}

TEST_F (MemberBlocks, meter_and_status_follow_the_link_entry)
{
    auto& bridge = RoomBridge::get();
    // Drops the entry copied in SetUp(), so that Budi is in the room but has no link entry yet.
    forwarding->current.members.clear();
    build (room);
    // The status label stands at the right of the member's person row, 120 px wide; found
    // again after every rebuild (a new link state changes the page's signature).
    OrvixLinkUi::Words* status = nullptr;
    OrvixLinkUi::Level* budiLevel = nullptr;
    const auto find = [&]
    {
        status = nullptr;
        for (auto* c : cards (*panel))
            for (const auto& row : c->rows)
                if (row.items.size() == 2 && dynamic_cast<OrvixLinkUi::Person*> (row.items[0].first) != nullptr
                    && static_cast<OrvixLinkUi::Person*> (row.items[0].first)->name == "Budi")
                {
                    status = dynamic_cast<OrvixLinkUi::Words*> (row.items[1].first);
                    EXPECT_EQ (row.items[1].second, 120);
                    EXPECT_EQ (row.height, 40);
                }
        // The meters come in page order: the local member's first, then Budi's.
        auto levels = findAll<OrvixLinkUi::Level> (*panel);
        ASSERT_EQ (levels.size(), 2u);
        EXPECT_EQ (levels[0]->getHeight(), 6) << "my own meter";
        budiLevel = levels[1];
    };
    find();
    ASSERT_NE (status, nullptr);

    // A full peak waits in Budi's slot. Without a link entry the panel does not know the slot, so
    // the value must still be there after the tick.
    bridge.peerLevel[2].store (1.0f);
    panel->tick();
    EXPECT_EQ (status->text, "No audio link yet") << "no entry";
    EXPECT_EQ (budiLevel->level, 0.0f);
    EXPECT_EQ (bridge.peerLevel[2].load(), 1.0f) << "no entry: the peak is not taken";

    auto budi = entry ("budi", 1, 40.5);
    // The slot is what joins the entry to peerLevel[2]; the id alone would not lead to the meter's
    // value.
    budi.slot = 2;
    budi.networkMs = 20.4;
    budi.hiccups = 3;
    budi.filledMs = 82.5;
    forwarding->current.members = { budi };
    // This one tick both rebuilds the page for the new entry and shows the waiting peak. The
    // earlier label and meter belong to the old page, hence the find() that follows.
    panel->tick();
    find();
    ASSERT_NE (status, nullptr);
    EXPECT_EQ (budiLevel->level, 1.0f) << "a full peak shows at once";
    EXPECT_EQ (status->text, "Relay 40.5 ms");
    EXPECT_EQ (status->colour, juce::Colour (soloYellow));
    EXPECT_EQ (status->getTooltip(), "Network 20 ms, buffer 0 ms, codec 0 ms");
    forwarding->current.members[0].roundTripMs = 120.0; // not part of the signature: no rebuild
    // The peak was consumed by the tick before, so these see silence. The 17 ticks match the fall
    // time checked for the meter on its own, and the pointers stay good because no rebuild
    // happens.
    for (int i = 0; i < 17; ++i)
        panel->tick();
    EXPECT_EQ (budiLevel->level, 0.0f) << "empty 17 ticks after the peak";
    EXPECT_EQ (status->text, "Relay 120 ms");
    EXPECT_EQ (status->colour, juce::Colour (muteRed));

    // Detail lines come with a rebuild.
    budi.linkState = 2;
    budi.relayed = true;
    budi.lowerQuality = true;
    budi.lateFramesSkipped = 7;
    // Replaces the entry with the test's own copy, so the trip time is 40.5 ms again and not the
    // 120 written into the State above.
    forwarding->current.members = { budi };
    build (room);
    panel->tick();
    juce::StringArray shown;
    for (auto* w : findAll<OrvixLinkUi::Words> (*panel))
        shown.add (w->text);
    // One condition, one line: link state 2, the relayed flag, the lower quality and the three
    // hiccups each add their own text.
    EXPECT_TRUE (shown.contains ("Breaking up"));
    EXPECT_TRUE (shown.contains ("Slow path - your network blocks the fast path"));
    EXPECT_TRUE (shown.contains ("Sending at lower quality to Budi - their connection is busy"));
    EXPECT_TRUE (shown.contains ("Smoothed 3 hiccups in the last minute"));
    for (auto* w : findAll<OrvixLinkUi::Words> (*panel))
    {
        if (w->text.startsWith ("Smoothed"))
        {
            EXPECT_EQ (w->getTooltip(), "82 ms of audio filled in") << "82.5 rounds to even";
        }
        if (w->text.startsWith ("Slow path"))
        {
            EXPECT_EQ (w->getTooltip(), "Skipped 7 late frames instead of queueing them");
        }
    }
}

TEST_F (MemberBlocks, own_block_and_a_muted_member)
{
    // The local member has no name here and still reads "You". The blanks around the user name are
    // trimmed before the @ goes in front.
    build (R"({"members":[{"id":"me","you":true,"role":"moderator","username":"  ayu  "},{"id":"budi","name":"Budi","role":"member","muted":true}]})");
    auto people = findAll<OrvixLinkUi::Person> (*panel);
    ASSERT_EQ (people.size(), 2u);
    EXPECT_EQ (people[0]->name, "You");
    EXPECT_EQ (people[0]->status, "Moderator");
    EXPECT_EQ (people[0]->extra, "@ayu");
    EXPECT_EQ (people[0]->avatar, juce::Colour (accentBlue));
    EXPECT_EQ (people[1]->status, "Muted by a moderator");
    EXPECT_EQ (people[1]->statusColour, juce::Colour (soloYellow));
    EXPECT_EQ (findAll<OrvixLinkUi::Volume> (*panel).size(), 1u) << "no volume for myself";
    // The moderator's mute and the listener's own mute are separate, so the local button stays
    // even though Budi is muted for the room.
    EXPECT_EQ (titled<juce::TextButton> ("Mute Budi") != nullptr, true);
}

TEST_F (MemberBlocks, person_menu_items_and_their_messages)
{
    build (room);
    struct Case
    {
        bool muted, maySpeak;
        const char *role, *myRole, *speak, *items;
    };
    // The choice about speaking appears when the room's value is exactly "chosen", so "Chosen" in
    // the last row leaves it out; maySpeak then picks Stop or Allow. Making or removing a
    // moderator is offered to the owner alone. The first item carries the name.
    const Case cases[] = {
        { false, true, "member", "owner", "chosen", "Budi|Mute for the room|Stop from speaking|Make moderator||Kick from room|Ban from room..." },
        { true, false, "moderator", "owner", "everyone", "Budi|Unmute for the room|Remove as moderator||Kick from room|Ban from room..." },
        { false, false, "member", "moderator", "chosen", "Budi|Mute for the room|Allow to speak||Kick from room|Ban from room..." },
        { false, true, "member", "moderator", "Chosen", "Budi|Mute for the room||Kick from room|Ban from room..." },
    };
    for (const auto& c : cases)
    {
        // The menu is made from these arguments and not from the room on the page, so one build
        // serves all the rows.
        const auto menu = panel->personMenuItems ("budi", "Budi", c.role, c.muted, c.maySpeak, c.myRole, c.speak);
        juce::StringArray texts;
        for (const auto* item : itemsOf (menu))
            texts.add (item->text);
        EXPECT_EQ (texts.joinIntoString ("|"), c.items);
    }

    // "maySpeak" missing counts as true.
    build (R"({"speak":"chosen","members":[{"id":"me","you":true,"role":"owner"},{"id":"budi","name":"Budi","role":"member"}]})");
    auto* menuButton = titled<juce::TextButton> ("Menu of Budi");
    ASSERT_NE (menuButton, nullptr);
    // These arguments are what the page's own button should carry: with no maySpeak key in the
    // room, the value is true and the item reads Stop.
    const auto menu = panel->personMenuItems ("budi", "Budi", "member", false, true, "owner", "chosen");
    itemNamed (menu, "Stop from speaking")->action();
    itemNamed (menu, "Make moderator")->action();
    EXPECT_EQ (compact (forwarding->calls), (std::vector<juce::String> { R"(sendMessage({"type":"mod","member":"budi","action":"stop"}))",
                                                                         R"(sendMessage({"type":"mod","member":"budi","action":"makeModerator"}))" }));
}

TEST_F (MemberBlocks, ban_asks_first_and_only_ban_sends)
{
    build (room);
    const auto menu = panel->personMenuItems ("budi", "Budi", "member", false, true, "owner", "");
    // The action opens a question and returns. The message depends on the answer, which the test
    // gives by ending the modal state itself.
    itemNamed (menu, "Ban from room...")->action();
    auto* w = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->getName(), "Ban from room");
    w->exitModalState (0);
    ASSERT_TRUE (testkit::pumpUntil ([]
                                     { return juce::Component::getCurrentlyModalComponent() == nullptr; },
                                     10000));
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_TRUE (forwarding->calls.empty()) << "Cancel sends nothing";

    itemNamed (menu, "Ban from room...")->action();
    // Each question is a new window, so the pointer from the first one must not be used again.
    w = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (w, nullptr);
    w->exitModalState (1);
    // Waits for the message itself and not for the window to close, since the sending happens in
    // the callback that follows the closing.
    ASSERT_TRUE (testkit::pumpUntil ([this]
                                     { return ! forwarding->calls.empty(); },
                                     10000));
    EXPECT_EQ (compact (forwarding->calls), std::vector<juce::String> { R"(sendMessage({"type":"mod","member":"budi","action":"ban"}))" });
}
