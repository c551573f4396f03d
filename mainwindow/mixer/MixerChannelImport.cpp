// Channels of another scene imported into the running mixer: the tick list in
// its dialog, then new strips restored from copies of the saved entries, with
// their routing and key sources rewritten onto the strips that came along
// (the rules are ChannelImport's).

#include "mainwindow/mixer/MixerController.h"
#include "ui/strip/StripListQueue.h"

#include "document/MixerDocument.h"
#include "document/SceneDocument.h"
#include "document/SceneHost.h"
#include "mainwindow/ImportChannelsPanel.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

#include <cmath>

void MixerController::importChannelsFromScene (int source)
{
    if (source < 0 || source >= (int) sceneDocument.scenes.size() || source == sceneDocument.activeScene)
        return;
    document.pushUndoIfChanged();
    const auto& scene = sceneDocument.scenes[(size_t) source];
    auto items = std::make_shared<std::vector<ChannelImport::Item>> (ChannelImport::collect (scene.state));
    const ChannelImport::Translate translate = [] (const juce::String& text)
    { return tr (text); };
    if (items->empty())
    {
        boxes.tell (SceneQuestion::info, tr ("Import from other scene"), "\"" + scene.name + tr ("\" has no channels to import."));
        return;
    }
    const auto rows = ChannelImport::buildRows (*items, translate);
    const auto order = rows.order;
    auto panel = std::make_shared<ImportChannelsPanel> (rows.rows, [items, order, translate] (const juce::Array<int>& ticked)
                                                        { return ChannelImport::summaryText (*items, order, ticked, translate); });

    auto* window = new juce::AlertWindow (tr ("Import from other scene"),
                                          tr ("Tick the channels to import from \"") + scene.name + tr ("\" into this scene:"),
                                          juce::MessageBoxIconType::NoIcon, &host.window());
    window->addCustomComponent (panel.get());
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Import"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([safe = juce::WeakReference<MixerController> (this), panel, items, order] (int result)
                                                                  {
                                                                      if (safe != nullptr && result == 1)
                                                                          safe->importChannels (*items, order, panel->tickedRows()); }),
                             true);
    DialogUtil::focusDefaultButton (*window);
}

void MixerController::importChannels (const std::vector<ChannelImport::Item>& items, const std::vector<int>& order, const juce::Array<int>& ticked)
{
    std::vector<std::pair<juce::Component::SafePointer<ChannelStrip>, const ChannelImport::Item*>> made;
    ChannelImport::IndexMap map;
    ++ChannelStrip::bulkApplyDepth;
    for (int row : ticked)
    {
        if (! juce::isPositiveAndBelow (row, (int) order.size()) || ! juce::isPositiveAndBelow (order[(size_t) row], (int) items.size()))
            continue;
        const auto& item = items[(size_t) order[(size_t) row]];
        if (auto* strip = stripFor (addChannel ((ChannelStrip::ChannelType) item.type)))
        {
            map[{ item.type, item.index }] = strip->channel().identity().index;
            made.emplace_back (strip, &item);
        }
    }

    const auto remap = [&map] (int code)
    { return ChannelImport::remapChannelCode (map, code); };
    for (auto& [safeStrip, item] : made)
    {
        auto* strip = safeStrip.getComponent();
        if (strip == nullptr)
            continue;
        strip->restoreState (ChannelImport::importedEntry (item->state));

        auto settings = strip->channel().captureSettings();
        ChannelImport::Routing saved { settings.inputId, settings.outputId, {} };
        for (size_t k = 0; k < saved.sends.size(); ++k)
            saved.sends[k] = settings.sendId[k];
        const auto routing = ChannelImport::remapRouting (map, saved);
        settings.inputId = routing.input;
        settings.outputId = routing.output;
        for (size_t k = 0; k < routing.sends.size(); ++k)
            settings.sendId[k] = routing.sends[k];
        strip->applySettings (settings);

        // Key sources in every slot, the hidden ones included.
        for (auto& effect : strip->channel().effects())
        {
            if (effect == nullptr)
                continue;
            effect->remapInnerKeySources (remap);
            const int key = effect->keyParamIndex();
            if (key < 0)
                continue;
            const float raw = effect->getParam (key);
            const int code = std::isfinite (raw) ? (int) std::lround (raw) : 0;
            if (code > 0)
                effect->setParamClamped (key, (float) std::max (0, remap (code)));
            for (auto& source : effect->extraKeySources)
                if (const int value = source.load(); value > 0)
                {
                    const int mapped = remap (value);
                    source.store (mapped < 0 ? -1 : mapped);
                }
        }
    }

    if (! made.empty())
        if (auto* first = made.front().first.getComponent())
        {
            const bool wasSuppressed = first->slotScrollSuppressed;
            first->slotScrollSuppressed = true;
            StripListQueue::updateVisibleInsertSlots (first);
            StripListQueue::updateVisibleSendSlots (first);
            first->slotScrollSuppressed = wasSuppressed;
            StripListQueue::refreshSourceListsIfChanged (first);
        }
    --ChannelStrip::bulkApplyDepth;

    StripSelection::clearSelection (channels);
    for (auto& [safeStrip, item] : made)
        if (auto* strip = safeStrip.getComponent())
            strip->setSelected (true);
    host.layoutStrips (true);
    document.unsavedChanges = true;
    document.updateWindowTitle();
}
