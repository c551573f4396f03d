#pragma once

// ui/strip: the in-place editors of one channel strip: the name editor over
// the name area, the icon picker under the icon and the "Channel Colour"
// call-out under the strip. Built over the strip's channel, its identity (the
// name's proxy, the accessible titles, the icon and the call-out's place), its
// bands (the name area as laid out) and a Host the strip answers (SectionHosts) for the strip itself and the strips
// around it; what a pick writes reaches the strip only while it exists. The
// strip holds one. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Channel;
class ChannelStrip;
class IconStripSide;
class StripBands;
class StripIdentity;

class StripEditors
{
public:
    /** What the editors ask of the strip that holds them. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strip: the name editor's parent, what is repainted and placed against, and what a
            pick needs to still exist to reach this (it owns this). */
        virtual juce::Component& stripComponent() = 0;
        /** The strip as the icon picker's side: its icon area and the icon previewed. */
        virtual IconStripSide& iconSide() = 0;
        /** The strips a pick goes to: every selected strip when this one is among several
            selected, else this one. */
        virtual std::vector<ChannelStrip*> pickTargets() = 0;
        /** Every strip shown beside this one (this one among them). */
        virtual std::vector<ChannelStrip*> stripsBeside() = 0;
        /** Renews the other strips' source lists where they show this strip's name. */
        virtual void refreshSourceLists() = 0;
        /** Queues a rebuild of the input lists of the strips in the row that take an instrument's
            extra outputs. */
        virtual void renewListsTakingOutputs() = 0;
    };

    /** Over channel, identity and bands, which outlive this, as host does. */
    StripEditors (Channel& channel, StripIdentity& identity, const StripBands& bands, Host& host)
        : channel (channel), identity (identity), bands (bands), host (host)
    {
    }

    /** Opens the in-place name editor over the name area; nothing while one is open. */
    void showNameEditor();
    /** Closes it; with commit the trimmed text becomes the name unless it is empty. */
    void closeNameEditor (bool commit);
    /** Opens the icon picker in a glass popup under the icon; a pick goes to every selected strip
        when this one is among several selected, else to this strip. */
    void showIconPicker();
    /** Opens the "Channel Colour" selector in a call-out box under the strip; the colour applies live. */
    void showColourPicker();

    /** The open name editor, a child of the strip; null when none is open. */
    std::unique_ptr<juce::TextEditor> nameEditor;
    /** The open colour call-out; the strip dismisses it when it goes, and the selector holds only a
        weak reference to the strip. */
    struct CallOutCloser
    {
        juce::Component::SafePointer<juce::CallOutBox> box;
        ~CallOutCloser();
    } colourCallOut;

private:
    Channel& channel;
    StripIdentity& identity;
    const StripBands& bands;
    Host& host;

    JUCE_DECLARE_NON_COPYABLE (StripEditors)
};
