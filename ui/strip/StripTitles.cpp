// What a strip's controls say to a screen reader and to a hovering mouse: the
// strip identity's accessible titles that carry the channel name (renewed when
// the name, the strip's place or the language changes) and its tooltips looked
// up by help key with the same text as accessible description (StripIdentity,
// its second file), and the strip's own tooltip by the painted area under the
// mouse (ChannelStrip). Message thread.

#include "ui/strip/StripIdentity.h"

#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace
{
/** The section menus' names, in the order of the strip's section proxies (the section menus). */
constexpr const char* sectionMenuNames[7] = { "Fader", "Pan", "Output", "Sends", "Insert", "Input", "Filter" };

/** A chooser's tooltip, on the box and on its text label (the label takes the hover). */
void setBoxTooltip (juce::ComboBox& box, const juce::String& tip)
{
    box.setTooltip (tip);
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setTooltip (tip);
}

/** The tooltip of a chooser's text label (where the help of the MIDI boxes is kept). */
juce::String labelTooltip (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getTooltip();
    return box.getTooltip();
}

template <typename Control>
void describeByTooltip (Control& control)
{
    control.setDescription (control.getTooltip());
}
} // namespace

void StripIdentity::refreshAccessibleTitles()
{
    const auto& n = strip.channel().identity().name;
    strip.setTitle (tr ("Channel ") + n + (strip.place.stripCount >= 1 ? ", " + juce::String (strip.place.stripNumber) + tr (" of ") + juce::String (strip.place.stripCount) : juce::String()));
    for (int k = 0; k < 7; ++k)
        if (auto& key = sectionProxies[(size_t) k]; key != nullptr)
        {
            key->setTitle (tr (sectionMenuNames[k]) + tr (" menu, ") + n);
            key->setDescription (tr ("Press to open the menu: Reset, Copy and Paste of this section. It acts on the selected channels."));
        }
    strip.faderSection.fader.setTitle (n + tr (" fader"));
    strip.faderSection.panKnob.setTitle (n + tr (" pan"));
    strip.faderSection.muteButton.setTitle (tr ("Mute ") + n);
    strip.faderSection.soloButton.setTitle (tr ("Solo ") + n);
    strip.faderSection.safeButton.setTitle (tr ("Solo Safe ") + n);
    strip.faderSection.armButton.setTitle (tr ("Record arm ") + n);
    strip.presetBox.setTitle (n + tr (" preset"));
    strip.presetPrevButton.setTitle (tr ("Previous preset ") + n);
    strip.presetNextButton.setTitle (tr ("Next preset ") + n);
    strip.inputSection.inputBox.setTitle (n + tr (" input"));
    strip.inputSection.gainKnob.setTitle (n + tr (" input gain"));
    strip.inputSection.invButton.setTitle (tr ("Invert phase ") + n);
    strip.inputSection.appButton.setTitle (tr ("Add application to input ") + n);
    strip.inputSection.midiPortBox.setTitle (n + tr (" MIDI port"));
    strip.inputSection.midiChannelBox.setTitle (n + tr (" MIDI channel"));
    strip.filterSection.hpfKnob.setTitle (n + tr (" high-pass filter"));
    strip.filterSection.lpfKnob.setTitle (n + tr (" low-pass filter"));
    strip.follow.refreshFilterScLive();
    for (int i = 0; i < 4; ++i)
    {
        const auto number = juce::String (i + 1);
        strip.insertsSection.insertBoxes[(size_t) i].setTitle (n + tr (" insert ") + number);
        strip.insertsSection.bypassButtons[(size_t) i].setTitle (tr ("Bypass insert ") + number + " " + n);
        strip.sends.sendBoxes[(size_t) i].setTitle (n + tr (" send ") + number + tr (" destination"));
        strip.sends.sendKnobs[(size_t) i].setTitle (n + tr (" send ") + number + tr (" level"));
        strip.sends.sendMuteButtons[(size_t) i].setTitle (tr ("Mute send ") + number + " " + n);
    }
    if (strip.faderSection.fader.getTextValueSuffix() != " dB")
    {
        strip.faderSection.fader.setTextValueSuffix (" dB");
        strip.faderSection.fader.updateText();
    }
    strip.outputSection.outputBox.setTitle (n + tr (" output"));
    strip.faderSection.faderValueBox.setTitle (n + tr (" fader value"));
    strip.faderSection.peakLabel.setTitle (n + tr (" peak level"));
    strip.latencyLabel.setTitle (n + tr (" latency"));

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

    // Keys reach the fader and the filter knobs; a click leaves the focus where it was.
    for (juce::Component* c : { (juce::Component*) &strip.faderSection.fader, (juce::Component*) &strip.filterSection.hpfKnob, (juce::Component*) &strip.filterSection.lpfKnob })
    {
        c->setWantsKeyboardFocus (true);
        c->setMouseClickGrabsKeyboardFocus (false);
    }
    stackToggleTitle (strip.place.stackDescription);
}

void StripIdentity::refreshHelpTexts()
{
    StripPresets::refreshPresetTooltip (&strip);
    strip.routingLists.refreshMidiPortHelp();
    strip.presetPrevButton.setTooltip (helpText ("h.s.presetPrev"));
    strip.presetNextButton.setTooltip (helpText ("h.s.presetNext"));
    setBoxTooltip (strip.inputSection.inputBox, helpText ("h.s.input"));
    strip.inputSection.gainKnob.setTooltip (helpText ("h.s.gain"));
    strip.inputSection.invButton.setTooltip (helpText ("h.s.inv"));
    setBoxTooltip (strip.inputSection.midiChannelBox, helpText ("h.s.midiChannel"));
    strip.filterSection.hpfKnob.setTooltip (helpText ("h.s.hpf"));
    strip.filterSection.hpfLabel.setTooltip (helpText ("h.s.hpf"));
    strip.filterSection.lpfKnob.setTooltip (helpText ("h.s.lpf"));
    strip.filterSection.lpfLabel.setTooltip (helpText ("h.s.lpf"));
    for (int i = 0; i < 4; ++i)
    {
        // A slot whose plug-in is loading keeps its loading tooltip.
        if (strip.channel().inserts().pluginLoadId[(size_t) i] == 0)
            strip.insertsSection.insertBoxes[(size_t) i].setTooltip (helpText ("h.s.insert"));
        strip.insertsSection.bypassButtons[(size_t) i].setTooltip (helpText ("h.s.insertBypass"));
        strip.sends.sendBoxes[(size_t) i].setTooltip (helpText ("h.s.send"));
        strip.sends.sendKnobs[(size_t) i].setTooltip (helpText ("h.s.sendKnob"));
        strip.sends.sendMuteButtons[(size_t) i].setTooltip (helpText ("h.s.sendMute"));
    }
    strip.insertsSection.outsButton.setTooltip (helpText ("h.s.outs"));
    setBoxTooltip (strip.outputSection.outputBox, helpText ("h.s.output"));
    strip.faderSection.panKnob.setTooltip (helpText ("h.s.pan"));
    strip.faderSection.fader.setTooltip (helpText (StripView::fadersAsKnobs ? "h.s.faderKnob" : "h.s.fader"));
    strip.faderSection.faderValueBox.setTooltip (helpText ("h.s.faderValue"));
    strip.faderSection.peakLabel.setTooltip (helpText ("h.s.meter"));
    strip.faderSection.muteButton.setTooltip (helpText ("h.s.mute"));
    strip.faderSection.soloButton.setTooltip (helpText ("h.s.solo"));
    strip.faderSection.safeButton.setTooltip (helpText ("h.s.safe"));
    strip.faderSection.armButton.setTooltip (helpText ("h.s.recArm"));
    strip.latencyLabel.setTooltip (helpText ("h.s.latency"));
    strip.sync.readoutKeys.latency = -1; // the next tick adds the latency figures again

    // The same help as the accessible description; Record arm, the filter labels and the
    // instrument outputs button keep only their tooltip.
    describeByTooltip (strip.presetPrevButton);
    describeByTooltip (strip.presetNextButton);
    describeByTooltip (strip.inputSection.inputBox);
    describeByTooltip (strip.inputSection.gainKnob);
    describeByTooltip (strip.inputSection.invButton);
    describeByTooltip (strip.outputSection.outputBox);
    describeByTooltip (strip.faderSection.panKnob);
    describeByTooltip (strip.faderSection.fader);
    describeByTooltip (strip.faderSection.faderValueBox);
    describeByTooltip (strip.faderSection.peakLabel);
    describeByTooltip (strip.faderSection.muteButton);
    describeByTooltip (strip.faderSection.soloButton);
    describeByTooltip (strip.faderSection.safeButton);
    describeByTooltip (strip.latencyLabel);
    describeByTooltip (strip.filterSection.hpfKnob);
    describeByTooltip (strip.filterSection.lpfKnob);
    strip.inputSection.midiPortBox.setDescription (labelTooltip (strip.inputSection.midiPortBox));
    strip.inputSection.midiChannelBox.setDescription (labelTooltip (strip.inputSection.midiChannelBox));
    describeByTooltip (strip.inputSection.appButton);
    for (int i = 0; i < 4; ++i)
    {
        describeByTooltip (strip.insertsSection.insertBoxes[(size_t) i]);
        describeByTooltip (strip.insertsSection.bypassButtons[(size_t) i]);
        describeByTooltip (strip.sends.sendBoxes[(size_t) i]);
        describeByTooltip (strip.sends.sendKnobs[(size_t) i]);
        describeByTooltip (strip.sends.sendMuteButtons[(size_t) i]);
    }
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
