// The main window's frame: the two toolbar rows with the groups in the
// arrangement the toolbar controller keeps, the content area between them and
// the frame's clicks (the audio status opens the buffer menu of the audio
// status controller).

#include "mainwindow/MainComponent.h"

#include "document/RemoteHelpGate.h"
#include "mainwindow/ToolbarGroups.h"
#include "platform/A11y.h"
#include "ui/controls/HelpText.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <cmath>

using ToolbarGroups::Row;

namespace
{
constexpr int menuButtonWidth = 46, menuButtonX = 14;
constexpr int accountHeight = 24, accountMinWidth = 92, accountMaxWidth = 260, accountPadding = 74, bottomGap = 8;
constexpr int updateNoticeMaxWidth = 380, updateNoticeHeight = 24;
} // namespace

//==================================================================================================
juce::Rectangle<int> MainComponent::frameContentArea() const
{
    auto r = getLocalBounds();
    r.removeFromTop (ToolbarGroups::topBarHeight);
    r.removeFromTop (online.orvixBannerHeight (r.getHeight()));
    r.removeFromBottom (ToolbarGroups::bottomRowHeight);
    return r;
}

void MainComponent::layoutFrame()
{
    using namespace ToolbarGroups;
    const int W = getWidth();
    auto r = getLocalBounds();
    auto topRow = r.removeFromTop (topBarHeight).withTrimmedLeft (topRowInset).withTrimmedRight (topRowInset);
    online.layoutOrvixBanner (r);

    const auto helpSlot = topRow.removeFromRight (juce::jmin (helpSlotWidth, topRow.getWidth()));
    widgets.helpBalloonsButton.setBounds (helpSlot.getX() - (helpSlotWidth - helpSlot.getWidth()) / 2, topRow.getY() + (topBarHeight - 22) / 2, helpSlotWidth, 22);

    // The menus live in the window's menu bar; their buttons keep a place but are never seen.
    int x = menuButtonX;
    for (auto* b : { &widgets.fileButton, &widgets.editButton, &widgets.viewButton, &widgets.setupButton, &widgets.helpButton, &widgets.aboutButton })
    {
        b->setBounds (x, 1, menuButtonWidth, 0);
        x += menuButtonWidth;
    }
    widgets.titleLabel.setBounds ({});

    auto groupRow = topRow.withTrimmedLeft (juce::jmin (groupRowLeftInset, topRow.getWidth()));
    auto bottomRow = r.removeFromBottom (juce::jmin (bottomRowHeight, r.getHeight()));
    bottomRow = bottomRow.withTrimmedLeft (juce::jmin (topRowInset, bottomRow.getWidth())).withTrimmedRight (juce::jmin (topRowInset, juce::jmax (0, bottomRow.getWidth() - topRowInset)));

    // A saved order places the groups in its order; without one, status and tempo come last in
    // the top row and first in the bottom row.
    const bool saved = ! toolbarControl.toolbarOrder.isEmpty();
    const auto order = normaliseToolbarOrder (toolbarControl.toolbarOrder);
    const auto rowIds = [&] (Row row, bool statusFirst)
    {
        juce::StringArray ids;
        for (const auto& id : order)
            if (toolbarControl.toolbarRowOf (id) == row)
                ids.add (id);
        if (saved)
            return ids;
        juce::StringArray rest, late;
        for (const auto& id : ids)
            (id == "status" || id == "tempo" ? late : rest).add (id);
        if (statusFirst)
        {
            late.addArray (rest);
            return late;
        }
        rest.addArray (late);
        return rest;
    };
    // The status field widens to show a longer text (a notice that names a folder, say) whole,
    // into the width its row leaves spare; the groups after it in the row move along meanwhile.
    const auto takes = [] (const juce::StringArray& ids)
    {
        int width = 0;
        for (const auto& id : ids)
            for (const auto& slot : slotsOf (id))
                width += slot.width + slot.gapAfter;
        return width;
    };
    const float statusTextWidth = widgets.statusLabel.getFont().getStringWidthFloat (widgets.statusLabel.getText());
    const bool statusOnTop = toolbarControl.toolbarRowOf ("status") == Row::top;
    toolbarControl.statusWidth = statusOnTop ? statusWidthFor (statusTextWidth, groupRow.getWidth() - takes (rowIds (Row::top, false)))
                                             : statusFieldWidth;

    // A group the top row has no room left for moves to the bottom row, and the groups after it
    // with it, in their order: squeezed in, its boxes would lie over each other and be cut at
    // the window's edge (a narrow window).
    juce::StringArray overflow;
    for (const auto& id : rowIds (Row::top, false))
    {
        if (overflow.isEmpty() && widthOf (id, toolbarControl.statusWidth) <= groupRow.getWidth())
            toolbarControl.layoutToolbarGroup (id, groupRow, topBarHeight);
        else
            overflow.add (id);
    }

    // The bottom row's right end: the account button, then the groups from the left.
    const juce::Font plain (ZantuLook::font (13.0f, "Regular")), bold (ZantuLook::font (13.0f, "Bold"));
    const auto accountText = widgets.accountButton.currentText();
    const int accountWidth = juce::jlimit (accountMinWidth, accountMaxWidth, (int) std::ceil (plain.getStringWidthFloat (accountText)) + (int) std::ceil (bold.getStringWidthFloat ("Zantu-Connect")) + accountPadding);
    const auto accountSlot = bottomRow.removeFromRight (juce::jmin (accountWidth, bottomRow.getWidth()));
    widgets.accountButton.setBounds (accountSlot.getX(), bottomRow.getY() + (bottomRow.getHeight() - accountHeight) / 2, accountSlot.getWidth(), accountHeight);
    bottomRow.removeFromRight (juce::jmin (bottomGap, bottomRow.getWidth()));

    if (! statusOnTop)
    {
        const int noticeRoom = widgets.updateNoticeLabel.isVisible() && widgets.updateNoticeLabel.getText().isNotEmpty() ? updateNoticeMaxWidth : 0;
        toolbarControl.statusWidth = statusWidthFor (statusTextWidth, bottomRow.getWidth() - takes (rowIds (Row::bottom, true)) - takes (overflow) - noticeRoom);
    }
    for (const auto& id : rowIds (Row::bottom, true))
        toolbarControl.layoutToolbarGroup (id, bottomRow, bottomRowHeight);
    // Groups that had no room last time are shown again as the user chose; those without room
    // now are hidden below.
    for (const auto& id : std::exchange (toolbarControl.toolbarNoRoom, {}))
        for (auto* c : widgets.toolbarGroupComponents (id))
            c->setVisible (id != "panic" && ! toolbarControl.toolbarHidden.contains (id));
    for (const auto& id : overflow)
    {
        // Where the bottom row has no room left either, the group keeps no place rather than a cut
        // one, and is hidden rather than left as an empty box the Tab key still reaches.
        if (widthOf (id, toolbarControl.statusWidth) <= bottomRow.getWidth())
            toolbarControl.layoutToolbarGroup (id, bottomRow, bottomRowHeight);
        else
        {
            toolbarControl.toolbarNoRoom.add (id);
            for (auto* c : widgets.toolbarGroupComponents (id))
            {
                c->setBounds ({});
                c->setVisible (false);
            }
        }
    }

    online.layoutRemoteHelpChip (bottomRow);
    const auto notice = bottomRow.removeFromRight (juce::jmin (updateNoticeMaxWidth, bottomRow.getWidth()));
    widgets.updateNoticeLabel.setBounds (notice.getX(), bottomRow.getY() + (bottomRow.getHeight() - updateNoticeHeight) / 2, notice.getWidth(), updateNoticeHeight);

    // Groups that are hidden, and panic and the transport buttons, keep no place.
    for (const auto& id : toolbarControl.toolbarHidden)
        for (auto* c : widgets.toolbarGroupComponents (id))
            c->setBounds ({});
    for (auto* c : std::initializer_list<juce::Component*> { &widgets.panicButton, &widgets.retroRecordButton, &widgets.retroPlayButton, &widgets.retroStopButton,
                                                             &widgets.retroRewindButton, &widgets.retroForwardButton })
        c->setBounds ({});
    juce::ignoreUnused (W);
}

//==================================================================================================
void MainComponent::mouseDown (const juce::MouseEvent& e)
{
    const bool popup = e.mods.isPopupMenu();
    if (e.eventComponent == &widgets.updateNoticeLabel)
    {
        if (popup)
            update.showUpdateNoticeMenu();
        else if (! OrvixLinkHelp::gate().on) // a supporter cannot start an update
            update.startUpdate();
    }
    else if (e.eventComponent == &widgets.statusLabel && ! popup)
        audioStatus.showBufferMenu();
    else if (e.eventComponent == this && popup && e.getPosition().y <= ToolbarGroups::topBarHeight - 1)
        toolbarControl.showToolbarMenu (e.getPosition());
    else if (popup && (e.eventComponent == &widgets.sceneBox || widgets.sceneBox.isParentOf (e.eventComponent)))
        sceneBoxControl.showSceneBoxMenu();
}
