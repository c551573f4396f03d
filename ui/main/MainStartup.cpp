// The main window's start-up steps after its widgets exist: the settings
// restored in their fixed order, the Output Router outputs, the strip and
// effect-window settings with their save hooks, the learned maps, the key
// hooks, the key monitor, the MIDI routes, the CPU figures and the last steps
// of construction. Every hook a step fills is emptied by emptyStartupHooks.

#include "app/base/DefaultsInstaller.h"
#include "app/ui/KeyboardGlue.h"
#include "engine/core/ProgramFlags.h"
#include "platform/HostClock.h"
#include "ui/controls/BypassFrame.h"
#include "ui/controls/EffectWindow.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/KnobFlags.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"
#include "ui/main/KeyBindings.h"
#include "ui/main/MainComponent.h"
#include "ui/main/ProgramHooks.h"
#include "ui/main/StartupHooks.h"
#include "ui/strip/PanKnob.h"

#include <cmath>
#include <cstring>

// The FX chain editor's layout setting and its save hook (its header's namespace ChannelStrip
// would clash with the strip class here).
extern bool fxChainHorizontalDefault;
extern std::function<void (bool horizontal)> fxChainLayoutHook;

namespace
{
// The ids of the route menu's items. A device at position i has the id 100 + i, so the fixed ids 1
// to 3 stay clear of the device range, and 0 is left to JUCE, which reports it for a menu closed
// without a choice.
constexpr int deviceOutOff = 1, deviceOutGain = 2, deviceOutDelay = 3, deviceOutFirstDevice = 100;
// Callers number the routes 1 to 4 while outputRouter counts from 0, hence the n - 1 at each
// access. The range test on n - 1 turns away 0 and 5 alike.
constexpr int numDeviceOuts = 4;
} // namespace

//==================================================================================================
// Program-wide hooks of start-up.

std::function<juce::String (int)>& DeviceOuts::nameHook()
{
    // A static inside the function is built on the first call, so other static objects can reach
    // it during their own construction. It starts empty, and calling an empty std::function
    // throws, so callers test it or rely on loadDeviceOuts having run.
    static std::function<juce::String (int)> hook;
    return hook;
}

std::function<void (int, std::function<void()>)>& DeviceOuts::showMenuHook()
{
    // Takes the route number and a function to run once the menu and any dialog after it are
    // finished.
    static std::function<void (int, std::function<void()>)> hook;
    return hook;
}

std::function<juce::PopupMenu (int, int)>& DeviceOuts::menuHook()
{
    // Takes the route number and a state; a state of 1 adds "(in use)" to the heading.
    static std::function<juce::PopupMenu (int, int)> hook;
    return hook;
}

std::function<void (int, int, std::function<void()>)>& DeviceOuts::chooseHook()
{
    // Takes the route number, the id picked from the menu that menuHook built, and the function to
    // run when the choice is dealt with.
    static std::function<void (int, int, std::function<void()>)> hook;
    return hook;
}

std::function<juce::String (const juce::KeyPress&)>& KeyCommands::keyOwnerHook()
{
    // Answers with a text for the user naming what holds the key; an empty text means that no key
    // command holds it.
    static std::function<juce::String (const juce::KeyPress&)> hook;
    return hook;
}

std::function<bool (const juce::KeyPress&)>& KeyCommands::releaseKeyHook()
{
    // True when a key command gave up the key, false when there was nothing it may release.
    static std::function<bool (const juce::KeyPress&)> hook;
    return hook;
}

std::function<void (const juce::String&, const juce::String&, std::function<void()>)>& KeyCommands::confirmReplaceHook()
{
    static std::function<void (const juce::String&, const juce::String&, std::function<void()>)> hook;
    return hook;
}

std::function<bool (const juce::KeyPress&)>& KeyCommands::keyTakenHook()
{
    static std::function<bool (const juce::KeyPress&)> hook;
    return hook;
}

bool& FaderMidi::learnPending()
{
    // A plain bool with no locking, so its readers and writers have to share one thread.
    static bool pending = false;
    return pending;
}

std::function<bool (void*)>& KeyMonitor::isOwnWindowHook()
{
    // The argument is a native window handle, to be compared with those of the open effect
    // windows.
    static std::function<bool (void*)> hook;
    return hook;
}

std::function<void (bool)>& MainComponent::undoRedoHook()
{
    // The argument is true for redo and false for undo.
    static std::function<void (bool)> hook;
    return hook;
}

std::function<bool (const juce::KeyPress&)>& MainComponent::keyForwardHook()
{
    static std::function<bool (const juce::KeyPress&)> hook;
    return hook;
}

//==================================================================================================
// Key commands and learned keys.

namespace
{
// Describes the key as if the modifiers in dropped were not held: the flags are masked out and the
// text is built from a new KeyPress. With shift dropped, ctrl + shift + F5 reads like ctrl + F5.
juce::String keyDescriptionWithout (const juce::KeyPress& key, int dropped)
{
    const auto mods = juce::ModifierKeys (key.getModifiers().getRawFlags() & ~dropped);
    return juce::KeyPress (key.getKeyCode(), mods, key.getTextCharacter()).getTextDescription();
}
} // namespace

// Finds the learned targets a key press works on by comparing description texts. Button-like
// targets need the exact modifiers; for the others shift and alt are ignored, so shift + F5 still
// reaches a non-button target learned on F5, but not a button learned on F5. Several targets may
// share a key, and an empty result means that no target uses it.
std::vector<juce::String> keyPressLookupNames (const juce::KeyPress& key)
{
    const auto full = key.getTextDescription();
    const auto plain = keyDescriptionWithout (key, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);
    std::vector<juce::String> found;
    for (const auto& [target, keyText] : FaderMidi::keyMap())
        if (keyText == (isButtonLikeTarget (target) ? full : plain))
            found.push_back (target);
    return found;
}

// Sums up the channels of the waves that are empty of neither work nor reason to count: waves {40,
// 30}, {40, 10} and {200} in microseconds give "Serial channels: 3, 0.25 ms", as the first reaches
// 60 and is left out. Up to three of the slowest counted channels follow in brackets.
juce::String serialChannelsReport (const std::vector<std::vector<SerialChannelTime>>& waves)
{
    static const char* const typeNames[] = { "Audio", "Instrument", "Aux", "Group", "Master" };
    // One rank of the top three; a null channel marks a rank not yet taken. The pointer leads into
    // waves, which outlives the ranking.
    struct Place
    {
        const SerialChannelTime* channel = nullptr;
    };
    std::array<Place, 3> top {};
    int count = 0;
    double sumMicros = 0.0;
    for (const auto& wave : waves)
    {
        if (wave.empty())
            continue;
        double total = 0.0;
        // A time that is not finite counts as 0, so one bad figure cannot spoil the sum.
        for (const auto& c : wave)
            total += std::isfinite (c.micros) ? c.micros : 0.0f;
        // A wave is left out when it has at least two channels and 60 microseconds or more in
        // total. A single channel counts however long it takes.
        if (wave.size() >= 2 && total >= 60.0)
            continue;
        for (const auto& c : wave)
        {
            const float t = std::isfinite (c.micros) ? c.micros : 0.0f;
            sumMicros += t;
            ++count;
            // An empty rank loses to any channel. The comparison is strict, so of two equal times
            // the earlier channel keeps the higher rank.
            const auto beats = [t] (const Place& p)
            { return p.channel == nullptr || t > p.channel->micros; };
            // Insertion into a sorted list of three: the times 10, 30, 20 end up as 30, 20, 10.
            // The braces build a new array before the assignment, so the old ranks are read before
            // they are overwritten.
            if (beats (top[0]))
                top = { Place { &c }, top[0], top[1] };
            else if (beats (top[1]))
                top = { top[0], Place { &c }, top[1] };
            else if (beats (top[2]))
                top[2] = Place { &c };
        }
    }
    auto text = "Serial channels: " + juce::String (count) + ", " + juce::String (sumMicros * 0.001, 2) + " ms";
    // The type is limited to 0..4 to stay inside typeNames, so a larger value reads as "Master".
    // The time is turned from microseconds into milliseconds.
    const auto entry = [] (const SerialChannelTime& c)
    { return juce::String (typeNames[juce::jlimit (0, 4, c.type)]) + " " + juce::String (c.index) + " " + juce::String (c.micros * 0.001, 2); };
    // Times below 5 microseconds would show as 0.00 or 0.01 ms and are not listed. With 12, 6 and
    // 3 the brackets hold two channels; when even the slowest is below 5 there are no brackets.
    if (top[0].channel != nullptr && top[0].channel->micros >= 5.0f)
    {
        text << "  (" << entry (*top[0].channel);
        for (size_t i = 1; i < top.size(); ++i)
            if (top[i].channel != nullptr && top[i].channel->micros >= 5.0f)
                text << ", " << entry (*top[i].channel);
        text << " ms)";
    }
    return text;
}

// Finds the device holding a channel when the channels of the listed devices are numbered in one
// run from 1. With 2 and 4 inputs, the first device holds 1 and 2 and the second 3 to 6, so input
// 5 belongs to the second. The order of devices therefore has to be the order in which their
// channels were numbered.
juce::String virtualDeviceOwner (const std::vector<DeviceChannelCounts>& devices, bool isInput, int channel)
{
    int first = 1;
    for (const auto& d : devices)
    {
        // last is one past the device's final channel. A negative count is taken as 0, so the
        // numbering cannot run backwards and such a device holds no channel.
        const int last = first + juce::jmax (0, isInput ? d.inputs : d.outputs);
        if (channel >= first && channel < last)
        {
            for (const auto* prefix : { "Zantu - ", "Zantu Stream ", "Zantu-" })
                if (d.name.startsWith (prefix))
                {
                    // The name has to end in digits right after the prefix: "12" passes, while
                    // "12b" or nothing gives an empty result. The prefixes are plain ASCII, so
                    // strlen's bytes equal the characters that substring skips.
                    const auto rest = d.name.substring ((int) std::strlen (prefix));
                    return rest.isNotEmpty() && rest.containsOnly ("0123456789") ? d.name : juce::String();
                }
            // The ranges do not overlap, so once the holder turns out to be another kind of device
            // the search is over.
            return {};
        }
        first = last;
    }
    // Reached for a channel below 1 or beyond the last device.
    return {};
}

//==================================================================================================
void MainComponent::restoreStartupSettings()
{
    // The automatic update check runs 10 s later, with or without a settings file.
    callAfterDelayOwned (updateCheckDelayMs, [safe = juce::Component::SafePointer<MainComponent> (this)]
                         {
                                     if (safe != nullptr)
                                         safe->checkForUpdates (false); });
    // Without settings the members keep their present values and appCaptureManager is not created,
    // which is why emptyStartupHooks tests it for null.
    auto* s = settings();
    if (s == nullptr)
        return;
    startup = readStartupSettings (*s);

    helpBalloonsEnabled = startup.helpBalloons;
    // With no stored language, uiLanguage keeps the value it has.
    if (startup.language.has_value())
        uiLanguage.store (*startup.language);
    applyHelpSettings (false);

    setMenuStyle (startup.menuStyle);
    lookAndFeel.installColours();
    channelsDocked = startup.channelsDocked;
    channelDockWidth = startup.channelDockWidth;
    // The player goes back into the sidebar once the window is built (within the first 20 s, so
    // no Media channel is added: the restored channels bring theirs).
    if (startup.mediaPinned)
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this)]
                                         {
                                             // The call comes on a later turn of the message loop,
                                             // when the window may already be gone; the
                                             // SafePointer is null then.
                                             if (safe != nullptr)
                                                 safe->setPlayerPinned (true); });

    // The retrospective recorder starts from a fresh ring.
    if (engine.retro.enabled.exchange (false))
        engine.retro.rebuild();

    setTempoBpm (startup.tempoBpm, false);
    ProgramFlags::liveMode.store (startup.liveMode);
    Karaoke::Engine::instance().setEnabled (startup.karaokeLyrics);
    ProgramFlags::processing64.store (startup.processing64);
    RecordFlags::float32Files.store (startup.rec32Float);
    ProgramFlags::panLawDb.store (startup.panLawDb);
    ProgramFlags::pdcEnabled.store (false);
    stripWidth = startup.stripWidth;
    for (auto* strip : strips)
        if (strip->type == ChannelStrip::Master && strip->index <= 1)
        {
            strip->setOutputId (startup.defaultMasterOut); // the chooser, which the sync writes
            strip->repaint();
        }

    // A returned text takes the place of the stored theme in the settings; without one the stored
    // text stays as it is.
    if (auto replaced = restoreThemeText (startup.theme))
        s->setValue ("theme", *replaced);
    // The window and its strips were coloured from the look before it was restored.
    recolourForTheme();

    // The zoom is held in percent and handed to JUCE as a factor, so 125 becomes 1.25. Without a
    // stored value the desktop's scale is not touched.
    if (startup.uiZoom.has_value())
    {
        uiZoomPercent = *startup.uiZoom;
        uiZoomLabel();
        juce::Desktop::getInstance().setGlobalScaleFactor ((float) uiZoomPercent / 100.0f);
    }

    IoNames::fromVar (startup.ioNames);
    IoNames::namesFollowHardware() = startup.namesFollowHardware;
    AppInputs::restore (startup.appInputs);

    // The manager has to exist before its mute flag is set here and before onError is filled
    // further down.
    appCaptureManager = std::make_unique<AppCaptureManager> (&engine, platform::createAppCaptureBackend());
    appCaptureManager->muteWhileCapturing.store (startup.appCaptureMute);
    reverseWheel = startup.reverseWheel;
    knobDragVertical = startup.knobDragVertical;
    // The content is laid out again only when the rail really changes its state.
    if (stripRail.collapsed != startup.stripRailFolded)
    {
        stripRail.collapsed = startup.stripRailFolded;
        layoutContent();
    }

    // The recorder starts from the main mix; recording follows "retroRecord".
    if (engine.retro.source.exchange (0) != 0)
        engine.retro.rebuild();
    // Recording was switched off further up, so this normally runs only when the setting asks for
    // it. The source and the flag are both stored before the rebuild.
    if (engine.retro.enabled.load() != startup.retroRecord)
    {
        engine.retro.enabled.store (startup.retroRecord);
        engine.retro.rebuild();
    }

    // Outputs beyond the end of the saved list get 0: with two saved ids, the third output and
    // those after it are reset instead of keeping an earlier value.
    for (size_t i = 0; i < engine.playerOutIds.size(); ++i)
        engine.playerOutIds[i].store (i < startup.playerOutIds.size() ? startup.playerOutIds[i] : 0);

    // The message box is shown without waiting for an answer, and nothing is shown once the window
    // is gone.
    appCaptureManager->onError = [safe = juce::Component::SafePointer<MainComponent> (this)] (const juce::String& text)
    {
        if (safe == nullptr)
            return;
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (tr ("Application audio"))
                                          .withMessage (text)
                                          .withButton ("OK")
                                          .withAssociatedComponent (safe.getComponent()),
                                      nullptr);
    };

    sceneDocument->loadRecentFiles();
}

//==================================================================================================
void MainComponent::loadDeviceOuts()
{
    // The hooks are filled before the settings are looked at, so the menus work without a settings
    // file. They hold a bare this in static storage, so emptyStartupHooks has to clear them before
    // the window goes.
    DeviceOuts::nameHook() = [this] (int n)
    { return juce::isPositiveAndBelow (n - 1, numDeviceOuts) ? outputRouter.routes[(size_t) n - 1].deviceName : juce::String(); };
    DeviceOuts::showMenuHook() = [this] (int n, std::function<void()> done)
    { showDeviceOutMenu (n, std::move (done)); };
    DeviceOuts::menuHook() = [this] (int n, int state)
    { return buildDeviceOutMenu (n, state); };
    DeviceOuts::chooseHook() = [this] (int n, int result, std::function<void()> done)
    { chooseDeviceOut (n, result, std::move (done)); };

    // This passes the address of a member, so the engine must not use it after this component's
    // members are destroyed.
    engine.setOutputRouter (&outputRouter);
    auto* s = settings();
    if (s == nullptr)
        return;
    // The device is set last, so that its gain and delay are already in place when the route gets
    // a device.
    for (int n = 1; n <= numDeviceOuts; ++n)
    {
        const auto v = readDeviceOut (*s, n);
        outputRouter.setGainDb (n - 1, v.gainDb);
        outputRouter.setDelayMs (n - 1, v.delayMs);
        outputRouter.setDevice (n - 1, v.name);
    }
}

// Builds the menu for route n and changes nothing; chooseDeviceOut interprets the ids. A number
// outside 1 to 4 gives an empty menu.
juce::PopupMenu MainComponent::buildDeviceOutMenu (int n, int state)
{
    juce::PopupMenu menu;
    if (! juce::isPositiveAndBelow (n - 1, numDeviceOuts))
        return menu;
    const auto& route = outputRouter.routes[(size_t) n - 1];
    menu.addSectionHeader (tr ("Output Router ") + juce::String (n) + (state == 1 ? tr (" (in use)") : juce::String()));
    menu.addItem (deviceOutOff, tr ("Off"), true, route.deviceName.isEmpty());
    // A device's id carries its position in this list: the third one gets 102, and chooseDeviceOut
    // takes 100 off again to find the name.
    const auto names = listOutputDeviceNames();
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (deviceOutFirstDevice + i, names[i], true, names[i] == route.deviceName);
    // A chosen device that is not in the list is still shown, ticked but disabled, so the user
    // sees what the route is set to. Its id lies just past the listed devices.
    if (route.deviceName.isNotEmpty() && ! names.contains (route.deviceName))
        menu.addItem (deviceOutFirstDevice + names.size(), route.deviceName + tr (" (not available)"), false, true);
    menu.addSeparator();
    menu.addItem (deviceOutGain, tr ("Gain: ") + juce::String (route.gainDb.load(), 1) + " dB...");
    menu.addItem (deviceOutDelay, tr ("Delay: ") + juce::String (route.delayMs.load(), 1) + " ms...");
    return menu;
}

// Shows the menu and returns at once. The result arrives later, and done is called on each path,
// either here or by chooseDeviceOut.
void MainComponent::showDeviceOutMenu (int n, std::function<void()> done)
{
    if (! juce::isPositiveAndBelow (n - 1, numDeviceOuts))
    {
        // The caller waits for done to restore its own menu state: it always comes.
        if (done != nullptr)
            done();
        return;
    }
    // The state -1 leaves "(in use)" out of the heading.
    auto menu = buildDeviceOutMenu (n, -1);
    lookAndFeel.beginBigMenu();
    menu.showMenuAsync (juce::PopupMenu::Options().withStandardItemHeight (30),
                        [safe = juce::Component::SafePointer<MainComponent> (this), n, done] (int result)
                        {
                            // A result of 0 means that the menu was closed without a choice. If
                            // the window has gone in the meantime, the choice is dropped, yet done
                            // still runs.
                            if (safe != nullptr && result != 0)
                                safe->chooseDeviceOut (n, result, done);
                            else if (done != nullptr)
                                done();
                        });
}

// Carries out a menu choice. Off and the devices take effect and are saved at once; gain and delay
// open a dialog, and finishDeviceOutDialog does the saving and calls done after it closes. An id
// that matches nothing changes no route but still ends with done.
void MainComponent::chooseDeviceOut (int n, int result, std::function<void()> done)
{
    if (! juce::isPositiveAndBelow (n - 1, numDeviceOuts))
    {
        if (done != nullptr)
            done();
        return;
    }
    auto& route = outputRouter.routes[(size_t) n - 1];
    if (result == deviceOutGain || result == deviceOutDelay)
    {
        const bool gain = result == deviceOutGain;
        auto* box = new juce::AlertWindow (tr ("Output Router ") + juce::String (n),
                                           gain ? tr ("Gain in dB (-60 to +12)") : tr ("Delay in ms (0 to 1000)"),
                                           juce::MessageBoxIconType::NoIcon);
        box->addTextEditor ("v", juce::String (gain ? route.gainDb.load() : route.delayMs.load(), 2));
        box->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        box->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // The last argument makes JUCE delete the box when it is dismissed. The callback runs
        // before that, so the text can still be read from box.
        box->enterModalState (true, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<MainComponent> (this), box, n, gain, done] (int r)
                                                                         {
                                                                             const auto text = box->getTextEditorContents ("v");
                                                                             if (safe != nullptr)
                                                                                 safe->finishDeviceOutDialog (n, gain, r, text, done);
                                                                             else if (done != nullptr)
                                                                                 done(); }),
                              true);
        DialogUtil::focusTextField (*box, "v");
        // Saving and done are left to the dialog's callback; going on from here would call done
        // while the dialog is still open.
        return;
    }
    if (result == deviceOutOff)
        outputRouter.setDevice (n - 1, {});
    else if (result >= deviceOutFirstDevice)
    {
        // The list is read afresh and may be shorter than when the menu was built. With four
        // devices left, the id 104 gives position 4, which fails the test, and the route keeps its
        // device.
        const auto names = listOutputDeviceNames();
        if (juce::isPositiveAndBelow (result - deviceOutFirstDevice, names.size()))
            outputRouter.setDevice (n - 1, names[result - deviceOutFirstDevice]);
    }
    saveDeviceOuts();
    if (done != nullptr)
        done();
}

// The dialog's second half. Only OK, result 1, changes the route; Cancel leaves it alone, but the
// routes are saved and done runs in both cases. The limits passed to parseDialogNumber are the
// ones the dialog shows and need to be changed together with its text.
void MainComponent::finishDeviceOutDialog (int n, bool gain, int result, const juce::String& text, std::function<void()> done)
{
    if (result == 1 && juce::isPositiveAndBelow (n - 1, numDeviceOuts))
    {
        if (gain)
            outputRouter.setGainDb (n - 1, parseDialogNumber (text, -60.0f, 12.0f));
        else
            outputRouter.setDelayMs (n - 1, parseDialogNumber (text, 0.0f, 1000.0f));
    }
    saveDeviceOuts();
    if (done != nullptr)
        done();
}

// Writes the four routes whichever one changed, under keys such as "deviceOut2Gain". A route that
// is off has an empty name. Keys and units have to match what readDeviceOut expects.
void MainComponent::saveDeviceOuts()
{
    auto* s = settings();
    if (s == nullptr)
        return;
    for (int n = 1; n <= numDeviceOuts; ++n)
    {
        const auto& route = outputRouter.routes[(size_t) n - 1];
        const auto prefix = "deviceOut" + juce::String (n);
        s->setValue (prefix + "Gain", (double) route.gainDb.load());
        s->setValue (prefix + "Delay", (double) route.delayMs.load());
        s->setValue (prefix + "Name", route.deviceName);
    }
    s->saveIfNeeded();
}

//==================================================================================================
void MainComponent::restoreStripSettings()
{
    // The pointer is tested twice because the call to setMultiCore between the two blocks has to
    // be made with or without settings.
    auto* s = settings();
    if (s != nullptr)
    {
        panSlider2 = s->getBoolValue ("panSlider2", true);
        PlayerLib::waveColour() = juce::Colour (parseThemeColour (s->getValue ("playerWaveColour", "ff5b8fe0")));
        // The new colour is taken over even when the window is gone; saving it and repainting the
        // sidebar need the window.
        PlayerLib::waveColourHook() = [safe = juce::Component::SafePointer<MainComponent> (this)] (juce::Colour colour)
        {
            PlayerLib::waveColour() = colour;
            if (safe == nullptr)
                return;
            if (auto* settingsFile = safe->settings())
            {
                settingsFile->setValue ("playerWaveColour", waveColourText (colour));
                settingsFile->saveIfNeeded();
            }
            safe->rightBar.repaint();
        };
        // The hook gets no argument and saves the current panSlider2, so the new value has to be
        // set before it is called. Each strip is then laid out again, as its pan control changes.
        PanKnob::panStyleHook = [safe = juce::Component::SafePointer<MainComponent> (this)]
        {
            if (safe == nullptr)
                return;
            if (auto* settingsFile = safe->settings())
            {
                settingsFile->setValue ("panSlider2", panSlider2);
                settingsFile->saveIfNeeded();
            }
            for (auto* strip : safe->strips)
            {
                strip->resized();
                strip->repaint();
            }
            safe->resized();
        };
        // The stored volume is in dB, 0 by default and limited to -60..6, and is turned into a
        // gain before the engine gets it.
        engine.playerGainTarget.store (playerGainFor (readClampedDouble (*s, "playerVolumeDb", 0.0, -60.0, 6.0)));
        restoreLearnedMaps();
    }

    // Every channel runs on the audio thread until the user picks worker threads.
    engine.setMultiCore (0);

    if (s != nullptr)
    {
        instrumentSafetyMs.store (readSafetyMs (*s));
        // The present split serves as the default, so a missing setting changes nothing.
        ChannelStrip::setInsertSendsSplit (s->getIntValue ("insertSendsSplit", ChannelStrip::insertSendsSplit));
        // This hook, like those below, is put in after its own setting is restored, so that
        // restoring cannot write back through it.
        ChannelStrip::onInsertSendsSplitChanged = [safe = juce::Component::SafePointer<MainComponent> (this)] (int split)
        {
            if (safe == nullptr || safe->settings() == nullptr)
                return;
            safe->settings()->setValue ("insertSendsSplit", split);
            safe->settings()->saveIfNeeded();
        };

        // The number of sizes restored here has to agree with the indices for which sectionSizeKey
        // has a key.
        for (int i = 0; i < 6; ++i)
            ChannelStrip::setSectionSize (i, s->getIntValue (sectionSizeKey (i), 0));
        ChannelStrip::onSectionSizeChanged = [safe = juce::Component::SafePointer<MainComponent> (this)] (int index, int size)
        {
            if (safe == nullptr || safe->settings() == nullptr)
                return;
            // An index without a key stores nothing, but the layout below is still brought up to
            // date.
            if (const auto key = sectionSizeKey (index); key.isNotEmpty())
                safe->settings()->setValue (key, size);
            safe->settings()->saveIfNeeded();
            // The strips are laid out again from here only while faders are shown as knobs.
            if (ChannelStrip::fadersAsKnobs)
                safe->layoutStrips (true);
        };

        ChannelStrip::setFadersAsKnobs (s->getBoolValue ("stripFaderKnob", false));
        ChannelStrip::onFadersAsKnobsChanged = [safe = juce::Component::SafePointer<MainComponent> (this)] (bool knobs)
        {
            if (safe == nullptr || safe->settings() == nullptr)
                return;
            safe->settings()->setValue ("stripFaderKnob", knobs);
            safe->settings()->saveIfNeeded();
            safe->layoutStrips (true);
        };

        // A section without a stored value is shown.
        for (int i = 0; i < (int) ChannelStrip::sectionShown.size(); ++i)
            ChannelStrip::sectionShown[(size_t) i] = s->getBoolValue (ChannelStrip::sectionSettingKey (i), true);
        ChannelStrip::setSectionOrder (s->getValue ("stripSectionOrder4"));
        ChannelStrip::onSectionOrderChanged = [safe = juce::Component::SafePointer<MainComponent> (this)]
        {
            if (safe == nullptr || safe->settings() == nullptr)
                return;
            safe->settings()->setValue ("stripSectionOrder4", ChannelStrip::sectionOrderText());
            safe->settings()->saveIfNeeded();
        };
        ChannelStrip::onSectionVisibilityChanged = [safe = juce::Component::SafePointer<MainComponent> (this)]
        {
            if (safe == nullptr || safe->settings() == nullptr)
                return;
            // The hook is not told which section changed, so the flags of all sections are
            // written.
            for (int i = 0; i < (int) ChannelStrip::sectionShown.size(); ++i)
                safe->settings()->setValue (ChannelStrip::sectionSettingKey (i), ChannelStrip::sectionShown[(size_t) i]);
            safe->settings()->saveIfNeeded();
            if (ChannelStrip::fadersAsKnobs)
                safe->layoutStrips (true);
        };

        cpuMeter.detailsShown = s->getBoolValue ("cpuDetails", false);
        pluginWindowsOnTop = s->getBoolValue ("fxWindowsOnTop", true);
        fxChainHorizontalDefault = s->getBoolValue ("fxChainHorizontal", true);
    }
    // Set outside the settings test and asks for settings on each call. It holds a bare this, as
    // does the next hook, so both depend on emptyStartupHooks.
    onPluginWindowsOnTopChanged = [this] (bool onTop)
    {
        if (auto* settingsFile = settings())
        {
            settingsFile->setValue ("fxWindowsOnTop", onTop);
            settingsFile->saveIfNeeded();
        }
    };
    fxChainLayoutHook = [this] (bool horizontal)
    {
        if (auto* settingsFile = settings())
        {
            settingsFile->setValue ("fxChainHorizontal", horizontal);
            settingsFile->saveIfNeeded();
        }
    };
}

void MainComponent::restoreLearnedMaps()
{
    auto* s = settings();
    if (s == nullptr)
        return;
    // The saved maps come first and the default scene keys after them, so that addDefaultSceneKeys
    // sees the keys the user has learned.
    restoreLearnedMidiMap (FaderMidi::midiMap(), s->getValue ("faderCcMap"));
    restoreLearnedKeyMap (FaderMidi::keyMap(), s->getValue ("faderKeyMap"));
    addDefaultSceneKeys (FaderMidi::keyMap());
    // This only adds ports to the disabled set; it does not enable any that are in it already.
    for (const auto& id : parseDisabledPorts (s->getValue ("midiDisabledPorts")))
        MidiPorts::disabledPorts().insert (id);
}

//==================================================================================================
void MainComponent::fillKeyHooks()
{
    // The commands are loaded before the lookup, as in the other hooks here that search them.
    // Sample pad keys have ids starting with "pad." and get one common text instead of their id.
    KeyCommands::keyOwnerHook() = [this] (const juce::KeyPress& key) -> juce::String
    {
        loadKeyCommands();
        const auto id = KeyCommands::commandForKey (key);
        if (id.startsWith ("pad."))
            return tr ("Sample Pad key");
        return id.isNotEmpty() ? tr ("Key Command: ") + id : juce::String();
    };
    KeyCommands::releaseKeyHook() = [this] (const juce::KeyPress& key)
    {
        loadKeyCommands();
        const auto id = KeyCommands::commandForKey (key);
        // A pad's key is not given up here, so the caller gets false, just as for a key without a
        // command.
        if (id.isEmpty() || id.startsWith ("pad."))
            return false;
        // An empty set of keys leaves the command without a shortcut, and the change is saved
        // straight away.
        setCommandKey (id, {});
        saveKeyCommands();
        return true;
    };
    // Asks without blocking. The action runs only after Replace, so the caller must not assume
    // that the key has changed hands when this returns.
    KeyCommands::confirmReplaceHook() = [] (const juce::String& keyText, const juce::String& owner, std::function<void()> action)
    {
        const auto message = confirmReplaceMessage (keyText, owner);
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (tr ("Shortcut already used"))
                                          .withMessage (message)
                                          .withButton (tr ("Replace"))
                                          .withButton (tr ("Cancel")),
                                      [action] (int result)
                                      {
                                          if (result == 1 && action != nullptr)
                                              action();
                                      });
    };
    KeyCommands::keyTakenHook() = [this] (const juce::KeyPress& key)
    {
        // While a control waits to learn a key, every key counts as taken, so that it reaches the
        // learning code. Otherwise learned controls are tried before the key commands.
        if (FaderMidi::learnPending() || ! keyPressLookupNames (key).empty())
            return true;
        loadKeyCommands();
        return KeyCommands::commandForKey (key).isNotEmpty();
    };
    FaderMidi::pendingLearnTargetHook = []
    { return FaderMidi::pendingLearn() != nullptr ? FaderMidi::pendingLearn()->target : juce::String(); };
    FaderMidi::cancelLearnHook = []
    { FaderMidi::cancelLearn(); };
    // Finds the strip whose insert slot holds the effect and has it build the path, for example
    // from "fx2/" and the parameter id for the third slot. The effect pointer is only compared,
    // not followed, so a stale one does no harm here.
    FaderMidi::fxLearnPathHook = [this] (void* effect, const juce::String& paramId)
    {
        for (auto* strip : strips)
            for (int k = 0; k < 4; ++k)
                if (effect != nullptr && strip->insertEffects[(size_t) k].get() == effect)
                {
                    if (const auto path = strip->learnPath ("fx" + juce::String (k) + "/" + paramId); path.isNotEmpty())
                        return path;
                    // Leaves the slot loop only: when the strip gives no path, the search goes on
                    // with the next strip.
                    break;
                }
        return juce::String();
    };
    // Turns a stored path into a readable name by splitting it at the first slash. If a strip with
    // the key "aux3" is named Reverb, "aux3/fx0/gain" becomes "Reverb - fx0/gain".
    FaderMidi::targetNameHook() = [this] (const juce::String& path)
    {
        const int slash = path.indexOfChar ('/');
        const auto prefix = slash >= 0 ? path.substring (0, slash) : juce::String();
        const auto rest = slash >= 0 ? path.substring (slash + 1) : path;
        for (auto* strip : strips)
            if (strip->channelKey() == prefix)
                return strip->name + " - " + rest;
        // With no strip for the prefix, for instance after the strip was removed, the user sees
        // the raw path.
        return path;
    };
}

//==================================================================================================
juce::String confirmReplaceMessage (const juce::String& keyText, const juce::String& owner)
{
    // The message is translated in three pieces around the key and its owner, so each piece, with
    // its quotes and line breaks, has to match its entry in the translations.
    return tr ("The key \"") + keyText + tr ("\" is already used by:\n\n") + owner + tr ("\n\nReplace it with this control?");
}

// Turns the key monitor's code and modifier bits into a JUCE key press. The bits are 1 for shift,
// 2 for ctrl, 4 for alt and 8 for command, so 5 means shift + alt.
juce::KeyPress monitorKeyPress (int keyCode, int modifiers)
{
    if (keyCode == 3)
        keyCode = juce::KeyPress::returnKey; // the keypad's Enter
    const int flags = ((modifiers & 1) != 0 ? juce::ModifierKeys::shiftModifier : 0) | ((modifiers & 2) != 0 ? juce::ModifierKeys::ctrlModifier : 0)
                      | ((modifiers & 4) != 0 ? juce::ModifierKeys::altModifier : 0) | ((modifiers & 8) != 0 ? juce::ModifierKeys::commandModifier : 0);
    // The text character stays 0, which JUCE's comparison treats as matching any character, so the
    // key code and modifiers decide.
    return juce::KeyPress (keyCode, juce::ModifierKeys (flags), 0);
}

// Decides whether the mixer takes a key the monitor has seen. False leaves it to its usual path;
// otherwise the answer is that of keyPressed.
bool MainComponent::handleMonitorKey (int keyCode, int modifiers)
{
    const auto key = monitorKeyPress (keyCode, modifiers);
    const int mods = modifiers & 15;
    // While a text field has the focus, keys without ctrl or command are typing and are left to
    // it, with shift or alt held too. Shortcuts with ctrl or command go on to the tests below.
    if ((mods & (2 | 8)) == 0 && dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return false;

    // The key commands are looked up only if no control is learning and no learned control uses
    // the key. A key that nobody wants is turned down before it reaches keyPressed.
    if (! FaderMidi::learnPending() && keyPressLookupNames (key).empty())
    {
        loadKeyCommands();
        if (KeyCommands::commandForKey (key).isEmpty())
            return false;
    }
    return keyPressed (key, this);
}

// Undo goes to the effect window in front, if it has a frame, and otherwise to the project. The
// return keeps one key press from undoing in both places.
void MainComponent::handleMonitorUndo (bool redoRequested)
{
    for (auto* window : openEffectWindows())
        if (window != nullptr && window->isActiveWindow())
            if (auto* frame = window->getFrame())
            {
                frame->stepUndo (redoRequested);
                return;
            }
    if (redoRequested)
        redo();
    else
        undo();
}

void MainComponent::installKeyMonitor()
{
    // Compares native handles, since that is what the caller has. Hidden windows are passed over,
    // and a window has a peer only while it is on the desktop.
    KeyMonitor::isOwnWindowHook() = [] (void* native)
    {
        if (native == nullptr)
            return false;
        for (auto* window : openEffectWindows())
            if (window != nullptr && window->isShowing())
                if (auto* peer = window->getPeer())
                    if (peer->getNativeHandle() == native)
                        return true;
        return false;
    };
    undoRedoHook() = [this] (bool redoRequested)
    {
        if (redoRequested)
            redo();
        else
            undo();
    };
    keyForwardHook() = [this] (const juce::KeyPress& key)
    { return keyPressed (key, this); };
    // Reads the hook filled just above, so the two assignments have to stay in this order.
    // emptyStartupHooks clears both.
    windowKeyForwarder = keyForwardHook();

    // Effect windows are ours too: the mixer's keys work while one is in front.
    installAppKeyMonitor ({ [this] (juce::Component& top)
                            {
                                if (&top == getTopLevelComponent())
                                    return true;
                                auto* peer = top.getPeer();
                                // The hook is called without a test for null, so the monitor must
                                // have stopped asking before emptyStartupHooks clears it.
                                return peer != nullptr && KeyMonitor::isOwnWindowHook() (peer->getNativeHandle());
                            },
                            [this] (bool redoRequested)
                            { handleMonitorUndo (redoRequested); },
                            [this] (int key, int modifiers)
                            { return handleMonitorKey (key, modifiers); } });
}

//==================================================================================================
void MainComponent::rebuildMidiRoutes()
{
    // Nothing to do until the MIDI ports exist.
    if (midiPorts == nullptr)
        return;
    // The strips' port menus are refreshed only when updatePorts returns true.
    if (midiRouter.updatePorts (buildMidiRoutes (stripList(), engine), *midiPorts, MidiPorts::disabledPorts()))
        for (auto* strip : strips)
            strip->refreshMidiPortMenu();
}

// Collects the figures for the CPU display. It takes a SafePointer so that a caller holding on to
// one gets an empty snapshot after the window is gone.
CpuMeter::Snapshot MainComponent::cpuSnapshot (juce::Component::SafePointer<MainComponent> window)
{
    CpuMeter::Snapshot snap;
    auto* w = window.getComponent();
    if (w == nullptr)
        return snap;
    auto& e = w->engine;
    snap.load = (float) juce::jlimit (0.0, 1.0, w->deviceManager.getCpuUsage());
    snap.worstBlock = e.peakLoad.load();
    snap.xruns = e.overrunCount.load() + e.skippedBlockCount.load();
    // The limit bounds the index into busyTicks below, where helper k writes slot k and slot 0 is
    // left alone.
    snap.helpers = juce::jlimit (0, 255, e.workerCount);
    // The time is taken right beside the busy ticks, so that the two belong together when
    // snapshots are compared.
    snap.stamp = platform::HostClock::nowTicks();
    for (int k = 1; k <= snap.helpers; ++k)
        snap.busyTicks[(size_t) k] = (int64_t) e.workerPool.getBusyTicks (k);
    snap.meterText = w->cpuMeter.statusText;
    if (snap.helpers > 0)
    {
        std::vector<std::vector<SerialChannelTime>> waves;
        for (const auto& wave : e.waves)
        {
            // Each wave gets its own list, even when it stays empty; serialChannelsReport skips
            // empty ones and judges the others by their total.
            auto& list = waves.emplace_back();
            // begin and end are both held within the order list, and empty places in it are
            // skipped.
            for (int32_t i = juce::jmax (0, wave.begin); i < wave.end && i < (int32_t) e.order.size(); ++i)
                if (auto* ch = e.order[(size_t) i])
                    list.push_back ({ ch->type.load(), ch->index.load(), ch->stageAMicros.load() });
        }
        snap.serialText = serialChannelsReport (waves);
    }
    snap.avgBlockMs = e.callbackMicrosAvg.load() * 0.001f;
    snap.avgPoolMs = e.poolMicrosAvg.load() * 0.001f;
    // The length of one block: 512 samples at 48000 Hz take about 10.67 ms. Without a device or a
    // valid rate the division is avoided and blockMs keeps its initial value.
    if (auto* device = w->deviceManager.getCurrentAudioDevice(); device != nullptr && device->getCurrentSampleRate() > 0.0)
        snap.blockMs = (float) (device->getCurrentBufferSizeSamples() * 1000.0 / device->getCurrentSampleRate());
    return snap;
}

void MainComponent::CpuMeterClick::mouseUp (const juce::MouseEvent& e)
{
    // Only a plain click counts; the press that opens a context menu and the end of a drag are
    // ignored.
    if (! e.mods.isPopupMenu() && e.mouseWasClicked())
        owner.toggleCpuWindow();
}

void MainComponent::toggleCpuWindow()
{
    // A window that is open is closed and destroyed, so the next click builds a new one.
    if (cpuWindow != nullptr)
    {
        cpuWindow.reset();
        return;
    }
    cpuWindow = std::make_unique<CpuWindow> (cpuMeter);
    cpuWindow->onClose = [safe = juce::Component::SafePointer<MainComponent> (this)]
    {
        // Deleting the window from inside its own close button waits for the next turn.
        juce::MessageManager::callAsync ([safe]
                                         {
                                             // The window may have been closed by toggleCpuWindow
                                             // before this runs; resetting an empty pointer does
                                             // nothing.
                                             if (safe != nullptr)
                                                 safe->cpuWindow.reset(); });
    };
    cpuWindow->centreAroundComponent (this, cpuWindow->getWidth(), cpuWindow->getHeight());
    cpuWindow->setVisible (true);
}

// Each counter is cleared atomically, but not the four as a group, so a snapshot taken in between
// may mix old and new figures. The first two make up the xruns of cpuSnapshot.
void MainComponent::resetCpuFigures()
{
    engine.overrunCount.exchange (0);
    engine.skippedBlockCount.exchange (0);
    engine.peakLoad.exchange (0.0f);
    engine.previousCallbackTicks.exchange (0);
}

//==================================================================================================
void MainComponent::openFile (const juce::File& file)
{
    // The request is noted before the document starts opening the file.
    projectOpenRequest = file;
    sceneDocument->openFile (file);
}

void MainComponent::finishStartup()
{
    engine.pads.onChange = [this]
    {
        // This marks the settings as changed without writing them; they reach the disk with a
        // later save.
        if (auto* s = settings())
            s->setNeedsToBeSaved (true);
    };
    undoRedoHook() = [this] (bool redoRequested)
    {
        if (redoRequested)
            redo();
        else
            undo();
    };
}

// Clears the hooks in static storage, which outlive the window and in many cases hold a bare this.
// It has to run while the window is still whole, and a new hook filled in a start-up step needs
// its line here. Running it twice does no harm.
void MainComponent::emptyStartupHooks()
{
    DeviceOuts::nameHook() = nullptr;
    DeviceOuts::showMenuHook() = nullptr;
    DeviceOuts::menuHook() = nullptr;
    DeviceOuts::chooseHook() = nullptr;
    KeyCommands::keyOwnerHook() = nullptr;
    KeyCommands::releaseKeyHook() = nullptr;
    KeyCommands::confirmReplaceHook() = nullptr;
    KeyCommands::keyTakenHook() = nullptr;
    FaderMidi::targetNameHook() = nullptr;
    FaderMidi::fxLearnPathHook = nullptr;
    FaderMidi::pendingLearnTargetHook = nullptr;
    FaderMidi::cancelLearnHook = nullptr;
    KeyMonitor::isOwnWindowHook() = nullptr;
    undoRedoHook() = nullptr;
    keyForwardHook() = nullptr;
    windowKeyForwarder = nullptr;
    ChannelStrip::onInsertSendsSplitChanged = nullptr;
    ChannelStrip::onSectionSizeChanged = nullptr;
    ChannelStrip::onFadersAsKnobsChanged = nullptr;
    ChannelStrip::onSectionOrderChanged = nullptr;
    ChannelStrip::onSectionVisibilityChanged = nullptr;
    PlayerLib::waveColourHook() = nullptr;
    PanKnob::panStyleHook = nullptr;
    onPluginWindowsOnTopChanged = nullptr;
    fxChainLayoutHook = nullptr;
    if (appCaptureManager != nullptr)
        appCaptureManager->onError = nullptr;
}
