// What the strip answers its identity, its learn menus and its own context
// menu (StripPartHosts): the strip as their component, its selection and place,
// the name and icon repaints, the menus and editors the proxies and the strip
// menu open, and the titles and help of the strip's own controls beside its
// sections. Message thread.

#include "ui/strip/StripPartHosts.h"

#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/sections/SectionHelp.h"

juce::Component& StripPartHosts::stripComponent()
{
    return strip;
}

bool StripPartHosts::isSelected() const
{
    return strip.selected;
}

int StripPartHosts::stripNumber() const
{
    return strip.place.stripNumber;
}

int StripPartHosts::stripCount() const
{
    return strip.place.stripCount;
}

juce::String StripPartHosts::stackDescription() const
{
    return strip.place.stackDescription;
}

void StripPartHosts::keepStackDescription (const juce::String& description)
{
    strip.place.stackDescription = description;
}

void StripPartHosts::repaintName()
{
    strip.repaint (strip.bands.nameArea);
}

void StripPartHosts::repaintIcon()
{
    strip.repaint (strip.iconArea);
}

void StripPartHosts::showStripMenu (juce::Rectangle<int> screenArea)
{
    strip.stripMenu.showStripMenu (screenArea);
}

void StripPartHosts::showNameEditor()
{
    strip.editors.showNameEditor();
}

void StripPartHosts::showIconPicker()
{
    strip.editors.showIconPicker();
}

void StripPartHosts::showColourPicker()
{
    strip.editors.showColourPicker();
}

void StripPartHosts::listenForStripMenuKey (juce::Component& proxy)
{
    proxy.addKeyListener (&strip.stripMenu);
}

void StripPartHosts::titleOwnControls (const juce::String& channelName)
{
    strip.presetBox.setTitle (channelName + tr (" preset"));
    strip.presetPrevButton.setTitle (tr ("Previous preset ") + channelName);
    strip.presetNextButton.setTitle (tr ("Next preset ") + channelName);
    strip.latencyLabel.setTitle (channelName + tr (" latency"));
}

void StripPartHosts::helpOwnControls()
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

void StripPartHosts::refreshFilterScLive()
{
    strip.follow.refreshFilterScLive();
}

void StripPartHosts::forgetShownReadouts()
{
    strip.sync.readoutKeys.filterLive = { -1, -1 };
    strip.sync.readoutKeys.latency = -1; // the next tick adds the latency figures again
}

std::vector<ChannelStrip*> StripPartHosts::vcaMasters() const
{
    return strip.place.collectVcaMasters();
}

void StripPartHosts::showCopyPartsDialog()
{
    StripSelection::showCopyPartsDialog (strip);
}

void StripPartHosts::pasteToSelection()
{
    StripSelection::pasteToSelection (StripSelection::selectionOf (strip));
}

void StripPartHosts::resetChannelOrSelection()
{
    StripSelection::resetChannelOrSelection (strip);
}
