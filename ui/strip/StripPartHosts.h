#pragma once

// ui/strip: what a channel strip answers its presses, its area, group and
// context menus, its presets, their dialogs and its in-place editors, its
// identity and learn menus, and its follow, sync and document (StripPartHosts):
// the strip's surface, icon place and selection as a press or a menu makes it,
// the strip drag's hooks, the section clipboard and the channel commands, the
// group list, the preset restore and names, the strips around it, its number
// and stack in the row, the titles and help of its own controls, the repaints
// of its parts and the renewals a restore asks for. One object over the strip,
// which owns it and hands it to those parts in its stead; its band views,
// sections, routing and slots ask the strip's
// SectionHosts. A few answers both give (the strip as a component, its
// repaint, the strips in its row, the channel commands, the source lists'
// refresh) are one line over the same part. Message thread.

#include "ui/strip/StripAreaMenus.h"
#include "ui/strip/StripContextMenu.h"
#include "ui/strip/StripDocument.h"
#include "ui/strip/StripEditors.h"
#include "ui/strip/StripFollow.h"
#include "ui/strip/StripGroupMenu.h"
#include "ui/strip/StripIdentity.h"
#include "ui/strip/StripLearnMenus.h"
#include "ui/strip/StripPresetDialogs.h"
#include "ui/strip/StripPresets.h"
#include "ui/strip/StripPresses.h"
#include "ui/strip/StripSync.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ChannelStrip;

class StripPartHosts final : public StripPresses::Host,
                             public StripAreaMenus::Host,
                             public StripGroupMenu::Host,
                             public StripPresets::Host,
                             public StripPresetDialogs::Host,
                             public StripEditors::Host,
                             public StripIdentity::Host,
                             public StripLearnMenus::Host,
                             public StripContextMenu::Host,
                             public StripFollow::Host,
                             public StripSync::Host,
                             public StripDocument::Host
{
public:
    /** Over strip, which owns this and outlives it. */
    explicit StripPartHosts (ChannelStrip& strip) : strip (strip) {}

    /** What every part asks (StripPartHostsIdentity.cpp and StripPartHostsPress.cpp): the strip
        as their component, its repaint, the strips in its row and beside it, its channel
        commands, its source lists' refresh. */
    juce::Component& stripComponent() override;
    void repaintStrip() override;
    std::vector<ChannelStrip*> stripsInRow() const override;
    std::vector<ChannelStrip*> stripsBeside() override;
    bool performChannelCommand (int id) override;
    void refreshSourceLists() override;
    /** The menus and panels the presses, the area menus, the learn menus and the identity open
        that the sections open too: the fader menu, a filter's sidechain panel, the MIDI port's
        help, the linked faders set alone. */
    void showFaderMenu() override;
    void showFilterScPanel (int filter) override;
    void refreshMidiPortHelp() override;
    void setLinkedFadersAlone (double db) override;

    // The presses, the area menus and the group menu (StripPartHostsPress.cpp).
    juce::Rectangle<int> iconArea() const override;
    ChannelStrip* stripUnderMouse (juce::Point<int> screenPos) const override;
    int extraOutputStrips() const override;
    void enterPresetMode() override;
    void toggleInputStereo() override;
    bool isSelected() const override;
    void selectAlone() override;
    void selectRangeFromAnchor() override;
    void toggleInSelection() override;
    bool selectedAlone() const override;
    void deselectAlone() override;
    void selectStripsInSpan (int x1, int x2) override;
    void stripDragStarted() override;
    void stripDragMoved (juce::Point<int> screenPos) override;
    void stripDropped (juce::Point<int> screenPos) override;
    void dropSectionSlotsAt (int kind, juce::Point<int> screenPos, bool copy) override;
    void showGroupMenu() override;
    void showMeterMenu() override;
    void showSectionMenu (int section) override;
    void showIconMenu() override;
    void showElementMenu (int section) override;
    std::vector<ChannelStrip*> actedOnStrips() override;
    void resetSectionSettings (int section) override;
    void copySectionSettings (int section) override;
    void pasteSectionSettings (int section) override;
    const ChannelGroupList* channelGroups() const override;
    void renameChannelGroup (int id, const juce::String& name) override;
    std::vector<ChannelStrip*> groupMembers (int group) override;
    void toggleGroupEnabled() override;
    // The presets, their dialogs and the in-place editors (StripPartHostsPresets.cpp; the editors'
    // stripsBeside and refreshSourceLists are above).
    void applyPreset (const ChannelSettings& settings) override;
    void writePresetToModel() override;
    juce::String presetNameOf (int id) const override;
    std::vector<StripPresets*> presetListsInRow() override;
    IconStripSide& iconSide() override;
    std::vector<ChannelStrip*> pickTargets() override;
    void renewListsTakingOutputs() override;
    // The identity's, the learn menus' and the strip menu's strip (StripPartHostsIdentity.cpp).
    int stripNumber() const override;
    int stripCount() const override;
    juce::String stackDescription() const override;
    void keepStackDescription (const juce::String& description) override;
    void repaintName() override;
    void repaintIcon() override;
    void showStripMenu (juce::Rectangle<int> screenArea) override;
    void showNameEditor() override;
    void showIconPicker() override;
    void listenForStripMenuKey (juce::Component& proxy) override;
    void titleOwnControls (const juce::String& channelName) override;
    void helpOwnControls() override;
    void refreshFilterScLive() override;
    void forgetShownReadouts() override;
    std::vector<ChannelStrip*> vcaMasters() const override;
    void showColourPicker() override;
    void showCopyPartsDialog() override;
    void pasteToSelection() override;
    void resetChannelOrSelection() override;
    // What the strip's follow, sync and document ask of it (StripPartHostsDocument.cpp).
    juce::uint64 keySourceNameHash (int code) const override;
    void repaintStripWithin (juce::Rectangle<int> area) override;
    void queueSendListRebuild() override;
    void renewRowsAndSourceLists() override;
    void refreshPresetTooltip() override;
    int liveMasters() const override;

private:
    ChannelStrip& strip;
};
