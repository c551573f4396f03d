// The main window's side of window sets and of the player's and pads' places:
// capture of a set from the live windows, saving under a name, recall on a
// later turn of the message loop and the application of a set (the "ui" layout
// object first, then the pop-out windows).

#include "ui/main/CpuPanel.h"
#include "ui/main/KeyBindings.h"
#include "ui/main/MainComponent.h"
#include "ui/main/WindowSets.h"

#include "platform/A11y.h"
#include "ui/look/Translation.h"

#include <cstdlib>

namespace
{
// Compared with the age of the window in setPlayerPinned(): pinning at 15000 ms leaves the Media
// channel alone, pinning at 20000 ms calls ensureMediaChannel().
constexpr juce::uint32 mediaChannelAfterMs = 20000;

int roundedNumber (const juce::var& ui, const char* key, double fallback)
{
    return juce::roundToInt (layoutNumber (ui, key, fallback));
}

bool layoutFlag (const juce::var& ui, const char* key, double fallback = 0.0)
{
    return layoutNumber (ui, key, fallback) != 0.0;
}

/** A C-style integer conversion of a value's text (non-numbers give 0). */
int textInteger (const juce::var& value)
{
    // Parsing stops at the first character that is not part of a whole number, so "2.9" gives 2.
    // The clamp comes before the cast to int, so a huge number ends at 1000000 rather than
    // wrapping.
    return (int) juce::jlimit<long long> (-1000000, 1000000, std::strtoll (value.toString().toRawUTF8(), nullptr, 10));
}

juce::String shownBounds (const juce::Component* window)
{
    return window != nullptr && window->isVisible() ? WindowSets::boundsText (window->getBounds()) : juce::String();
}
} // namespace

//==================================================================================================
void MainComponent::showPads()
{
    if (padsPinned)
        showPadDock (true);
    else
        showPadEditorWindow();
}

void MainComponent::setPlayerPinned (bool pinned)
{
    if (auto* s = settings())
    {
        s->setValue ("mediaPinned", pinned);
        s->saveIfNeeded();
    }
    if (pinned)
    {
        // Right after start the saved state is being restored: its channels come with it.
        if (juce::Time::getMillisecondCounter() - createdAtMs >= mediaChannelAfterMs)
            ensureMediaChannel();
        showRecorder (false);
    }
    else if (recorderWindow != nullptr && ! recorderWindow->isVisible() && ! mediaRecordingTakes)
    {
        // A hidden Media window is built afresh next time, unless it is recording takes.
        recorderWindow.reset();
    }

    // The pin state is held twice, here and in rightBar. Both copies change before resized() and
    // onLayoutChanged run, so neither lays out for the old state.
    playerPinned = pinned;
    rightBar.playerPinned = pinned;
    rightBar.resized();
    if (rightBar.onLayoutChanged != nullptr)
        rightBar.onLayoutChanged();
    A11y::announce (pinned ? tr ("Player pinned to the sidebar") : tr ("Player unpinned"));
}

//==================================================================================================
juce::var MainComponent::captureUiLayout()
{
    // The object has no owner until juce::var takes it in the return statement. Wrapping it in a
    // temporary var before that would delete it along with the temporary, as DynamicObject is
    // reference counted.
    auto* ui = new juce::DynamicObject();
    // The stored settings form the base, and keys without a stored value are passed over. The live
    // values below are written afterwards, so they win where the settings lag behind the screen.
    if (auto* s = settings())
        for (const auto& key : uiLayoutKeys())
            if (s->containsKey (key))
                ui->setProperty (key, s->getValue (key));

    const auto live = [ui] (const juce::String& key, const juce::var& value)
    { setLayoutValue (*ui, key, value); };
    live ("channelsDocked", channelsDocked);
    live ("channelDockWidth", channelDockWidth);
    live ("channelDockCollapsed", channelDockCollapsed);
    live ("meterDocked", meterDock != nullptr);
    live ("meterDockShown", meterDock != nullptr);
    live ("meterDockHeight", meterDockHeight);
    live ("padsPinned", padsPinned);
    live ("padDockShown", padDockShown);
    live ("padDockWidth", padDockWidth);
    live ("padWinScale", (double) padWinScale);
    live ("rightBarCollapsed", rightBarCollapsed);
    live ("rightBarPage", rightBar.page);
    live ("mediaPinned", playerPinned);
    live ("visPinned", visualiserPinnedFlag);
    live ("stripWidth", stripWidth);
    live ("stripFaderKnob", ChannelStrip::fadersAsKnobs);
    live ("stripRailFolded", stripRail.collapsed);
    live ("stripSectionOrder4", ChannelStrip::sectionOrderText());
    live ("insertSendsSplit", ChannelStrip::insertSendsSplit);
    live ("uiZoom", uiZoomPercent);
    live ("focusZoomWidth", focusZoomWidth);
    live ("cpuDetails", cpuMeter.detailsShown);
    for (int section = 0; section < 11; ++section)
        live (ChannelStrip::sectionSettingKey (section), ChannelStrip::sectionShown[(size_t) section]);
    // The six sizes sit at positions 53 to 58 of uiLayoutKeys(), slot 2 at 55 for example.
    // applyUiLayout() reads them by the same positions, so a key inserted earlier in that list
    // shifts both.
    for (int slot = 0; slot < 6; ++slot)
        live (uiLayoutKeys()[53 + slot], ChannelStrip::sectionSizes[(size_t) slot]);
    return juce::var (ui);
}

juce::var MainComponent::captureWindowSet()
{
    auto* set = new juce::DynamicObject();
    set->setProperty ("main", WindowSets::boundsText (getTopLevelComponent()->getBounds()));
    // chDock, vPin and pPin repeat what the ui object holds. applyWindowSet() reads them only from
    // a set that has no ui object.
    set->setProperty ("chDock", channelsDocked);
    set->setProperty ("mDock", meterDock != nullptr);
    set->setProperty ("vPin", visualiserPinnedFlag);
    set->setProperty ("pPin", padsPinned);
    set->setProperty ("channels", shownBounds (channelsWindow.get()));
    set->setProperty ("meters", shownBounds (meterStripWindow.get()));
    set->setProperty ("media", shownBounds (recorderWindow.get()));
    set->setProperty ("pads", shownBounds (padWindow.get()));
    set->setProperty ("vis", shownBounds (visualiserWindow.get()));
    set->setProperty ("keys", shownBounds (keyCommandsWindow.get()));
    set->setProperty ("hw", juce::String()); // the Hardware window arrives with its subsystem
    set->setProperty ("v", 2);
    set->setProperty ("ui", captureUiLayout());
    set->setProperty ("chOpen", channelsWindow != nullptr || channelsDock != nullptr);
    auto* folds = new juce::DynamicObject();
    folds->setProperty ("media", false);
    folds->setProperty ("list", false);
    folds->setProperty ("vis", false);
    folds->setProperty ("meters", juce::Array<juce::var>());
    set->setProperty ("folds", juce::var (folds));
    if (recorderWindow != nullptr)
    {
        auto* video = new juce::DynamicObject();
        video->setProperty ("shown", false);
        video->setProperty ("pinned", false);
        set->setProperty ("video", juce::var (video));
    }
    if (cpuWindow != nullptr)
        set->setProperty ("cpu", WindowSets::boundsText (cpuWindow->getBounds()));
    return juce::var (set);
}

void MainComponent::saveWindowSet (const juce::String& name)
{
    // Nothing is announced when nothing was stored (no settings, or no name).
    if (WindowSets::store (settings(), name, captureWindowSet()))
        A11y::announce (tr ("Window Set saved: ") + name.trim());
}

void MainComponent::recallWindowSet (int index)
{
    const auto list = WindowSets::load (settings());
    if (index < 0 || index >= list.size())
        return;
    const auto entry = list[index];
    juce::Component::SafePointer<MainComponent> safe (this);
    // Applying a set destroys and rebuilds windows, so it waits until the handler that asked for
    // it has returned. The lambda holds its own var for the set, and the SafePointer turns null if
    // the main component is deleted before the message arrives.
    juce::MessageManager::callAsync ([safe, set = entry.getProperty ("set", {})]
                                     {
                                         if (safe != nullptr)
                                             safe->applyWindowSet (set); });
    A11y::announce (tr ("Window Set ") + entry.getProperty ("name", {}).toString());
}

void MainComponent::placeMainWindow (const juce::var& set)
{
    // The cast gives null while the component is not inside a DocumentWindow. A full-screen window
    // keeps its place, so the set's bounds are then ignored.
    auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent());
    if (window == nullptr || window->isFullScreen())
        return;
    const auto bounds = WindowSets::parseBounds (set.getProperty ("main", juce::String()).toString());
    if (bounds.getWidth() > 0 && bounds.getHeight() > 0)
        window->setBounds (WindowSets::keepOnDisplay (bounds));
}

// Sets come in two shapes. One with a ui object goes through applyUiLayout() first, which settles
// the flags, and the pop-out windows are then placed according to them. One without it takes the
// short branch and returns before the CPU window and the sidebar page are dealt with.
void MainComponent::applyWindowSet (const juce::var& set)
{
    if (! set.isObject())
        return;
    const bool hasUi = set.getProperty ("ui", {}).isObject();
    if (hasUi)
    {
        applyUiLayout (set);
    }
    else
    {
        // An older set: the placement flags and the main window only.
        channelsDocked = (bool) set.getProperty ("chDock", channelsDocked);
        visualiserPinnedFlag = (bool) set.getProperty ("vPin", visualiserPinnedFlag);
        if (const bool pinned = (bool) set.getProperty ("pPin", padsPinned); pinned != padsPinned)
            setPadsPinned (pinned);
        placeMainWindow (set);
    }

    using WindowSets::applyWindowEntry;
    // Gives a getter rather than a pointer: it reads the unique_ptr at the time of the call, so a
    // window made by the opener passed beside it is seen too. It refers to the member itself,
    // which must outlive the call.
    const auto window = [] (auto& w)
    { return [&w]() -> juce::DocumentWindow*
      { return w.get(); }; };
    // A docked or pinned panel has its pop-out entry skipped. These tests must follow the branch
    // above, where the flags take over the set's placement.
    if (! channelsDocked)
        applyWindowEntry (set, "channels", window (channelsWindow), [this]
                          { toggleSidebar(); });
    if (meterDock == nullptr)
        applyWindowEntry (set, "meters", window (meterStripWindow), [this]
                          { showMeterStrip(); });
    if (! visualiserPinnedFlag)
        applyWindowEntry (set, "vis", window (visualiserWindow), [this]
                          { showVisualiser(); });
    if (! padsPinned)
        applyWindowEntry (set, "pads", window (padWindow), [this]
                          { showPadEditorWindow(); });
    applyWindowEntry (set, "media", window (recorderWindow), [this]
                      { showRecorder (true); });
    applyWindowEntry (set, "keys", window (keyCommandsWindow), [this]
                      { showKeyCommands(); });
    applyWindowEntry (
        set, "hw", []() -> juce::DocumentWindow*
        { return nullptr; },
        [] {});
    if (! hasUi)
        return;

    // The CPU detail window reopens at its place with its own size.
    const auto cpu = WindowSets::parseBounds (set.getProperty ("cpu", juce::String()).toString());
    // Closed first so that toggleCpuWindow() opens a window instead of closing the present one. It
    // also means that a set without cpu bounds leaves it closed.
    cpuWindow.reset();
    if (cpu.getWidth() > 0 && cpu.getHeight() > 0)
    {
        toggleCpuWindow();
        // Only the position comes from the set. Saved bounds of 400 by 300 at (50, 60) and a new
        // window of 420 by 310 give 420 by 310 at (50, 60), and keepOnDisplay() works with the
        // size really in use.
        if (cpuWindow != nullptr)
            cpuWindow->setTopLeftPosition (WindowSets::keepOnDisplay (cpuWindow->getBounds().withPosition (cpu.getPosition())).getPosition());
    }

    const auto ui = set.getProperty ("ui", {});
    // A missing page reads as 0 and "7" is held to 2, so rightBar.page stays within 0 to 2.
    const int page = juce::jlimit (0, 2, textInteger (ui.getProperty ("rightBarPage", {})));
    if (page != rightBar.page)
    {
        rightBar.page = page;
        rightBar.resized();
        if (rightBar.onPageChanged != nullptr)
            rightBar.onPageChanged (page);
    }
    const int bottomTab = textInteger (ui.getProperty ("rightBottomTab", {})) > 0 ? 1 : 0;
    rightBar.resized();
    if (rightBar.onLayoutChanged != nullptr)
        rightBar.onLayoutChanged();

    // applyUiLayout() has copied the set's raw text into the settings, so these writes must follow
    // it to leave the limited page and tab there. The save also flushes what that method stored.
    if (auto* s = settings())
    {
        s->setValue ("rightBarPage", page);
        s->setValue ("rightBottomTab", bottomTab);
        s->saveIfNeeded();
    }
    layoutContent();
    layoutStrips (false);
    resized();
}

void MainComponent::applyUiLayout (const juce::var& set)
{
    const auto ui = set.getProperty ("ui", {});
    auto* s = settings();
    // Without settings nothing of the layout is applied, not even the docks; applyWindowSet()
    // still goes on to the pop-out windows.
    if (! ui.isObject() || s == nullptr)
        return;

    // 1. The docks and pop-out panels come down first.
    channelsWindow.reset();
    meterStripWindow.reset();
    visualiserWindow.reset();
    showPadDock (false);

    // 2. The settings hold exactly the set's keys afterwards (written again at the end: the
    // setters below store their own values).
    const auto mirrorIntoSettings = [&ui, s]
    {
        for (const auto& key : uiLayoutKeys())
        {
            // A key the set lacks is removed, so no value of the previous arrangement survives
            // under it.
            if (hasLayoutValue (ui, key))
                s->setValue (key, ui.getProperty (key, {}).toString());
            else
                s->removeValue (key);
        }
    };
    mirrorIntoSettings();

    // 3. Strip look and zoom.
    setUiZoom (roundedNumber (ui, "uiZoom", 100), false);
    // The limit is applied after rounding, so an odd value in a set cannot make the strips
    // unusable: 200 gives 180, and a missing value gives 100.
    stripWidth = juce::jlimit (52, 180, roundedNumber (ui, "stripWidth", 100));
    ChannelStrip::setFadersAsKnobs (roundedNumber (ui, "stripFaderKnob", 0) != 0);
    for (int section = 0; section < 11; ++section)
        ChannelStrip::setSectionShown (section, roundedNumber (ui, ChannelStrip::sectionSettingKey (section).toRawUTF8(), 1) != 0);
    ChannelStrip::setSectionOrder (hasLayoutValue (ui, "stripSectionOrder4") ? ui.getProperty ("stripSectionOrder4", {}).toString() : juce::String());
    ChannelStrip::setInsertSendsSplit (roundedNumber (ui, "insertSendsSplit", 0));
    // All six sizes are set twice. In the second pass every slot has already been given its new
    // size, so any limit that depends on the other slots is measured against new values and not
    // the old ones.
    for (int pass = 0; pass < 2; ++pass)
        for (int slot = 0; slot < 6; ++slot)
        {
            const auto& key = uiLayoutKeys()[53 + slot];
            ChannelStrip::setSectionSize (slot, hasLayoutValue (ui, key) ? juce::roundToInt (ui.getProperty (key, {}).toString().getDoubleValue()) : 0);
        }
    // Repeated so that the set's split is the last value applied, whatever the size calls did to
    // it.
    ChannelStrip::setInsertSendsSplit (roundedNumber (ui, "insertSendsSplit", 0));
    stripRail.setCollapsed (layoutFlag (ui, "stripRailFolded"));
    focusZoomWidth = roundedNumber (ui, "focusZoomWidth", 0);
    cpuMeter.detailsShown = layoutFlag (ui, "cpuDetails");
    ChannelStrip::relayoutAll();
    loadToolbarLayout();

    // 4. Docks.
    channelsDocked = layoutFlag (ui, "channelsDocked");
    channelDockWidth = juce::jlimit (150, 600, roundedNumber (ui, "channelDockWidth", 220));
    channelDockCollapsed = layoutFlag (ui, "channelDockCollapsed");
    // Only the flag changes here, without setPadsPinned(): step 8 opens the dock, and
    // applyWindowSet() handles the pop-out if the pads are not pinned.
    padsPinned = layoutFlag (ui, "padsPinned");
    padDockWidth = rightBarLiveWidth = juce::jlimit (140, 520, roundedNumber (ui, "padDockWidth", 260));
    rightBarCollapsed = layoutFlag (ui, "rightBarCollapsed");
    rightBar.collapsed = rightBarCollapsed;
    meterDockHeight = juce::jlimit (160, 2000, roundedNumber (ui, "meterDockHeight", 300));
    visualiserPinnedFlag = layoutFlag (ui, "visPinned");
    // The dividers keep their own copy of the folded state, and plain assignment does not redraw
    // them, hence the repaint() calls. The title is what a screen reader speaks, so it has to
    // change with the fold.
    channelsDivider.folded = channelDockCollapsed;
    channelsDivider.setTitle (channelDockCollapsed ? tr ("Channels list (folded)") : tr ("Channels list width"));
    rightBarDivider.folded = rightBarCollapsed;
    rightBarDivider.setTitle (rightBarCollapsed ? tr ("Right sidebar (folded)") : tr ("Sample Pads panel width"));
    channelsDivider.repaint();
    rightBarDivider.repaint();

    // 5, 6. The main window's place and the Channels list.
    placeMainWindow (set);
    if ((bool) set.getProperty ("chOpen", false))
        toggleSidebar();

    // 7. The player.
    if (layoutFlag (ui, "mediaPinned"))
    {
        // Set directly instead of through setPlayerPinned(), so this path makes no announcement
        // and no ensureMediaChannel() call of its own. The flags precede showRecorder() so that
        // the player already counts as pinned there.
        playerPinned = rightBar.playerPinned = true;
        s->setValue ("mediaPinned", true);
        showRecorder (false);
        rightBar.resized();
        if (rightBar.onLayoutChanged != nullptr)
            rightBar.onLayoutChanged();
    }
    else if (playerPinned)
    {
        // setPlayerPinned (false) keeps a hidden recorder window that is recording takes. Showing
        // it first keeps such a recording from running on unseen.
        if (recorderWindow != nullptr && mediaRecordingTakes)
            showRecorder (true);
        setPlayerPinned (false);
    }

    // 8. The pads.
    if (padsPinned)
    {
        if (padWindow != nullptr)
            padWindow->setVisible (false);
        if (layoutFlag (ui, "padDockShown"))
            showPadDock (true);
    }

    mirrorIntoSettings();
    // These writes follow the last copy, which would put the raw text back. A split of 1.4 ends as
    // 0.9; a missing one stays missing.
    for (const char* key : { "rightBarSplit0", "rightBarSplit1" })
        if (hasLayoutValue (ui, key))
            s->setValue (key, juce::jlimit (0.1, 0.9, layoutNumber (ui, key, 0.5)));
}

//==================================================================================================
void MainComponent::addWindowSetItems (juce::PopupMenu& menu)
{
    juce::PopupMenu sets, deletions;
    sets.addItem (windowSetSaveId, tr ("Save Window Set..."));
    const auto list = WindowSets::load (settings());
    if (! list.isEmpty())
        sets.addSeparator();
    // The position in the list becomes the offset within each id range, so the count is held to
    // maxWindowSetItems; beyond that, an id would leave its range.
    for (int i = 0; i < juce::jmin (list.size(), maxWindowSetItems); ++i)
    {
        const auto name = list[i].getProperty ("name", {}).toString();
        sets.addItem (windowSetRecallId + i, name);
        deletions.addItem (windowSetDeleteId + i, name);
    }
    if (! list.isEmpty())
        sets.addSubMenu (tr ("Delete Window Set"), deletions);
    menu.addSubMenu (tr ("Window Sets"), sets);
}

bool MainComponent::handleWindowSetMenu (int id)
{
    if (id == windowSetSaveId)
    {
        showSaveWindowSetDialog();
        return true;
    }
    if (id >= windowSetRecallId && id < windowSetRecallId + maxWindowSetItems)
    {
        recallWindowSet (id - windowSetRecallId);
        return true;
    }
    if (id >= windowSetDeleteId && id < windowSetDeleteId + maxWindowSetItems)
    {
        // The name is read before remove(), because afterwards the index stands for another set or
        // none.
        const auto list = WindowSets::load (settings());
        const int index = id - windowSetDeleteId;
        const auto name = index < list.size() ? list[index].getProperty ("name", {}).toString() : juce::String();
        if (WindowSets::remove (settings(), index))
            A11y::announce (tr ("Window Set deleted: ") + name);
        return true;
    }
    return false;
}

void MainComponent::showSaveWindowSetDialog()
{
    auto dialog = std::make_unique<juce::AlertWindow> (tr ("Save Window Set"), tr ("A name for the present arrangement of the windows:"),
                                                       juce::MessageBoxIconType::NoIcon);
    dialog->addTextEditor ("name", {});
    dialog->addButton (tr ("Save"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Ownership passes to the modal state: the last argument of enterModalState() has the dialog
    // deleted when it is dismissed. The callback runs before that deletion, so *shown is still
    // valid there.
    auto* shown = dialog.release();
    juce::Component::SafePointer<MainComponent> safe (this);
    shown->enterModalState (true, juce::ModalCallbackFunction::create ([safe, shown] (int result)
                                                                       {
                                                                           if (safe != nullptr)
                                                                               safe->windowSetDialogFinished (result, *shown); }),
                            true);
}

void MainComponent::windowSetDialogFinished (int result, juce::AlertWindow& dialog)
{
    const auto* field = dialog.getTextEditor ("name");
    const auto name = field != nullptr ? field->getText().trim() : juce::String();
    // A name of spaces only has been trimmed to nothing and stores no set.
    if (result == 1 && name.isNotEmpty())
        saveWindowSet (name);
}
