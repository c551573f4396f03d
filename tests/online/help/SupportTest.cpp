// The supporter's window and picture canvas on a fake OrvixLinkSupport::Actions:
// the pages by state and end reason, the code box, the top bar's link figures,
// and the canvas's geometry, hit tests, input mapping and picture cache.

#include "online/ui/help/OrvixLinkSupportWindow.h"
#include "platform/A11y.h"
#include "tests/support/MessagePump.h"
#include "ui/look/LookVariables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using OrvixLinkSupport::InputEvent;
using OrvixLinkSupport::View;

// Answers the queries from public fields the test sets and records the commands it receives. A
// command does not change the status: a test that wants the next state must set status itself and,
// if a Content already exists, call refresh().
struct FakeSupport final : OrvixLinkSupport::Actions
{
    OrvixLinkHelp::Status status;
    bool hasPicture = false;
    View view;
    int joins = 0, ends = 0, resets = 0;
    juce::String joinedCode;
    std::vector<InputEvent> inputs;
    std::vector<int> closed, qualities;
    // The position received is in the customer's pixels, not canvas pixels; the title drag test at
    // half scale relies on that.
    struct Move
    {
        int id, x, y;
    };
    std::vector<Move> moves;
    // Frames per second first, then the delay in milliseconds.
    OrvixLinkSupport::Stats statsValue { 30, 20.0 };
    bool modes = true;
    OrvixLinkSupport::LinkInfo info;
    // Holds end and reset in the order they came, which the separate counters cannot show.
    std::vector<juce::String> calls;

    OrvixLinkHelp::Status supportStatus() override { return status; }
    void join (const juce::String& code) override
    {
        ++joins;
        joinedCode = code;
    }
    void end() override
    {
        ++ends;
        calls.push_back ("end");
    }
    void reset() override
    {
        ++resets;
        calls.push_back ("reset");
    }
    void withView (const std::function<void (const View&)>& callback) override
    {
        // Without a picture the callback is not run at all, so a caller has to cope with getting
        // no view.
        if (hasPicture)
            callback (view);
    }
    void sendInput (const InputEvent& e) override { inputs.push_back (e); }
    OrvixLinkSupport::Stats stats() override { return statsValue; }
    bool windowControl() override { return modes; }
    OrvixLinkSupport::LinkInfo linkInfo() override { return info; }
    void setQuality (int q) override { qualities.push_back (q); }
    void closeWindow (int id) override { closed.push_back (id); }
    void moveWindow (int id, int x, int y) override { moves.push_back ({ id, x, y }); }
};

// Builds the status with the given name as helperName, which the page texts show as the customer's
// name. Passing {} gives an empty name.
OrvixLinkHelp::Status supporterStatus (int state, int reason = 0, const juce::String& name = "Rina")
{
    OrvixLinkHelp::Status s;
    s.state = state;
    s.reason = reason;
    s.helperName = name;
    return s;
}

//==================================================================================================
// Pages

struct PageCase
{
    // The state picks the page. The reason and the two texts after it vary only in the rows for
    // state 9, the ended session.
    int state, reason;
    const char* refused;
    const char* detail;
    const char* heading;
    const char* body;
    // An empty button text means the page offers no such button.
    const char* primary;
    const char* secondary;
};

// Shared by reason 5 and by reason 10 with the refusal "gone", which have to read the same.
const char* const codeNotFound = "This code is wrong or has expired. Check it with the customer. A code is valid for 10 minutes.";
// Shared by reasons 8 and 9.
const char* const blocked = "Their network may be blocking the connection. Ask them to try another network, such as a phone hotspot, then join with a new code.";

// States 7 and 8 give empty pages because the canvas is shown then. For reason 10 the refusal text
// decides: "not allowed" offers only Back, while "gone", "rate" and "busy" offer Try again. A
// detail replaces the body for "not allowed" and "busy" but is ignored for "gone"; for "not
// allowed" it also changes the heading. Reason 13 likewise prefers the detail over its own text.
const PageCase pageCases[] = {
    { 0, 0, "", "", "Remote support", "Enter the code the customer sees. They have to allow it on their side.", "Connect", "" },
    { 4, 0, "", "", "Remote support", "Asking...", "", "Cancel" },
    { 5, 0, "", "", "Waiting for Rina", "They need to approve on their device. This takes a moment.", "", "Cancel" },
    { 6, 0, "", "", "Connecting to Rina", "Opening the connection...", "", "Cancel" },
    { 7, 0, "", "", "", "", "", "" },
    { 8, 0, "", "", "", "", "", "" },
    { 9, 1, "", "", "Session ended", "You ended the session. Nothing was changed outside Zantu Mix.", "Back", "" },
    { 9, 2, "", "", "Rina ended the session", "Nothing is left on your screen.", "Back", "" },
    { 9, 3, "", "", "Rina declined", "The customer did not allow the session. Nothing was changed.", "Try again", "Back" },
    { 9, 4, "", "", "No answer from Rina", "The request stays 60 seconds. Ask them to look for it, then join again.", "Try again", "Back" },
    { 9, 5, "", "", "Code not found", codeNotFound, "Try again", "Back" },
    { 9, 6, "", "", "Could not get the connection back", "Rina's Zantu Mix is no longer reachable. Join with a new code.", "Back", "" },
    { 9, 7, "", "", "Could not reach the help service",
      "Check your internet connection, then try again. If other sites work, the service may be down for a moment.", "Try again", "Back" },
    { 9, 8, "", "", "Could not connect to Rina", blocked, "Back", "" },
    { 9, 9, "", "", "Could not connect to Rina", blocked, "Back", "" },
    { 9, 10, "not allowed", "Helper seat expired.", "That did not work", "Helper seat expired.", "Back", "" },
    { 9, 10, "not allowed", "", "This account cannot start sessions",
      "Your helper account has no access to Remote support. Ask an admin to grant it.", "Back", "" },
    { 9, 10, "gone", "ignored", "Code not found", codeNotFound, "Try again", "Back" },
    { 9, 10, "rate", "", "That did not work", "Slow down a little.", "Try again", "Back" },
    { 9, 10, "busy", "", "That did not work", "That did not work.", "Try again", "Back" },
    { 9, 10, "busy", "The customer is busy.", "That did not work", "The customer is busy.", "Try again", "Back" },
    { 9, 13, "", "", "Could not connect to Rina",
      "The two devices must be on the same network. Put both on the same Wi-Fi or cable, then try again.", "Try again", "Back" },
    { 9, 13, "", "Other subnet.", "Could not connect to Rina", "Other subnet.", "Try again", "Back" },
    { 9, 14, "", "", "Could not connect to Rina",
      "The system did not let Zantu Mix use the local network. Turn Zantu Mix on in Privacy & Security > Local Network, then try again.",
      "Back", "" },
    { 9, 0, "", "", "Session ended", "The session is over.", "Back", "" },
    { 9, 11, "", "", "Session ended", "The session is over.", "Back", "" },
    { 9, 12, "", "", "Session ended", "The session is over.", "Back", "" },
    { 9, 15, "", "", "Session ended", "The session is over.", "Back", "" },
};

TEST (SupportWindow, PagesFollowTheStateAndTheEndReason)
{
    for (const auto& c : pageCases)
    {
        auto s = supporterStatus (c.state, c.reason);
        s.refusedReason = c.refused;
        s.detail = c.detail;
        const auto page = OrvixLinkSupport::pageFor (s);
        const auto where = juce::String ("state ") + juce::String (c.state) + " reason " + juce::String (c.reason) + " " + c.refused;
        EXPECT_EQ (page.heading, juce::String (c.heading)) << where;
        EXPECT_EQ (page.body, juce::String (c.body)) << where;
        EXPECT_EQ (page.primary, juce::String (c.primary)) << where;
        EXPECT_EQ (page.secondary, juce::String (c.secondary)) << where;
        // Only the ended pages ask for a highlighted primary button. Connect on the code page is
        // not highlighted by its page; the content does that once six digits are in.
        EXPECT_EQ (page.primaryHighlighted, c.state == 9) << where;
    }
}

TEST (SupportWindow, AnEmptyNameReadsAsTheCustomer)
{
    for (const auto& [state, reason, heading] : { std::tuple { 5, 0, "Waiting for the customer" }, { 6, 0, "Connecting to the customer" }, { 9, 2, "the customer ended the session" }, { 9, 8, "Could not connect to the customer" } })
        EXPECT_EQ (OrvixLinkSupport::pageFor (supporterStatus (state, reason, {})).heading, juce::String (heading));
    EXPECT_EQ (OrvixLinkSupport::pageFor (supporterStatus (9, 6, {})).body,
               juce::String ("the customer's Zantu Mix is no longer reachable. Join with a new code."));
}

TEST (SupportWindow, EndedPageButtonsResetAndTheContentRebuildsOnlyOnChange)
{
    A11y::RecordingSink sink;
    // Installed before the Content is built, so the first page's announcement cannot be missed.
    // The sink is a local object, so the previous one has to be put back before the test returns.
    auto* previous = A11y::setSink (&sink);
    FakeSupport fake;
    fake.status = supporterStatus (9, 3);
    OrvixLinkSupport::Content content (fake);

    EXPECT_EQ (content.headingText(), juce::String ("Rina declined"));
    EXPECT_TRUE (content.primary().isVisible());
    EXPECT_EQ (content.primary().getButtonText(), juce::String ("Try again"));
    EXPECT_TRUE (content.primary().getToggleState()) << "Try again is the highlighted one";
    EXPECT_TRUE (content.secondary().isVisible());
    EXPECT_EQ (content.secondary().getButtonText(), juce::String ("Back"));
    EXPECT_FALSE (content.secondary().getToggleState());
    EXPECT_FALSE (content.codeEntry().isVisible());
    EXPECT_FALSE (content.pictureCanvas().isVisible());
    // Both buttons of an ended page lead to reset() and neither to end(), as the session is
    // already over. The clicks are delivered through the message queue, so the counts are right
    // only after pumping. The fake's status stays at 9, which keeps the page up for the second
    // click.
    content.primary().triggerClick();
    content.secondary().triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (fake.resets, 2);
    EXPECT_EQ (fake.ends, 0);

    ASSERT_EQ (sink.entries.size(), 1u);
    // The announcement is the heading and the body joined by a full stop and a space.
    EXPECT_EQ (sink.entries[0].text, juce::String ("Rina declined. The customer did not allow the session. Nothing was changed."));
    EXPECT_EQ (sink.entries[0].priority, 50);
    // The content compares state and reason to decide on a rebuild. A changed detail alone is not
    // announced, even though some pages show it as their body; the change of reason from 3 to 5
    // is.
    fake.status.detail = "a new detail";
    content.refresh();
    EXPECT_EQ (sink.entries.size(), 1u) << "same state and reason: no rebuild";
    fake.status.reason = 5;
    content.refresh();
    EXPECT_EQ (sink.entries.size(), 2u);
    EXPECT_EQ (content.headingText(), juce::String ("Code not found"));
    A11y::setSink (previous);
}

TEST (SupportWindow, ConnectIsEnabledOnlyAtSixDigits)
{
    FakeSupport fake;
    OrvixLinkSupport::Content content (fake);
    auto& box = content.codeEntry();
    auto& connect = content.primary();
    ASSERT_TRUE (box.isVisible());
    EXPECT_EQ (connect.getButtonText(), juce::String ("Connect"));
    EXPECT_FALSE (connect.isEnabled());

    // The letter and the dash are dropped and the five digits kept, one short of a complete code.
    box.insertTextAtCaret ("12a34-5");
    ASSERT_TRUE (testkit::pumpPostedCalls()); // the editor reports changes asynchronously
    EXPECT_EQ (box.getText(), juce::String ("12345")) << "digits only";
    EXPECT_FALSE (connect.isEnabled());
    // Return is consumed even though it starts nothing here.
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (fake.joins, 0) << "Return with five digits does nothing";

    // One place is left after 12345, so the 6 goes in and the 7 is dropped.
    box.insertTextAtCaret ("67");
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (box.getText(), juce::String ("123456")) << "at most six";
    EXPECT_TRUE (connect.isEnabled());
    EXPECT_TRUE (connect.getToggleState()) << "a complete code highlights Connect";

    box.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_FALSE (connect.isEnabled());
    EXPECT_FALSE (connect.getToggleState());
    // The digit and Return follow each other without pumping between them, so the join has to get
    // the full code even though the change notice for the last digit is still waiting when the key
    // is pressed.
    box.insertTextAtCaret ("6");
    box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (fake.joins, 1);
    EXPECT_EQ (fake.joinedCode, juce::String ("123456"));
    connect.triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (fake.joins, 2);

    // Outside state 0 a stale Return does nothing.
    fake.status = supporterStatus (4);
    content.refresh();
    content.joinWithCode();
    EXPECT_EQ (fake.joins, 2);

    // Back on the code page the box starts empty and Connect disabled again.
    fake.status = supporterStatus (0);
    // The box was left holding 123456, so this shows that returning to the code page clears the
    // old code instead of offering it again.
    content.refresh();
    EXPECT_TRUE (box.getText().isEmpty());
    EXPECT_FALSE (connect.isEnabled());
}

TEST (SupportWindow, TopBarReadsSlowAtSevenFramesOrAHundredAndFiftyMs)
{
    using OrvixLinkSupport::Stats;
    // Either figure alone makes the link slow, and both limits belong to the slow side: 7 fps is
    // slow and 8 is not, 150 ms is slow and 149.4 is not. The delay is shown as a whole number, so
    // 149.4 reads 149. NaN shows as dashes and counts as slow. A huge delay is capped at 99999,
    // since a value such as 1e300 does not fit an integer.
    const struct
    {
        Stats stats;
        const char* text;
    } cases[] = {
        { { 7, 20.0 }, "Slow   20 ms   7 fps" },
        { { 30, 150.0 }, "Slow   150 ms   30 fps" },
        { { 8, 149.0 }, "Good   149 ms   8 fps" },
        { { 8, 149.4 }, "Good   149 ms   8 fps" },
        { { 30, std::numeric_limits<double>::quiet_NaN() }, "Slow   -- ms   30 fps" },
        { { 30, 1.0e300 }, "Slow   99999 ms   30 fps" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (OrvixLinkSupport::linkStatusText (c.stats), juce::String (c.text)) << c.text;
}

TEST (SupportWindow, PictureLineShowsTheModeAndTheFiguresOnceAcknowledged)
{
    OrvixLinkSupport::LinkInfo info;
    // The entries used below are 1 to 4. Entry 1 picks the mode name, 1 for Image Quality and 2
    // for Speed. Entry 2 holds the figures back while it is 0. Entry 3 is the frame rate, and
    // entry 4 is in kbit/s, so 2500 reads as 2.5 Mbit/s.
    info.numbers = { 1, 1, 0, 24, 2500, -1 };
    info.valid = true;
    info.level = 80;
    EXPECT_EQ (OrvixLinkSupport::pictureLine (info), juce::String ("Image Quality")) << "not yet acknowledged";
    info.numbers[2] = 1;
    EXPECT_EQ (OrvixLinkSupport::pictureLine (info), juce::String::fromUTF8 ("Image Quality   80 % \xc2\xb7 24 fps \xc2\xb7 2.5 Mbit/s"));
    info.numbers[1] = 2;
    // A figure of -1 is left out together with its separator, while the level of 80 % stays.
    info.numbers[3] = -1;
    info.numbers[4] = -1;
    EXPECT_EQ (OrvixLinkSupport::pictureLine (info), juce::String ("Speed   80 %"));
    // The warning takes the place of the whole line, mode name included.
    info.limited = 1;
    EXPECT_EQ (OrvixLinkSupport::pictureLine (info), juce::String ("Your connection is limiting the picture"));
    // A default LinkInfo, with nothing received yet, reads as the Balance mode.
    OrvixLinkSupport::LinkInfo none;
    EXPECT_EQ (OrvixLinkSupport::pictureLine (none), juce::String ("Balance"));
}

TEST (SupportWindow, ConnectedAndReconnectingShowTheRightControls)
{
    FakeSupport fake;
    fake.status = supporterStatus (7);
    OrvixLinkSupport::Content content (fake);
    EXPECT_TRUE (content.pictureCanvas().isVisible());
    // The top bar takes 34 of the 640 pixels, which leaves 606 for the canvas.
    EXPECT_EQ (content.pictureCanvas().getBounds(), juce::Rectangle<int> (0, 34, 1000, 606));
    for (auto* b : { &content.pointerToggle(), &content.fit(), &content.actualSizeToggle(), &content.endSession(), &content.picture() })
        EXPECT_TRUE (b->isVisible()) << b->getButtonText();
    EXPECT_FALSE (content.primary().isVisible());
    // The right edge is at 882 + 110 = 992, 8 pixels inside the 1000 pixel width.
    EXPECT_EQ (content.endSession().getBounds(), juce::Rectangle<int> (882, 2, 110, 30));

    // Fit and actual size exclude each other: choosing one must clear the other's toggle as well
    // as change the canvas.
    content.actualSizeToggle().triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_TRUE (content.pictureCanvas().actualSize);
    EXPECT_TRUE (content.actualSizeToggle().getToggleState());
    EXPECT_FALSE (content.fit().getToggleState());
    content.pointerToggle().triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    EXPECT_FALSE (content.pictureCanvas().showPointer);
    EXPECT_FALSE (content.pointerToggle().getToggleState());

    // Menu items and quality values are numbered differently: items 1, 2 and 3 send 1, 0 and 2.
    // Item 0 is what a JUCE popup menu returns when it is dismissed, so it must send nothing, and
    // three calls are expected from four choices.
    content.choosePictureItem (1);
    content.choosePictureItem (2);
    content.choosePictureItem (3);
    content.choosePictureItem (0);
    EXPECT_EQ (fake.qualities, (std::vector<int> { 1, 0, 2 }));

    // Window control is switched off in the same step as the move to state 8, so the checks that
    // follow hold for the two changes together.
    fake.modes = false;
    fake.status = supporterStatus (8);
    content.refresh();
    EXPECT_TRUE (content.pictureCanvas().isVisible());
    EXPECT_FALSE (content.pointerToggle().isVisible());
    EXPECT_FALSE (content.picture().isVisible());
    EXPECT_TRUE (content.endSession().isVisible());
    ASSERT_TRUE (content.primary().isVisible());
    EXPECT_EQ (content.primary().getButtonText(), juce::String ("Leave"));
    EXPECT_EQ (content.primary().findColour (juce::TextButton::textColourOffId), juce::Colour (muteRed));
    // The notice of 380 x 190 is centred at (310, 225), so it ends at (690, 415). The button ends
    // at (672, 397), 18 pixels inside both edges.
    EXPECT_EQ (content.primary().getBounds(), juce::Rectangle<int> (572, 367, 100, 30));
    content.primary().triggerClick();
    ASSERT_TRUE (testkit::pumpPostedCalls());
    // While reconnecting the primary button ends the session, unlike on an ended page, where the
    // same button resets. One button serves both, so its colour has to be put back as well, which
    // the last check of this test covers.
    EXPECT_EQ (fake.ends, 1);

    fake.status = supporterStatus (9, 6);
    content.refresh();
    EXPECT_FALSE (content.pictureCanvas().isVisible());
    EXPECT_NE (content.primary().findColour (juce::TextButton::textColourOffId), juce::Colour (muteRed)) << "Back loses Leave's red";
}

/** Pixels of a row of the content's picture drawn in (or very near) a colour. */
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // Counts pixels whose red, green and blue differences add up to less than 24, so text with
    // slightly blended colours still matches. Alpha is not compared. The area has to lie inside
    // the image to give a useful count.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            n += std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen()) + std::abs (c.getBlue() - colour.getBlue()) < 24;
        }
    return n;
}

TEST (SupportWindow, CountdownsTurnYellowNearTheirEnd)
{
    // The answer countdown sits 140 px into the 220 px card; the reconnect one 96 px into the
    // 380 x 190 notice. Both are centred in the 1000 x 640 content.
    const struct
    {
        // The colour changes below 15 seconds for the answer and below 10 for the reconnect, so
        // each pair of cases sits on both sides of its limit.
        int state, secondsLeft;
        bool yellow;
    } cases[] = { { 5, 15, false }, { 5, 14, true }, { 8, 10, false }, { 8, 9, true } };
    for (const auto& c : cases)
    {
        FakeSupport fake;
        fake.status = supporterStatus (c.state);
        // Both counters get the same value, so the row can be checked without caring which of them
        // the state reads.
        fake.status.requestSecondsLeft = c.secondsLeft;
        fake.status.reconnectSecondsLeft = c.secondsLeft;
        OrvixLinkSupport::Content content (fake);
        juce::Image picture (juce::Image::ARGB, 1000, 640, true);
        {
            juce::Graphics g (picture);
            // Draws the content and its children into the image, so no window has to be on the
            // screen.
            content.paintEntireComponent (g, false);
        }
        // The tops come from centring: (640 - 220) / 2 = 210 for the card and (640 - 190) / 2 =
        // 225 for the notice. Only the countdown's row is searched, so yellow elsewhere in the
        // content cannot make the case pass.
        const auto row = c.state == 5 ? juce::Rectangle<int> (278, 210 + 140, 400, 20) : juce::Rectangle<int> (328, 225 + 96, 340, 24);
        EXPECT_EQ (pixelsNear (picture, row, juce::Colour (soloYellow)) > 0, c.yellow) << c.state << " " << c.secondsLeft;
    }
}

TEST (SupportWindow, ClosingEndsThenResetsAndHides)
{
    FakeSupport fake;
    fake.status = supporterStatus (7);
    OrvixLinkSupport::Window window (fake);
    EXPECT_EQ (window.getContentComponent()->getWidth(), 1000);
    EXPECT_EQ (window.getContentComponent()->getHeight(), 640);
    EXPECT_TRUE (window.isVisible());
    window.closeButtonPressed();
    // The order matters: the running session is ended first and the state cleared after that.
    // Closing only hides the window, which stays alive until the test's local object goes.
    EXPECT_EQ (fake.calls, (std::vector<juce::String> { "end", "reset" }));
    EXPECT_FALSE (window.isVisible());
}

//==================================================================================================
// Canvas

/** A picture of solid-coloured windows; the pixels live here. */
struct Picture
{
    // Entry i holds the pixels of view.windows[i]. The two lists must grow together, so a view
    // should get its windows through add() on a single Picture.
    std::vector<std::vector<uint32_t>> buffers;

    View::Window& add (View& view, int id, int order, juce::Rectangle<int> r, uint32_t argb, bool frame = true)
    {
        // At least one pixel is kept, so a window without area, such as 0 x 200, still has a valid
        // pixel pointer and is judged by its size alone.
        buffers.emplace_back ((size_t) std::max (r.getWidth() * r.getHeight(), 1), argb);
        View::Window w;
        w.id = id;
        w.order = order;
        w.x = r.getX();
        w.y = r.getY();
        w.width = r.getWidth();
        w.height = r.getHeight();
        // The stride is in bytes, four for each pixel.
        w.stride = r.getWidth() * 4;
        w.pixels = reinterpret_cast<const unsigned char*> (buffers.back().data());
        // With frame true the window gets a title bar that can be dragged and has a close box.
        // With false it is a bare picture, and presses on it go through as input.
        w.known = frame;
        w.closable = frame;
        w.movable = frame;
        w.title = "Window " + juce::String (id);
        view.windows.push_back (w);
        // Reallocation may have moved earlier buffers: point every window at its own again.
        for (size_t i = 0; i < view.windows.size(); ++i)
            view.windows[i].pixels = reinterpret_cast<const unsigned char*> (buffers[i].data());
        // The reference points into view.windows, so it holds only until the next add(), which may
        // move the list.
        return view.windows.back();
    }
};

struct CanvasFixture : ::testing::Test
{
    FakeSupport fake;
    Picture picture;
    // Built from the fake, so it has to be declared after it: members are built in this order and
    // destroyed in reverse.
    OrvixLinkSupport::Canvas canvas { fake };
    juce::Image shot;

    // The callback therefore runs in these tests even before a window is added, with an empty
    // view.
    void SetUp() override { fake.hasPicture = true; }

    /** Paints the canvas (which takes the view's copies) and keeps the picture. */
    void paint (int w, int h)
    {
        canvas.setSize (w, h);
        shot = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (shot);
        canvas.paint (g);
    }

    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> downAt)
    {
        // The button state comes from mods, not from the real mouse, so a release is made by
        // passing no buttons. downAt is the place of the press, from which a drag's distance is
        // measured.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &canvas, &canvas,
                                 juce::Time::getCurrentTime(), downAt, juce::Time::getCurrentTime(), 1, false);
    }
    // The press position equals the current one, so the event carries no drag distance.
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods = {}) { return event (at, mods, at); }

    static juce::ModifierKeys left() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    static juce::ModifierKeys middle() { return juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier); }
};

TEST_F (CanvasFixture, FitEnlargesAndActualSizeCentresAndPansWithTheMiddleButtonOnly)
{
    // The frame starts at (100, 50) to show that its origin does not shift the picture. The scale
    // is the smaller of 1000 / 400 = 2.5 and 600 / 300 = 2, and the 800 pixel wide result leaves
    // 100 on each side.
    fake.view.frame = { 100, 50, 400, 300 };
    picture.add (fake.view, 0, 0, { 100, 50, 400, 300 }, 0xff2060a0, false);
    paint (1000, 600);
    auto m = canvas.mapping();
    EXPECT_FLOAT_EQ (m.scale, 2.0f) << "a small picture is enlarged to fill";
    EXPECT_FLOAT_EQ (m.offsetX, 100.0f);
    EXPECT_FLOAT_EQ (m.offsetY, 0.0f);
    EXPECT_EQ (shot.getPixelAt (150, 300), juce::Colour (0xff2060a0));
    EXPECT_EQ (shot.getPixelAt (50, 300), juce::Colour (topbarBg)) << "outside the picture";

    canvas.actualSize = true;
    m = canvas.mapping();
    EXPECT_FLOAT_EQ (m.scale, 1.0f);
    // Centring at full size gives (1000 - 400) / 2 = 300 and (600 - 300) / 2 = 150.
    EXPECT_FLOAT_EQ (m.offsetX, 300.0f);
    EXPECT_FLOAT_EQ (m.offsetY, 150.0f);

    // The left button does not pan; the middle one does, and sends nothing.
    canvas.mouseDown (event ({ 500, 300 }, middle()));
    // The drag covers 30.4 and -10 pixels, and the offset moves by 30 and -10. Whole steps keep
    // the picture's pixels lined up with the canvas at scale 1.
    canvas.mouseDrag (event ({ 530.4f, 290 }, middle(), { 500, 300 }));
    canvas.mouseUp (event ({ 530, 290 }, {}, { 500, 300 }));
    EXPECT_TRUE (fake.inputs.empty());
    m = canvas.mapping();
    EXPECT_FLOAT_EQ (m.offsetX, 330.0f);
    EXPECT_FLOAT_EQ (m.offsetY, 140.0f);

    canvas.actualSize = false;
    // In fit mode the whole picture is visible, so the middle button is passed on to the customer
    // like the others.
    canvas.mouseDown (event ({ 500, 300 }, middle()));
    canvas.mouseDrag (event ({ 530, 300 }, middle(), { 500, 300 }));
    EXPECT_FLOAT_EQ (canvas.mapping().offsetX, 100.0f) << "no panning in fit mode";
    ASSERT_EQ (fake.inputs.size(), 2u) << "a press and a drag are sent instead";
    EXPECT_TRUE (fake.inputs[0].middle);
}

TEST_F (CanvasFixture, TitleDragAtHalfScaleMovesTwiceTheDistanceAndTheCloseBoxClosesOnce)
{
    // An 800 x 600 picture on a 400 x 300 canvas: scale 0.5. Window 4's bar is y 0..28.
    fake.view.frame = { 0, 0, 800, 600 };
    // The window's own area starts at y 28 and the bar takes the 28 pixels above it. At half scale
    // the bar covers canvas rows 0 to 14, which puts y 7 in its middle.
    picture.add (fake.view, 4, 0, { 0, 28, 800, 572 }, 0xff406080);
    paint (400, 300);
    ASSERT_FLOAT_EQ (canvas.mapping().scale, 0.5f);

    const juce::Point<float> onBar { 100, 7 };
    canvas.mouseDown (event (onBar, left()));
    canvas.mouseDrag (event (onBar + juce::Point<float> (10, 0), left(), onBar));
    canvas.mouseUp (event (onBar + juce::Point<float> (10, 0), {}, onBar));
    // Ten canvas pixels at scale 0.5 are 20 customer pixels, so x goes from 0 to 20. The y sent is
    // 28, the top of the window's area and not of its bar. Press, drag and release together give
    // one move.
    ASSERT_EQ (fake.moves.size(), 1u);
    EXPECT_EQ (fake.moves[0].id, 4);
    EXPECT_EQ (fake.moves[0].x, 20);
    EXPECT_EQ (fake.moves[0].y, 28);
    EXPECT_TRUE (fake.inputs.empty()) << "a title drag sends no input";

    // The close box is the bar's last 28 customer pixels (14 canvas pixels) inside its 8 px inset.
    const juce::Point<float> onClose { 393, 7 };
    // In customer pixels the box spans 764 to 792, which is 382 to 396 on the canvas, so x 393 is
    // inside it.
    canvas.mouseMove (event (onClose));
    EXPECT_EQ (canvas.getTooltip(), juce::String ("Close this window on their computer."));
    canvas.mouseMove (event (onBar));
    EXPECT_EQ (canvas.getTooltip(), juce::String ("Drag to move this window on their computer."));
    // The press is on the box, the drag leaves it and the release is back on it. The whole gesture
    // has to give one close, and must not turn into a title drag on the way.
    canvas.mouseDown (event (onClose, left()));
    canvas.mouseDrag (event (onClose + juce::Point<float> (-30, 20), left(), onClose));
    canvas.mouseUp (event (onClose, {}, onClose));
    EXPECT_EQ (fake.closed, (std::vector<int> { 4 }));
    EXPECT_EQ (fake.moves.size(), 1u) << "the drag after a close moves nothing";

    // A right press on a bar does nothing.
    canvas.mouseDown (event (onClose, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    canvas.mouseUp (event (onClose));
    EXPECT_EQ (fake.closed.size(), 1u);
    EXPECT_TRUE (fake.inputs.empty());

    // The title bar is drawn in bodyBg with the close cross in muteRed.
    EXPECT_EQ (shot.getPixelAt (200, 3), juce::Colour (bodyBg));
    // The cross is thin and its edges blend with the bar, so one clearly red pixel in the box's
    // row is enough.
    bool redCross = false;
    for (int x = 380; x < 396; ++x)
        redCross = redCross || (shot.getPixelAt (x, 7).getRed() > 150 && shot.getPixelAt (x, 7).getGreen() < 120);
    EXPECT_TRUE (redCross);
}

TEST_F (CanvasFixture, HitsGoByLayerThenTheLaterWindow)
{
    // Window 1 covers x 0 to 200, window 2 covers 100 to 300 and window 3 covers 150 to 300. At x
    // 150 all three overlap and layer 5 wins; at 250 only 2 and 3 are left, and the later one
    // wins.
    fake.view.frame = { 0, 0, 300, 200 };
    picture.add (fake.view, 1, 5, { 0, 0, 200, 200 }, 0xff101010, false); // front by layer, first in the list
    picture.add (fake.view, 2, 0, { 100, 0, 200, 200 }, 0xff202020, false);
    picture.add (fake.view, 3, 0, { 150, 0, 150, 200 }, 0xff303030, false); // same layer as 2, later
    picture.add (fake.view, 6, 9, { 0, 0, 0, 200 }, 0xff404040, false); // no size: never a target
    paint (300, 200);
    ASSERT_FLOAT_EQ (canvas.mapping().scale, 1.0f);

    const struct
    {
        float x;
        int window;
        // The position within the window, as a fraction of its width: 150 / 200 = 0.75 for window
        // 1, and (250 - 150) / 150 for window 3.
        double u;
    } cases[] = { { 150, 1, 0.75 }, { 180, 1, 0.9 }, { 250, 3, 100.0 / 150.0 }, { 220, 3, 70.0 / 150.0 } };
    for (const auto& c : cases)
    {
        fake.inputs.clear();
        canvas.mouseDown (event ({ c.x, 50 }, left()));
        canvas.mouseUp (event ({ c.x, 50 }));
        ASSERT_EQ (fake.inputs.size(), 2u) << c.x;
        // The kinds seen in these tests are 1 for a move or drag, 2 for a press, 3 for a release,
        // 4 for the wheel and 5 for a key.
        EXPECT_EQ (fake.inputs[0].kind, 2);
        EXPECT_EQ (fake.inputs[0].window, c.window) << c.x;
        EXPECT_NEAR (fake.inputs[0].x, c.u, 1e-6) << c.x;
        EXPECT_NEAR (fake.inputs[0].y, 0.25, 1e-6);
        EXPECT_TRUE (fake.inputs[0].left);
        EXPECT_EQ (fake.inputs[1].kind, 3);
        EXPECT_FALSE (fake.inputs[1].left) << "the release carries no buttons";
    }

    // A drag keeps going to the captured window, even over another one.
    fake.inputs.clear();
    canvas.mouseDown (event ({ 250, 50 }, left()));
    canvas.mouseDrag (event ({ 50, 50 }, left(), { 250, 50 }));
    ASSERT_EQ (fake.inputs.size(), 2u);
    EXPECT_EQ (fake.inputs[1].kind, 1);
    EXPECT_EQ (fake.inputs[1].window, 3);
    // The position stays relative to the captured window and is not clamped: (50 - 150) / 150 is
    // negative, left of window 3.
    EXPECT_NEAR (fake.inputs[1].x, -100.0 / 150.0, 1e-6);
    EXPECT_TRUE (fake.inputs[1].left);
    canvas.mouseUp (event ({ 50, 50 }));
    // No capture is -1, because 0 is a valid window id.
    EXPECT_EQ (canvas.capturedWindow(), -1);

    // Moves without buttons go to the window under the pointer; empty space sends nothing.
    fake.inputs.clear();
    canvas.mouseMove (event ({ 250, 150 }));
    ASSERT_EQ (fake.inputs.size(), 1u);
    EXPECT_EQ (fake.inputs[0].window, 3);
    EXPECT_FALSE (fake.inputs[0].left);
}

TEST_F (CanvasFixture, NothingIsSentWhileReconnecting)
{
    fake.view.frame = { 0, 0, 300, 228 };
    picture.add (fake.view, 2, 0, { 0, 28, 300, 200 }, 0xffc0c0c0);
    fake.view.pointerVisible = true;
    // The view still has its windows and a visible pointer, so only this flag can hold the events
    // back.
    fake.view.paused = true;
    paint (300, 228);

    canvas.mouseMove (event ({ 100, 100 }));
    canvas.mouseDown (event ({ 100, 100 }, left()));
    canvas.mouseDrag (event ({ 120, 100 }, left(), { 100, 100 }));
    canvas.mouseUp (event ({ 120, 100 }));
    canvas.mouseWheelMove (event ({ 100, 100 }), juce::MouseWheelDetails { 0.0f, 0.5f, false, false, false });
    // The key is still consumed, so it does not travel on to a parent component.
    EXPECT_TRUE (canvas.keyPressed (juce::KeyPress ('a', 0, 'a')));
    // With the 8 pixel inset the box spans x 264 to 292 at this scale of 1, so 290 hits it.
    canvas.mouseDown (event ({ 290, 10 }, left())); // close box
    canvas.mouseUp (event ({ 290, 10 }));
    canvas.mouseDown (event ({ 100, 10 }, left())); // title bar
    canvas.mouseDrag (event ({ 140, 10 }, left(), { 100, 10 }));
    canvas.mouseUp (event ({ 140, 10 }));
    EXPECT_TRUE (fake.inputs.empty());
    EXPECT_TRUE (fake.closed.empty());
    EXPECT_TRUE (fake.moves.empty());

    const auto dimmed = shot.getPixelAt (100, 100);
    // Half of 0xc0, which is 192, is 96; the tolerance of 2 allows for rounding in the blend.
    EXPECT_NEAR (dimmed.getRed(), 0xc0 / 2, 2) << "the last picture stays, dimmed by half";
}

TEST_F (CanvasFixture, KeysGoToTheCapturedWindowOrWindowZero)
{
    fake.view.frame = { 0, 0, 400, 200 };
    picture.add (fake.view, 0, 0, { 0, 0, 200, 200 }, 0xff111111, false);
    picture.add (fake.view, 3, 1, { 200, 0, 200, 200 }, 0xff222222, false);
    paint (400, 200);

    const struct
    {
        juce::KeyPress key;
        // Class 0 is a character and the other classes name a special key, with the character left
        // at 0. With Ctrl the typed text is a control code, so the letter comes from the key code
        // in lower case and shift travels as a flag. Without Ctrl the typed text is sent as it is,
        // so Q stays upper case. Space is a class of its own although it has text. F1 to F12 run
        // from 16 to 27.
        int keyClass, character;
        bool ctrl, shift;
    } cases[] = {
        { juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 1), 0, 'a', true, false },
        { juce::KeyPress ('A', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 1), 0, 'a', true, true },
        { juce::KeyPress ('q', 0, 'q'), 0, 'q', false, false },
        { juce::KeyPress ('Q', juce::ModifierKeys::shiftModifier, 'Q'), 0, 'Q', false, true },
        { juce::KeyPress (juce::KeyPress::leftKey), 1, 0, false, false },
        { juce::KeyPress (juce::KeyPress::deleteKey), 10, 0, false, false },
        { juce::KeyPress (juce::KeyPress::backspaceKey), 11, 0, false, false },
        { juce::KeyPress (juce::KeyPress::returnKey), 14, 0, false, false },
        { juce::KeyPress (juce::KeyPress::spaceKey, 0, ' '), 15, 0, false, false },
        { juce::KeyPress (juce::KeyPress::F1Key), 16, 0, false, false },
        { juce::KeyPress (juce::KeyPress::F12Key), 27, 0, false, false },
    };
    for (const auto& c : cases)
    {
        fake.inputs.clear();
        EXPECT_TRUE (canvas.keyPressed (c.key));
        ASSERT_EQ (fake.inputs.size(), 1u) << c.key.getTextDescription();
        const auto& e = fake.inputs[0];
        EXPECT_EQ (e.kind, 5);
        EXPECT_EQ (e.window, 0) << "no button held: window 0";
        EXPECT_EQ ((int) e.keyClass, c.keyClass) << c.key.getTextDescription();
        EXPECT_EQ (e.key, c.character) << c.key.getTextDescription();
        EXPECT_EQ (e.ctrl, c.ctrl);
        EXPECT_EQ (e.shift, c.shift);
    }

    // A key with no character and no special code sends nothing, but is consumed.
    fake.inputs.clear();
    // F13 lies past the last function key that has a class.
    EXPECT_TRUE (canvas.keyPressed (juce::KeyPress (juce::KeyPress::F13Key)));
    EXPECT_TRUE (fake.inputs.empty());

    // The button is left down, which keeps window 3 captured. The press itself is cleared from the
    // list, so the key is the only entry checked.
    canvas.mouseDown (event ({ 300, 100 }, left()));
    fake.inputs.clear();
    canvas.keyPressed (juce::KeyPress ('x', 0, 'x'));
    ASSERT_EQ (fake.inputs.size(), 1u);
    EXPECT_EQ (fake.inputs[0].window, 3) << "a button held over window 3";
}

TEST_F (CanvasFixture, TheImageIsCachedWhileTheGenerationHolds)
{
    fake.view.frame = { 0, 0, 100, 100 };
    auto& w = picture.add (fake.view, 1, 0, { 0, 0, 100, 100 }, 0xff0000ff, false);
    // The canvas compares this number with that of its copy, so whoever changes the pixels has to
    // change it too.
    w.generation = 3;
    paint (100, 100);
    EXPECT_EQ (shot.getPixelAt (50, 50), juce::Colour (0xff0000ff));

    // The pixels are overwritten in place, with the same address and size, so only the generation
    // could tell the canvas about it.
    std::fill (picture.buffers[0].begin(), picture.buffers[0].end(), 0xff00ff00);
    paint (100, 100);
    EXPECT_EQ (shot.getPixelAt (50, 50), juce::Colour (0xff0000ff)) << "same generation: the cached image";

    fake.view.windows[0].generation = 4;
    paint (100, 100);
    EXPECT_EQ (shot.getPixelAt (50, 50), juce::Colour (0xff00ff00)) << "a new generation is copied";

    // A padded stride copies only the window's width of each row.
    std::vector<uint32_t> padded (100 * 101, 0xffff0000);
    // Each source row is 100 yellow pixels and one red one as padding. The red must not end up in
    // the picture.
    for (int row = 0; row < 100; ++row)
        std::fill_n (padded.begin() + row * 101, 100, 0xffffff00);
    fake.view.windows[0].pixels = reinterpret_cast<const unsigned char*> (padded.data());
    // 101 pixels are 404 bytes, against the 400 that the window's width needs.
    fake.view.windows[0].stride = 101 * 4;
    fake.view.windows[0].generation = 5;
    paint (100, 100);
    EXPECT_EQ (shot.getPixelAt (99, 99), juce::Colour (0xffffff00));
    EXPECT_EQ (shot.getPixelAt (0, 99), juce::Colour (0xffffff00));

    // A stride shorter than a row would read past the rows: such a window is not drawn.
    fake.view.windows[0].stride = 99 * 4;
    // The new generation makes the canvas look at the window again. The 396 bytes are fewer than
    // the 400 of a row, so the background shows instead of the earlier yellow image.
    fake.view.windows[0].generation = 6;
    paint (100, 100);
    EXPECT_EQ (shot.getPixelAt (5, 5), juce::Colour (topbarBg));
}

TEST_F (CanvasFixture, PointerRingAndWaitingText)
{
    // The fake does hand over a view here, but an empty one, and that too has to read as no
    // picture.
    paint (300, 200);
    bool anyText = false;
    // The text is centred, so the middle row is searched until one pixel differs from the
    // background.
    for (int x = 0; x < 300 && ! anyText; ++x)
        anyText = shot.getPixelAt (x, 100) != juce::Colour (topbarBg);
    EXPECT_TRUE (anyText) << "without a picture: Waiting for the other computer";

    fake.view.frame = { 0, 0, 300, 200 };
    picture.add (fake.view, 0, 0, { 0, 0, 300, 200 }, 0xff000000, false);
    fake.view.pointerVisible = true;
    fake.view.pointerX = 0.5f;
    fake.view.pointerY = 0.5f;
    // The pointer position is a fraction of the picture, so 0.5 and 0.5 put it at (150, 100). The
    // sample lies 6 pixels to the right, on the ring.
    const auto ringAt = [this]
    { return shot.getPixelAt (150 + 6, 100); };
    paint (300, 200);
    EXPECT_GT (ringAt().getRed(), 100) << "the ring in soloYellow";
    EXPECT_EQ (shot.getPixelAt (150, 100), juce::Colour (0xff000000)) << "an outline, not a disc";

    canvas.showPointer = false;
    paint (300, 200);
    EXPECT_EQ (ringAt(), juce::Colour (0xff000000));
    canvas.showPointer = true;
    fake.view.paused = true;
    paint (300, 200);
    // The picture is black and stays black when dimmed, so any red here could only come from the
    // ring.
    EXPECT_EQ (ringAt().getRed(), 0) << "no pointer while reconnecting";

    fake.view.paused = false;
    // NaN fails every ordered comparison, so it needs care in a range check; such a position must
    // draw no ring.
    fake.view.pointerX = std::numeric_limits<float>::quiet_NaN();
    paint (300, 200);
    EXPECT_EQ (ringAt(), juce::Colour (0xff000000));
}

TEST_F (CanvasFixture, WheelGoesToTheWindowUnderThePointerOnly)
{
    fake.view.frame = { 0, 0, 200, 228 };
    picture.add (fake.view, 5, 0, { 0, 28, 200, 200 }, 0xff777777);
    paint (200, 228);
    canvas.mouseDown (event ({ 50, 100 }, left())); // a capture does not steer the wheel
    fake.inputs.clear();
    // The pointer is at (100 / 200, (128 - 28) / 200), the middle of the window's area, while the
    // held press was at (50, 100). The result 0.5, 0.5 therefore shows that the wheel uses its own
    // position.
    canvas.mouseWheelMove (event ({ 100, 128 }, juce::ModifierKeys (juce::ModifierKeys::altModifier)),
                           juce::MouseWheelDetails { 0.25f, -0.5f, true, true, false });
    ASSERT_EQ (fake.inputs.size(), 1u);
    const auto& e = fake.inputs[0];
    EXPECT_EQ (e.kind, 4);
    EXPECT_EQ (e.window, 5);
    EXPECT_NEAR (e.x, 0.5, 1e-6);
    EXPECT_NEAR (e.y, 0.5, 1e-6);
    EXPECT_FLOAT_EQ ((float) e.wheelX, 0.25f);
    EXPECT_FLOAT_EQ ((float) e.wheelY, -0.5f);
    EXPECT_TRUE (e.smooth);
    EXPECT_TRUE (e.reversed);
    EXPECT_TRUE (e.alt);
    // The left button is still captured from the press above, yet the wheel event reports it as
    // up. The Alt key is passed on.
    EXPECT_FALSE (e.left) << "no buttons on a wheel event";

    fake.inputs.clear();
    // The bar belongs to the window's frame and not to its picture, so a wheel turn over it is
    // dropped. The next one, at y 237.5, is below the 228 pixel high canvas and is dropped too.
    canvas.mouseWheelMove (event ({ 100, 10 }), juce::MouseWheelDetails { 0.0f, 1.0f, false, false, false }); // title bar
    canvas.mouseWheelMove (event ({ 100, 227.5f + 10 }), juce::MouseWheelDetails { 0.0f, 1.0f, false, false, false }); // outside
    EXPECT_TRUE (fake.inputs.empty());
}
} // namespace
