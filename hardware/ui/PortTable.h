#pragma once

// The port-name tables of the Audio Hardware window's "Names" page: one table
// per tab ("Inputs", "Outputs", "Buses", "Groups") listing its ports with their
// default names and a field for a custom name each. The names themselves are
// the program-wide IoNames, keyed by kind and number and stored as the user
// types; an empty field means the default name. A pair's two channels follow
// the pair's name. The device tables carry the "Names follow hardware"
// switch (IoNames::namesFollowHardware). Rows are fixed for a table's life.
// Message thread.

#include "mixer/IoNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace HardwareUi
{
struct PortRow
{
    int kind = IoNames::Bus;
    int number = 0;
    /** A header row: the device name. */
    juce::String title;
    bool isHeader = false;
    /** A header row: the device's channel range ("In 1 - 8"). */
    juce::String detail;
};

/** Appends one device's rows of one direction: a header, one row per channel and one per pair
    holding at least one of its channels. firstChannel is the number of channels of this direction
    before the device; nothing is added for a device without channels there. */
void addDeviceRows (std::vector<PortRow>& rows, const juce::String& deviceName, int firstChannel, int channelCount, bool isInput);

/** The tabbed component of the "Names" page; the window sets its look and tabs. */
class IoNamesTabs : public juce::TabbedComponent
{
public:
    using juce::TabbedComponent::TabbedComponent;
};

/** The field of a port's custom name. */
class NameCell : public juce::TextEditor
{
public:
    NameCell();

    std::function<void()> onPairRenamed;
    int kind = 0;
    int number = 0;
    bool updating = false;
};

class PortTable : public juce::Component,
                  public juce::TableListBoxModel
{
public:
    /** withFollowSwitch: the device tables ("Inputs", "Outputs") show "Names follow hardware". */
    PortTable (std::vector<PortRow> rows, bool withFollowSwitch);
    ~PortTable() override;

    /** Asks, then resets every name of this table to its default. */
    void confirmReset();
    /** The reset itself: listeners hear of it once. */
    void resetNames();

    const std::vector<PortRow>& getRows() const noexcept { return rows; }
    juce::TableListBox& getTable() noexcept { return table; }
    juce::TextButton& getResetButton() noexcept { return resetButton; }
    juce::ToggleButton& getFollowSwitch() noexcept { return followSwitch; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;

private:
    void followSwitched();

    const std::vector<PortRow> rows;
    juce::TableListBox table;
    juce::TextButton resetButton;
    juce::ToggleButton followSwitch;
    const bool hasFollowSwitch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PortTable)
};
} // namespace HardwareUi
