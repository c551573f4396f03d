/*
 * Shows the supporter's side of a help session: a card that takes the customer's code and reports
 * how joining goes, then the customer's picture under a top bar. A 30 Hz timer copies the status
 * from Actions, and a changed state or reason makes build() pick texts through pageFor(), set the
 * button handlers and call resized(). Painting works from that stored status plus link figures
 * read at paint time. Clicks and the code go back to Actions as plain calls, and the page follows
 * when a later tick sees the new status. Layout and painting repeat the same pixel offsets in
 * separate functions, so they must be changed together.
 */
#include "online/ui/help/OrvixLinkSupportWindow.h"

#include "online/ui/help/OrvixLinkHelpChip.h"
#include "online/ui/help/OrvixLinkHelpSheet.h"

#include "platform/A11y.h"
#include "platform/JuceCompat.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"

#include <algorithm>
#include <cmath>

namespace OrvixLinkSupport
{
namespace
{
// The link description's figures.
int askedModeOf (const LinkInfo& i) { return i.numbers[1]; }
// Zero means the figures do not yet apply: pictureLine() then shows the mode name alone.
int acknowledgedOf (const LinkInfo& i) { return i.numbers[2]; }
// Negative means unknown, and pictureLine() leaves the figure out; zero is a real value and is
// shown.
int fpsOf (const LinkInfo& i) { return i.numbers[3]; }
// In thousandths of the Mbit/s shown, so 2500 reads "2.5 Mbit/s"; negative means unknown.
int kbpsOf (const LinkInfo& i) { return i.numbers[4]; }

constexpr int windowWidth = 1000, windowHeight = 640;
constexpr int topBarHeight = 34;
constexpr int maxCardWidth = 480;
// The card is min(window width, 480) - 40 wide and its text column is inset 18 on both sides: 480
// - 40 - 2 * 18 = 404. resized() and paintCard() write the sum of these margins as a literal 76,
// so it has to follow any change here.
constexpr int cardMargin = 40, columnInset = 18;
constexpr int codeCardHeight = 270, cardHeight = 220;
constexpr int buttonHeight = 30, buttonGap = 8;
// The literals 344, 262 and 142 used with the notice derive from this size: 380 - 2 * 18 = 344 for
// the text, and a 100 x 30 button at (262, 142) ends 18 short of the right and bottom edges.
constexpr int noticeWidth = 380, noticeHeight = 190;
constexpr int answerWarnSeconds = 15, reconnectWarnSeconds = 10;
// Keeps the rounded delay within int range and the status text short.
constexpr double maxShownDelayMs = 99999.0;

constexpr const char* codeHeading = "Remote support";
constexpr const char* sessionEndedHeading = "Session ended";
constexpr const char* codeNotFoundBody = "This code is wrong or has expired. Check it with the customer. A code is valid for 10 minutes.";

int pageButtonWidth (const juce::String& text, int room)
{
    const auto textWidth = juce::Font (juce::FontOptions (15.0f)).getStringWidthFloat (text);
    const int wanted = std::max ((int) std::ceil (textWidth) + 28, 90);
    return std::max (std::min (wanted, room), 0);
}

float widthOf (const juce::Font& font, const juce::String& text) { return font.getStringWidthFloat (text); }
} // namespace

//==================================================================================================
Page pageFor (const OrvixLinkHelp::Status& s)
{
    // A state without a case below returns this page unfilled. build() then has no heading to
    // announce and picks its buttons from the state alone.
    Page p;
    const auto name = s.helperName.isEmpty() ? juce::String ("the customer") : s.helperName;
    switch (s.state)
    {
        case 0:
            p.heading = codeHeading;
            p.body = "Enter the code the customer sees. They have to allow it on their side.";
            p.primary = "Connect";
            return p;
        case 4:
            p.heading = codeHeading;
            p.body = "Asking...";
            p.secondary = "Cancel";
            return p;
        case 5:
            p.heading = "Waiting for " + name;
            p.body = "They need to approve on their device. This takes a moment.";
            p.secondary = "Cancel";
            return p;
        case 6:
            p.heading = "Connecting to " + name;
            p.body = "Opening the connection...";
            p.secondary = "Cancel";
            return p;
        // State 9 is the one that goes on to the second switch, where the reason for the end picks
        // the text.
        case 9:
            break;
        default:
            return p;
    }

    // Stays empty where the same attempt cannot simply be repeated; the page then gets a single
    // "Back" button.
    juce::String again;
    const auto& detail = s.detail;
    const auto cannotConnect = "Could not connect to " + name;
    switch (s.reason)
    {
        case 1:
            p.heading = sessionEndedHeading;
            p.body = "You ended the session. Nothing was changed outside Zantu Mix.";
            break;
        case 2:
            p.heading = name + " ended the session";
            p.body = "Nothing is left on your screen.";
            break;
        case 3:
            p.heading = name + " declined";
            p.body = "The customer did not allow the session. Nothing was changed.";
            again = "Try again";
            break;
        case 4:
            p.heading = "No answer from " + name;
            p.body = "The request stays 60 seconds. Ask them to look for it, then join again.";
            again = "Try again";
            break;
        case 5:
            p.heading = "Code not found";
            p.body = codeNotFoundBody;
            again = "Try again";
            break;
        case 6:
            p.heading = "Could not get the connection back";
            p.body = name + "'s Zantu Mix is no longer reachable. Join with a new code.";
            break;
        case 7:
            p.heading = "Could not reach the help service";
            p.body = "Check your internet connection, then try again. If other sites work, the service may be down for a moment.";
            again = "Try again";
            break;
        case 8:
        case 9:
            p.heading = cannotConnect;
            p.body = "Their network may be blocking the connection. Ask them to try another network, such as a phone hotspot, then join with a new code.";
            break;
        // A refusal is split further by its reason string. "not allowed" offers no retry, whether
        // it shows the supplied detail or the account text; "gone" reads like reason 5; anything
        // else offers a retry and prefers the detail over the built-in wording.
        case 10:
        {
            const auto& refused = s.refusedReason;
            if (refused == "not allowed" && detail.isNotEmpty())
            {
                p.heading = "That did not work";
                p.body = detail;
            }
            else if (refused == "not allowed")
            {
                p.heading = "This account cannot start sessions";
                p.body = "Your helper account has no access to Remote support. Ask an admin to grant it.";
            }
            else if (refused == "gone")
            {
                p.heading = "Code not found";
                p.body = codeNotFoundBody;
                again = "Try again";
            }
            else
            {
                p.heading = "That did not work";
                p.body = detail.isNotEmpty() ? detail : juce::String (refused == "rate" ? "Slow down a little." : "That did not work.");
                again = "Try again";
            }
            break;
        }
        case 13:
            p.heading = cannotConnect;
            // A supplied detail replaces the built-in advice; the heading stays the same either
            // way.
            p.body = detail.isNotEmpty() ? detail
                                         : juce::String ("The two devices must be on the same network. Put both on the same Wi-Fi or cable, then try again.");
            again = "Try again";
            break;
        case 14:
            p.heading = cannotConnect;
            p.body = detail.isNotEmpty() ? detail
                                         : juce::String ("The system did not let Zantu Mix use the local network. Turn Zantu Mix on in "
                                                         "Privacy & Security > Local Network, then try again.");
            break;
        // An unlisted reason still gets a complete page with a way back.
        default:
            p.heading = sessionEndedHeading;
            p.body = "The session is over.";
            break;
    }
    p.primaryHighlighted = true;
    // With a retry text the page has two buttons, the retry as primary and "Back" as secondary;
    // otherwise "Back" is the primary one.
    if (again.isNotEmpty())
    {
        p.primary = again;
        p.secondary = "Back";
    }
    else
        p.primary = "Back";
    return p;
}

// The delay test is negated so that NaN, which fails every comparison, counts as slow. The limits
// are 8 pictures and 150 ms: 8 at 149 ms is good, while 7 pictures or exactly 150 ms is slow.
bool isSlow (const Stats& stats) { return stats.picturesPerSecond < 8 || ! (stats.latencyMs < 150.0); }

// A delay of 42.4 ms at 25 pictures gives "Good   42 ms   25 fps". NaN gives "Slow   -- ms" and a
// negative finite delay is shown as 0.
juce::String linkStatusText (const Stats& stats)
{
    // The figures come from the network: a delay beyond any real one is shown clamped, not converted blindly.
    const auto delay = std::isfinite (stats.latencyMs) ? juce::String (juce::roundToInt (std::clamp (stats.latencyMs, 0.0, maxShownDelayMs)))
                                                       : juce::String ("--");
    return juce::String (isSlow (stats) ? "Slow" : "Good") + "   " + delay + " ms   " + juce::String (stats.picturesPerSecond) + " fps";
}

// Shared by pictureLine() and paintTopBar(), so the warning text and its yellow colour appear
// together.
bool pictureLimited (const LinkInfo& info) { return info.limited == 1; }

// Builds the line from the asked mode and whatever figures are known. Mode 0, level 80, 30 fps and
// 2500 give "Balance   80 % · 30 fps · 2.5 Mbit/s". A limited connection replaces the whole line
// with the warning.
juce::String pictureLine (const LinkInfo& info)
{
    if (pictureLimited (info))
        return "Your connection is limiting the picture";
    const int mode = askedModeOf (info);
    juce::String text = mode == 1 ? "Image Quality" : mode == 2 ? "Speed"
                                                                : "Balance";
    // Until the description is valid and acknowledged and has a level, the asked mode stands
    // alone, so no figures are shown that may not belong to it.
    if (info.valid && acknowledgedOf (info) != 0 && info.level >= 0)
    {
        // fromUTF8 is needed because juce::String takes a plain char literal as ASCII, and the
        // middle dot is two bytes.
        const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
        text << "   " << info.level << " %";
        if (fpsOf (info) >= 0)
            text << dot << fpsOf (info) << " fps";
        if (kbpsOf (info) >= 0)
            text << dot << juce::String ((double) kbpsOf (info) / 1000.0, 1) << " Mbit/s";
    }
    return text;
}

//==================================================================================================
Content::Content (Actions& a) : actions (a), canvas (a)
{
    setTitle ("Remote support");
    // Calls resized() at once, before the first refresh(), so resized() must cope with a default
    // status and buttons that have no text yet.
    setSize (windowWidth, windowHeight);

    canvas.setTitle ("The other computer's Zantu Mix");
    // Opaque means nothing behind the canvas is painted, so Canvas::paint() has to fill its whole
    // area.
    canvas.setOpaque (true);
    canvas.setWantsKeyboardFocus (true);
    addChildComponent (canvas);

    codeBox.setTitle ("The customer's code");
    codeBox.setTooltip ("The six digits the customer reads out.");
    // Because typed text is limited to six digits, codeChanged() and joinWithCode() need to check
    // nothing but the length.
    codeBox.setInputRestrictions (6, "0123456789");
    codeBox.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 34.0f, juce::Font::bold));
    codeBox.setJustification (juce::Justification::centred);
    codeBox.onTextChange = [this]
    { codeChanged(); };
    codeBox.onReturnKey = [this]
    { joinWithCode(); };
    addChildComponent (codeBox);

    // Added hidden; build() decides for each state which of them show.
    for (auto* b : { &primaryButton, &secondaryButton, &pointerButton, &fitButton, &actualSizeButton, &endButton, &pictureButton })
        addChildComponent (b);

    // The canvas flag is the truth and the button follows it. dontSendNotification keeps the
    // toggle change from triggering another click, which would flip the flag again.
    OrvixLinkHelp::setUpButton (pointerButton, "Their pointer", true, [this]
                                {
        canvas.showPointer = ! canvas.showPointer;
        pointerButton.setToggleState (canvas.showPointer, juce::dontSendNotification);
        canvas.repaint(); });
    // Fit and 100% act as a pair without a radio group: each handler sets both toggle states as
    // well as canvas.actualSize, so the three must be kept in step.
    OrvixLinkHelp::setUpButton (fitButton, "Fit", true, [this]
                                {
        canvas.actualSize = false;
        fitButton.setToggleState (true, juce::dontSendNotification);
        actualSizeButton.setToggleState (false, juce::dontSendNotification);
        canvas.repaint(); });
    OrvixLinkHelp::setUpButton (actualSizeButton, "100%", false, [this]
                                {
        canvas.actualSize = true;
        fitButton.setToggleState (false, juce::dontSendNotification);
        actualSizeButton.setToggleState (true, juce::dontSendNotification);
        canvas.repaint(); });
    OrvixLinkHelp::setUpButton (endButton, "End session", false, [this]
                                { actions.end(); });
    // Both the off and the on colour are set so the text stays red whatever the toggle state.
    endButton.setColour (juce::TextButton::textColourOffId, juce::Colour (muteRed));
    endButton.setColour (juce::TextButton::textColourOnId, juce::Colour (muteRed));
    OrvixLinkHelp::setUpButton (pictureButton, "Picture", false, [this]
                                { showPictureMenu(); });
    pictureButton.setTitle ("Picture mode");
    pictureButton.setTooltip ("How the picture is coded: Image Quality, Balance or Speed. You can change it at any time.");

    // Builds the first page right away instead of leaving the window blank until the first tick.
    refresh();
    startTimerHz (30);
}

// Ends the ticks before the members that refresh() uses are destroyed.
Content::~Content() { stopTimer(); }

void Content::timerCallback() { refresh(); }

// Polls the status rather than being told of changes. A rebuild empties the code box, replaces the
// handlers and announces the page, so it must not run on every tick: a countdown going from 20 to
// 19 causes a repaint and nothing more.
void Content::refresh()
{
    const auto status = actions.supportStatus();
    // The built flag forces the first build even if the first status equals the default one.
    const bool due = ! built || status.state != last.state || status.reason != last.reason;
    // Has to be stored before build(), which reads last and not the local copy.
    last = status;
    if (due)
        build();
    if (connected())
    {
        // Repainting the canvas also repaints the "Connection lost" notice lying over it, which
        // keeps its countdown moving. The bar strip is added separately, as it lies outside the
        // canvas.
        canvas.repaint();
        repaint (0, 0, getWidth(), std::min (getHeight(), topBarHeight));
    }
    else
        repaint();
}

// Sets up everything that depends on the state, starting from a neutral one because the same two
// page buttons serve every page. It ends by laying out, announcing and focusing, which need the
// texts and visibility to be final.
void Content::build()
{
    built = true;
    const int state = last.state;
    canvas.setVisible (connected());
    codeBox.setVisible (state == 0);

    // The view buttons need state 7 and disappear during a lost connection (state 8), while "End
    // session" stays as long as connected() holds.
    pointerButton.setVisible (state == 7);
    fitButton.setVisible (state == 7);
    actualSizeButton.setVisible (state == 7);
    endButton.setVisible (connected());
    pictureButton.setVisible (connected() && actions.windowControl());

    // Drops the previous page's handlers and hides both buttons, so a page that sets up just one
    // cannot leave the other visible with an old action.
    for (auto* b : { &primaryButton, &secondaryButton })
    {
        b->setVisible (false);
        b->setEnabled (true);
        b->onClick = nullptr;
    }
    heading.clear();
    body.clear();

    const auto page = pageFor (last);
    heading = page.heading;
    body = page.body;
    if (state == 0)
    {
        codeBox.setText ({}, false); // clears the undo history too
        OrvixLinkHelp::setUpButton (primaryButton, page.primary, false, [this]
                                    { joinWithCode(); });
        primaryButton.setVisible (true);
        // The box was emptied without a change message, so codeChanged() does not run and the
        // button has to be disabled here.
        primaryButton.setEnabled (false);
    }
    else if (state == 4 || state == 5 || state == 6)
    {
        // Cancelling a pending request uses the same call as ending a running session.
        OrvixLinkHelp::setUpButton (secondaryButton, page.secondary, false, [this]
                                    { actions.end(); });
        secondaryButton.setVisible (true);
    }
    else if (state == 8)
    {
        OrvixLinkHelp::setUpButton (primaryButton, "Leave", false, [this]
                                    { actions.end(); });
        primaryButton.setColour (juce::TextButton::textColourOffId, juce::Colour (muteRed));
        primaryButton.setColour (juce::TextButton::textColourOnId, juce::Colour (muteRed));
        primaryButton.setVisible (true);
    }
    else if (state == 9)
    {
        // The two buttons of an ended page both call actions.reset(); pageFor() changes their
        // wording, not what they do.
        OrvixLinkHelp::setUpButton (primaryButton, page.primary, true, [this]
                                    { actions.reset(); });
        primaryButton.setVisible (true);
        if (page.secondary.isNotEmpty())
        {
            OrvixLinkHelp::setUpButton (secondaryButton, page.secondary, false, [this]
                                        { actions.reset(); });
            secondaryButton.setVisible (true);
        }
    }

    // The red set for "Leave" stays on the shared button until removed, and would otherwise colour
    // "Back" or "Connect" on the next page.
    if (state != 8)
    {
        primaryButton.removeColour (juce::TextButton::textColourOffId);
        primaryButton.removeColour (juce::TextButton::textColourOnId);
    }
    // Raises "Leave" above its siblings; false means it does not take the keyboard focus.
    if (connected())
        primaryButton.toFront (false);

    setDescription (heading + ". " + body);
    // The window size has not changed, so JUCE will not call this by itself, yet the layout
    // depends on the state, the button texts and their visibility.
    resized();

    // Spoken once per change of state or reason. Pages without a heading, such as those of states
    // 7 and 8, stay silent.
    if (heading.isNotEmpty())
        A11y::announce (heading + ". " + body, A11y::defaultPriority);

    // A component can take the focus only while it is on screen, and the first build runs inside
    // the constructor, before the window exists.
    if (state == 0 && isShowing())
        codeBox.grabKeyboardFocus();
}

// Runs on each edit: the sixth digit enables and highlights "Connect", and deleting one undoes
// both.
void Content::codeChanged()
{
    const bool complete = codeBox.getText().length() == 6;
    primaryButton.setEnabled (complete);
    primaryButton.setToggleState (complete, juce::dontSendNotification);
}

// Reached from "Connect" and from the Return key. Return works with an incomplete code too, so the
// length is checked again here and not left to the disabled button.
void Content::joinWithCode()
{
    if (last.state != 0)
        return;
    const auto code = codeBox.getText();
    if (code.length() == 6)
        actions.join (code);
}

// Item ids are the mode numbers reordered, because a popup menu returns 0 when dismissed and mode
// 0 (Balance) could not be told from that. Ids 1, 2 and 3 stand for modes 1, 0 and 2;
// choosePictureItem() turns them back.
void Content::showPictureMenu()
{
    const auto info = actions.linkInfo();
    const int mode = askedModeOf (info);
    juce::PopupMenu menu;
    menu.addItem (1, "Image Quality", true, mode == 1);
    menu.addItem (2, "Balance", true, mode == 0);
    menu.addItem (3, "Speed", true, mode == 2);
    // The menu answers later, when this component may already be gone; the safe pointer is null by
    // then.
    juce::Component::SafePointer<Content> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&pictureButton).withStandardItemHeight (30),
                        [self] (int chosen)
                        {
                            if (self != nullptr)
                                self->choosePictureItem (chosen);
                        });
}

void Content::choosePictureItem (int itemId)
{
    // 0 means the menu was closed without a choice, so the mode stays as it is.
    if (itemId <= 0)
        return;
    actions.setQuality (itemId == 1 ? 1 : itemId == 2 ? 0
                                                      : 2);
    repaint (0, 0, getWidth(), std::min (getHeight(), topBarHeight));
}

//==================================================================================================
juce::Rectangle<int> Content::cardBounds() const
{
    // In a 1000 x 640 window the code page's card is 440 x 270 at (280, 185), with its column from
    // x 298 to 702. resized() and paintCard() both start from this rectangle, which keeps the
    // controls on the painted card.
    const int w = std::min (getWidth(), maxCardWidth);
    const int h = last.state == 0 ? codeCardHeight : cardHeight;
    return juce::Rectangle<int> (w - cardMargin, h).withCentre (getLocalBounds().getCentre());
}

void Content::resized()
{
    if (connected())
    {
        const int barHeight = std::min (getHeight(), topBarHeight);
        canvas.setBounds (0, topBarHeight, getWidth(), std::max (getHeight() - topBarHeight, 0));
        int right = getWidth() - 8;
        const int y = 2, h = std::max (barHeight - 4, 0);
        // Places from right to left with gaps of 6, keeping 8 free at the left edge; a button that
        // no longer fits is cut, down to zero width. At 1000 wide with the picture button, "End
        // session" spans 882 to 992, the picture button 776 to 876, and the pointer button starts
        // at 528.
        const auto place = [&] (juce::Component& c, int width)
        {
            const int room = std::max (right - 8, 0);
            const int wCut = std::min (width, room);
            c.setBounds (right - wCut, y, wCut, h);
            right -= wCut + 6;
        };
        place (endButton, 110);
        // A zero width lets the others move right, though the 6 pixel gap is still used up.
        place (pictureButton, actions.windowControl() ? 100 : 0);
        place (actualSizeButton, 60);
        place (fitButton, 50);
        place (pointerButton, 120);
        // Puts "Leave" into the notice that paintOverChildren() draws centred: at 1000 x 640 the
        // panel starts at (310, 225) and the button at (572, 367). The two must move together.
        if (last.state == 8)
            primaryButton.setBounds ((getWidth() - noticeWidth) / 2 + 262, (getHeight() - noticeHeight) / 2 + 142, 100, buttonHeight);
        return;
    }

    const auto card = cardBounds();
    const int w = std::min (getWidth(), maxCardWidth);
    const int columnX = card.getX() + columnInset, columnWidth = std::max (w - 76, 0);
    if (last.state == 0)
        codeBox.setBounds (columnX, card.getY() + 140, columnWidth, 56);
    // Leaves 18 below the buttons on both card heights: 222 + 30 + 18 = 270 and 172 + 30 + 18 =
    // 220.
    const int buttonsY = card.getY() + (last.state == 0 ? 222 : 172);
    int right = columnX + columnWidth;
    int room = columnWidth;
    const int primaryWidth = pageButtonWidth (primaryButton.getButtonText(), room);
    primaryButton.setBounds (right - primaryWidth, buttonsY, primaryWidth, buttonHeight);
    // A hidden primary button takes no space, so a lone "Cancel" sits at the right edge. A visible
    // one of 90 moves the secondary button's right edge 98 to the left.
    right -= primaryButton.isVisible() ? primaryWidth + buttonGap : 0;
    room = std::max (right - columnX, 0);
    const int secondaryWidth = pageButtonWidth (secondaryButton.getButtonText(), room);
    secondaryButton.setBounds (right - secondaryWidth, buttonsY, secondaryWidth, buttonHeight);
}

void Content::paint (juce::Graphics& g)
{
    if (connected())
        paintTopBar (g);
    else
        paintCard (g);
}

void Content::paintCard (juce::Graphics& g)
{
    g.fillAll (juce::Colour (bodyBg));
    const auto card = cardBounds();
    fillGlassPanel (g, card, 7.0f);
    const int w = std::min (getWidth(), maxCardWidth);
    const int columnX = card.getX() + columnInset, columnWidth = std::max (w - 76, 0);

    const juce::Rectangle<int> labelRow (columnX, card.getY() + 18, columnWidth, 22);
    g.setColour (juce::Colour (accentBlue));
    g.fillRect (juce::Rectangle<int> (columnX, labelRow.getCentreY() - 6, 3, 12));
    g.setColour (readableOnGlassIn (juce::Colour (textDim), bodyTextContrast, card, labelRow));
    g.setFont (juce::FontOptions (14.0f, juce::Font::bold));
    g.drawText ("Remote Help", labelRow.withTrimmedLeft (9), juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (textBright));
    g.setFont (juce::FontOptions (17.0f, juce::Font::bold));
    g.drawFittedText (heading, { columnX, card.getY() + 50, columnWidth, 24 }, juce::Justification::centredLeft, 1);

    g.setColour (juce::Colour (textNormal));
    g.setFont (juce::FontOptions (14.0f));
    // The scale of 1.0 forbids squeezing the letters; the text gets up to three lines. The box
    // ends at 140, where the code box or the answer countdown begins.
    g.drawFittedText (body, { columnX, card.getY() + 82, columnWidth, 58 }, juce::Justification::topLeft, 3, 1.0f);

    if (last.state == 5)
    {
        const int left = last.requestSecondsLeft;
        // Turns yellow below 15, so 15 is still normal and 14 is the first warning.
        g.setColour (juce::Colour (left < answerWarnSeconds ? soloYellow : textNormal));
        g.drawText ("Answer within " + OrvixLinkHelp::clockText (left), juce::Rectangle<int> (columnX, card.getY() + 140, columnWidth, 20),
                    juce::Justification::centredLeft, true);
    }
}

// Lays the texts out from left to right: x is the next free position and room is what remains
// before the buttons. Avatar, name and product name each take their share, and the status is then
// aligned to the right end of the rest.
void Content::paintTopBar (juce::Graphics& g)
{
    // The bar's last pixel row is the border line, so texts are centred in the 33 rows above it.
    const int barY = std::min (getHeight(), topBarHeight) - 1;
    g.setColour (juce::Colour (bodyBg));
    g.fillRect (0, 0, getWidth(), barY + 1);
    g.setColour (juce::Colour (sectionBorder));
    g.fillRect (0, barY, getWidth(), 1);

    const bool pictureModes = actions.windowControl();
    const float barH = (float) barY;
    float x = 8.0f;
    float room = (float) getWidth() - 16.0f;
    const auto& name = last.helperName;

    const juce::Rectangle<float> avatar (x, (barH - 20.0f) / 2.0f, 20.0f, 20.0f);
    g.setColour (juce::Colour (accentBlue));
    g.fillEllipse (avatar);
    if (name.isNotEmpty())
    {
        g.setColour (readableOn (juce::Colour (textBright), juce::Colour (accentBlue), bodyTextContrast));
        g.setFont (juce::FontOptions (11.0f, juce::Font::bold));
        g.drawText (name.substring (0, 1).toUpperCase(), avatar, juce::Justification::centred, false);
    }
    x += 28.0f;
    room -= 28.0f;
    // Keeps the texts clear of the button row placed by resized(). At 1000 wide with the picture
    // button, x is 36 and room is 480, so texts end at 516, before the pointer button at 528.
    // Without it they end at 622, before 628. New button widths need new figures here.
    room -= std::min (room, pictureModes ? 476.0f : 370.0f);
    room = std::max (room, 0.0f);

    const juce::Font nameFont (juce::FontOptions (14.0f, juce::Font::bold));
    // A long name gets at most half the room, so the product name and status keep some space.
    const float nameWidth = std::min (std::ceil (widthOf (nameFont, name)) + 6.0f, room / 2.0f);
    g.setColour (juce::Colour (textBright));
    g.setFont (nameFont);
    g.drawText (name, juce::Rectangle<float> (x, 0, nameWidth, barH), juce::Justification::centredLeft, true);
    x += nameWidth;
    room -= nameWidth;
    const float productWidth = std::min (60.0f, room);
    g.setColour (juce::Colour (textDim));
    g.setFont (juce::FontOptions (13.0f));
    g.drawText ("Zantu Mix", juce::Rectangle<float> (x, 0, productWidth, barH), juce::Justification::centredLeft, true);
    x += productWidth;
    room -= productWidth;

    const auto stats = actions.stats();
    const bool lost = last.state == 8;
    // A lost connection shows fixed text, since the last figures would no longer describe the
    // link.
    const juce::String status = lost ? juce::String ("--   Lost   No connection") : linkStatusText (stats);
    const juce::Font small (juce::FontOptions (13.0f));
    const float right = x + std::max (room, 0.0f);
    const float statusWidth = std::min (std::ceil (widthOf (small, status)) + 8.0f, std::max (room, 0.0f));
    const juce::Rectangle<float> statusBox (right - statusWidth, 0, statusWidth, barH);
    g.setColour (juce::Colour (textNormal));
    g.setFont (small);
    g.drawText (status, statusBox, juce::Justification::centredRight, true);

    const auto dotColour = lost ? muteRed : isSlow (stats) ? soloYellow
                                                           : meterGreen;
    g.setColour (juce::Colour (dotColour));
    // The dot reaches 13.5 pixels left of the status box, which is why the picture line ends 14
    // before it.
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre ({ statusBox.getX() - 10.0f, barH / 2.0f }));

    if (last.state == 7 && pictureModes)
    {
        const auto info = actions.linkInfo();
        const auto line = pictureLine (info);
        const float left = x + 8.0f; // clear of "Zantu Mix" when the line is cut
        const float lineRight = statusBox.getX() - 14.0f;
        // Shrinks to zero when the status leaves no space, never to a negative width.
        const float lineWidth = std::min (std::ceil (widthOf (small, line)) + 8.0f, std::max (lineRight - left, 0.0f));
        g.setColour (juce::Colour (pictureLimited (info) ? soloYellow : textDim));
        g.drawText (line, juce::Rectangle<float> (lineRight - lineWidth, 0, lineWidth, barH), juce::Justification::centredRight, true);
    }
}

// Drawn here and not in paint(), because the canvas is a child and would cover anything painted
// before it.
void Content::paintOverChildren (juce::Graphics& g)
{
    if (last.state != 8)
        return;
    g.saveState();
    // The notice is painted after the button too, so its area is cut out of the clip to keep
    // "Leave" visible. saveState() and restoreState() confine that cut to this method.
    g.excludeClipRegion (primaryButton.getBounds());
    const auto panel = juce::Rectangle<int> (noticeWidth, noticeHeight).withCentre (getLocalBounds().getCentre());
    fillGlassPanel (g, panel, 7.0f);
    const auto name = last.helperName.isEmpty() ? juce::String ("the customer") : last.helperName;

    g.setColour (juce::Colour (textBright));
    g.setFont (juce::FontOptions (17.0f, juce::Font::bold));
    g.drawText ("Connection lost", juce::Rectangle<int> (panel.getX() + 18, panel.getY() + 18, 344, 24), juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (textNormal));
    g.setFont (juce::FontOptions (14.0f));
    g.drawFittedText ("The last picture stays and nothing you do is sent. Zantu Mix tries to reconnect to " + name + " for 30 seconds.",
                      { panel.getX() + 18, panel.getY() + 42, 344, 54 }, juce::Justification::topLeft, 3);

    const int left = last.reconnectSecondsLeft;
    // Warns in yellow from 9 downwards.
    g.setColour (juce::Colour (left < reconnectWarnSeconds ? soloYellow : textNormal));
    g.drawText ("Trying again for " + OrvixLinkHelp::clockText (left), juce::Rectangle<int> (panel.getX() + 18, panel.getY() + 96, 344, 24),
                juce::Justification::centredLeft, true);
    g.restoreState();
}

//==================================================================================================
Window::Window (Actions& a)
    : juce::DocumentWindow ("Remote support", juce::Colour (bodyBg), juce::DocumentWindow::closeButton), actions (a)
{
    setUsingNativeTitleBar (true); // first, so the window is sized around the content's 1000 x 640
    // setContentOwned() hands ownership to the window, so contentView is a plain pointer that must
    // not be deleted here. Its true argument sizes the window to the content.
    contentView = new Content (a);
    setContentOwned (contentView, true);
    setResizable (true, false);
    // At the minimum width of 560 the full button row still fits: it needs 464 up to x 552 and so
    // starts at 88.
    setResizeLimits (560, 420, 4096, 4096);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

// Makes the same calls in the same order as "End session" followed by "Back". The window is
// hidden, not deleted, so its content and timer live on and keep following the status.
void Window::closeButtonPressed()
{
    actions.end();
    actions.reset();
    setVisible (false);
}
} // namespace OrvixLinkSupport
