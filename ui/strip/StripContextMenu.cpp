// StripContextMenu: the strip's own context menu (channel commands, the view
// sub-menu and the stack, folder and VCA commands) and the Shift+F10 key that
// opens it at the strip's bottom band. The menu is built from the channel,
// the view settings and the heads it follows (tests read its items), shown
// without blocking, and its result runs only while the strip exists; the
// mixer-wide commands go out through the main window's hooks, the strip's own
// through its host. Message thread.

#include "ui/strip/StripContextMenu.h"
#include "control/KeyCommandTable.h"
#include "control/LearnActions.h"
#include "mixer/Channel.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripHooks.h"
#include "ui/strip/StripIdentity.h"

#include <algorithm>

namespace
{
constexpr int viewItemsBase = 900;
/** How long after the menu closes its editors and dialogs open. */
constexpr int editorAfterMenuMs = 100;

bool anySectionSizeSet()
{
    return StripView::insertSendsSplit != 0
           || std::any_of (StripView::sectionSizes.begin(), StripView::sectionSizes.end(), [] (int e)
                           { return e != 0; });
}

bool canJoinStack (int type)
{
    return type == ChannelStrip::Audio || type == ChannelStrip::Instrument || type == ChannelStrip::Aux;
}

/** The key of a command as a menu shows it ("Ctrl+V", "Delete"): the user's binding, else the
    catalogue's default; empty for none. */
juce::String menuKeyText (const char* commandId)
{
    const auto description = LearnActions::keyTextFor (commandId);
    if (description.isEmpty())
        return {};
    juce::StringArray parts;
    parts.addTokens (juce::KeyPress::createFromDescription (description).getTextDescription(), "+", {});
    parts.trim();
    parts.removeEmptyStrings();
    for (auto& part : parts)
        part = part.substring (0, 1).toUpperCase() + part.substring (1);
    return parts.joinIntoString ("+");
}

juce::PopupMenu::Item commandItem (int id, const juce::String& text, const char* commandId, bool enabled = true)
{
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    item.isEnabled = enabled;
    item.shortcutKeyDescription = menuKeyText (commandId);
    return item;
}

void call (const std::function<void()>& hook)
{
    if (hook != nullptr)
        hook();
}
} // namespace

bool StripContextMenu::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != juce::KeyPress::F10Key || ! key.getModifiers().isShiftDown())
        return false;
    showStripMenu (identity.colourCallOutArea());
    return true;
}

juce::PopupMenu StripContextMenu::buildStripMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (StripMenuIds::resetSectionSizes, tr ("Reset All Section Sizes"), anySectionSizeSet());
    menu.addSeparator();
    menu.addItem (StripMenuIds::addChannel, tr ("Add Channel"));
    menu.addItem (commandItem (StripMenuIds::deleteChannel, tr ("Delete"), "edit.delete"));
    menu.addItem (StripMenuIds::duplicate, tr ("Duplicate"));
    menu.addItem (StripMenuIds::copy, tr ("Copy"));
    menu.addItem (commandItem (StripMenuIds::paste, tr ("Paste"), "edit.paste", ChannelClipboard::clipboardHoldsChannel));
    menu.addSeparator();
    menu.addItem (StripMenuIds::rename, tr ("Rename"));
    menu.addItem (StripMenuIds::colour, tr ("Color"));
    StripView::fillViewMenu (menu, viewItemsBase);

    // Stacks, folders and VCAs: what this strip can make, and what it heads or follows.
    menu.addSeparator();
    if (canJoinStack (channel.identity().type))
        menu.addItem (StripMenuIds::sumToStack, tr ("Sum Selected Channels (Stack)"));
    if (channel.links().stackHead)
    {
        menu.addItem (StripMenuIds::toggleStack, channel.links().stackCollapsed ? tr ("Expand Stack") : tr ("Collapse Stack"));
        menu.addItem (StripMenuIds::removeStack, tr ("Remove Stack"));
    }
    if (channel.identity().type != ChannelStrip::Master)
    {
        menu.addItem (StripMenuIds::makeFolder, tr ("Put in Folder"));
        menu.addItem (StripMenuIds::makeVca, tr ("Put Under a VCA"));
    }
    const auto masters = host.vcaMasters();
    if (std::any_of (masters.begin(), masters.end(), [] (const ChannelStrip* m)
                     { return m->channel().links().vcaFolder; }))
        menu.addItem (StripMenuIds::leaveFolder, tr ("Remove from Folder"));
    if (channel.links().vcaHead)
    {
        menu.addItem (StripMenuIds::toggleVca, channel.links().vcaFolder ? (channel.links().vcaCollapsed ? tr ("Expand Folder") : tr ("Collapse Folder"))
                                                                         : (channel.links().vcaCollapsed ? tr ("Expand VCA") : tr ("Collapse VCA")));
        menu.addItem (StripMenuIds::removeVca, channel.links().vcaFolder ? tr ("Remove Folder") : tr ("Remove VCA"));
    }
    else if (std::any_of (masters.begin(), masters.end(), [] (const ChannelStrip* m)
                          { return ! m->channel().links().vcaFolder; }))
    {
        menu.addItem (StripMenuIds::removeVca, tr ("Remove from VCA"));
    }

    menu.addSeparator();
    menu.addItem (StripMenuIds::resetChannel, tr ("Reset Channel"));
    return menu;
}

void StripContextMenu::showStripMenu (juce::Rectangle<int> screenArea)
{
    if (! host.isSelected())
        host.selectAlone();
    if (screenArea.getWidth() <= 0 || screenArea.getHeight() <= 0)
    {
        const auto p = StripView::elementMenuPoint();
        screenArea = { p.x, p.y, 1, 1 };
    }
    lastStripMenuArea = screenArea;
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    // This menu is the strip's: while the strip exists, so does this.
    const auto self = juce::Component::SafePointer<juce::Component> (&host.stripComponent());
    buildStripMenu().showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (screenArea).withStandardItemHeight (30),
                                    [self, this] (int result)
                                    {
                                        if (self != nullptr && result > 0)
                                            handleStripMenuResult (result);
                                    });
}

void StripContextMenu::handleStripMenuResult (int result)
{
    if (StripView::performViewMenuItem (result, viewItemsBase))
        return;
    // Editors and dialogs open once the menu has closed and its window has given the keyboard
    // focus back to the main window (the name editor, opened at once or on the next turn, lost
    // the focus to that hand-over and closed).
    auto later = [self = juce::Component::SafePointer<juce::Component> (&host.stripComponent()), &h = host] (void (*open) (Host&))
    {
        juce::Timer::callAfterDelay (editorAfterMenuMs, [self, &h, open]
                                     {
                                             if (self != nullptr)
                                                 open (h); });
    };
    // The hooks may take this strip out of the mixer (a removed stack or VCA head): nothing
    // of the strip is used after one has run.
    switch (result)
    {
        case StripMenuIds::addChannel:
            call (hooks.onAddChannel);
            break;
        case StripMenuIds::deleteChannel:
            call (hooks.onDeleteChannel);
            break;
        case StripMenuIds::duplicate:
            call (hooks.onDuplicateChannel);
            break;
        case StripMenuIds::copy:
            later ([] (Host& h)
                   { h.showCopyPartsDialog(); });
            break;
        case StripMenuIds::paste:
            host.pasteToSelection();
            break;
        case StripMenuIds::rename:
            later ([] (Host& h)
                   { h.showNameEditor(); });
            break;
        case StripMenuIds::colour:
            later ([] (Host& h)
                   { h.showColourPicker(); });
            break;
        case StripMenuIds::resetSectionSizes:
            StripView::resetAllSectionSizes();
            break;
        case StripMenuIds::resetChannel:
            host.resetChannelOrSelection();
            break;
        case StripMenuIds::sumToStack:
            call (hooks.onSumSelected);
            break;
        case StripMenuIds::toggleStack:
            call (hooks.onToggleStackCollapsed);
            break;
        case StripMenuIds::removeStack:
            if (channel.links().stackHead)
                call (hooks.onDissolveStack);
            break;
        case StripMenuIds::makeVca:
            call (hooks.onPutSelectedUnderVca);
            break;
        case StripMenuIds::leaveFolder:
            call (hooks.onRemoveFromFolderOrVca);
            break;
        case StripMenuIds::removeVca:
            call (hooks.onRemoveFromVca);
            break;
        case StripMenuIds::toggleVca:
            call (hooks.onToggleVcaCollapsed);
            break;
        case StripMenuIds::makeFolder:
            call (hooks.onPutSelectedInFolder);
            break;
        default:
            break;
    }
}
