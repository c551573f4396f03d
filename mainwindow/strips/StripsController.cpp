// The strip area of the main window: the viewport the strips scroll in, the
// menu of the empty area between and after the strips, and the watcher that
// rebuilds the insert menus already built when the known plug-ins change.

#include "mainwindow/strips/StripsController.h"

#include "mixer/ChannelClipboard.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr int scrollBarThickness = 10;
constexpr int menuItemHeight = 30;
// Item ids must not be 0, because a menu dismissed without a choice answers 0.
constexpr int pasteChannelId = 6;
constexpr int addChannelId = 1;
} // namespace

StripsController::StripsController (Host& h, const FrameClocks& frameClocks, ZantuMixLookAndFeel& look, Channels& linked, SmoothViewport& viewport, StripContainer& container, MixerModel& model,
                                    juce::OwnedArray<ChannelStrip>& list)
    : host (h), clocks (frameClocks), lookAndFeel (look), mixerChannels (linked), stripViewport (viewport), stripContainer (container), channels (model), strips (list)
{
}

// Compares addresses, not contents, so only the very Channel object a strip shows is found; a copy
// of it gives null.
ChannelStrip* StripsController::stripOf (const Channel& channel) const
{
    for (auto* s : strips)
        if (&s->channel() == &channel)
            return s;
    return nullptr;
}

// Copies the pointers in their present order; dropStrips compares a list taken before the reorder
// with one taken after it to see whether anything moved.
std::vector<ChannelStrip*> StripsController::stripList() const
{
    return { strips.begin(), strips.end() };
}

void StripsController::setupStripViewport()
{
    host.window().addAndMakeVisible (stripViewport);
    // The false keeps the viewport from taking ownership of the container and deleting it.
    stripViewport.setViewedComponent (&stripContainer, false);
    stripViewport.allowHorizontalWithoutScrollbar = true;
    stripViewport.allowVerticalWithoutScrollbar = true;
    // The last two arguments let the view scroll in both directions even while a bar is hidden.
    stripViewport.setScrollBarsShown (true, true, true, true);
    stripViewport.setScrollBarThickness (scrollBarThickness);
    stripContainer.onEmptyAreaMenu = [this]
    { showEmptyAreaMenu(); };
    // The container gets a lookup instead of a list, so each call searches the strips as they
    // stand at that moment.
    stripContainer.shownIn (channels, [this] (const Channel& channel)
                            { return stripOf (channel); });
}

juce::PopupMenu StripsController::buildEmptyAreaMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Channel"));
    // The item is greyed out while no channel has been copied.
    menu.addItem (pasteChannelId, tr ("Paste Channel"), ChannelClipboard::clipboardHoldsChannel);
    menu.addItem (addChannelId, tr ("Add Channel"));
    return menu;
}

void StripsController::showEmptyAreaMenu()
{
    lookAndFeel.beginBigMenu();
    const auto at = StripView::elementMenuPoint();
    buildEmptyAreaMenu().showMenuAsync (juce::PopupMenu::Options()
                                            .withTargetScreenArea ({ at.x, at.y, 1, 1 })
                                            .withStandardItemHeight (menuItemHeight),
                                        [safe = juce::WeakReference<StripsController> (this)] (int result)
                                        {
                                            // The menu answers later, when the controller may be
                                            // gone, hence the weak reference; 0 means it was
                                            // dismissed.
                                            if (safe != nullptr && result != 0)
                                                safe->handleEmptyAreaMenu (result);
                                        });
}

void StripsController::handleEmptyAreaMenu (int result)
{
    if (result == pasteChannelId)
    {
        // Tested again because the menu is asynchronous: the clipboard may have changed since the
        // item was enabled.
        if (! ChannelClipboard::clipboardHoldsChannel)
            return;
        StripSelection::clearSelection (channels);
        // The new channel takes its type from the clipboard, and the content is pasted into its
        // strip. Without a strip for it the channel is still added, but nothing is pasted.
        if (auto* strip = mixerChannels.stripFor (mixerChannels.addChannel (ChannelClipboard::pastedChannelType())))
            StripSelection::pasteFromClipboard (*strip);
    }
    else if (result == addChannelId)
    {
        mixerChannels.showNewTrackWizard();
    }
}

void StripsController::PluginListWatcher::changeListenerCallback (juce::ChangeBroadcaster*)
{
    for (auto* strip : owner->strips)
        strip->renewBuiltInsertMenus();
}
