#pragma once

// The content of the channel import dialog: a scrolling tick list with one row
// per importable channel (rows of instrument-fed Aux channels indented under
// their instrument, following its tick), All and None, and a summary below
// whose text the importer computes from the ticked rows. It knows nothing of
// channels or routing. Message thread.

#include "document/ChannelImport.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ImportChannelsPanel : public juce::Component
{
public:
    using Row = ChannelImport::Row;
    static constexpr int width = 420, rowHeight = 30, visibleRows = 9;

    ImportChannelsPanel (std::vector<Row> rows, std::function<juce::String (const juce::Array<int>&)> summary);
    ~ImportChannelsPanel() override;

    juce::Array<int> tickedRows() const;
    void refreshSummary();

    std::vector<Row> rows;
    std::function<juce::String (const juce::Array<int>&)> summary;
    juce::OwnedArray<juce::ToggleButton> boxes;
    juce::Component content;
    juce::Viewport viewport;
    juce::TextButton allButton, noneButton;
    juce::Label summaryLabel;
    int listHeight = 0;

    void resized() override;
};
