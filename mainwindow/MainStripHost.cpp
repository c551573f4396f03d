/*
 * Carries what happens on the channel strips to the window that owns them. The callbacks for view
 * settings fetch the settings file through viewSettings(), store the new value and save at once;
 * those that can alter the layout then have the window lay its strips out again. When that
 * accessor returns null they leave early, so nothing is stored or laid out. The other calls are
 * passed on to the window's own controls and controllers.
 */
#include "mainwindow/MainStripHost.h"

#include "mainwindow/MainComponent.h"
#include "mainwindow/MainSettings.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"

MainStripHost::MainStripHost (MainComponent& m) : main (m) {}

juce::PropertiesFile* MainStripHost::settings() const { return main.appProperties.get(); }

// Null while keepsViewSettings is false and also when there is no settings file, so one null test
// in a callback covers both cases.
juce::PropertiesFile* MainStripHost::viewSettings() const { return keepsViewSettings ? settings() : nullptr; }

std::vector<ChannelStrip*> MainStripHost::shownStrips() { return main.mixer.stripList(); }

void MainStripHost::onSectionOrderChanged()
{
    auto* s = viewSettings();
    if (s == nullptr)
        return;
    s->setValue ("stripSectionOrder4", StripView::sectionOrderText());
    s->saveIfNeeded();
}

void MainStripHost::onSectionVisibilityChanged()
{
    auto* s = viewSettings();
    if (s == nullptr)
        return;
    for (int i = 0; i < (int) StripView::sectionShown.size(); ++i)
        s->setValue (StripView::sectionSettingKey (i), StripView::sectionShown[(size_t) i]);
    s->saveIfNeeded();
    if (StripView::fadersAsKnobs)
        main.layoutStrips (true);
}

void MainStripHost::onSectionSizeChanged (int index, int size)
{
    auto* s = viewSettings();
    if (s == nullptr)
        return;
    // An index without a key gives an empty string and stores nothing, yet the save and the layout
    // below still run.
    if (const auto key = sectionSizeKey (index); key.isNotEmpty())
        s->setValue (key, size);
    s->saveIfNeeded();
    if (StripView::fadersAsKnobs)
        main.layoutStrips (true);
}

void MainStripHost::onInsertSendsSplitChanged (int split)
{
    auto* s = viewSettings();
    if (s == nullptr)
        return;
    s->setValue ("insertSendsSplit", split);
    s->saveIfNeeded();
}

void MainStripHost::onFadersAsKnobsChanged (bool knobs)
{
    auto* s = viewSettings();
    if (s == nullptr)
        return;
    s->setValue ("stripFaderKnob", knobs);
    s->saveIfNeeded();
    main.layoutStrips (true);
}

void MainStripHost::panStyleHook()
{
    if (! keepsViewSettings)
        return;
    // A missing settings file skips only the storing; the strips and the window are still
    // refreshed.
    if (auto* settingsFile = settings())
    {
        settingsFile->setValue ("panSlider2", panSlider2);
        settingsFile->saveIfNeeded();
    }
    for (auto* strip : main.mixer.strips)
    {
        strip->resized();
        strip->repaint();
    }
    main.resized();
}

void MainStripHost::onSelectionChanged()
{
    // Deleting needs a target, so an empty selection disables the button.
    main.widgets.deleteChannelButton.setEnabled (! main.mixer.channels.selection().empty());
    main.stripsControl.selectionChangedForFocus();
}

juce::PopupMenu MainStripHost::routerSinkMenuHook (int n, int used) { return main.deviceOuts.buildDeviceOutMenu (n, used); }

void MainStripHost::routerSinkActionHook (int n, int action, std::function<void()> done)
{
    main.deviceOuts.chooseDeviceOut (n, action, std::move (done));
}

void MainStripHost::routerSinkEditHook (int n, std::function<void()> done) { main.deviceOuts.showDeviceOutMenu (n, std::move (done)); }

void MainStripHost::showStatusNotice (const juce::String& text) { main.audioStatus.showNotice (text); }
