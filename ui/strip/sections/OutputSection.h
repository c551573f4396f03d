#pragma once

// The output band of a channel strip: the output chooser, and the band's glass panel with its
// caption and the mono/stereo badge of the chosen output. A child of the strip covering the band;
// it takes no presses itself, so a press on its painted surface reaches the strip's own press
// handling, and it stays out of the accessibility tree, where its chooser sits directly under the
// strip. Message thread.

#include "ui/controls/ArrowSafeComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Channel;
class ChannelModel;
class RoutingListModel;

class OutputSection : public juce::Component
{
public:
    /** What the band shows of its strip: its caption as drawn. */
    struct Host
    {
        virtual ~Host() = default;
        virtual juce::String outputCaption() const = 0;

        // What the chooser's gestures ask of the strip (wireControls): a repaint, the choice
        // given to the selection (Option held: on consecutive outputs), the menus.
        virtual void repaintStrip() = 0;
        virtual void applyRoutingToSelection (int kind, int sendSlot, bool consecutive) = 0;
        virtual void showOutputMenu() = 0;
        virtual bool showOutputRenameMenu() = 0;
    };

    explicit OutputSection (Host& host);

    /** Wires the chooser's change and menus to the host; a choice reaches the selection after
        the change, posted, and not at all once the section is gone. */
    void wireControls();

    /** Brings the chooser to the choice id, without its notification, where its list holds it
        (else the list's next fill shows it) (SectionFollow.cpp). */
    void showOutputChoice (int id);
    /** Shows the channel's output choice in the chooser, and makes each pick of it an edit of
        the channel alone, which outlives the section, as the chooser takes it (SectionFollow.cpp). */
    void startChoiceIn (Channel& channel);
    ArrowSafeComboBox outputBox;

    /** 'M', 'S' or 0: the badge the chosen output shows (none for no output). */
    char outputBadge() const;
    /** The plate of that badge, in the strip's coordinates (empty when none shows). */
    juce::Rectangle<int> outputBadgeArea() const;

    /** Takes area (the strip's output band) and places the chooser in it; stripW is the strip's
        own width. */
    void layOut (juce::Rectangle<int> area, int stripW);

    /** The band in the section's own coordinates (the section reaches on to the strip's right edge). */
    juce::Rectangle<int> band() const noexcept { return bandArea; }

    /** Titles the chooser after the channel for assistive technology (OutputSectionTitles.cpp). */
    void setTitles (const juce::String& channelName);
    /** Sets the chooser's tooltip by help key in the current language, and the same text as its
        description. */
    void setHelp();

    // The chooser's list (OutputSectionLists.cpp): what to list is the strip's routing lists'
    // to decide; these show it.

    /** Replaces the output chooser's items with list; the choice shown is kept for showOutput. */
    void fillOutputs (const RoutingListModel& list);
    /** Selects the output id, without a callback. */
    void showOutput (int id);
    bool listsOutput (int id) const;
    /** Adds an item for an output the list lacks, after its items. */
    void addOutput (const juce::String& text, int id);
    /** The output the chooser shows (0 when its choice is not among its items). */
    int shownOutput() const;
    /** The chooser's items as they stand. */
    RoutingListModel listedOutputs() const;
    /** Where the chooser is, for a menu opened over it. */
    int outputChooserWidth() const;
    juce::Rectangle<int> outputChooserScreenArea() const;
    /** Shows count, the channel's extra outputs kept, with the chooser. */
    void showExtraOutputs (int count);

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    Host& host;
    juce::Rectangle<int> bandArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputSection)
};
