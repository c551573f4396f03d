/*
 * Shows pending room invitations as a strip with a countdown and two text links, and rings for new
 * ones. A 5 Hz timer drives tick, which reads the client's state, detects a new first invitation
 * by its key and shows or hides the strip. Paint reads the same state again for the text and the
 * seconds left. The links act on the first invitation through the client and do not hide the strip
 * themselves: the next tick does that once the list is empty.
 */
#include "online/ui/rooms/OrvixLinkBanner.h"

#include "online/ui/rooms/OrvixLinkBell.h"
#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
constexpr float textHeight = 12.0f;
// The "+n" count takes the last 30 pixels, inside the right margin of 36 that the links leave
// free.
constexpr int linkHeight = 22, rightMargin = 36, linkGap = 10, barWidth = 3, textX = 11, countWidth = 30;

juce::Font bannerFont (const char* style) { return ZantuLook::font (textHeight, style); }

int textWidthUp (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}
} // namespace

//==================================================================================================
OrvixLinkBanner::Link::Link (const juce::String& textToUse, bool isPrimary)
    : text (textToUse),
      primary (isPrimary)
{
    setTitle (text);
    setWantsKeyboardFocus (true);
    // A click must not take the keyboard focus away from where the user is working; the link is
    // still reachable from the keyboard.
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Measured in bold for both kinds of link, although a secondary one is drawn in the regular style.
int OrvixLinkBanner::Link::preferredWidth() const { return textWidthUp (bannerFont ("Bold"), text) + 8; }

void OrvixLinkBanner::Link::paint (juce::Graphics& g)
{
    auto colour = juce::Colour (primary ? textBright : textDim);
    // Hovering raises the brightness by a quarter, capped at full: 0.6 becomes 0.75, 0.9 becomes
    // 1.0.
    if (isMouseOver())
        colour = colour.withBrightness (juce::jmin (1.0f, colour.getBrightness() * 1.25f));
    const auto font = bannerFont (primary ? "Bold" : "Regular");
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
    const int underline = textWidthUp (font, text);
    g.fillRect ((getWidth() - underline) / 2, getHeight() - 5, underline, 1);

    if (hasKeyboardFocus (false))
    {
        g.setColour (juce::Colour (accentBlue));
        g.drawRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2), (float) juce::jmax (0, getHeight() - 2), 3.0f, 1.2f);
    }
}

void OrvixLinkBanner::Link::mouseEnter (const juce::MouseEvent&) { repaint(); }
void OrvixLinkBanner::Link::mouseExit (const juce::MouseEvent&) { repaint(); }
void OrvixLinkBanner::Link::focusGained (FocusChangeType) { repaint(); }
void OrvixLinkBanner::Link::focusLost (FocusChangeType) { repaint(); }

void OrvixLinkBanner::Link::mouseUp (const juce::MouseEvent& e)
{
    // A press that turned into a drag does not count as a click, so the user can back out by
    // moving away.
    if (! e.mouseWasDraggedSinceMouseDown() && onClick)
        onClick();
}

bool OrvixLinkBanner::Link::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // With a modifier held the key is not consumed, so shortcuts built on Return or space still
    // reach other handlers.
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
    if (plain && (key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::spaceKey))
    {
        if (onClick)
            onClick();
        return true;
    }
    return false;
}

std::unique_ptr<juce::AccessibilityHandler> OrvixLinkBanner::Link::createAccessibilityHandler()
{
    // A plain component offers assistive technology no press action, so it is added here. The
    // component owns its handler, so the captured this stays valid as long as the handler exists.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::button,
                                                         juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                                                 [this]
                                                                                                 {
                                                                                                     if (onClick)
                                                                                                         onClick();
                                                                                                 }));
}

//==================================================================================================
OrvixLinkBanner::OrvixLinkBanner (OrvixLinkClient& client)
    : OrvixLinkBanner (static_cast<OrvixLinkModel::Actions&> (client), static_cast<OrvixLinkDetail::HelpSide&> (client))
{
}

OrvixLinkBanner::OrvixLinkBanner (OrvixLinkModel::Actions& actionsToUse, OrvixLinkHelp::Actions& helpToUse)
    : joinLink (tr ("Join"), true),
      declineLink (tr ("Decline"), false),
      actions (actionsToUse),
      help (helpToUse)
{
    setTitle (tr ("Orvix Link invitation"));
    joinLink.setTooltip (tr ("Join the room you are invited to."));
    joinLink.onClick = [this]
    { join(); };
    declineLink.setTooltip (tr ("Do not join; the invitation goes away."));
    declineLink.onClick = [this]
    { decline(); };
    // Added without being shown: tick makes the links visible together with the banner.
    addChildComponent (joinLink);
    addChildComponent (declineLink);
    setVisible (false);
    startTimerHz (5);
}

OrvixLinkBanner::~OrvixLinkBanner() { stopTimer(); }

uint32_t OrvixLinkBanner::now() const { return clock ? clock() : juce::Time::getMillisecondCounter(); }

int OrvixLinkBanner::secondsLeft (uint32_t expiresAt, uint32_t nowMs)
{
    // The unsigned subtraction is right across the counter's wrap, and the signed cast turns a
    // past time negative. With expiresAt 500 and nowMs 4294967196 the difference is 600, which
    // rounds up to 1 second. Widening to 64 bits keeps the + 999 from overflowing.
    const int64_t remaining = (int64_t) (int32_t) (expiresAt - nowMs);
    return (int) juce::jmax<int64_t> (0, (remaining + 999) / 1000);
}

juce::String OrvixLinkBanner::announcement (const OrvixLinkModel::Invitation& invitation)
{
    if (invitation.roomName.isEmpty())
        return invitation.fromName + tr (" invited you to Orvix Link");
    return invitation.fromName + tr (" invited you to ") + invitation.roomName;
}

juce::AttributedString OrvixLinkBanner::line (const OrvixLinkModel::Invitation& first, int seconds)
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centredLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    const auto regular = bannerFont ("Regular"), bold = bannerFont ("Bold");
    text.append ("Orvix Link: ", regular, juce::Colour (textDim));
    text.append (first.fromName, bold, juce::Colour (textBright));
    // An invitation without a room name gets a shorter sentence, as in announcement.
    if (first.roomName.isNotEmpty())
    {
        text.append (tr (" invited you to "), regular, juce::Colour (textNormal));
        text.append (first.roomName, bold, juce::Colour (textBright));
    }
    else
    {
        text.append (tr (" invited you"), regular, juce::Colour (textNormal));
    }
    text.append ("  (" + juce::String (seconds) + " s)", bannerFont ("Italic"), juce::Colour (textDim));
    return text;
}

void OrvixLinkBanner::tick()
{
    const auto& state = actions.state();
    const bool has = ! state.invitations.empty();
    if (! has)
    {
        // Forgetting the key lets the same invitation ring again if it returns after the list was
        // empty.
        shownInvitationId.clear();
    }
    else if (state.invitations.front().key != shownInvitationId)
    {
        // Only the front of the list is compared, so an invitation queued behind it stays silent
        // until it moves up. It is copied so that the calls below do not depend on the list
        // staying unchanged.
        const auto first = state.invitations.front();
        shownInvitationId = first.key;
        OrvixLinkBell::play();
        const auto text = announcement (first);
        setDescription (text);
        A11y::announce (text);
    }

    const auto status = help.helpStatus();
    const bool ringing = status.state == 3 && status.mirror;
    // Rings on the change from false to true only; storing the flag on each tick rearms the bell
    // once the condition ends.
    if (ringing && ! helpRequestRinging)
        OrvixLinkBell::play();
    helpRequestRinging = ringing;

    if (isVisible() != has)
    {
        joinLink.setVisible (has);
        declineLink.setVisible (has);
        setVisible (has);
        // Showing a component does not lay it out, so the links are placed explicitly before the
        // listener is told.
        resized();
        if (onVisibilityChanged)
            onVisibilityChanged();
    }
    // Repainting on each tick keeps the countdown moving.
    if (has)
        repaint();
}

void OrvixLinkBanner::join()
{
    const auto& state = actions.state();
    if (state.invitations.empty())
        return;
    // Link and key are copied because state refers to the client's own list, from which the next
    // call drops this entry.
    const auto link = state.invitations.front().link;
    const auto key = state.invitations.front().key;
    actions.dropInvitation (key);
    // The state is asked for afresh, and a current room is left before the new one is joined.
    if (actions.state().inRoom)
        actions.leave();
    actions.joinInvite (link);
}

void OrvixLinkBanner::decline()
{
    const auto& state = actions.state();
    // The key is passed as a copy, so it does not refer into the entry being dropped.
    if (! state.invitations.empty())
        actions.dropInvitation (juce::String (state.invitations.front().key));
}

void OrvixLinkBanner::resized()
{
    // Laid out from right to left, with widths clamped so they never go negative. At width 600, a
    // Decline of 50 spans 514 to 564 and Join ends at 504.
    const int top = (getHeight() - linkHeight) / 2;
    const int declineRight = juce::jmax (0, getWidth() - rightMargin);
    const int declineWidth = juce::jmin (declineLink.preferredWidth(), declineRight);
    declineLink.setBounds (declineRight - declineWidth, top, declineWidth, linkHeight);
    const int joinRight = juce::jmax (0, declineLink.getX() - linkGap);
    const int joinWidth = juce::jmin (joinLink.preferredWidth(), joinRight);
    joinLink.setBounds (joinRight - joinWidth, top, joinWidth, linkHeight);
}

void OrvixLinkBanner::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (topbarBg));
    g.setColour (juce::Colour (accentBlue));
    g.fillRect (0, h - 1, w, 1);
    // The left bar stops one pixel short of the bottom, where the line just drawn runs.
    g.fillRect (0, 0, barWidth, juce::jmax (0, h - 1));

    const auto& invitations = actions.state().invitations;
    // The list can become empty between two ticks while the strip is still visible, and front()
    // below needs an entry.
    if (invitations.empty())
        return;
    const int count = (int) invitations.size();
    const int textWidth = juce::jmax (0, w - textX - joinLink.getWidth() - declineLink.getWidth() - 54 + (count == 1 ? countWidth : 0));
    line (invitations.front(), secondsLeft (invitations.front().expiresAt, now()))
        .draw (g, juce::Rectangle<int> (textX, 0, textWidth, juce::jmax (0, h - 1)).toFloat());

    if (count > 1)
    {
        g.setFont (bannerFont ("Regular"));
        g.setColour (juce::Colour (textDim));
        const int cw = juce::jmin (w, countWidth);
        // Counts the invitations besides the one shown: three pending give "+2".
        g.drawText ("+" + juce::String (count - 1), w - cw, 0, cw, h, juce::Justification::centred, false);
    }
}
