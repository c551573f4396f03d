// What a strip's controls say to a screen reader and to a hovering mouse:
// accessible titles that carry the channel name (renewed when the name, the
// strip's place or the language changes), tooltips looked up by help key with
// the same text as accessible description, and the strip's own tooltip by the
// painted area under the mouse. Message thread.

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

void ChannelStrip::refreshAccessibleTitles()
{
    const auto& n = channel().identity().name;
    setTitle (tr ("Channel ") + n + (place.stripCount >= 1 ? ", " + juce::String (place.stripNumber) + tr (" of ") + juce::String (place.stripCount) : juce::String()));
    for (int k = 0; k < 7; ++k)
        if (auto& key = sectionProxies[(size_t) k]; key != nullptr)
        {
            key->setTitle (tr (sectionMenuNames[k]) + tr (" menu, ") + n);
            key->setDescription (tr ("Press to open the menu: Reset, Copy and Paste of this section. It acts on the selected channels."));
        }
    faderSection.fader.setTitle (n + tr (" fader"));
    faderSection.panKnob.setTitle (n + tr (" pan"));
    faderSection.muteButton.setTitle (tr ("Mute ") + n);
    faderSection.soloButton.setTitle (tr ("Solo ") + n);
    faderSection.safeButton.setTitle (tr ("Solo Safe ") + n);
    faderSection.armButton.setTitle (tr ("Record arm ") + n);
    presetBox.setTitle (n + tr (" preset"));
    presetPrevButton.setTitle (tr ("Previous preset ") + n);
    presetNextButton.setTitle (tr ("Next preset ") + n);
    inputSection.inputBox.setTitle (n + tr (" input"));
    inputSection.gainKnob.setTitle (n + tr (" input gain"));
    inputSection.invButton.setTitle (tr ("Invert phase ") + n);
    inputSection.appButton.setTitle (tr ("Add application to input ") + n);
    inputSection.midiPortBox.setTitle (n + tr (" MIDI port"));
    inputSection.midiChannelBox.setTitle (n + tr (" MIDI channel"));
    filterSection.hpfKnob.setTitle (n + tr (" high-pass filter"));
    filterSection.lpfKnob.setTitle (n + tr (" low-pass filter"));
    follow.refreshFilterScLive();
    for (int i = 0; i < 4; ++i)
    {
        const auto number = juce::String (i + 1);
        insertsSection.insertBoxes[(size_t) i].setTitle (n + tr (" insert ") + number);
        insertsSection.bypassButtons[(size_t) i].setTitle (tr ("Bypass insert ") + number + " " + n);
        sends.sendBoxes[(size_t) i].setTitle (n + tr (" send ") + number + tr (" destination"));
        sends.sendKnobs[(size_t) i].setTitle (n + tr (" send ") + number + tr (" level"));
        sends.sendMuteButtons[(size_t) i].setTitle (tr ("Mute send ") + number + " " + n);
    }
    if (faderSection.fader.getTextValueSuffix() != " dB")
    {
        faderSection.fader.setTextValueSuffix (" dB");
        faderSection.fader.updateText();
    }
    outputSection.outputBox.setTitle (n + tr (" output"));
    faderSection.faderValueBox.setTitle (n + tr (" fader value"));
    faderSection.peakLabel.setTitle (n + tr (" peak level"));
    latencyLabel.setTitle (n + tr (" latency"));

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
    for (juce::Component* c : { (juce::Component*) &faderSection.fader, (juce::Component*) &filterSection.hpfKnob, (juce::Component*) &filterSection.lpfKnob })
    {
        c->setWantsKeyboardFocus (true);
        c->setMouseClickGrabsKeyboardFocus (false);
    }
    stackToggleTitle (place.stackDescription);
}

void ChannelStrip::refreshHelpTexts()
{
    StripPresets::refreshPresetTooltip (this);
    routingLists.refreshMidiPortHelp();
    presetPrevButton.setTooltip (helpText ("h.s.presetPrev"));
    presetNextButton.setTooltip (helpText ("h.s.presetNext"));
    setBoxTooltip (inputSection.inputBox, helpText ("h.s.input"));
    inputSection.gainKnob.setTooltip (helpText ("h.s.gain"));
    inputSection.invButton.setTooltip (helpText ("h.s.inv"));
    setBoxTooltip (inputSection.midiChannelBox, helpText ("h.s.midiChannel"));
    filterSection.hpfKnob.setTooltip (helpText ("h.s.hpf"));
    filterSection.hpfLabel.setTooltip (helpText ("h.s.hpf"));
    filterSection.lpfKnob.setTooltip (helpText ("h.s.lpf"));
    filterSection.lpfLabel.setTooltip (helpText ("h.s.lpf"));
    for (int i = 0; i < 4; ++i)
    {
        // A slot whose plug-in is loading keeps its loading tooltip.
        if (channel().inserts().pluginLoadId[(size_t) i] == 0)
            insertsSection.insertBoxes[(size_t) i].setTooltip (helpText ("h.s.insert"));
        insertsSection.bypassButtons[(size_t) i].setTooltip (helpText ("h.s.insertBypass"));
        sends.sendBoxes[(size_t) i].setTooltip (helpText ("h.s.send"));
        sends.sendKnobs[(size_t) i].setTooltip (helpText ("h.s.sendKnob"));
        sends.sendMuteButtons[(size_t) i].setTooltip (helpText ("h.s.sendMute"));
    }
    insertsSection.outsButton.setTooltip (helpText ("h.s.outs"));
    setBoxTooltip (outputSection.outputBox, helpText ("h.s.output"));
    faderSection.panKnob.setTooltip (helpText ("h.s.pan"));
    faderSection.fader.setTooltip (helpText (StripView::fadersAsKnobs ? "h.s.faderKnob" : "h.s.fader"));
    faderSection.faderValueBox.setTooltip (helpText ("h.s.faderValue"));
    faderSection.peakLabel.setTooltip (helpText ("h.s.meter"));
    faderSection.muteButton.setTooltip (helpText ("h.s.mute"));
    faderSection.soloButton.setTooltip (helpText ("h.s.solo"));
    faderSection.safeButton.setTooltip (helpText ("h.s.safe"));
    faderSection.armButton.setTooltip (helpText ("h.s.recArm"));
    latencyLabel.setTooltip (helpText ("h.s.latency"));
    sync.readoutKeys.latency = -1; // the next tick adds the latency figures again

    // The same help as the accessible description; Record arm, the filter labels and the
    // instrument outputs button keep only their tooltip.
    describeByTooltip (presetPrevButton);
    describeByTooltip (presetNextButton);
    describeByTooltip (inputSection.inputBox);
    describeByTooltip (inputSection.gainKnob);
    describeByTooltip (inputSection.invButton);
    describeByTooltip (outputSection.outputBox);
    describeByTooltip (faderSection.panKnob);
    describeByTooltip (faderSection.fader);
    describeByTooltip (faderSection.faderValueBox);
    describeByTooltip (faderSection.peakLabel);
    describeByTooltip (faderSection.muteButton);
    describeByTooltip (faderSection.soloButton);
    describeByTooltip (faderSection.safeButton);
    describeByTooltip (latencyLabel);
    describeByTooltip (filterSection.hpfKnob);
    describeByTooltip (filterSection.lpfKnob);
    inputSection.midiPortBox.setDescription (labelTooltip (inputSection.midiPortBox));
    inputSection.midiChannelBox.setDescription (labelTooltip (inputSection.midiChannelBox));
    describeByTooltip (inputSection.appButton);
    for (int i = 0; i < 4; ++i)
    {
        describeByTooltip (insertsSection.insertBoxes[(size_t) i]);
        describeByTooltip (insertsSection.bypassButtons[(size_t) i]);
        describeByTooltip (sends.sendBoxes[(size_t) i]);
        describeByTooltip (sends.sendKnobs[(size_t) i]);
        describeByTooltip (sends.sendMuteButtons[(size_t) i]);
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
