#pragma once

// The input band of a channel strip: the input chooser with App Capture, the input gain and the
// phase invert of Audio and Aux channels, the MIDI port and channel choosers of an Instrument,
// the Master's mono monitor button, and the band's glass panel with its caption, the Group's bus
// badge and the mono/stereo badge. A child of the strip covering the band; it takes no presses
// itself, so a press on its painted surface reaches the strip's own press handling, and it stays
// out of the accessibility tree, where its controls sit directly under the strip. Message thread.

#include "mixer/ChannelEdit.h"
#include "mixer/ChannelModel.h"
#include "ui/controls/ArrowSafeComboBox.h"
#include "ui/controls/SendLevelKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class RoutingListModel;

class InputSection : public juce::Component
{
public:
    /** What the band shows of its strip: its caption as drawn and where the caption may go, and
        the mono/stereo badge's place (empty when none shows), in the strip's coordinates. */
    struct Host
    {
        virtual ~Host() = default;
        virtual juce::String shownInputCaption() const = 0;
        virtual juce::Rectangle<int> inputTitleRoom() const = 0;
        virtual juce::Rectangle<int> inputBadgeArea() const = 0;

        // What the band's gestures ask of the strip (wireControls): the input chosen (Option held:
        // for the selection too), the input and rename menus, the application capture menu, the
        // MIDI input chosen (port or channel) and the port's help, the input bands of the linked
        // strips, and a repaint of the strip.
        virtual void inputChosen (bool option) = 0;
        virtual void showInputMenu() = 0;
        virtual bool showInputRenameMenu() = 0;
        virtual void showAppCaptureMenu() = 0;
        virtual void midiInputChosen (bool port, bool option) = 0;
        virtual void refreshMidiPortHelp() = 0;
        /** Hands an edit of this channel to the mixer model it is in (MixerModel::apply), which
            writes it and spreads it to the linked channels by the linked law; to the channel
            alone when it is in none. */
        virtual void applyEdit (const ChannelEdit& edit) = 0;
        virtual void repaintStrip() = 0;
    };

    InputSection (Host& host, ChannelModel& model);

    /** Wires the controls' gestures to the host: the choosers, the gain and phase invert (each
        an edit the mixer model carries to the linked Audio and Aux channels) and the Master's
        mono button. A gain gesture is an edit of the model's input gain, and the knob follows
        the model. */
    void wireControls();

    /** Sets this channel's input gain alone (its law: the knob's range, single precision), as a
        change made beside the knob (a key, a restore), and shows it. */
    void setInputGain (float db);
    /** Brings the gain knob to the model's input gain, without a callback. */
    void showInputGain();

    // ---- following the model (SectionFollow.cpp) ---------------------------------------------
    /** Brings the gain knob and the phase invert to the model's, without their notifications. */
    void showModel();
    /** Starts the phase invert, the Master's mono button (and its text) and the gain knob at
        what the model holds, without their notifications. */
    void startFromModel();
    /** Announces the phase invert's title and state when the model's phase is not wasOn. */
    void announcePhaseFlip (bool wasOn) const;
    /** Shows the model's input choice in the chooser (else its list's next fill shows it), and
        makes each pick of it call the model's setter as the chooser takes it. */
    void startChoiceInModel();
    /** Brings the MIDI channel chooser to the model's channel, without its notification. */
    void showMidiChannel();
    /** What showMidiPort found: the port shown already, picked now, or not in the list (whose
        next fill shows it as its missing-device item). */
    enum class PortShown
    {
        already,
        picked,
        notListed
    };
    /** Brings the MIDI port chooser to port, without its notification, where its list holds it. */
    PortShown showMidiPort (const juce::String& port);
    /** Brings the input chooser to the model's choice, without its notification, where its list
        holds it (else the list's next fill shows it). */
    void showInputChoice();

    ArrowSafeComboBox inputBox;
    SendLevelKnob gainKnob { -24.0f, 6.0f, 0.0f };
    juce::TextButton invButton { "INV" }, monoButton { "STEREO" }, appButton { "APP" };
    /** The MIDI input's choosers: they show the model's port and channel and write the user's
        choice to it. */
    ArrowSafeComboBox midiPortBox, midiChannelBox;
    /** The port identifier behind each item of midiPortBox (item id - 1). */
    juce::StringArray midiPortNames;
    /** How many of them are the devices' ports (items 3 on; a missing device's comes after). */
    int midiDevicePorts = 0;
    /** Whether the last layout kept room for the input badge (a box without one is wider). */
    bool inputBadgeRoom = true;

    /** 'M', 'S' or 0: the mono/stereo badge the chosen input gives an Audio or Aux channel. */
    char inputBadge() const;
    /** The group bus badge's plate, in the strip's coordinates (empty but on a group strip). */
    juce::Rectangle<int> groupBusBadgeArea() const;

    /** Takes area (the strip's input band, and the strip's width to its right) and places the controls the channel's type shows in
        it at its base height: stripW is the strip's own width, commonW the program-wide strip
        width. Sets monoStereoArea, in the strip's coordinates, to the badge's place (empty
        when there is none). */
    void layOut (juce::Rectangle<int> area, int stripW, int commonW, juce::Rectangle<int>& monoStereoArea);

    /** The band in the section's own coordinates (the section reaches on to the strip's right edge). */
    juce::Rectangle<int> band() const noexcept { return bandArea; }

    /** Titles the controls after the channel for assistive technology (InputSectionTitles.cpp). */
    void setTitles (const juce::String& channelName);
    /** Sets the tooltips by help key in the current language, and the same text as the
        descriptions; the MIDI port chooser's help, which follows its choice, is set before this
        by its owner and only copied here. */
    void setHelp();

    /** Hides the band's controls (but the Master's mono button): the band is not shown. */
    void hideControls();
    /** Hides each shown control, the mono button too, that reaches below the band, or all of
        them when the band has no room (InputSectionLayout.cpp). */
    void hideOverflowing();
    /** The App and Invert buttons, which may share the band's heading row, in the strip's
        coordinates; empty where one is hidden. A heading's title keeps clear of them. */
    std::array<juce::Rectangle<int>, 2> headingButtons() const;

    // The choosers' lists (InputSectionLists.cpp): what to list is the strip's routing lists'
    // to decide; these show it.

    /** Replaces the input chooser's items with list, makes chosen (the list's fallback for an
        input it lacks) the model's input choice and then selects it, without a callback; a chooser
        not enabled shows the input but offers no other. */
    void showInputList (const RoutingListModel& list, int chosen, bool enabled);
    /** The input the chooser shows (0 when its choice is not among its items). */
    int shownInput() const;
    /** The chooser's items as they stand. */
    RoutingListModel listedInputs() const;
    bool listsInput (int id) const;
    /** An input a menu chose: the model takes it and the chooser shows it, telling what its change
        runs as notification says (a synchronous one after the model took it). */
    void takeInput (int id, juce::NotificationType notification);
    /** Where the chooser is, for a menu opened over it. */
    int inputChooserWidth() const;
    juce::Rectangle<int> inputChooserScreenArea() const;
    /** Whether the chooser shows and its badge now needs room other than the last layout gave. */
    bool badgeRoomStale() const;
    /** Shows the application button beside a shown chooser, and count, the applications and
        inputs summed in beside the chosen one, in the chooser and the button's tooltip. */
    void showExtraInputs (int count);
    struct MidiPortItem
    {
        juce::String name, identifier;
    };
    /** Replaces the MIDI port chooser's items with None, All and ports (shown by name, else by
        identifier) and selects port; a port not among them is listed as a missing device. */
    void showMidiPorts (const std::vector<MidiPortItem>& ports, const juce::String& port);
    /** Sets the MIDI port chooser's tooltip, on the chooser and its text, to the port it shows
        followed by its help. */
    void showMidiPortHelp();

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    Host& host;
    ChannelModel& model;
    juce::Rectangle<int> bandArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputSection)
};
