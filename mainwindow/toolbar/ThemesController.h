#pragma once

// The toolbar's theme trio and picker (the arrows step through the themes,
// the button opens the list), and the coalesced refresh: a burst of look
// changes within 70 ms costs one recolour of what is not painted straight from
// the look variables, and the look is stored. The recolouring itself is the
// window's, which implements the Host. Message thread.

#include "mainwindow/commands/MenuParts.h"
#include "ui/controls/ScenePicker.h"
#include "ui/look/Themes.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ThemesController : public MenuParts::ThemeItems
{
public:
    /** The recolouring of the main window, which implements it. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** Gives the window, its strips and every desktop window the colours of the look in use. */
        virtual void recolourForTheme() = 0;
    };

    /** The host, the main settings file (null without one) and the toolbar's theme button, which
        names the theme in use, outlive the controller. */
    ThemesController (Host& host, std::unique_ptr<juce::PropertiesFile>& appProperties, juce::TextButton& themeButton);

    void stepTheme (int delta);
    void showThemeMenu();
    std::vector<ScenePicker::Row> themeMenuRows() const override;
    void chooseTheme (int id) override;
    void refreshThemeButtonLabel();
    /** The delayed theme refresh (70 ms after the first of a burst of changes). */
    void refreshThemeColours();

    /** Schedules the delayed theme refresh when the look variables change (a theme listener
        from the toolbar's settings at start-up until the hooks are emptied). */
    class ThemeWatcher : public Theme::Listener
    {
    public:
        explicit ThemeWatcher (ThemesController& o) : owner (o) {}
        void themeChanged() override;
        ThemesController& owner;
    };
    ThemeWatcher themeWatcher { *this };
    bool themeRefreshPending = false;
    double themeRefreshDueMs = 0.0;
    /** Theme refreshes run (for tests). */
    int themeRefreshCount = 0;

private:
    static constexpr int themeRefreshDelayMs = 70;
    void scheduleThemeRefresh (int delayMs);

    Host& host;
    std::unique_ptr<juce::PropertiesFile>& appProperties;
    juce::TextButton& themeButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ThemesController)
};
