// The Output Router's outputs: loaded from and saved to the settings, and
// each output's menu with its gain and delay dialogs.

#include "mainwindow/outputs/DeviceOutsController.h"

#include "engine/core/AudioEngine.h"
#include "hardware/routing/OutputRouterItems.h"
#include "mainwindow/MainSettings.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

namespace
{
// Carries each sink's device, gain and delay between the router that plays them, the settings file
// and the menus. loadDeviceOuts hands the router to the engine and fills it from the settings;
// from then on the router's routes hold the current values, which the menus read and
// saveDeviceOuts writes back. A menu choice goes through chooseDeviceOut, which either acts and
// saves at once or opens a dialog whose answer goes to finishDeviceOutDialog. Outputs count from 1
// in menus and settings and from 0 in the router, hence the n - 1 throughout.
constexpr int numDeviceOuts = OutputRouterItems::numSinks;

/** Tells a screen reader user what became of a sink's device choice. */
void announceDeviceOut (const juce::String& name, bool opened)
{
    // The empty name is tested first because it stands for a sink switched off, where it does not
    // matter whether a device opened.
    if (name.isEmpty())
        A11y::announce (tr ("Output Router off"), 50);
    else if (opened)
        A11y::announce (tr ("Output Router: ") + name, 50);
    else
        A11y::announce (name + tr (" is not available"), 50);
}
} // namespace

DeviceOutsController::DeviceOutsController (juce::Component& contentOfMenus, std::unique_ptr<juce::PropertiesFile>& settingsFile, CableOut::Router& router,
                                            AudioEngine& audioEngine, ZantuMixLookAndFeel& look)
    : outputRouter (router), content (contentOfMenus), appProperties (settingsFile), engine (audioEngine), lookAndFeel (look)
{
}

//==================================================================================================
void DeviceOutsController::loadDeviceOuts()
{
    // Installed before the settings are looked at, so the engine has its router even when there is
    // no settings file.
    engine.setOutputRouter (&outputRouter);
    auto* s = settings();
    if (s == nullptr)
        return;
    for (int n = 1; n <= numDeviceOuts; ++n)
    {
        const auto v = readDeviceOut (*s, n);
        // Gain and delay go in before the device, so the sink already has them when its device is
        // set.
        outputRouter.setGainDb (n - 1, v.gainDb);
        outputRouter.setDelayMs (n - 1, v.delayMs);
        outputRouter.setDevice (n - 1, v.name);
    }
}

juce::PopupMenu DeviceOutsController::buildDeviceOutMenu (int n, int state)
{
    using namespace OutputRouterItems;
    juce::PopupMenu menu;
    // Refuses a number outside 1 to numDeviceOuts before routes is indexed: n = 0 gives -1. The
    // caller then gets an empty menu.
    if (! juce::isPositiveAndBelow (n - 1, numDeviceOuts))
        return menu;
    const auto& route = outputRouter.routes[(size_t) n - 1];
    // Inside a channel's output list the ids carry the sink (the list tells its sinks' results
    // apart by them) and the menu starts with the channel's own use of the sink.
    const int base = menuBase (n, state);
    if (state < 0)
    {
        menu.addSectionHeader (tr ("Output Router ") + juce::String (n));
    }
    else
    {
        // Can be picked only once the sink has a device; the tick shows whether the channel uses
        // it.
        menu.addItem (base + useOnChannel, tr ("Use on this channel"), route.deviceName.isNotEmpty(), state == 1);
        menu.addSeparator();
    }
    menu.addItem (base + off, tr ("- None (off) -"), true, route.deviceName.isEmpty());
    // The list is read again for every menu; a choice indexes into this copy.
    deviceOutNames = listOutputDeviceNames();
    // Device ids start at firstDevice and stop at lastDevice; names past that range get no item.
    for (int j = 0; j < deviceOutNames.size() && firstDevice + j <= lastDevice; ++j)
        menu.addItem (base + firstDevice + j, deviceOutNames[j], true, deviceOutNames[j] == route.deviceName);
    // A chosen device that is missing from the list still shows, ticked but disabled, so the user
    // sees what the sink is set to.
    if (route.deviceName.isNotEmpty() && ! deviceOutNames.contains (route.deviceName))
        menu.addItem (base + unavailable, route.deviceName + tr ("  (not available)"), false, true);
    menu.addSeparator();
    menu.addItem (base + gain, tr ("Gain: ") + juce::String (route.gainDb.load(), 1) + " dB...");
    menu.addItem (base + delay, tr ("Delay: ") + juce::String (route.delayMs.load(), 1) + " ms...");
    menu.addItem (base + refresh, tr ("Refresh Devices"));
    return menu;
}

void DeviceOutsController::showDeviceOutMenu (int n, std::function<void()> done)
{
    if (! juce::isPositiveAndBelow (n - 1, numDeviceOuts))
    {
        // The caller waits for done to restore its own menu state: it always comes.
        if (done != nullptr)
            done();
        return;
    }
    auto menu = buildDeviceOutMenu (n, -1);
    lookAndFeel.beginBigMenu();
    // The answer comes later, when the content component may be gone. In that case, and when the
    // menu was dismissed (result 0), nothing is chosen but done still runs.
    menu.showMenuAsync (juce::PopupMenu::Options().withStandardItemHeight (30),
                        [safe = juce::Component::SafePointer<juce::Component> (&content), this, n, done] (int result)
                        {
                            if (safe != nullptr && result != 0)
                                chooseDeviceOut (n, result, done);
                            else if (done != nullptr)
                                done();
                        });
}

void DeviceOutsController::chooseDeviceOut (int n, int result, std::function<void()> done)
{
    using namespace OutputRouterItems;
    if (! juce::isPositiveAndBelow (n - 1, numDeviceOuts) || result <= 0)
    {
        if (done != nullptr)
            done();
        return;
    }
    auto& route = outputRouter.routes[(size_t) n - 1];
    // The result is read against deviceOutNames as the last built menu left it, so building
    // another menu before the choice arrives would change which device an item means.
    const auto choice = decode (result, deviceOutNames.size());
    if (choice.action == Action::editGain || choice.action == Action::editDelay)
    {
        const bool isGain = choice.action == Action::editGain;
        auto* box = new juce::AlertWindow (isGain ? tr ("Gain") : tr ("Delay"), {}, juce::MessageBoxIconType::NoIcon, &content);
        box->addTextEditor ("v", juce::String (isGain ? route.gainDb.load() : route.delayMs.load(), 1),
                            isGain ? tr ("Gain in dB (-60 to +12)") : tr ("Delay in ms (0 to 1000)"));
        box->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
        box->addButton (tr ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
        // The closing true makes the box delete itself once dismissed, which is why nothing here
        // owns it. It is still alive inside its callback, so its text can be read there.
        box->enterModalState (true, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<juce::Component> (&content), this, box, n, isGain, done] (int r)
                                                                         {
                                                                             const auto text = box->getTextEditorContents ("v");
                                                                             if (safe != nullptr)
                                                                                 finishDeviceOutDialog (n, isGain, r, text, done);
                                                                             else if (done != nullptr)
                                                                                 done(); }),
                              true);
        DialogUtil::placeNearMouseSoon (*box);
        DialogUtil::focusTextField (*box, "v");
        // Neither saves nor calls done: the dialog is still open, and finishDeviceOutDialog does
        // both when it closes.
        return;
    }
    if (choice.action == Action::chooseOff || choice.action == Action::chooseDevice)
    {
        const auto name = choice.action == Action::chooseOff ? juce::String() : deviceOutNames[choice.device];
        const bool opened = outputRouter.setDevice (n - 1, name);
        // Spoken only while a screen reader listens and the program is in front.
        announceDeviceOut (name, opened);
    }
    else if (choice.action == Action::refresh)
    {
        // Refresh gives the sink the name it already has, without an announcement.
        outputRouter.setDevice (n - 1, route.deviceName);
    }
    saveDeviceOuts();
    if (done != nullptr)
        done();
}

void DeviceOutsController::finishDeviceOutDialog (int n, bool gain, int result, const juce::String& text, std::function<void()> done)
{
    // Only the OK button returns 1; Cancel and Escape return 0 and leave the router's values as
    // they were.
    if (result == 1 && juce::isPositiveAndBelow (n - 1, numDeviceOuts))
    {
        if (gain)
            outputRouter.setGainDb (n - 1, OutputRouterItems::parseBoxValue (text, -60.0f, 12.0f));
        else
            outputRouter.setDelayMs (n - 1, OutputRouterItems::parseBoxValue (text, 0.0f, 1000.0f));
    }
    saveDeviceOuts();
    if (done != nullptr)
        done();
}

void DeviceOutsController::saveDeviceOuts()
{
    auto* s = settings();
    if (s == nullptr)
        return;
    for (int n = 1; n <= numDeviceOuts; ++n)
    {
        const auto& route = outputRouter.routes[(size_t) n - 1];
        // Gives keys such as "deviceOut1Gain" for the first sink.
        const auto prefix = "deviceOut" + juce::String (n);
        s->setValue (prefix + "Gain", (double) route.gainDb.load());
        s->setValue (prefix + "Delay", (double) route.delayMs.load());
        // Saves the name the route holds and not whether its device is present.
        s->setValue (prefix + "Name", route.deviceName);
    }
    s->saveIfNeeded();
}
