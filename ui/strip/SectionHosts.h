#pragma once

// ui/strip: what a channel strip answers its band views, its insert, send and
// fader sections and its remote entry points (SectionHosts): the input band's
// caption as drawn, its title room and badge place, the filter and output
// bands' captions; for the insert and send sections the strip as their
// controls' parent, its linked strips and strips beside, its loop test, slot
// selection, menu commands, the routing of the selection and the rows and
// lists to renew; for the gestures each section wires itself, the strip's
// routing menus and choices, its linked strips' sections, its sidechain
// panels, fader menu, toggle swipe and the switches' spread; and for the
// remote the insert and send choosers' items and texts and the meter's
// levels. One object over the strip, which owns it and hands it to those
// parts in its stead. Message thread.

#include "ui/strip/StripAreaMenus.h"
#include "ui/strip/StripContextMenu.h"
#include "ui/strip/StripDocument.h"
#include "ui/strip/StripEditors.h"
#include "ui/strip/StripFollow.h"
#include "ui/strip/StripGroupMenu.h"
#include "ui/strip/StripIdentity.h"
#include "ui/strip/StripInsertMenus.h"
#include "ui/strip/StripLearnMenus.h"
#include "ui/strip/StripPresetDialogs.h"
#include "ui/strip/StripPresets.h"
#include "ui/strip/StripPresses.h"
#include "ui/strip/StripRemote.h"
#include "ui/strip/StripRouting.h"
#include "ui/strip/StripRoutingLists.h"
#include "ui/strip/StripRoutingMenus.h"
#include "ui/strip/StripScPanel.h"
#include "ui/strip/StripSlotSwitches.h"
#include "ui/strip/StripSlots.h"
#include "ui/strip/StripSync.h"
#include "ui/strip/sections/FaderSection.h"
#include "ui/strip/sections/FilterSection.h"
#include "ui/strip/sections/InputSection.h"
#include "ui/strip/sections/InsertsSection.h"
#include "ui/strip/sections/OutputSection.h"
#include "ui/strip/sections/SendsSection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class ChannelStrip;

class SectionHosts final : public InputSection::Host,
                           public FilterSection::Host,
                           public OutputSection::Host,
                           public InsertsSection::Host,
                           public SendsSection::Host,
                           public FaderSection::Host,
                           public StripRemote::Host,
                           public StripPresses::Host,
                           public StripAreaMenus::Host,
                           public StripGroupMenu::Host,
                           public StripRouting::Host,
                           public StripRoutingLists::Host,
                           public StripRoutingMenus::Host,
                           public StripPresets::Host,
                           public StripPresetDialogs::Host,
                           public StripEditors::Host,
                           public StripIdentity::Host,
                           public StripLearnMenus::Host,
                           public StripContextMenu::Host,
                           public StripSlots::Host,
                           public StripSlotSwitches::Host,
                           public StripInsertMenus::Host,
                           public StripScPanel::Host,
                           public StripFollow::Host,
                           public StripSync::Host,
                           public StripDocument::Host
{
public:
    /** Over strip, which owns this and outlives it. */
    explicit SectionHosts (ChannelStrip& strip) : strip (strip) {}

    /** The Input section's caption as drawn: StripPaint::sectionCaption (0), or the narrow strips' "IN" where
        the keys beside it leave no room for the word. */
    juce::String shownInputCaption() const override;
    /** Where the Input section's caption may be drawn, and the mono/stereo badge's place. */
    juce::Rectangle<int> inputTitleRoom() const override;
    juce::Rectangle<int> inputBadgeArea() const override;
    /** The Filter section's caption (StripPaint::sectionCaption (2)). */
    juce::String filterCaption() const override;
    /** The Output section's caption (StripPaint::sectionCaption (6)). */
    juce::String outputCaption() const override;

    /** The insert and send sections' strip: the strip itself, its linked strips and the strips
        beside it (ChannelStrip, as the sections act on those strips' sections), its loop test, slot
        selection and menu commands, and the rows and lists it renews. */
    juce::Component& controlsParent() override;
    ChannelStrip& thisStrip() override { return strip; }
    std::vector<ChannelStrip*> linkedStrips() const override;
    std::vector<ChannelStrip*> stripsBeside() override;
    bool wouldCreateLoop (int kind, int slot, int value, int keySlot, int keySource) const override;
    StripRoutingGraph::RoutingGraph*& routingGraphCache() override;
    bool runInsertMenuCommand (int slot, int id) override;
    bool slotSelected (int index) const override;
    void clearSlotSelection() override;
    void applyRoutingToSelection (int kind, int sendSlot, bool consecutive) override;
    void updateInsertRows() override;
    void updateSendRows() override;
    void refreshSourceLists() override;

    /** The gestures of the band views and sections: the strip's routing menus and choices, its
        linked strips' sections, its restore, its sidechain panels, fader menu, slot selection,
        toggle swipe and the switches' spread. */
    void inputChosen (bool option) override;
    void showInputMenu() override;
    bool showInputRenameMenu() override;
    void showAppCaptureMenu() override;
    void midiInputChosen (bool port, bool option) override;
    void refreshMidiPortHelp() override;
    std::vector<InputSection*> linkedInputs() const override;
    void repaintStrip() override;
    void showOutputMenu() override;
    bool showOutputRenameMenu() override;
    std::vector<FilterSection*> linkedFilters() const override;
    bool applyingSettings() const override;
    bool filterFollowsKey (int filter) const override;
    void showFilterScPanel (int filter) override;
    std::vector<FaderSection*> linkedFaders() const override;
    void moveLinked (const ChannelModel::LinkedChange& change) override;
    void faderChanged (double db) override;
    bool faderAlone() const override;
    void setLinkedFadersAlone (double db) override;
    void showFaderMenu() override;
    void copyToggleToLinked (FaderSection::RoundToggle FaderSection::*toggle) override;
    bool exclusiveToggle (FaderSection::RoundToggle FaderSection::*toggle, const juce::MouseEvent& e, const juce::String& title) override;
    void applyToggleToStripsUnder (FaderSection::RoundToggle FaderSection::*toggle, const juce::MouseEvent& e, bool target) override;
    void toggleSlotSelected (bool isSend, int row) override;
    void showSendMenu (int slot) override;
    bool showSendSlotMenu (int slot) override;
    void beginToggleSwipe (bool isSend, int row, const juce::MouseEvent& e) override;
    void continueToggleSwipe (juce::Point<int> screenPos) override;
    void resetToggleSwipe() override;
    void setAllSlotSwitches (bool isSend, bool state) override;

    // The routing's, its lists' and its menus' answers (SectionHostsRouting.cpp; repaintStrip and
    // refreshSourceLists above serve them too, performChannelCommand and stripComponent every part).
    bool stripInArea() const override;
    int stripWidth() const override;
    void layOutStrip() override;
    int stripLeft() const override;
    void queueListRebuild (bool sendsToo) override;
    bool selectedWithOthers() const override;
    bool performChannelCommand (int id) override;
    juce::Component& stripComponent() override;
    bool takeQueuedListRebuild (bool& sendsToo) override;
    // The slot parts and the sidechain panel (SectionHostsSlots.cpp); the rest they ask is above.
    std::vector<ChannelStrip*> stripsInRow() const override;
    juce::String scSourceName (int code) const override;
    const MixerModel* scSourceMixer() const override;
    void storeFilterSc (int filter, const ChannelSettings::FilterSc& settings) override;

    int remoteInsertChoice (int slot) const override;
    juce::String remoteInsertText (int slot) const override;
    juce::String remoteSendText (int send) const override;
    std::array<float, 2> remoteMeterLevels() const override;

    // The presses, the area menus and the group menu (SectionHostsPress.cpp).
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
    ChannelGroupList* channelGroups() const override;
    std::vector<ChannelStrip*> groupMembers (int group) override;
    void toggleGroupEnabled() override;
    // The presets, their dialogs and the in-place editors (SectionHostsPresets.cpp; the editors'
    // stripsBeside and refreshSourceLists are the sections' above).
    void applyPreset (const ChannelSettings& settings) override;
    void writePresetToModel() override;
    juce::String presetNameOf (int id) const override;
    std::vector<StripPresets*> presetListsInRow() override;
    IconStripSide& iconSide() override;
    std::vector<ChannelStrip*> pickTargets() override;
    void renewListsTakingOutputs() override;
    // The identity's, the learn menus' and the strip menu's strip (SectionHostsIdentity.cpp).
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
    // What the strip's follow, sync and document ask of it (SectionHostsDocument.cpp).
    bool linkedStripsHeld() const override;
    juce::uint64 keySourceNameHash (int code) const override;
    void repaintStripWithin (juce::Rectangle<int> area) override;
    void queueSendListRebuild() override;
    void renewRowsAndSourceLists() override;
    void refreshPresetTooltip() override;

private:
    ChannelStrip& strip;
};
