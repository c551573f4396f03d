// What a strip's controls say to a screen reader and to a hovering mouse: the
// strip identity's accessible titles that carry the channel name (renewed when
// the name, the strip's place or the language changes) and its tooltips looked
// up by help key with the same text as accessible description (StripIdentity,
// its second file; each section titles and helps its own controls), and the
// strip's own tooltip by the painted area under the mouse (ChannelStrip).
// Message thread.

#include "ui/strip/StripIdentity.h"

#include "mixer/Channel.h"
#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace
{
/** The section menus' names, in the order of the strip's section proxies (the section menus). */
constexpr const char* sectionMenuNames[7] = { "Fader", "Pan", "Output", "Sends", "Insert", "Input", "Filter" };
} // namespace

void StripIdentity::refreshAccessibleTitles()
{
    const auto& n = channel.identity().name;
    const auto count = host.stripCount();
    host.stripComponent().setTitle (tr ("Channel ") + n + (count >= 1 ? ", " + juce::String (host.stripNumber()) + tr (" of ") + juce::String (count) : juce::String()));
    for (int k = 0; k < 7; ++k)
        if (auto& key = sectionProxies[(size_t) k]; key != nullptr)
        {
            key->setTitle (tr (sectionMenuNames[k]) + tr (" menu, ") + n);
            key->setDescription (tr ("Press to open the menu: Reset, Copy and Paste of this section. It acts on the selected channels."));
        }
    sections.fader.setTitles (n);
    host.titleOwnControls (n);
    sections.input.setTitles (n);
    sections.filter.setTitles (n);
    host.refreshFilterScLive();
    sections.inserts.setTitles (n);
    sections.sends.setTitles (n);
    sections.output.setTitles (n);

    struct ProxyText
    {
        A11y::Proxy* proxy;
        const char* title;
        const char* description;
    };
    for (const auto& p : { ProxyText { nameProxy.get(), " channel name", "Press to rename this channel." },
                           ProxyText { iconProxy.get(), " channel icon",
                                       "Press to choose another icon for this channel. Its menu: Copy, Paste or Delete Icon." },
                           ProxyText { groupProxy.get(), " group", "Press for the Channel Group menu of this channel." },
                           ProxyText { monoProxy.get(), " mono or stereo", "Press to switch the input of this channel between mono and stereo." },
                           ProxyText { peakProxy.get(), " reset peak", "Press to reset the peak number and the clip marker." } })
        if (p.proxy != nullptr)
        {
            p.proxy->setTitle (n + tr (p.title));
            p.proxy->setDescription (tr (p.description));
        }
    stackToggleTitle (host.stackDescription());
}

void StripIdentity::refreshHelpTexts()
{
    // The preset chooser's and the MIDI port's help follow what they show; the input section
    // copies the port's into its description.
    host.helpOwnControls();
    host.refreshMidiPortHelp();
    sections.input.setHelp();
    sections.filter.setHelp();
    // The filter knobs' description tells their sidechain, over the plain help just set; the
    // texts are built again even though what they show has not moved, and so are the latency
    // figures on the next tick.
    host.forgetShownReadouts();
    host.refreshFilterScLive();
    sections.inserts.setHelp();
    sections.sends.setHelp();
    sections.output.setHelp();
    sections.fader.setHelp (StripView::fadersAsKnobs);
}

juce::String ChannelStrip::tooltipAt (juce::Point<int> p) const
{
    if (bands.monoStereoArea.getWidth() > 0 && bands.monoStereoArea.getHeight() > 0 && bands.monoStereoArea.contains (p))
        return helpText ("h.s.mono");
    if (iconArea.contains (p))
        return helpText ("h.s.icon");
    if (bands.nameArea.contains (p))
        return helpText ("h.s.name");
    if (! bands.groupArea.isEmpty() && bands.groupArea.contains (p))
        return helpText ("h.s.group");
    if (faderSection.meterArea.contains (p))
        return helpText ("h.s.meter");
    return {};
}

juce::String ChannelStrip::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}
