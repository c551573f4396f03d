#pragma once

// ui/strip: what a press on one channel strip's own surface does: the popup
// press table (which menu a right-click in each area opens), the selection by
// plain, Shift and Command clicks with its release rule, the drag selection
// across strips, a section lifted by a press held still and dragged to a new
// place in the shared section order, the strip drag from the name, the Insert
// and Sends headers dragged onto another strip, the icon dragged onto
// another strip, the peak readout's reset and the fold toggles, and the plain
// click on a child that selects the strip alone. The strip holds one and
// forwards its mouse overrides to it. It is built over the channel, the
// strip's bands, fader section, identity, editors, context menu and hooks,
// and asks the rest (the strip's surface, its selection, the strips beside
// it, the menus declared after it) of its Host. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class Channel;
class ChannelStrip;
class FaderSection;
class StripBands;
class StripContextMenu;
class StripEditors;
class StripIdentity;
struct StripHooks;

class StripPresses
{
public:
    /** What a press asks of its strip beyond the parts it is built over. */
    struct Host
    {
        virtual ~Host() = default;
        /** The strip as a component: its coordinates, cursor, repaints, mouse state and picture. */
        virtual juce::Component& stripComponent() = 0;
        /** Where the strip draws its icon, as last laid out. */
        virtual juce::Rectangle<int> iconArea() const = 0;
        /** The strips beside this one in its row (itself among them), and the first other showing
            one that holds the screen point (null for none). */
        virtual std::vector<ChannelStrip*> stripsInRow() const = 0;
        virtual ChannelStrip* stripUnderMouse (juce::Point<int> screenPos) const = 0;
        /** How many further outputs of an instrument are shown as strips beside it. */
        virtual int extraOutputStrips() const = 0;
        virtual void enterPresetMode() = 0;
        virtual void toggleInputStereo() = 0;

        /** The selection as a press makes it: whether the strip is selected; selects it alone
            as the anchor; Shift's range from a usable anchor (else it alone); Command's toggle
            with the anchor moving to the last selected; whether it is the only one selected;
            takes it out and clears the anchor; the strips the span (parent x) touches. */
        virtual bool isSelected() const = 0;
        virtual void selectAlone() = 0;
        virtual void selectRangeFromAnchor() = 0;
        virtual void toggleInSelection() = 0;
        virtual bool selectedAlone() const = 0;
        virtual void deselectAlone() = 0;
        virtual void selectStripsInSpan (int x1, int x2) = 0;

        /** The strip drag from the name, which the main window places. */
        virtual void stripDragStarted() = 0;
        virtual void stripDragMoved (juce::Point<int> screenPos) = 0;
        virtual void stripDropped (juce::Point<int> screenPos) = 0;
        /** An Insert (1) or Sends (2) header released over the screen point. */
        virtual void dropSectionSlotsAt (int kind, juce::Point<int> screenPos, bool copy) = 0;

        /** The menus a popup press opens (StripGroupMenu, StripAreaMenus, the element menu). */
        virtual void showGroupMenu() = 0;
        virtual void showMeterMenu() = 0;
        virtual void showSectionMenu (int section) = 0;
        virtual void showIconMenu() = 0;
        virtual void showFaderMenu() = 0;
        virtual void showElementMenu (int section) = 0;
    };

    StripPresses (Channel& channel, StripBands& bands, FaderSection& fader, StripIdentity& identity, StripEditors& editors,
                  StripContextMenu& stripMenu, StripHooks& hooks, Host& host);
    ~StripPresses();

    /** The strip's mouse overrides, in the order a press runs them. */
    void mouseDown (const juce::MouseEvent& e);
    void mouseDrag (const juce::MouseEvent& e);
    void mouseUp (const juce::MouseEvent& e);
    void mouseDoubleClick (const juce::MouseEvent& e);

    /** What a popup press opens: the strip, group, meter, icon or fader menu, a section menu
        (0 Fader, 1 Pan, 2 Output, 3 Sends, 4 Insert, 5 Input, 6 Filter) or an element menu. */
    struct PopupTarget
    {
        enum class Kind
        {
            stripMenu,
            groupMenu,
            meterMenu,
            sectionMenu,
            iconMenu,
            elementMenu,
            faderMenu
        } kind;
        int arg = 0;
        bool operator== (const PopupTarget& other) const { return kind == other.kind && arg == other.arg; }
    };
    PopupTarget popupTargetAt (juce::Point<int> p) const;

    /** The first section in section order whose area holds the point; -1 for none. */
    int sectionAt (juce::Point<int> p) const;
    /** Lifts the pressed section at the mouse y (strip coordinates). */
    void liftSection (int mouseY);

    /** The scale the component's pixels reach the screen at (the UI zoom, the display's own
        scale and any transform): a picture of it taken at this scale and drawn back at its size
        is as sharp as the component. */
    static float pictureScaleOf (const juce::Component& component);

    class ChildClickSelect : public juce::MouseListener
    {
    public:
        explicit ChildClickSelect (StripPresses& p) : presses (p) {}
        StripPresses& presses;

        // A plain click on a child of an unselected strip selects it alone.
        void mouseDown (const juce::MouseEvent& e) override;
    };

    /** The 40 ms poll that lifts a section held still for 500 ms. */
    class LiftTimer : public juce::Timer
    {
    public:
        explicit LiftTimer (StripPresses& p) : presses (p) {}
        StripPresses& presses;

        static constexpr int intervalMs = 40;
        static constexpr juce::uint32 holdMs = 500;
        /** A move this far from the press cancels the lift. */
        static constexpr int cancelDistance = 7;

        /** What a tick reads of the world: the millisecond counter, the mouse in screen
            coordinates and whether the button is still down on the strip's surface. An empty one
            is the real one; tests put a fake clock and mouse here. */
        struct Probe
        {
            std::function<juce::uint32()> now;
            std::function<juce::Point<float>()> mouseOnScreen;
            std::function<bool (const juce::Component&)> buttonDown;
        };
        static Probe probe;
        static juce::uint32 now();

        void timerCallback() override;
    };
    LiftTimer liftTimer { *this };
    /** The strip adds this to its children as a mouse listener. */
    ChildClickSelect childClickSelect { *this };

    // ---- press and lift --------------------------------------------------------------------------
    // A plain press held still on a section lifts it; dragging then picks the place in the
    // shared section order, the release moves it there. A click on the icon opens the icon
    // picker, a double-click on the name the name editor. The strip's paint draws the lifted
    // section and the icon drag from these.
    juce::Point<int> pressPos;
    /** What a left press grabbed: 0 nothing, 1 Insert header, 2 Sends header, 3 icon. */
    int pressTarget = 0;
    bool pressMoved = false;
    /** The section under a plain left press; -1 none. */
    int pressedSection = -1;
    juce::uint32 pressTimeMs = 0;
    bool sectionLifted = false;
    /** While lifted: the section the lifted one would land before; -1 at the end; -2 no place yet. */
    int dropBeforeSection = -2;
    /** The lifted section's picture, taken at liftScale (the display's scale) so that it draws
        as sharp as the strip; drawn at its area's size. */
    juce::Image liftImage;
    float liftScale = 1.0f;
    int liftGrabOffset = 0, liftMouseY = 0;
    bool groupPressPending = false, dragSelectArmed = false, dragSelectActive = false, deselectOnRelease = false;
    /** A left press on the name that may become a strip drag, and whether it has (5 px moved). */
    bool stripDragArmed = false, stripDragActive = false;
    /** A press on the icon that has turned into a drag. */
    bool iconPressDragging = false;

    /** The presses of the strip whose press runs the drag selection; null otherwise. */
    static const StripPresses* dragSelectStrip;

private:
    Channel& channel;
    StripBands& bands;
    FaderSection& fader;
    StripIdentity& identity;
    StripEditors& editors;
    StripContextMenu& stripMenu;
    StripHooks& hooks;
    Host& host;
    int pressXInParent = 0;
    bool pressOutsideName = false;

    void openPopupTarget (PopupTarget target);
    /** The peak readout (Option: every strip beside) and the fold toggle; true when the press was theirs. */
    bool pressOnPaintedControl (const juce::MouseEvent& e);
    /** The selection a left press makes: plain selects alone (an already selected strip waits
        for the release), Shift a range from the anchor, Command toggles. */
    void pressSelect (const juce::MouseEvent& e);
    /** A drag from a plain press outside the name selects the strips it spans after 5 px
        sideways; true while the drag is the selection's. */
    bool continueDragSelect (const juce::MouseEvent& e);
    /** The release: a click on the name of the only selected strip deselects it. */
    void finishPressSelection();
    /** During an icon drag: the strip under the mouse becomes the highlighted drop target. */
    void trackIconDropTarget (juce::Point<int> screenPos);
    /** The icon dragged onto the strip under the screen point, copied or moved. */
    void dropIconAt (juce::Point<int> screenPos, bool copy);

    JUCE_DECLARE_NON_COPYABLE (StripPresses)
};
