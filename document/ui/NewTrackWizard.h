#pragma once

// The new-track wizard ("New Channel"): the type cards on the left; on the
// right the input and output of the first new channel, whether the following
// ones take the next ports, the count of the edited type and a preview of
// the channels "Create" makes. Every type keeps its own settings while the
// dialog is open; "Create" hands the list of request lines to the caller
// after the dialog has ended. Message thread only.

#include "document/ui/NewTrackModel.h"
#include "document/ui/SwitchButton.h"
#include "document/ui/TypeCards.h"
#include "document/ui/WizardFrame.h"

class NewTrackWizard : public WizardFrame
{
public:
    using CreateCallback = std::function<void (const std::vector<NewTrackRequest>&)>;

    NewTrackWizard (std::function<int (int type)> limitOf, std::function<int (int type)> firstNumberOf, CreateCallback onCreate);
    ~NewTrackWizard() override;

    /** Loads the selected card's type into the controls after storing the edited one. */
    void selectType();
    /** The count field's value changed: button text, card badges, preview. */
    void refreshTotals();
    /** Writes the count, kept within 0 .. limit, without a change message. */
    void setCount (int n);
    /** "-" (-1) and "+" (+1); announces the new count. */
    void stepCount (int delta);

    void resized() override;
    void focusGained (FocusChangeType cause) override;

    NewTrackModel model;
    TypeCards typeCards;
    juce::ComboBox inputBox, outputBox;
    SwitchButton inputAscendingSwitch, outputAscendingSwitch;
    juce::TextEditor countEditor;
    juce::TextButton lessButton { "-" }, moreButton { "+" };
    juce::String inputNote;

protected:
    std::function<void()> makeCompletion() override;
    juce::String kickerText() const override;
    juce::String titleText() const override;
    juce::String descriptionText() const override;
    int titleWidth() const override { return 260; }
    void paintPage (juce::Graphics& g) override;
    void focusFirstField() override;

private:
    void fillInputChoices();
    void fillOutputChoices();
    void storeEditedType();
    int editedTypeOrFirst() const { return model.editedType >= 0 ? model.editedType : 0; }

    std::function<int (int)> firstNumberOf;
    CreateCallback onCreate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewTrackWizard)
};

/** Opens the wizard in its modal dialog centred around the parent; returns at once. */
void openNewTrackWizardDialog (juce::Component* parent, std::function<int (int type)> limitOf, std::function<int (int type)> firstNumberOf,
                               NewTrackWizard::CreateCallback onCreate);
