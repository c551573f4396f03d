// The strip's answers to its band views and its remote entry points
// (SectionHosts): the title room, badge place and the filter and output
// captions, read from the strip's layout and captions, and the remote's
// answers, read from the strip's controls and levels. The input caption as
// drawn is beside the paint's text helpers, in ChannelStripPaint.cpp.

#include "ui/strip/SectionHosts.h"

#include "ui/strip/ChannelStrip.h"

juce::Rectangle<int> SectionHosts::inputTitleRoom() const
{
    return strip.bands.headingTitleRoom (0);
}

juce::Rectangle<int> SectionHosts::inputBadgeArea() const
{
    return strip.bands.monoStereoArea;
}

juce::String SectionHosts::filterCaption() const
{
    return StripPaint::sectionCaption (strip, 2);
}

juce::String SectionHosts::outputCaption() const
{
    return StripPaint::sectionCaption (strip, 6);
}

void SectionHosts::remoteControlsToModel()
{
    strip.document.writeControlsToModel();
    strip.channel().fillModel (strip.channel().model(), Channel::ModelFill::controls);
}

int SectionHosts::remoteInsertChoice (int slot) const
{
    return strip.insertsSection.insertBoxes[(size_t) slot].getSelectedId();
}

juce::String SectionHosts::remoteInsertText (int slot) const
{
    return strip.insertsSection.insertBoxes[(size_t) slot].getText();
}

juce::String SectionHosts::remoteSendText (int send) const
{
    return strip.sends.sendBoxes[(size_t) send].getText();
}

std::array<float, 2> SectionHosts::remoteMeterLevels() const
{
    return { strip.faderSection.meterLevelL, strip.faderSection.meterLevelR };
}
