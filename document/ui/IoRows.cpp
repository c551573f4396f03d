/*
 * Builds and lays out a mono and a stereo set of text fields, of which one set shows at a time.
 * addRows leaves its fields hidden, so setStereo has to follow it: that call shows one set and
 * gives the component its height. resized then places both sets, inputs on the left and outputs on
 * the right.
 */
#include "document/ui/IoRows.h"

#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

IoRows::IoRows() = default;
IoRows::~IoRows() = default;

void IoRows::addRows (Rows& rows, const juce::StringArray& labels, const juce::StringArray& names, std::function<void()> onReturn,
                      std::function<void()> onChange)
{
    for (int i = 0; i < labels.size(); ++i)
    {
        auto field = std::make_unique<juce::TextEditor>();
        field->setFont (juce::Font (12.0f));
        field->setIndents (8, 5);
        field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (sectionBg));
        field->setColour (juce::TextEditor::outlineColourId, juce::Colour (sectionBorder));
        field->setColour (juce::TextEditor::textColourId, juce::Colour (textBright));
        field->setTextToShowWhenEmpty (labels[i], juce::Colour (textDim));
        field->setTitle (labels[i] + tr (" name"));
        field->setText (names[i], juce::dontSendNotification);
        field->onReturnKey = onReturn;
        field->onTextChange = onChange;
        // The child link points at the editor itself, which stays put when its unique_ptr moves
        // into rows.
        addChildComponent (*field);
        rows.push_back (std::move (field));
    }
}

void IoRows::setStereo (bool s)
{
    stereo = s;
    for (auto* list : { &monoInRows, &monoOutRows })
        for (auto& field : *list)
            field->setVisible (! s);
    for (auto* list : { &stereoInRows, &stereoOutRows })
        for (auto& field : *list)
            field->setVisible (s);

    const auto& ins = s ? stereoInRows : monoInRows;
    const auto& outs = s ? stereoOutRows : monoOutRows;
    const int n = (int) juce::jmax (ins.size(), outs.size());
    setSize (juce::jmax (getWidth(), 10), rowPitch * n + 6);
    // setSize calls resized only when the size changes; this call also places the fields when it
    // does not.
    resized();
}

void IoRows::resized()
{
    // A width of 412 gives columns of 200, with the outputs starting at 212.
    const int c = (getWidth() - columnGap) / 2;
    for (auto* list : { &monoInRows, &stereoInRows })
        for (size_t i = 0; i < list->size(); ++i)
            (*list)[i]->setBounds (0, rowPitch * (int) i, c, rowHeight);
    for (auto* list : { &monoOutRows, &stereoOutRows })
        for (size_t i = 0; i < list->size(); ++i)
            (*list)[i]->setBounds (c + columnGap, rowPitch * (int) i, c, rowHeight);
}
