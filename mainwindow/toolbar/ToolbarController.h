#pragma once

// The main window's toolbar arrangement: which row each group stands in and
// in what order, the groups laid into a row, the toolbar menu that places and
// moves them, the Command-drag that moves a group with its drop marker, and
// the frame's background behind the two rows.
//
// The arrangement is three lists (toolbarOrder, toolbarHidden, toolbarBottom),
// each written to the settings file as soon as it changes; readers of the order
// always go through normaliseToolbarOrder, so a saved list with unknown or
// missing ids still names every group once. The groups' components are the
// frame's widgets (ToolbarWidgets.h, which implements the Host); the window
// whose rows hold them and its settings file are handed in. Message thread.

#include "mainwindow/ToolbarGroups.h"
#include "mainwindow/commands/MenuParts.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ToolbarController : public MenuParts::ToolbarItems
{
public:
    /** The groups' components, as the frame's widgets give them. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The components of a toolbar group, in their order; none for an unknown id. */
        virtual std::vector<juce::Component*> toolbarGroupComponents (const juce::String& id) = 0;
        /** Shows the components of every group that is not in hidden and hides the rest (and
            those that never show in the rows). */
        virtual void showToolbarGroups (const juce::StringArray& hidden) = 0;
    };

    /** The host, the window whose rows hold the groups (drags are measured in it, and it is laid
        out and repainted when the arrangement changes) and the main settings file (null without
        one) outlive the controller. */
    ToolbarController (Host& host, juce::Component& frame, std::unique_ptr<juce::PropertiesFile>& appProperties);

    /** Shows the groups that are not hidden and lays the window out again. */
    void applyToolbarVisibility();

    ToolbarGroups::Row toolbarRowOf (const juce::String& id) const;
    /** The union of the group's visible components, empty when none shows. */
    juce::Rectangle<int> toolbarGroupBounds (const juce::String& id);
    /** Places a group's components from the left of row, consuming it. */
    void layoutToolbarGroup (const juce::String& id, juce::Rectangle<int>& row, int rowHeight);
    void moveToolbarGroup (const juce::String& id, int newIndex);
    /** Row 0 hides the group, 1 puts it in the top row, 2 in the bottom row; saves. */
    void placeToolbarGroup (const juce::String& id, int row);
    void saveToolbarLists();
    void addToolbarMenuItems (juce::PopupMenu& menu) override;
    /** True when the id was a toolbar item. */
    bool handleToolbarMenuResult (int result) override;
    void showToolbarMenu (juce::Point<int> at);
    /** Reads the arrangement from the settings and lets the drag hear every group's presses. */
    void loadToolbarLayout();
    /** The frame's background: the two toolbar bands, their separators and the content area. */
    void paintFrame (juce::Graphics& g);
    void paintToolbarDropMarker (juce::Graphics& g);

    /** Moves a toolbar group to another place with Command (Ctrl) held, the right button up. */
    struct ToolbarDragger : juce::MouseListener
    {
        explicit ToolbarDragger (ToolbarController& o) : owner (o) {}
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        ToolbarController& owner;
        juce::String dragGroupId;
        int dragX = -1;
        /** 0 none, 1 the top row, 2 the bottom row. */
        int dropRow = 0;
        bool dragging = false;
    };

    juce::StringArray toolbarOrder, toolbarHidden, toolbarBottom;
    /** Groups the last layout found no room for in either row: hidden, so that neither the
        keyboard nor a screen reader reaches them, and shown again once they have a place. */
    juce::StringArray toolbarNoRoom;
    /** The status field's width in the layout (ToolbarGroups::statusWidthFor); the window sets it
        before it lays the rows out. */
    int statusWidth = ToolbarGroups::statusFieldWidth;
    ToolbarDragger toolbarDragger { *this };

private:
    Host& host;
    juce::Component& frame;
    std::unique_ptr<juce::PropertiesFile>& appProperties;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ToolbarController)
};
