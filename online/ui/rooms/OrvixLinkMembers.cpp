// The member blocks of the room card: who each person is and their role, a
// level meter, for everybody but the user the local mute and volume (what
// this computer plays of them, kept by the client and applied to the
// engine's peer gains), the link status with its figures, and the person
// menu through which the owner or a moderator moderates. One ticker per block
// keeps the meter, the status and the tooltips current. Message thread.

#include "online/ui/rooms/OrvixLinkMembers.h"

#include "online/ui/rooms/OrvixLinkPanel.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <cstdio>

namespace OrvixLinkUi
{
namespace
{
juce::Colour theme (juce::uint32 argb) { return juce::Colour (argb); }

/** Up to six significant digits, no trailing zeros (the C library's general format). */
juce::String generalNumber (double value)
{
    // Without this test the format would print "inf" or "nan". Finite values come out as 12.3457
    // for 12.3456789 and as 40 for 40.0.
    if (! std::isfinite (value))
        return "0";
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return juce::String (text);
}
} // namespace

//==================================================================================================
Level::Level()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

// Maps the peak linearly in decibels over a 60 dB span: a peak of 0.1 is -20 dB, which gives 40 /
// 60, about 0.67 of the bar.
float Level::targetFor (float peak)
{
    // Written as a negated comparison so that NaN lands here too; it also keeps zero and negative
    // peaks away from the logarithm.
    if (! (peak > 0.0f))
        return 0.0f;
    // Only positive infinity can still be non-finite here, and it reads as a full bar.
    if (! std::isfinite (peak))
        return 1.0f;
    const float db = std::max (20.0f * std::log10 (peak), -60.0f);
    return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
}

bool Level::showPeak (float peak)
{
    // The target is never below 0, so the fall ends exactly there: from a full bar with no signal
    // the level goes 0.94, 0.88 and so on, and is empty after 17 ticks.
    const float next = std::max (level - fallPerTick, targetFor (peak));
    // A skipped change isn't stored, so the next tick compares with the level last drawn and a
    // slow drift still shows once it adds up to more than minChange.
    if (std::abs (next - level) <= minChange)
        return false;
    level = next;
    repaint();
    return true;
}

void Level::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float y = (float) ((getHeight() - 4) / 2);
    g.setColour (theme (meterBg));
    g.fillRect (0.0f, y, w, 4.0f);
    g.setColour (theme (meterGreen));
    g.fillRect (0.0f, y, std::max (0.0f, level * w), 4.0f);
}

//==================================================================================================
Volume::Volume (const juce::String& personName)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    // Position and proportion are the same number, so two of the functions are identities; only
    // the third, the snapping, does any work. A plain interval would count steps from 0 and miss
    // the 0 dB position, which lies 60.8 steps from the left end.
    setNormalisableRange ({ 0.0, 1.0, [] (double, double, double v)
                            { return v; },
                            [] (double, double, double v)
                            { return v; },
                            [] (double, double, double v)
                            { return snapPosition (v); } });
    setDoubleClickReturnValue (true, zeroDbPosition, juce::ModifierKeys::altModifier);
    textFromValueFunction = [] (double v)
    { return juce::String (positionToDb (v), 1) + " dB"; };
    setTitle (tr ("Volume of ") + personName);
    setTooltip (tr ("How loud this person is on this computer. Double-click = 0 dB."));
    setWantsKeyboardFocus (true);
}

// Linear in decibels around the 0 dB position: 0.5 gives (0.5 - 0.8) * 38 = -11.4 dB. Positions
// above 1 count as 1.
float Volume::positionToDb (double position)
{
    // The negated comparison sends NaN, like negative positions, to the left end.
    if (! (position >= 0.0))
        return (float) (-zeroDbPosition * dbAcross);
    return (float) ((std::min (position, 1.0) - zeroDbPosition) * dbAcross);
}

// Rounds to a step counted from 0 dB, then lets an end win if it is closer. For 0.005 the nearest
// step is -60, at about 0.0105; that is 0.0055 away while the left end is 0.005 away, so the
// result is 0.
double Volume::snapPosition (double position)
{
    // NaN fails the comparison as well and becomes 0.
    if (! (position > 0.0))
        return 0.0;
    if (position >= 1.0)
        return 1.0;
    // The nearest step inside the range, or an end when that is nearer: the ends lie between
    // steps (0.8 is not a whole number of steps from either).
    const double steps = std::round ((position - zeroDbPosition) * stepsAcross);
    double step = zeroDbPosition + steps / stepsAcross;
    // Positions below about 0.004 round to step -61, just left of the range, so the first step
    // inside is taken before the distances are compared.
    if (step < 0.0)
        step += 1.0 / stepsAcross;
    if (step > 1.0)
        step -= 1.0 / stepsAcross;
    const double toStep = std::abs (position - step);
    if (position < toStep)
        return 0.0;
    if (1.0 - position < toStep)
        return 1.0;
    return step;
}

// A stored -6.2 dB lies 12.4 steps below 0 dB and moves to step -12, which is -6.0 dB. A volume
// that is not finite falls back to 0 dB, not to an end.
double Volume::dbToPosition (float volumeDb)
{
    if (! std::isfinite (volumeDb))
        return zeroDbPosition;
    return snapPosition (juce::jlimit (0.0, 1.0, (double) volumeDb / dbAcross + zeroDbPosition));
}

void Volume::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float trackW = std::max (0.0f, w - 12.0f);
    g.setColour (theme (faderTrack));
    g.fillRect (6.0f, (float) ((getHeight() - 4) / 2), trackW, 4.0f);

    // The track is inset by 6 pixels on each side and the thumb reaches 5 pixels either way from
    // its centre, so it stays inside the component at both ends.
    const float cx = 6.0f + trackW * (float) valueToProportionOfLength (getValue());
    const float cy = h / 2.0f;
    const juce::Rectangle<float> thumb (cx - 5.0f, cy - 10.0f, 10.0f, 20.0f);
    g.setColour (theme (faderCap));
    g.fillRoundedRectangle (thumb, 2.0f);
    g.setColour (theme (hasKeyboardFocus (false) ? accentBlue : faderEdge));
    g.drawRoundedRectangle (thumb, 2.0f, 1.0f);
    g.setColour (theme (faderLine));
    g.fillRect (cx - 4.0f, cy - 0.75f, 8.0f, 1.5f);
}

//==================================================================================================
juce::String wholeMs (double ms)
{
    if (! std::isfinite (ms))
        return "0";
    // The clamp keeps the conversion to a 64-bit integer in range, where an oversized double would
    // be undefined behaviour. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return juce::String ((juce::int64) std::nearbyint (juce::jlimit (-1.0e15, 1.0e15, ms)));
}

juce::String linkTooltipText (const OrvixLinkModel::Member& member)
{
    return tr ("Network ") + wholeMs (member.networkMs) + " ms" + tr (", buffer ") + wholeMs (member.bufferMs) + " ms"
           + tr (", codec ") + wholeMs (member.codecMs) + " ms";
}

// An owner may manage whatever role the other has. A moderator needs the exact role "member", so
// owners, other moderators and unknown or empty roles are refused.
bool mayManage (const juce::String& myRole, const juce::String& theirRole)
{
    if (myRole == "owner")
        return true;
    if (myRole == "moderator")
        return theirRole == "member";
    return false;
}

juce::String roleLabel (const juce::String& role)
{
    if (role == "owner")
        return tr ("Owner");
    if (role == "moderator")
        return tr ("Moderator");
    return {};
}

// The entry's name field is what gets compared with the member id. The loop runs on after a match
// so that a later duplicate wins. The result points into the given state and is good only while
// that state's member list is unchanged.
const OrvixLinkModel::Member* lastLinkEntry (const OrvixLinkModel::State& state, const juce::String& memberId)
{
    const OrvixLinkModel::Member* found = nullptr;
    for (const auto& m : state.members)
        if (m.name == memberId)
            found = &m;
    return found;
}

LabelLook memberLinkStatus (const OrvixLinkModel::Member* entry)
{
    const LabelLook noLink { tr ("No audio link yet"), theme (textDim) };
    if (entry == nullptr)
        return noLink;
    switch (entry->linkState)
    {
        // Both states get the same label here; what sets state 2 apart is the extra line that
        // buildMember adds.
        case 1:
        case 2:
        {
            // Tested before the round trip, so a relayed link shows this text even when it has no
            // usable figure.
            if (entry->relayed || entry->relayedOther)
                return { tr ("Relay (slow path)"), theme (soloYellow) };
            const double rtt = entry->roundTripMs;
            // Zero, negative, NaN and infinite round trips all count as not measured yet.
            if (! (rtt > 0.0) || ! std::isfinite (rtt))
                return noLink;
            // The limits belong to the better colour: 40 ms is still normal and 100 ms still
            // yellow, while 100.5 ms is red.
            const auto colour = rtt <= 40.0 ? textNormal : rtt <= 100.0 ? soloYellow
                                                                        : muteRed;
            return { "Relay " + generalNumber (rtt) + " ms", theme (colour) };
        }
        case 0:
            return { tr ("Connecting..."), theme (textDim) };
        case 3:
            return { tr ("Couldn't connect"), theme (textDim) };
        default:
            return noLink;
    }
}
} // namespace OrvixLinkUi

//==================================================================================================
namespace OrvixLinkUi
{
namespace
{
constexpr int personRowHeight = 40;
constexpr int ownStatusWidth = 80;
constexpr int otherStatusWidth = 120;
constexpr int ownLevelHeight = 6;
constexpr int controlRowHeight = 30;
constexpr int muteWidth = 34;
constexpr int volumeWidth = 80;
constexpr int menuButtonWidth = 40;
constexpr int breakingUpHeight = 18;
constexpr int lineGap = 6;

// Called on every tick, so it returns early when text and colour are already shown. The title
// follows the text, which keeps what a screen reader gets in step with the screen.
void showLabel (Words& words, const LabelLook& look)
{
    if (words.text == look.text && words.colour == look.colour)
        return;
    words.text = look.text;
    words.colour = look.colour;
    words.setTitle (look.text);
    words.repaint();
}

// Sets the tooltip only when it differs, as this too runs on every tick.
void showTooltip (juce::SettableTooltipClient& client, const juce::String& tip)
{
    if (client.getTooltip() != tip)
        client.setTooltip (tip);
}

/** A line of the member block, owned by the card, in its own row at automatic height. */
Words* addLine (Card& card, const juce::String& text, juce::uint32 colour)
{
    return card.addWords (new Words (text, juce::Colour (colour)), lineGap);
}
} // namespace

// Builds the rows once from the room's member object and the current snapshot, then leaves a
// ticker behind to refresh them. Whether a row exists is settled here; the ticker changes only the
// contents of widgets that were made. The user's own block ends early, with just a name row and a
// meter.
void Panel::buildMember (Card& card, const juce::var& member, const juce::String& myRole, const juce::String& speakMode)
{
    const auto id = member["id"].toString();
    const auto memberName = member["name"].toString();
    const auto role = member["role"].toString();
    const bool you = (bool) member["you"];
    const bool muted = (bool) member["muted"];
    // A member object without "maySpeak" counts as allowed to speak.
    const bool maySpeak = member.hasProperty ("maySpeak") ? (bool) member["maySpeak"] : true;

    card.addDivider();

    auto* person = card.own (new Person (you ? tr ("You") : memberName, muted ? tr ("Muted by a moderator") : roleLabel (role),
                                         you ? juce::Colour (accentBlue) : avatarColour (id)));
    person->extra = atUsername (member);
    if (muted)
        person->statusColour = juce::Colour (soloYellow);
    person->updateTitle();

    auto* status = card.own (new Words (you ? tr ("Sending") : juce::String(), juce::Colour (textDim)));
    status->justification = juce::Justification::centredRight;
    card.addRow ({ { person, 0 }, { status, you ? ownStatusWidth : otherStatusWidth } }, personRowHeight);

    auto* level = card.own (new Level());
    if (you)
    {
        card.addRow ({ { level, 0 } }, ownLevelHeight);
        // Index -1 reads the user's own send level, and reading empties it, so a second reader
        // would take peaks away from this meter.
        tickers.push_back ([this, level]
                           { level->showPeak (actions.takePeerLevel (-1)); });
        return;
    }

    auto* mute = card.addButton ("M", tr ("Mute this person on this computer only."), {}, actions.memberMuted (id), true);
    mute->setTitle (tr ("Mute ") + memberName);
    // Assigned after creation because the handler needs the pointer to the button it belongs to.
    mute->onClick = [this, id, mute]
    {
        // The mute state is asked for at click time, and the stored volume is passed back
        // unchanged, so unmuting returns to the loudness set before.
        const bool wasMuted = actions.memberMuted (id);
        actions.setMemberVolume (id, ! wasMuted, actions.memberVolume (id));
        mute->setToggleState (! wasMuted, juce::dontSendNotification);
        A11y::announce (wasMuted ? tr ("Not muted") : tr ("Muted"));
    };

    auto* volume = card.own (new Volume (memberName));
    // Set without a notification: the position is snapped, and a notification would write the
    // rounded volume back over the stored one merely because the block was built.
    volume->setValue (Volume::dbToPosition (actions.memberVolume (id)), juce::dontSendNotification);
    // Passes the current mute state along, so moving the slider of a muted person doesn't unmute
    // them.
    volume->onValueChange = [this, id, volume]
    { actions.setMemberVolume (id, actions.memberMuted (id), Volume::positionToDb (volume->getValue())); };

    std::vector<std::pair<juce::Component*, int>> controls { { level, 0 }, { mute, muteWidth }, { volume, volumeWidth } };
    if (mayManage (myRole, role))
    {
        auto* menuButton = card.addButton ("...", tr ("What you may do with this person."), {}, false, true);
        menuButton->setTitle (tr ("Menu of ") + memberName);
        // Role, mute and speaking rights are copied as they are now, so the menu shows newer ones
        // only once the block has been built again. The button and the person row open the same
        // menu, each passing itself as the component to open under.
        const auto open = [this, id, memberName, role, muted, maySpeak, myRole, speakMode] (juce::Component* under)
        { personMenu (under, id, memberName, role, muted, maySpeak, myRole, speakMode); };
        menuButton->onClick = [open, menuButton]
        { open (menuButton); };
        person->onMenu = [open, person]
        { open (person); };
        controls.push_back ({ menuButton, menuButtonWidth });
    }
    card.addRow (controls, controlRowHeight);

    const auto& state = actions.state();
    auto* breakingUp = card.own (new Words ({}, juce::Colour (soloYellow)));
    breakingUp->justification = juce::Justification::centredLeft;
    bool degraded = false;
    // One entry in state 2 is enough, even if the id has several. The result is fixed for this
    // build, as the ticker doesn't touch this line.
    for (const auto& e : state.members)
        degraded = degraded || (e.name == id && e.linkState == 2);
    if (degraded)
    {
        breakingUp->text = tr ("Breaking up");
        breakingUp->setTitle (breakingUp->text);
        card.addRow ({ { breakingUp, 0 } }, breakingUpHeight);
    }

    // A null pointer means the line was not made, which the ticker checks before each use. If
    // several linked entries share the id, each adds its own lines and the pointers keep the last
    // ones made.
    Words *warning = nullptr, *figures = nullptr, *hiccups = nullptr;
    for (const auto& e : state.members)
    {
        if (e.name != id || (e.linkState != 1 && e.linkState != 2))
            continue;
        if (e.relayed || e.relayedOther)
        {
            // When both sides are relayed, the user's own network is the one named.
            warning = addLine (card, e.relayed ? tr ("Slow path - your network blocks the fast path") : tr ("Slow path - their network blocks the fast path"), soloYellow);
        }
        if (e.lowerQuality)
            addLine (card, tr ("Sending at lower quality to ") + memberName + tr (" - their connection is busy"), soloYellow);
        if (const auto text = linkFiguresText (e); text.isNotEmpty())
        {
            figures = addLine (card, text, textDim);
        }
        if (e.hiccups > 0)
        {
            hiccups = addLine (card, hiccupText (e), textDim);
        }
    }

    // These labels must receive the mouse for their tooltips to appear. The casts give the list a
    // single element type, and lines that were not made are skipped.
    for (auto* shown : { (juce::Component*) status, (juce::Component*) warning, (juce::Component*) figures, (juce::Component*) hiccups })
        if (shown != nullptr)
            shown->setInterceptsMouseClicks (true, false);

    // Looks the entry up anew on each tick by id, because a pointer into the snapshot could not be
    // kept from one tick to the next.
    tickers.push_back ([this, id, level, status, warning, figures, hiccups]
                       {
                           const auto* e = lastLinkEntry (actions.state(), id);
                           if (e == nullptr)
                           {
                               // A peak of 0 lets the bar sink at its usual rate when the entry
                               // disappears, instead of blanking it at once.
                               level->showPeak (0.0f);
                               showLabel (*status, memberLinkStatus (nullptr));
                               return;
                           }
                           // A member without a slot has no level; slot -1 would read (and empty) the room's send level.
                           level->showPeak (e->slot >= 0 ? actions.takePeerLevel (e->slot) : 0.0f);
                           showLabel (*status, memberLinkStatus (e));
                           // In the other states only the meter and status label are refreshed;
                           // the figures, hiccups and tooltips keep what they last showed.
                           if (e->linkState != 1 && e->linkState != 2)
                               return;
                           const auto tip = linkTooltipText (*e);
                           showTooltip (*status, tip);
                           if (figures != nullptr)
                           {
                               showLabel (*figures, { linkFiguresText (*e), juce::Colour (textDim) });
                               showTooltip (*figures, tip);
                           }
                           if (hiccups != nullptr)
                           {
                               showLabel (*hiccups, { hiccupText (*e), juce::Colour (textDim) });
                               showTooltip (*hiccups, wholeMs (e->filledMs) + " ms" + tr (" of audio filled in"));
                           }
                           if (warning != nullptr)
                               showTooltip (*warning, tr ("Skipped ") + juce::String (e->lateFramesSkipped) + tr (" late frames instead of queueing them")); });
}

// Builds the menu without showing it; personMenu does that. Mute and speaking each offer only the
// opposite of the present state, and the moderator items appear only for an owner.
juce::PopupMenu Panel::personMenuItems (const juce::String& id, const juce::String& memberName, const juce::String& role, bool muted, bool maySpeak,
                                        const juce::String& myRole, const juce::String& speakMode)
{
    // An item may be chosen after the panel is gone, so the callbacks hold a safe pointer, which
    // turns null on deletion, and test it before use.
    juce::Component::SafePointer<Panel> safe (this);
    // Returns a callback rather than sending anything: each call binds one action name to this
    // member's id for use as a menu item.
    const auto send = [safe, id] (const juce::String& action)
    {
        return [safe, id, action]
        {
            if (safe != nullptr)
                safe->actions.sendMessage (appMessage ("mod", { { "member", id }, { "action", action } }));
        };
    };

    juce::PopupMenu menu;
    menu.addSectionHeader (memberName);
    if (muted)
        menu.addItem (tr ("Unmute for the room"), send ("unmute"));
    else
        menu.addItem (tr ("Mute for the room"), send ("mute"));
    if (speakMode == "chosen")
    {
        if (maySpeak)
            menu.addItem (tr ("Stop from speaking"), send ("stop"));
        else
            menu.addItem (tr ("Allow to speak"), send ("allow"));
    }
    if (myRole == "owner")
    {
        if (role == "moderator")
            menu.addItem (tr ("Remove as moderator"), send ("removeModerator"));
        else
            menu.addItem (tr ("Make moderator"), send ("makeModerator"));
    }
    menu.addSeparator();
    menu.addItem (tr ("Kick from room"), send ("kick"));
    // The one item that doesn't send its message directly; confirmBan asks first.
    menu.addItem (tr ("Ban from room..."), [safe, id, memberName]
                  {
                      if (safe != nullptr)
                          safe->confirmBan (id, memberName); });
    return menu;
}

void Panel::personMenu (juce::Component* under, const juce::String& id, const juce::String& memberName, const juce::String& role, bool muted, bool maySpeak,
                        const juce::String& myRole, const juce::String& speakMode)
{
    auto menu = personMenuItems (id, memberName, role, muted, maySpeak, myRole, speakMode);
    showMenu (menu, under);
}

void Panel::confirmBan (const juce::String& id, const juce::String& memberName)
{
    auto* window = new juce::AlertWindow (tr ("Ban from room"), memberName + ": " + tr ("this person cannot join this room again."),
                                          juce::MessageBoxIconType::WarningIcon, this);
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Ban"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*window);
    juce::Component::SafePointer<Panel> safe (this);
    // The window is not waited for: this call returns at once and the answer arrives in the
    // callback. The final true makes the window delete itself when dismissed, which is why nothing
    // here frees it.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, id] (int result)
                                                                        {
                                                                           // Only the Ban button or Return gives 1. Cancel and
                                                                           // Escape give 0 and send nothing, as does an answer
                                                                           // that arrives after the panel was deleted.
                                                                           if (result == 1 && safe != nullptr)
                                                                               safe->actions.sendMessage (appMessage ("mod", { { "member", id }, { "action", "ban" } })); }),
                             true);
    DialogUtil::focusDefaultButton (*window);
}
} // namespace OrvixLinkUi
