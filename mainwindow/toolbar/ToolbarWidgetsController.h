#pragma once

// The main window's toolbar widgets: their set-up (texts, tooltips, fonts and
// the clicks that reach the window's controllers), their texts again in the
// interface language, their help tooltips and accessible titles, which of the
// groups' widgets show, the ducking key and its colours, the hidden in-window
// menu buttons and the account button with its delayed online start. The
// widgets are the window's record (ToolbarWidgets.h); the arrangement of the
// groups in their rows is the toolbar controller's. It reaches the window
// through its Host and the controllers it drives through the references it is
// given. Message thread.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class AudioStatusController;
class DocksController;
class MediaController;
class MixerController;
class OnlineController;
class PadsController;
class RetroTransportController;
class SceneBoxController;
class SingleButtonLearnClicker;
class StripsController;
class TapLearn;
class TempoController;
class ThemesController;
class ToolbarController;
class UpdateController;
class ZoomController;
struct StartupSettings;
struct ToolbarWidgets;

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
                                 private ToolbarWidgetLearners
{
public:
    /** What the toolbar widgets reach of the main window. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The window that holds the widgets: it hears their presses and is laid out again when
            which of them show changes. */
        virtual juce::Component& frame() = 0;
        /** The main settings file, null without one. */
        virtual juce::PropertiesFile* settings() = 0;
        /** The values read at start-up. */
        virtual const StartupSettings& startupSettings() = 0;
        /** Shows or hides the help balloons as helpBalloonsEnabled says; with save, stores it. */
        virtual void applyHelpSettings (bool save) = 0;
        /** Queues the reset messages on every instrument and stops every pad. */
        virtual void midiPanic() = 0;
        /** Runs fn once after delayMs unless the window has gone by then. */
        virtual void callAfterDelayOwned (int delayMs, std::function<void()> fn) = 0;
        /** Counts a delayed start-up task that ran (tests). */
        virtual void delayedTaskRan() = 0;
    };

    using Controllers = ToolbarWidgetControllers;

    using Learners = ToolbarWidgetLearners;

    static constexpr int accountTaskDelayMs = 2000;

    /** The host, the widgets and the references outlive the controller. */
    ToolbarWidgetsController (Host& host, ToolbarWidgets& widgets, const Controllers& controllers, const Learners& learners);

    void setupToolbar();
    /** The pads and the toolbar layout from the start-up values, the theme listener, then the
        saved sync source. */
    void restoreToolbarSettings();
    void updateDuckingButton();
    void toggleDucking();
    void applyToolbarVisibility();
    std::vector<juce::Component*> toolbarGroupComponents (const juce::String& id);
    /** The buttons of the toolbar's groups, each made visible in the window once. */
    std::vector<juce::TextButton*> toolbarButtons();
    /** An in-window menu button: its text, flat colours and font, made visible in the window. */
    void setupMenuButton (juce::TextButton& button, const juce::String& text);
    /** The account button's name and answers, and the online start a moment after start-up. */
    void setupAccountButton();
    void installToolbarTooltips();
    /** The toolbar buttons' texts in the interface language (set up, and again on a language change). */
    void applyToolbarTexts();

private:
    Host& host;
    ToolbarWidgets& widgets;
};
