#include "app/MainComponent.h"

#include "app/DataFolders.h"
#include "app/DeviceStatus.h"
#include "app/MenuBlur.h"
#include "app/QuitScripts.h"
#include "ui/look/LookVariables.h"
#include "ui/look/Themes.h"
#include "ui/look/Translation.h"

std::function<bool (void*)> mainWindowTest;

bool blockedByRemoteHelp()
{
    return false;
}

MainComponent::MainComponent()
{
    setLookAndFeel (&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    MenuBlur::install();

    mainWindowTest = [this] (void* native)
    {
        auto* peer = getPeer();
        return peer != nullptr && native != nullptr && peer->getNativeHandle() == native;
    };

    settings = openMainSettings();
    // The main settings' language wins; without the key the language chosen at
    // start-up stays (the language file may hold it alone).
    const auto language = settings->getValue ("helpLang", uiLanguage.load() == 1 ? "id" : "en");
    uiLanguage.store (language == "id" ? 1 : 0);
    setMenuStyle (juce::jlimit (0, 2, settings->getIntValue ("menuStyle", 2)));

    const auto themeName = settings->getValue ("theme");
    if (themeName.isNotEmpty())
        for (auto& theme : buildThemeList())
            if (theme.name == themeName)
                applyThemeLook (theme.values);
    lookAndFeel.installColours();

    setSize (1200, 800);
    openDevice();
    startTimerHz (4);
}

MainComponent::~MainComponent()
{
    stopTimer();
    aboutBox.reset();
    deviceManager.removeAudioCallback (&callback);
    deviceManager.closeAudioDevice();
    mainWindowTest = nullptr;
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void MainComponent::openDevice()
{
    // With no sound card ALSA lists nothing and initialise() returns an empty
    // error with no device; the null device is what tells us.
    std::unique_ptr<juce::XmlElement> saved;
    if (settings != nullptr)
        saved = juce::parseXML (settings->getValue ("audioDeviceState"));
    deviceManager.initialise (512, 512, saved.get(), true);
    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        deviceManager.addAudioCallback (&callback);
        status = describeAudioDevice (device->getTypeName(), device->getName(), device->getCurrentSampleRate(),
                                      device->getCurrentBufferSizeSamples());
    }
    else
    {
        status = noAudioDeviceText;
    }
}

void MainComponent::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;
    if (auto state = deviceManager.createStateXml())
    {
        settings->setValue ("audioDeviceState", state->toString());
        settings->saveIfNeeded();
    }
}

void MainComponent::confirmUnsaved (std::function<void()> continuation)
{
    if (continuation)
        continuation();
}

void MainComponent::requestQuit()
{
    if (blockedByRemoteHelp())
        return;
    saveAudioDeviceState();
    confirmUnsaved ([]
                    { juce::JUCEApplicationBase::quit(); });
}

void MainComponent::requestRestart()
{
    restartRequested = true;
    juce::JUCEApplicationBase::quit();
}

void MainComponent::showAbout()
{
    if (aboutBox != nullptr)
        return;
    juce::Component::SafePointer<MainComponent> safe (this);
    aboutBox = std::make_unique<ZantuSplash> (
        [safe]
        {
            if (safe != nullptr)
                safe->aboutBox.reset();
        },
        true, std::function<void()> {}, getTopLevelComponent(), false);
}

void MainComponent::timerCallback()
{
    const auto blocks = callback.blocksProcessed();
    const bool nowRunning = blocks != lastBlocks;
    lastBlocks = blocks;
    if (nowRunning != running)
    {
        running = nowRunning;
        repaint();
    }
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (bodyBg));
    auto area = getLocalBounds().reduced (24);
    g.setColour (juce::Colour (textBright));
    g.setFont (ZantuLook::font (28.0f, "Bold"));
    g.drawText ("Zantu Mix Duvu", area.removeFromTop (48), juce::Justification::centredLeft);
    g.setColour (juce::Colour (textNormal));
    g.setFont (ZantuLook::font (16.0f, "Regular"));
    g.drawText (tr (status), area.removeFromTop (28), juce::Justification::centredLeft);
    if (running)
        g.drawText (tr ("Audio is running."), area.removeFromTop (28), juce::Justification::centredLeft);
}

juce::Rectangle<int> initialMainWindowBounds (juce::Rectangle<int> userArea, const std::vector<int>& stripWidths, int defaultWidth)
{
    int sum = 0;
    for (int w : stripWidths)
        sum += w > 0 ? w : defaultWidth;
    const int width = std::min (userArea.getWidth(), std::max (1472, sum));
    return { userArea.getX() + (userArea.getWidth() - width) / 2, userArea.getY(), width, userArea.getHeight() };
}
