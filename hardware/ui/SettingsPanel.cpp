/*
 * Fills the five combo boxes from the open audio device and sends the user's choices back to it.
 * refresh() reads the device and its setup into the boxes; a change in a device box goes through
 * applyDeviceSetup(), which lays the boxes over the current setup, hands that to the device
 * manager and refreshes again. The Master box takes a separate path through masterChosen() to the
 * shared defaultMasterOut. The updating flag stays set during a refresh so that filling a box is
 * not taken for a choice.
 */
#include "hardware/ui/SettingsPanel.h"

#include "hardware/RoundTrip.h"

#include "mixer/RouteNames.h"
#include "ui/controls/HelpText.h"
#include "ui/look/GlassPanel.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>
#include <cmath>

namespace HardwareUi
{
namespace
{
/** Not translated: readChannelChoice reads the count back from the text that follows it. */
const juce::String firstPrefix ("First ");
constexpr int boxHeight = 30;
/** How often a size the sound server changed is looked for; well inside a second. */
constexpr int serverPollMs = 250;

// Item 1 stands for all channels and the "First n" items take ids from 2 upward. With a total of
// 10 and 4 in use the box holds All (10), First 2, First 4 and First 8, and id 3 is selected. A
// count in use of 0 leaves All selected.
void fillChannelChoices (juce::ComboBox& box, int total, int inUse)
{
    box.addItem (tr ("All  (") + juce::String (total) + ")", 1);
    int selected = 1;
    int id = 2;
    for (const int count : { 2, 4, 8, 16, 24, 32, 64 })
    {
        // The counts ascend, so the first one that reaches the total ends the list; All already
        // covers it.
        if (total <= count)
            break;
        box.addItem (firstPrefix + juce::String (count), id);
        if (count == inUse)
            selected = id;
        ++id;
    }
    box.setSelectedId (selected, juce::dontSendNotification);
}

// Works from the item's text, not its id: "First 8" turns the default off and sets bits 0 to 7.
// Other text, an empty box included, turns the default on and leaves the channel mask as it was.
void readChannelChoice (const juce::ComboBox& box, bool& useDefault, juce::BigInteger& channels)
{
    const auto text = box.getText();
    if (text.startsWith (firstPrefix))
    {
        const int count = juce::jlimit (0, 256, text.substring (firstPrefix.length()).getIntValue());
        useDefault = false;
        // setRange() only adds bits, so without the clear a step from 16 channels down to 8 would
        // leave bits 8 to 15 set.
        channels.clear();
        if (count > 0)
            channels.setRange (0, count, true);
        return;
    }
    useDefault = true;
}

// The label is 18 high and starts 22 above its box, which leaves a gap of 4; each box therefore
// needs that much free space over it.
void drawFieldLabel (juce::Graphics& g, const juce::String& text, const juce::Component& box)
{
    g.drawText (text, box.getX(), box.getY() - 22, box.getWidth(), 18, juce::Justification::centredLeft, true);
}
} // namespace

SettingsPanel::SettingsPanel (juce::AudioDeviceManager& manager, std::function<juce::String()> label,
                              std::function<void()> masterChanged)
    : deviceManager (manager), deviceLabel (std::move (label)), onDefaultMasterOutChanged (std::move (masterChanged))
{
    const std::pair<juce::ComboBox*, std::pair<const char*, const char*>> boxes[] = {
        { &rateBox, { "Sample rate", "h.hw.rate" } },
        { &bufferBox, { "Buffer size", "h.hw.buffer" } },
        { &inputsBox, { "Inputs in use", "h.hw.in" } },
        { &outputsBox, { "Outputs in use", "h.hw.out" } },
        { &masterBox, { "Default Master output", "h.hw.master" } },
    };
    for (auto& [box, texts] : boxes)
    {
        box->getProperties().set ("centredBig", true);
        box->setTitle (tr (texts.first));
        box->setTooltip (helpText (texts.second));
        addAndMakeVisible (*box);
    }
    // These four boxes share one handler because applyDeviceSetup() reads them all together,
    // whichever of them changed.
    for (auto* box : { &rateBox, &bufferBox, &inputsBox, &outputsBox })
        box->onChange = [this]
        {
            if (! updating)
                applyDeviceSetup();
        };
    masterBox.onChange = [this]
    { masterChosen(); };
    // The first fill already calls the device label callback when a device is open, so the
    // callback must be usable while the panel is being constructed.
    refresh();
    startTimer (serverPollMs);
}

SettingsPanel::~SettingsPanel() { stopTimer(); }

void SettingsPanel::timerCallback()
{
    if (! bufferSetByServer)
        return;
    // Comparing with the size last shown limits the refresh to real changes; otherwise the boxes
    // would be cleared and refilled at every tick.
    if (auto* device = deviceManager.getCurrentAudioDevice())
        if (device->getCurrentBufferSizeSamples() != shownBuffer)
            refresh();
}

void SettingsPanel::refresh()
{
    // The setter puts the old value back on every way out, the early return without a device
    // included.
    const juce::ScopedValueSetter<bool> filling (updating, true);
    auto* device = deviceManager.getCurrentAudioDevice();
    const auto setup = deviceManager.getAudioDeviceSetup();
    for (auto* box : { &rateBox, &bufferBox, &inputsBox, &outputsBox })
        box->clear (juce::dontSendNotification);

    // The device boxes stay empty here, while the Master box, which is cleared only further down,
    // keeps its items.
    if (device == nullptr)
    {
        deviceName = tr ("No audio device");
        status = {};
        bufferSetByServer = false;
        shownBuffer = 0;
        bufferBox.setTooltip (helpText ("h.hw.buffer"));
        repaint();
        return;
    }

    deviceName = deviceLabel ? deviceLabel() : juce::String();
    // The device's own name stands in when there is no label callback or it returns an empty text.
    if (deviceName.isEmpty())
        deviceName = device->getName();

    const auto rates = device->getAvailableSampleRates();
    const double rate = device->getCurrentSampleRate();
    // Ids are the index plus one because a combo box uses 0 for "nothing selected";
    // applyDeviceSetup() subtracts the one again.
    for (int k = 0; k < rates.size(); ++k)
        rateBox.addItem (juce::String ((juce::int64) rates[k]) + " Hz", k + 1);
    // Rates are doubles, so a match within half a hertz counts: a device reporting 44099.8 still
    // selects 44100.
    for (int k = 0; k < rates.size(); ++k)
        if (std::abs (rates[k] - rate) < 0.5)
            rateBox.setSelectedId (k + 1, juce::dontSendNotification);

    // A sound server offers its one size; the box shows the size it runs at now.
    bufferSetByServer = runsOnSoundServer (*device);
    const auto buffers = bufferSetByServer ? juce::Array<int> { device->getCurrentBufferSizeSamples() }
                                           : device->getAvailableBufferSizes();
    const int buffer = device->getCurrentBufferSizeSamples();
    shownBuffer = buffer;
    for (int k = 0; k < buffers.size(); ++k)
        bufferBox.addItem (juce::String (buffers[k]) + tr (" samples"), k + 1);
    for (int k = 0; k < buffers.size(); ++k)
        if (buffers[k] == buffer)
            bufferBox.setSelectedId (k + 1, juce::dontSendNotification);
    bufferBox.setTooltip (bufferSetByServer ? tr ("Set by the sound server") : helpText ("h.hw.buffer"));

    const auto inputNames = device->getInputChannelNames();
    const auto outputNames = device->getOutputChannelNames();
    // The setup can have more channels switched on than the device names, so the larger figure
    // wins: 2 names with 4 bits set give 4. A device without names on a side counts as 0 there.
    const int inputsTotal = inputNames.isEmpty() ? 0 : std::max (inputNames.size(), setup.inputChannels.countNumberOfSetBits());
    const int outputsTotal = outputNames.isEmpty() ? 0 : std::max (outputNames.size(), setup.outputChannels.countNumberOfSetBits());
    fillChannelChoices (inputsBox, inputsTotal, setup.useDefaultInputChannels ? 0 : setup.inputChannels.countNumberOfSetBits());
    fillChannelChoices (outputsBox, outputsTotal, setup.useDefaultOutputChannels ? 0 : setup.outputChannels.countNumberOfSetBits());

    masterBox.clear (juce::dontSendNotification);
    const int outputsInUse = setup.useDefaultOutputChannels ? outputsTotal : setup.outputChannels.countNumberOfSetBits();
    // Two outputs make a pair and an odd one is dropped: 8 in use give 4 pairs, 5 give 2. At least
    // one pair is offered, even with no outputs in use.
    const int pairs = std::max (1, outputsInUse / 2);
    // The item id is the route id itself, so masterChosen() can store the selected id without a
    // lookup. Pairs without a display name are left out.
    for (int k = 1; k <= pairs; ++k)
        if (const auto name = outputDisplayName (RouteIds::outPairId (k)); name.isNotEmpty())
            masterBox.addItem (name, RouteIds::outPairId (k));
    // A default that lies beyond the pairs now in use gets its own item, if it has a name. This
    // has to come before the selection below, which could not show an id missing from the box.
    if (defaultMasterOut != 0 && masterBox.indexOfItemId (defaultMasterOut) < 0)
        if (const auto name = outputDisplayName (defaultMasterOut); name.isNotEmpty())
            masterBox.addItem (name, defaultMasterOut);
    masterBox.setSelectedId (defaultMasterOut, juce::dontSendNotification);

    const auto trip = roundTripOf (*device);
    status = tr ("Round trip about ") + juce::String (trip.ms, 1)
             + (trip.fromServer ? tr (" ms  (the sound server's port latencies of ") : tr (" ms  (2 x buffer + device latency of "))
             + juce::String (trip.reportedSamples) + tr (" samples)");
    repaint();
}

// Starts from the current setup, so whatever the boxes do not cover, such as the device names, is
// passed back unchanged.
void SettingsPanel::applyDeviceSetup()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return;
    auto setup = deviceManager.getAudioDeviceSetup();
    const auto rates = device->getAvailableSampleRates();
    const auto buffers = device->getAvailableBufferSizes();
    // An id of 0, or one past the end of the list just read, leaves the setup's own rate in place;
    // the buffer size below follows the same rule.
    if (const int k = rateBox.getSelectedId(); k >= 1 && k <= rates.size())
        setup.sampleRate = rates[k - 1];
    if (const int k = bufferBox.getSelectedId(); k >= 1 && k <= buffers.size())
        setup.bufferSize = buffers[k - 1];
    readChannelChoice (inputsBox, setup.useDefaultInputChannels, setup.inputChannels);
    readChannelChoice (outputsBox, setup.useDefaultOutputChannels, setup.outputChannels);
    // A refused value shows in the refresh: the boxes read back what the device took.
    deviceManager.setAudioDeviceSetup (setup, true);
    refresh();
}

void SettingsPanel::masterChosen()
{
    if (updating)
        return;
    // Id 0 means that no item is selected and must not replace the stored default.
    if (const int id = masterBox.getSelectedId(); id >= 1)
    {
        // The callback carries no value, so the new default has to be in place before it runs.
        defaultMasterOut = id;
        if (onDefaultMasterOutChanged)
            onDefaultMasterOutChanged();
    }
}

void SettingsPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0xff3f3f44));
    // The clamp keeps the size from going negative while the window is smaller than its margins.
    const juce::Rectangle<int> panel (6, 6, std::max (0, w - 12), std::max (0, h - 12));
    fillGlassPanel (g, panel, 7.0f);

    const auto dimText = readableOnGlass (juce::Colour (textDim), bodyTextContrast);
    auto heading = tr ("Audio Settings");
    if (deviceName.isNotEmpty())
        heading << "  -  " << deviceName;
    g.setColour (readableOnGlass (juce::Colour (textBright), captionTextContrast));
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText (heading, 24, 14, w - 48, 26, juce::Justification::centredLeft, true);

    // The note sits high on the panel, where its shading is lightest.
    const juce::Rectangle<int> note (24, 44, w - 48, 34);
    g.setColour (readableOnGlassIn (juce::Colour (textDim), bodyTextContrast, panel, note));
    g.setFont (juce::Font (12.0f));
    g.drawFittedText (tr ("Sample rate and buffer size apply to every device of the setup. They are stored in the scene (Store the scene to keep them)."),
                      note, juce::Justification::topLeft, 2);

    g.setColour (readableOnGlass (juce::Colour (textNormal), captionTextContrast));
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    drawFieldLabel (g, tr ("Sample rate"), rateBox);
    drawFieldLabel (g, tr ("Buffer size"), bufferBox);
    drawFieldLabel (g, tr ("Inputs in use"), inputsBox);
    drawFieldLabel (g, tr ("Outputs in use"), outputsBox);
    drawFieldLabel (g, tr ("Default Master output"), masterBox);

    if (bufferSetByServer)
    {
        g.setColour (dimText);
        g.setFont (juce::Font (12.0f));
        // With the buffer box ending at y 140 the note spans 142 to 156, just clear of the
        // "Outputs in use" label that starts at 158.
        g.drawText (tr ("Set by the sound server"), bufferBox.getX(), bufferBox.getBottom() + 2, bufferBox.getWidth(), 14,
                    juce::Justification::centredLeft, true);
    }

    // Both areas hang from the boxes' bounds, so they follow when resized() moves a row.
    const juce::Rectangle<int> statusArea (24, outputsBox.getBottom() + 26, w - 48, 36), masterNote (24, masterBox.getBottom() + 6, w - 48, 30);
    g.setFont (juce::Font (12.0f));
    g.setColour (readableOnGlassIn (juce::Colour (textDim), bodyTextContrast, panel, statusArea));
    g.drawFittedText (status, statusArea, juce::Justification::topLeft, 2);
    g.setColour (readableOnGlassIn (juce::Colour (textDim), bodyTextContrast, panel, masterNote));
    g.drawFittedText (tr ("The Master channel of a new scene (and a new Master) sends to this output. Existing Masters keep their own output."),
                      masterNote, juce::Justification::topLeft, 2);
}

// Two equal columns with margins of 24 and a gap of 20, together 68. At a width of 668 each column
// is 300 wide, and the right one runs from 344 to 644. The rows are fixed, and the space between
// them holds the labels and notes that paint() draws.
void SettingsPanel::resized()
{
    const int a = (getWidth() - 68) / 2;
    rateBox.setBounds (24, 110, a, boxHeight);
    bufferBox.setBounds (a + 44, 110, a, boxHeight);
    inputsBox.setBounds (24, 180, a, boxHeight);
    outputsBox.setBounds (a + 44, 180, a, boxHeight);
    masterBox.setBounds (24, 290, a, boxHeight);
}
} // namespace HardwareUi
