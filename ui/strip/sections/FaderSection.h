#pragma once

// ui/strip/sections: the fader section of a channel strip, the controls of its pan, fader and
// control bands: the pan control, the fader with its value box and 0.1 dB steps, the peak
// readout and the meter bars (an overlay in the strip's parent), the mute, solo, safe and
// record-arm switches; the meter and peak-hold levels they show; and where these go in the
// bands the strip's section layout gives them. It knows nothing of the strip. The controls
// stay the strip's children, so that the strip's presses on the painted surface, its focus
// order and what assistive technology sees of it are the strip's own; the strip paints the
// bands' glass panels and captions (the fader band's scale, meter well and VCA tags are painted
// here); the section wires its controls' gestures itself, each sending its change once as an
// edit of the channel over a narrow host (which hands it to the mixer model), with the menu and
// the switches' exclusive clicks and paint drags.
// Message thread.

#include "mixer/ChannelEdit.h"
#include "mixer/ChannelModel.h"
#include "ui/strip/PanKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

class FaderSection
{
public:
    /** A circular lit toggle (M, S, SAFE, R) whose state can be painted across
        neighbouring strips by a sideways drag. */
    class RoundToggle : public juce::Button
    {
    public:
        RoundToggle (const juce::String& text, juce::uint32 onColour);

        std::function<void (const juce::MouseEvent&, bool target)> onPaintDrag;
        std::function<bool (const juce::MouseEvent&)> onModifiedClick;
        juce::uint32 onColour;
        bool paintTarget = false;
        bool paintDragActive = false;

        /** The sideways distance that starts a paint-drag. */
        static constexpr int paintDragThreshold = 7;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void clicked() override;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    /** The channel fader, -96..+6 dB on the fader law of faderLawTable. */
    class FaderSlider : public juce::Slider
    {
    public:
        FaderSlider();
        /** Drawn as a knob (the strip's copy of StripView::fadersAsKnobs). */
        bool knobMode = false;
        std::function<void()> onMenu;
        std::function<void (const juce::MouseEvent&)> onOptionClick;
        std::function<void()> onDoubleClick;

        // Gestures (FaderSlider.cpp): the right button opens the menu, Option resets, a
        // plain press drags only within 23 px of the handle, Command drags a quarter as
        // fast, Shift + wheel steps 1 dB (0.1 with Command) and a plain wheel scrolls on.
        bool dragAccepted = false;
        bool fineDragActive = false;
        float fineAnchorY = 0.0f;
        double fineAnchorProportion = 0.0;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        /** The level a typed text asks for ("-inf", "inf", "-3 dB"), clamped; nothing for text
            without a number or a reading that is not finite. */
        static std::optional<double> parseTyped (const juce::String& text);
    };

    /** The readout under the fader. */
    class FaderValueBox : public juce::Label
    {
    public:
        explicit FaderValueBox (FaderSlider& f);
        FaderSlider& fader;
        bool learnWaiting = false;
        /** The text the last sync tick found shown (it repaints on a change). */
        juce::String shownText;
        std::function<void()> onStartEdit, onCommit, onCancel;
        /** "CC?" while learning, "-inf" at or below -95.95 dB, else one decimal. */
        juce::String displayText() const;
        /** The entry's starting text. */
        juce::String editText() const;
        void startEdit();
        void refresh();
        /** Draws displayText, so the readout follows the fader without a notification. */
        void paint (juce::Graphics& g) override;
        /** Takes the colours of the theme in use (a theme change reaches it as a look change). */
        void lookAndFeelChanged() override;

        // Gestures (FaderSlider.cpp): Option-click sets 0 dB through the normal change (linked
        // strips follow by the difference), a double-click types a level, the wheel goes to
        // the fader; the typed text is applied on Return or focus loss, Escape keeps the level.
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        void editorShown (juce::TextEditor* editor) override;
        void textWasEdited() override;
    };

    /** A text-less button ("−", "+") that draws its name as one large glyph. */
    class GlyphButton : public juce::Button
    {
    public:
        explicit GlyphButton (const juce::String& text) : juce::Button (text) {}
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    /** The level bars and the held peak number, laid over the meter column in
        the strip's parent. */
    class MeterOverlay : public juce::Component
    {
    public:
        explicit MeterOverlay (const FaderSection& s);
        const FaderSection& owner;
        void paint (juce::Graphics& g) override;
    };

    /** What the section's gestures ask of the strip (wireControls). */
    struct Host
    {
        virtual ~Host() = default;
        /** Hands a gesture's edit of the channel (the fader's level, the pan's, width's or
            mode's change, a reset, a switch's click) to the mixer model, which writes it into
            the channel's model and spreads it to the linked channels by its one law; the
            controls follow their models. */
        virtual void applyEdit (const ChannelEdit& edit) = 0;
        virtual void showFaderMenu() = 0;
        /** A switch's modified press and paint drag over the others and the strips under the
            drag (StripToggles). */
        virtual bool exclusiveToggle (RoundToggle FaderSection::*toggle, const juce::MouseEvent& e, const juce::String& title) = 0;
        virtual void applyToggleToStripsUnder (RoundToggle FaderSection::*toggle, const juce::MouseEvent& e, bool target) = 0;
    };

    //==============================================================================================
    FaderSection();

    /** Wires the pan, the fader, its steps and the switches to host and to the channel's model,
        both of which outlive the section: each gesture sends its change once, as an edit of
        the channel (Host::applyEdit), which the mixer model spreads to the linked channels; the
        controls follow the model. */
    void wireControls (Host& host, ChannelModel& model);

    /** Set the channel's pan, width or Stereo Pan mode in its model (its law: whole steps in
        range), as a change made beside the control that reaches no linked channel (a gesture
        or key sends an edit instead), and show what the model holds; nothing before
        wireControls. */
    void setPan (float pan);
    void setPanWidth (float width);
    void setPanMode (bool stereo);
    /** Brings the pan control to the pan, width and mode of settings, without a callback. */
    void showPan (const ChannelSettings& settings);

    // ---- following the model (SectionFollow.cpp) ---------------------------------------------
    /** Brings the fader, the pan control and the switches to the model's, without their
        notifications; a fader it moves repaints its value box. */
    void showModel (const ChannelModel& held);
    /** Starts the fader, the switches and the pan control at what the model holds, without
        their notifications. */
    void startFromModel (const ChannelModel& held);
    /** Repaints the meter bars for a change of the source they show. */
    void showMeterSource() { meterOverlay.repaint(); }
    /** Announces each switch that differs between was and now, by its title and state. */
    void announceSwitchFlips (const ChannelModel::Switches& was, const ChannelModel::Switches& now) const;

    /** Sets the controls up and adds them to the strip in the order they stack there (the fader
        drawn as a knob when knobs is set). */
    void addControlsTo (juce::Component& strip, bool knobs);
    /** Draws the fader as a knob or as a fader, with the help (tooltip and description) of
        the one it shows: the view setting changed on a strip that exists. */
    void showFaderAsKnob (bool knobs);

    /** What the section's layout is given: its three bands in the strip's coordinates (empty
        when not shown), the strip's width, the channel type (a ChannelStrip::ChannelType),
        whether the strip is a VCA folder head (no fader, two switches), and the view settings
        in use (the pan control as a slider, faders as knobs). */
    struct Bands
    {
        juce::Rectangle<int> pan, fader, control;
        int stripWidth = 0, channelType = 0;
        bool folder = false, panSlider = true, knobs = false;
    };
    /** Places and shows the controls in their bands, and sets faderBand, meterArea and peakArea. */
    void layout (const Bands& bands);
    /** The meter bars' column in a fader band (empty when none shows). */
    static juce::Rectangle<int> meterColumn (juce::Rectangle<int> faderBand);
    /** Puts the meter overlay over the meter column of the strip's fader band, in the strip's
        parent (hidden while the strip is, or has no parent). */
    void placeMeterOverlay (const juce::Component& strip, juce::Rectangle<int> faderBand);
    /** Moves the meter overlay into the strip's new parent (none: it leaves the old one). */
    void followStripParent (juce::Component* parent);
    /** The fader cap's width and height for a strip this wide and a fader this tall: the cap
        is never longer than a fifth of the fader's track. */
    static juce::Rectangle<double> faderCapSize (int stripW, int faderH);
    /** Which fader scale labels are drawn, given their centres from the top in the order
        shown (the "-inf" label last): a label that would touch one already kept is left out,
        the 0 dB and "-inf" labels are kept first. */
    static std::vector<bool> scaleLabelsShown (const std::vector<float>& centres, int zeroIndex, float labelHeight);

    /** Paints what the fader band holds beneath its controls, on the band's glass panel (the
        strip's): the dB scale beside the fader (not for a knob or a VCA folder head) and the
        meter column's dark well. */
    void paintScaleAndMeterWell (juce::Graphics& g, juce::Rectangle<int> faderBand, bool knobs, bool folder) const;

    /** Paints the fader band's VCA tags over the controls, on tagColour: a member's "VCA" level
        (when given) above the band's foot, left of the meter column, and a VCA folder head's
        "FOLDER" in tagText at the foot. */
    void paintVcaMarks (juce::Graphics& g, juce::Rectangle<int> faderBand, std::optional<double> memberLevelDb, bool folderHead,
                        juce::Colour tagColour, juce::Colour tagText) const;

    /** One engine sync tick's levels (dB): the bars fall at most 1.5 dB a tick towards dbL and
        dbR, the held peak rises with the louder of them and, with holdTicks above 0, drops to it
        once held that many ticks; the peak text, the value box (showing faderDb) and the meter
        are renewed only when what they show moved, so an unchanged tick allocates nothing. */
    void followLevels (float dbL, float dbR, int holdTicks, double faderDb);
    /** Drops the held peak back to "-inf". */
    void resetPeakHold();
    /** Moves the fader by delta dB in 0.1 dB steps, through its change handler, and announces
        the level. */
    void stepFader (double delta);

    /** Titles the controls after the channel for assistive technology ("Vocals fader", "Mute
        Vocals"), gives the fader its " dB" suffix, and lets keys reach the fader without a click
        taking the focus (FaderSectionTitles.cpp). Run again when the name or the language changes. */
    void setTitles (const juce::String& channelName);
    /** Sets the controls' tooltips by help key in the current language (the fader's for a fader
        drawn as a knob when knobs is set), and the same text as their descriptions, but Record
        arm's. */
    void setHelp (bool knobs);
    /** Shows whether Solo Safe is on: the solo button's ring and its description (SectionMarks.cpp). */
    void showSoloSafeMark (bool safe);

    /** Whether a switch is on. */
    bool isOn (RoundToggle FaderSection::*toggle) const { return (this->*toggle).getToggleState(); }

    //==============================================================================================
    // First, together: what every engine sync tick reads and writes (followLevels).
    /** The bars' shown levels and the held peak in dB, and the ticks the peak has been held. */
    float meterLevelL = -100.0f, meterLevelR = -100.0f;
    float peakHold = -100.0f;
    int peakHoldTicks = 0;
    /** What the peak text and the value box were last built from (-1 none yet). */
    juce::int64 shownPeakKey = -1, shownFaderKey = -1;

    PanKnob panKnob;
    FaderSlider fader;
    FaderValueBox faderValueBox { fader };
    GlyphButton faderDownButton { juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) }, faderUpButton { "+" };
    juce::Label peakLabel;
    RoundToggle muteButton, soloButton, safeButton, armButton;
    MeterOverlay meterOverlay { *this };
    /** The fader band, the meter column and the peak readout's band of the last layout, in the
        strip's coordinates. */
    juce::Rectangle<int> faderBand, peakArea, meterArea;

private:
    /** The displayed level falls this far per tick (45 dB a second at 30 Hz). */
    static constexpr float meterFallDb = 1.5f;
    /** Builds the peak text for key (a peak of the hold in hundredths of a dB, -1000000 for
        "-inf") and sets it where it differs; returns whether it did. */
    bool renewPeakText (juce::int64 key);
    /** Renews the value box's text for key (the fader level's) and repaints it where it differs. */
    void renewFaderText (juce::int64 key);
    /** Brings the mute, solo, safe and arm switches to sw, without their notifications. */
    void showSwitches (const ChannelModel::Switches& sw);

    /** Sets pan control id ("pan", "panWidth", "panMode") of this channel alone, through the
        host, and shows what the model holds. */
    void setPanAlone (const char* id, double value);

    /** The host and the channel's model the pan control shows (wireControls). */
    Host* host = nullptr;
    ChannelModel* model = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FaderSection)
};

// Inline: the meters' step runs on every tick of every strip, and an unchanged tick goes no
// further than comparing the keys.
inline void FaderSection::followLevels (float dbL, float dbR, int holdTicks, double faderDb)
{
    const float oldL = meterLevelL, oldR = meterLevelR;
    meterLevelL = std::max (meterLevelL - meterFallDb, dbL);
    meterLevelR = std::max (meterLevelR - meterFallDb, dbR);

    const float m = std::max (dbL, dbR);
    if (m > peakHold)
    {
        peakHold = m;
        peakHoldTicks = 0;
    }
    else if (holdTicks > 0)
    {
        if (peakHoldTicks >= holdTicks)
        {
            peakHold = m;
            peakHoldTicks = 0;
        }
        else
        {
            ++peakHoldTicks;
        }
    }

    // The texts are built only when the value they show moved by a shown step.
    bool meterChanged = std::abs (meterLevelL - oldL) > 0.01f || std::abs (meterLevelR - oldR) > 0.01f;
    const auto peakKey = peakHold <= -96.0f || ! std::isfinite (peakHold) ? juce::int64 (-1000000) : (juce::int64) std::llround (peakHold * 100.0f);
    if (peakKey != shownPeakKey && renewPeakText (peakKey))
        meterChanged = true;

    const auto faderKey = faderValueBox.learnWaiting  ? juce::int64 (-2000000)
                          : ! std::isfinite (faderDb) ? juce::int64 (-3000000)
                                                      : (juce::int64) std::llround (faderDb * 100.0);
    if (faderKey != shownFaderKey)
        renewFaderText (faderKey);
    if (meterChanged)
        meterOverlay.repaint();
}
