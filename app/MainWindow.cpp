/*
 * Opens the default audio device and shows its state in a plain window. The content builds its
 * status line once, at construction, then a timer polls the callback's block counter to tell
 * whether audio runs. Painting only reads what these two left behind.
 */
#include "app/MainWindow.h"

#include "app/DeviceStatus.h"

StartupContent::StartupContent()
{
    setSize (900, 600);
    openDevice();
    startTimerHz (4);
}

StartupContent::~StartupContent()
{
    stopTimer();
    // The callback is declared after the device manager and so destroyed before it; it has to be
    // unregistered here.
    deviceManager.removeAudioCallback (&callback);
    deviceManager.closeAudioDevice();
}

void StartupContent::openDevice()
{
    // With no sound card ALSA lists nothing and initialise() returns an empty
    // error with no device; the null device is what tells us.
    deviceManager.initialise (512, 512, nullptr, true);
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

void StartupContent::timerCallback()
{
    // Audio counts as running when the counter moved since the last tick, 250 ms ago; only a
    // change of that state repaints.
    const auto blocks = callback.blocksProcessed();
    const bool nowRunning = blocks != lastBlocks;
    lastBlocks = blocks;
    if (nowRunning != running)
    {
        running = nowRunning;
        repaint();
    }
}

void StartupContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e2126));
    g.setColour (juce::Colours::white);
    g.setFont (28.0f);
    auto area = getLocalBounds().reduced (24);
    g.drawText ("Zantu Mix", area.removeFromTop (48), juce::Justification::centredLeft);
    g.setFont (16.0f);
    g.setColour (juce::Colour (0xffc8ccd2));
    g.drawText (status, area.removeFromTop (28), juce::Justification::centredLeft);
    if (running)
        g.drawText ("Audio is running.", area.removeFromTop (28), juce::Justification::centredLeft);
}

MainWindow::MainWindow()
    : juce::DocumentWindow ("Zantu Mix", juce::Colour (0xff1e2126), juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new StartupContent(), true);
    setResizable (true, false);
    setResizeLimits (600, 400, 8000, 4000);
    // The window already has a size here, because setContentOwned fitted it to the 900 x 600
    // content.
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
