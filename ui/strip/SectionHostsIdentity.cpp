// What the strip answers its identity, its learn menus and its own context
// menu (SectionHosts): the strip as their component, its selection and place,
// the name and icon repaints, the menus and editors the proxies and the strip
// menu open, and the titles and help of the strip's own controls beside its
// sections. Message thread.

#include "ui/strip/SectionHosts.h"

#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/sections/SectionHelp.h"

juce::Component& SectionHosts::stripComponent()
{
    return strip;
}

bool SectionHosts::isSelected() const
{
    return strip.selected;
}

int SectionHosts::stripNumber() const
{
    return strip.place.stripNumber;
}

int SectionHosts::stripCount() const
{
    return strip.place.stripCount;
}

juce::String SectionHosts::stackDescription() const
{
    return strip.place.stackDescription;
}

void SectionHosts::keepStackDescription (const juce::String& description)
{
    strip.place.stackDescription = description;
}

void SectionHosts::repaintName()
{
    strip.repaint (strip.bands.nameArea);
}

void SectionHosts::repaintIcon()
{
    strip.repaint (strip.iconArea);
}

void SectionHosts::showStripMenu (juce::Rectangle<int> screenArea)
{
    strip.stripMenu.showStripMenu (screenArea);
}

void SectionHosts::showNameEditor()
{
    strip.editors.showNameEditor();
}

void SectionHosts::showIconPicker()
{
    strip.editors.showIconPicker();
}

void SectionHosts::showColourPicker()
{
    strip.editors.showColourPicker();
}

void SectionHosts::listenForStripMenuKey (juce::Component& proxy)
{
    proxy.addKeyListener (&strip.stripMenu);
}

void SectionHosts::titleOwnControls (const juce::String& channelName)
{
    strip.presetBox.setTitle (channelName + tr (" preset"));
    strip.presetPrevButton.setTitle (tr ("Previous preset ") + channelName);
    strip.presetNextButton.setTitle (tr ("Next preset ") + channelName);
    strip.latencyLabel.setTitle (channelName + tr (" latency"));
}

void SectionHosts::helpOwnControls()
{
    // The preset chooser's help follows what it shows.
    StripPresets::refreshPresetTooltip (&strip);
    strip.presetPrevButton.setTooltip (helpText ("h.s.presetPrev"));
    strip.presetNextButton.setTooltip (helpText ("h.s.presetNext"));
    strip.latencyLabel.setTooltip (helpText ("h.s.latency"));
    SectionHelp::describeByTooltip (strip.presetPrevButton);
    SectionHelp::describeByTooltip (strip.presetNextButton);
    SectionHelp::describeByTooltip (strip.latencyLabel);
}

void SectionHosts::refreshFilterScLive()
{
    strip.follow.refreshFilterScLive();
}

void SectionHosts::forgetShownReadouts()
{
    strip.sync.readoutKeys.filterLive = { -1, -1 };
    strip.sync.readoutKeys.latency = -1; // the next tick adds the latency figures again
}

std::vector<ChannelStrip*> SectionHosts::vcaMasters() const
{
    return strip.place.collectVcaMasters();
}

void SectionHosts::showCopyPartsDialog()
{
    StripSelection::showCopyPartsDialog (strip);
}

void SectionHosts::pasteToSelection()
{
    StripSelection::pasteToSelection (StripSelection::selectionOf (strip));
}

void SectionHosts::resetChannelOrSelection()
{
    StripSelection::resetChannelOrSelection (strip);
}
