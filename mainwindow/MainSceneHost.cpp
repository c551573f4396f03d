/*
 * Carries out what the scene document asks of the main window: showing the scene list, asking and
 * telling the user, choosing files, reading settings, replacing strips and ending the message
 * loop. Message boxes, file choosers and the loop's end each have a replaceable static function
 * that takes over when set. Answers from the window's own dialogs arrive through callbacks after
 * the call has returned, and they are dropped if the main window has gone by then. Callers
 * therefore continue in the callback and not after the call.
 */
#include "mainwindow/MainSceneHost.h"

#include "common/base/QuitScripts.h"
#include "document/RemoteHelpGate.h"
#include "document/ui/NewSceneWizard.h"
#include "engine/core/ProgramFlags.h"
#include "mainwindow/ImportScenesDialog.h"
#include "mainwindow/MainComponent.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

namespace
{
juce::MessageBoxIconType iconOf (SceneQuestion::Icon icon)
{
    switch (icon)
    {
        case SceneQuestion::info:
            return juce::MessageBoxIconType::InfoIcon;
        case SceneQuestion::warning:
            return juce::MessageBoxIconType::WarningIcon;
        case SceneQuestion::question:
            return juce::MessageBoxIconType::QuestionIcon;
        // Leaves the switch for the return below, which also covers a value outside the enum.
        case SceneQuestion::noIcon:
            break;
    }
    return juce::MessageBoxIconType::NoIcon;
}
} // namespace

// Returned by reference so that a caller can set it; one launcher is shared by all hosts. It
// starts empty, and while empty chooseFile opens the real chooser.
MainSceneHost::ChooserLauncher& MainSceneHost::chooserLauncher()
{
    static ChooserLauncher launcher;
    return launcher;
}

// Shared by all hosts and empty at first. Once set, ask and tell pass it their title and text and
// open no box.
MainSceneHost::MessageSink& MainSceneHost::messageSink()
{
    static MessageSink sink;
    return sink;
}

MainSceneHost::MainSceneHost (MainComponent& m) : main (m) {}

void MainSceneHost::showSceneList (const std::vector<std::pair<int, juce::String>>& items, int selectedId, const juce::String& tooltip,
                                   bool previousEnabled, bool nextEnabled)
{
    // The box is refilled and reselected without notification, so a refresh from the document
    // doesn't come back as a choice made by the user. The items go in before the selection, which
    // needs its id to be in the list.
    main.widgets.sceneBox.clear (juce::dontSendNotification);
    for (const auto& [id, text] : items)
        main.widgets.sceneBox.addItem (text, id);
    main.widgets.sceneBox.setSelectedId (selectedId, juce::dontSendNotification);
    main.widgets.sceneBox.setTooltip (tooltip);
    main.widgets.scenePrevButton.setEnabled (previousEnabled);
    main.widgets.sceneNextButton.setEnabled (nextEnabled);
}

void MainSceneHost::setStoreButtonText (const juce::String& text)
{
    if (main.widgets.storeSceneButton.getButtonText() != text)
        main.widgets.storeSceneButton.setButtonText (text);
}

void MainSceneHost::ask (const SceneQuestion& box, std::function<void (int)> answer)
{
    if (auto& sink = messageSink())
    {
        // The answer is given before ask returns, unlike with a real box, so callers must cope
        // with both orders. It is 0, the same as for a box closed without a button.
        sink (box.title, box.message);
        if (answer)
            answer (0);
        return;
    }
    auto options = juce::MessageBoxOptions().withIconType (iconOf (box.icon)).withTitle (box.title).withMessage (box.message).withAssociatedComponent (&main);
    // Kept in the order the buttons are added, so that a button's place leads to its result.
    std::vector<int> results;
    for (const auto& [text, result] : box.buttons)
    {
        options = options.withButton (text);
        results.push_back (result);
    }
    // The framework numbers the buttons 1, 2 ... and gives 0 for a box closed otherwise; the
    // document's results go by the button.
    DialogUtil::showMessageBoxNearMouse (options, [safe = juce::Component::SafePointer<MainComponent> (&main), results, answer] (int button)
                                         {
        if (safe == nullptr || ! answer)
            return;
        const int index = button == 0 ? (int) results.size() - 1 : button - 1;
        // With results 5, 7 and 0, button 2 has index 1 and answers 7. Closing the box answers 0,
        // as does a button number beyond the list.
        answer (button == 0 || ! juce::isPositiveAndBelow (index, (int) results.size()) ? 0 : results[(size_t) index]); });
}

void MainSceneHost::tell (SceneQuestion::Icon icon, const juce::String& title, const juce::String& message)
{
    if (auto& sink = messageSink())
    {
        sink (title, message);
        return;
    }
    // Starts with no time waited; the box may open at once or after some delay.
    tellOnceShowing (icon, title, message, 0);
}

void MainSceneHost::tellOnceShowing (SceneQuestion::Icon icon, const juce::String& title, const juce::String& message, int waitedMs)
{
    // A box from before the window is on the screen (the last project failing to open at the
    // start) would be left behind the window when it appears, holding its keys unseen: it
    // waits for the window, for a while at most, and for the splash, which stays above every
    // window until it has faded, to be gone.
    if ((! main.isShowing() && waitedMs < maxWaitForWindowMs) || (DialogUtil::startupScreensShowing() > 0 && waitedMs < maxWaitForSplashMs))
    {
        // One total is compared with both limits and grows by waitStepMs on each try. Once a limit
        // is reached its condition no longer holds the box back, so the message is shown in the
        // end even if the window never appears. The texts are captured by value because the
        // caller's strings may be gone by then.
        juce::Timer::callAfterDelay (waitStepMs, [safe = juce::Component::SafePointer<MainComponent> (&main), icon, title, message, waitedMs]
                                     {
            if (safe != nullptr)
                safe->sceneHost.tellOnceShowing (icon, title, message, waitedMs + waitStepMs); });
        return;
    }
    DialogUtil::showMessageBoxNearMouse (
        juce::MessageBoxOptions().withIconType (iconOf (icon)).withTitle (title).withMessage (message).withButton ("OK").withAssociatedComponent (&main), nullptr);
}

void MainSceneHost::askText (const SceneTextPrompt& prompt, std::function<void (const juce::String&)> confirmed)
{
    // Owned by the modal state: the last argument of enterModalState has the window deleted when
    // it is dismissed, so it must not be deleted here.
    auto* window = new juce::AlertWindow (prompt.title, prompt.message, juce::MessageBoxIconType::NoIcon, &main);
    window->addTextEditor ("name", prompt.initialText, tr ("Name:"));
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (prompt.confirmButton, 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*window);
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<MainComponent> (&main), safeWindow, confirmed] (int result)
                                                                  {
                                                                      // The text is read while the window still exists,
                                                                      // since the modal callback runs before the deletion.
                                                                      // Result 1 is the confirm button or Return; Cancel
                                                                      // and Escape give 0 and call nothing. The text is
                                                                      // passed on as typed, so it may be empty.
                                                                      if (safe != nullptr && safeWindow != nullptr && result == 1 && confirmed)
                                                                          confirmed (safeWindow->getTextEditorContents ("name")); }),
                             true);
    DialogUtil::focusTextField (*window, "name");
}

void MainSceneHost::chooseFile (const SceneFileRequest& request, std::function<void (const juce::File&)> done)
{
    if (auto& launcher = chooserLauncher())
    {
        // The launcher takes over the whole request, including the duty to call done.
        launcher (request, std::move (done));
        return;
    }
    // Held in a member because launchAsync returns at once and the chooser must live until its
    // callback. A new request replaces, and so destroys, the chooser before it.
    fileChooser = std::make_unique<juce::FileChooser> (request.title, request.initial, request.pattern, true);
    auto flags = juce::FileBrowserComponent::canSelectFiles
                 | (request.save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                 : juce::FileBrowserComponent::openMode);
    fileChooser->launchAsync (flags, [safe = juce::Component::SafePointer<MainComponent> (&main), done] (const juce::FileChooser& chooser)
                              {
        // Cancelling still calls done, with an empty File, so the receiver must test for that
        // before using it.
        if (safe != nullptr && done)
            done (chooser.getResults().isEmpty() ? juce::File() : chooser.getResults().getFirst()); });
}

juce::String MainSceneHost::readSetting (const juce::String& key)
{
    // Without a settings object the result is an empty string, which a caller can't tell from a
    // key that is stored empty.
    auto* s = main.appProperties.get();
    return s != nullptr ? s->getValue (key) : juce::String();
}

void MainSceneHost::writeSetting (const juce::String& key, const juce::String& value)
{
    if (auto* s = main.appProperties.get())
    {
        s->setValue (key, value);
        // Saves straight away instead of leaving the change for a later save, and skips the write
        // when nothing is pending.
        if (s->needsToBeSaved())
            s->saveIfNeeded();
    }
}

void MainSceneHost::announce (const juce::String& text) { A11y::announce (text, 50); }

double MainSceneHost::publishedSampleRate() { return main.engine.currentRate.load(); }

void MainSceneHost::setSceneFade (float step, float target)
{
    // Two separate stores, the step first: between them a reader on another thread can meet the
    // new step with the old target.
    main.engine.sceneFadeStep.store (step);
    main.engine.sceneFadeTarget.store (target);
}

namespace
{
void deselectAll (MainComponent& main)
{
    // The anchor is cleared along with the selection, so that neither refers to a strip from
    // before.
    StripSelection::clearSelection (main.mixer.channels);
    main.mixer.channels.selection().clearAnchor();
}

void removeEveryStrip (MainComponent& main)
{
    // Deselects while the strips still exist; after the clear the selection would be left over
    // from removed strips.
    deselectAll (main);
    main.mixer.channels.clear();
}
} // namespace

void MainSceneHost::replaceWithDefaultChannels()
{
    removeEveryStrip (main);
    // The strips are added to an emptied mixer and laid out last, once the whole set is there.
    main.mixer.addDefaultChannels (main.startupControl.startup.defaultMasterOut);
    main.layoutStrips (true);
}

void MainSceneHost::replaceWithMasterChannel()
{
    removeEveryStrip (main);
    main.mixer.addChannel (ChannelTypes::Master);
    // Deselects a second time, so that the new Master strip is left unselected whatever adding it
    // did to the selection.
    deselectAll (main);
    main.layoutStrips (true);
}

void MainSceneHost::showNewSceneWizard (NewSceneInfo info, std::function<void (const NewSceneRequest&)> done)
{
    // Both the safe pointer and done are copied into the callback, as this call's arguments don't
    // live until the wizard is finished.
    openNewSceneWizardDialog (&main, std::move (info), [safe = juce::Component::SafePointer<MainComponent> (&main), done] (const NewSceneRequest& request)
                              {
        if (safe != nullptr && done)
            done (request); });
}

bool MainSceneHost::remoteHelpStopsFileDialog() { return OrvixLinkHelp::gate().stopsFileDialog(); }

// The leading :: picks the global function; without it the method would call itself without end.
bool MainSceneHost::blockedByRemoteHelp() { return ::blockedByRemoteHelp(); }

void MainSceneHost::saveAudioDeviceState() { main.saveAudioDeviceState(); }

// One function for all hosts, empty at first. When set it is called in place of the application's
// quit.
std::function<void()>& MainSceneHost::loopStopper()
{
    static std::function<void()> stopper;
    return stopper;
}

void MainSceneHost::stopMessageLoop (bool restart)
{
    // Set before the loop is told to stop, so the request is in place when the shutdown begins.
    // Passing false doesn't withdraw an earlier request.
    if (restart)
        restartRequested = true;
    if (auto& stopper = loopStopper())
        stopper();
    else
        juce::JUCEApplicationBase::quit();
}

bool MainSceneHost::runningProcessing64() { return ProgramFlags::processing64.load(); }

void MainSceneHost::showImportScenesDialog (const SceneImportRequest& request, std::function<void (const std::vector<bool>&, int)> confirmed)
{
    // AlertWindow doesn't own its custom components. The shared pointers copied into the modal
    // callback keep the list and the picker alive after this function returns and let the callback
    // read them.
    auto list = std::make_shared<ImportScenesList> (request.labels);
    auto picker = std::make_shared<ImportPositionPicker> (request);
    auto* window = new juce::AlertWindow (request.title, request.message, juce::MessageBoxIconType::NoIcon, &main);
    window->addCustomComponent (list.get());
    window->addCustomComponent (picker.get());
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Import"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    DialogUtil::placeNearMouseSoon (*window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<MainComponent> (&main), list, picker, confirmed] (int result)
                                                                  {
                                                                      // Just the Import button or Return confirms. The
                                                                      // ticks and the chosen position id are read at that
                                                                      // moment, so they are the user's final choice; no
                                                                      // check is made here that a scene is ticked.
                                                                      if (safe != nullptr && result == 1 && confirmed)
                                                                          confirmed (list->ticked(), picker->positions.getSelectedId()); }),
                             true);
    DialogUtil::focusDefaultButton (*window);
}

void MainSceneHost::post (std::function<void()> function)
{
    // Runs the function from the message loop later, even when called on the message thread, so
    // the caller's own work finishes first. It is skipped if the main window is deleted in
    // between.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (&main), function]
                                     {
        if (safe != nullptr && function)
            function(); });
}
