// The setup windows the Setup menu opens: the factory reset window, the
// Recording setup window with the recording settings its host reads and
// writes, and the web remote window with its pairing code.

#include "mainwindow/MainComponent.h"

#include "document/RemoteHelpGate.h"

#include "common/base/DataFolders.h"
#include "media/RecordFlags.h"
#include "platform/A11y.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/WindowFront.h"
#include "ui/look/text/Translation.h"

//==================================================================================================
// Factory reset

void MainComponent::showResetWindow()
{
    // The window is built and centred only when none exists; a later call reuses it at the place
    // where it was left.
    if (panels[PanelNames::resetWindow] == nullptr)
    {
        // The window's callback can run after this component is gone; the safe pointer then reads
        // as null and the request is dropped.
        const juce::Component::SafePointer<MainComponent> safe (this);
        panels[PanelNames::resetWindow] = std::make_unique<ResetWindow> ([safe] (int mask)
                                                                         {
                                                         if (safe != nullptr)
                                                             safe->requestReset (mask); });
        panels[PanelNames::resetWindow]->centreAroundComponent (this, panels[PanelNames::resetWindow]->getWidth(), panels[PanelNames::resetWindow]->getHeight());
    }
    // Over the always-on-top Audio Hardware window it may be opened from, not under it.
    if (panels[PanelNames::hardwareWindow] != nullptr && panels[PanelNames::hardwareWindow]->isVisible() && panels[PanelNames::hardwareWindow]->isAlwaysOnTop())
        panels[PanelNames::resetWindow]->setAlwaysOnTop (true);
    WindowFront::bringForward (*panels[PanelNames::resetWindow], panels[PanelNames::resetWindow]->getResetContent());
}

// Performs no reset itself: it leaves a request file holding the mask in the library folder and
// quits. The work continues in the callback given to confirmUnsaved, so this method may return
// before anything has been decided.
void MainComponent::requestReset (int mask)
{
    // Runs before the question about unsaved work, so the device state is saved whatever the
    // answer is.
    saveAudioDeviceState();
    const juce::Component::SafePointer<MainComponent> safe (this);
    confirmUnsaved ([safe, mask]
                    {
                        if (safe == nullptr)
                            return;
                        const auto folder = makeDataFolders().libraryFolder;
                        // The request has to be on disk before quitting starts; the application
                        // quits only when the write succeeded.
                        if (ResetWindow::writeRequest (folder, mask))
                        {
                            safe->quitApplication();
                            return;
                        }
                        // Quitting now would lose the reset the user confirmed: say so and keep running.
                        safe->sceneHost.tell (SceneQuestion::warning, tr ("Reset"),
                                              tr ("The reset request could not be written, so nothing is reset:") + "\n"
                                                  + folder.getChildFile (ResetWindow::requestFileName).getFullPathName()); });
}

//==================================================================================================
// Recording settings

int MainComponent::recorderMaxMinutes() const
{
    // The member serves twice: as the default when the key is missing, and as the whole answer
    // when there is no settings file. Zero means no limit, and a negative stored number is read as
    // zero.
    if (auto* s = settings())
        return juce::jmax (0, s->getIntValue ("recorderMaxMinutes", recorderMaxMinutesValue));
    return recorderMaxMinutesValue;
}

// The member is updated first, so the limit holds for this run even without a settings file. A
// negative argument becomes 0, which is stored and announced as no limit.
void MainComponent::setRecorderMaxMinutes (int minutes)
{
    recorderMaxMinutesValue = juce::jmax (0, minutes);
    writeSetting ("recorderMaxMinutes", recorderMaxMinutesValue, true);
    A11y::announce (recorderMaxMinutesValue == 0 ? tr ("Maximum record time: no limit")
                                                 : tr ("Maximum record time ") + juce::String (recorderMaxMinutesValue) + tr (" minutes"));
}

bool MainComponent::retroFormatIsAif() const
{
    // Only the exact text "aif" counts; a missing key, other text or no settings file all mean
    // WAV.
    return settings() != nullptr && settings()->getValue ("retroFormat", "wav") == "aif";
}

void MainComponent::setRetroFormat (bool aif)
{
    // The format lives only in the settings file, with no member behind it, so without one the
    // choice is dropped and retroFormatIsAif stays false.
    if (settings() != nullptr)
        writeSetting ("retroFormat", aif ? "aif" : "wav", true);
}

juce::File MainComponent::retroFolder() const
{
    // A stored relative path is ignored, since juce::File expects an absolute one; the "Player"
    // folder inside the recording folder is used instead.
    if (auto* s = settings())
        if (const auto folder = s->getValue ("retroFolder"); folder.isNotEmpty() && juce::File::isAbsolutePath (folder))
            return juce::File (folder);
    return recordingFolder().getChildFile ("Player");
}

void MainComponent::chooseRetroFolder()
{
    // One chooser at a time: a second click while it is open does nothing.
    if (retroFolderChooser != nullptr)
        return;
    // Tested before the chooser is created: leaving after that point would keep the pointer set,
    // and the check above would then block every later call.
    if (OrvixLinkHelp::gate().stopsFileDialog())
        return;
    // Held in a member because launchAsync returns at once and the chooser must live until its
    // callback has run. The dialog gets the folder now in use as its start.
    retroFolderChooser = std::make_unique<juce::FileChooser> (tr ("Recording folder (Retrospective Record)"), retroFolder());
    const juce::Component::SafePointer<MainComponent> safe (this);
    retroFolderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                     [safe] (const juce::FileChooser& chooser)
                                     {
                                         if (safe == nullptr)
                                             return;
                                         const auto folder = chooser.getResult();
                                         // Cancelling gives an empty File, which leaves the stored
                                         // folder alone. The chooser is released in either case,
                                         // so the next click can open a new one.
                                         if (folder != juce::File() && folder.isDirectory())
                                             safe->writeSetting ("retroFolder", folder.getFullPathName(), true);
                                         // The chooser is still running its callback: let it go afterwards.
                                         juce::MessageManager::callAsync ([safe]
                                                                          {
                                                                              // Checked again because the component may be deleted
                                                                              // between the chooser's callback and this later
                                                                              // message.
                                                                              if (safe != nullptr)
                                                                                  safe->retroFolderChooser.reset(); });
                                     });
}

// The setting is stored and the indicators are refreshed on every call, but the recorder is
// rebuilt only on a real change: switching on what is already on leaves it alone.
void MainComponent::setRetroRecord (bool on)
{
    writeSetting ("retroRecord", on, true);
    if (engine.retro.enabled.load() != on)
    {
        // The flag changes before rebuild is called, so rebuild runs with the new state in place.
        engine.retro.enabled.exchange (on);
        engine.retro.rebuild();
    }
    updateRecIndicators();
}

// Builds the callbacks through which the recording window reads and changes settings without
// holding this component. They share one safe pointer, so a window that outlives the component
// gets plain fallback values and its changes do not reach the component. Setters go through the
// methods above where those exist, which keeps their clamping and announcements.
RecordingSetupHost MainComponent::makeRecordingSetupHost()
{
    const juce::Component::SafePointer<MainComponent> safe (this);
    RecordingSetupHost h;
    h.sourceItems = [safe]
    {
        // The Master always comes first with id 0, the same id getSource falls back to. The other
        // entries arrive as id and name and are swapped to name and id for the list.
        std::vector<std::pair<juce::String, int>> list { { "Master", 0 } };
        if (safe != nullptr)
            for (const auto& [id, name] : safe->retroSourceItems())
                list.push_back ({ name, id });
        return list;
    };
    h.getSource = [safe]
    { return safe != nullptr ? (int) safe->engine.retro.source.load() : 0; };
    // Every choice ends with the Master: the recorder takes no other source yet.
    h.setSource = [safe] (int)
    {
        if (safe != nullptr)
            safe->setRetroSource (0);
    };
    h.formatIsAif = [safe]
    { return safe != nullptr && safe->retroFormatIsAif(); };
    h.setFormatAif = [safe] (bool aif)
    {
        if (safe != nullptr)
            safe->setRetroFormat (aif);
    };
    h.get32BitFloat = []
    { return RecordFlags::float32Files.load(); };
    h.set32BitFloat = [safe] (bool on)
    {
        // The flag is global and not part of this component, so it changes even when the component
        // is gone; only storing the choice needs the component.
        RecordFlags::float32Files.exchange (on);
        if (safe != nullptr)
            safe->writeSetting ("rec32Float", on, true);
    };
    h.maxMinutesChoices = recorderMaxMinutesChoices;
    h.getMaxMinutes = [safe]
    { return safe != nullptr ? safe->recorderMaxMinutes() : 0; };
    h.setMaxMinutes = [safe] (int minutes)
    {
        if (safe != nullptr)
            safe->setRecorderMaxMinutes (minutes);
    };
    h.getFolder = [safe]
    { return safe != nullptr ? safe->retroFolder() : juce::File(); };
    h.chooseFolder = [safe]
    {
        if (safe != nullptr)
            safe->chooseRetroFolder();
    };
    h.getRetroRecord = [safe]
    { return safe != nullptr && safe->engine.retro.enabled.load(); };
    h.setRetroRecord = [safe] (bool on)
    {
        if (safe != nullptr)
            safe->setRetroRecord (on);
    };
    // The item number the user picks from this menu comes back through outputChosen and goes
    // unchanged to togglePlayerOut, so both must agree on the numbering.
    h.outputsMenu = [safe]
    { return safe != nullptr ? safe->fillPlayerOutMenu() : juce::PopupMenu(); };
    h.outputChosen = [safe] (int item)
    {
        if (safe != nullptr)
            safe->togglePlayerOut (item);
    };
    h.getMultitrack = [safe]
    {
        auto* s = safe != nullptr ? safe->settings() : nullptr;
        // Multitrack counts as on unless a settings file says otherwise: a missing key, file or
        // component gives true.
        return s == nullptr || s->getBoolValue ("recMultitrack", true);
    };
    h.setMultitrack = [safe] (bool on)
    {
        if (safe != nullptr && safe->settings() != nullptr)
            safe->writeSetting ("recMultitrack", on, true);
    };
    h.revealFolder = [safe] (const juce::File& folder)
    {
        if (safe != nullptr)
            WindowHost::revealInFileManager (folder, safe->fileOpener);
    };
    return h;
}

// Keeps a single window. An existing one is refreshed first, as settings may have changed since it
// was last filled; a new one is given a fresh host and centred once. Both paths end by bringing it
// forward.
void MainComponent::showRecordingSetup()
{
    if (panels[PanelNames::recordingWindow] != nullptr)
    {
        // The content pointer is tested because the window may have none to refresh.
        if (auto* content = panels[PanelNames::recordingWindow]->getSetupContent())
            content->refresh();
    }
    else
    {
        panels[PanelNames::recordingWindow] = std::make_unique<RecordingSetupWindow> (makeRecordingSetupHost());
        panels[PanelNames::recordingWindow]->centreAroundComponent (this, panels[PanelNames::recordingWindow]->getWidth(), panels[PanelNames::recordingWindow]->getHeight());
    }
    WindowFront::bringForward (*panels[PanelNames::recordingWindow]);
}
