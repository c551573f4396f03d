/*
 * Counts down to a deadline held in the shared state and turns Continue or Return into an answer
 * to the service. The timer drives tick(), which either refits and repaints the prompt or closes
 * it once the deadline is 0. paint() and resized() both take their layout from geometryFor(),
 * which keeps the button in line with the text. Static helpers turn the deadline and the clock
 * into seconds, urgency, text and bar length. Both ways out end in closeSoon().
 */
#include "online/ui/rooms/OrvixLinkStillHere.h"

#include "online/ui/rooms/OrvixLinkCards.h"
#include "platform/A11y.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace OrvixLinkUi
{
namespace
{
// Black at alpha 0x8c, 140 of 255, so the window behind stays visible at a little under half
// strength.
constexpr uint32_t veilColour = 0x8c000000;
constexpr int barFullSeconds = 120, urgentBelowMs = 30000;
// Row offsets from the card's top.
constexpr int titleRowY = 18, headingY = 48, messageY = 78, countdownY = 124, barY = 148, buttonY = 166;

juce::String question() { return tr ("Still here?"); }
juce::String explanation() { return tr ("You have been in this room for 5 hours. Press Continue to stay."); }
} // namespace

StillHere::StillHere (OrvixLinkModel::Actions& actionsToUse)
    : actions (actionsToUse)
{
    setTitle (question());
    setDescription (explanation());
    // Without keyboard focus keyPressed would not receive Return.
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    continueButton.setButtonText (tr ("Continue"));
    continueButton.setTooltip (tr ("Stay in the room for another 5 hours."));
    continueButton.getProperties().set ("menuFont", true);
    continueButton.setToggleState (true, juce::dontSendNotification);
    continueButton.onClick = [this]
    { stay(); };
    addAndMakeVisible (continueButton);
    // Four steps a second keep the shown second at most about a quarter of a second behind.
    startTimerHz (4);
}

StillHere::~StillHere() { stopTimer(); }

uint32_t StillHere::now() const { return clock ? clock() : juce::Time::getMillisecondCounter(); }

int StillHere::shownSeconds (uint32_t deadline, uint32_t nowMs)
{
    if (deadline == 0)
        return 0;
    // The millisecond counter wraps after about 49.7 days. Subtracting unsigned and reading the
    // result as signed still gives the right distance: a deadline of 500 at 4294967000 is 796 ms
    // ahead. This holds while the two are less than about 24.8 days apart.
    const int64_t remaining = (int64_t) (int32_t) (deadline - nowMs);
    // Adding 999 rounds up, so 1001 ms shows 2 and 0 appears only when the time is up. The 64-bit
    // type keeps the addition from overflowing.
    return (int) juce::jmax<int64_t> (0, (remaining + 999) / 1000);
}

bool StillHere::isUrgent (uint32_t deadline, uint32_t nowMs)
{
    // Uses the same rounding as shownSeconds, so the colour changes together with the digits:
    // 29000 ms is urgent and shows 29, while 29001 ms shows 30 and is not.
    return deadline == 0 || (int64_t) (int32_t) (deadline - nowMs) + 999 < urgentBelowMs;
}

juce::String StillHere::clockText (int seconds)
{
    seconds = juce::jmax (0, seconds);
    // 125 gives "02:05", and 6000 gives "100:00" because padding does not shorten the minutes.
    return juce::String (seconds / 60).paddedLeft ('0', 2) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}

int StillHere::barFill (int seconds, int innerWidth)
{
    // In a bar 384 wide, 60 seconds fill 192 px. Anything above 120 seconds is capped at the full
    // width.
    const double part = juce::jmin (1.0, (double) seconds / barFullSeconds);
    return juce::jmax (0, (int) std::lround (part * innerWidth));
}

StillHere::Geometry StillHere::geometryFor (int width, int height)
{
    // The card leaves 20 px on each side and its content another 18. A prompt of 800 by 600 gives
    // a card 420 wide at 190, 193, with 384 px of content starting at 208.
    const int outer = juce::jmin (width, 460);
    const int cardX = (width - (outer - 40)) / 2;
    const int cardY = (height - cardHeight) / 2;
    return { cardX, cardY, outer - 40, cardX + 18, juce::jmax (0, outer - 76) };
}

void StillHere::resized()
{
    const auto geo = geometryFor (getWidth(), getHeight());
    const int bw = juce::jmin (geo.innerWidth, 120);
    continueButton.setBounds (geo.innerX + geo.innerWidth - bw, geo.cardY + buttonY, bw, 30);
}

void StillHere::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (veilColour));
    const auto geo = geometryFor (getWidth(), getHeight());
    fillGlassPanel (g, { geo.cardX, geo.cardY, geo.cardWidth, cardHeight }, 7.0f);

    const int x = geo.innerX, iw = geo.innerWidth, top = geo.cardY;
    // The accent mark and the gap after it shrink with the content width, so the title row's width
    // cannot become negative.
    const int u = juce::jmin (iw, 3);
    g.setColour (juce::Colour (accentBlue));
    g.fillRect (x + (u - 3) / 2, top + 23, 3, 12);
    const int gap = juce::jmin (iw - u, 6);
    const juce::Rectangle<int> titleRow (x + u + gap, top + titleRowY, iw - u - gap, 22);
    g.setColour (readableOnGlassIn (juce::Colour (textDim), bodyTextContrast, { geo.cardX, geo.cardY, geo.cardWidth, cardHeight }, titleRow));
    g.setFont (font (true, 14.0f));
    g.drawText ("Orvix Link", titleRow, juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (textBright));
    g.setFont (font (true, 17.0f));
    g.drawText (question(), x, top + headingY, iw, 24, juce::Justification::centredLeft, true);

    // Wrapped by word in two lines of the body size, never squeezed into one.
    juce::AttributedString message;
    message.setWordWrap (juce::AttributedString::byWord);
    message.append (explanation(), font (false, 14.0f), juce::Colour (textNormal));
    juce::TextLayout layout;
    layout.createLayout (message, (float) juce::jmax (1, iw));
    layout.draw (g, juce::Rectangle<int> (x, top + messageY, iw, countdownY - messageY).toFloat());

    const auto& state = actions.state();
    // One clock reading serves both calls, so the digits and the colour cannot disagree within a
    // paint.
    const uint32_t t = now();
    const int seconds = shownSeconds (state.stillHereDeadline, t);
    const bool urgent = isUrgent (state.stillHereDeadline, t);
    // The urgent yellow is the solo colour, which a light theme's card does not suit: it is kept
    // readable on the band of the card where the countdown sits.
    const juce::Rectangle<int> countdown (x, top + countdownY, iw, 20);
    g.setColour (readableOnGlassIn (juce::Colour (urgent ? soloYellow : textNormal), bodyTextContrast, { geo.cardX, geo.cardY, geo.cardWidth, cardHeight }, countdown));
    g.drawText (tr ("You leave the room in ") + clockText (seconds), countdown, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (topbarBg));
    g.fillRect (x, top + barY, iw, 3);
    g.setColour (juce::Colour (urgent ? soloYellow : accentBlue));
    g.fillRect (x, top + barY, barFill (seconds, iw), 3);
}

bool StillHere::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey)
        stay();
    // Other keys count as handled too, so they do not travel on to the components behind the
    // prompt.
    return true;
}

void StillHere::tick()
{
    if (actions.state().stillHereDeadline != 0)
    {
        // Refitting on each tick follows a resized window and lifts the prompt above siblings
        // added since, without taking the focus.
        if (auto* parent = getParentComponent())
        {
            setBounds (parent->getLocalBounds());
            toFront (false);
        }
        repaint();
        return;
    }
    closeSoon();
}

void StillHere::stay()
{
    actions.stillHere();
    A11y::announce (tr ("You stay in the room"));
    closeSoon();
}

void StillHere::closeSoon()
{
    // The timer stops first, so a later tick cannot post onClose a second time.
    stopTimer();
    setVisible (false);
    // The owner destroys the prompt in onClose, so it must not run inside the prompt's own click
    // or timer call. The posted copy of the function survives that destruction.
    if (onClose)
        juce::MessageManager::callAsync (onClose);
}
} // namespace OrvixLinkUi
