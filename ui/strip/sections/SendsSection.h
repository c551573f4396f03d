#pragma once

// ui/strip/sections: the sends section of a channel strip, its four shown send rows (each a
// target chooser, a level knob, a pre/post switch and a mute button in a scrolling row list)
// and what serves them: the target lists, the shown sends' reading of the channel's model (and
// the hidden sends 5-8, which live in the model alone), the knob's position menu and the mute
// and position changes carried to the linked channels, the target choice, and the row drags and
// drops between strips. The controls stay the strip's children (the section makes,
// wires, titles and lays them out in the band the strip's layout gives it; the strip paints
// their section), so that its presses, focus order and what assistive technology sees of them
// are the strip's own. The section works on its channel
// and asks the rest of its strip through a small host (the strip's SectionHosts): the parent of
// its controls, the slot selection, the loop test, the routing of the selection and the lists to
// renew, and the strips beside, whose send sections it drops onto (the rows travel in the
// channels, ChannelRowTransfer; the target's lists say what its rows offer).
// Message thread.

#include "mixer/Channel.h"
#include "mixer/ChannelModel.h"
#include "mixer/ChannelRowTransfer.h"
#include "ui/controls/HoverRelay.h"
#include "ui/controls/SendLevelKnob.h"
#include "ui/strip/InsertSlotBox.h"
#include "ui/strip/SmoothViewport.h"
#include "ui/strip/StripRoutingGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class ChannelStrip;

class SendsSection
{
public:
    /** The pre/post switch of a send, or (muteStyle) its mute button. */
    class PrePostButton : public juce::Button
    {
    public:
        explicit PrePostButton (const juce::String& text) : juce::Button (text) {}
        bool muteStyle = false;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    /** What the section asks of the strip it belongs to. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strip as a component: the parent of the section's controls, repainted with them,
            whose parent holds the strips a send row is dropped onto. */
        virtual juce::Component& controlsParent() = 0;
        /** The strip itself, as the source or target of a row copied between strips and as the
            source a drag holds through a SafePointer. */
        virtual ChannelStrip& thisStrip() = 0;
        /** Hands a gesture's edit of this channel to the mixer model it is in (MixerModel::apply),
            which writes it and spreads it to the linked channels by the linked law; to the
            channel alone when it is in none. */
        virtual void applyEdit (const ChannelEdit& edit) = 0;
        /** The strips beside this one, whose cables the target lists leave out. */
        virtual std::vector<ChannelStrip*> stripsBeside() = 0;
        /** The strip's routing-loop test (StripRoutingGraph::wouldCreateLoop), and the graph a
            batch of those tests shares while it is installed (null otherwise). */
        virtual bool wouldCreateLoop (int kind, int slot, int value, int keySlot, int keySource) const = 0;
        virtual StripRoutingGraph::RoutingGraph*& routingGraphCache() = 0;
        /** Whether the strip's slot row index (0..7, sends from 4) is selected, and clearing it. */
        virtual bool slotSelected (int index) const = 0;
        virtual void clearSlotSelection() = 0;
        /** Gives the selected strips the routing choice of this strip's kind and send slot. */
        virtual void applyRoutingToSelection (int kind, int sendSlot, bool consecutive) = 0;
        /** Renews how many send rows the strip shows. */
        virtual void updateSendRows() = 0;
        /** Renews the source lists of the strips when the routing changed. */
        virtual void refreshSourceLists() = 0;
        /** What the rows' gestures ask of the strip (wireControls): a row's selection mark, the
            target and row menus, the toggle swipe over the switches, and every row's switch. */
        virtual void toggleSlotSelected (bool isSend, int row) = 0;
        virtual void showSendMenu (int slot) = 0;
        virtual bool showSendSlotMenu (int slot) = 0;
        virtual void beginToggleSwipe (bool isSend, int row, const juce::MouseEvent& e) = 0;
        virtual void continueToggleSwipe (juce::Point<int> screenPos) = 0;
        virtual void resetToggleSwipe() = 0;
        virtual void setAllSlotSwitches (bool isSend, bool state) = 0;
    };

    /** The sends of channel in the strip host answers for; both outlive the section. */
    SendsSection (Channel& channel, Host& host) : channelRef (channel), host (host) {}

    /** Makes the four send rows (a target, a level knob, pre/post and mute each) in sendContent,
        with their lists; and wires their gestures to the host. */
    void makeControls();
    void wireControls();

    /** Sets shown send row's (0..3) level in this channel's model alone (its law: the knob's
        range, single precision), as a change made beside the knob (a key, a restore, a row's
        copy or clearing), and shows it; a level gesture is an edit the mixer model spreads, and
        the knob follows the model. */
    void setSendLevel (int row, float db);
    /** Brings shown send row's (0..3) knob to the model's level, without a callback. */
    void showSendLevel (int row);

    // ---- following the model (SectionFollow.cpp) ---------------------------------------------
    /** Brings shown row's (0..3) target chooser to the model's choice, without its notification,
        where its list holds it (else the list's next fill shows it). */
    void showChoice (int row);
    /** Brings the shown rows' level knobs, pre/post switches and the knobs' dimmed look to the
        model's sends, without their notifications. */
    void showModel();
    /** Starts the shown rows' level knobs and dimmed look at the model's sends. */
    void startFromModel();
    /** Shows the model's target of shown row row (0..3) in its chooser, and makes each pick of it
        call the model's setter as the chooser takes it. */
    void startChoiceInModel (int row);

    /** Send k (0..7) as the model holds it: 1-4 shown (their gestures set it), 5-8 hidden. */
    ChannelModel::Send channelSend (int k) const noexcept;
    /** Whether send k (0..7) is muted (the model's); a shown send's knob is drawn dimmed. */
    bool sendMuted (int k) const noexcept;
    /** Sets hidden send k (4..7) through the channel (ChannelRouting::setSend), the model being the
        only place it lives (the engine hears on the next sync tick); a shown send is set through
        its controls, and any other k is ignored. */
    void setHiddenSend (int k, const ChannelModel::Send& value);

    /** Rebuilds the four send lists, keeping each row's target (or taking keepIds when given). */
    void refreshSendChoices (const int* keepIds, bool quick);
    /** The text of a send target id; empty for ids that name nothing. */
    static juce::String sendTargetName (int id);
    void updateVisibleSendRowsFromSlots();

    /** The menu of a send knob: its position (1 Pre Fader, 2 Post Fader); learn items join it later. */
    juce::PopupMenu buildSendKnobMenu (int slot) const;
    /** Sets send slot's position on this channel and the channels linked to it (an edit the
        mixer model spreads). */
    void setSendPre (int slot, bool pre);
    /** Flips the mute of a send here and gives the linked channels the same state (an edit the
        mixer model spreads). */
    void flipSendMute (int slot);
    /** The text of a send knob's bubble. */
    static juce::String sendBubbleText (const SendLevelKnob& knob);

    //==============================================================================================
    // Send row actions (SendsSection.cpp).

    /** A send's chosen Sum bus (1..999), told to the main window. */
    std::function<void (int bus)> onSendTargetChosen;
    /** After a send target choice (posted): the same choice for the selection, the source lists,
        then onSendTargetChosen for a bus. */
    void sendTargetChosen (int s, bool option);
    /** Whether shown row's (0..3) target list offers id, so that a send row copied into it may
        take it. */
    bool offersTarget (int row, int id) const;
    /** What target's send rows offer, asked by a row transfer into its channel. */
    static ChannelRowTransfer::SendOffers listsOf (ChannelStrip& target);
    /** Inserts source's row (or its selected rows) into target from targetRow, pushing the rows
        below down; a move empties the rows copied. Returns the source rows copied. */
    static std::vector<int> dropSendRows (ChannelStrip& source, int sourceRow, ChannelStrip& target, int targetRow, bool copy);
    void beginSendSlotDrag (int s);
    void dropSendSlots (int s, const juce::MouseEvent& e);
    struct SendSlotDrag
    {
        juce::Component::SafePointer<ChannelStrip> source;
        int row = -1;
    };
    static SendSlotDrag sendSlotDrag;

    //==============================================================================================
    juce::Component sendContent;
    SmoothViewport sendViewport;
    std::array<InsertSlotBox, 4> sendBoxes;
    std::array<SendLevelKnob, 4> sendKnobs { SendLevelKnob (-96.0f, 12.0f, -96.0f), SendLevelKnob (-96.0f, 12.0f, -96.0f),
                                             SendLevelKnob (-96.0f, 12.0f, -96.0f), SendLevelKnob (-96.0f, 12.0f, -96.0f) };
    std::array<PrePostButton, 4> sendPrePostButtons { PrePostButton ("PrePost"), PrePostButton ("PrePost"),
                                                      PrePostButton ("PrePost"), PrePostButton ("PrePost") };
    std::array<PrePostButton, 4> sendMuteButtons { PrePostButton ("PrePost"), PrePostButton ("PrePost"),
                                                   PrePostButton ("PrePost"), PrePostButton ("PrePost") };
    /** The mute buttons' hover relays: the pointer over a mute shows it as over its row. */
    std::array<HoverRelay, 4> muteHoverRelays;
    /** Send rows shown; each strip counts its own boxes. */
    int visibleSendRows = 1;
    int lastUsedSendSlot = -1;

    //==============================================================================================
    // Titles, help, marks, steps and layout (SendsSectionTitles.cpp, SectionMarks.cpp,
    // SectionSteps.cpp, SendsSectionLayout.cpp).

    /** Titles each row's target, level knob and mute after the channel and the row's number. */
    void setTitles (const juce::String& channelName);
    /** Sets the rows' tooltips by help key in the current language, and the same text as their
        descriptions. */
    void setHelp();
    /** Whether shown row (0..3) has a target. */
    bool rowInUse (int row) const { return sendBoxes[(size_t) row].inUse(); }
    /** The mute button of shown row follows the model's mute of the send; returns that mute.
        Inline: the engine sync runs it on every tick of every strip. */
    bool followMute (int row)
    {
        const bool muted = sendMuted (row);
        if (auto& mute = sendMuteButtons[(size_t) row]; mute.getToggleState() != muted)
            mute.setToggleState (muted, juce::dontSendNotification);
        return muted;
    }
    /** Shows row switched off (mark above 0) or not (SectionMarks.cpp). */
    void markRowOff (int row, int mark);
    /** Whether the rows' view hides rows: 1 above, 2 below, 3 both, 0 none (SendsSectionLayout.cpp). */
    int scrollHint() const;
    /** Sets how many rows the layout shows: mixerRows when given (a strip in a container shows
        the mixer-wide count), else as many as this strip's sends in use need. */
    void setVisibleRows (std::optional<int> mixerRows);
    /** Places the viewport in area (the strip's sends band, in its coordinates) and the shown
        rows in the content (the level knob smaller below a strip stripW of 72 px), and shows the
        viewport when shown is set. The mute buttons stay transparent to the mouse: the strip's
        presses on the row find them; the pre/post switches stay hidden. */
    void layOut (juce::Rectangle<int> area, int stripW, bool shown);

private:
    Channel& channel() const noexcept { return channelRef; }

    Channel& channelRef;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (SendsSection)
};
