#pragma once

// The main window's toolbar widgets: their set-up (texts, tooltips, fonts and
// the clicks that reach the window's controllers), their texts again in the
// interface language, their help tooltips and accessible titles, which of the
// groups' widgets show, the ducking key and its colours, the hidden in-window
// menu buttons and the account button with its delayed online start. The
// widgets are the window's record (ToolbarWidgets.h); the arrangement of the
// groups in their rows is the toolbar controller's. It reaches the window,
// its settings and delayed calls and the controllers it drives through the
// references it is given, each built before it. Message thread.

#include "mainwindow/commands/MenuParts.h"
#include "mainwindow/heartbeat/HeartbeatSteps.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class AudioStatusController;
class PanelRegistry;
class DelayedCalls;
class DocksController;
class MainLearnHost;
class MediaController;
class MixerController;
class OnlineController;
class PadsController;
class RetroTransportController;
class SceneBoxController;
class SetupController;
class SingleButtonLearnClicker;
class StartupController;
class StripsController;
class TapLearn;
class TempoController;
class ThemesController;
class ToolbarController;
class UpdateController;
class ZoomController;
struct ToolbarWidgets;
namespace SideDocks
{
class RightBar;
}

/** The controllers the toolbar widgets' clicks and texts reach; each outlives the
    ToolbarWidgetsController, which holds these references as a private base (as it holds the
    learners), so that its bodies name them directly. */
struct ToolbarWidgetControllers
{
    TempoController& tempoControl;
    AudioStatusController& audioStatus;
    DocksController& docks;
    PadsController& padsControl;
    MediaController& mediaControl;
    MixerController& mixer;
    ZoomController& zoom;
    ThemesController& themesControl;
    RetroTransportController& retroControl;
    SceneBoxController& sceneBoxControl;
    StripsController& stripsControl;
    ToolbarController& toolbarControl;
    UpdateController& update;
    OnlineController& online;
    /** The help balloons' button applies and stores the help settings through it. */
    SetupController& setupControl;
    /** The values read at start-up (the pads' pinning and scale). */
    StartupController& startupControl;
    /** The panic button's MIDI panic. */
    MainLearnHost& learnHost;
};

/** The learn menus of the ducking, key and Tap buttons; they outlive the controller. */
struct ToolbarWidgetLearners
{
    SingleButtonLearnClicker& duckingLearn;
    SingleButtonLearnClicker& keyDownLearn;
    SingleButtonLearnClicker& keyUpLearn;
    TapLearn& tapLearn;
};

class ToolbarWidgetsController : private ToolbarWidgetControllers,
                                 private ToolbarWidgetLearners,
                                 public MenuParts::LanguageListener,
                                 public HeartbeatSteps::WindowButtons
{
public:
    using Controllers = ToolbarWidgetControllers;

    using Learners = ToolbarWidgetLearners;

    static constexpr int accountTaskDelayMs = 2000;

    /** The window that holds the widgets (it hears their presses and is laid out again when
        which of them show changes), its settings file (null without one), its delayed calls, the
        widgets, the panels and the right column the window buttons show, and the references
        outlive the controller. */
    ToolbarWidgetsController (juce::Component& frame, std::unique_ptr<juce::PropertiesFile>& appProperties, DelayedCalls& delayedCalls,
                              ToolbarWidgets& widgets, PanelRegistry& panels, SideDocks::RightBar& rightBar, const Controllers& controllers,
                              const Learners& learners);
    /** Leaves the setup's listeners. */
    ~ToolbarWidgetsController() override;

    /** The setup's notices: the tooltips and the update notice follow the help settings; the
        texts and the theme button's label follow the language. */
    void helpSettingsApplied() override;
    void languageChanged() override;

    void setupToolbar();
    /** The pads and the toolbar layout from the start-up values, the theme listener, then the
        saved sync source. */
    void restoreToolbarSettings();
    void updateDuckingButton();
    void toggleDucking();
    /** The buttons of the toolbar's groups, each made visible in the window once. */
    std::vector<juce::TextButton*> toolbarButtons();
    /** An in-window menu button: its text, flat colours and font, made visible in the window. */
    void setupMenuButton (juce::TextButton& button, const juce::String& text);
    /** The account button's name and answers, and the online start a moment after start-up. */
    void setupAccountButton();
    void installToolbarTooltips();
    /** The toolbar buttons' texts in the interface language (set up, and again on a language change). */
    void applyToolbarTexts();
    /** The window buttons are on while their window is open, or its panel docked or pinned in
        the main window (each tick). */
    void updateWindowToggles() override;

private:
    juce::Component& frame;
    std::unique_ptr<juce::PropertiesFile>& appProperties;
    DelayedCalls& delayedCalls;
    ToolbarWidgets& widgets;
    PanelRegistry& panels;
    SideDocks::RightBar& rightBar;
};
