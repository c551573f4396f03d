// The main window's help settings: help balloons (the tooltip window), the
// help language, the toolbar's tooltips and accessible titles.

#include "mainwindow/MainComponent.h"

#include "engine/core/ProgramFlags.h"
#include "mainwindow/FallbackTooltipWindow.h"
#include "mainwindow/HelpMenu.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/ToolbarLogic.h"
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

    widgets.helpBalloonsButton.setColour (juce::TextButton::textColourOffId, juce::Colour (helpBalloonsEnabled ? accentBlue : textDim));
    widgets.helpBalloonsButton.repaint();
    installToolbarTooltips();
    if (update.offeredUpdateVersion.isNotEmpty())
        widgets.updateNoticeLabel.setText (helpTextWithValues ("update.available", update.offeredUpdateVersion, {}), juce::dontSendNotification);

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
        { widgets.titleLabel, "h.tb.logo", "Zantu Mix" },
        { widgets.fileButton, "h.tb.file", "File menu" },
        { widgets.editButton, "h.tb.edit", "Edit menu" },
        { widgets.viewButton, "h.tb.view", "View menu" },
        { widgets.setupButton, "h.tb.setup", "Setup menu" },
        { widgets.helpButton, "h.tb.helpMenu", "Help menu" },
        { widgets.undoButton, "h.tb.undo", "Undo" },
        { widgets.redoButton, "h.tb.redo", "Redo" },
        { widgets.deleteChannelButton, "h.tb.del", "Delete channel" },
        { widgets.addChannelButton, "h.tb.add", "Add channel" },
        { widgets.scenePrevButton, "h.tb.scenePrev", "Previous scene" },
        { widgets.sceneNextButton, "h.tb.sceneNext", "Next scene" },
        { widgets.sceneBox, "h.tb.sceneBox", "Scene list" },
        { widgets.storeSceneButton, "h.tb.store", "Store scene" },
        { widgets.newSceneButton, "h.tb.new", "New scene" },
        { widgets.tapButton, "h.tb.tap", "Tap tempo" },
        { widgets.syncIndicator, "h.tb.sync", "Sync source" },
        { widgets.rateIndicator, "h.tb.samplerate", "Sample rate" },
        { widgets.padsButton, "h.tb.pads", "Sample pads" },
        { widgets.mediaButton, "h.tb.recorder", "Media window" },
        { widgets.metersButton, "h.tb.meters", "Meter strip window" },
        { widgets.visualiserButton, "h.tb.visualiser", nullptr },
        { widgets.aboutButton, "h.tb.about", "About" },
        { widgets.helpBalloonsButton, "h.tb.help", "Help tooltips on or off" },
        { widgets.ccLabel, "h.st.midi", "MIDI activity" },
        { widgets.updateNoticeLabel, "update.tip", "Update notice" },
        { widgets.panicButton, "h.tb.panic", "Panic: all notes off" },
        { widgets.tempoLabel, tempoKey, "Tempo in beats per minute" },
        { widgets.duckingButton, nullptr, "Ducking on or off" },
        { widgets.keyDownButton, nullptr, "Key down one note" },
        { widgets.keyButton, nullptr, "Current key" },
        { widgets.keyUpButton, nullptr, "Key up one note" },
        { widgets.cpuMeter, nullptr, "CPU load" },
    };

    for (const auto& row : rows)
        if (row.key != nullptr)
            if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&row.control))
                tip->setTooltip (helpText (row.key));
    for (auto* child : widgets.sceneBox.getChildren())
        if (auto* field = dynamic_cast<juce::Label*> (child))
            field->setTooltip (widgets.sceneBox.getTooltip());

    for (const auto& row : rows)
    {
        if (row.title == nullptr)
            continue;
        row.control.setTitle (tr (row.title));
        if (&row.control == &widgets.cpuMeter || &row.control == &widgets.rateIndicator)
            continue;
        row.control.setMouseClickGrabsKeyboardFocus (false);
        if (auto* client = dynamic_cast<juce::TooltipClient*> (&row.control))
            row.control.setDescription (client->getTooltip());
    }

    for (auto* strip : mixer.strips)
        strip->identity.refreshHelpTexts();
    ZantuHelp::Listener::refreshAll();
}
