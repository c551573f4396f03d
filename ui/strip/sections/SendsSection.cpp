// The sends section of a channel strip (SendsSection.h): the shown sends' reading of the
// channel's model, the target lists, the knob's position menu, the mute and position changes
// carried to the linked channels, the send buttons' painting, a chosen target spread to the
// selection and reported to the main window when it is a bus, and send rows dragged onto another
// strip, pushing that strip's rows down: the rows travel in the channels (ChannelRowTransfer),
// the drag finds the strip under the pointer and the target's lists say what its rows offer.
// Message thread.

#include "ui/strip/sections/SendsSection.h"

#include "ui/strip/sections/ControlIds.h"

#include "mixer/ChannelRouting.h"
#include "mixer/RouteNames.h"
#include "platform/A11y.h"
#include "platform/JuceCompat.h"
#include "ui/controls/HelpText.h"
#include "ui/controls/Mods.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/StripListQueue.h"
#include "ui/strip/sections/SectionPaint.h"

#include <algorithm>
#include <set>

namespace
{
constexpr int sendRowHeight = 22;

/** The Sum bus a send target id names (2..9: 1..8, 6009..6999: 9..999), or 0. */
int busOfSendId (int id)
{
    if (id >= 2 && id <= 9)
        return id - 1;
    if (id >= 6009 && id <= 6999)
        return id - 6000;
    return 0;
}

/** Device output pair p of a send target id (10, 11, 8003..8999), else 0. */
int pairOfSendId (int id)
{
    if (id == 10 || id == 11)
        return id - 9;
    if (id >= 8003 && id <= 8999)
        return id - 8000;
    return 0;
}

int sendIdOfBus (int n)
{
    return n <= 8 ? n + 1 : n + 6000;
}

int sendIdOfPair (int p)
{
    return p <= 2 ? p + 9 : p + 8000;
}

using SectionPaint::darkenBy;
using SectionPaint::lightenBy;
} // namespace

void SendsSection::setSendLevel (int row, float db)
{
    if (row < 0 || row > 3)
        return;
    channel().runEdit (ChannelEdit::set ("sendLevel", db, row, ChannelEdit::Reach::alone));
    showSendLevel (row);
}

void SendsSection::showSendLevel (int row)
{
    if (row < 0 || row > 3)
        return;
    auto& knob = sendKnobs[(size_t) row];
    if (const auto level = (float) channel().model().settings().sendLevel[(size_t) row]; level != knob.getLevel())
        knob.setLevel (level);
}

void SendsSection::makeControls()
{
    sendContent.setInterceptsMouseClicks (false, true);
    sendViewport.setComponentID (ControlIds::sends);
    sendContent.setComponentID (ControlIds::sendRows);
    for (int i = 0; i < 4; ++i)
    {
        auto& box = sendBoxes[(size_t) i];
        box.setComponentID (ControlIds::row (ControlIds::send, i));
        sendKnobs[(size_t) i].setComponentID (ControlIds::row (ControlIds::sendLevel, i));
        sendPrePostButtons[(size_t) i].setComponentID (ControlIds::row (ControlIds::sendPrePost, i));
        sendMuteButtons[(size_t) i].setComponentID (ControlIds::row (ControlIds::sendMute, i));
        box.setSelectedId (1, juce::dontSendNotification);
        box.getProperties().set ("recessed", true);
        box.getProperties().set ("compact", true);
        sendContent.addAndMakeVisible (box);
        auto& knob = sendKnobs[(size_t) i];
        knob.commandClickEnabled = true;
        knob.wheelNeedsOption = false;
        knob.dragHorizontally = true;
        knob.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        knob.wheelNeedsShift = true;
        sendContent.addAndMakeVisible (knob);
        auto& prePost = sendPrePostButtons[(size_t) i];
        prePost.setClickingTogglesState (false);
        sendContent.addChildComponent (prePost);
        auto& mute = sendMuteButtons[(size_t) i];
        mute.muteStyle = true;
        mute.setClickingTogglesState (false);
        mute.setTooltip (helpText ("h.s.sendMute"));
        mute.addMouseListener (&muteHoverRelays[(size_t) i], false);
        mute.setAlpha (0.0f);
        mute.setInterceptsMouseClicks (false, false);
        sendContent.addChildComponent (mute);
    }
    // The lists start at the channel's targets (made over a channel, the strip writes nothing).
    const auto& targets = channel().settings().sendId;
    const int ids[4] = { targets[0], targets[1], targets[2], targets[3] };
    refreshSendChoices (ids, false);
}

void SendsSection::wireControls()
{
    // A posted step or a menu's answer runs only while the strip, and so this section, exists.
    const juce::Component::SafePointer<juce::Component> alive (&host.controlsParent());
    const auto optionHeld = []
    { return Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime()); };
    for (int i = 0; i < 4; ++i)
    {
        auto& box = sendBoxes[(size_t) i];
        box.onChange = [this, alive, optionHeld, i]
        {
            updateVisibleSendRowsFromSlots();
            if (sendBoxes[(size_t) i].getSelectedId() <= 1)
                setSendLevel (i, sendKnobs[(size_t) i].getMinimum());
            host.controlsParent().repaint();
            const bool option = optionHeld();
            juce::MessageManager::callAsync ([this, alive, i, option]
                                             {
                                                 if (alive != nullptr)
                                                     sendTargetChosen (i, option); });
        };
        box.onShiftClick = [this, i]
        { host.toggleSlotSelected (true, i); };
        box.onClickRelease = [this]
        { host.clearSlotSelection(); };
        box.onSlotDragStart = [this, i] (const juce::MouseEvent&)
        { beginSendSlotDrag (i); };
        box.onSlotDrop = [this, i] (const juce::MouseEvent& e)
        { dropSendSlots (i, e); };
        box.openHook = [this, i]
        {
            host.showSendMenu (i);
            return true;
        };
        box.contextHook = [this, i] (const juce::MouseEvent&)
        { return host.showSendSlotMenu (i); };
        box.commandPressHook = [this, i] (const juce::MouseEvent& e)
        { host.beginToggleSwipe (true, i, e); };
        box.commandDragHook = [this] (const juce::MouseEvent& e)
        { host.continueToggleSwipe (e.getScreenPosition()); };
        box.commandReleaseHook = [this]
        { host.resetToggleSwipe(); };
        box.hoverHook = [this, i]
        {
            sendMuteButtons[(size_t) i].setAlpha (0.0f);
            sendMuteButtons[(size_t) i].setInterceptsMouseClicks (false, false);
        };
        muteHoverRelays[(size_t) i].callback = box.hoverHook;
        auto& knob = sendKnobs[(size_t) i];
        knob.onInteraction = [this]
        { host.controlsParent().repaint(); };
        // Each gesture is one edit of the model, which the mixer model spreads by the linked
        // law: a drag, wheel, key or typed level by the step the model took, a reset to the
        // same level on each; the knobs follow their models.
        knob.onUserDelta = [this, i, &knob] (float)
        { host.applyEdit (ChannelEdit::set ("sendLevel", knob.getLevel(), i)); };
        knob.onResetToDefault = [this, i, &knob]
        { host.applyEdit (ChannelEdit::set ("sendLevel", knob.getDefault(), i, ChannelEdit::Reach::sameValue)); };
        knob.onCommandClick = [this, i]
        { flipSendMute (i); };
        knob.onPopupMenu = [this, alive, i]
        {
            ZantuMixLookAndFeel::beginBigMenuOnDefault();
            buildSendKnobMenu (i).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&sendKnobs[(size_t) i]).withStandardItemHeight (30),
                                                 [this, alive, i] (int result)
                                                 {
                                                     if (alive != nullptr && (result == 1 || result == 2))
                                                         setSendPre (i, result == 1);
                                                 });
        };
        sendMuteButtons[(size_t) i].onClick = [this, optionHeld, i]
        {
            flipSendMute (i);
            const bool muted = sendMuted (i);
            sendMuteButtons[(size_t) i].setToggleState (muted, juce::dontSendNotification);
            if (optionHeld())
                host.setAllSlotSwitches (true, muted);
        };
    }
}

ChannelModel::Send SendsSection::channelSend (int k) const noexcept
{
    return channel().model().send (k);
}

bool SendsSection::sendMuted (int k) const noexcept
{
    return channel().model().send (k).muted;
}

void SendsSection::setHiddenSend (int k, const ChannelModel::Send& value)
{
    if (k >= ChannelSettings::numShownSlots)
        ChannelRouting::setSend (channel(), k, value);
}

//==================================================================================================
juce::String SendsSection::sendTargetName (int id)
{
    return sendTargetDisplayName (id);
}

void SendsSection::refreshSendChoices (const int* keepIds, bool quick)
{
    // One routing graph for the loop tests of all four lists, and the cables that strips take
    // their input from (a send into such a cable's output would feed it back).
    StripRoutingGraph::RoutingGraph graph;
    const bool ownGraph = ! quick && host.routingGraphCache() == nullptr;
    if (ownGraph)
        host.routingGraphCache() = &graph;
    std::set<juce::String> inputCables, outputCables;
    if (! quick)
        for (auto* s : host.stripsBeside())
            StripRoutingLists::collectCableNames (*s, inputCables, outputCables);

    for (int s = 0; s < 4; ++s)
    {
        auto& box = sendBoxes[(size_t) s];
        int d = keepIds != nullptr ? keepIds[s] : box.getSelectedId();
        if (channel().identity().type == ChannelStrip::Master && busOfSendId (d) > 0)
            d = 1;
        box.clear (juce::dontSendNotification);
        box.addItem (tr ("- None -"), 1);

        auto addTarget = [&box, &inputCables, d, this, s] (int id, const juce::String& text)
        {
            if (text.isEmpty())
                return;
            box.addItem (text, id);
            if (id != d && busOfSendId (id) > 0 && host.wouldCreateLoop (2, s, busOfSendId (id), -1, 0))
                box.setItemEnabled (id, false);
            if (const int p = pairOfSendId (id); p > 0 && id != d)
                if (const auto cable = cableNameOfChannel (false, 2 * p - 1); cable.isNotEmpty() && inputCables.count (cable) > 0)
                    box.setItemEnabled (id, false);
        };

        if (! quick)
        {
            const int bus = busOfSendId (d);
            if (channel().identity().type == ChannelStrip::Group)
            {
                if (bus >= 1 && bus <= 256)
                    addTarget (d, busDisplayName (bus));
            }
            else if (channel().identity().type != ChannelStrip::Master)
            {
                const int count = bus >= 1 && bus <= 256 ? std::max (bus, 4) : 4;
                for (int n = 1; n <= count; ++n)
                    addTarget (sendIdOfBus (n), busDisplayName (n));
                const auto owned = routeIdList (bus);
                if (! owned.empty())
                {
                    box.addSeparator();
                    for (auto n : owned)
                        if (box.indexOfItemId (sendIdOfBus (n)) < 0)
                            addTarget (sendIdOfBus (n), busDisplayName (n));
                }
            }

            box.addSeparator();
            int pairs = std::max (deviceOutputCount / 2, pairOfSendId (d));
            if (pairs < 3)
                pairs = 2;
            for (int p = 1; p <= pairs; ++p)
                addTarget (sendIdOfPair (p), deviceOutputName (p));
        }
        else if (d > 1)
        {
            addTarget (d, sendTargetName (d));
        }

        // The current target is always listed, even when it has no name or is not
        // offered here any more: a rebuild or a save must not lose it.
        if (d > 1 && box.indexOfItemId (d) < 0)
        {
            if (! quick)
                box.addSeparator();
            box.addItem (unlistedSendText (d), d);
        }
        box.setSelectedId (std::max (d, 1), juce::dontSendNotification);
        // The target kept (none for a bus a Master cannot send to) is the channel's.
        channel().runEdit (ChannelEdit::set ("send", std::max (d, 1), s, ChannelEdit::Reach::alone));
    }
    if (ownGraph)
        host.routingGraphCache() = nullptr;
}

void SendsSection::updateVisibleSendRowsFromSlots()
{
    host.updateSendRows();
}

juce::PopupMenu SendsSection::buildSendKnobMenu (int slot) const
{
    juce::PopupMenu menu;
    const bool pre = sendPrePostButtons[(size_t) slot].getToggleState();
    menu.addSectionHeader (tr ("Send position"));
    menu.addItem (1, tr ("Pre Fader"), true, pre);
    menu.addItem (2, tr ("Post Fader"), true, ! pre);
    menu.addSeparator();
    return menu;
}

void SendsSection::setSendPre (int slot, bool pre)
{
    // Into this channel's model and record, then the linked channels' on the mixer model's
    // linked law; each strip's button follows its model.
    if (slot < 0 || slot >= ChannelSettings::numShownSlots)
        return;
    host.applyEdit (ChannelEdit::set ("sendPre", pre ? 1.0 : 0.0, slot));
    sendPrePostButtons[(size_t) slot].setToggleState (channelSend (slot).pre, juce::dontSendNotification);
}

void SendsSection::flipSendMute (int slot)
{
    // Into this channel's model and the linked ones'; each strip's knob follows its model.
    if (slot < 0 || slot >= ChannelSettings::numShownSlots)
        return;
    host.applyEdit (ChannelEdit::set ("sendMute", sendMuted (slot) ? 0.0 : 1.0, slot));
}

juce::String SendsSection::sendBubbleText (const SendLevelKnob& knob)
{
    const auto v = knob.getLevel();
    if (v <= knob.getMinimum() + 0.5f)
        return "-inf";
    if (v >= 11.95f)
        return "+12.0 dB";
    return juce::String (v, 1) + " dB";
}

//==================================================================================================
void SendsSection::PrePostButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = std::max (0, getWidth() - 1);
    const auto h = std::max (0, getHeight() - 1);
    if (w == 0 || h == 0)
        return;
    juce::Colour base;
    if (getToggleState())
        base = muteStyle ? darkenBy (juce::Colour (muteRed), 1.2f) : lightenBy (juce::Colour (buttonBg), 1.55f);
    else
        base = juce::Colour (down ? ::buttonDown : highlighted ? ::buttonHover
                                                               : ::buttonBg);
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) w, (float) h);
    g.setGradientFill (juce::ColourGradient (lightenBy (base, 1.06f), 0.5f, 0.5f, darkenBy (base, 1.08f), 0.5f, (float) h + 0.5f, false));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (juce::Colour (buttonBorder));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    g.setFont (juce::Font (juce::FontOptions (8.0f).withStyle ("Semibold")));
    if (muteStyle)
    {
        g.setColour (getToggleState() ? juce::Colours::white : juce::Colour (textDim));
        g.drawText ("M", getLocalBounds(), juce::Justification::centred, true);
    }
    else
    {
        g.setColour (getToggleState() ? juce::Colour (accentBlue) : juce::Colour (textDim));
        g.drawText (getToggleState() ? tr ("Pre") : tr ("Post"), getLocalBounds(), juce::Justification::centred, true);
    }
}

//==================================================================================================
SendsSection::SendSlotDrag SendsSection::sendSlotDrag;

void SendsSection::sendTargetChosen (int s, bool option)
{
    host.applyRoutingToSelection (2, s, option);
    host.refreshSourceLists();
    if (const int bus = busOfSendId (currentIdOf (sendBoxes[(size_t) s])); bus > 0 && onSendTargetChosen != nullptr)
        onSendTargetChosen (bus);
}

bool SendsSection::offersTarget (int row, int id) const
{
    return row >= 0 && row < 4 && sendBoxes[(size_t) row].indexOfItemId (id) >= 0;
}

ChannelRowTransfer::SendOffers SendsSection::listsOf (ChannelStrip& target)
{
    // Only the target's rows are asked; a channel of another strip is not.
    return [&target] (const Channel& channel, int row, int id)
    { return &channel != &target.channel() || StripInternals::of (target).sends.offersTarget (row, id); };
}

std::vector<int> SendsSection::dropSendRows (ChannelStrip& source, int sourceRow, ChannelStrip& target, int targetRow, bool copy)
{
    // Which rows travel is the source strip's selection; the rows travel in the channels, and
    // the strips show what their channels then hold. Nothing reaches the linked channels: a
    // spread of the emptied rows would reach the target among them.
    std::vector<int> rows;
    const auto& marks = StripInternals::of (source).slots.slotSelected;
    if (marks[(size_t) (4 + sourceRow)])
        for (int j = 0; j < 4; ++j)
            if (marks[(size_t) (4 + j)] && source.channel().model().send (j).target > 1)
                rows.push_back (j);
    if (rows.empty())
        rows = { sourceRow };

    const auto copied = ChannelRowTransfer::insertSends (source.channel(), rows, target.channel(), targetRow, copy, listsOf (target));
    StripListQueue::updateVisibleSendSlots (&target);
    if (! copy)
    {
        if (! copied.empty())
        {
            StripListQueue::updateVisibleSendSlots (&source);
            source.repaint();
        }
        StripListQueue::refreshSourceListsIfChanged (&source);
    }
    if (! copied.empty())
        A11y::announce (juce::String ((int) copied.size()) + (copy ? tr (" sends copied") : tr (" sends moved")));
    return copied;
}

void SendsSection::beginSendSlotDrag (int s)
{
    if (! host.slotSelected (4 + s))
        host.clearSlotSelection();
    sendSlotDrag = { &host.thisStrip(), s };
}

void SendsSection::dropSendSlots (int, const juce::MouseEvent& e)
{
    const auto drag = sendSlotDrag;
    sendSlotDrag = {};
    auto& strip = host.thisStrip();
    if (drag.source.getComponent() != &strip || drag.row < 0)
        return;

    ChannelStrip* target = nullptr;
    int d = 0;
    const auto screen = e.getScreenPosition();
    for (auto* s : strip.place.stripsInRow())
        if (auto& theirs = StripInternals::of (*s).sends; s != &strip && s->isVisible() && theirs.sendViewport.getScreenBounds().contains (screen))
        {
            target = s;
            d = std::clamp (theirs.sendContent.getLocalPoint (nullptr, screen).y / sendRowHeight, 0, 3);
            break;
        }
    if (target == nullptr)
    {
        host.clearSlotSelection();
        return;
    }
    const bool copy = Mods::option (e.mods) || Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime());
    dropSendRows (strip, drag.row, *target, d, copy);
    host.clearSlotSelection();
    target->repaint();
    strip.repaint();
}
