// What the rest of the program asks of a channel strip: its readings, its
// choosers' choices, the routing and document entry points, the language and
// theme renewals and the key commands' gestures. The callers call these
// instead of reaching the strip's parts. Message thread.

#include "ui/strip/ChannelStrip.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripGlobals.h"

// Index 0 holds the L level and index 1 the R level, as the fader section's fields stand at the
// moment of the call; nothing is smoothed or reset by reading them.
std::array<float, 2> ChannelStrip::meterLevels() const noexcept { return { faderSection.meterLevelL, faderSection.meterLevelR }; }

void ChannelStrip::resetPeakHold() { faderSection.resetPeakHold(); }

juce::Rectangle<int> ChannelStrip::sectionArea (int section) const { return bands.sectionArea (section); }

juce::Rectangle<int> ChannelStrip::presetBarArea() const noexcept { return bands.presetArea; }

// Answers 0 while the box shows no listed item, since JUCE's getSelectedId gives 0 when no item
// matches the selected ID and the shown text.
int ChannelStrip::shownInputChoice() const { return inputSection.inputBox.getSelectedId(); }

// Sets the input in both the model and the box without running the box's change handler, so the
// choice is not handled a second time as if the user had made it. The id must not be 0, which JUCE
// keeps for "nothing selected" and addItem asserts against.
void ChannelStrip::chooseInputQuietly (int id)
{
    auto& box = inputSection.inputBox;
    // An id missing from the list gets an item named by its number, 37 becoming "37". Without an
    // item the box would show blank and shownInputChoice would answer 0 instead of the id.
    if (box.indexOfItemId (id) < 0)
        box.addItem (juce::String (id), id);
    channel().runEdit (ChannelEdit::set ("input", id, 0, ChannelEdit::Reach::alone));
    box.setSelectedId (id, juce::dontSendNotification);
}

int ChannelStrip::shownOutputChoice() const { return outputSection.outputBox.getSelectedId(); }

int ChannelStrip::insertChoice (int slot) { return channel().insertSlotId (slot); }

bool ChannelStrip::insertBypassed (int slot) const { return channel().insertSlotBypassed (slot); }

void ChannelStrip::setMainInput (int id) { routingMenus.setMainInput (id); }

void ChannelStrip::refreshRoutingChoices (int inputId, int outputId, bool quick) { routingLists.refreshRoutingChoices (inputId, outputId, quick); }

void ChannelStrip::refreshMidiPortMenu() { routingLists.refreshMidiPortMenu(); }

void ChannelStrip::setOutputId (int id) { routing.setOutputId (id); }

void ChannelStrip::setExtraOutputs (const std::array<int, 7>& ids) { routing.setExtraOutputs (ids); }

std::array<int, 8> ChannelStrip::outputIds() const { return routing.outputIds(); }

void ChannelStrip::rebuildIoLists (int inputId, int outputId, const int* sendIds) { routing.rebuildIoLists (inputId, outputId, sendIds); }

void ChannelStrip::setChannelName (const juce::String& newName) { identity.setChannelName (newName); }

// The latency readout is placed on every call, even when number and count are unchanged, but the
// titles are renewed only on a change. Going from strip 3 of 8 to strip 3 of 9 renews them;
// repeating 3 of 9 moves the readout alone.
void ChannelStrip::placeInRow (int number, int count)
{
    bands.placeLatencyReadout();
    if (place.stripNumber != number || place.stripCount != count)
    {
        place.stripNumber = number;
        place.stripCount = count;
        identity.refreshAccessibleTitles();
    }
}

void ChannelStrip::describeStack (const juce::String& description) { identity.stackToggleTitle (description); }

juce::String ChannelStrip::channelKey() const { return identity.channelKey(); }

juce::String ChannelStrip::learnPath (const juce::String& controlName) const { return identity.learnPath (controlName); }

void ChannelStrip::refreshHelpTexts() { identity.refreshHelpTexts(); }

// Renews the texts that were fixed when a menu or list was filled. All four insert menus are
// rebuilt here, built before or not, unlike in renewBuiltInsertMenus.
void ChannelStrip::retranslate()
{
    identity.refreshAccessibleTitles();
    for (int slot = 0; slot < 4; ++slot)
    {
        insertMenus.insertMenuBuilt[(size_t) slot] = false; // a menu built once keeps its texts otherwise
        insertMenus.refreshInsertSlotMenu (slot);
    }
    routing.rebuildIoLists (-1, -1, nullptr);
    routingLists.refreshMidiPortMenu();
    // The box shows the chosen item's text only when the choice changes.
    auto& channelBox = inputSection.midiChannelBox;
    // Must be read before the item's text changes: JUCE's getSelectedId compares the shown text
    // with the item's and would answer 0 once they differ, losing the choice.
    const int chosen = channelBox.getSelectedId();
    channelBox.changeItemText (1, tr ("All"));
    // Passing through 0 makes the next line a real change. Both steps are silent, so no listener
    // sees the moment without a choice.
    channelBox.setSelectedId (0, juce::dontSendNotification);
    channelBox.setSelectedId (chosen, juce::dontSendNotification);
}

// Rebuilds just the menus that exist already and leaves the others unbuilt. With slot 2 alone
// built, one refresh runs. The flag is cleared first because a menu still marked as built keeps
// its old content.
void ChannelStrip::renewBuiltInsertMenus()
{
    for (int slot = 0; slot < 4; ++slot)
        if (insertMenus.insertMenuBuilt[(size_t) slot])
        {
            insertMenus.insertMenuBuilt[(size_t) slot] = false;
            insertMenus.refreshInsertSlotMenu (slot);
        }
}

void ChannelStrip::restoreState (const juce::var& channelDocument) { document.restoreState (channelDocument); }

void ChannelStrip::restoreShown (const juce::var& channelDocument, const std::function<ChannelModel::Restored()>& restore)
{
    document.restoreShown (channelDocument, restore);
}

void ChannelStrip::applySettings (const ChannelSettings& settings) { document.applySettings (settings); }

std::vector<ChannelStrip*> ChannelStrip::collectVcaMasters() const { return place.collectVcaMasters(); }

ChannelModel::Send ChannelStrip::channelSend (int k) const noexcept { return sends.channelSend (k); }

void ChannelStrip::setHiddenSend (int k, const ChannelModel::Send& value) { sends.setHiddenSend (k, value); }

void ChannelStrip::selectAdjacentPreset (int delta) { presets.selectAdjacentPreset (delta); }

// Pushes the colours into controls that hold their own copy of them, so it has to run again after
// a theme change. The arm and button colours come from the caller, the others from the look's
// variables.
void ChannelStrip::recolourControls (juce::uint32 armOn, juce::uint32 buttonOn)
{
    faderSection.meterOverlay.repaint();
    const std::pair<FaderSection::RoundToggle*, juce::uint32> toggles[] = {
        { &faderSection.muteButton, muteRed }, { &faderSection.soloButton, soloYellow }, { &faderSection.safeButton, safeBlue }, { &faderSection.armButton, armOn }
    };
    for (auto [toggle, colour] : toggles)
    {
        // Setting onColour does not redraw the toggle, hence the repaint after it; the text
        // buttons below repaint themselves through setColour.
        toggle->onColour = colour;
        toggle->repaint();
    }
    inputSection.invButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (buttonOn));
    inputSection.invButton.setColour (juce::TextButton::textColourOnId, juce::Colour (monoOrange));
    inputSection.invButton.setColour (juce::TextButton::textColourOffId, juce::Colour (accentBlue));
    inputSection.monoButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (buttonOn));
    inputSection.monoButton.setColour (juce::TextButton::textColourOnId, juce::Colour (muteRed));
    for (auto& b : insertsSection.bypassButtons)
    {
        b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (buttonOn));
        b.setColour (juce::TextButton::textColourOnId, juce::Colour (soloYellow));
    }
    StripPaint::styleLatencyReadout (latencyLabel, selected);
}

void ChannelStrip::setFilterScSettings (int filter, const ChannelSettings::FilterSc& settings) { follow.setFilterScSettings (filter, settings); }

// The settings go in first, then the preset choice. With a Default.plist file in the preset folder
// the preset box and the model's preset stay as applySettings left them; without one, item 1 is
// chosen silently and written to the model by hand, because the silent choice runs no handler.
void ChannelStrip::resetToDefaults (const ChannelSettings& defaults)
{
    document.applySettings (defaults);
    if (! presets.presetFolder().getChildFile ("Default.plist").existsAsFile())
    {
        presetBox.setSelectedId (1, juce::dontSendNotification);
        sync.writePresetToModel();
    }
}

void ChannelStrip::showFaderAsKnob (bool knob) { faderSection.showFaderAsKnob (knob); }

int ChannelStrip::spareHeight() const noexcept { return bands.spareHeight; }

void ChannelStrip::repaintName() { repaint (bands.nameArea); }

// The label's area is cut to the strip first; where the two do not meet, the rectangle is empty
// and nothing is redrawn.
void ChannelStrip::repaintGroupLabel() { repaint (bands.groupArea.getIntersection (getLocalBounds())); }
