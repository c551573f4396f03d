/*
 * Builds and draws a card whose text, buttons and height follow a help status or a pending
 * file-dialog question. update() stores the status and calls build() when the page itself differs.
 * build() then sets title and body, gives the buttons their clicks, lays them out through
 * resized() and announces the text. Painting reads the stored status again, so running countdowns
 * need a repaint but no rebuild. The height functions and paint() share the same measuring helpers
 * and pixel constants, so a spacing changed in one has to be changed in the other.
 */
#include "online/ui/help/OrvixLinkHelpSheet.h"

#include "document/RemoteHelpGate.h"
#include "online/ui/help/OrvixLinkHelpChip.h"
#include "platform/A11y.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"

#include <cmath>

namespace OrvixLinkHelp
{
namespace
{
// The base page height is the sum of what paint() and resized() use on the plainest page: 18
// margin, 22 header, 10 gap, 24 title, 8 gap, 40 body, 16 gap, 30 button row and 18 margin make
// 186.
constexpr int cardMaxWidth = 480, cardMargin = 18, basePageHeight = 186;
// The body's box is at least two lines tall (and keeps 8 pixels under a longer text); the permission cards are at least 112 pixels, each
// of their lines at least 20, and the card's own padding is 6 above and below and 8 at the sides.
constexpr int bodyMinHeight = 40, cardsMinHeight = 112, cardLineMinHeight = 20, cardPadX = 8, cardPadY = 6, cardHeadingHeight = 18;

juce::Colour colourOf (juce::uint32 argb) { return juce::Colour (argb); }

juce::Font bold (float height) { return juce::Font (height, juce::Font::bold); }

// Measuring and drawing both go through this layout, so a text breaks into the same lines in both
// as long as font and width agree.
juce::TextLayout wrapped (const juce::String& text, const juce::Font& font, juce::Colour colour, int width)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, font, colour);
    juce::TextLayout layout;
    // A very narrow sheet can give a content width of 0 or, inside a permission card, a negative
    // one; the layout then gets a width of 1.
    layout.createLayout (s, (float) juce::jmax (1, width));
    return layout;
}

int wrappedHeight (const juce::String& text, const juce::Font& font, int width)
{
    // The colour has no effect on the height, so a default one will do. Rounding up keeps a
    // fractional last line inside the whole-pixel box.
    return (int) std::ceil (wrapped (text, font, {}, width).getHeight());
}

// One column of the permissions block. The strings are plain pointers, so they must outlive the
// card; the literals used below do.
struct PermissionCard
{
    juce::uint32 colour;
    const char* heading;
    std::vector<const char*> lines;
};

// The index must be 0 or 1, as in the loops that call this. The table is built on the first call
// and lives until the program ends, so callers may hold the reference.
const PermissionCard& permissionCard (int index)
{
    static const PermissionCard cards[] = {
        { meterGreen, "Can", { "See this Zantu Mix window", "Click, drag and type in it", "Open menus and plugin windows" } },
        { muteRed, "Cannot", { "Open a file without asking you", "Quit the app or touch your licence or account", "Hear you", "See anything outside Zantu Mix" } }
    };
    return cards[index];
}

/** The width of each permission card for a content width. */
int permissionCardWidth (int contentWidth, int index) { return index == 0 ? (contentWidth - 8) / 2 : contentWidth - 8 - (contentWidth - 8) / 2; }

// The height of one permission line. The width passed in is the card's outer width, and the side
// padding comes off here, so a 198 pixel card wraps its lines at 182. Callers must not subtract
// the padding themselves.
int permissionLineHeight (const char* line, int cardWidth)
{
    // The 5 extra pixels separate neighbouring lines: a text 30 pixels high takes 35, while one of
    // 14 would take 19 and is raised to 20.
    return juce::jmax (cardLineMinHeight, wrappedHeight (line, Sheet::cardTextFont(), cardWidth - 2 * cardPadX) + 5);
}
} // namespace

void setUpButton (juce::Button& button, const juce::String& text, bool highlighted, std::function<void()> onClick)
{
    if (button.getButtonText() != text)
    {
        button.setButtonText (text);
        button.repaint();
    }
    button.setTitle (text);
    button.setTooltip (text);
    button.getProperties().set ("menuFont", true);
    // The toggle state serves only as the highlight here, so it is set without a notification;
    // otherwise setting up a button could reach its listeners as if it had been clicked.
    button.setToggleState (highlighted, juce::dontSendNotification);
    button.onClick = std::move (onClick);
}

juce::String formatCode (const juce::String& code)
{
    // Only the length is checked, not whether the characters are digits. An empty code, for
    // instance, shows as the placeholder.
    if (code.length() != 6)
        return "--- ---";
    return code.substring (0, 3) + " " + code.substring (3);
}

//==================================================================================================
Sheet::Sheet (Actions& a) : actions (a)
{
    getProperties().set ("noRemote", true);
    // Without keyboard focus keyPressed() would not get the Escape key.
    setWantsKeyboardFocus (true);
    // Tab moves among this sheet's own buttons and does not wander into the window behind it.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    setTitle ("Remote Help");
    // The buttons are added hidden; build() makes visible the ones its page needs.
    for (auto* b : { &closeButton, &secondaryButton, &primaryButton, &copyButton })
        addChildComponent (b);
}

void Sheet::update (const Status& s, bool fileDialog)
{
    // The first call always builds, even if the status equals a default one, because nothing has
    // been built yet. The comparison has to come before the new status is stored, or it would
    // compare the status with itself.
    const bool pageChanged = ! built || s.state != status.state || s.reason != status.reason;
    status = s;
    if (pageChanged || fileDialog != fileDialogPage)
    {
        // Both the flag and the flag for a finished first build are set before build(), which
        // chooses its page from fileDialogPage.
        fileDialogPage = fileDialog;
        built = true;
        build();
    }
    // Seconds left can change without a rebuild. paint() reads them from the status, so this is
    // enough to move the countdown, and the buttons keep their state and focus.
    repaint();
}

// Makes the page from scratch out of status and fileDialogPage. The click handlers are small
// lambdas that capture this, so they must not outlive the sheet; they are stored in the sheet's
// own buttons.
void Sheet::build()
{
    // Everything from the last page is cleared first. A button this page does not show is left
    // hidden and without a click, so an old action such as accepting a request cannot stay
    // attached to it.
    for (auto* b : { &closeButton, &secondaryButton, &primaryButton, &copyButton })
    {
        b->setVisible (false);
        b->setEnabled (true);
        b->onClick = nullptr;
    }
    title = body = {};

    const auto name = status.helperName;
    const auto nameOrHelper = name.isNotEmpty() ? name : juce::String ("The helper");
    // Captured by value in the handlers below, because they run long after build() has returned
    // and its locals are gone.
    auto close = [this]
    {
        if (onClose)
            onClose();
    };
    // The action goes first and close() last: the sheet's owner deletes it, and onClose may lead
    // to that, after which the captured this could no longer be used.
    auto cancelRequest = [this, close]
    {
        actions.end();
        close();
    };
    auto dismiss = [this, close]
    {
        actions.reset();
        close();
    };
    // This does not close the sheet. It stays open, and the next update() with another state or
    // reason brings the following page.
    auto startAgain = [this]
    {
        actions.reset();
        actions.requestHelp();
    };
    auto decline = [this]
    { actions.decline(); };
    auto accept = [this]
    { actions.accept(); };
    auto end = [this]
    { actions.end(); };

    // Button texts and clicks must be set through here before resized() runs at the end, since the
    // row is laid out from the visible buttons and their text widths.
    auto show = [] (juce::Button& b, const juce::String& text, bool highlighted, std::function<void()> click)
    {
        setUpButton (b, text, highlighted, std::move (click));
        b.setVisible (true);
    };
    auto closeBox = [&] (std::function<void()> click)
    { show (closeButton, "x", false, std::move (click)); };

    // The file-dialog question goes before any help state, so it is shown whatever the status
    // says. The session's own page returns when update() is called with the flag off.
    if (fileDialogPage)
    {
        title = nameOrHelper + " wants to open a file dialog";
        body = "The dialog opens on your screen only. The helper does not see it, and nothing is opened unless you choose a file.";
        show (secondaryButton, "Not now", false, close);
        show (primaryButton, "Allow", true, [close]
              {
                  // Allowing opens a window of 60000 milliseconds from now. The sum is made in
                  // unsigned arithmetic, where passing the top of the range wraps; the same sum in
                  // signed 32-bit numbers would be undefined there.
                  gate().fileDialogAllowedUntilMs = (int32_t) ((uint32_t) Gate::nowMs() + 60000u);
                  close(); });
        closeBox (close);
    }
    else if (status.state == 0 || status.state == 1 || status.state == 2)
    {
        title = "Get help from Zantu Audio";
        body = status.state == 2 ? "Give this code to Zantu Audio support. Support sees and controls only this Zantu Mix window." : "Getting your code...";
        show (secondaryButton, "Cancel", false, cancelRequest);
        closeBox (cancelRequest);
        if (status.state == 2)
            show (copyButton, "Copy", false, [this]
                  {
                      // The code is read from the status at the moment of the click, so a code
                      // that changed without a rebuild is still the one copied. The announcement
                      // tells screen reader users that the click worked, as nothing on the page
                      // changes.
                      juce::SystemClipboard::copyTextToClipboard (status.code);
                      A11y::announce ("Code copied"); });
    }
    else if (status.state == 3)
    {
        // Two kinds of request share this state. The mirror kind warns that later connections are
        // not asked about, while the other quotes the code the helper typed. Both decline through
        // the second button and through the close box.
        if (status.mirror)
        {
            title = name + " wants to control this Zantu Mix";
            body = "Allow " + name + " to control this Zantu Mix? Only this Zantu Mix window is shared. The next time nobody is asked; you can remove the access in Orvix Link, Your devices.";
            show (secondaryButton, "Not now", false, decline);
        }
        else
        {
            title = name + " wants to help";
            body = "They entered your code " + formatCode (status.code) + ". Allow them to see and control this Zantu Mix window?";
            show (secondaryButton, "Decline", false, decline);
        }
        show (primaryButton, "Allow", true, accept);
        closeBox (decline);
    }
    else if (status.state == 6)
    {
        title = status.mirror ? name + " is connecting" : name + " wants to help";
        body = "Connecting to " + name + "...";
        // Cancelling here ends the connection but does not call close(), unlike cancelling while
        // the code is shown; the page changes when the next status arrives.
        show (secondaryButton, "Cancel", false, end);
        closeBox (end);
    }
    else if (status.state == 9)
    {
        // This text also chooses the buttons. When a reason leaves it empty the page has a single
        // Close button; when it is filled there is a Close button and a highlighted one that
        // starts a new request.
        juce::String again;
        // For the reasons that use this, a detail text in the status replaces the built-in
        // sentence.
        const auto orDetail = [this] (const juce::String& otherwise)
        { return status.detail.isNotEmpty() ? status.detail : otherwise; };
        switch (status.reason)
        {
            case 2:
                title = nameOrHelper + " ended the session";
                body = status.endedReason == "declined" ? juce::String ("The request was cancelled.") : nameOrHelper + " ended the session. Nobody can see or control Zantu Mix now.";
                break;
            case 3:
                title = "You declined";
                body = "You declined. " + nameOrHelper + " was not given access to Zantu Mix.";
                break;
            case 4:
                title = "The request ran out";
                body = "The request ran out. " + nameOrHelper + " was not given access to Zantu Mix.";
                again = "Get a new code";
                break;
            case 5:
                title = "The code ran out";
                body = "Codes work for 10 minutes. Get a new one if you still need help.";
                again = "Get a new code";
                break;
            case 6:
                title = "The connection was lost";
                body = nameOrHelper + " can no longer see or control Zantu Mix. Check your internet connection and try again.";
                again = "Get a new code";
                break;
            case 7:
                title = "Could not get a code";
                body = "Zantu Mix cannot reach the help service. Check your internet connection and that you are signed in, then try again.";
                again = "Try again";
                break;
            case 8:
                title = "Could not connect";
                body = "No relay is available. Try again in a moment.";
                again = "Get a new code";
                break;
            case 9:
                title = "Could not connect";
                body = "Zantu Mix could not connect to the helper. Try again.";
                again = "Get a new code";
                break;
            case 10:
                title = "That did not work";
                body = orDetail (status.refusedReason == "rate" ? "Slow down a little." : "That did not work.");
                break;
            case 13:
                title = "Could not connect";
                body = orDetail ("The two devices must be on the same network. Put both on the same Wi-Fi or cable, then try again.");
                break;
            case 14:
                title = "Could not connect";
                body = orDetail ("The system did not let Zantu Mix use the local network. Turn Zantu Mix on in Privacy & Security > Local Network, then try again.");
                break;
            // A reason without a case of its own gets this neutral text, so an ended session still
            // has a title, a body and a way to close it.
            default:
                title = "Session ended";
                body = "Nobody can see or control Zantu Mix now.";
                break;
        }
        if (again.isNotEmpty())
        {
            show (secondaryButton, "Close", false, dismiss);
            show (primaryButton, again, true, startAgain);
        }
        else
        {
            show (primaryButton, "Close", true, dismiss);
        }
        closeBox (dismiss);
    }

    setDescription (title + ". " + body);
    // The sheet's size has not changed, so JUCE will not call this by itself. The new page has
    // other buttons, other texts and another height, so the layout has to be redone.
    resized();
    auto spoken = title + ". " + body;
    // The code is painted but is not part of title or body, so it is added to the spoken text. It
    // is spoken in its grouped form, such as "123 456", and stays out of the description set
    // above.
    if (status.state == 2 && ! fileDialogPage)
        spoken << " " << formatCode (status.code);
    A11y::announce (spoken, A11y::defaultPriority);
}

bool Sheet::keyPressed (const juce::KeyPress& key)
{
    // Escape does what the close box does on this page, so on a request it declines and on the
    // code page it cancels.
    if (key == juce::KeyPress::escapeKey && closeButton.isVisible() && closeButton.onClick)
        closeButton.onClick();
    // Every key counts as handled, so none travels on to the components behind the sheet while it
    // has the focus.
    return true;
}

// The name must not be empty because paint() draws its first letter in the circle. Without a name
// the page uses the plain title row, and pageHeight() leaves out the extra 32 pixels.
bool Sheet::showsAvatar() const { return ! fileDialogPage && (status.state == 3 || status.state == 6) && status.helperName.isNotEmpty(); }

bool Sheet::showsBadge() const { return showsAvatar() && status.state == 3 && ! status.mirror; }

// The same width that cardBounds() gives after its margins: at 480 pixels or more it is 480 - 40 -
// 36 = 404, at 300 it is 224. If the two drifted apart, texts would be measured at one width and
// drawn at another.
int Sheet::contentWidth() const { return juce::jmax (0, juce::jmin (getWidth(), cardMaxWidth) - 40 - 2 * cardMargin); }

// The 8 pixels are added before the minimum is applied: a text 50 pixels high gets 58, one of 17
// gets 40.
int Sheet::bodyHeight() const { return juce::jmax (bodyMinHeight, wrappedHeight (body, bodyTextFont(), contentWidth()) + 8); }

// Both cards are drawn equally tall, so the taller one decides. Four lines of 20 pixels with 12 of
// padding and an 18 pixel heading make 110, which the minimum lifts to 112; one more wrapped line
// makes the page grow.
int Sheet::permissionsHeight() const
{
    int h = cardsMinHeight;
    for (int i = 0; i < 2; ++i)
    {
        int lines = 2 * cardPadY + cardHeadingHeight;
        for (const auto* line : permissionCard (i).lines)
            lines += permissionLineHeight (line, permissionCardWidth (contentWidth(), i));
        h = juce::jmax (h, lines);
    }
    return h;
}

// The sizes come from the functions paint() draws with, so they describe the real boxes. A new
// wrapped text in paint() needs an entry here too.
std::vector<Sheet::TextBox> Sheet::wrappedTexts() const
{
    std::vector<TextBox> texts;
    if (body.isNotEmpty())
        texts.push_back ({ body, bodyTextFont(), contentWidth(), bodyHeight() });
    if (! fileDialogPage && (status.state == 2 || status.state == 3))
        for (int i = 0; i < 2; ++i)
        {
            const int w = permissionCardWidth (contentWidth(), i);
            for (const auto* line : permissionCard (i).lines)
                texts.push_back ({ line, cardTextFont(), w - 2 * cardPadX, permissionLineHeight (line, w) });
        }
    return texts;
}

int Sheet::pageHeight() const
{
    // Each growing part adds only what it needs beyond the minimum already counted, so a body 58
    // pixels high makes the page 18 taller.
    int h = basePageHeight + bodyHeight() - bodyMinHeight;
    if (fileDialogPage)
        return h;
    if (showsAvatar())
        h += 32;
    if (status.state == 2)
        h += 230 + permissionsHeight() - cardsMinHeight;
    if (status.state == 3)
        h += 158 + permissionsHeight() - cardsMinHeight;
    return h;
}

juce::Rectangle<int> Sheet::cardBounds() const
{
    const int w = juce::jmin (getWidth(), cardMaxWidth) - 40;
    // At least 4 pixels stay free above and below the card. In a lower window the card is cut to
    // fit, and the parts in paint() take what room is left.
    const int h = juce::jmin (pageHeight(), getHeight() - 8);
    return juce::Rectangle<int> (juce::jmax (0, w), juce::jmax (0, h)).withCentre (getLocalBounds().getCentre());
}

void Sheet::resized()
{
    const auto card = cardBounds();
    const auto content = card.reduced (cardMargin);
    closeButton.setBounds (content.getRight() - 24, card.getY() + 16, 24, 24);

    // On a very low card the row shrinks, down to nothing, instead of rising above the card's top
    // margin.
    const int rowH = juce::jmin (30, card.getHeight() - 36);
    const juce::Rectangle<int> row (content.getX(), card.getBottom() - 18 - rowH, content.getWidth(), juce::jmax (0, rowH));
    int right = row.getRight();
    int room = row.getWidth();
    // The row is filled from the right, so the primary button takes the corner and the secondary
    // one sits 8 pixels to its left, or in the corner itself if it is the only one visible.
    for (auto* b : { &primaryButton, &secondaryButton })
    {
        if (! b->isVisible())
            continue;
        const int text = (int) std::ceil (juce::Font (15.0f).getStringWidthFloat (b->getButtonText()));
        // The two rules meet without a jump: a 52 pixel text gets 80, a 53 pixel text 81. The room
        // left is the upper limit, so a narrow card shortens the buttons and does not push them
        // over its left edge.
        const int w = juce::jmin (room, text < 53 ? 80 : text + 28);
        b->setBounds (right - w, row.getY(), w, row.getHeight());
        right -= w + 8;
        room = juce::jmax (0, room - w - 8);
    }
    // Centres the button in the code box that paint() draws. The box starts 130 pixels below the
    // card's top with a minimum body and is 64 high, so a 30 pixel button starts at 147. A taller
    // body moves both down equally.
    copyButton.setBounds (card.getRight() - 96, card.getY() + 147 + bodyHeight() - bodyMinHeight, 66, 30);
}

void Sheet::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    const auto card = cardBounds();
    fillGlassPanel (g, card, 7.0f);
    // From here the page is cut from the top of this rectangle, strip by strip. The order of the
    // calls is the order on screen, and their heights must add up to pageHeight().
    auto content = card.reduced (cardMargin);

    auto header = content.removeFromTop (22);
    g.setColour (colourOf (accentBlue));
    g.fillRect (header.getX(), header.getCentreY() - 6, 3, 12);
    g.setColour (readableOnGlassIn (colourOf (textDim), bodyTextContrast, card, header));
    g.setFont (bold (14.0f));
    g.drawText ("Remote Help", header.withTrimmedLeft (9), juce::Justification::centredLeft, true);
    content.removeFromTop (10);

    if (showsAvatar())
    {
        auto top = content.removeFromTop (56);
        const auto avatar = top.removeFromLeft (56);
        g.setColour (colourOf (accentBlue));
        g.fillEllipse (avatar.toFloat());
        g.setColour (readableOn (colourOf (textBright), colourOf (accentBlue), captionTextContrast));
        g.setFont (bold (22.0f));
        g.drawText (juce::String::charToString (status.helperName.toUpperCase()[0]), avatar, juce::Justification::centred, false);
        top.removeFromLeft (14);
        // A request leaves the lower 28 pixels for the badge, which takes 4 of gap and 20 of
        // height. While connecting there is no badge, so the title is centred on the full row.
        const auto titleBox = top.removeFromTop (status.state == 3 ? 28 : 56);
        // The title is the card's bright text, not the avatar letter's colour drawn just before.
        g.setColour (readableOnGlassIn (colourOf (textBright), bodyTextContrast, card, titleBox));
        g.setFont (bold (17.0f));
        g.drawFittedText (title, titleBox, juce::Justification::centredLeft, 2, 1.0f);
        if (showsBadge())
        {
            const juce::String staff ("Verified Zantu Audio staff");
            g.setFont (bold (13.0f));
            const int w = juce::jmin (top.getWidth(), (int) std::ceil (bold (13.0f).getStringWidthFloat (staff)) + 18);
            const juce::Rectangle<float> badge ((float) top.getX(), (float) top.getY() + 4.0f, (float) w, 20.0f);
            g.setColour (colourOf (topbarBg));
            g.fillRoundedRectangle (badge, 3.0f);
            g.setColour (colourOf (meterGreen));
            g.drawRoundedRectangle (badge, 3.0f, 1.0f);
            g.setColour (readableOn (colourOf (meterGreen), colourOf (topbarBg)));
            g.drawText (staff, badge, juce::Justification::centred, true);
        }
    }
    else
    {
        g.setColour (colourOf (textBright));
        g.setFont (bold (17.0f));
        g.drawText (title, content.removeFromTop (24), juce::Justification::centredLeft, true);
    }

    content.removeFromTop (8);
    // The width here equals contentWidth(), and the strip removed is the bodyHeight() the page was
    // sized with, so what follows starts below the last line.
    wrapped (body, bodyTextFont(), colourOf (textNormal), content.getWidth()).draw (g, content.removeFromTop (bodyHeight()).toFloat());

    // Takes 35 pixels from the content: a gap of 10, the text row of 18, a gap of 4 and the bar of
    // 3. pageHeight() counts on exactly that.
    auto countdown = [&] (const juce::String& label, int seconds, int total, int warnBelow)
    {
        content.removeFromTop (10);
        const auto row = content.removeFromTop (18);
        // The warning colour starts below the limit, not at it: with a limit of 60, 60 seconds are
        // still blue and 59 are yellow.
        const auto colour = colourOf (seconds < warnBelow ? soloYellow : accentBlue);
        g.setColour (colour);
        g.fillEllipse ((float) row.getX(), (float) row.getCentreY() - 3.5f, 7.0f, 7.0f);
        g.setColour (colourOf (textNormal));
        g.setFont (juce::Font (14.0f));
        g.drawText (label + " " + clockText (seconds), row.withTrimmedLeft (14), juce::Justification::centredLeft, true);
        content.removeFromTop (4);
        const auto bar = content.removeFromTop (3);
        g.setColour (colourOf (topbarBg));
        g.fillRect (bar);
        // The cast keeps this from being an integer division, which would give 0 for anything
        // under the total. With 300 of 600 seconds left a 404 pixel bar is filled for 202, and
        // values outside the range give an empty or a full bar.
        const double part = seconds <= 0 ? 0.0 : juce::jmin (1.0, (double) seconds / total);
        g.setColour (colour);
        g.fillRect (bar.withWidth ((int) std::round (bar.getWidth() * part)));
    };
    auto permissions = [&]
    {
        content.removeFromTop (10);
        // On a card cut by a low window there may be less room than the block wants, so it takes
        // what is left.
        auto row = content.removeFromTop (juce::jmin (permissionsHeight(), content.getHeight()));
        const int contentW = row.getWidth();
        for (int i = 0; i < 2; ++i)
        {
            const auto& c = permissionCard (i);
            const auto area = row.removeFromLeft (permissionCardWidth (contentW, i));
            row.removeFromLeft (8);
            g.setColour (colourOf (topbarBg));
            g.fillRoundedRectangle (area.toFloat(), 4.0f);
            g.setColour (colourOf (sectionBorder));
            g.drawRoundedRectangle (area.toFloat(), 4.0f, 1.0f);
            auto inside = area.reduced (cardPadX, cardPadY);
            auto headingRow = inside.removeFromTop (cardHeadingHeight);
            g.setColour (colourOf (c.colour));
            g.fillRect (headingRow.getX(), headingRow.getCentreY() - 6, 3, 12);
            g.setColour (colourOf (textBright));
            g.setFont (bold (13.0f));
            g.drawText (c.heading, headingRow.withTrimmedLeft (9), juce::Justification::centredLeft, true);
            for (const auto* line : c.lines)
            {
                // The outer card width goes in, as it does in permissionsHeight(), so each line
                // gets the height the page reserved for it.
                auto box = inside.removeFromTop (permissionLineHeight (line, area.getWidth())).toFloat();
                auto layout = wrapped (line, cardTextFont(), colourOf (textNormal), (int) box.getWidth());
                // The spare pixels of a line are split above and below the text, so a short line
                // sits in the middle of its 20 pixel strip.
                layout.draw (g, box.withSizeKeepingCentre (box.getWidth(), layout.getHeight()));
            }
        }
    };

    if (fileDialogPage)
        return;
    if (status.state == 3)
    {
        permissions();
        countdown ("Answer within", status.answerSecondsLeft, 60, 15);
    }
    else if (status.state == 2)
    {
        content.removeFromTop (8);
        const auto box = content.removeFromTop (juce::jmin (64, content.getHeight()));
        g.setColour (colourOf (topbarBg));
        g.fillRoundedRectangle (box.toFloat(), 4.0f);
        g.setColour (colourOf (sectionBorder));
        g.drawRoundedRectangle (box.toFloat(), 4.0f, 1.0f);
        g.setColour (colourOf (textBright));
        g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 38.0f, juce::Font::bold));
        // The 90 pixels on the right keep the digits clear of the Copy button, which begins 78
        // pixels from the box's right edge.
        g.drawText (formatCode (status.code), box.withTrimmedRight (90), juce::Justification::centred, false);
        countdown ("Waiting for support. Valid for", status.codeSecondsLeft, 600, 60);
        permissions();
    }
}
} // namespace OrvixLinkHelp
