// The main window's help settings: help balloons (the tooltip window), the
// help language, the toolbar's tooltips and accessible titles.

#include "mainwindow/MainComponent.h"

#include "engine/core/ProgramFlags.h"
#include "mainwindow/HelpMenu.h"
#include "mainwindow/LearnedKeys.h"
#include "platform/A11y.h"
#include "ui/controls/HelpText.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"

void MainComponent::applyHelpSettings (bool save)
{
    if (! helpBalloonsEnabled)
        panels[PanelNames::helpBalloons].reset();
    else
        panels.make (PanelNames::helpBalloons);

    helpBalloonsButton.setColour (juce::TextButton::textColourOffId, juce::Colour (helpBalloonsEnabled ? accentBlue : textDim));
    helpBalloonsButton.repaint();
    installToolbarTooltips();
    if (update.offeredUpdateVersion.isNotEmpty())
        updateNoticeLabel.setText (helpTextWithValues ("update.available", update.offeredUpdateVersion, {}), juce::dontSendNotification);

    if (save)
        if (auto* s = settings())
        {
            s->setValue ("helpBalloons", helpBalloonsEnabled);
            s->setValue ("helpLang", uiLanguage.load() == 1 ? "id" : "en");
            s->setValue ("langChosen", true);
            s->saveIfNeeded();
        }
}

void MainComponent::installToolbarTooltips()
{
    const char* tempoKey = ProgramFlags::tempoSource.load() == ProgramFlags::tempoFromMidiClock ? "h.tb.bpmExt"
                           : tempoControl.shownBpmAuto                                          ? "h.tb.bpmAuto"
                                                                                                : "h.tb.bpm";
    struct Row
    {
        juce::Component& control;
        const char* key; // null: the control keeps its own tooltip
        const char* title; // null: no accessible title
    };
    // The title label stands for the logo; the menu buttons are hidden while the menu bar shows
    // the menus, but keep their texts for the toolbar that shows them.
    const Row rows[] = {
        { titleLabel, "h.tb.logo", "Zantu Mix" },
        { fileButton, "h.tb.file", "File menu" },
        { editButton, "h.tb.edit", "Edit menu" },
        { viewButton, "h.tb.view", "View menu" },
        { setupButton, "h.tb.setup", "Setup menu" },
        { helpButton, "h.tb.helpMenu", "Help menu" },
        { undoButton, "h.tb.undo", "Undo" },
        { redoButton, "h.tb.redo", "Redo" },
        { deleteChannelButton, "h.tb.del", "Delete channel" },
        { addChannelButton, "h.tb.add", "Add channel" },
        { scenePrevButton, "h.tb.scenePrev", "Previous scene" },
        { sceneNextButton, "h.tb.sceneNext", "Next scene" },
        { sceneBox, "h.tb.sceneBox", "Scene list" },
        { storeSceneButton, "h.tb.store", "Store scene" },
        { newSceneButton, "h.tb.new", "New scene" },
        { tapButton, "h.tb.tap", "Tap tempo" },
        { syncIndicator, "h.tb.sync", "Sync source" },
        { rateIndicator, "h.tb.samplerate", "Sample rate" },
        { padsButton, "h.tb.pads", "Sample pads" },
        { mediaButton, "h.tb.recorder", "Media window" },
        { metersButton, "h.tb.meters", "Meter strip window" },
        { visualiserButton, "h.tb.visualiser", nullptr },
        { aboutButton, "h.tb.about", "About" },
        { helpBalloonsButton, "h.tb.help", "Help tooltips on or off" },
        { ccLabel, "h.st.midi", "MIDI activity" },
        { updateNoticeLabel, "update.tip", "Update notice" },
        { panicButton, "h.tb.panic", "Panic: all notes off" },
        { tempoLabel, tempoKey, "Tempo in beats per minute" },
        { duckingButton, nullptr, "Ducking on or off" },
        { keyDownButton, nullptr, "Key down one note" },
        { keyButton, nullptr, "Current key" },
        { keyUpButton, nullptr, "Key up one note" },
        { cpuMeter, nullptr, "CPU load" },
    };

    for (const auto& row : rows)
        if (row.key != nullptr)
            if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&row.control))
                tip->setTooltip (helpText (row.key));
    for (auto* child : sceneBox.getChildren())
        if (auto* field = dynamic_cast<juce::Label*> (child))
            field->setTooltip (sceneBox.getTooltip());

    for (const auto& row : rows)
    {
        if (row.title == nullptr)
            continue;
        row.control.setTitle (tr (row.title));
        if (&row.control == &cpuMeter || &row.control == &rateIndicator)
            continue;
        row.control.setMouseClickGrabsKeyboardFocus (false);
        if (auto* client = dynamic_cast<juce::TooltipClient*> (&row.control))
            row.control.setDescription (client->getTooltip());
    }

    for (auto* strip : mixer.strips)
        strip->refreshHelpTexts();
    ZantuHelp::Listener::refreshAll();
}
