/*
 * Shows one tick box per row, with All and None buttons above the list and a summary below it.
 * boxes, rows and the indices from tickedRows share one numbering, so a row's parent is an index
 * into both lists. Each way of ticking ends in refreshSummary, which passes the ticked indices to
 * the caller's function and shows its answer.
 */
#include "mainwindow/ImportChannelsPanel.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

ImportChannelsPanel::ImportChannelsPanel (std::vector<Row> r, std::function<juce::String (const juce::Array<int>&)> s)
    : rows (std::move (r)), summary (std::move (s)), allButton (tr ("All")), noneButton (tr ("None"))
{
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto* box = boxes.add (new juce::ToggleButton (rows[i].text));
        box->setToggleState (false, juce::dontSendNotification);
        box->onClick = [this, i]
        {
            const bool on = boxes[(int) i]->getToggleState();
            // The new state goes one level down only: setting a child without notification does
            // not run its own onClick. Ticking a child leaves its parent as it is.
            for (size_t j = 0; j < rows.size(); ++j)
                if (rows[j].parent == (int) i)
                    boxes[(int) j]->setToggleState (on, juce::dontSendNotification);
            refreshSummary();
        };
        content.addAndMakeVisible (box);
    }
    content.setSize (406, rowHeight * std::max (1, (int) rows.size()));
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    auto setAll = [this] (bool on)
    {
        for (auto* box : boxes)
            box->setToggleState (on, juce::dontSendNotification);
        refreshSummary();
    };
    allButton.onClick = [setAll]
    { setAll (true); };
    noneButton.onClick = [setAll]
    { setAll (false); };
    addAndMakeVisible (allButton);
    addAndMakeVisible (noneButton);

    summaryLabel.setFont (juce::Font (14.0f));
    // The theme's text (a fixed white could not be read on the Light theme), not faded: the
    // summary says what the import changes, and the alert around it writes its text so.
    summaryLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    summaryLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (summaryLabel);

    listHeight = rowHeight * std::min (std::max ((int) rows.size(), 1), visibleRows) + 4;
    // setSize runs resized, which reads listHeight and the boxes, so both must be ready before it.
    setSize (width, listHeight + 130);
    refreshSummary();
}

ImportChannelsPanel::~ImportChannelsPanel() = default;

juce::Array<int> ImportChannelsPanel::tickedRows() const
{
    juce::Array<int> ticked;
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes[i]->getToggleState())
            ticked.add (i);
    return ticked;
}

void ImportChannelsPanel::refreshSummary()
{
    summaryLabel.setText (summary ? summary (tickedRows()) : juce::String(), juce::dontSendNotification);
}

void ImportChannelsPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // Each piece takes at most what is left, so no size goes negative in a small panel. At the
    // constructor's height the list starts at 30 and the summary keeps 96 of the extra 130.
    const int h0 = std::min (h, 28);
    const int a = std::min (w, 64), g = std::min (w - a, 6);
    allButton.setBounds (0, 0, a, h0);
    noneButton.setBounds (a + g, 0, std::min (w - a - g, 64), h0);
    const int listY = h0 + std::min (h - h0, 2);
    const int listH = std::min (h - listY, listHeight);
    viewport.setBounds (0, listY, w, listH);
    const int gap = std::min (h - listY - listH, 4);
    summaryLabel.setBounds (0, listY + listH + gap, w, h - listY - listH - gap);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Both kinds of row end at 402, inside the 406 wide content; only the left edge moves in
        // for a nested one.
        const bool nested = rows[i].parent >= 0;
        boxes[(int) i]->setBounds (nested ? 28 : 4, rowHeight * (int) i, nested ? 374 : 398, rowHeight);
    }
}
