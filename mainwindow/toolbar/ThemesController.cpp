/*
 * Picks themes by their place in the theme list and applies the look at once, while the
 * recolouring and the saving follow from a delayed refresh. Arrows and picker both end in
 * chooseTheme, which takes an id counted from 1. The look change reaches ThemeWatcher, which sets
 * a deadline, and the timer then runs refreshThemeColours. The pending flag and the deadline are
 * what merge a burst into one refresh.
 */
#include "mainwindow/toolbar/ThemesController.h"

#include "platform/A11y.h"
#include "ui/look/text/Translation.h"

#include <cmath>

ThemesController::ThemesController (Host& hostIn, std::unique_ptr<juce::PropertiesFile>& appPropertiesIn, juce::TextButton& themeButtonIn)
    : host (hostIn), appProperties (appPropertiesIn), themeButton (themeButtonIn)
{
}

void ThemesController::stepTheme (int delta)
{
    const auto themes = buildThemeList();
    if (themes.empty())
        return;
    const int n = (int) themes.size();
    const int current = currentThemeIndex (themes);
    // From no current theme, forward starts at the first and back at the last.
    const int start = current >= 0 ? current : (delta > 0 ? -1 : 0);
    // The remainder of a negative number is negative in C++, hence the added n and second
    // remainder. With five themes, stepping back from 0 gives -1, then 4, the last one.
    const int next = ((start + delta) % n + n) % n;
    chooseTheme (next + 1);
}

std::vector<ScenePicker::Row> ThemesController::themeMenuRows() const
{
    const auto themes = buildThemeList();
    const int current = currentThemeIndex (themes);
    std::vector<ScenePicker::Row> rows;
    for (size_t i = 0; i < themes.size(); ++i)
    {
        ScenePicker::Row row;
        row.name = tr (themes[i].name);
        row.id = (int) i + 1;
        row.current = (int) i == current;
        rows.push_back (row);
    }
    return rows;
}

void ThemesController::chooseTheme (int id)
{
    const auto themes = buildThemeList();
    // The list is rebuilt on each call, so an id from an earlier list is checked against the
    // present one.
    if (id < 1 || id > (int) themes.size())
        return;
    const auto& theme = themes[(size_t) id - 1];
    // Set before the notification, so a listener that reads the name already gets the new one.
    lastChosenThemeName() = theme.name;
    applyThemeLook (theme.values);
    notifyThemeChanged();
    const auto label = tr (theme.name);
    if (themeButton.getButtonText() != label)
    {
        themeButton.setButtonText (label);
        themeButton.repaint();
    }
    A11y::announce (tr ("Theme") + ": " + label);
}

void ThemesController::showThemeMenu()
{
    ScenePicker::Host host;
    // Both callbacks hold weak references, as the picker may call them after the controller has
    // gone; it then gets no rows.
    host.getRows = [safe = juce::WeakReference<ThemesController> (this)]
    { return safe != nullptr ? safe->themeMenuRows() : std::vector<ScenePicker::Row>(); };
    host.onPick = [safe = juce::WeakReference<ThemesController> (this)] (int id)
    {
        if (safe != nullptr)
            safe->chooseTheme (id);
    };
    launchPresetPicker (themeButton, std::move (host));
}

void ThemesController::refreshThemeButtonLabel()
{
    const auto themes = buildThemeList();
    const int current = currentThemeIndex (themes);
    // A look that matches no listed theme gives a negative index and is labelled "Custom".
    const auto label = current >= 0 ? tr (themes[(size_t) current].name) : tr ("Custom");
    const bool changed = themeButton.getButtonText() != label;
    themeButton.setButtonText (label);
    if (changed)
        themeButton.repaint();
}

void ThemesController::refreshThemeColours()
{
    // Cleared first, so a change made during the recolouring schedules another refresh instead of
    // being ignored.
    themeRefreshPending = false;
    ++themeRefreshCount;
    host.recolourForTheme();
    if (auto* s = appProperties.get())
    {
        s->setValue ("theme", writeThemeLook (captureCurrentLook(), {}));
        s->saveIfNeeded();
    }
}

void ThemesController::ThemeWatcher::themeChanged()
{
    // Later changes do not move the deadline: changes at 0, 30 and 60 ms share the refresh due at
    // 70 ms.
    if (owner.themeRefreshPending)
        return;
    owner.themeRefreshPending = true;
    owner.themeRefreshDueMs = juce::Time::getMillisecondCounterHiRes() + themeRefreshDelayMs;
    owner.scheduleThemeRefresh (themeRefreshDelayMs);
}

void ThemesController::scheduleThemeRefresh (int delayMs)
{
    juce::Timer::callAfterDelay (delayMs, [safe = juce::WeakReference<ThemesController> (this)]
                                 {
                                     if (safe == nullptr)
                                         return;
                                     // The framework's timer may fire a delayed call early; the refresh
                                     // waits for the whole window, so a burst of changes costs one.
                                     const double left = safe->themeRefreshDueMs - juce::Time::getMillisecondCounterHiRes();
                                     // Rounding up avoids another early call: 12.3 ms left waits
                                     // 13 more. Less than 1 ms left counts as due.
                                     if (left >= 1.0)
                                         safe->scheduleThemeRefresh ((int) std::ceil (left));
                                     else
                                         safe->refreshThemeColours(); });
}
