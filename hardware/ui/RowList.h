#pragma once

// hardware/ui (library zantu_hardware_ui): the Audio Hardware window and its
// pages: the device rows and the devices panel, the audio settings panel, the
// MIDI inputs page, the port-name tables and the window frame. Views layer:
// it reads the hardware layer's records (hardware/HardwareWindowRecords.h),
// the port names of mixer/ and the MIDI inputs of a lister the owner
// hands in (the router's), and reaches the main window only through
// HardwareWindowHost. Message thread.
//
// RowList: the hand-painted list of audio devices inside the devices panel.
// The user ticks the devices to join, orders them (row order is channel
// order: the first row's channels come first) by dragging the selected block
// by its handle or with move(), and picks the clock master. Keyboard and
// screen-reader users reach every row through three invisible proxies per
// row, rebuilt on a later turn of the message loop whenever what they
// describe changed; the focused proxy keeps its index across a rebuild.

#include "ui/controls/A11yProxy.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace HardwareUi
{
class RowList : public juce::Component,
                public juce::TooltipClient,
                private juce::AsyncUpdater
{
public:
    struct Row
    {
        juce::String name;
        int ins = 0;
        int outs = 0;
        bool virtualCable = false;
        bool connected = true;
        bool used = false;
        bool selected = false;
    };

    static constexpr int rowPitch = 40;
    static constexpr int rowTop = 2;
    static constexpr int rowHeight = 36;
    static constexpr int handleEnd = 40;
    static constexpr int checkEnd = 74;
    static constexpr int clockWidth = 104;

    RowList();
    ~RowList() override;

    /** Filled by the owner before the list is shown. */
    std::vector<Row> rows;
    /** The clock master's name; "" when there is none. */
    juce::String master;
    /** Called after every handled press, drop, move and proxy action. */
    std::function<void()> onChange;

    /** Moves the selected rows one step: up for a negative direction, down otherwise. */
    void move (int direction);

    /** The check-box rule for row index: toggles the row (and, when it is selected, every selected
        connected row) unless it is not connected, then keeps the master on a used row. */
    void checkRow (int index);

    /** The row under a point of the list, or -1. */
    int rowAt (juce::Point<int> position) const;

    /** Deletes and makes the proxies again; the focused proxy's index keeps the focus. */
    void rebuildProxies();

    const juce::OwnedArray<A11y::Proxy>& getProxies() const noexcept { return proxies; }
    int getAnchor() const noexcept { return anchor; }
    bool isDragging() const noexcept { return dragIndex >= 0; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override;

private:
    void handleAsyncUpdate() override;
    juce::String signature() const;
    void fixMaster();
    void selectOnly (int index);
    void changed();
    void paintRow (juce::Graphics& g, const Row& row, float y, float factor) const;
    bool onClockColumn (const Row& row, int x) const;
    void postAction (int index, void (*action) (RowList&, int));

    juce::OwnedArray<A11y::Proxy> proxies;
    juce::String lastSignature;
    int anchor = -1;
    int dragIndex = -1;
    int dragY = 0;
    int dropIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowList)
};
} // namespace HardwareUi
