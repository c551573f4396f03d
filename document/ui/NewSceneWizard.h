#pragma once

// The new-scene wizard ("New Scene"): the start cards on the left (a fresh
// mixer, a copy of the scene on display, a template); on the right the name,
// the source scene or template, the audio hardware with rate, buffer size and
// Master output, the port names in a mono or stereo view, where the scene goes
// in the list, its tempo, the pad kit and whether the mixer switches to it,
// with a preview in words. It never changes the mixer: "Create" hands one
// NewSceneRequest to the caller after the dialog has ended; only "Delete
// template" acts at once, through the info's deleteTemplate. Message thread.

#include "document/NewScene.h"
#include "document/ui/IoRows.h"
#include "document/ui/StartCards.h"
#include "document/ui/SwitchButton.h"
#include "document/ui/WizardFrame.h"

class NewSceneWizard : public WizardFrame
{
public:
    using DoneCallback = std::function<void (const NewSceneRequest&)>;

    static constexpr int width = 820, height = 800;
    /** Ids in sourceBox from which the saved templates are listed. */
    static constexpr int firstUserTemplateId = 101;
    static constexpr int monoStereoGroup = 4711;

    NewSceneWizard (NewSceneInfo info, DoneCallback onDone);
    ~NewSceneWizard() override;

    /** The source choice and the card-dependent controls, in line with the chosen card. */
    void refresh();
    /** The request the fields give now (what "Create" hands on). */
    NewSceneRequest makeRequest() const;
    /** The preview's rows. */
    std::vector<std::pair<juce::String, juce::String>> summaryRows() const override;
    /** The "Identical copy" box of the copy card: from just above the hardware box to the bottom
        of the port names. */
    juce::Rectangle<int> identicalCopyBox() const;
    /** "Delete template": the chosen saved template goes, "Live stream" is chosen again. */
    void deleteChosenTemplate();

    void resized() override;
    void focusGained (FocusChangeType cause) override;

    NewSceneInfo info;
    DoneCallback onDone;
    StartCards cards;
    juce::TextEditor nameEditor, tempoEditor;
    juce::ComboBox sourceBox, hardwareBox, rateBox, bufferBox, masterBox, placementBox;
    juce::Viewport ioView;
    juce::TextButton monoButton, stereoButton;
    IoRows ioRows;
    SwitchButton keepPadsSwitch, switchToSwitch;
    juce::TextButton deleteTemplateButton;

protected:
    std::function<void()> makeCompletion() override;
    juce::String kickerText() const override;
    juce::String titleText() const override;
    juce::String descriptionText() const override;
    void paintPage (juce::Graphics& g) override;
    void focusFirstField() override { nameEditor.grabKeyboardFocus(); }

private:
    /** The trimmed name, or the default name when that is empty. */
    juce::String sceneName() const;
    void sourceChanged();
    void closeWithoutCreating() { endEnclosingDialog (*this); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewSceneWizard)
};

/** Opens the wizard in its modal dialog centred around the component; returns at once. */
void openNewSceneWizardDialog (juce::Component* centreAround, NewSceneInfo info, NewSceneWizard::DoneCallback onDone);
