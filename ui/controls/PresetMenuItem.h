#pragma once

// Preset menu pieces shared by the channel presets and the effect frame:
// PresetMenuItem, a menu row with a delete mark (an x at its left) and a
// rename mark (a pencil at its right) while the rest of the row chooses it;
// and addShowInFinderItem, the "Save Preset" and "Show in File Manager" items that
// open every preset menu. Message thread.
//
// The menu chooses a row on the mouse-up whatever the press did, so a press
// on a mark also picks the row. A menu whose rows share a mark flag can tell
// the two apart: the row sets the flag when a press lands on a mark, and the
// menu's callback then drops the pick.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PresetMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    using Action = std::function<void (const juce::String&)>;

    /** Hit zones: the delete mark's strip at the left, the rename mark's at the right. */
    static constexpr int deleteZoneWidth = 26, renameZoneWidth = 26;
    static constexpr int rowHeight = 30;

    /** Without deletable there is no delete mark and no rename action; onRename may be empty. */
    PresetMenuItem (const juce::String& name, bool ticked, bool deletable, Action onDelete, Action onRename);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void getIdealSize (int& width, int& height) override;

    bool inDeleteZone (juce::Point<int> p) const;
    bool inRenameZone (juce::Point<int> p) const;

    const juce::String name;
    const bool ticked, deletable;
    bool hoverDelete = false, hoverRename = false;
    const Action onDelete, onRename;
    /** Set when a press lands on a mark (shared by the rows of one menu); may be null. */
    std::shared_ptr<bool> markPressed;
};

/** Adds a PresetMenuItem row under an item id (without actions the rename action is dropped).
    markPressed, when given, is set by a press on a mark of the row. */
void addPresetMenuItem (juce::PopupMenu& menu, int itemId, const juce::String& text, bool ticked, bool withActions,
                        PresetMenuItem::Action first, PresetMenuItem::Action second, std::shared_ptr<bool> markPressed = {});

/** Adds "Save Preset" and "Show in File Manager" under ids that are not 0, then a separator when either was added. */
void addShowInFinderItem (juce::PopupMenu& menu, int saveId, int revealId);
