// The main window's frame: the two toolbar rows with the groups in their saved
// arrangement, the content area between them, the background painting, the
// toolbar menu and the Command-drag that moves a group.
//
// The arrangement is three lists (toolbarOrder, toolbarHidden, toolbarBottom),
// each written to the settings file as soon as it changes; readers of the order
// always go through normaliseToolbarOrder, so a saved list with unknown or
// missing ids still names every group once.

#include "mainwindow/MainComponent.h"

#include "document/RemoteHelpGate.h"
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
constexpr int dragThresholdPx = 7, dropTopRowBelowY = 39, dropBottomRowFromBottom = 34;
constexpr int markerButtonHeight = 22, markerTopY = 5, markerBottomFromBottom = 25;

/** The selection colour lightened toward white by 62.5 %, alpha kept. */
juce::Colour lightenedSelection()
{
    const auto c = juce::Colour (selection);
    const auto lift = [] (juce::uint8 v)
    { return (juce::uint8) (255.0 - 0.625 * (255.0 - v)); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}
} // namespace

//==================================================================================================
Row MainComponent::toolbarRowOf (const juce::String& id) const
{
    return ToolbarGroups::rowOf (id, toolbarHidden, toolbarBottom);
}

juce::Rectangle<int> MainComponent::toolbarGroupBounds (const juce::String& id)
{
    juce::Rectangle<int> area;
    for (auto* c : toolbarGroupComponents (id))
        if (c->isVisible())
            area = area.isEmpty() ? c->getBounds() : area.getUnion (c->getBounds());
    return area;
}

void MainComponent::layoutToolbarGroup (const juce::String& id, juce::Rectangle<int>& row, int rowHeight)
{
    const auto components = toolbarGroupComponents (id);
    const auto boxes = ToolbarGroups::placeSlots (ToolbarGroups::slotsOf (id), row, rowHeight);
    for (size_t i = 0; i < components.size() && i < boxes.size(); ++i)
        components[i]->setBounds (boxes[i]);
}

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
    helpBalloonsButton.setBounds (helpSlot.getX() - (helpSlotWidth - helpSlot.getWidth()) / 2, topRow.getY() + (topBarHeight - 22) / 2, helpSlotWidth, 22);

    // The menus live in the window's menu bar; their buttons keep a place but are never seen.
    int x = menuButtonX;
    for (auto* b : { &fileButton, &editButton, &viewButton, &setupButton, &helpButton, &aboutButton })
    {
        b->setBounds (x, 1, menuButtonWidth, 0);
        x += menuButtonWidth;
    }
    titleLabel.setBounds ({});

    auto groupRow = topRow.withTrimmedLeft (juce::jmin (groupRowLeftInset, topRow.getWidth()));
    auto bottomRow = r.removeFromBottom (juce::jmin (bottomRowHeight, r.getHeight()));
    bottomRow = bottomRow.withTrimmedLeft (juce::jmin (topRowInset, bottomRow.getWidth())).withTrimmedRight (juce::jmin (topRowInset, juce::jmax (0, bottomRow.getWidth() - topRowInset)));

    // A saved order places the groups in its order; without one, status and tempo come last in
    // the top row and first in the bottom row.
    const bool saved = ! toolbarOrder.isEmpty();
    const auto order = normaliseToolbarOrder (toolbarOrder);
    const auto rowIds = [&] (Row row, bool statusFirst)
    {
        juce::StringArray ids;
        for (const auto& id : order)
            if (toolbarRowOf (id) == row)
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
    // A group the top row has no room left for moves to the bottom row, and the groups after it
    // with it, in their order: squeezed in, its boxes would lie over each other and be cut at
    // the window's edge (a narrow window).
    juce::StringArray overflow;
    for (const auto& id : rowIds (Row::top, false))
    {
        if (overflow.isEmpty() && widthOf (id) <= groupRow.getWidth())
            layoutToolbarGroup (id, groupRow, topBarHeight);
        else
            overflow.add (id);
    }

    // The bottom row's right end: the account button, then the groups from the left.
    const juce::Font plain (ZantuLook::font (13.0f, "Regular")), bold (ZantuLook::font (13.0f, "Bold"));
    const auto accountText = accountButton.currentText();
    const int accountWidth = juce::jlimit (accountMinWidth, accountMaxWidth, (int) std::ceil (plain.getStringWidthFloat (accountText)) + (int) std::ceil (bold.getStringWidthFloat ("Zantu-Connect")) + accountPadding);
    const auto accountSlot = bottomRow.removeFromRight (juce::jmin (accountWidth, bottomRow.getWidth()));
    accountButton.setBounds (accountSlot.getX(), bottomRow.getY() + (bottomRow.getHeight() - accountHeight) / 2, accountSlot.getWidth(), accountHeight);
    bottomRow.removeFromRight (juce::jmin (bottomGap, bottomRow.getWidth()));

    for (const auto& id : rowIds (Row::bottom, true))
        layoutToolbarGroup (id, bottomRow, bottomRowHeight);
    // Groups that had no room last time are shown again as the user chose; those without room
    // now are hidden below.
    for (const auto& id : std::exchange (toolbarNoRoom, {}))
        for (auto* c : toolbarGroupComponents (id))
            c->setVisible (id != "panic" && ! toolbarHidden.contains (id));
    for (const auto& id : overflow)
    {
        // Where the bottom row has no room left either, the group keeps no place rather than a cut
        // one, and is hidden rather than left as an empty box the Tab key still reaches.
        if (widthOf (id) <= bottomRow.getWidth())
            layoutToolbarGroup (id, bottomRow, bottomRowHeight);
        else
        {
            toolbarNoRoom.add (id);
            for (auto* c : toolbarGroupComponents (id))
            {
                c->setBounds ({});
                c->setVisible (false);
            }
        }
    }

    online.layoutRemoteHelpChip (bottomRow);
    const auto notice = bottomRow.removeFromRight (juce::jmin (updateNoticeMaxWidth, bottomRow.getWidth()));
    updateNoticeLabel.setBounds (notice.getX(), bottomRow.getY() + (bottomRow.getHeight() - updateNoticeHeight) / 2, notice.getWidth(), updateNoticeHeight);

    // Groups that are hidden, and panic and the transport buttons, keep no place.
    for (const auto& id : toolbarHidden)
        for (auto* c : toolbarGroupComponents (id))
            c->setBounds ({});
    for (auto* c : std::initializer_list<juce::Component*> { &panicButton, &retroRecordButton, &retroPlayButton, &retroStopButton,
                                                             &retroRewindButton, &retroForwardButton })
        c->setBounds ({});
    juce::ignoreUnused (W);
}

void MainComponent::paintFrame (juce::Graphics& g)
{
    using namespace ToolbarGroups;
    const int W = getWidth(), H = getHeight();
    g.fillAll (juce::Colour (bodyBg));
    g.setColour (juce::Colour (topbarBg));
    g.fillRect (0, 0, W, juce::jmin (topBarHeight, H));
    g.setColour (juce::Colour (separator).withAlpha ((juce::uint8) 0x99));
    g.fillRect (0, 0, W, 1);
    g.setColour (juce::Colour (separator));
    g.fillRect (0, topBarHeight, W, 1);
    g.setColour (juce::Colour (statusBg));
    g.fillRect (0, topBarHeight, W, juce::jmax (H - topBarHeight - bottomRowHeight, 0));
    const int band = juce::jmin (bottomRowHeight, H);
    g.setColour (juce::Colour (topbarBg));
    g.fillRect (0, H - band, W, band);
    g.setColour (juce::Colour (separator));
    g.fillRect (0, H - band, W, 1);
}

void MainComponent::paintToolbarDropMarker (juce::Graphics& g)
{
    if (! toolbarDragger.dragging || toolbarDragger.dragX < 0)
        return;
    auto area = toolbarGroupBounds (toolbarDragger.dragGroupId);
    const auto row = toolbarRowOf (toolbarDragger.dragGroupId);
    if (toolbarDragger.dropRow != 0 && (row == Row::hidden || (int) row != toolbarDragger.dropRow))
        area = area.withY (toolbarDragger.dropRow == 1 ? markerTopY : getHeight() - markerBottomFromBottom).withHeight (markerButtonHeight);
    g.setColour (lightenedSelection());
    g.fillRect (toolbarDragger.dragX - 1, area.getY() - 2, 2, area.getHeight() + 4);
}

//==================================================================================================
void MainComponent::moveToolbarGroup (const juce::String& id, int newIndex)
{
    auto order = normaliseToolbarOrder (toolbarOrder);
    const int at = order.indexOf (id);
    if (at < 0)
        return;
    order.remove (at);
    order.insert (juce::jlimit (0, order.size(), newIndex), id);
    toolbarOrder = order;
    if (auto* s = settings())
    {
        s->setValue ("toolbarOrder", toolbarOrder.joinIntoString (","));
        s->saveIfNeeded();
    }
    resized();
    repaint();
}

void MainComponent::placeToolbarGroup (const juce::String& id, int row)
{
    toolbarHidden.removeString (id);
    toolbarBottom.removeString (id);
    if (row == 0)
        toolbarHidden.addIfNotAlreadyThere (id);
    else if (row == 2)
        toolbarBottom.addIfNotAlreadyThere (id);
    saveToolbarLists();
    applyToolbarVisibility();
}

void MainComponent::saveToolbarLists()
{
    auto* s = settings();
    if (s == nullptr)
        return;
    // "none" keeps an emptied list apart from a missing key.
    const auto joined = [] (const juce::StringArray& list)
    { return list.isEmpty() ? juce::String ("none") : list.joinIntoString (","); };
    s->setValue ("toolbarHidden", joined (toolbarHidden));
    s->setValue ("toolbarBottom", joined (toolbarBottom));
    s->saveIfNeeded();
}

void MainComponent::addToolbarMenuItems (juce::PopupMenu& menu)
{
    using ToolbarGroups::MenuIds;
    const auto& groups = ToolbarGroups::table();
    for (int i = 0; i < (int) groups.size(); ++i)
    {
        const auto row = toolbarRowOf (groups[(size_t) i].id);
        juce::PopupMenu sub;
        sub.addItem ((int) MenuIds::firstPlace + 4 * i + 1, tr ("Top bar"), true, row == Row::top);
        sub.addItem ((int) MenuIds::firstPlace + 4 * i + 2, tr ("Bottom bar"), true, row == Row::bottom);
        sub.addItem ((int) MenuIds::firstPlace + 4 * i, tr ("Hidden"), true, row == Row::hidden);
        sub.addSeparator();
        sub.addItem ((int) MenuIds::firstMove + 2 * i, tr ("Move Left"), row != Row::hidden, false);
        sub.addItem ((int) MenuIds::firstMove + 2 * i + 1, tr ("Move Right"), row != Row::hidden, false);
        menu.addSubMenu (tr (groups[(size_t) i].label), sub, true, nullptr, row != Row::hidden);
    }
    menu.addSeparator();
    menu.addItem ((int) MenuIds::enableAll, tr ("Enable All"));
    menu.addItem ((int) MenuIds::disableAll, tr ("Disable All"));
    menu.addItem ((int) MenuIds::reset, tr ("Reset Toolbar"));
}

bool MainComponent::handleToolbarMenuResult (int result)
{
    using Kind = ToolbarGroups::MenuChoice::Kind;
    const auto choice = ToolbarGroups::decodeMenuId (result);
    if (! choice)
        return false;
    const auto& groups = ToolbarGroups::table();
    switch (choice->kind)
    {
        case Kind::reset:
            toolbarHidden.clear();
            toolbarBottom = juce::StringArray::fromTokens (Toolbar::defaultBottomRow(), ",", "");
            toolbarOrder = juce::StringArray::fromTokens (Toolbar::defaultOrder(), ",", "");
            if (auto* s = settings())
                s->setValue ("toolbarOrder", toolbarOrder.joinIntoString (","));
            saveToolbarLists();
            applyToolbarVisibility();
            break;
        case Kind::enableAll:
            for (const auto& group : groups)
                toolbarHidden.removeString (group.id);
            saveToolbarLists();
            applyToolbarVisibility();
            break;
        case Kind::disableAll:
            for (const auto& group : groups)
                toolbarHidden.addIfNotAlreadyThere (group.id);
            saveToolbarLists();
            applyToolbarVisibility();
            break;
        case Kind::place:
            placeToolbarGroup (groups[(size_t) choice->group].id, (int) choice->row);
            break;
        case Kind::move:
        {
            const juce::String id (groups[(size_t) choice->group].id);
            const auto row = toolbarRowOf (id);
            auto order = normaliseToolbarOrder (toolbarOrder);
            for (int i = order.indexOf (id) + choice->step; i >= 0 && i < order.size(); i += choice->step)
                if (toolbarRowOf (order[i]) == row)
                {
                    moveToolbarGroup (id, i);
                    break;
                }
            order = normaliseToolbarOrder (toolbarOrder);
            int count = 0, position = 0;
            for (const auto& other : order)
                if (toolbarRowOf (other) == row)
                {
                    ++count;
                    if (other == id)
                        position = count;
                }
            A11y::announce (tr (groups[(size_t) choice->group].label) + ", " + juce::String (position) + tr (" of ") + juce::String (count) + ", "
                            + (row == Row::top ? tr ("Top bar") : tr ("Bottom bar")));
            break;
        }
    }
    return true;
}

void MainComponent::showToolbarMenu (juce::Point<int> at)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Toolbar"));
    addToolbarMenuItems (menu);
    const auto screen = localPointToGlobal (at);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screen.x, screen.y, 1, 1 }).withStandardItemHeight (30),
                        [safe = juce::Component::SafePointer<MainComponent> (this)] (int result)
                        {
                            if (safe != nullptr && result != 0)
                                safe->handleToolbarMenuResult (result);
                        });
}

//==================================================================================================
void MainComponent::ToolbarDragger::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    dragX = -1;
    dragGroupId = {};
    // Command is Ctrl here: a Ctrl press that is not a right-button press starts a drag.
    if (! e.mods.isCommandDown() || e.mods.isRightButtonDown())
        return;
    for (const auto& group : ToolbarGroups::table())
        for (auto* c : owner.toolbarGroupComponents (group.id))
            for (auto* hit = e.eventComponent; hit != nullptr; hit = hit->getParentComponent())
                if (hit == c)
                    dragGroupId = group.id;
}

void MainComponent::ToolbarDragger::mouseDrag (const juce::MouseEvent& e)
{
    if (dragGroupId.isEmpty() || ! e.mods.isCommandDown())
        return;
    if (! dragging)
    {
        if (juce::roundToInt (e.position.getDistanceFrom (e.mouseDownPosition)) < dragThresholdPx)
            return;
        dragging = true;
    }
    const auto at = e.getEventRelativeTo (&owner).getPosition();
    dragX = at.x;
    dropRow = at.y < dropTopRowBelowY ? 1 : at.y >= owner.getHeight() - dropBottomRowFromBottom ? 2
                                                                                                : (int) owner.toolbarRowOf (dragGroupId);
    owner.repaint();
}

void MainComponent::ToolbarDragger::mouseUp (const juce::MouseEvent&)
{
    if (dragging && dragGroupId.isNotEmpty())
    {
        if (dropRow != 0 && dropRow != (int) owner.toolbarRowOf (dragGroupId))
            owner.placeToolbarGroup (dragGroupId, dropRow);
        const auto order = normaliseToolbarOrder (owner.toolbarOrder);
        const auto row = owner.toolbarRowOf (dragGroupId);
        int target = order.size();
        for (int i = 0; i < order.size(); ++i)
        {
            if (order[i] == dragGroupId || owner.toolbarRowOf (order[i]) != row)
                continue;
            const auto area = owner.toolbarGroupBounds (order[i]);
            if (area.getWidth() > 0 && area.getHeight() > 0 && area.getX() + area.getWidth() / 2 > dragX)
            {
                target = i;
                break;
            }
        }
        if (target > order.indexOf (dragGroupId))
            --target;
        owner.moveToolbarGroup (dragGroupId, target);
        A11y::announce (tr ("Toolbar group moved") + ", " + (row == Row::top ? tr ("Top bar") : tr ("Bottom bar")));
    }
    dragging = false;
    dragX = -1;
    dropRow = 0;
    dragGroupId = {};
    owner.repaint();
}

//==================================================================================================
juce::PopupMenu MainComponent::buildBufferMenu (const juce::Array<int>& sizes, int current, double rate, int inputLatency, int outputLatency)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Buffer size"));
    for (const int size : sizes)
    {
        if (size > maxBufferMenuSize)
            break;
        if (! juce::isPowerOfTwo (size) && size != current)
            continue;
        const double rttMs = rate > 0.0 ? (inputLatency + outputLatency + 2.0 * size) * 1000.0 / rate : 0.0;
        menu.addItem (size, juce::String (size) + tr (" samples  (RTT ") + juce::String (rttMs, 1) + " ms)", true, size == current);
    }
    return menu;
}

void MainComponent::showBufferMenu()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return;
    auto sizes = device->getAvailableBufferSizes();
    sizes.sort();
    const int current = device->getCurrentBufferSizeSamples();
    auto menu = buildBufferMenu (sizes, current, device->getCurrentSampleRate(), device->getInputLatencyInSamples(), device->getOutputLatencyInSamples());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&statusLabel).withStandardItemHeight (30),
                        [safe = juce::Component::SafePointer<MainComponent> (this), current] (int result)
                        {
                            if (safe != nullptr && result != 0)
                                safe->handleBufferMenuResult (result, current);
                        });
}

void MainComponent::handleBufferMenuResult (int chosen, int previous)
{
    if (chosen == previous || chosen <= 0)
        return;
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.bufferSize = chosen;
    if (const auto error = deviceManager.setAudioDeviceSetup (setup, true); error.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, tr ("Buffer size"), error);
    refreshAudioStatus();
}

void MainComponent::mouseDown (const juce::MouseEvent& e)
{
    const bool popup = e.mods.isPopupMenu();
    if (e.eventComponent == &updateNoticeLabel)
    {
        if (popup)
            update.showUpdateNoticeMenu();
        else if (! OrvixLinkHelp::gate().on) // a supporter cannot start an update
            update.startUpdate();
    }
    else if (e.eventComponent == &statusLabel && ! popup)
        showBufferMenu();
    else if (e.eventComponent == this && popup && e.getPosition().y <= ToolbarGroups::topBarHeight - 1)
        showToolbarMenu (e.getPosition());
    else if (popup && (e.eventComponent == &sceneBox || sceneBox.isParentOf (e.eventComponent)))
        showSceneBoxMenu();
}

//==================================================================================================
void MainComponent::PresetModeWatcher::mouseDown (const juce::MouseEvent& e)
{
    auto* strip = ChannelStrip::presetModeStrip.getComponent();
    if (strip == nullptr)
        return;
    constexpr int presetRowTopPx = 14;
    if (auto* hit = dynamic_cast<ChannelStrip*> (e.eventComponent); hit == strip)
    {
        const auto at = e.getPosition();
        const auto& row = strip->presetArea;
        if (at.x >= row.getX() && at.x < row.getRight() && at.y >= row.getY() && at.y < row.getY() + presetRowTopPx)
            return;
    }
    ChannelStrip::presetModeStrip = nullptr;
    strip->repaint();
}
