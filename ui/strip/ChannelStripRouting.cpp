// The routing and name setters the main window's channel flows use, the
// routing selection of listInputSources.

#include "engine/core/RoutingIds.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>

namespace
{
/** The text a routing choice shows until the strip's own menus name it. */
juce::String routingText (int id, bool output)
{
    if (! output)
    {
        // Input ids are split by RoutingIds into a kind and a number; the output ids further down
        // are matched by range here.
        const auto in = RoutingIds::decodeInput (id);
        switch (in.kind)
        {
            case RoutingIds::InputKind::deviceMono:
                return tr ("In ") + juce::String (in.number);
            case RoutingIds::InputKind::devicePair:
                // A pair covers two consecutive inputs: number 1 reads "In 1/2", number 3 reads
                // "In 5/6".
                return tr ("In ") + juce::String (in.number * 2 - 1) + "/" + juce::String (in.number * 2);
            case RoutingIds::InputKind::sumBus:
                return tr ("Sum ") + juce::String (in.number);
            case RoutingIds::InputKind::pads:
                return tr ("Sample Pads");
            case RoutingIds::InputKind::media:
                return tr ("Media");
            default:
                // An id of no known kind is shown as its bare number, so the box still has a text
                // for it.
                return id == RoutingIds::noInputId ? tr ("None") : juce::String (id);
        }
    }
    if (id == RoutingIds::masterOneOutput)
        return "Master 1";
    // Master 1 has its own id, handled above, so this range starts at 9302 for "Master 2" and ends
    // at 9332 for "Master 32".
    if (id >= 9302 && id <= 9332)
        return "Master " + juce::String (id - 9300);
    // Groups sit in two separate id ranges with continuous numbering: 2 to 5 give Group 1 to 4,
    // and 14 to 25 below give Group 5 to 16.
    if (id >= 2 && id <= 5)
        return tr ("Group ") + juce::String (id - 1);
    if (id >= 14 && id <= 25)
        return tr ("Group ") + juce::String (id - 9);
    // 7000 itself is excluded: 7001 is "Sum 1" and 7384 is "Sum 384".
    if (id > 7000 && id <= 7384)
        return tr ("Sum ") + juce::String (id - 7000);
    if (id == RoutingIds::noOutput)
        return tr ("None");
    return juce::String (id);
}

// Adds the id as an item first if the box lacks it, since a combo box can only select an id it
// holds. The selection is silent, so a caller that wants the engine to follow must store the id
// itself, as setOutputId does.
void selectRouting (juce::ComboBox& box, int id, bool output)
{
    if (box.indexOfItemId (id) < 0)
        box.addItem (routingText (id, output), id);
    box.setSelectedId (id, juce::dontSendNotification);
}
} // namespace

// A negative selectId keeps the box's current input. Zero, or a box with nothing selected, becomes
// noInputId. An outputId of zero or less leaves the output to refreshRoutingChoices, which then
// gets -1.
void listInputSources (ChannelStrip& strip, int selectId, int outputId, int)
{
    // The strip's full routing lists with the chosen input (and output); the selection also
    // reaches the engine at once.
    const int keepInput = selectId >= 0 ? selectId : strip.inputSection.inputBox.getSelectedId();
    const int input = keepInput > 0 ? keepInput : RoutingIds::noInputId;
    strip.refreshRoutingChoices (input, outputId > 0 ? outputId : -1, false);
    // Read back from the box after the refresh instead of using the requested id, so the engine
    // gets what the box really shows.
    strip.channel().engine().inputId.store (strip.inputSection.inputBox.getSelectedId());
    if (outputId > 0)
        strip.setOutputId (outputId);
}

// Entry 0 is the main output and the following seven are the extra ones, with 0 for an unused
// place. The settings may hold at most seven extras, or k + 1 would run past the array.
std::array<int, 8> ChannelStrip::outputIds() const
{
    std::array<int, 8> ids {};
    // A combo box reports 0 when nothing is selected; the engine's id is used in that case.
    ids[0] = outputSection.outputBox.getSelectedId() > 0 ? outputSection.outputBox.getSelectedId() : channel().engine().outputId.load();
    for (size_t k = 0; k < channel().settings().outputExtra.size(); ++k)
        ids[k + 1] = channel().settings().outputExtra[k];
    return ids;
}

// Ids of zero or less are ignored, so the current output stays. Otherwise box and engine are
// changed together.
void ChannelStrip::setOutputId (int id)
{
    if (id <= 0)
        return;
    selectRouting (outputSection.outputBox, id, true);
    channel().engine().outputId.store (id);
    repaint();
}

void ChannelStrip::setExtraOutputs (const std::array<int, 7>& ids)
{
    channel().editIoExtras ([&ids] (ChannelModel::IoExtras& x)
                            {
                      // Negative ids are stored as 0, the mark for an unused place.
                      for (size_t k = 0; k < ids.size(); ++k)
                          x.outputExtra[k] = ids[k] > 0 ? ids[k] : 0; });
    // The engine is fed from the settings, not from the argument, so it gets the cleaned values.
    // This has to follow the edit above.
    for (size_t k = 0; k < ids.size(); ++k)
        channel().engine().extraOutputs[k].store (channel().settings().outputExtra[k]);
    int count = 0;
    for (auto id : channel().settings().outputExtra)
        if (id > 0)
            ++count;
    // The box carries the number of extras in use as a property: outputs {5, 0, 3, 0, 0, 0, 0}
    // give 2.
    outputSection.outputBox.getProperties().set ("extraCount", count);
    repaint();
}

void ChannelStrip::setChannelName (const juce::String& newName)
{
    channel().editIdentity ([&newName] (ChannelModel::Identity& id)
                            { id.name = newName; });
    // Has to come after the edit so that the titles are built from the new name.
    refreshAccessibleTitles();
    repaint();
}

void ChannelStrip::stackToggleTitle (const juce::String& description)
{
    // Kept even when there is no proxy to carry it yet.
    stackDescription = description;
    if (getDescription() != description)
        setDescription (description);
    if (stackProxy == nullptr)
        return;
    // A collapsed stack headed by "Drums" is titled "Drums stack, collapsed". A strip that heads
    // no stack gets an empty title, and its proxy is hidden below.
    stackProxy->setTitle (channel().links().stackHead ? channel().identity().name + tr (" stack") + (channel().links().stackCollapsed ? tr (", collapsed") : tr (", expanded")) : juce::String());
    stackProxy->setDescription (description);
    stackProxy->setVisible (channel().links().stackHead);
}
