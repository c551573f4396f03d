/*
 * Lets the user tick, order and apply the audio devices to use together. buildRows merges the
 * setup in use with the devices connected now into the row list, which then holds the editable
 * state: summary and apply read it, while info stays as it was when the panel was built. apply
 * turns the ticked, connected rows into a setup and posts it to the callback; until then the edits
 * stay inside the panel.
 */
#include "hardware/ui/DevicesPanel.h"

#include "ui/controls/HelpText.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>

namespace HardwareUi
{
namespace
{
constexpr int panelWidth = 700;
constexpr int listTop = 82;
constexpr int buttonWidth = 96;

bool hasRow (const std::vector<RowList::Row>& rows, const juce::String& name)
{
    return std::any_of (rows.begin(), rows.end(), [&] (const RowList::Row& r)
                        { return r.name == name; });
}

// The setup's devices come first, ticked and in their setup order, so the list shows the channel
// order in use. One that is not connected keeps its place with the channel counts stored in the
// setup; a connected one takes the counts the device reports now.
std::vector<RowList::Row> buildRows (const HardwareDialogInfo& info)
{
    std::vector<RowList::Row> rows;
    for (auto& device : info.setup.devices)
    {
        RowList::Row row;
        row.name = device.name;
        row.ins = device.ins;
        row.outs = device.outs;
        row.used = true;
        row.connected = false;
        for (auto& present : info.devices)
            if (present.name == device.name)
            {
                row.ins = present.ins;
                row.outs = present.outs;
                row.virtualCable = present.isVirtualCable;
                row.connected = true;
            }
        rows.push_back (row);
    }
    // Two passes put the devices that are not virtual cables ahead of the cables. hasRow also sees
    // the rows added so far, so a name gets one row here even if the connected list repeats it.
    for (const bool cables : { false, true })
        for (auto& present : info.devices)
            if (present.isVirtualCable == cables && ! hasRow (rows, present.name))
            {
                RowList::Row row;
                row.name = present.name;
                row.ins = present.ins;
                row.outs = present.outs;
                row.virtualCable = present.isVirtualCable;
                rows.push_back (row);
            }
    return rows;
}
} // namespace

Panel::Panel (HardwareDialogInfo infoToShow, std::function<void (const HardwareSetup&)> applyCallback)
    : info (std::move (infoToShow)), onApply (std::move (applyCallback))
{
    rows.rows = buildRows (info);
    rows.master = info.setup.master;
    const bool masterTicked = std::any_of (rows.rows.begin(), rows.rows.end(), [this] (const RowList::Row& r)
                                           { return r.used && r.name == rows.master; });
    // The master has to name a ticked row. If the setup's master does not, the first ticked row
    // takes over, connected or not; with no row ticked the name stays empty.
    if (! masterTicked)
    {
        rows.master = {};
        for (auto& r : rows.rows)
            if (r.used)
            {
                rows.master = r.name;
                break;
            }
    }

    // The summary line is painted by the panel and not by the list, so a change in the list has to
    // repaint the panel.
    rows.onChange = [this]
    { repaint(); };
    viewport.setViewedComponent (&rows, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setWantsKeyboardFocus (false);
    viewport.setTitle (tr ("Devices"));
    rows.setTitle (tr ("Devices"));
    addAndMakeVisible (viewport);

    const juce::Colour moveColour (0xff4a4a50);
    moveUpButton.setButtonText (tr ("Move up"));
    moveDownButton.setButtonText (tr ("Move down"));
    moveUpButton.setTooltip (helpText ("h.hw.up"));
    moveDownButton.setTooltip (helpText ("h.hw.down"));
    // The look draws a button in its own colours only when asked to keep them.
    for (auto* b : { &moveUpButton, &moveDownButton, &applyButton })
        b->getProperties().set ("keepColours", true);
    for (auto* b : { &moveUpButton, &moveDownButton })
    {
        b->setColour (juce::TextButton::buttonColourId, moveColour);
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe8e8ec));
        addAndMakeVisible (*b);
    }
    moveUpButton.onClick = [this]
    { rows.move (-1); };
    moveDownButton.onClick = [this]
    { rows.move (1); };

    applyButton.setButtonText (tr ("Apply"));
    applyButton.setTooltip (helpText ("h.hw.apply"));
    applyButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3a67b8));
    applyButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
    applyButton.onClick = [this]
    { apply(); };
    addAndMakeVisible (applyButton);

    const int listHeight = RowList::rowPitch * std::max (1, (int) rows.rows.size());
    rows.setSize (590, listHeight + 4);
    // The panel grows with the list up to 514 (320 + 194) and the list scrolls beyond that.
    // resized gives the view h - 182, so a list height of 200 makes a panel of 394 with a view of
    // 212, enough for the content of 204 without a scroll bar. The size is set last because it
    // lays out the children through resized.
    setSize (panelWidth, listHeight < 320 ? listHeight + 194 : 514);
}

void Panel::apply()
{
    HardwareSetup setup;
    for (auto& row : rows.rows)
        if (row.used && row.connected)
            setup.devices.push_back ({ row.name, row.ins, row.outs });
    if (setup.devices.empty())
        return;
    // The first device is the fallback master: a ticked master that is not connected is missing
    // from setup.devices, so its name must not be passed on.
    setup.master = setup.devices.front().name;
    for (auto& d : setup.devices)
        if (d.name == rows.master)
            setup.master = rows.master;

    juce::MessageManager::callAsync ([callback = onApply, setup]
                                     {
                                         if (callback)
                                             callback (setup); });
}

juce::String Panel::summary() const
{
    // A device of the setup in use counts the channels it has open, which may be fewer than
    // the device offers; any other ticked device counts all of its own.
    int count = 0, ins = 0, outs = 0;
    for (auto& row : rows.rows)
        if (row.used && row.connected)
        {
            ++count;
            const auto inUse = std::find_if (info.setup.devices.begin(), info.setup.devices.end(),
                                             [&] (const HardwareSetup::Device& d)
                                             { return d.name == row.name; });
            // A device open with 2 inputs and 2 outputs out of 8 and 8 adds 2 and 2; a setup entry
            // with no channels either way is treated like a newly ticked device and adds 8 and 8.
            const bool counted = inUse != info.setup.devices.end() && (inUse->ins > 0 || inUse->outs > 0);
            ins += counted ? inUse->ins : row.ins;
            outs += counted ? inUse->outs : row.outs;
        }
    if (count == 0)
        return tr ("Choose at least one device");
    juce::String text;
    text << count << (count == 1 ? tr (" device") : tr (" devices")) << ":  " << ins << tr (" inputs  /  ") << outs
         << tr (" outputs");
    if (count >= 2)
    {
        // A disconnected master is still named here, with a mark; apply then hands over the first
        // ticked, connected device as master.
        const bool masterConnected = std::any_of (rows.rows.begin(), rows.rows.end(), [&] (const RowList::Row& r)
                                                  { return r.name == rows.master && r.connected; });
        text << tr ("   (clock: ") << rows.master << (masterConnected ? juce::String() : tr (" (not connected)")) << ")";
    }
    return text;
}

void Panel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xff3f3f44));
    const juce::Rectangle<int> panel (6, 6, std::max (0, w - 12), std::max (0, h - 12));
    fillGlassPanel (g, panel, 7.0f);

    // Each text is kept readable on the band of the panel's shading it sits on.
    const juce::Rectangle<int> heading (24, 14, 400, 26), help (24, 42, w - 48, 34), summaryArea (24, h - 84, w - 48, 18);
    g.setColour (readableOnGlassIn (juce::Colour (textBright), captionTextContrast, panel, heading));
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText (tr ("Audio Hardware"), heading, juce::Justification::centredLeft, true);

    g.setColour (readableOnGlassIn (juce::Colour (textDim), bodyTextContrast, panel, help));
    g.setFont (juce::Font (12.0f));
    g.drawFittedText (tr ("Tick the devices to use together. Click a row to select it (Cmd = add, Shift = range), then drag the selection by the bars on the left (or use Move up / Move down): that is the channel order. Your routing and I/O names follow their hardware."),
                      help, juce::Justification::topLeft, 2);

    g.setColour (readableOnGlassIn (juce::Colour (textNormal), bodyTextContrast, panel, summaryArea));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (summary(), summaryArea, juce::Justification::centredLeft, true);
    // The note about missing virtual cables names an installer that this platform does not have,
    // so it is not shown here.
}

void Panel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The view ends at h - 100, which leaves room for the summary line that paint draws at h - 84
    // and for the buttons at h - 44. These offsets have to change together.
    viewport.setBounds (20, listTop, w - 40, h - 182);
    // The width leaves out the scroll bar, so a bar that appears does not cover the rows.
    rows.setSize (viewport.getWidth() - viewport.getScrollBarThickness(),
                  RowList::rowPitch * std::max (1, (int) rows.rows.size()) + 4);

    juce::Rectangle<int> strip (24, h - 44, w - 48, 32);
    applyButton.setBounds (strip.removeFromRight (buttonWidth));
    strip.removeFromRight (8);
    moveUpButton.setBounds (strip.removeFromLeft (buttonWidth));
    strip.removeFromLeft (6);
    moveDownButton.setBounds (strip.removeFromLeft (buttonWidth));
}
} // namespace HardwareUi
