#pragma once

// The Output Router's four outputs: the router the engine plays them through,
// their devices, gains and delays stored as "deviceOutN..." settings, and each
// output's menu, on its own or inside a channel's output list, with its gain
// and delay dialogs.
//
// It reaches the window through the content component its menus and dialogs
// belong to, the settings file, the router, the engine and the look and feel;
// all are built before it and outlive it. The window declares the router
// ahead of the engine, so the router outlives the engine's use of it (the
// teardown takes it off the engine first). Message thread; a menu's or
// dialog's answer holds a SafePointer.

#include "effects/metering/CableOut.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class AudioEngine;
class ZantuMixLookAndFeel;

class DeviceOutsController
{
public:
    DeviceOutsController (juce::Component& content, std::unique_ptr<juce::PropertiesFile>& settingsFile, CableOut::Router& outputRouter, AudioEngine& engine,
                          ZantuMixLookAndFeel& lookAndFeel);

    /** The four Output Router outputs from the settings, installed in the engine. */
    void loadDeviceOuts();
    /** Output Router n's menu on its own at the mouse; done runs once its choice has finished
        (at once when dismissed). */
    void showDeviceOutMenu (int n, std::function<void()> done);
    /** The menu of Output Router n: state -1 on its own (bare action ids under a header), 0 or 1
        inside a channel's output list (1: the channel uses the sink), where the ids are
        3000000 + 1000 n + action and "Use on this channel" (action 5) comes first. */
    juce::PopupMenu buildDeviceOutMenu (int n, int state);
    void chooseDeviceOut (int n, int result, std::function<void()> done);
    /** The gain (or delay) dialog's result: stores the clamped number on OK, then always saves
        and calls done. */
    void finishDeviceOutDialog (int n, bool gain, int result, const juce::String& text, std::function<void()> done);
    void saveDeviceOuts();

    /** The output device names of the last sink menu built; its device items index into them. */
    juce::StringArray deviceOutNames;
    /** The Output Router outputs, installed in the engine while the window lives. */
    CableOut::Router& outputRouter;

private:
    juce::PropertiesFile* settings() const { return appProperties.get(); }

    juce::Component& content;
    std::unique_ptr<juce::PropertiesFile>& appProperties;
    AudioEngine& engine;
    ZantuMixLookAndFeel& lookAndFeel;
};
