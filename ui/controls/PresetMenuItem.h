#pragma once

// Preset menu pieces shared by the effect frame and the channel presets:
// PresetMenuItem, a menu row whose 26-px zones at the left and right run two
// actions (delete and rename) while the rest of the row chooses it; and
// addShowInFinderItem, the "Save Preset" and "Show in Finder" items that open
// every preset menu. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PresetMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    using Action = std::function<void (const juce::String&)>;

    static constexpr int actionZoneWidth = 26;

    PresetMenuItem (const juce::String& text, bool ticked, bool withActions, Action first, Action second);

    void getIdealSize (int& width, int& height) override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Which zone a row x falls in: 1 the first action, 2 the second, 0 the row itself. */
    int zoneAt (int x) const;

private:
    juce::String text;
    bool ticked, withActions;
    Action first, second;
    bool actionPressed = false;
};

/** Adds a PresetMenuItem row under an item id (without actions the second one is dropped). */
void addPresetMenuItem (juce::PopupMenu& menu, int itemId, const juce::String& text, bool ticked, bool withActions,
                        PresetMenuItem::Action first, PresetMenuItem::Action second);

/** Adds "Save Preset" and "Show in Finder" under ids that are not 0, then a separator when either was added. */
void addShowInFinderItem (juce::PopupMenu& menu, int saveId, int revealId);
