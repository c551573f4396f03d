// The output band's chooser as the strip's routing lists fill it. Message thread.

#include "ui/strip/sections/OutputSection.h"

#include "ui/strip/RoutingListModel.h"

void OutputSection::fillOutputs (const RoutingListModel& list)
{
    list.fill (outputBox);
}

void OutputSection::showOutput (int id)
{
    // An id the list lacks blanks the box, and shownOutput then gives 0; showOutputChoice instead
    // leaves the box as it was.
    outputBox.setSelectedId (id, juce::dontSendNotification);
}

bool OutputSection::listsOutput (int id) const
{
    return outputBox.indexOfItemId (id) >= 0;
}

// A combo box needs each item id to be non-zero and unique, so listsOutput is the test to make
// before adding.
void OutputSection::addOutput (const juce::String& text, int id)
{
    outputBox.addItem (text, id);
}

int OutputSection::shownOutput() const
{
    return outputBox.getSelectedId();
}

RoutingListModel OutputSection::listedOutputs() const
{
    return RoutingListModel::read (outputBox);
}

int OutputSection::outputChooserWidth() const
{
    return outputBox.getWidth();
}

juce::Rectangle<int> OutputSection::outputChooserScreenArea() const
{
    return outputBox.getScreenBounds();
}

void OutputSection::showExtraOutputs (int count)
{
    // Setting a property repaints nothing by itself.
    outputBox.getProperties().set ("extraCount", count);
}
