// The tempo, the sync source and its menu, and the transposer link.

#include "mainwindow/tempo/TempoController.h"

#include "engine/core/ProgramFlags.h"
#include "ui/controls/HelpText.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

#include <cmath>

namespace
{
constexpr int menuItemHeight = 30;
// An item's id is its first id plus the port's place in the list: the third clock port is 5, the
// third MTC port 503. 0 is not used, since a popup menu returns it when dismissed.
constexpr int syncInternalId = 1, syncAnyClockId = 2, syncFirstClockPortId = 3, syncAnyMtcId = 500, syncFirstMtcPortId = 501;

juce::PopupMenu::Options menuOptions (juce::Component& target)
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    return juce::PopupMenu::Options().withTargetComponent (&target).withStandardItemHeight (menuItemHeight);
}
} // namespace

// The settings pointer is held by reference and looked at on each save, so the file may be put in
// or taken away after construction.
TempoController::TempoController (std::unique_ptr<juce::PropertiesFile>& p, const std::function<double()>& clock, AudioEngine& e, const juce::OwnedArray<ChannelStrip>& s,
                                  Widgets w, CommandTable& commands)
    : appProperties (p), hiResMs (clock), engine (e), strips (s), widgets (w), commandEntries (commands)
{
    commandEntries.add ("tempo.tap", [this]
                        { tapTempo(); });
}

//==================================================================================================
std::vector<InsertEffect*> TempoController::transposeSlots() const
{
    // No slot is filtered out, so slot k of strip i stands at 4 * i + k: slot 1 of the third strip
    // is entry 9.
    std::vector<InsertEffect*> slots;
    for (auto* strip : strips)
        for (size_t k = 0; k < 4; ++k)
            slots.push_back (strip->channel().effects()[k].get());
    return slots;
}

void TempoController::syncTransposeLink()
{
    // The tick's list is filled in place: its storage stays from one tick to the next.
    tickSlots.clear();
    for (auto* strip : strips)
        for (size_t k = 0; k < 4; ++k)
            tickSlots.push_back (strip->channel().effects()[k].get());
    if (transposeLink.sync (tickSlots))
        updateTransposeDisplay();
}

void TempoController::followTempo (float bpm, bool automatic)
{
    // The label shows one decimal, so smaller moves are not worth a new text: from 120.00, 120.04
    // is left alone and 120.06 is shown. The comparison is with the value last shown, not the last
    // tick's, so a slow drift adds up until it shows. The starting value of -1 makes the first
    // real tempo count as a change.
    if (std::abs (bpm - shownBpm) > 0.049f || shownBpmAuto != automatic)
        updateTempoDisplay (automatic, bpm);
}

void TempoController::bumpTranspose (int delta)
{
    transposeLink.bump (transposeSlots(), delta);
    // Shown at once, without waiting for the tick to notice the new key.
    updateTransposeDisplay();
}

void TempoController::updateTransposeDisplay()
{
    const int key = transposeLink.getKey();
    const auto text = TransposeLink::readout (key);
    // The tick can come here too, so the button is written and repainted only when its text
    // differs. The description read out by screen readers changes together with it.
    if (widgets.keyButton.getButtonText() != text)
    {
        widgets.keyButton.setButtonText (text);
        widgets.keyButton.setDescription (tr ("Current key: ") + juce::String (key) + tr (" notes"));
        widgets.keyButton.repaint();
    }
    for (auto* b : { &widgets.keyDownButton, &widgets.keyButton, &widgets.keyUpButton })
        b->setEnabled (true);
}

//==================================================================================================
void TempoController::setTempoBpm (double bpm, bool save)
{
    // A NaN would pass through jlimit unchanged, since its comparisons are all false, and reach
    // the engine and the settings.
    if (! std::isfinite (bpm))
        return;
    currentTempoBpm = juce::jlimit (Toolbar::minTempo, Toolbar::maxTempo, bpm);
    ProgramFlags::programTempo.exchange ((float) currentTempoBpm);
    // The source is stored before the display is updated, because updateTempoDisplay reads it to
    // choose the tooltip.
    ProgramFlags::tempoSource.exchange (ProgramFlags::tempoFromUser);
    updateTempoDisplay (false, currentTempoBpm);
    if (save)
        if (auto* s = appProperties.get())
        {
            s->setValue ("tempoBpm", currentTempoBpm);
            s->saveIfNeeded();
        }
}

void TempoController::setSyncSource (const juce::String& choice, bool save)
{
    // An empty choice is the internal clock, "*" is MIDI Clock from all ports, an identifier is
    // one port, and a leading "mtc:" selects MTC instead. So "mtc:*" gives mtcMode true, port "*"
    // and externalSync true. The whole choice is kept in syncSource, which the menu compares with
    // to tick its item.
    engine.syncSource.store (std::make_shared<const juce::String> (choice));
    const bool mtc = choice.startsWith ("mtc:");
    engine.mtcMode.store (mtc);
    const auto port = mtc ? choice.fromFirstOccurrenceOf ("mtc:", false, false) : choice;
    engine.syncPort.store (std::make_shared<const juce::String> (port));
    engine.externalSync.store (port.isNotEmpty());
    // The clock state of the previous source is dropped. With lastClockMs at 0, tapTempo counts
    // taps at once until a clock arrives from the new source.
    engine.clockRunning.store (false);
    engine.clockTicks.store (0);
    engine.lastClockMs.store (0.0);
    if (choice.isEmpty())
    {
        // Without an external source the controller's own tempo applies again, so it is published
        // as the user's tempo and the beat clock is set running.
        ProgramFlags::beatClockRunning.exchange (true);
        currentTempoBpm = juce::jlimit (Toolbar::minTempo, Toolbar::maxTempo, currentTempoBpm);
        ProgramFlags::programTempo.exchange ((float) currentTempoBpm);
        ProgramFlags::tempoSource.exchange (ProgramFlags::tempoFromUser);
        updateTempoDisplay (false, currentTempoBpm);
    }
    if (save)
        if (auto* s = appProperties.get())
        {
            s->setValue ("clockPort", choice);
            s->saveIfNeeded();
        }
}

juce::PopupMenu TempoController::buildSyncMenu (const juce::Array<juce::MidiDeviceInfo>& inputs) const
{
    // The string is copied, so it stays valid if the source is replaced after the pointer has been
    // loaded.
    const auto choice = *engine.syncSource.load();
    juce::PopupMenu menu;
    menu.addItem (syncInternalId, tr ("Internal clock (no sync)"), true, choice.isEmpty());
    menu.addSeparator();
    menu.addItem (syncAnyClockId, tr ("MIDI Clock: all ports"), true, choice == "*");
    for (int k = 0; k < inputs.size(); ++k)
        menu.addItem (syncFirstClockPortId + k, tr ("MIDI Clock: ") + inputs[k].name, true, choice == inputs[k].identifier);
    menu.addSeparator();
    menu.addItem (syncAnyMtcId, tr ("MTC: all ports"), true, choice == "mtc:*");
    for (int k = 0; k < inputs.size(); ++k)
        menu.addItem (syncFirstMtcPortId + k, tr ("MTC: ") + inputs[k].name, true, choice == "mtc:" + inputs[k].identifier);
    return menu;
}

// The list has to be the one the menu was built from, because an id carries only a position. MTC
// ids are tested first, as they also lie above the first clock id. With 3 inputs, 503 is the third
// MTC port and 4 the second clock port, while 505 fails both range tests and changes nothing.
void TempoController::handleSyncMenuResult (int result, const juce::Array<juce::MidiDeviceInfo>& inputs)
{
    // MIDI Clock ports take ids 3 up to below the MTC items; ids past the list are ignored.
    if (result == syncInternalId)
        setSyncSource ({}, true);
    else if (result == syncAnyClockId)
        setSyncSource ("*", true);
    else if (result == syncAnyMtcId)
        setSyncSource ("mtc:*", true);
    else if (result >= syncFirstMtcPortId && result - syncFirstMtcPortId < inputs.size())
        setSyncSource ("mtc:" + inputs[result - syncFirstMtcPortId].identifier, true);
    else if (result >= syncFirstClockPortId && result < syncAnyMtcId && result - syncFirstClockPortId < inputs.size())
        setSyncSource (inputs[result - syncFirstClockPortId].identifier, true);
}

void TempoController::showSyncMenu()
{
    // Without the ALSA sequencer there is no port to list (and listing prints an error).
    const auto inputs = juce::File ("/dev/snd/seq").exists() ? juce::MidiInput::getAvailableDevices() : juce::Array<juce::MidiDeviceInfo>();
    // The menu is answered later, when the controller may be gone or the ports may have changed.
    // The captured copy of the list keeps each id on the port it was shown for.
    buildSyncMenu (inputs).showMenuAsync (menuOptions (widgets.syncMenuTarget), [safe = juce::WeakReference<TempoController> (this), inputs] (int result)
                                          {
                                              if (safe != nullptr && result != 0)
                                                  safe->handleSyncMenuResult (result, inputs); });
}

void TempoController::updateTempoDisplay (bool automatic, double bpm)
{
    // followTempo compares with these two values, so any change of the label has to go through
    // here.
    shownBpm = (float) bpm;
    shownBpmAuto = automatic;
    // No notification is sent, so that a tempo set by the program is not taken for an edit of the
    // label.
    widgets.tempoLabel.setText (juce::String (bpm, 1) + tr (" BPM"), juce::dontSendNotification);
    widgets.tempoLabel.setColour (juce::Label::textColourId, juce::Colour (automatic ? accentBlue : textNormal));
    // MIDI Clock as the source takes precedence over the automatic flag in the tooltip; the colour
    // follows the flag alone.
    const auto key = ProgramFlags::tempoSource.load() == ProgramFlags::tempoFromMidiClock ? "h.tb.bpmExt"
                     : automatic                                                          ? "h.tb.bpmAuto"
                                                                                          : "h.tb.bpm";
    widgets.tempoLabel.setTooltip (helpText (key));
}

void TempoController::tapTempo()
{
    // An arriving MIDI Clock sets the tempo itself; under MTC, or after half a second without
    // clock, taps count.
    const double now = hiResMs();
    // Clock messages are stamped with the engine's clock.
    const double lastClock = engine.lastClockMs.load();
    // Both times here come from the engine's clock, so now, taken from the window's clock, must
    // not be mixed in. A clock message 300 ms old makes the tap return, one 700 ms old lets it
    // count.
    if (engine.externalSync.load() && ! engine.mtcMode.load() && lastClock > 0.0 && engine.clockNowMs() - lastClock < 500.0)
        return;
    if (auto bpm = tapTimes.tap (now))
        setTempoBpm (*bpm, true);
    // A tap that yields no tempo still asks for a beat reset; one that gave way to MIDI Clock does
    // not.
    ProgramFlags::beatResetRequest.store (true);
}

void TempoController::typedTempo()
{
    if (auto bpm = Toolbar::parseTypedTempo (widgets.tempoLabel.getText()))
    {
        setTempoBpm (*bpm, true);
        return;
    }
    // Text that cannot be read as a tempo is replaced in the label by the tempo in force, which
    // becomes the user's tempo but is not saved. If the shared value is not finite, the
    // controller's own last tempo is used.
    const float shared = ProgramFlags::programTempo.load();
    const double t = std::isfinite (shared) ? juce::jlimit (Toolbar::minTempo, Toolbar::maxTempo, (double) shared) : currentTempoBpm;
    currentTempoBpm = t;
    ProgramFlags::programTempo.exchange ((float) t);
    ProgramFlags::tempoSource.exchange (ProgramFlags::tempoFromUser);
    updateTempoDisplay (false, t);
}
