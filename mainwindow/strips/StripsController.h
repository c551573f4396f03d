#pragma once

// The strip area of the main window as a view: the viewport the strips scroll
// in and the menu of its empty area, the watcher that rebuilds the insert
// menus already built when the known plug-ins change (StripsController.cpp);
// reordering strips by dragging one sideways, with the picture of the dragged
// strips and the drop marker drawn over the window and the scroll at the
// viewport's edges (StripsDrag.cpp); and the common strip width, the focused
// strip's zoom, stepping the selection and the eased scroll to a strip
// (StripsZoom.cpp). The strips themselves, their list and their layout are
// the window's: this controller reads and reorders the list it is given.
//
// It reaches the window only through its Host (the window implements it) and
// the few references it is given (the window's clocks, its look and feel),
// which outlive it. Message thread; delayed work holds weak references.

#include "mainwindow/StripContainer.h"
#include "mainwindow/commands/MenuParts.h"
#include "mainwindow/heartbeat/FrameClocks.h"
#include "mainwindow/heartbeat/HeartbeatSteps.h"
#include "mixer/MixerModel.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/SmoothViewport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ZantuMixLookAndFeel;

class StripsController : public MenuParts::StripWidthItems,
                         public HeartbeatSteps::StripDrag
{
public:
    /** What the strip area reaches of the main window, which implements it (tests stand in). */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The main window: the viewport's parent; the drag's picture and marker are drawn over it. */
        virtual juce::Component& window() = 0;
        /** The main settings file (the strip width and the focused zoom's width), null without one. */
        virtual juce::PropertiesFile* settings() const = 0;
        /** Lays the strips out again; in full also relinks and folds them (MainComponent::layoutStrips). */
        virtual void layoutStrips (bool full) = 0;
        /** Records an undo step of the mixer when it changed since the last one. */
        virtual void pushUndoIfChanged() = 0;
    };

    /** The channels the strip area reorders, links and adds to (the mixer controller's; the
        tests' own stands in for it). */
    class Channels
    {
    public:
        virtual ~Channels() = default;
        // The channel links a drag reads and repairs.
        virtual void relinkVcas() = 0;
        virtual bool isInStack (const ChannelStrip* strip, const ChannelStrip* head) const = 0;
        virtual std::vector<ChannelStrip*> collectLinkedStrips (const ChannelStrip* strip) const = 0;
        /** Puts the channels in the order of the strips given (every strip of the list, once):
            the mixer's channels move, and the strip list with them. */
        virtual void reorderChannels (const std::vector<ChannelStrip*>& order) = 0;
        // The empty area menu's Add and Paste: a channel added, and the strip shown for a channel.
        virtual Channel& addChannel (ChannelType type) = 0;
        virtual ChannelStrip* stripFor (const Channel& channel) const = 0;
        virtual void showNewTrackWizard() = 0;
    };

    /** The references outlive the controller; none is used before setupStripViewport. The clocks
        ease the scroll and give the pointer the drag's edge scroll follows; the look and feel
        gives the empty area's menu its big items; channels is the mixer model the strips are
        shown for (its selection is the strips' selection). */
    StripsController (Host& host, const FrameClocks& clocks, ZantuMixLookAndFeel& lookAndFeel, Channels& mixerChannels, SmoothViewport& stripViewport, StripContainer& stripContainer, MixerModel& channels,
                      juce::OwnedArray<ChannelStrip>& strips);

    //==============================================================================================
    // The strip area (StripsController.cpp).

    /** Adds the viewport to the window over the strip container and opens the empty area's menu
        on its popup click. */
    void setupStripViewport();
    juce::PopupMenu buildEmptyAreaMenu() const;
    void showEmptyAreaMenu();
    void handleEmptyAreaMenu (int result);

    /** Rebuilds the strips' lists when the known plug-ins change. */
    class PluginListWatcher : public juce::ChangeListener
    {
    public:
        explicit PluginListWatcher (StripsController* o) : owner (o) {}
        StripsController* owner;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
    };
    PluginListWatcher pluginListWatcher { this };

    //==============================================================================================
    // The strip drag (StripsDrag.cpp).

    void beginStripDrag (ChannelStrip* source);
    void updateStripDrag (ChannelStrip* source, juce::Point<int> screen);
    void dropStrips (ChannelStrip* source, juce::Point<int> screen);
    void cancelStripDrag();
    /** The drop slot among the visible strips for a screen position. */
    int dropSlotAt (juce::Point<int> screen) const;
    /** The slot of x among strips of the given widths: the first whose running sum exceeds x. */
    static int slotForX (const std::vector<int>& visibleWidths, int x);
    /** Where the dragged block lands for a list position: the position less the dragged strips
        before it, kept inside the list. */
    static int insertionFor (int listPosition, const std::vector<int>& dragIndices, int listLength);
    std::vector<ChannelStrip*> visibleStrips() const;
    /** The strip of the list shown for the channel; null for none. */
    ChannelStrip* stripOf (const Channel& channel) const;
    /** Scrolls the strips while a strip drag nears the viewport's left or right edge (each tick
        of the main timer). */
    void edgeScrollDuringDrag() override;
    /** The drop marker and the dragged strips' picture, over the window's children. */
    void paintDrag (juce::Graphics& g);

    // The strip drag: the grabbed strip, the strips that move and where they were.
    juce::Component::SafePointer<ChannelStrip> stripDragSource;
    std::vector<juce::Component::SafePointer<ChannelStrip>> stripDragList;
    std::vector<int> stripDragIndices;
    int stripDropSlot = -1;
    /** The dragged strips' picture, taken at stripDragScale (the display's scale) and drawn at
        the strips' size. */
    juce::Image stripDragImage;
    float stripDragScale = 1.0f;
    int stripDragGrabX = 0, stripDragPointerX = 0;

    //==============================================================================================
    // Strip width, focused zoom and selection stepping (StripsZoom.cpp).

    void setStripWidth (int width) override;
    void stepStripWidth (int dir);
    /** The last selected strip while focus zoom is on. */
    ChannelStrip* focusedStrip() const;
    bool toggleFocusZoom();
    bool stepFocusZoomWidth (int dir);
    void updateFocusZoom (bool scroll);
    /** One focus update for all the selection changes of a message-loop pass. */
    void selectionChangedForFocus();
    void selectAdjacentChannel (int dir, bool extend);
    /** Makes the strip the keyboard cursor and, with scroll, eases the strip view to it. */
    void focusStrip (ChannelStrip& strip, bool scroll);

    bool focusZoomOn = false, focusZoomUpdatePending = false, pendingFocusScroll = false;
    /** The focused strip's width (setting "focusZoomWidth"); 0 or less is automatic. */
    int focusZoomWidth = 0;
    /** Strip layouts the focus update ran (tests). */
    int focusLayouts = 0;
    juce::Component::SafePointer<ChannelStrip> keyboardCursor;

    /** Eases the strip viewport over 260 ms until the strip stands in its middle. */
    struct ScrollAnim : juce::Timer
    {
        explicit ScrollAnim (StripsController* o) : owner (*o) {}
        /** Starts, or retargets a running scroll from where the view is now. */
        void start (ChannelStrip* strip);
        void timerCallback() override;

        StripsController& owner;
        juce::Component::SafePointer<ChannelStrip> target;
        double startX = 0.0, startMs = 0.0;
    };
    ScrollAnim scrollAnim { this };

private:
    bool stripDragIntact() const;
    /** Whether a move or drop from source belongs to the running strip drag; a drag whose strips
        went away is cancelled first. */
    bool isRunningStripDragFrom (ChannelStrip* source);
    void updateFolderMembershipAfterMove (const std::vector<ChannelStrip*>& moved);
    std::vector<ChannelStrip*> stripList() const;
    juce::PropertiesFile* settings() const { return host.settings(); }
    void layoutStrips (bool full) { host.layoutStrips (full); }
    void repaint() { host.window().repaint(); }

    Host& host;
    const FrameClocks& clocks;
    ZantuMixLookAndFeel& lookAndFeel;
    Channels& mixerChannels;
    SmoothViewport& stripViewport;
    StripContainer& stripContainer;
    MixerModel& channels;
    juce::OwnedArray<ChannelStrip>& strips;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StripsController)
};
