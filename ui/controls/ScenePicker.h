#pragma once

// The keyboard-first list of scenes, presets or themes that opens in a glass
// popup: one 30 px row per item, the current one ticked, and, where the host
// allows it, reordering by Option+Up/Down or by dragging a grip, a padlock,
// renaming and deleting. Everything it shows comes from the host's getRows and
// everything the user does goes back through the host's callbacks; the picker
// knows nothing of scenes. Each row has an invisible A11y::Proxy with a spoken
// description, and moves and lock changes are announced. Message thread.

#include "ui/controls/A11yProxy.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace ScenePicker
{
struct Row
{
    juce::String name;
    int id = 0;
    bool current = false;
    bool editable = false;
    bool movable = false;
    bool locked = false;
};

/** The host's callbacks; an empty one switches its action off. */
struct Host
{
    std::function<std::vector<Row>()> getRows;
    std::function<void (int)> onPick;
    std::function<void (const juce::String&)> onDelete;
    std::function<void (const juce::String&)> onRename;
    /** (id of the moved row, id of the row at the target position). */
    std::function<void (int, int)> onMove;
    std::function<void (const juce::String&)> onLockToggle;
    juce::String itemNoun;
};

constexpr int rowHeight = 30;
constexpr int topGap = 6;

/** The row font: 14 px semibold. */
juce::Font rowFont();

/** The panel width for these rows: at least 200 and the anchor's width, and every name's width plus
    164 (with padlocks) or 116. */
int panelWidthFor (const std::vector<Row>& rows, bool hasLock, int anchorWidth);

/** The holder's height: the panel's 30 per row + 12, at most 120 when less than 141 px are free
    beside the anchor, else the free height - 20. */
int holderHeightFor (int rowCount, int freeHeight);

class Panel : public juce::Component
{
public:
    enum Zone
    {
        noZone = 0,
        deleteZone = 1,
        bodyZone = 2,
        renameZone = 3,
        gripZone = 4,
        lockZone = 5
    };

    explicit Panel (Host host);
    ~Panel() override;

    void rebuildProxies();
    void pickRow (int index);
    void moveRow (int from, int to);
    void toggleLock (int index);
    void focusRow (int index);
    void closeThenRun (std::function<void()> action);
    int hitZone (int x, int y) const;

    const std::vector<Row>& rows() const { return rowList; }
    int getHoverRow() const { return hoverRow; }
    int getDropSlot() const { return dropSlot; }
    int numProxies() const { return proxies.size(); }
    A11y::Proxy* getProxy (int index) const { return proxies[index]; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    int rowAt (int y) const;
    int firstMovableRow() const;
    bool validRow (int index) const { return index >= 0 && index < (int) rowList.size(); }
    void placeProxies();
    void closePopup();

    Host host;
    std::vector<Row> rowList;
    juce::OwnedArray<A11y::Proxy> proxies;
    int hoverRow = -1;
    int hoverZone = noZone;
    int pressRow = -1;
    int pressZone = noZone;
    int dragRow = -1;
    int dropSlot = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Panel)
};

/** The popup content: the panel in a viewport that scrolls it vertically. */
class Holder : public juce::Component
{
public:
    explicit Holder (std::unique_ptr<Panel> panel);
    ~Holder() override;

    Panel& getPanel() { return *panel; }
    juce::Viewport& getViewport() { return *viewport; }

    void parentHierarchyChanged() override;
    void resized() override;

private:
    std::unique_ptr<Panel> panel;
    std::unique_ptr<juce::Viewport> viewport;
};

/** Builds the picker for the anchor: panel, holder and their sizes. Not shown. */
std::unique_ptr<Holder> makePresetPicker (juce::Component& anchor, Host host);
} // namespace ScenePicker

/** Opens the scene and preset picker for the anchor in a glass popup. */
void launchPresetPicker (juce::Component& anchor, ScenePicker::Host host);
