#pragma once

// The main window as the channel strips see it: StripHost over MainComponent's
// settings file, strips and toolbar. The strip-wide view settings and the pan
// style are written to the settings file (and the strips laid out again where
// the layout depends on them) once restoreStripSettings has applied the saved
// ones; the selection enables the Delete button and moves the keyboard focus;
// the Output Router's sinks are the window's four router outputs, with their
// menus and editing (buildDeviceOutMenu, chooseDeviceOut, showDeviceOutMenu).
// Installed by the constructor with the hooks and uninstalled with the other hooks
// at teardown. Message thread.

#include "ui/strip/StripHost.h"

class MainComponent;

namespace juce
{
class PropertiesFile;
}

class MainStripHost : public StripHost
{
public:
    explicit MainStripHost (MainComponent& main);

    void onSectionOrderChanged() override;
    void onSectionVisibilityChanged() override;
    void onSectionSizeChanged (int slot, int extra) override;
    void onInsertSendsSplitChanged (int split) override;
    /** The mixer controller's strips, in display order. */
    std::vector<ChannelStrip*> shownStrips() override;
    void onFadersAsKnobsChanged (bool knobs) override;
    void panStyleHook() override;
    void onSelectionChanged() override;

    bool hasRouterSinks() override { return true; }
    juce::PopupMenu routerSinkMenuHook (int sink, int used) override;
    void routerSinkActionHook (int sink, int action, std::function<void()> done) override;
    void routerSinkEditHook (int sink, std::function<void()> done) override;
    /** Every notice of the main window: shown in the status area for AudioStatusController::noticeMs,
        then the device status again. */
    void showStatusNotice (const juce::String& text) override;

    /** Set by restoreStripSettings once the saved view settings and pan style are applied, and
        only with a settings file: until then the view callbacks keep nothing, so restoring does
        not write the restored values back. */
    bool keepsViewSettings = false;

private:
    juce::PropertiesFile* settings() const;
    /** The settings file while the view settings are kept; null before and without one. */
    juce::PropertiesFile* viewSettings() const;

    MainComponent& main;
};
