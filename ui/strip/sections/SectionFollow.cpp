// How each section of a strip follows its channel's model: its controls are brought to the
// model's values without their notifications (a control's own change wrote the model first,
// so it finds its value already shown), its choosers start at the model's choices and
// their picks call its setters, and a change handed to the model announces the switches it
// flipped. The strip's follow (StripFollow) and its start-up (StripSync::attachSyncedControls)
// call these, one section at a time. Message thread.

#include "ui/look/text/Translation.h"
#include "ui/strip/StripFollow.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/sections/FaderSection.h"
#include "ui/strip/sections/FilterSection.h"
#include "ui/strip/sections/InputSection.h"
#include "ui/strip/sections/InsertsSection.h"
#include "ui/strip/sections/OutputSection.h"
#include "ui/strip/sections/SendsSection.h"

namespace
{
// Silent on purpose: the value comes from the model, and a notification would send it back there
// as if the user had clicked.
void showToggle (bool on, juce::Button& toggle)
{
    if (toggle.getToggleState() != on)
        toggle.setToggleState (on, juce::dontSendNotification);
}

// A choice the chooser's list lacks is left for the list's next fill, which shows it.
void showChoice (juce::ComboBox& box, int id)
{
    // Without the list test, selecting an id that has no item would clear the text the box shows.
    if (currentIdOf (box) != id && box.indexOfItemId (id) >= 0)
        box.setSelectedId (id, juce::dontSendNotification);
}
} // namespace

//==================================================================================================
void FaderSection::showModel (const ChannelModel& held)
{
    // The fader is compared first so that its value box is repainted only when the value moved;
    // the pan and the switches are handed on each time.
    const auto& s = held.settings();
    if (fader.getValue() != s.fader)
    {
        fader.setValue (s.fader, juce::dontSendNotification);
        faderValueBox.repaint();
    }
    showPan (s);
    showSwitches (held.switches());
}

// Sets the fader without comparing and leaves the value box alone, where showModel repaints it
// after a move.
void FaderSection::startFromModel (const ChannelModel& held)
{
    fader.setValue (held.settings().fader, juce::dontSendNotification);
    showSwitches (held.switches());
    showPan (held.settings());
}

// Compares two snapshots and touches neither the model nor the buttons' states. If was has mute
// off and now has it on with the other three equal, only muteButton is announced.
void FaderSection::announceSwitchFlips (const ChannelModel::Switches& was, const ChannelModel::Switches& now) const
{
    const auto announced = [] (bool on, bool wasOn, const juce::Button& toggle)
    {
        if (on != wasOn)
            StripFollow::announceToggle (toggle);
    };
    announced (now.mute, was.mute, muteButton);
    announced (now.solo, was.solo, soloButton);
    announced (now.safe, was.safe, safeButton);
    announced (now.arm, was.arm, armButton);
}

void FaderSection::showSwitches (const ChannelModel::Switches& sw)
{
    showToggle (sw.mute, muteButton);
    showToggle (sw.solo, soloButton);
    showToggle (sw.safe, safeButton);
    showToggle (sw.arm, armButton);
}

//==================================================================================================
void InputSection::showModel()
{
    showInputGain();
    showToggle (model.settings().phase, invButton);
}

void InputSection::startFromModel()
{
    showToggle (model.settings().phase, invButton);
    // Mono is read from the channel's live state, while phase comes from its settings.
    const bool mono = model.liveOn (ChannelModel::Live::mono);
    showToggle (mono, monoButton);
    // The caption is set only when mono is on; when it is off the button keeps the text it already
    // has.
    if (mono)
        monoButton.setButtonText (tr ("MONO"));
    showInputGain();
}

// Compares the value from before the change with what the model holds now, so it must be called
// after the model is written. Called earlier, it would find both equal and announce nothing.
void InputSection::announcePhaseFlip (bool wasOn) const
{
    if (model.settings().phase != wasOn)
        StripFollow::announceToggle (invButton);
}

// The pick goes through the host and the lambda holds this section, unlike the output chooser's,
// which holds only the channel.
void InputSection::startChoiceInModel()
{
    showInputChoice();
    inputBox.onPick = [this] (int id)
    { host.applyEdit (ChannelEdit::set ("input", id, 0, ChannelEdit::Reach::alone)); };
}

void InputSection::showMidiChannel()
{
    // Item ids are the channel number plus one, because a combo box keeps id 0 for no selection:
    // channel 0 is item 1, channel 5 is item 6.
    if (const int id = model.settings().midiChannel + 1; midiChannelBox.getSelectedId() != id)
        midiChannelBox.setSelectedId (id, juce::dontSendNotification);
}

// Item ids are positions in midiPortNames plus one. With names A and B and item 2 shown, asking
// for B gives already, asking for A selects item 1 and gives picked, and asking for C gives
// notListed with the box untouched.
InputSection::PortShown InputSection::showMidiPort (const juce::String& port)
{
    const int shown = midiPortBox.getSelectedId();
    // The range test covers id 0, nothing selected, and an id past the end of the names. Looking
    // at the shown item before searching also keeps the second of two ports of the same name
    // selected, where indexOf would jump to the first.
    if (shown >= 1 && shown <= midiPortNames.size() && midiPortNames[shown - 1] == port)
        return PortShown::already;
    const int i = midiPortNames.indexOf (port);
    if (i < 0)
        return PortShown::notListed;
    midiPortBox.setSelectedId (i + 1, juce::dontSendNotification);
    return PortShown::picked;
}

void InputSection::showInputChoice() { showChoice (inputBox, model.settings().inputId); }

//==================================================================================================
void FilterSection::showModel()
{
    const auto& s = model.settings();
    // Noted before either knob is set, since afterwards both would equal the model and nothing
    // would count as moved. Index 0 is the high-pass knob and index 1 the low-pass.
    const std::array<bool, 2> moved { hpfKnob.getValue() != s.hpf, lpfKnob.getValue() != s.lpf };
    if (moved[0])
        hpfKnob.setValue (s.hpf, juce::dontSendNotification);
    if (moved[1])
        lpfKnob.setValue (s.lpf, juce::dontSendNotification);
    // The knobs were set without notification, so their labels have to be brought along here.
    for (int f = 0; f < 2; ++f)
        if (moved[(size_t) f])
            setFilterLabel (f);
    // A cutoff carried from a linked channel shows as the knob's own change would.
    if (const auto* linked = model.linkedChangeInFlight())
        for (int f = 0; f < 2; ++f)
            if (moved[(size_t) f] && linked->filterTo[(size_t) f].has_value())
                filterChanged (f);
}

//==================================================================================================
void OutputSection::showOutputChoice (int id) { showChoice (outputBox, id); }

// The lambda keeps a reference to the channel and nothing of the section, so the channel must
// still exist whenever a pick is made.
void OutputSection::startChoiceIn (Channel& channel)
{
    showOutputChoice (channel.model().settings().outputId);
    outputBox.onPick = [&channel] (int id)
    { channel.runEdit (ChannelEdit::set ("output", id, 0, ChannelEdit::Reach::alone)); };
}

//==================================================================================================
void InsertsSection::showChoice (int k)
{
    ::showChoice (insertBoxes[(size_t) k], channel().model().settings().insertId[(size_t) k]);
}

void InsertsSection::showBypass()
{
    const auto& s = channel().model().settings();
    bool moved = false;
    for (size_t i = 0; i < bypassButtons.size(); ++i)
    {
        // Read before showToggle brings the button into line; after it the two would always match.
        // One slot that differs is enough, and later slots cannot reset it.
        moved = moved || bypassButtons[i].getToggleState() != s.insertBypassed[i];
        showToggle (s.insertBypassed[i], bypassButtons[i]);
    }
    // layOut makes these buttons fully transparent, so their own repaint would show nothing; the
    // parent is repainted instead, once for all slots.
    if (moved)
        host.controlsParent().repaint();
}

// Takes the settings from before the change and reads the new ones from the model, so the model
// must already be written. Only slots whose bypass differs are announced.
void InsertsSection::followBypass (const ChannelSettings& before)
{
    const auto& s = channel().model().settings();
    for (int k = 0; k < 4; ++k)
        if (s.insertBypassed[(size_t) k] != before.insertBypassed[(size_t) k])
            StripFollow::announceToggle (bypassButtons[(size_t) k]);
}

void InsertsSection::startChoiceInModel (int k)
{
    const auto& s = channel().model().settings();
    // Has to come before showChoice, which passes over an id the chooser has no item for and would
    // leave the slot's plug-in unshown.
    ensureInsertSlotItem (k, s.insertId[(size_t) k], s.insertPluginName[(size_t) k]);
    showChoice (k);
    insertBoxes[(size_t) k].onPick = [this, k] (int id)
    { channel().runEdit (ChannelEdit::set ("insert", id, k, ChannelEdit::Reach::alone)); };
}

//==================================================================================================
void SendsSection::showChoice (int row)
{
    ::showChoice (sendBoxes[(size_t) row], channel().model().settings().sendId[(size_t) row]);
}

void SendsSection::showModel()
{
    const auto& s = channel().model().settings();
    for (size_t i = 0; i < sendKnobs.size(); ++i)
    {
        auto& knob = sendKnobs[i];
        showSendLevel ((int) i);
        showToggle (s.sendPre[i], sendPrePostButtons[i]);
        // Dimmed is a plain field, so changing it redraws nothing; the knob is repainted by hand,
        // and only when the state differs.
        if (s.sendMuted[i] != knob.dimmed)
        {
            knob.dimmed = s.sendMuted[i];
            knob.repaint();
        }
        // The mute button too, as the next sync tick would show it.
        followMute ((int) i);
    }
}

// Brings over the levels and the dimming only, with no repaint of its own; the pre/post and mute
// buttons are followed in showModel.
void SendsSection::startFromModel()
{
    for (int k = 0; k < 4; ++k)
    {
        showSendLevel (k);
        sendKnobs[(size_t) k].dimmed = channel().model().send (k).muted;
    }
}

// The row is captured by value and serves twice: it selects the entry of sendId to show, and it
// travels with each pick as the slot the edit applies to.
void SendsSection::startChoiceInModel (int row)
{
    showChoice (row);
    sendBoxes[(size_t) row].onPick = [this, row] (int id)
    { channel().runEdit (ChannelEdit::set ("send", id, row, ChannelEdit::Reach::alone)); };
}
