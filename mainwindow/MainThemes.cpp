// The main window's theme trio and picker, and the coalesced refresh that
// recolours what is not painted straight from the look variables.

#include "mainwindow/MainComponent.h"

#include "platform/A11y.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr juce::uint32 armColour = 0xffe5352b;
constexpr juce::uint32 darkButtonOn = 0xff1a1a1e;
} // namespace

void MainComponent::stepTheme (int delta)
{
    const auto themes = buildThemeList();
    if (themes.empty())
        return;
    const int n = (int) themes.size();
    const int current = currentThemeIndex (themes);
    // From no current theme, forward starts at the first and back at the last.
    const int start = current >= 0 ? current : (delta > 0 ? -1 : 0);
    const int next = ((start + delta) % n + n) % n;
    chooseTheme (next + 1);
}

std::vector<ScenePicker::Row> MainComponent::themeMenuRows() const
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

void MainComponent::chooseTheme (int id)
{
    const auto themes = buildThemeList();
    if (id < 1 || id > (int) themes.size())
        return;
    const auto& theme = themes[(size_t) id - 1];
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

void MainComponent::showThemeMenu()
{
    ScenePicker::Host host;
    host.getRows = [safe = juce::Component::SafePointer<MainComponent> (this)]
    { return safe != nullptr ? safe->themeMenuRows() : std::vector<ScenePicker::Row>(); };
    host.onPick = [safe = juce::Component::SafePointer<MainComponent> (this)] (int id)
    {
        if (safe != nullptr)
            safe->chooseTheme (id);
    };
    launchPresetPicker (themeButton, std::move (host));
}

void MainComponent::refreshThemeButtonLabel()
{
    const auto themes = buildThemeList();
    const int current = currentThemeIndex (themes);
    const auto label = current >= 0 ? tr (themes[(size_t) current].name) : tr ("Custom");
    const bool changed = themeButton.getButtonText() != label;
    themeButton.setButtonText (label);
    if (changed)
        themeButton.repaint();
}

void MainComponent::refreshThemeColours()
{
    themeRefreshPending = false;
    ++themeRefreshCount;
    recolourForTheme();
    if (auto* s = settings())
    {
        s->setValue ("theme", writeThemeLook (captureCurrentLook(), {}));
        s->saveIfNeeded();
    }
}

void MainComponent::recolourForTheme()
{
    refreshThemeButtonLabel();
    lookAndFeel.installColours();
    setOpaque (juce::Colour (bodyBg).isOpaque());
    for (auto* strip : strips)
    {
        strip->meterOverlay.repaint();
        const std::pair<ChannelStrip::RoundToggle*, juce::uint32> toggles[] = {
            { &strip->muteButton, muteRed }, { &strip->soloButton, soloYellow }, { &strip->safeButton, safeBlue }, { &strip->armButton, armColour }
        };
        for (auto [toggle, colour] : toggles)
        {
            toggle->onColour = colour;
            toggle->repaint();
        }
        strip->latencyLabel.setColour (juce::Label::textColourId, ChannelStrip::latencyTextColour());
        strip->inputSection.invButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (darkButtonOn));
        strip->inputSection.invButton.setColour (juce::TextButton::textColourOnId, juce::Colour (monoOrange));
        strip->inputSection.invButton.setColour (juce::TextButton::textColourOffId, juce::Colour (accentBlue));
        strip->inputSection.monoButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (darkButtonOn));
        strip->inputSection.monoButton.setColour (juce::TextButton::textColourOnId, juce::Colour (muteRed));
        for (auto& b : strip->bypassButtons)
        {
            b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (darkButtonOn));
            b.setColour (juce::TextButton::textColourOnId, juce::Colour (soloYellow));
        }
        strip->sendLookAndFeelChange();
        strip->repaint();
    }
    panicButton.setColour (juce::TextButton::textColourOffId, juce::Colour (muteRed));
    // The bottom row's readouts were coloured once, in the theme the window started with.
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (textNormal));
    tempoLabel.setColour (juce::Label::textColourId, juce::Colour (shownBpmAuto ? accentBlue : textNormal));
    updateDuckingButton();
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* top = desktop.getComponent (i))
        {
            top->sendLookAndFeelChange();
            top->repaint();
        }
    sendLookAndFeelChange();
    repaint();
}
