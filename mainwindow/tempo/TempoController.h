#pragma once

// The program's tempo and what follows it: the tempo set, tapped or typed
// (shown in the toolbar's tempo label and kept in "tempoBpm"), the sync source
// with its menu of MIDI Clock and MTC ports (kept in "clockPort"), and the
// transposer link, the one key of every linked Transposer, shown on the key
// buttons. The label and buttons are the window's, and so are the settings
// file and the clock it is handed. It performs the tap ("tempo.tap") of the
// command table it is handed. Message thread.

#include "engine/core/AudioEngine.h"
#include "mainwindow/ToolbarLogic.h"
#include "mainwindow/TransposeLink.h"
#include "mainwindow/commands/CommandTable.h"
#include "mainwindow/heartbeat/HeartbeatSteps.h"
#include "ui/strip/ChannelStrip.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class TempoController : public HeartbeatSteps::Tempo
{
public:
    /** The tempo label, the sync indicator the sync menu stands at and the key buttons, in the
        window. */
    struct Widgets
    {
        juce::Label& tempoLabel;
        juce::Component& syncMenuTarget;
        juce::TextButton &keyDownButton, &keyButton, &keyUpButton;
    };

    /** The main settings file (null without one), the window's high-resolution clock in ms
        (which times the taps; read at each tap, so a clock put in later is the one used), the
        engine, the strips in the mixer's order and the widgets outlive the controller. */
    TempoController (std::unique_ptr<juce::PropertiesFile>& appProperties, const std::function<double()>& hiResMs, AudioEngine& engine, const juce::OwnedArray<ChannelStrip>& strips, Widgets widgets, CommandTable& commands);

    /** The insert effects of every strip in display order, slots 0 to 3. */
    std::vector<InsertEffect*> transposeSlots() const;
    /** The tick's pass of the transposer link over every strip's slots. */
    void syncTransposeLink() override;
    void bumpTranspose (int delta);
    void updateTransposeDisplay() override;
    /** The tick's tempo: the label is set again only when the tempo or its source moved from what
        it shows. */
    void followTempo (float bpm, bool automatic) override;

    void setTempoBpm (double bpm, bool save);
    void setSyncSource (const juce::String& choice, bool save);
    /** The sync menu of these MIDI inputs (built and answered without showing, for tests too). */
    juce::PopupMenu buildSyncMenu (const juce::Array<juce::MidiDeviceInfo>& inputs) const;
    void handleSyncMenuResult (int result, const juce::Array<juce::MidiDeviceInfo>& inputs);
    void showSyncMenu();
    void updateTempoDisplay (bool automatic, double bpm);
    void tapTempo();
    void typedTempo();

    double currentTempoBpm = 120.0;
    TransposeLink transposeLink;
    Toolbar::TapTempo tapTimes;
    /** What the tempo label was last given, so that the tick sets it only when the tempo or its
        source changed. */
    float shownBpm = -1.0f;
    bool shownBpmAuto = false;

private:
    std::unique_ptr<juce::PropertiesFile>& appProperties;
    const std::function<double()>& hiResMs;
    AudioEngine& engine;
    const juce::OwnedArray<ChannelStrip>& strips;
    Widgets widgets;
    CommandTable::Entries commandEntries;
    /** The insert slots the tick's pass reads, kept so that their storage is reused. */
    std::vector<InsertEffect*> tickSlots;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TempoController)
};
