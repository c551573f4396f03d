// The strip selection, spanned across strips or from the anchor, and the six
// channel commands that close most of a strip's context menus (add, delete,
// duplicate, copy, paste, reset).

#include "ui/strip/StripSelection.h"
#include "ui/strip/ChannelStrip.h"

#include "mixer/ChannelClipboard.h"
#include "mixer/ChannelDefaults.h"
#include "mixer/MixerModel.h"

#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelDocument.h"
#include "ui/strip/PresetPartsChooser.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripHost.h"

#include <algorithm>

// Strip selection is kept by the mixer model as channels, with one of them as anchor, and the
// functions here turn those channels into strips through the finder in the strip's place. A strip
// without a mixer falls back on its own selected flag, so its selection is itself or nothing.
// Spans and ranges both start from the strips laid out beside the given one, then write their
// result back to the model. Menu commands arrive by id, first make sure the clicked strip is
// selected, and then go to the owner's hooks or to the copy, paste and reset functions below.
juce::Component::SafePointer<ChannelStrip> StripSelection::iconDropTarget;

namespace
{
// Both ends are inclusive and must match the ids in addChannelMenuItems and the switch in
// performChannelCommand; an id outside them is left for the caller to handle.
constexpr int firstChannelCommand = 9901;
constexpr int lastChannelCommand = 9906;

/** The strips of the strip's mixer in the mixer's order that sit in the strip's parent and show
    (or are one of the two kept), each with its channel. */
std::vector<ChannelStrip*> visibleBeside (const ChannelStrip& strip, const ChannelStrip* keepA, const ChannelStrip* keepB)
{
    // The list stays empty without a mixer, a finder or a parent. Comparing parents keeps out
    // strips laid out elsewhere, whose x positions could not be compared with these.
    std::vector<ChannelStrip*> list;
    auto* mixer = strip.place.mixer;
    auto* parent = strip.getParentComponent();
    if (mixer == nullptr || strip.place.stripFor == nullptr || parent == nullptr)
        return list;
    for (const auto& c : mixer->all())
        if (auto* s = strip.place.stripFor (*c); s != nullptr && s->getParentComponent() == parent && (s->isVisible() || s == keepA || s == keepB))
            list.push_back (s);
    return list;
}
} // namespace

std::vector<ChannelStrip*> StripSelection::selectionOf (const MixerModel& mixer, const StripFinder& stripFor)
{
    std::vector<ChannelStrip*> strips;
    if (stripFor == nullptr)
        return strips;
    // The result follows the order of the selection's channels and can be shorter than the
    // selection, because a channel the finder has no strip for is skipped.
    for (auto* c : mixer.selection().channels())
        if (auto* s = stripFor (*c))
            strips.push_back (s);
    return strips;
}

std::vector<ChannelStrip*> StripSelection::selectionOf (const ChannelStrip& strip)
{
    if (strip.place.mixer != nullptr)
        return selectionOf (*strip.place.mixer, strip.place.stripFor);
    if (strip.selected)
        return { const_cast<ChannelStrip*> (&strip) };
    return {};
}

// Null has several causes: no mixer, no finder, no anchor set, or an anchor channel that has no
// strip.
ChannelStrip* StripSelection::anchorOf (const ChannelStrip& strip)
{
    auto* mixer = strip.place.mixer;
    if (mixer == nullptr || strip.place.stripFor == nullptr)
        return nullptr;
    auto* anchor = mixer->selection().anchor();
    return anchor != nullptr ? strip.place.stripFor (*anchor) : nullptr;
}

void StripSelection::setAnchor (ChannelStrip& strip)
{
    if (auto* mixer = strip.place.mixer)
        mixer->selection().setAnchor (strip.channelHolder);
}

void StripSelection::clearAnchor (const ChannelStrip& strip)
{
    if (auto* mixer = strip.place.mixer)
        mixer->selection().clearAnchor();
}

void StripSelection::clearSelection (MixerModel& mixer)
{
    mixer.selection().clear();
}

void StripSelection::clearSelection (ChannelStrip& strip)
{
    if (auto* mixer = strip.place.mixer)
        clearSelection (*mixer);
    else
        strip.setSelected (false);
}

void StripSelection::selectStripsInSpan (ChannelStrip& strip, int x1, int x2)
{
    auto* mixer = strip.place.mixer;
    if (mixer == nullptr || strip.getParentComponent() == nullptr)
        return;
    clearSelection (*mixer);
    // The anchor must be empty before the loop, since the loop gives it only to a strip found
    // while none is set.
    mixer->selection().clearAnchor();
    const int lo = std::min (x1, x2), hi = std::max (x1, x2);
    // x1 and x2 are in the parent's coordinates and may come in either order. A strip from 100 to
    // 180 is hit by a span of 50 to 100, but not by 180 to 200, as its right edge is exclusive.
    // The walk is in mixer order, so the anchor need not go to the strip nearest x1.
    for (auto* s : visibleBeside (strip, nullptr, nullptr))
        if (s->getX() <= hi && lo < s->getRight())
        {
            s->setSelected (true);
            if (mixer->selection().anchor() == nullptr)
                setAnchor (*s);
        }
}

void StripSelection::selectRangeTo (ChannelStrip& from, ChannelStrip& other)
{
    auto* mixer = from.place.mixer;
    if (mixer == nullptr || from.getParentComponent() == nullptr || other.getParentComponent() != from.getParentComponent())
        return;
    // Both ends are kept even when hidden, so that the range passed on still contains them.
    auto list = visibleBeside (from, &from, &other);
    // The range follows what is seen from left to right, which can differ from the mixer's order;
    // strips at the same x keep the mixer's order.
    std::stable_sort (list.begin(), list.end(), [] (const ChannelStrip* a, const ChannelStrip* b)
                      { return a->getX() < b->getX(); });
    std::vector<std::shared_ptr<Channel>> order;
    for (auto* s : list)
        order.push_back (s->channelHolder);
    mixer->selection().addRange (order, from.channel(), other.channel());
}

void StripSelection::addChannelMenuItems (juce::PopupMenu& menu)
{
    menu.addSeparator();
    menu.addItem (9901, tr ("Add Channel"));
    menu.addItem (9902, tr ("Delete Channel"));
    menu.addItem (9903, tr ("Duplicate Channel"));
    menu.addItem (9904, tr ("Copy Channel"));
    menu.addItem (9905, tr ("Paste Channel"), ChannelClipboard::clipboardHoldsChannel);
    menu.addSeparator();
    menu.addItem (9906, tr ("Reset Channel"));
}

bool StripSelection::performChannelCommand (ChannelStrip& strip, int id)
{
    if (id < firstChannelCommand || id > lastChannelCommand)
        return false;
    // A command on an unselected strip replaces the selection with that strip, and this stays so
    // even if the copy dialog is then cancelled. On a selected strip the selection is left alone,
    // so paste and reset reach the others too.
    if (! strip.selected)
    {
        clearSelection (strip);
        strip.setSelected (true);
        setAnchor (strip);
    }
    // A hook may be unset, and calling an empty std::function would throw.
    auto call = [] (const std::function<void()>& fn)
    {
        if (fn != nullptr)
            fn();
    };
    switch (id)
    {
        case 9901:
            call (strip.ownerHooks().onAddChannel);
            break;
        case 9902:
            call (strip.ownerHooks().onDeleteChannel);
            break;
        case 9903:
            call (strip.ownerHooks().onDuplicateChannel);
            break;
        case 9904:
            showCopyPartsDialog (strip);
            break;
        case 9905:
            pasteToSelection (selectionOf (strip));
            break;
        // Only 9906 gets here, because the range test above has turned away ids outside the six.
        default:
            resetChannelOrSelection (strip);
            break;
    }
    return true;
}

void StripSelection::showCopyPartsDialog (ChannelStrip& strip)
{
    // The window does not own a custom component, so the callback's copy of this pointer keeps the
    // chooser alive until the dialog has ended. The window itself is deleted on dismissal, through
    // the last argument of enterModalState.
    auto chooser = std::make_shared<PresetParts::Chooser> (true, PresetParts::lastMask);
    auto* window = new juce::AlertWindow (tr ("Copy Channel"), {}, juce::MessageBoxIconType::NoIcon, &strip);
    window->addCustomComponent (chooser.get());
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Copy"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*window);
    // The strip can be deleted while the dialog is open; the pointer then reads null and nothing
    // is copied.
    const juce::Component::SafePointer<ChannelStrip> self (&strip);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([self, chooser] (int result)
                                                                        {
                                                                              auto* s = self.getComponent();
                                                                              if (result != 1 || s == nullptr)
                                                                                  return;
                                                                              const auto mask = chooser->resultMask();
                                                                              PresetParts::lastMask = mask; // also an empty choice: the next dialog opens with it
                                                                              // An empty choice leaves the clipboard as it was.
                                                                              if (mask != 0)
                                                                                  copyToClipboard (*s, mask); }),
                             true);
    DialogUtil::focusDefaultButton (*window);
}

void StripSelection::pasteFromClipboard (ChannelStrip& strip)
{
    if (ChannelClipboard::clipboardHoldsChannel)
        StripClipboard::pasteChannel (strip);
}

void StripSelection::pasteToSelection (const std::vector<ChannelStrip*>& strips)
{
    if (! ChannelClipboard::clipboardHoldsChannel)
        return;
    for (auto* s : strips)
        pasteFromClipboard (*s);
}

void StripSelection::resetChannelOrSelection (ChannelStrip& strip)
{
    const auto strips = selectionOf (strip);
    // With A, B and C selected, a reset on B resets all three, while a reset on an unselected D
    // resets D alone.
    const bool inSelection = std::find (strips.begin(), strips.end(), &strip) != strips.end();
    if (strips.size() < 2 || ! inSelection)
    {
        resetChannel (strip);
        return;
    }
    for (auto* s : strips)
        resetChannel (*s);
}

void StripSelection::resetChannel (ChannelStrip& strip)
{
    // The defaults are looked up by the strip's own channel type, so a mixed selection resets each
    // strip to those of its type.
    strip.resetToDefaults (ChannelDefaults::channelResetSettings (strip.channel().identity().type));
}

void StripSelection::copyToClipboard (ChannelStrip& strip, unsigned mask)
{
    // The document is declared outside the block so that the capture mode covers only the writing
    // and has ended before the clipboard is touched. The channel is written whole first, and the
    // mask then picks the chosen parts from that document.
    juce::var doc;
    {
        const ScopedPluginCaptureMode full (true);
        doc = strip.channel().writeIdentity();
    }
    ChannelClipboard::copyChannel (PresetParts::applyMask (doc, mask), strip.channel().identity().type);
}
