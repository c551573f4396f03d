// Channels of another scene imported into the running mixer: the tick list in
// its dialog, then new channels restored from copies of the saved entries, with
// their routing and key sources rewritten onto the channels that came along
// (the rules are ChannelImport's); their strips show what the channels took.

#include "mainwindow/mixer/MixerController.h"
#include "ui/strip/StripListQueue.h"

#include "document/MixerDocument.h"
#include "document/SceneDocument.h"
#include "document/SceneHost.h"
#include "engine/core/RoutingIds.h"
#include "mainwindow/ImportChannelsPanel.h"
#include "mixer/ChannelRouting.h"
#include "mixer/ModelMixerHost.h"
#include "ui/look/ChannelIcons.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

#include <array>
#include <cmath>

// Only puts up the dialog and returns; the import itself runs later, from the modal callback, when
// Import is pressed.
void MixerController::importChannelsFromScene (int source)
{
    // The active scene is refused as a source, as is an index outside the scene list.
    if (source < 0 || source >= (int) sceneDocument.scenes.size() || source == sceneDocument.activeScene)
        return;
    // The undo step is offered before anything is added, so undoing leads back to the mixer
    // without the imported channels.
    document.pushUndoIfChanged();
    const auto& scene = sceneDocument.scenes[(size_t) source];
    // The items are shared because the dialog outlives this call: the panel's summary and the
    // modal callback both read them after the scene reference has gone out of use.
    auto items = std::make_shared<std::vector<ChannelImport::Item>> (ChannelImport::collect (scene.state));
    const ChannelImport::Translate translate = [] (const juce::String& text)
    { return tr (text); };
    if (items->empty())
    {
        boxes.tell (SceneQuestion::info, tr ("Import from other scene"), "\"" + scene.name + tr ("\" has no channels to import."));
        return;
    }
    const auto rows = ChannelImport::buildRows (*items, translate);
    // Maps a dialog row to its item: if order[2] is 5, ticking row 2 imports items[5].
    const auto order = rows.order;
    auto panel = std::make_shared<ImportChannelsPanel> (rows.rows, [items, order, translate] (const juce::Array<int>& ticked)
                                                        { return ChannelImport::summaryText (*items, order, ticked, translate); });

    auto* window = new juce::AlertWindow (tr ("Import from other scene"),
                                          tr ("Tick the channels to import from \"") + scene.name + tr ("\" into this scene:"),
                                          juce::MessageBoxIconType::NoIcon, &host.window());
    // The alert window does not own a custom component, so the modal callback's captured panel
    // keeps it alive while the dialog is open. The window itself is deleted by the modal manager,
    // as the last argument to enterModalState asks.
    window->addCustomComponent (panel.get());
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Import"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([safe = juce::WeakReference<MixerController> (this), panel, items, order] (int result)
                                                                  {
                                                                      // The controller may have gone while the dialog was
                                                                      // open, so it is held weakly and checked first.
                                                                      if (safe != nullptr && result == 1)
                                                                          safe->importChannels (*items, order, panel->tickedRows()); }),
                             true);
    DialogUtil::focusDefaultButton (*window);
}

// Works in two passes. All channels are created first and their new indices noted; only then is
// each restored and rerouted, because an entry may refer to a channel that comes later in the
// list.
void MixerController::importChannels (const std::vector<ChannelImport::Item>& items, const std::vector<int>& order, const juce::Array<int>& ticked)
{
    // The item pointers point into items, which has to stay unchanged until the second pass is
    // done. The channels are held weakly and checked again there.
    std::vector<std::pair<std::weak_ptr<Channel>, const ChannelImport::Item*>> made;
    ChannelImport::IndexMap map;
    // Held above zero for the whole import so that list rebuilds are queued; the matching
    // decrement is at the end, and no path between may return early.
    ++ChannelStrip::bulkApplyDepth;
    for (int row : ticked)
    {
        if (! juce::isPositiveAndBelow (row, (int) order.size()) || ! juce::isPositiveAndBelow (order[(size_t) row], (int) items.size()))
            continue;
        const auto& item = items[(size_t) order[(size_t) row]];
        if (auto* strip = stripFor (addChannel ((ChannelType) item.type)))
        {
            // If a saved channel with index 3 becomes index 7 here, its type and 3 now lead to 7,
            // and references to it are rewritten by that entry.
            map[{ item.type, item.index }] = strip->channel().identity().index;
            made.emplace_back (strip->channelHolder, &item);
        }
    }

    const auto remap = [&map] (int code)
    { return ChannelImport::remapChannelCode (map, code); };
    std::vector<std::shared_ptr<Channel>> present;
    for (auto& [weak, item] : made)
    {
        auto channel = weak.lock();
        if (channel == nullptr || ! channels.contains (channel.get()))
            continue;
        present.push_back (channel);
        // The channel takes the saved entry, its strip showing it.
        const auto entry = ChannelImport::importedEntry (item->state);
        const auto restore = [&channel, &entry]
        { return ModelMixerHost::restoreChannel (*channel, entry, numChannelIcons); };
        auto* strip = stripFor (*channel);
        if (strip != nullptr)
            strip->restoreShown (entry, restore);
        else
            restore();

        // The routing onto the channels that came along, into the channel; the strip's lists
        // show it.
        const auto& settings = channel->settings();
        // Read after the restore, so these are the ids from the source scene, still naming that
        // scene's channels.
        ChannelImport::Routing saved { settings.inputId, settings.outputId, {} };
        for (size_t s = 0; s < saved.sends.size(); ++s)
            saved.sends[s] = settings.sendId[s];
        const auto routing = ChannelImport::remapRouting (map, saved);
        const int type = channel->identity().type;
        const bool inputCapable = type == ChannelTypes::Audio || type == ChannelTypes::Aux;
        // Only audio and aux channels keep an input; the others get noInputId. A remapped input or
        // output below 2 becomes 1, so -1 and 0 both end as 1.
        const int in = inputCapable ? (routing.input < 2 ? 1 : routing.input) : RoutingIds::noInputId;
        const int out = routing.output < 2 ? 1 : routing.output;
        channel->runEdit (ChannelEdit::set ("input", in, 0, ChannelEdit::Reach::alone));
        channel->runEdit (ChannelEdit::set ("output", out, 0, ChannelEdit::Reach::alone));
        // The shown sends are the ones that may name a channel; the hidden ones stay.
        decltype (ChannelImport::Routing::sends) sendIds {};
        for (size_t k = 0; k < sendIds.size(); ++k)
        {
            sendIds[k] = std::max (1, routing.sends[k]);
            // The send is read, given its new target and written back, so its other values stay as
            // restored.
            auto send = channel->model().send ((int) k);
            send.target = sendIds[k];
            ChannelRouting::setSend (*channel, (int) k, send);
        }
        if (strip != nullptr)
            strip->rebuildIoLists (in, out, sendIds.data());

        // Key sources in every slot, the hidden ones included.
        for (auto& effect : channel->effects())
        {
            if (effect == nullptr)
                continue;
            effect->remapInnerKeySources (remap);
            const int key = effect->keyParamIndex();
            if (key < 0)
                continue;
            const float raw = effect->getParam (key);
            // A parameter that is not finite counts as 0 and is left alone, since rounding it
            // would give no usable code. A finite one is rounded to the nearest whole code.
            const int code = std::isfinite (raw) ? (int) std::lround (raw) : 0;
            // A key source that did not come along remaps to a negative code and is stored as 0.
            if (code > 0)
                effect->setParamClamped (key, (float) std::max (0, remap (code)));
            for (auto& source : effect->extraKeySources)
                if (const int value = source.load(); value > 0)
                {
                    // Unlike the parameter above, a negative result is stored here as -1, whatever
                    // its size; sources at 0 or below are not touched.
                    const int mapped = remap (value);
                    source.store (mapped < 0 ? -1 : mapped);
                }
        }
    }

    // One strip is enough to refresh the rows of all of them, without scrolling.
    if (! present.empty())
        if (auto* first = stripFor (*present.front()))
        {
            const bool wasSuppressed = first->slotScrollSuppressed;
            first->slotScrollSuppressed = true;
            StripListQueue::updateVisibleInsertSlots (first);
            StripListQueue::updateVisibleSendSlots (first);
            first->slotScrollSuppressed = wasSuppressed;
            StripListQueue::refreshSourceListsIfChanged (first);
        }
    --ChannelStrip::bulkApplyDepth;

    // The imported channels are the selection.
    channels.selection().clear();
    // Channels that left the model since they were restored are not selected; if none came in, the
    // selection stays empty.
    for (auto& channel : present)
        if (channels.contains (channel.get()))
            channels.selection().add (channel);
    host.layoutStrips (true);
    document.unsavedChanges = true;
    document.updateWindowTitle();
}
