// The input band's choosers as the strip's routing lists fill them: the input list with its
// choice (which becomes the model's), the application button's count and the MIDI ports.
// Message thread.

#include "ui/strip/sections/InputSection.h"

#include "mixer/RouteNames.h"
#include "ui/controls/HelpText.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/RoutingListModel.h"

void InputSection::showInputList (const RoutingListModel& list, int chosen, bool enabled)
{
    // An earlier call may have left the box disabled, so it is enabled again before the fill and
    // disabled last, only when asked.
    inputBox.setEnabled (true);
    list.fill (inputBox);
    // The model takes the choice before the box shows it, and the box then changes silently, so
    // this one edit is all that a refill sends.
    host.applyEdit (ChannelEdit::set ("input", chosen, 0, ChannelEdit::Reach::alone));
    inputBox.setSelectedId (chosen, juce::dontSendNotification);
    if (! enabled)
        inputBox.setEnabled (false);
}

int InputSection::shownInput() const
{
    // 0 when nothing is selected.
    return inputBox.getSelectedId();
}

RoutingListModel InputSection::listedInputs() const
{
    return RoutingListModel::read (inputBox);
}

bool InputSection::listsInput (int id) const
{
    return inputBox.indexOfItemId (id) >= 0;
}

void InputSection::takeInput (int id, juce::NotificationType notification)
{
    // The edit goes to the box as a callback, with id captured by value. Unlike the one in
    // showInputList, it is not restricted to Reach::alone.
    inputBox.showTaken (id, notification, [this, id]
                        { host.applyEdit (ChannelEdit::set ("input", id)); });
}

int InputSection::inputChooserWidth() const
{
    return inputBox.getWidth();
}

juce::Rectangle<int> InputSection::inputChooserScreenArea() const
{
    return inputBox.getScreenBounds();
}

bool InputSection::badgeRoomStale() const
{
    // Only a badge appearing or going makes the room stale: a change from 2 to 3 does not, nor
    // does anything while the box is hidden.
    return inputBox.isVisible() && (inputBadge() != 0) != inputBadgeRoom;
}

void InputSection::showExtraInputs (int count)
{
    appButton.setVisible (inputBox.isVisible());
    inputBox.getProperties().set ("extraCount", count);

    // The wording depends on the selected id, so the input choice must be in the box before this
    // runs.
    const bool app = RouteIds::isApp (inputBox.getSelectedId());
    if (app && count > 0)
        appButton.setTooltip (tr ("Add more applications (") + juce::String (count)
                              + tr (" added): their audio is summed into this channel's input."));
    else if (app)
        appButton.setTooltip (tr ("Add more applications: their audio is summed into this channel's input."));
    else
        appButton.setTooltip (tr ("App Capture: pick an application as this channel's input."));
}

// An item's id is its index in midiPortNames plus one, so names and items must be added in step.
// With two devices, None is 1, All is 2 and the devices are 3 and 4.
void InputSection::showMidiPorts (const std::vector<MidiPortItem>& ports, const juce::String& port)
{
    midiPortBox.clear (juce::dontSendNotification);
    midiPortNames.clear();
    midiPortNames.add ({});
    midiPortBox.addItem (tr ("None"), 1);
    midiPortNames.add ("*");
    midiPortBox.addItem (tr ("All"), 2);
    midiPortBox.addSeparator();
    for (const auto& device : ports)
    {
        midiPortNames.add (device.identifier);
        midiPortBox.addItem (device.name.isNotEmpty() ? device.name : device.identifier, midiPortNames.size());
    }
    midiDevicePorts = (int) ports.size();
    // indexOf gives -1 for a port not in the list, which makes chosen 0. An empty port finds None.
    int chosen = midiPortNames.indexOf (port) + 1;
    if (chosen < 1)
    {
        midiPortBox.addSeparator();
        // The absent port keeps its identifier under the next id, 5 after two devices, so the
        // selection still maps back to it. midiDevicePorts does not count it.
        midiPortNames.add (port);
        midiPortBox.addItem (tr ("(missing device)"), midiPortNames.size());
        chosen = midiPortNames.size();
    }
    midiPortBox.setSelectedId (chosen, juce::dontSendNotification);
}

void InputSection::showMidiPortHelp()
{
    const auto shown = midiPortBox.getText();
    const auto tip = (shown.isNotEmpty() ? shown + "\n" : juce::String()) + helpText ("h.s.midiPort");
    midiPortBox.setTooltip (tip);
    // The label covers the box's text and is what the mouse hovers over, so it needs the tip too.
    for (auto* child : midiPortBox.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setTooltip (tip);
}
