#include "mixer/ChannelEdit.h"

#include "mixer/Channel.h"
#include "mixer/ChannelControls.h"

#include <juce_events/juce_events.h>

#include <cmath>

juce::String ChannelKey::text() const
{
    return juce::String (type) + ":" + juce::String (index);
}

std::optional<ChannelKey> ChannelKey::fromText (const juce::String& text)
{
    const int colon = text.indexOfChar (':');
    if (colon <= 0 || text.length() > 24)
        return std::nullopt;
    const ChannelKey key { text.substring (0, colon).getIntValue(), text.substring (colon + 1).getIntValue() };
    // Only the canonical form names a key, as the paths compared with text() did.
    if (key.text() != text)
        return std::nullopt;
    return key;
}

ChannelEdit ChannelEdit::remote (const ChannelControl& control, int slot, double value)
{
    ChannelEdit edit { Kind::remote, Came::remote, {}, value, slot };
    edit.control = &control;
    return edit;
}

ChannelEdit ChannelEdit::remote (const char* id, int slot, double value)
{
    const auto* control = ChannelControls::byId (id);
    jassert (control != nullptr);
    return control != nullptr ? remote (*control, slot, value) : ChannelEdit { Kind::remote, Came::remote, {}, value, slot };
}

ChannelEdit ChannelEdit::set (const char* id, double value, int slot, Reach reach)
{
    ChannelEdit edit { Kind::set, Came::gesture, id, value, slot };
    edit.control = ChannelControls::byId (id);
    jassert (edit.control != nullptr && edit.control->write != nullptr);
    edit.reach = reach;
    return edit;
}

ChannelEdit ChannelEdit::step (const char* id, double delta, int slot, Reach reach)
{
    auto edit = set (id, delta, slot, reach);
    edit.kind = Kind::step;
    return edit;
}

ChannelEdit ChannelEdit::panReset (bool withWidth)
{
    ChannelModel::LinkedChange change;
    change.panTo = 0.0f;
    if (withWidth)
        change.widthTo = 100.0f;
    return linked (change);
}

ChannelEdit ChannelEdit::panModeOperation (int operation)
{
    ChannelModel::LinkedChange change;
    if (operation == 1 || operation == 2)
        change.stereoTo = operation == 2;
    else if (operation == 3)
        change.panTo = 0.0f;
    else if (operation == 4)
        change.widthTo = 100.0f;
    return linked (change);
}

bool ChannelEdit::spreads() const noexcept
{
    return ! ((kind == Kind::set || kind == Kind::step) && reach == Reach::alone);
}

bool ChannelEdit::spreadsControl (const char* id, int slotOf) const
{
    return (kind == Kind::set || kind == Kind::step) && reach != Reach::alone && control != nullptr
           && juce::String (control->id) == id && (! control->perSlot || slot == slotOf);
}

void ChannelEdit::writeTo (ChannelModel& model) const
{
    switch (kind)
    {
        case Kind::remote:
            if (control != nullptr && control->remoteWrite != nullptr)
                control->remoteWrite (model, slot, value);
            break;
        case Kind::toggle:
            model.setToggleFromRemote (word, on);
            break;
        case Kind::learned:
            model.applyLearnTarget (word, (int) value, on);
            break;
        case Kind::linkedChange:
            model.followLinkedChange (carried);
            break;
        case Kind::set:
        case Kind::step:
            if (control != nullptr && control->write != nullptr && std::isfinite (value))
                control->write (model, slot, kind == Kind::step ? control->valueIn (model, slot) + value : value);
            break;
    }
}

ChannelModel::LinkedChange ChannelEdit::linkedChange (const ChannelModel& model, const ChannelSettings& before,
                                                      const ChannelModel::Switches& switchesBefore) const
{
    if (kind == Kind::linkedChange)
        return carried;
    if (kind == Kind::set || kind == Kind::step)
    {
        // The control the gesture moved, and only that: what its law moved beside it (the other
        // filter, a width the mode took) follows the same law on each linked channel.
        ChannelModel::LinkedChange change;
        if (control == nullptr || reach == Reach::alone)
            return change;
        const double now = control->valueIn (model, slot);
        if (reach == Reach::sameValue)
            ChannelControls::carryValue (*control, change, slot, now);
        else
            ChannelControls::carry (*control, change, slot, ChannelControls::heldIn (*control, before, switchesBefore, slot), now);
        return change;
    }
    auto change = model.linkedChangeSince (before, switchesBefore);
    if (how == Came::learned)
        change.faderStep = 0.0;
    return change;
}

//==================================================================================================
// The channel's side of the edit path.

std::optional<ChannelEditInFlight> Channel::runEdit (const ChannelEdit& edit)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (editRunning)
    {
        edit.writeTo (channelModel);
        return std::nullopt;
    }
    // What a view is handed moves on as it follows; what spreads is the change from the start.
    ChannelEditInFlight before { edit.came(), channelModel.settings(), channelModel.switches() };
    editRunning = before;
    edit.writeTo (channelModel);
    editRunning.reset();
    // A slot's bypass the edit moved reaches the engine at once, as a click's does, and a
    // plug-in switched off for failing that it switched on gets one more try; so does a shown
    // send's position, as the linked channels' do (MixerModel::spreadLinked).
    for (int k = 0; k < ChannelSettings::numShownSlots; ++k)
    {
        if (const bool now = insertSlotBypassed (k); now != before.settings.insertBypassed[(size_t) k])
            setInsertBypass (k, now);
        if (const bool pre = channelModel.settings().sendPre[(size_t) k]; pre != before.settings.sendPre[(size_t) k])
            setSendPre (k, pre);
    }
    return before;
}

ChannelEditInFlight Channel::advanceEditInFlight()
{
    jassert (editRunning.has_value());
    auto before = std::move (*editRunning);
    editRunning = ChannelEditInFlight { before.how, channelModel.settings(), channelModel.switches() };
    return before;
}
