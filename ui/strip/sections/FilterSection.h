#pragma once

// The filter band of a channel strip: the high- and low-pass knobs with their live cutoff labels
// (shown while a knob is hovered, held, focused or just moved, and for a moment after), the
// sidechain chips under them, and the band's glass panel with the filters' captions and
// sidechain badges. A child of the strip covering the band; it takes no presses itself, so a
// press on its painted surface reaches the strip's own press handling, and it stays out of the
// accessibility tree, where its controls sit directly under the strip. What a knob's change does
// to the channel (its linked channels, the other filter) it asks of its host. Message thread.

#include "mixer/ChannelEdit.h"
#include "mixer/ChannelModel.h"
#include "ui/strip/FilterKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class FilterSection : public juce::Component
{
public:
    /** The small "SC" chip of a filter; orange while the filter's sidechain is on. */
    class ScChip : public juce::Button
    {
    public:
        ScChip() : juce::Button ("SC") {}
        ~ScChip() override { isActive = nullptr; }
        /** True while the filter has a key source (the chip lights). */
        std::function<bool()> isActive;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    class FilterHoverListener : public juce::MouseListener
    {
    public:
        std::function<void (bool inside)> callback;
        void mouseEnter (const juce::MouseEvent&) override { call (true); }
        void mouseExit (const juce::MouseEvent&) override { call (false); }

    private:
        void call (bool inside)
        {
            if (callback != nullptr)
                callback (inside);
        }
    };

    /** What the band shows of its strip: its caption, which follows the strip's width. */
    struct Host
    {
        virtual ~Host() = default;
        virtual juce::String filterCaption() const = 0;

        // What the knobs' and chips' gestures ask of the strip (wireControls): a cutoff as an
        // edit of the channel, whether a restore is applying settings (no hold starts),
        // whether a filter follows a key source, and the filter's sidechain panel.
        /** Hands an edit of this channel to the mixer model it is in (MixerModel::apply), which
            writes it and spreads it to the linked channels by the linked law; to the channel
            alone when it is in none. */
        virtual void applyEdit (const ChannelEdit& edit) = 0;
        virtual bool applyingSettings() const = 0;
        virtual bool filterFollowsKey (int filter) const = 0;
        virtual void showFilterScPanel (int filter) = 0;
    };

    /** hpfTextArea and lpfTextArea are the strip's places of the two captions (its layout's,
        in its coordinates), where the live labels show too. */
    FilterSection (Host& host, ChannelModel& model, const juce::Rectangle<int>& hpfTextArea,
                   const juce::Rectangle<int>& lpfTextArea);

    // First, together: what every engine sync tick reads of the band (isLiveFeedbackDue).
    std::array<bool, 2> filterHovered {};
    std::array<bool, 2> filterLive {};
    std::array<double, 2> filterHoldUntilMs {};

    std::array<FilterHoverListener, 2> filterHoverListeners;
    FilterKnob hpfKnob, lpfKnob;
    ScChip hpfScChip, lpfScChip;
    juce::Label hpfLabel, lpfLabel;
    /** The millisecond clock of the filters' live labels; tests put a fake one here. */
    static std::function<double()> filterClockMs;
    /** The live cutoffs the knobs last marked, and the badges the captions last showed. */
    std::array<float, 2> filterLiveHz {};
    std::array<juce::String, 2> filterBadgeText;

    /** The caption badge of the high-pass (0) or low-pass (1) filter's sidechain ("SCI3"); empty
        while the filter follows nothing. */
    juce::String badgeText (int filter) const;
    /** Wires the knobs, chips and hover listeners, and shows both filters' labels as they are. */
    void wireControls();
    /** After a filter knob moved and the model took its cutoff: the label follows and holds (not
        while a restore applies settings), and the other filter is kept from crossing it. */
    void filterChanged (int filter);
    /** A knob's value as an edit of the model's cutoff (a gesture's spreads to the linked
        channels, a change set beside the knob does not), then filterChanged. */
    void takeKnobValue (int filter);
    /** Sets a filter's live label to its knob's cutoff ("off" at the knob's end). */
    void setFilterLabel (int filter);
    /** Brings both filter knobs to the model's cutoffs, without their notifications, then the
        labels of the knobs it moved; a knob a linked channel's cutoff moved (the model's linked
        change in flight) takes it as a change of its own, its live label held (SectionFollow.cpp). */
    void showModel();
    /** Shows each live label while its knob is hovered, pressed, focused or in its hold after a
        change, and the caption otherwise. */
    void isLiveFeedbackDue();

    /** Takes area (the strip's filter band, and the strip's width to its right) and places the
        knobs, chips and labels in it; filterOn: the band shows. Sets the cells and the caption
        places, in the strip's coordinates. */
    void layOut (juce::Rectangle<int> area, int stripW, bool filterOn, juce::Rectangle<int>& hpfCell,
                 juce::Rectangle<int>& lpfCell, juce::Rectangle<int>& hpfTextArea, juce::Rectangle<int>& lpfTextArea);
    /** The band in the section's own coordinates (the section reaches on to the strip's right edge). */
    juce::Rectangle<int> band() const noexcept { return bandArea; }

    /** Titles the knobs after the channel for assistive technology and lets keys reach them
        without a click taking the focus (FilterSectionTitles.cpp). */
    void setTitles (const juce::String& channelName);
    /** Sets the knobs' and labels' tooltips by help key in the current language, and the same
        text as the knobs' descriptions. */
    void setHelp();
    /** Shows a filter's sidechain as the engine reports it: the knob's description, its live
        cutoff marker (liveHz; none at 0) and the caption's badge, each renewed, and repainted,
        only where it moved (FilterSectionTitles.cpp). */
    void showSidechain (int filter, const juce::String& description, float liveHz);
    /** Hides each shown control that reaches below the band, or all of them when the band has
        no room (FilterSectionLayout.cpp). */
    void hideOverflowing();

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    Host& host;
    ChannelModel& model;
    const juce::Rectangle<int>& hpfTextArea;
    const juce::Rectangle<int>& lpfTextArea;
    juce::Rectangle<int> bandArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterSection)
};

// Inline: the engine sync runs it on every tick of every strip.
inline void FilterSection::isLiveFeedbackDue()
{
    // The clock is read only while a hold runs; a hold that ran out is cleared, so an idle
    // strip's tick reads no clock.
    for (int f = 0; f < 2; ++f)
    {
        auto& knob = f == 0 ? hpfKnob : lpfKnob;
        auto& label = f == 0 ? hpfLabel : lpfLabel;
        const auto& area = f == 0 ? hpfTextArea : lpfTextArea;
        auto& holdUntil = filterHoldUntilMs[(size_t) f];
        if (holdUntil > 0.0 && ! (holdUntil > filterClockMs()))
            holdUntil = 0.0;
        const bool live = filterHovered[(size_t) f] || holdUntil > 0.0 || knob.isMouseButtonDown() || knob.hasKeyboardFocus (true);
        if (live == filterLive[(size_t) f])
            continue;
        filterLive[(size_t) f] = live;
        label.setVisible (live && ! area.isEmpty());
        if (auto* strip = getParentComponent())
            strip->repaint (area);
    }
}
