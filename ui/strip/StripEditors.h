#pragma once

// ui/strip: the in-place editors of one channel strip: the name editor over
// the name area, the icon picker under the icon and the "Channel Colour"
// call-out under the strip. The strip holds one; it reaches back to the strip
// it was made for, and what a pick writes reaches the strip only while it
// exists. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ChannelStrip;

class StripEditors
{
public:
    explicit StripEditors (ChannelStrip& owner) : strip (owner) {}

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
    ChannelStrip& strip;

    JUCE_DECLARE_NON_COPYABLE (StripEditors)
};
