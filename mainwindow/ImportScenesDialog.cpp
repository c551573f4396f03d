/*
 * Builds the two components of the scene import dialog: a scrolling list with one ticked box per
 * scene label, and a combo box filled from a SceneImportRequest. Both create their children and
 * take their size in the constructor; the choices are then read through ticked() and from the
 * positions box.
 */
#include "mainwindow/ImportScenesDialog.h"

#include "ui/look/text/Translation.h"

ImportScenesList::ImportScenesList (const juce::StringArray& labels)
{
    setTitle (tr ("Scenes to import"));
    for (int i = 0; i < labels.size(); ++i)
    {
        // Boxes are added in label order, so entry i of ticked() answers for labels[i].
        auto* box = boxes.add (new juce::ToggleButton (labels[i]));
        box->setToggleState (true, juce::dontSendNotification);
        box->setBounds (4, rowHeight * i, width - 18, rowHeight);
        content.addAndMakeVisible (box);
    }
    // An empty list still gets the height of one row, 26 + 4 = 30 pixels. With 12 labels the
    // content is 312 high and the list stops at 264, so it scrolls.
    const int rows = std::max (1, labels.size());
    content.setSize (width, rowHeight * rows);
    // The false keeps the viewport from deleting content, which is a member here.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    setSize (width, rowHeight * std::min (rows, visibleRows) + 4);
}

ImportScenesList::~ImportScenesList() = default;

std::vector<bool> ImportScenesList::ticked() const
{
    std::vector<bool> states;
    for (auto* box : boxes)
        states.push_back (box->getToggleState());
    return states;
}

void ImportScenesList::resized() { viewport.setBounds (getLocalBounds()); }

ImportPositionPicker::ImportPositionPicker (const SceneImportRequest& request)
{
    label.setText (tr ("Put the scenes:"), juce::dontSendNotification);
    label.setFont (juce::Font (12.0f, juce::Font::bold));
    // In the alert, on its glass panel: the alert's own text colour reads there.
    label.setColour (juce::Label::textColourId, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::AlertWindow::textColourId));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    for (const auto& [id, text] : request.positions)
        positions.addItem (text, id);
    positions.setSelectedId (request.selectedPosition, juce::dontSendNotification);
    positions.setTitle (tr ("Position of the imported scenes"));
    positions.setTooltip (tr ("Where the imported scenes are put in the scene list."));
    addAndMakeVisible (positions);
    setSize (width, height);
}

ImportPositionPicker::~ImportPositionPicker() = default;

void ImportPositionPicker::resized()
{
    label.setBounds (4, 2, getWidth() - 8, 18);
    positions.setBounds (4, 22, getWidth() - 8, 26);
}
