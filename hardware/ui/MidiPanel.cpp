/*
 * Draws two glass sections side by side, inputs on the left and outputs on the right, and lets
 * each input be switched on or off. The constructor takes both port lists once and makes one
 * switch per input, so switches[i] belongs to inputs[i]; layout and painting rely on that shared
 * index. resized() sets the two section rectangles and paint() draws inside them, so switches and
 * painted rows line up only while both use the same row arithmetic. A click goes through
 * switched(), which edits the caller's set, announces the new state, tells the owner and repaints.
 */
#include "hardware/ui/MidiPanel.h"

#include "platform/A11y.h"
#include "ui/controls/HelpText.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

#include <algorithm>

namespace HardwareUi
{
namespace
{
// Shared by painting, the section height and the switch positions, which must agree.
constexpr int rowPitch = 30;
const juce::Colour knobOff (0xff909098);

// Calls paintRow with each row's index and rectangle, inset 12 on both sides and starting 30 below
// the area's top to clear the title. With the area's top at 14, row 2 starts at 14 + 30 + 60 =
// 104.
template <typename Painter>
void forEachRow (juce::Graphics& g, juce::Rectangle<int> area, int count, Painter&& paintRow)
{
    for (int i = 0; i < count; ++i)
    {
        const juce::Rectangle<int> row (area.getX() + 12, area.getY() + 30 + rowPitch * i, area.getWidth() - 24, rowPitch);
        // The first row gets no line, so lines stand only between rows.
        if (i > 0)
        {
            g.setColour (juce::Colour (0xff151517).withAlpha ((juce::uint8) 0x99));
            g.fillRect (row.getX(), row.getY(), row.getWidth(), 1);
        }
        paintRow (i, row);
    }
}

void drawSection (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title)
{
    fillGlassPanel (g, area, 7.0f);
    const juce::Rectangle<int> titleArea (area.getX(), area.getY() + 8, area.getWidth(), 18);
    g.setColour (readableOnGlassIn (juce::Colour (0xffe0a030), bodyTextContrast, area, titleArea));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (title, titleArea, juce::Justification::centred, false);
}
} // namespace

PortSwitch::PortSwitch (const juce::String& portName) : juce::Button (portName) {}

void PortSwitch::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    const bool on = getToggleState();
    // Centred in the button: in the 44 by 30 bounds that resized() gives, the track starts at x 5,
    // y 6.
    const juce::Rectangle<float> track ((float) (getWidth() - 34) / 2.0f, (float) (getHeight() - 18) / 2.0f, 34.0f, 18.0f);
    auto colour = on ? juce::Colour (0xff4a4a50).brighter (0.55f) : juce::Colour (0xff4a4a50).darker (0.3f);
    if (isMouseOver)
        colour = colour.brighter (0.08f);
    g.setColour (colour);
    g.fillRoundedRectangle (track, 9.0f);
    g.setColour (juce::Colour (0xff151517));
    g.drawRoundedRectangle (track, 9.0f, 1.0f);
    // The knob's centre rests 9 from one end of the 34 wide track, so its radius of 6 leaves 3
    // clear there.
    const float cx = track.getX() + (on ? 25.0f : 9.0f);
    const float cy = track.getY() + 9.0f;
    g.setColour (on ? juce::Colour (0xffffffff) : knobOff);
    g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
}

MidiPanel::MidiPanel (MidiPortSource sourceToUse) : source (std::move (sourceToUse))
{
    if (source.inputs)
        inputs = source.inputs();
    outputs = source.outputs ? source.outputs() : juce::MidiOutput::getAvailableDevices();

    for (auto& port : inputs)
    {
        auto portSwitch = std::make_unique<PortSwitch> (port.name);
        portSwitch->setClickingTogglesState (true);
        portSwitch->setTitle (port.name);
        // Without a set, each port counts as on.
        const bool off = source.disabled != nullptr && source.disabled->count (port.identifier) != 0;
        // Set without notification and before onClick is assigned, so building the page neither
        // edits the set nor calls portsChanged.
        portSwitch->setToggleState (! off, juce::dontSendNotification);
        portSwitch->setTooltip (helpText ("h.hw.midiPort"));
        // The unique_ptr is moved into the vector below, but the switch itself stays at the same
        // address, so this pointer holds as long as the panel owns the switch.
        auto* raw = portSwitch.get();
        const auto identifier = port.identifier;
        portSwitch->onClick = [this, raw, identifier]
        { switched (*raw, identifier); };
        addAndMakeVisible (*portSwitch);
        switches.push_back (std::move (portSwitch));
    }
}

MidiPanel::~MidiPanel() = default;

void MidiPanel::switched (PortSwitch& portSwitch, const juce::String& identifier)
{
    // The button has already toggled when onClick runs, so this is the new state.
    const bool on = portSwitch.getToggleState();
    if (source.disabled != nullptr)
    {
        if (on)
            source.disabled->erase (identifier);
        else
            source.disabled->insert (identifier);
    }
    A11y::announce (portSwitch.getTitle() + (on ? tr (" on") : tr (" off")));
    // Comes after the edit, so the owner finds the new contents in the set; it is called even when
    // there is no set.
    if (source.portsChanged)
        source.portsChanged();
    // The dot and the colour of the name are drawn by the panel, not by the switch, so the panel
    // has to be redrawn too.
    repaint();
}

void MidiPanel::resized()
{
    // 38 is two outer margins of 14 and a gap of 10. At a width of 638 each section is 300 wide:
    // inputs from 14 to 314, outputs from 324 to 624.
    const int a = (getWidth() - 38) / 2;
    // Both sections take the height of the longer list, with at least one row so that "none" fits.
    // The extra 40 is 30 for the title and 10 below the last row.
    const int r = std::max (1, std::max (inputs.size(), outputs.size()));
    inputsArea = { 14, 14, a, rowPitch * r + 40 };
    outputsArea = { a + 24, 14, a, rowPitch * r + 40 };
    // Repeats the row positions of forEachRow; the right edge lies 12 inside the section, where
    // the painted row ends.
    for (size_t i = 0; i < switches.size(); ++i)
        switches[i]->setBounds (inputsArea.getRight() - 56, inputsArea.getY() + 30 + rowPitch * (int) i, 44, rowPitch);
}

void MidiPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3f3f44));
    drawSection (g, inputsArea, tr ("MIDI INPUTS"));
    drawSection (g, outputsArea, tr ("MIDI OUTPUTS"));
    g.setFont (juce::Font (14.0f));
    // The names sit straight on the panels, which follow the theme: each row's are kept readable
    // on the band of the shading behind that row.
    const juce::Colour nameText (textBright), dimText (textDim);

    if (inputs.isEmpty())
    {
        const juce::Rectangle<int> none (inputsArea.getX(), inputsArea.getY() + 30, inputsArea.getWidth(), 30);
        g.setColour (readableOnGlassIn (dimText, bodyTextContrast, inputsArea, none));
        g.drawText (tr ("none"), none, juce::Justification::centred, false);
    }
    else
    {
        forEachRow (g, inputsArea, inputs.size(), [&] (int i, juce::Rectangle<int> row)
                    {
                        const bool on = switches[(size_t) i]->getToggleState();
                        g.setColour (on ? juce::Colour (0xff40c040) : juce::Colour (0xff25252a));
                        g.fillEllipse ((float) row.getX() + 3.0f, (float) row.getY() + (float) (row.getHeight() - 8) / 2.0f, 8.0f, 8.0f);
                        g.setColour (readableOnGlassIn (on ? nameText : dimText, bodyTextContrast, inputsArea, row));
                        // Starting at 18 and 70 narrower than the row, the name ends 52 before the
                        // row's right edge, 8 clear of the 44 wide switch.
                        g.drawText (inputs[i].name, row.getX() + 18, row.getY(), std::max (0, row.getWidth() - 70), row.getHeight(),
                                    juce::Justification::centredLeft, true); });
    }

    if (outputs.isEmpty())
    {
        const juce::Rectangle<int> none (outputsArea.getX(), outputsArea.getY() + 30, outputsArea.getWidth(), 30);
        g.setColour (readableOnGlassIn (dimText, bodyTextContrast, outputsArea, none));
        g.drawText (tr ("none"), none, juce::Justification::centred, false);
    }
    else
    {
        forEachRow (g, outputsArea, outputs.size(), [&] (int i, juce::Rectangle<int> row)
                    {
                        g.setColour (readableOnGlassIn (nameText, bodyTextContrast, outputsArea, row));
                        g.drawText (outputs[i].name, row.getX(), row.getY(), std::max (0, row.getWidth() - 80), row.getHeight(),
                                    juce::Justification::centredLeft, true);
                        g.setColour (readableOnGlassIn (dimText, bodyTextContrast, outputsArea, row));
                        g.setFont (juce::Font (12.0f));
                        g.drawText (tr ("connected"), row, juce::Justification::centredRight, false);
                        // Back to the name size, since the next row's name is drawn with whatever
                        // font is set.
                        g.setFont (juce::Font (14.0f)); });
    }
}
} // namespace HardwareUi
