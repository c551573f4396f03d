// What the fader section's controls say to a screen reader and a hovering mouse: their titles
// after the channel, and their help by key, which is their accessible description too.
// Message thread.

#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/sections/FaderSection.h"
#include "ui/strip/sections/SectionHelp.h"

void FaderSection::setTitles (const juce::String& channelName)
{
    const auto& n = channelName;
    fader.setTitle (n + tr (" fader"));
    panKnob.setTitle (n + tr (" pan"));
    muteButton.setTitle (tr ("Mute ") + n);
    soloButton.setTitle (tr ("Solo ") + n);
    safeButton.setTitle (tr ("Solo Safe ") + n);
    armButton.setTitle (tr ("Record arm ") + n);
    if (fader.getTextValueSuffix() != " dB")
    {
        fader.setTextValueSuffix (" dB");
        fader.updateText();
    }
    faderValueBox.setTitle (n + tr (" fader value"));
    peakLabel.setTitle (n + tr (" peak level"));

    // Keys reach the fader; a click leaves the focus where it was.
    fader.setWantsKeyboardFocus (true);
    fader.setMouseClickGrabsKeyboardFocus (false);
}

void FaderSection::setHelp (bool knobs)
{
    panKnob.setTooltip (helpText ("h.s.pan"));
    fader.setTooltip (helpText (knobs ? "h.s.faderKnob" : "h.s.fader"));
    faderValueBox.setTooltip (helpText ("h.s.faderValue"));
    peakLabel.setTooltip (helpText ("h.s.meter"));
    muteButton.setTooltip (helpText ("h.s.mute"));
    soloButton.setTooltip (helpText ("h.s.solo"));
    safeButton.setTooltip (helpText ("h.s.safe"));
    armButton.setTooltip (helpText ("h.s.recArm"));

    // Record arm keeps only its tooltip.
    using SectionHelp::describeByTooltip;
    describeByTooltip (panKnob);
    describeByTooltip (fader);
    describeByTooltip (faderValueBox);
    describeByTooltip (peakLabel);
    describeByTooltip (muteButton);
    describeByTooltip (soloButton);
    describeByTooltip (safeButton);
}
