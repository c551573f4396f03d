// StripRoutingMenus: the strip's routing menus, all opened through the
// routing picker: outputs (up to eight, toggled), inputs (a main input plus
// extra inputs and application entries), captured applications ("APP") and
// send targets; the Output Router submenus; the rename menu and dialog of
// ports and buses; the send slot menu; the mono/stereo switch of the input.
//
// Every callback holds a context with a weak reference to these menus (the
// strip's part, gone with the strip) and a weak pointer to its picker, and
// does nothing once the strip is gone. A choice
// changes the strip's settings at once; the engine takes them on the next
// sync tick. Message thread.

#include "ui/strip/StripRoutingMenus.h"
#include "mixer/ChannelRouting.h"
#include "mixer/IoNames.h"
#include "mixer/RouteNameSource.h"
#include "mixer/RouteNames.h"
#include "platform/A11y.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/Mods.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/OutputPickerHolder.h"
#include "ui/strip/RoutingListModel.h"
#include "ui/strip/StripHost.h"

#include <algorithm>
#include <set>

namespace
{
using namespace RouteIds;
using Entry = OutputPickerHolder::Entry;

// Shared by a picker's callbacks. The picker stores callbacks that hold this context, so a shared
// pointer back to the picker would form a ring that keeps both alive for good; hence the weak
// pointer.
struct PickerContext
{
    juce::WeakReference<StripRoutingMenus> menus;
    std::weak_ptr<OutputPickerHolder> picker;
};

/** A picker made for a strip's menus, before it opens: its context, and a refresh that renews
    its entries and ticks from the menus while both live. */
struct StripPicker
{
    // Copied into the callbacks that the show methods set on the picker, so it lives as long as
    // the last of them, which may be a call still waiting in the message queue.
    std::shared_ptr<PickerContext> ctx;
    std::shared_ptr<OutputPickerHolder> picker;
    // May be called late, after the picker has closed or the strip has gone; it then does nothing.
    std::function<void()> refresh;
};

/** A picker showing entriesOf (menus) with ticksOf (menus) ticked, at least minWidth wide. */
StripPicker makeStripPicker (StripRoutingMenus& menus, std::function<std::vector<Entry> (StripRoutingMenus&)> entriesOf,
                             std::function<std::vector<int> (StripRoutingMenus&)> ticksOf, int minWidth)
{
    // The context and the picker have to exist before the refresh is made, because the refresh
    // copies the context pointer. The refresh starts empty and is set below.
    StripPicker made { std::make_shared<PickerContext>(), std::make_shared<OutputPickerHolder>(), {} };
    made.ctx->menus = &menus;
    made.ctx->picker = made.picker;
    made.refresh = [ctx = made.ctx, entriesOf, ticksOf]
    {
        // The lock holds the picker for the whole call, so it can't be destroyed while its entries
        // are being replaced.
        auto p = ctx->picker.lock();
        if (p != nullptr && ctx->menus != nullptr)
            p->setEntries (entriesOf (*ctx->menus), ticksOf (*ctx->menus));
    };
    // The first fill goes straight into the fields before the launch; later ones go through
    // setEntries. Both use the same two functions, so a reopened and a refreshed picker show the
    // same rows.
    made.picker->entries = entriesOf (menus);
    made.picker->selectedIds = ticksOf (menus);
    made.picker->minWidth = minWidth;
    return made;
}

// Reads the keyboard as it is at the call and not as it was at the last mouse or key event.
bool optionHeld()
{
    return Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime());
}

/** A chooser's list as picker entries (headings marked, never shown). */
std::vector<Entry> listEntries (const RoutingListModel& list)
{
    // Headings and separators are kept with their ids, so code that goes through the entries has
    // to test those flags before it treats an id as a choice, as sendMenuItems does.
    std::vector<Entry> entries;
    for (const auto& i : list.items)
        entries.push_back ({ i.text, i.id, i.enabled, i.separator, i.heading });
    return entries;
}

// The key ranks kinds of entry, not single ids. Many entries share a rank, and the stable sort
// leaves those in the order of the chooser's list; a plain sort could shuffle them at each
// refresh.
template <typename Key>
void sortEntries (std::vector<Entry>& entries, Key key)
{
    std::stable_sort (entries.begin(), entries.end(), [&key] (const Entry& a, const Entry& b)
                      { return key (a.id) < key (b.id); });
}

//--------------------------------------------------------------------------------------------------
// Output kinds.
using OutKind = ChannelRouting::OutputKind;

// The one place where the output helpers below get an id's kind, so sorting, grouping and renaming
// agree on it.
OutKind outKind (int id)
{
    return ChannelRouting::outputKind (id);
}

// Rank of an output in the menu: none first, then groups and buses, which both fall to the default
// of 1 and so stay in their list order, then pairs, monos, the room and the sinks.
int outSortKey (int id)
{
    switch (outKind (id))
    {
        case OutKind::none:
            return 0;
        case OutKind::pair:
            return 2;
        case OutKind::mono:
            return 3;
        case OutKind::room:
            return 4;
        case OutKind::sink:
            return 5;
        default:
            return 1;
    }
}

// The result is an index into the groupNames set in showOutputMenu (Group, Hardware, Bus,
// Internal, Output Router), so the numbers and that list must change together. -1 belongs to no
// group, as for the "none" output.
int outGroup (int id)
{
    switch (outKind (id))
    {
        case OutKind::group:
            return 0;
        case OutKind::pair:
        case OutKind::mono:
            return 1;
        case OutKind::bus:
            return 2;
        case OutKind::room:
            return 3;
        case OutKind::sink:
            return 4;
        default:
            return -1;
    }
}

// Tells pairs from monos, which outGroup puts under the same number. The order matches outSortKey,
// where pairs come before monos.
int outSection (int id)
{
    const auto k = outKind (id);
    return k == OutKind::pair ? 1 : k == OutKind::mono ? 2
                                                       : 0;
}

// Sinks count as renamable here although renameKeyOf has no key for them: the picker's onRename
// hands a sink to the host before it looks for a key.
bool outRenamable (int id)
{
    const auto k = outKind (id);
    return k == OutKind::group || k == OutKind::bus || k == OutKind::pair || k == OutKind::mono || k == OutKind::sink;
}

//--------------------------------------------------------------------------------------------------
// Input kinds.
int inSortKey (int id)
{
    // The tests run from the most specific kind down, and the first that fits decides. An id that
    // fits none gets 0 and is sorted to the top, above the monos.
    if (inMonoOf (id) > 0)
        return 1;
    if (inPairOf (id) > 0)
        return 2;
    if (inBusOf (id) > 0 || auxOf (id) > 0)
        return 3;
    if (id == pads || id == media)
        return 4;
    // Compares the top four bits, so ids from 0x50000000 to 0x5FFFFFFF match: 0x50000012 shifted
    // by 28 gives 5. The unsigned cast keeps a negative id from shifting in its sign.
    if (((unsigned) id >> 28) == 5u)
        return 5;
    return 0;
}

// An index into the groupNames set in showInputMenu (Hardware, Bus, Application, Internal); keep
// both in step. Aux channels share the Bus group, and -1 means no group.
int inGroup (int id)
{
    if (inMonoOf (id) > 0 || inPairOf (id) > 0)
        return 0;
    if (inBusOf (id) > 0 || auxOf (id) > 0)
        return 1;
    if (isApp (id))
        return 2;
    if (id == pads || id == media || isRoom (id))
        return 3;
    return -1;
}

// Must accept the same ids as the input half of renameKeyOf, or the picker would offer a rename
// that finds no key. An Aux entry sits in the Bus group but has no name of its own to change here.
bool inRenamable (int id)
{
    return inMonoOf (id) > 0 || inPairOf (id) > 0 || inBusOf (id) > 0;
}

/** The store key of a renamable routing id; false for the others. */
bool renameKeyOf (bool output, int id, IoNames::Kind& kind, int& n)
{
    // Writes kind and n just when the number is valid. Callers leave kind uninitialised, so they
    // may read it after a true result and not after a false one.
    auto take = [&] (IoNames::Kind k, int number)
    {
        if (number <= 0)
            return false;
        kind = k;
        n = number;
        return true;
    };
    // The || chain stops at the first match, so at most one key is written. Inputs and outputs
    // both map a bus to IoNames::Bus: a bus renamed from the input menu has the new name in the
    // output menu too.
    if (! output)
        return take (IoNames::InMono, inMonoOf (id)) || take (IoNames::InPair, inPairOf (id)) || take (IoNames::Bus, inBusOf (id));
    return take (IoNames::Group, outGroupOf (id)) || take (IoNames::OutMono, outMonoOf (id))
           || take (IoNames::OutPair, outPairOf (id)) || take (IoNames::Bus, outBusOf (id));
}

// Send boxes number their targets in their own way, so their ids need their own decoding. The keys
// are the shared ones: renaming a send's bus or device pair renames it in the routing menus as
// well. On false, kind and n are left untouched.
bool sendRenameKey (int id, IoNames::Kind& kind, int& n)
{
    if (const int b = sendBusOf (id); b > 0)
    {
        kind = IoNames::Bus;
        n = b;
        return true;
    }
    if (const int p = sendPairOf (id); p > 0)
    {
        kind = IoNames::OutPair;
        n = p;
        return true;
    }
    return false;
}

// An empty stored name means that the default is in use, so the item quotes the default then: with
// "Drums" stored it reads Rename "Drums", without it the default name stands there.
juce::String renameItemText (IoNames::Kind kind, int n)
{
    const auto current = IoNames::get (kind, n);
    const auto shown = current.isNotEmpty() ? current : IoNames::defaultName (kind, n);
    return tr ("Rename \"") + shown + "\"";
}

// Call this right where a menu is opened, since it also announces the menu to the look and feel.
// The two equal corners give an empty rectangle, which withSize turns into a target of one pixel.
juce::PopupMenu::Options menuOptionsAtMouse()
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    return juce::PopupMenu::Options()
        .withTargetScreenArea (juce::Rectangle<int> (StripView::elementMenuPoint(), StripView::elementMenuPoint()).withSize (1, 1))
        .withStandardItemHeight (30);
}
} // namespace

//==================================================================================================
void StripRoutingMenus::launch (const std::shared_ptr<OutputPickerHolder>& picker, juce::Rectangle<int> screenArea)
{
    // The four routing pickers all open through here, so this is the one that was opened last,
    // whichever menu it belongs to.
    lastPicker = picker;
    picker->launch (screenArea);
}

//==================================================================================================
// Outputs.

std::vector<int> StripRoutingMenus::routedOutputIds() const
{
    return ChannelRouting::routedOutputIds (channel);
}

// Reads the output chooser's list as it stands, at the opening and at each refresh. A change to
// the routing therefore has to rebuild the lists before the picker is refreshed, or the picker
// would show old rows.
StripRoutingMenus::PickerEntries StripRoutingMenus::outputMenuItems()
{
    auto entries = listEntries (output.listedOutputs());
    sortEntries (entries, outSortKey);
    return entries;
}

// A false result means that the routing rules left the channel as it was, so there is nothing to
// rebuild or repaint.
void StripRoutingMenus::toggleOutput (int id)
{
    if (! ChannelRouting::toggleOutput (channel, id, ChannelRouting::liveMasters (place.mixer, channel)))
        return;
    // The toggle worked on the model and may have changed the main output, so the box is given the
    // model's output anew. The -1 keeps the current input.
    lists.refreshRoutingChoices (-1, channel.settings().outputId, false);
    host.repaintStrip();
}

void StripRoutingMenus::showRoutingOf (const std::vector<Channel*>& changed)
{
    // The linked channels' routing changed in their models; their strips rebuild their lists
    // over it, as a click on their own pickers does.
    if (place.stripFor == nullptr)
        return;
    // A channel may have no strip at the moment and is then passed over. This strip's own channel
    // is skipped too, because toggleOutput has already rebuilt its lists.
    for (auto* c : changed)
        if (auto* s = place.stripFor (*c); s != nullptr && &s->channel() != &channel)
        {
            s->refreshRoutingChoices (-1, c->settings().outputId, false);
            s->repaint();
        }
}

void StripRoutingMenus::applyRouterSinkUse (int sinkId, bool use)
{
    const auto ids = routedOutputIds();
    // toggleOutput flips the state, so it may run just when the present state differs from the
    // wanted one. With use true and the sink already routed, true != true is false and the route
    // stays; a bare toggle would remove it.
    if ((std::find (ids.begin(), ids.end(), sinkId) != ids.end()) != use)
        toggleOutput (sinkId);
    // Runs even if this channel was already in the wanted state, since the linked channels may
    // still differ from it.
    if (place.mixer != nullptr)
        showRoutingOf (ChannelRouting::spreadSinkUse (*place.mixer, channel, sinkId, use));
    host.refreshSourceLists();
}

// The callbacks are set before the launch at the end, and the first rows come from
// makeStripPicker. Callbacks that need the menus get them from the context at the time they run,
// not from this call.
bool StripRoutingMenus::showOutputMenu()
{
    const auto made = makeStripPicker (
        *this, [] (StripRoutingMenus& m)
        { return m.outputMenuItems(); },
        [] (StripRoutingMenus& m)
        { return m.routedOutputIds(); },
        std::max (190, output.outputChooserWidth()));
    const auto& ctx = made.ctx;
    const auto& picker = made.picker;
    const auto& refresh = made.refresh;
    picker->sectionOf = outSection;
    // A Master's picker gets sections but no groups.
    if (channel.identity().type != ChannelStrip::Master)
    {
        picker->groupOf = outGroup;
        picker->groupNames = { tr ("Group"), tr ("Hardware"), tr ("Bus"), tr ("Internal"), tr ("Output Router") };
    }
    picker->canRename = [ctx] (int id)
    { return ctx->menus != nullptr && outRenamable (id); };
    picker->displayName = [] (int id)
    { return outputDisplayName (id); };
    picker->onRefresh = refresh;
    // This channel toggles first, and the spread to the linked channels then runs with its new
    // state in the model. The closing refresh comes last so that the ticks show the result of all
    // of it.
    picker->onChoose = [ctx, refresh] (int id)
    {
        auto* m = ctx->menus.get();
        if (m == nullptr)
            return;
        m->toggleOutput (id);
        if (m->place.mixer != nullptr)
            m->showRoutingOf (ChannelRouting::spreadOutputClick (*m->place.mixer, m->channel, id));
        m->host.refreshSourceLists();
        // The click may have removed the group or been refused, so the routed ids are read again.
        // A click on a group that was ticked takes it off, its id is no longer found and no group
        // is created.
        if (const int g = outGroupOf (id); g > 0 && m->hooks.onCreateGroup)
        {
            const auto ids = m->routedOutputIds();
            if (std::find (ids.begin(), ids.end(), id) != ids.end())
                m->hooks.onCreateGroup (g);
        }
        // Goes through the context and not through m, so it holds even if the hook above ended the
        // strip.
        refresh();
    };
    picker->onRename = [ctx] (int id, std::function<void()> done)
    {
        auto* m = ctx->menus.get();
        if (m == nullptr)
            return;
        // A sink has no key in the IoNames store, so the host's own editor takes the rename, along
        // with the callback that is to run when it is done.
        if (const int k = sinkOf (id); k > 0)
        {
            if (auto& host = StripHost::current(); host.hasRouterSinks())
                host.routerSinkEditHook (k, std::move (done));
            return;
        }
        m->showRenameForPickerId (true, id, std::move (done));
    };
    picker->hasSubmenu = [] (int id)
    { return sinkOf (id) > 0 && StripHost::current().hasRouterSinks(); };
    // Built anew each time it is asked for, so the flag passed to the host tells whether this
    // channel feeds the sink now. A null result means that there is no submenu.
    picker->buildSubmenu = [ctx] (int id) -> std::unique_ptr<juce::PopupMenu>
    {
        auto* m = ctx->menus.get();
        auto& host = StripHost::current();
        if (m == nullptr || sinkOf (id) == 0 || ! host.hasRouterSinks())
            return nullptr;
        const auto ids = m->routedOutputIds();
        const int used = std::find (ids.begin(), ids.end(), id) != ids.end() ? 1 : 0;
        return std::make_unique<juce::PopupMenu> (host.routerSinkMenuHook (sinkOf (id), used));
    };
    picker->onSubmenuResult = [ctx, refresh] (int result, std::function<void()> reopen)
    {
        // The offset from firstSubmenuId packs two numbers, the sink in the thousands and the
        // action below them. An offset of 2005 gives k = 2 and a = 5, so an action must stay below
        // 1000.
        const int k = (result - OutputPickerHolder::firstSubmenuId) / 1000;
        const int a = (result - OutputPickerHolder::firstSubmenuId) % 1000;
        auto* m = ctx->menus.get();
        // Results outside sinks 1 to 8 change nothing and just bring the picker back. A result of
        // 0, which JUCE gives for a dismissed menu, is caught here as well.
        if (m == nullptr || result < 3001000 || k > 8)
        {
            reopen();
            return;
        }
        // The routing id of sink k, 9451 to 9458 for sinks 1 to 8. It is what routedOutputIds is
        // searched for and what toggleOutput takes.
        const int sinkId = 9450 + k;
        // Action 5 toggles this channel's use of the sink. It needs nothing from the host, so it
        // is done here: the wanted use is true just when the sink isn't among the routed ids.
        if (a == 5)
        {
            const auto ids = m->routedOutputIds();
            m->applyRouterSinkUse (sinkId, std::find (ids.begin(), ids.end(), sinkId) == ids.end());
            refresh();
            reopen();
            return;
        }
        auto& host = StripHost::current();
        if (! host.hasRouterSinks())
        {
            reopen();
            return;
        }
        // The host may finish later, after a dialog for example, so the callback asks the context
        // for the menus again instead of keeping m. The picker is reopened in either case.
        host.routerSinkActionHook (k, a,
                                   [ctx, refresh, reopen, k, a, sinkId]
                                   {
                                       if (auto* m = ctx->menus.get())
                                       {
                                           // After an action of 100 or more the channel is routed
                                           // to the sink, provided the sink has a name by then; an
                                           // action that left it unnamed routes nothing. Action 1
                                           // takes the channel off the sink. Others just renew the
                                           // rows.
                                           if (a >= 100 && RouteNameSource::current().routerSinkNameHook (k).isNotEmpty())
                                               m->applyRouterSinkUse (sinkId, true);
                                           else if (a == 1)
                                               m->applyRouterSinkUse (sinkId, false);
                                           refresh();
                                       }
                                       reopen();
                                   });
    };
    launch (picker, output.outputChooserScreenArea());
    return true;
}

//==================================================================================================
// Inputs.

StripRoutingMenus::PickerEntries StripRoutingMenus::inputMenuItems()
{
    // As for the outputs, the rows follow the chooser's list as last built, here sorted by
    // inSortKey.
    auto entries = listEntries (input.listedInputs());
    sortEntries (entries, inSortKey);
    return entries;
}

std::vector<int> StripRoutingMenus::inputIds() const
{
    return ChannelRouting::inputIds (channel);
}

// Sets the main input silently: the box's listeners don't run, so the extras survive and the
// caller has to refresh the lists and the strip itself.
void StripRoutingMenus::setMainInput (int id)
{
    // An id that the list doesn't hold, such as an application not offered yet, is first brought
    // in by a rebuild around it; the -1 keeps the output.
    if (! input.listsInput (id))
        lists.refreshRoutingChoices (id, -1, false);
    input.takeInput (id, juce::dontSendNotification);
}

// A click toggles one source. The first source becomes the main input, later ones fill free extra
// slots, and removing the main input moves an extra up. A free slot is 0 in extraInputIds and -1
// in extraAppHashes.
void StripRoutingMenus::chooseInput (int id)
{
    using namespace RouteIds;
    // Each change of the extras goes to the model at once: the lists refreshed on the way read
    // them there.
    const auto setApp = [this] (auto it, int value)
    {
        // The edit works on the IoExtras it is handed, so the iterator into the settings is turned
        // into an index that fits both arrays.
        const auto i = (size_t) (it - channel.settings().extraAppHashes.begin());
        channel.editIoExtras ([i, value] (ChannelModel::IoExtras& x)
                              { x.extraAppHashes[i] = value; });
    };
    const auto setIn = [this] (auto it, int value)
    {
        const auto i = (size_t) (it - channel.settings().extraInputIds.begin());
        channel.editIoExtras ([i, value] (ChannelModel::IoExtras& x)
                              { x.extraInputIds[i] = value; });
    };
    const auto& apps = channel.settings().extraAppHashes;
    const auto& ins = channel.settings().extraInputIds;
    if (isApp (id))
    {
        // Extras hold an application's bare code while the main input holds appBase plus the code,
        // so both are brought to codes before they are compared. A main input that is no
        // application gives -1.
        const int c = id - appBase;
        const int main = input.shownInput();
        const int mainApp = isApp (main) ? main - appBase : -1;
        // The value of an empty slot differs between the two arrays, so the caller passes it: -1
        // for applications, 0 for inputs.
        auto firstUsed = [] (auto& slots, auto unused)
        { return std::find_if (slots.begin(), slots.end(), [unused] (int v)
                               { return v != unused; }); };
        // The main application was clicked again, which removes it. The first extra application
        // takes its place, failing that the first extra input, and failing that there is no input.
        if (c == mainApp)
        {
            if (auto it = firstUsed (apps, -1); it != apps.end())
            {
                // The slot is read before it is freed; the other way round, -1 would be made the
                // main input.
                setMainInput (appEntryToInput (*it));
                setApp (it, -1);
            }
            else if (auto in = firstUsed (ins, 0); in != ins.end())
            {
                setMainInput (*in);
                setIn (in, 0);
            }
            else
            {
                setMainInput (noInput);
            }
        }
        else if (auto it = std::find (apps.begin(), apps.end(), c); it != apps.end())
        {
            setApp (it, -1);
        }
        else if (mainApp < 0 && (main == noInput || main <= 0))
        {
            setMainInput (id);
        }
        else if (auto free = std::find (apps.begin(), apps.end(), -1); free != apps.end())
        {
            // Takes the first free slot, which may be a gap left by an earlier removal. With all
            // slots in use the click changes nothing.
            setApp (free, c);
        }
        lists.refreshExtraApps();
        host.refreshSourceLists();
        host.repaintStrip();
        return;
    }

    const int main = input.shownInput();
    // With other channels selected too, a click chooses one main input for the selection instead
    // of toggling, so the extra inputs are emptied first and a click on the main input doesn't
    // remove it.
    if (host.selectedWithOthers())
    {
        channel.editIoExtras ([] (ChannelModel::IoExtras& x)
                              { x.extraInputIds.fill (0); });
        if (id == main)
        {
            // The box already shows this input, so there is no change for it to report and the
            // routing is applied to the selection directly.
            routing.applyRoutingToSelection (0, 0, optionHeld());
            lists.refreshExtraApps();
            host.repaintStrip();
        }
        else
        {
            if (! input.listsInput (id))
                lists.refreshRoutingChoices (id, -1, false);
            // Notifies, unlike setMainInput, so the box's listeners have run by the time the extra
            // applications are refreshed.
            input.takeInput (id, juce::sendNotificationSync);
            lists.refreshExtraApps();
        }
        return;
    }

    if (id == noInput)
    {
        // The extras go first; choosing no input means silence from all sources, not the move of
        // an extra to the main place.
        channel.clearExtraInputs();
        setMainInput (noInput);
    }
    else if (id == main)
    {
        // Here extra inputs are tried before applications, the reverse of the application case
        // above. Main A with extras B and C becomes main B with the slots 0 and C: the gap stays
        // and is filled by the next input added.
        if (auto in = std::find_if (ins.begin(), ins.end(), [] (int v)
                                    { return v != 0; });
            in != ins.end())
        {
            setMainInput (*in);
            setIn (in, 0);
        }
        else if (auto it = std::find_if (apps.begin(), apps.end(), [] (int v)
                                         { return v != -1; });
                 it != apps.end())
        {
            setMainInput (appEntryToInput (*it));
            setApp (it, -1);
        }
        else
        {
            setMainInput (noInput);
        }
    }
    else if (auto it = std::find (ins.begin(), ins.end(), id); it != ins.end())
    {
        setIn (it, 0);
    }
    else if (main == noInput || main <= 0)
    {
        setMainInput (id);
    }
    else if (auto free = std::find (ins.begin(), ins.end(), 0); free != ins.end())
    {
        // The first 0 is the first free slot. If there is none, the input isn't added.
        setIn (free, id);
    }
    lists.refreshExtraApps();
    host.refreshSourceLists();
    host.repaintStrip();
}

// Takes a code as the extras store it, such as padsCode. Unlike chooseInput, removing the main
// input here leaves the strip without one and moves no extra up.
void StripRoutingMenus::setAppInput (int entry)
{
    // The main input is compared by routing id and the extras by code, so both forms of the same
    // source are needed below.
    const int r = appEntryToInput (entry);
    const int main = input.shownInput();
    const auto& apps = channel.settings().extraAppHashes;
    const auto setApp = [this, &apps] (auto it, int value)
    {
        const auto i = (size_t) (it - apps.begin());
        channel.editIoExtras ([i, value] (ChannelModel::IoExtras& x)
                              { x.extraAppHashes[i] = value; });
    };
    if (r == main)
        setMainInput (noInput);
    else if (auto it = std::find (apps.begin(), apps.end(), entry); it != apps.end())
        setApp (it, -1);
    else if (main == noInput || main <= 0)
        setMainInput (r);
    else if (auto free = std::find (apps.begin(), apps.end(), -1); free != apps.end())
        setApp (free, entry);
    lists.refreshExtraApps();
    host.refreshSourceLists();
    host.repaintStrip();
}

void StripRoutingMenus::toggleInputStereo()
{
    const int main = input.shownInput();
    // An application has no mono and pair ids to switch between; its width is a flag of the
    // channel.
    if (isApp (main))
    {
        channel.setAppMono (! channel.settings().appMono);
        host.repaintStrip();
        return;
    }
    int target = 0;
    // Integer division finds the pair that holds the mono: 3 and 4 both give pair 2. Back from
    // pair 2 comes mono 2 * 2 - 1 = 3, so a strip that started on mono 4 ends on mono 3.
    if (const int n = inMonoOf (main); n > 0)
        target = inPairId ((n + 1) / 2);
    else if (const int p = inPairOf (main); p > 0)
        target = inMonoId (2 * p - 1);
    // The target stays 0 for a bus, an Aux or no input, and an input the list doesn't offer is
    // refused too; the strip then keeps what it has.
    if (target > 0 && input.listsInput (target))
        input.takeInput (target, juce::sendNotificationSync);
}

void StripRoutingMenus::inputBoxChanged (bool option)
{
    host.repaintStrip();
    const int id = input.shownInput();
    // The mono flag is for applications, so it is cleared once the main input is something else
    // and can't carry over to a later application.
    if (channel.settings().appMono && ! isApp (id))
    {
        channel.setAppMono (false);
    }
    channel.editIoExtras ([id] (ChannelModel::IoExtras& x)
                          {
                      // Clears the ordinary applications and keeps Sample Pads and Media unless
                      // they have just become the main input, which would be the same source
                      // twice. With main set to pads, the slots padsCode, mediaCode and one
                      // application become -1, mediaCode and -1.
                      for (auto& e : x.extraAppHashes)
                          if ((e != padsCode && e != mediaCode) || (e == padsCode && id == pads) || (e == mediaCode && id == media))
                              e = -1; });
    lists.refreshExtraApps();
    // Applied to the selection from the message loop, once the change of the box is over. The
    // strip may be gone by then, hence the weak reference, and the option key may be up, hence the
    // state taken at the change.
    juce::MessageManager::callAsync ([self = juce::WeakReference<StripRoutingMenus> (this), option]
                                     {
                                         if (auto* m = self.get())
                                         {
                                             m->routing.applyRoutingToSelection (0, 0, option);
                                             m->host.refreshSourceLists();
                                         } });
}

bool StripRoutingMenus::showInputMenu()
{
    const auto made = makeStripPicker (
        *this, [] (StripRoutingMenus& m)
        { return m.inputMenuItems(); },
        [] (StripRoutingMenus& m)
        { return m.inputIds(); },
        std::max (190, input.inputChooserWidth()));
    const auto& ctx = made.ctx;
    const auto& picker = made.picker;
    const auto& refresh = made.refresh;
    picker->groupOf = inGroup;
    picker->groupNames = { tr ("Hardware"), tr ("Bus"), tr ("Application"), tr ("Internal") };
    // Monos come before pairs here, as in inSortKey; the output menu has them the other way round.
    picker->sectionOf = [] (int id)
    { return inMonoOf (id) > 0 ? 1 : inPairOf (id) > 0 ? 2
                                                       : 0; };
    picker->canRename = [ctx] (int id)
    { return ctx->menus != nullptr && inRenamable (id); };
    picker->displayName = [] (int id)
    { return inputDisplayName (id); };
    picker->onRename = [ctx] (int id, std::function<void()> done)
    {
        if (auto* m = ctx->menus.get())
            m->showRenameForPickerId (false, id, std::move (done));
    };
    picker->onRefresh = refresh;
    picker->onChoose = [ctx, refresh] (int id)
    {
        auto* m = ctx->menus.get();
        if (m == nullptr)
            return;
        // Pads and media are kept among the application extras by code, so they go to setAppInput.
        // chooseInput would store them as ordinary extra inputs.
        if (id == pads || id == media)
        {
            m->setAppInput (id == pads ? padsCode : mediaCode);
            refresh();
            return;
        }
        m->chooseInput (id);
        refresh();
        // A choice may have posted work of its own, as inputBoxChanged does for the selection.
        // This second refresh runs after the messages queued before it and picks up what they
        // changed.
        juce::MessageManager::callAsync (refresh);
    };
    launch (picker, input.inputChooserScreenArea());
    return true;
}

//==================================================================================================
// Captured applications.

StripRoutingMenus::PickerEntries StripRoutingMenus::appCaptureMenuItems() const
{
    const int main = input.shownInput();
    const int mainApp = isApp (main) ? main - appBase : -1;
    // Counts the taken slots, pads and media included. From seven on, sources not yet chosen are
    // greyed out, while extras stay enabled so that they can be taken off.
    int used = 0;
    const auto& apps = channel.settings().extraAppHashes;
    for (auto e : apps)
        if (e != -1)
            ++used;
    auto isExtra = [&apps] (int code)
    { return std::find (apps.begin(), apps.end(), code) != apps.end(); };

    std::vector<int> codes;
    // An application that has quit still gets a row while it is the main input or an extra;
    // without it the user could neither see nor untick it.
    for (const auto& [code, record] : AppRegistry::records())
        if (record.running || code == mainApp || isExtra (code))
            codes.push_back (code);
    // Sorted by name without regard to case. The codes come from the same registry, so at() finds
    // each of them.
    std::stable_sort (codes.begin(), codes.end(),
                      [] (int a, int b)
                      {
                          const auto& r = AppRegistry::records();
                          return r.at (a).displayName.compareIgnoreCase (r.at (b).displayName) < 0;
                      });

    std::vector<Entry> entries;
    if (channel.identity().type == ChannelStrip::Audio)
    {
        entries.push_back ({ juce::String ("Sample Pads") + (main == pads ? tr ("  (main)") : juce::String()), padsCode,
                             main == pads || isExtra (padsCode) || used < 7 });
        entries.push_back ({ juce::String ("Media") + (main == media ? tr ("  (main)") : juce::String()), mediaCode,
                             main == media || isExtra (mediaCode) || used < 7 });
        entries.push_back ({ {}, 0, true, true });
    }
    for (auto code : codes)
    {
        const bool isMain = code == mainApp;
        // The main application's row is greyed out, as it is changed in the input menu. Another is
        // enabled if it is already an extra, if the main input is no application, or while fewer
        // than seven slots are taken.
        entries.push_back ({ appDisplayName (code) + (isMain ? tr ("  (main)") : juce::String()), code,
                             ! isMain && (isExtra (code) || mainApp < 0 || used < 7) });
    }
    if (mainApp >= 0)
    {
        // Pads and media don't count, because the clear leaves them in place; with nothing else
        // among the extras the row is greyed out.
        bool anyApp = false;
        for (auto e : apps)
            anyApp = anyApp || (e != -1 && e != padsCode && e != mediaCode);
        entries.push_back ({ {}, 0, true, true });
        entries.push_back ({ tr ("Clear extra applications"), -2, anyApp });
    }
    return entries;
}

// The ticks are codes, like the rows, so pads and media as main input are translated from their
// routing ids. A main application isn't ticked; its row says "(main)" instead.
std::vector<int> StripRoutingMenus::appCaptureIds() const
{
    std::vector<int> ids;
    for (auto e : channel.settings().extraAppHashes)
        if (e != -1)
            ids.push_back (e);
    const int main = input.shownInput();
    if (main == pads)
        ids.push_back (padsCode);
    if (main == media)
        ids.push_back (mediaCode);
    return ids;
}

void StripRoutingMenus::chooseAppEntry (int id)
{
    const int main = input.shownInput();
    // The id of the clear row. It differs from -1, which marks a free slot.
    if (id == -2)
    {
        channel.editIoExtras ([] (ChannelModel::IoExtras& x)
                              {
                          for (auto& e : x.extraAppHashes)
                              if (e != padsCode && e != mediaCode)
                                  e = -1; });
    }
    else if (id == padsCode || id == mediaCode)
    {
        setAppInput (id);
    }
    else if (main != noInput && main > 0)
    {
        // With a main input in place, the application is toggled among the extras: found, its slot
        // is freed; not found, it takes the first free one, or nothing happens when all are taken.
        channel.editIoExtras ([id] (ChannelModel::IoExtras& x)
                              {
                          auto& apps = x.extraAppHashes;
                          if (auto it = std::find (apps.begin(), apps.end(), id); it != apps.end())
                              *it = -1;
                          else if (auto free = std::find (apps.begin(), apps.end(), -1); free != apps.end())
                              *free = id; });
    }
    else
    {
        // Keeps the low 28 bits of the code, so it can't reach into the top four bits: 0x12345678
        // becomes appBase + 0x02345678.
        const int routingId = appBase + (id & 0x0FFFFFFF);
        // As in setMainInput, the list has to hold the id before the box can take it.
        if (! input.listsInput (routingId))
            lists.refreshRoutingChoices (routingId, -1, false);
        input.takeInput (routingId, juce::sendNotificationSync);
    }
    lists.refreshExtraApps();
    host.repaintStrip();
}

// The rows carry application codes and not routing ids, so this picker has its own handler and no
// groups or renaming. It opens at the input chooser.
void StripRoutingMenus::showAppCaptureMenu()
{
    const auto made = makeStripPicker (
        *this, [] (StripRoutingMenus& m)
        { return m.appCaptureMenuItems(); },
        [] (StripRoutingMenus& m)
        { return m.appCaptureIds(); },
        std::max (220, input.inputChooserWidth()));
    const auto& ctx = made.ctx;
    const auto& picker = made.picker;
    const auto& refresh = made.refresh;
    picker->onChoose = [ctx, refresh] (int id)
    {
        auto* m = ctx->menus.get();
        if (m == nullptr)
            return;
        m->chooseAppEntry (id);
        refresh();
    };
    launch (picker, input.inputChooserScreenArea());
}

//==================================================================================================
// Sends.

StripRoutingMenus::PickerEntries StripRoutingMenus::sendMenuItems (int k)
{
    // There are four send slots, 0 to 3. Another k gives an empty menu instead of an access past
    // the arrays.
    if (k < 0 || k > 3)
        return {};
    auto entries = listEntries (RoutingListModel::read (sends.sendBoxes[(size_t) k]));
    // A bus no channel takes as its input is silent: a send to it is heard nowhere, so its row
    // says so and its tooltip says how to hear it.
    std::set<int> heard;
    // Goes by all inputs of a channel, extras included, so a bus that is somewhere just an extra
    // input counts as heard. Collected again at each refresh, as routing may change while the
    // picker is open.
    for (auto* s : place.stripsBeside())
        for (const int id : ChannelRouting::inputIds (s->channel()))
            if (const int b = inBusOf (id); b > 0)
                heard.insert (b);
    for (auto& e : entries)
        if (const int b = sendBusOf (e.id); b > 0 && ! e.separator && ! e.heading && heard.count (b) == 0)
        {
            e.mark = tr (" (nothing listens)");
            e.tooltip = tr ("No channel takes ") + busDisplayName (b) + tr (" as its input, so a send to it is heard nowhere. To hear it, choose ")
                        + busDisplayName (b) + tr (" in an Aux channel's Input box.");
        }
    return entries;
}

bool StripRoutingMenus::showSendMenu (int k)
{
    if (k < 0 || k > 3)
        return true;
    const auto made = makeStripPicker (
        *this, [k] (StripRoutingMenus& m)
        { return m.sendMenuItems (k); },
        [k] (StripRoutingMenus& m)
        {
            // A send has a single target, so there is at most one tick, and none while nothing is
            // selected in the box.
            const int id = m.sends.sendBoxes[(size_t) k].getSelectedId();
            return id >= 1 ? std::vector<int> { id } : std::vector<int>();
        },
        std::max (190, sends.sendBoxes[(size_t) k].getWidth()));
    const auto& ctx = made.ctx;
    const auto& picker = made.picker;
    const auto& refresh = made.refresh;
    picker->onChoose = [ctx, k, refresh] (int id)
    {
        auto* m = ctx->menus.get();
        if (m == nullptr)
            return;
        auto& box = m->sends.sendBoxes[(size_t) k];
        // A click on the target already set takes it off: 1 is the entry for no send, which
        // showSendSlotMenu also treats as nothing chosen.
        if (id > 1 && id == box.getSelectedId())
            id = 1;
        box.showTaken (id, juce::sendNotificationAsync, [m, k, id]
                       { m->channel.runEdit (ChannelEdit::set ("send", id, k, ChannelEdit::Reach::alone)); });
        refresh();
        // The box notifies asynchronously, so the refresh above may come before its listeners have
        // run; this one comes after the messages already queued.
        juce::MessageManager::callAsync (refresh);
    };
    picker->canRename = [ctx] (int id)
    {
        IoNames::Kind kind;
        int n = 0;
        // The key itself is thrown away; what counts is whether the target has one.
        return ctx->menus != nullptr && sendRenameKey (id, kind, n);
    };
    picker->displayName = [] (int id)
    {
        if (const int b = sendBusOf (id); b > 0)
            return busDisplayName (b);
        if (const int p = sendPairOf (id); p > 0)
            return deviceOutputName (p);
        return juce::String();
    };
    picker->onRename = [ctx] (int id, std::function<void()> done)
    {
        IoNames::Kind kind;
        int n = 0;
        // The wrapped callback rebuilds the lists before the picker is renewed, so its rows show
        // the new name.
        if (auto* m = ctx->menus.get(); m != nullptr && sendRenameKey (id, kind, n))
            m->showIoRenameMenu (kind, n, m->rebuildThen (std::move (done)));
    };
    picker->groupOf = [] (int id)
    { return sendBusOf (id) > 0 ? 0 : sendPairOf (id) > 0 ? 1
                                                          : -1; };
    picker->groupNames = { tr ("Bus"), tr ("Hardware") };
    picker->sectionOf = [] (int)
    { return 0; };
    picker->onRefresh = refresh;
    launch (picker, sends.sendBoxes[(size_t) k].getScreenBounds());
    return true;
}

// The item numbers are a contract with handleSendSlotResult: 1 mutes, 2 renames, 3 resets the
// name, and the learn items start at 20. New items must keep clear of these and of the channel
// commands.
juce::PopupMenu StripRoutingMenus::sendSlotMenu (int k) const
{
    juce::PopupMenu menu;
    const int id = sends.sendBoxes[(size_t) k].getSelectedId();
    menu.addSectionHeader (tr ("Send ") + juce::String (k + 1));
    // The tick follows the knob's dimmed state, which stands for the mute.
    menu.addItem (1, tr ("Mute this send"), true, sends.sendKnobs[(size_t) k].dimmed);
    menu.addSectionHeader (tr ("MIDI / Key Learn of the mute"));
    FaderMidi::addLearnItems (menu, identity.learnPath ("sendmute" + juce::String (k)), 20);
    IoNames::Kind kind;
    int n = 0;
    if (sendRenameKey (id, kind, n))
    {
        menu.addSeparator();
        menu.addItem (2, renameItemText (kind, n));
        menu.addItem (3, tr ("Reset name"), IoNames::get (kind, n).isNotEmpty());
    }
    StripSelection::addChannelMenuItems (menu);
    return menu;
}

void StripRoutingMenus::handleSendSlotResult (int k, int result)
{
    // 0 is a menu closed without a choice. The channel commands added at the end of the menu are
    // tried first, and a result they take goes no further.
    if (result <= 0 || host.performChannelCommand (result))
        return;
    IoNames::Kind kind;
    int n = 0;
    // The target is read again, since it may have changed while the menu was open.
    const bool named = sendRenameKey (sends.sendBoxes[(size_t) k].getSelectedId(), kind, n);
    if (result == 3 && named)
        IoNames::rename (kind, n, {});
    else if (result == 2 && named)
        showIoRenameDialog (kind, n, nullptr);
    else if (result == 1)
    {
        // Runs the mute button's own handler, so a mute from the menu takes the same path as a
        // click. The knob is read after it, so that the new state is the one announced.
        if (auto& click = sends.sendMuteButtons[(size_t) k].onClick)
            click();
        const bool muted = sends.sendKnobs[(size_t) k].dimmed;
        A11y::announce (tr ("Send ") + juce::String (k + 1) + (muted ? tr (" muted") : juce::String (" on")));
    }
    else
        FaderMidi::handleMenuResult (identity.learnPath ("sendmute" + juce::String (k)), result, 20);
}

bool StripRoutingMenus::showSendSlotMenu (int k)
{
    // False tells the caller that no menu was opened, which is also the answer for a slot without
    // a target.
    if (k < 0 || k > 3 || sends.sendBoxes[(size_t) k].getSelectedId() <= 1)
        return false;
    sendSlotMenu (k).showMenuAsync (menuOptionsAtMouse(),
                                    [self = juce::WeakReference<StripRoutingMenus> (this), k] (int result)
                                    {
                                        if (auto* m = self.get())
                                            m->handleSendSlotResult (k, result);
                                    });
    return true;
}

//==================================================================================================
// Renaming ports and buses.

juce::PopupMenu StripRoutingMenus::ioRenameMenu (IoNames::Kind kind, int n)
{
    // The numbers differ from those in sendSlotMenu: here 1 renames and 2 resets. The reset is
    // greyed out while no name is stored.
    juce::PopupMenu menu;
    menu.addItem (1, renameItemText (kind, n));
    menu.addItem (2, tr ("Reset name"), IoNames::get (kind, n).isNotEmpty());
    return menu;
}

void StripRoutingMenus::showIoRenameMenu (IoNames::Kind kind, int n, std::function<void()> done)
{
    ioRenameMenu (kind, n).showMenuAsync (menuOptionsAtMouse(),
                                          [self = juce::WeakReference<StripRoutingMenus> (this), kind, n, done] (int result)
                                          {
                                              // The dialog is placed over the strip and so needs
                                              // it alive. The reset below touches just the name
                                              // store and works without it. On a dismissed menu,
                                              // done isn't called.
                                              if (result == 1)
                                              {
                                                  if (auto* m = self.get())
                                                      m->showIoRenameDialog (kind, n, done);
                                              }
                                              else if (result == 2)
                                              {
                                                  IoNames::rename (kind, n, {});
                                                  // Posted, so that this menu's callback has returned
                                                  // before done renews or reopens anything.
                                                  if (done)
                                                      juce::MessageManager::callAsync (done);
                                              }
                                          });
}

void StripRoutingMenus::showIoRenameDialog (IoNames::Kind kind, int n, std::function<void()> done)
{
    const auto current = IoNames::get (kind, n);
    const auto shown = current.isNotEmpty() ? current : IoNames::defaultName (kind, n);
    // Owned by nobody here: the last argument of enterModalState lets JUCE delete the dialog when
    // it is dismissed.
    auto* dialog = new juce::AlertWindow (tr ("Rename Port"), tr ("Name for \"") + shown + tr ("\" (empty = default):"),
                                          juce::MessageBoxIconType::NoIcon, &host.stripComponent());
    // The field starts with the stored name and is empty while the default is in use, so
    // confirming it untouched doesn't store the default as a name of its own.
    dialog->addTextEditor ("name", current, tr ("Name:"));
    dialog->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->addButton (tr ("Rename"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*dialog);
    lastDialog = dialog;
    juce::Component::SafePointer<juce::AlertWindow> weakDialog (dialog);
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [weakDialog, kind, n, done] (int result)
                                 {
                                     // The dialog may have been deleted from elsewhere by now,
                                     // hence the safe pointer. An empty text goes through as it is
                                     // and brings back the default.
                                     if (result == 1 && weakDialog != nullptr)
                                         IoNames::rename (kind, n, weakDialog->getTextEditorContents ("name"));
                                     // Runs after a cancel too, so whoever opened the dialog can
                                     // carry on either way.
                                     if (done)
                                         juce::MessageManager::callAsync (done);
                                 }),
                             true);
    // Comes after the modal state has begun, as a component has to be on screen to take the
    // keyboard focus.
    DialogUtil::focusTextField (*dialog, "name");
}

// Wraps done for the pickers. A picker reads its rows from the strip's lists, so a rebuild waiting
// in the host is taken and carried out first; otherwise done would renew the picker with the old
// names.
std::function<void()> StripRoutingMenus::rebuildThen (std::function<void()> done)
{
    return [self = juce::WeakReference<StripRoutingMenus> (this), done]
    {
        bool sendsToo = false;
        if (auto* m = self.get(); m != nullptr && m->host.takeQueuedListRebuild (sendsToo))
        {
            // Both -1 keep the current input and output, as a rename changes names and not
            // routing.
            m->lists.refreshRoutingChoices (-1, -1, false);
            if (sendsToo)
                m->sends.refreshSendChoices (nullptr, false);
        }
        if (done)
            done();
    };
}

void StripRoutingMenus::showRenameForPickerId (bool output, int id, std::function<void()> done)
{
    IoNames::Kind kind;
    int n = 0;
    // An id without a key opens no menu, and done isn't called.
    if (! renameKeyOf (output, id, kind, n))
        return;
    showIoRenameMenu (kind, n, rebuildThen (std::move (done)));
}

bool StripRoutingMenus::showBoxRenameMenu (bool ofOutput)
{
    IoNames::Kind kind;
    int n = 0;
    // Goes by the entry the box shows now. One without a name of its own, such as no input, gives
    // false and opens nothing.
    if (! renameKeyOf (ofOutput, (ofOutput ? output.shownOutput() : input.shownInput()), kind, n))
        return false;
    showIoRenameMenu (kind, n, nullptr);
    return true;
}
