// The strip's routing (StripRouting.h): the output setters the main window's channel flows use,
// the routing selection of listInputSources, the rebuilds of the routing lists and the strip's
// part of the source-list signature. Message thread.

#include "ui/strip/StripRouting.h"

#include "effects/core/InsertEffect.h"
#include "engine/core/RoutingIds.h"
#include "mixer/ChannelRouting.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/StripRoutingLists.h"
#include "ui/strip/sections/InputSection.h"
#include "ui/strip/sections/OutputSection.h"
#include "ui/strip/sections/SendsSection.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The text an output choice shows until the strip's own menus name it. */
juce::String outputText (int id)
{
    if (id == RoutingIds::masterOneOutput)
        return "Master 1";
    // Master 1 has an id of its own, so this range starts at Master 2: id 9305 reads "Master 5".
    if (id >= 9302 && id <= 9332)
        return "Master " + juce::String (id - 9300);
    // Group ids come in two ranges: 2 to 5 are Groups 1 to 4, and 14 to 25 are Groups 5 to 16. Id
    // 5 therefore gives Group 4 and id 14 gives Group 5.
    if (id >= 2 && id <= 5)
        return tr ("Group ") + juce::String (id - 1);
    if (id >= 14 && id <= 25)
        return tr ("Group ") + juce::String (id - 9);
    if (id > 7000 && id <= 7384)
        return tr ("Sum ") + juce::String (id - 7000);
    if (id == RoutingIds::noOutput)
        return tr ("None");
    return juce::String (id);
}
} // namespace

void listInputSources (ChannelStrip& strip, int selectId, int outputId)
{
    StripInternals::of (strip).routing.listInputSources (selectId, outputId);
}

void StripRouting::listInputSources (int selectId, int outputId)
{
    // The strip's full routing lists with the chosen input (and output); the selection also
    // reaches the engine at once.
    const int keepInput = selectId >= 0 ? selectId : input.shownInput();
    // refreshRoutingChoices reads an id below 1 as "keep the shown input", so a request for no
    // input has to be passed as an id of its own.
    const int chosen = keepInput > 0 ? keepInput : RoutingIds::noInputId;
    lists.refreshRoutingChoices (chosen, outputId > 0 ? outputId : -1, false);
    // Read back from the box, because the refresh may have corrected the input to one this channel
    // type allows.
    channel.setInput (input.shownInput());
    if (outputId > 0)
        setOutputId (outputId);
}

juce::String StripRouting::lastSourceSignature;

std::array<int, 8> StripRouting::outputIds() const
{
    return ChannelRouting::outputIds (channel);
}

void StripRouting::setOutputId (int id)
{
    if (id <= 0)
        return;
    // A quick list holds a single output, so the new one may be missing from the box and needs an
    // item before it can be shown.
    if (! output.listsOutput (id))
        output.addOutput (outputText (id), id);
    output.showOutput (id);
    channel.setOutput (id);
    host.repaintStrip();
}

void StripRouting::setExtraOutputs (const std::array<int, 7>& ids)
{
    channel.setExtraOutputs (ids);
    int count = 0;
    // Counted from the settings after the call above, so the strip shows what the channel holds
    // rather than what was asked for.
    for (auto id : channel.settings().outputExtra)
        if (id > 0)
            ++count;
    output.showExtraOutputs (count);
    host.repaintStrip();
}

void StripRouting::rebuildIoLists (int inputId, int outputId, const int* sendIds)
{
    const bool quick = ChannelStrip::bulkApplyDepth > 0;
    lists.refreshRoutingChoices (inputId > 0 ? inputId : -1, outputId > 0 ? outputId : -1, quick);
    sends.refreshSendChoices (sendIds, quick);
    host.repaintStrip();
    // Quick lists hold little more than the current choice, so the full ones are queued for later,
    // sends included. Outside a bulk change the lists are already full, and the other strips
    // follow if the signature changed.
    if (quick)
        host.queueListRebuild (true);
    else
        host.refreshSourceLists();
}

void StripRouting::rebuildRoutingLists (int outputId)
{
    const bool quick = ChannelStrip::bulkApplyDepth > 0;
    lists.refreshRoutingChoices (-1, outputId > 0 ? outputId : -1, quick);
    host.repaintStrip();
    // The send lists were not touched here, so the queued rebuild leaves them out.
    if (quick)
        host.queueListRebuild (false);
    else
        host.refreshSourceLists();
}

//==================================================================================================
void StripRouting::appendRoutingSignature (juce::String& signature) const
{
    // Other strips list an Aux by its name, so renaming one has to change the signature even when
    // no routing did.
    if (channel.identity().type == ChannelStrip::Aux || channel.identity().type == ChannelStrip::Master)
        signature << channel.identity().name << "/";
    signature << channel.identity().type << ":" << channel.identity().index << ":" << input.shownInput() << ":" << output.shownOutput();
    for (auto& box : sends.sendBoxes)
        signature << ":" << box.getSelectedId();
    for (int k = 0; k < 4; ++k)
    {
        auto* effect = channel.effects()[(size_t) k].get();
        if (effect == nullptr || effect->keyParamIndex() < 0)
            continue;
        // The parameter is a float holding a whole source code; rounding keeps tiny differences
        // from looking like a new source.
        signature << ";" << (int) std::lround (effect->getParam (effect->keyParamIndex()));
        for (auto& key : effect->extraKeySources)
            if (key.load() >= 0)
                signature << ";" << key.load();
    }
    // Ends this strip's part, so that the parts of neighbouring strips cannot run together in the
    // joined text.
    signature << "|";
}
