#pragma once

// ui/strip: what a channel strip answers its band views, its insert, send and
// fader sections and its routing and slot parts
// (SectionHosts): the input band's caption as drawn, its title room and badge
// place, the filter and output bands' captions; for the insert and send
// sections the strip as their controls' parent, its linked channels and strips
// beside, its loop test, slot selection, menu commands, the routing of the
// selection and the rows and lists to renew; for the gestures each section
// wires itself, the strip's routing menus and choices, its linked channels,
// its sidechain panels, fader menu, toggle swipe and the switches'
// spread; and for the routing, the slots and the sidechain panel the strip's
// place, width, list rebuilds and the strips in its row. One object
// over the strip, which owns it and hands it to those parts in its stead; what
// its presses, menus, presets, editors, identity and document ask is the
// strip's other host object (StripPartHosts). Message thread.

#include "ui/strip/StripInsertMenus.h"
#include "ui/strip/StripRouting.h"
#include "ui/strip/StripRoutingLists.h"
#include "ui/strip/StripRoutingMenus.h"
#include "ui/strip/StripScPanel.h"
#include "ui/strip/StripSlotSwitches.h"
#include "ui/strip/StripSlots.h"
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
                           public StripRouting::Host,
                           public StripRoutingLists::Host,
                           public StripRoutingMenus::Host,
                           public StripSlots::Host,
                           public StripSlotSwitches::Host,
                           public StripInsertMenus::Host,
                           public StripScPanel::Host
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

    /** The insert and send sections' strip: the strip itself and the strips beside it
        (ChannelStrip, as the sections act on those strips' sections), its loop test, slot
        selection and menu commands, and the rows and lists it renews. */
    juce::Component& controlsParent() override;
    ChannelStrip& thisStrip() override { return strip; }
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
        linked channels, its restore, its sidechain panels, fader menu, slot selection,
        toggle swipe and the switches' spread. */
    void inputChosen (bool option) override;
    void showInputMenu() override;
    bool showInputRenameMenu() override;
    void showAppCaptureMenu() override;
    void midiInputChosen (bool port, bool option) override;
    void refreshMidiPortHelp() override;
    void repaintStrip() override;
    void showOutputMenu() override;
    bool showOutputRenameMenu() override;
    bool applyingSettings() const override;
    bool filterFollowsKey (int filter) const override;
    void showFilterScPanel (int filter) override;
    /** Hands a gesture's edit to the mixer model the channel is in, or the channel alone with
        none (ChannelRemote::apply). */
    void applyEdit (const ChannelEdit& edit) override;
    /** Sets this fader and every linked one to db (the fader menu's reset and paste). */
    void setLinkedFadersAlone (double db);
    void showFaderMenu() override;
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
    // refreshSourceLists above serve them too, performChannelCommand the insert menus too).
    bool stripInArea() const override;
    int stripWidth() const override;
    void layOutStrip() override;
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

private:
    ChannelStrip& strip;
};
