// The strip selection, spanned across strips or from the anchor, and the six
// channel commands that close most of a strip's context menus (add, delete,
// duplicate, copy, paste, reset).

#include "ui/strip/StripSelection.h"
#include "ui/strip/ChannelStrip.h"

#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelDocument.h"
#include "ui/strip/PresetPartsChooser.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripHost.h"

#include <algorithm>

std::vector<ChannelStrip*> StripSelection::selectedStrips;
ChannelStrip* StripSelection::selectionAnchor = nullptr;
bool StripSelection::clipboardHoldsChannel = false;
juce::Component::SafePointer<ChannelStrip> StripSelection::iconDropTarget;

namespace
{
constexpr int firstChannelCommand = 9901;
constexpr int lastChannelCommand = 9906;

} // namespace

void StripSelection::clearSelection()
{
    while (! selectedStrips.empty())
        selectedStrips.back()->setSelected (false);
}

void StripSelection::selectStripsInSpan (juce::Component* container, int x1, int x2)
{
    if (container == nullptr)
        return;
    clearSelection();
    selectionAnchor = nullptr;
    const int lo = std::min (x1, x2), hi = std::max (x1, x2);
    for (auto* child : container->getChildren())
        if (auto* s = dynamic_cast<ChannelStrip*> (child); s != nullptr && s->isVisible() && s->getX() <= hi && lo < s->getRight())
        {
            s->setSelected (true);
            if (selectionAnchor == nullptr)
                selectionAnchor = s;
        }
}

void StripSelection::selectRangeTo (ChannelStrip& from, ChannelStrip& other)
{
    auto* parent = from.getParentComponent();
    if (parent == nullptr || other.getParentComponent() != parent)
        return;
    std::vector<ChannelStrip*> list;
    for (auto* child : parent->getChildren())
        if (auto* s = dynamic_cast<ChannelStrip*> (child); s != nullptr && (s->isVisible() || s == &from || s == &other))
            list.push_back (s);
    std::stable_sort (list.begin(), list.end(), [] (const ChannelStrip* a, const ChannelStrip* b)
                      { return a->getX() < b->getX(); });
    const auto a = std::find (list.begin(), list.end(), &from), b = std::find (list.begin(), list.end(), &other);
    if (a == list.end() || b == list.end())
        return;
    for (auto it = std::min (a, b); it <= std::max (a, b); ++it)
        (*it)->setSelected (true);
}

void StripSelection::addChannelMenuItems (juce::PopupMenu& menu)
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

bool StripSelection::performChannelCommand (ChannelStrip& strip, int id)
{
    if (id < firstChannelCommand || id > lastChannelCommand)
        return false;
    if (! strip.selected)
    {
        clearSelection();
        strip.setSelected (true);
        selectionAnchor = &strip;
    }
    auto call = [] (const std::function<void()>& fn)
    {
        if (fn != nullptr)
            fn();
    };
    switch (id)
    {
        case 9901:
            call (strip.hooks.onAddChannel);
            break;
        case 9902:
            call (strip.hooks.onDeleteChannel);
            break;
        case 9903:
            call (strip.hooks.onDuplicateChannel);
            break;
        case 9904:
            showCopyPartsDialog (strip);
            break;
        case 9905:
            pasteToSelection();
            break;
        default:
            resetChannelOrSelection (strip);
            break;
    }
    return true;
}

void StripSelection::showCopyPartsDialog (ChannelStrip& strip)
{
    auto chooser = std::make_shared<PresetParts::Chooser> (true, PresetParts::lastMask);
    auto* window = new juce::AlertWindow (tr ("Copy Channel"), {}, juce::MessageBoxIconType::NoIcon, &strip);
    window->addCustomComponent (chooser.get());
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Copy"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*window);
    const juce::Component::SafePointer<ChannelStrip> self (&strip);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([self, chooser] (int result)
                                                                        {
                                                                              auto* s = self.getComponent();
                                                                              if (result != 1 || s == nullptr)
                                                                                  return;
                                                                              const auto mask = chooser->resultMask();
                                                                              PresetParts::lastMask = mask; // also an empty choice: the next dialog opens with it
                                                                              if (mask != 0)
                                                                                  copyToClipboard (*s, mask); }),
                             true);
    DialogUtil::focusDefaultButton (*window);
}

void StripSelection::pasteFromClipboard (ChannelStrip& strip)
{
    if (clipboardHoldsChannel)
        StripClipboard::pasteChannel (strip);
}

void StripSelection::pasteToSelection()
{
    if (! clipboardHoldsChannel)
        return;
    const auto strips = selectedStrips;
    for (auto* s : strips)
        pasteFromClipboard (*s);
}

void StripSelection::resetChannelOrSelection (ChannelStrip& strip)
{
    const bool inSelection = std::find (selectedStrips.begin(), selectedStrips.end(), &strip) != selectedStrips.end();
    if (selectedStrips.size() < 2 || ! inSelection)
    {
        resetChannel (strip);
        return;
    }
    const auto strips = selectedStrips;
    for (auto* s : strips)
        resetChannel (*s);
}

void StripSelection::resetChannel (ChannelStrip& strip)
{
    ChannelSettings defaults;
    defaults.inputId = strip.channel().identity().type == ChannelStrip::Audio ? 1 : 17;
    if (strip.channel().identity().type == ChannelStrip::Master)
        defaults.outputId = defaultMasterOut;
    strip.document.applySettings (defaults);
    if (! strip.presets.presetFolder().getChildFile ("Default.plist").existsAsFile())
        strip.presetBox.setSelectedId (1, juce::dontSendNotification);
}

void StripSelection::copyToClipboard (ChannelStrip& strip, unsigned mask)
{
    juce::var doc;
    {
        const ScopedPluginCaptureMode full (true);
        doc = strip.channel().writeIdentity();
    }
    StripClipboard::channelClipboard = PresetParts::applyMask (doc, mask);
    StripClipboard::channelClipboardType = strip.channel().identity().type;
    clipboardHoldsChannel = true;
}
