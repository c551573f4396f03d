// The plug-in search popup of an insert slot, opened by the search entries of
// the slot's menu: the built-in effects (not on an Instrument strip's first
// slot, which takes instruments only) and then every known plug-in of the
// slot's kind in menu-id order. A pick puts the entry into the slot as a
// choice of the user's, after the popup has closed; a strip gone by then is
// left alone. Message thread.

#include "plugins/PluginHost.h"
#include "plugins/ui/SearchPanel.h"
#include "ui/controls/GlassPopup.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInsertMenus.h"

namespace
{
constexpr int searchAll = 0x3FFFFF00;
constexpr int searchDefault = 0x3FFFFF04;

/** The popup's kind of a plug-in: 3 VST3, 4 LV2, 2 any other format. */
int kindOf (const juce::PluginDescription& d)
{
    if (d.pluginFormatName == "VST3")
        return 3;
    if (d.pluginFormatName == "LV2")
        return 4;
    return 2;
}
} // namespace

std::vector<PluginSearch::Entry> StripInsertMenus::insertSearchEntries (int k) const
{
    auto& host = PluginHost::instance();
    host.loadKnownPlugins();
    const bool instrumentSlot = k == 0 && channel.identity().type == ChannelStrip::Instrument;
    std::vector<PluginSearch::Entry> entries;
    if (! instrumentSlot)
        entries = host.searchEntries;
    const auto& codes = instrumentSlot ? host.instrumentCodes : host.effectCodes;
    for (const auto& [code, description] : host.descriptions) // ascending menu ids
        if (codes.count (code) > 0)
            entries.push_back ({ code, description.name, description.manufacturerName, host.categoryFor (description), kindOf (description) });
    return entries;
}

void StripInsertMenus::openInsertSearch (int k, int command)
{
    if (k < 0 || k >= 4 || command < searchAll || command == searchAll + 1 || command == searchAll + 2 || command == searchAll + 3
        || command > searchAll + 6)
        return;
    const bool instrumentSlot = k == 0 && channel.identity().type == ChannelStrip::Instrument;
    // All, -, -, -, the built-in effects, Audio Units, VST3.
    static constexpr int modes[7] = { 0, 0, 0, 0, 1, 2, 3 };
    const int mode = instrumentSlot && command == searchDefault ? 0 : modes[command - searchAll];

    // The strip is looked at when the pick comes; while it is there, so are these menus.
    juce::Component::SafePointer<juce::Component> self (&stripHost.controlsParent());
    auto panel = std::make_unique<PluginSearch::SearchPanel> (insertSearchEntries (k), mode, instrumentSlot, [self, this, k] (int id)
                                                              {
                                                                  if (self == nullptr || id < 1)
                                                                      return;
                                                                  refreshInsertSlotMenu (k);
                                                                  insertsSection.insertChosenByUser[(size_t) k] = true;
                                                                  insertsSection.insertBoxes[(size_t) k].showTaken (id, juce::sendNotificationSync, [this, k, id]
                                                                                                             { channel.runEdit (ChannelEdit::set ("insert", id, k, ChannelEdit::Reach::alone)); }); });
    auto& box = insertsSection.insertBoxes[(size_t) k];
    GlassPopup::launch (std::move (panel), box.getScreenBounds());
}
