// The strip selection and the six channel commands that close most of a
// strip's context menus (add, delete, duplicate, copy, paste, reset).

#include "ui/strip/ChannelStrip.h"

#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/PresetPartsChooser.h"
#include "ui/strip/StripHost.h"

#include <algorithm>

// The selection shared by all strips, in the order they were selected. setSelected keeps it in
// step with each strip's selected flag. The entries are plain pointers, so a strip has to leave
// the list before it is destroyed.
std::vector<ChannelStrip*> ChannelStrip::selectedStrips;
ChannelStrip* ChannelStrip::selectionAnchor = nullptr;
// Gates pasting: it greys out the menu item, and both paste methods return without doing anything
// while it is false.
bool ChannelStrip::clipboardHoldsChannel = false;
// A safe pointer, which turns null by itself if the strip is deleted.
juce::Component::SafePointer<ChannelStrip> ChannelStrip::iconDropTarget;

namespace
{
// These bounds have to match the ids in addChannelMenuItems and the switch in
// performChannelCommand; a command outside them would be refused before it reached the switch.
constexpr int firstChannelCommand = 9901;
constexpr int lastChannelCommand = 9906;

} // namespace

// Updates the flag, the label colour and the shared list before telling the host, so
// onSelectionChanged sees the finished state. A call that changes nothing returns early and
// doesn't reach the host.
void ChannelStrip::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    latencyLabel.setColour (juce::Label::textColourId, latencyTextColour (selected));
    repaint();
    if (selected)
    {
        if (std::find (selectedStrips.begin(), selectedStrips.end(), this) == selectedStrips.end())
            selectedStrips.push_back (this);
        // Spoken only when this strip is the sole selection, so extending a selection stays
        // silent. Strip 3 of 24 named "Vocals" reads "Vocals, channel 3 of 24, selected". A
        // stripCount of 0 means no place to report.
        if (selectedStrips.size() == 1 && place.stripCount > 0)
            A11y::announce (name() + tr (", channel ") + juce::String (place.stripNumber) + tr (" of ") + juce::String (place.stripCount) + tr (", selected"));
    }
    else
    {
        selectedStrips.erase (std::remove (selectedStrips.begin(), selectedStrips.end(), this), selectedStrips.end());
    }
    StripHost::current().onSelectionChanged();
}

void ChannelStrip::clearSelection()
{
    // Each call removes the strip from the list, which is what ends the loop. It relies on every
    // listed strip having its selected flag set, since setSelected would otherwise return early
    // and remove nothing. The host is notified once per strip.
    while (! selectedStrips.empty())
        selectedStrips.back()->setSelected (false);
}

void ChannelStrip::addChannelMenuItems (juce::PopupMenu& menu)
{
    menu.addSeparator();
    menu.addItem (9901, tr ("Add Channel"));
    menu.addItem (9902, tr ("Delete Channel"));
    menu.addItem (9903, tr ("Duplicate Channel"));
    menu.addItem (9904, tr ("Copy Channel"));
    menu.addItem (9905, tr ("Paste Channel"), clipboardHoldsChannel);
    menu.addSeparator();
    menu.addItem (9906, tr ("Reset Channel"));
}

// Returns false for an id outside the channel commands, so a caller can go on to handle its own
// menu items. Within the range it returns true even if the matching hook is unset.
bool ChannelStrip::performChannelCommand (int id)
{
    if (id < firstChannelCommand || id > lastChannelCommand)
        return false;
    // A command on an unselected strip first makes that strip the whole selection, so paste and
    // reset can't hit strips selected elsewhere. On a selected strip the selection stays, and the
    // command may act on several.
    if (! selected)
    {
        clearSelection();
        setSelected (true);
        selectionAnchor = this;
    }
    auto call = [] (const std::function<void()>& fn)
    {
        if (fn != nullptr)
            fn();
    };
    switch (id)
    {
        case 9901:
            call (hooks.onAddChannel);
            break;
        case 9902:
            call (hooks.onDeleteChannel);
            break;
        case 9903:
            call (hooks.onDuplicateChannel);
            break;
        case 9904:
            showCopyPartsDialog();
            break;
        case 9905:
            pasteToSelection();
            break;
        // After the range check only 9906, the reset, can arrive here.
        default:
            resetChannelOrSelection();
            break;
    }
    return true;
}

// Opens the dialog and returns at once; the copy happens in the callback when the dialog closes.
void ChannelStrip::showCopyPartsDialog()
{
    // Shared because the window doesn't own its custom components: the callback's copy keeps the
    // chooser alive until the result has been read. It opens with the parts chosen last time.
    auto chooser = std::make_shared<PresetParts::Chooser> (true, PresetParts::lastMask);
    auto* window = new juce::AlertWindow (tr ("Copy Channel"), {}, juce::MessageBoxIconType::NoIcon, this);
    window->addCustomComponent (chooser.get());
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Copy"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*window);
    // The strip may be deleted while the dialog is open, so the callback holds a weak reference
    // and tests it before use.
    const auto self = weakSelf;
    window->enterModalState (true, juce::ModalCallbackFunction::create ([self, chooser] (int result)
                                                                        {
                                                                              auto* s = self.getComponent();
                                                                              // Only the Copy button returns 1; after a cancel the
                                                                              // remembered parts stay as they were.
                                                                              if (result != 1 || s == nullptr)
                                                                                  return;
                                                                              const auto mask = chooser->resultMask();
                                                                              PresetParts::lastMask = mask; // also an empty choice: the next dialog opens with it
                                                                              if (mask != 0)
                                                                                  s->copyToClipboard (mask); }),
                             true);
    DialogUtil::focusDefaultButton (*window);
}

void ChannelStrip::pasteFromClipboard()
{
    if (clipboardHoldsChannel)
        pasteChannel (*this);
}

void ChannelStrip::pasteToSelection()
{
    if (! clipboardHoldsChannel)
        return;
    // Works on a copy, so a paste that changes the selection can't upset the loop.
    const auto strips = selectedStrips;
    for (auto* s : strips)
        s->pasteFromClipboard();
}

void ChannelStrip::resetChannelOrSelection()
{
    // The whole selection is reset only if it has at least two strips and this is one of them.
    // With strips 2 and 3 selected, a call on strip 5 resets strip 5 alone.
    const bool inSelection = std::find (selectedStrips.begin(), selectedStrips.end(), this) != selectedStrips.end();
    if (selectedStrips.size() < 2 || ! inSelection)
    {
        resetChannel();
        return;
    }
    const auto strips = selectedStrips;
    for (auto* s : strips)
        s->resetChannel();
}

void ChannelStrip::resetChannel()
{
    ChannelSettings defaults;
    // The default input depends on the strip type, 1 for Audio and 17 for every other; a Master
    // also gets its own default output. All other settings keep their ChannelSettings defaults.
    defaults.inputId = type() == Audio ? 1 : 17;
    if (type() == Master)
        defaults.outputId = defaultMasterOut;
    document.applySettings (defaults);
    // Without a Default.plist in the preset folder the box goes back to item 1, silently, so its
    // change listeners don't run. If the file exists, the box isn't touched here.
    if (! presets.presetFolder().getChildFile ("Default.plist").existsAsFile())
        presetBox.setSelectedId (1, juce::dontSendNotification);
}
