// Shots of the main window: its content at 1400 x 800 with the default
// channels on the offline device, the menu bar the shell's window shows
// above it, its two toolbar rows, the theme picker and the Save Window Set dialog. The window is built in
// a temporary home so no settings of the user are read or written; the look
// the tool was given is stored there as the saved look, so the window keeps it.

#include "engine/core/ProgramFlags.h"
#include "mainwindow/ToolbarGroups.h"
#include "mainwindow/WindowSets.h"
#include "mainwindow/remote/WebRemoteController.h"
#include "tools/uishot/MainWindowShot.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/controls/ScenePicker.h"
#include "ui/controls/WindowHost.h"

namespace
{
using uishot::MainWindowShot;
using uishot::Placement;

const uishot::Registration mainWindow ({ "main-window", { 1400, 800 }, Placement::fill, []
                                         { return std::make_unique<MainWindowShot> (false); } });

// The heights a laptop-sized screen gives and a tall one: the faders keep their travel.
const uishot::Registration mainWindowLow ({ "main-window-700", { 1400, 700 }, Placement::fill, []
                                            { return std::make_unique<MainWindowShot> (false); } });
const uishot::Registration mainWindowTall ({ "main-window-1000", { 1472, 1000 }, Placement::fill, []
                                             { return std::make_unique<MainWindowShot> (false); } });

/** The toolbar's two rows: key +3, ducking off, 128.0 BPM. */
class ToolbarShot : public juce::Component
{
public:
    ToolbarShot()
    {
        addAndMakeVisible (shot);
        shot.main->tempoControl.bumpTranspose (3);
        shot.main->toolbarWidgetsControl.toggleDucking();
        shot.main->tempoControl.setTempoBpm (128.0, false);
    }
    ~ToolbarShot() override { ProgramFlags::duckingEnabled.store (true); }
    void resized() override { shot.setBounds (getLocalBounds()); }

private:
    MainWindowShot shot { false };
};

/** The theme picker as the theme button opens it, with every theme and the current one ticked. */
class ThemePickerShot : public juce::Component
{
public:
    ThemePickerShot()
    {
        addAndMakeVisible (shot);
        ScenePicker::Host host;
        host.getRows = [this]
        { return shot.main->themesControl.themeMenuRows(); };
        host.onPick = [] (int) {};
        holder = ScenePicker::makePresetPicker (shot.main->widgets.themeButton, std::move (host));
        addAndMakeVisible (*holder);
        holder->setSize (holder->getWidth(), holder->getPanel().getHeight());
        setSize (holder->getWidth() + 8, holder->getHeight() + 8);
    }
    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::PopupMenu::backgroundColourId)); }
    void resized() override
    {
        shot.setBounds (0, 0, 0, 0);
        holder->setTopLeftPosition (4, 4);
    }

private:
    MainWindowShot shot { false };
    std::unique_ptr<ScenePicker::Holder> holder;
};

const uishot::Registration toolbar ({ "toolbar", { 1400, ToolbarGroups::topBarHeight + ToolbarGroups::bottomRowHeight }, Placement::fill, []
                                      { return std::make_unique<ToolbarShot>(); } });

/** The toolbar's rows while the status line says a folder cannot be shown: the field widened
    to hold the notice whole. */
class StatusNoticeShot : public juce::Component
{
public:
    StatusNoticeShot()
    {
        addAndMakeVisible (shot);
        shot.main->stripHost.showStatusNotice (WindowHost::noFileManagerText (juce::File ("/home/ana/Music/ZantuMix-Pro/Recording")));
    }
    void resized() override { shot.setBounds (getLocalBounds()); }

private:
    MainWindowShot shot { false };
};

const uishot::Registration statusNotice ({ "toolbar-status-notice", { 1400, 800 }, Placement::fill, []
                                           { return std::make_unique<StatusNoticeShot>(); } });

/** The toolbar's rows while the status line says the web remote's settings folder takes no
    file (pairings and layouts are refused until it does). */
class SettingsNoticeShot : public juce::Component
{
public:
    SettingsNoticeShot()
    {
        addAndMakeVisible (shot);
        shot.main->stripHost.showStatusNotice (WebRemoteController::unwritableNotice (juce::File ("/home/ana/.config/ZantuMixDuvu")));
    }
    void resized() override { shot.setBounds (getLocalBounds()); }

private:
    MainWindowShot shot { false };
};

const uishot::Registration settingsNotice ({ "toolbar-settings-notice", { 1400, 800 }, Placement::fill, []
                                             { return std::make_unique<SettingsNoticeShot>(); } });

const uishot::Registration themePicker ({ "theme-picker", { 320, 320 }, Placement::window, []
                                          { return std::make_unique<ThemePickerShot>(); } });

const uishot::Registration mainMenuBar ({ "main-menu-bar", { 1400, 824 }, Placement::fill, []
                                          { return std::make_unique<MainWindowShot> (true); } });
// The whole window on a 1366 x 768 screen at 125 % UI zoom (draw it with --zoom 125): the strips
// squeeze so that their names and fader boxes stay above the status bar.
const uishot::Registration mainSmallScreen ({ "main-window-1366-125", { 1093, 614 }, Placement::fill, []
                                              { return std::make_unique<MainWindowShot> (true); } });

// Window > Save Window Set with two sets already saved: the name proposed for the third.
const uishot::Registration windowSetDialog ({ "window-set-dialog", { 560, 240 }, Placement::window, []
                                              { return WindowSets::makeSaveDialog (3, nullptr); } });
} // namespace
