// The audio status readout and indicator, the buffer-size and sample-rate
// menus, and following a sound server's buffer size.

#include "mainwindow/status/AudioStatusController.h"

#include "engine/core/AudioEngine.h"
#include "hardware/JackDeviceType.h"
#include "hardware/RoundTrip.h"
#include "mainwindow/ToolbarLogic.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/meters/StatusBadges.h"

#include <cmath>

namespace
{
constexpr int menuItemHeight = 30;

juce::PopupMenu::Options menuOptions (juce::Component& target)
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    return juce::PopupMenu::Options().withTargetComponent (&target).withStandardItemHeight (menuItemHeight);
}
} // namespace

AudioStatusController::AudioStatusController (juce::Component& contentOfMenus, juce::AudioDeviceManager& devices, AudioEngine& audioEngine, juce::Label& readout,
                                              SampleRateIndicator& indicator)
    : content (contentOfMenus), deviceManager (devices), engine (audioEngine), statusLabel (readout), rateIndicator (indicator)
{
}

AudioStatusController::~AudioStatusController() { stopTimer(); }

void AudioStatusController::showNotice (const juce::String& text)
{
    notice = text;
    statusLabel.setText (text, juce::dontSendNotification);
    statusLabel.setTooltip (text);
    // Each notice stands its whole time, a later one from its own start.
    startTimer (noticeMs);
}

void AudioStatusController::timerCallback()
{
    stopTimer();
    // A readout or another text put in the field meanwhile stays as it is.
    if (statusLabel.getText() == notice)
        refreshAudioStatus();
    notice.clear();
}

//==================================================================================================
void AudioStatusController::followServerBuffer()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr || ! runsOnSoundServer (*device))
        return;
    if (device->getCurrentBufferSizeSamples() != statusBufferSize && ! followServerBufferSize())
        refreshAudioStatus();
    // The engine is prepared again only for a size past its blocks, but its output delay (which
    // the picture of a video waits for) is the server's as it runs now, a smaller size's too;
    // read at each look, it also takes port latencies the server settles after the size.
    engine.followOutputLatency (*device);
}

bool AudioStatusController::followServerBufferSize()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr || ! runsOnSoundServer (*device))
        return false;
    // The picture of a video song waits for the latency the server has now, smaller or larger.
    engine.followOutputLatency (*device);
    const int size = device->getCurrentBufferSizeSamples();
    if (size <= engine.currentBlockMax.load())
        return false;
    // The device manager prepares a callback it is given (outside its lock) and only then lets
    // the audio thread call it: meanwhile the device plays silence, as it did already.
    deviceManager.removeAudioCallback (&engine);
    deviceManager.addAudioCallback (&engine);
    refreshAudioStatus();
    showNotice (tr ("The sound server now runs at ") + juce::String (size) + tr (" samples: the mixer follows it."));
    return true;
}

void AudioStatusController::refreshAudioStatus()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
    {
        serverLossDevice.clear();
        statusLabel.setText (tr ("No Device | --- samples | --- ms"), juce::dontSendNotification);
        statusLabel.setTooltip ({});
        rateIndicator.setRate (0.0);
        return;
    }
    if (waitsForSoundServer (*device))
    {
        // The device stays open, silent, until its server is back: the readout says why, and the
        // loss is told once as a notice.
        statusLabel.setText (tr ("No sound server | --- samples | --- ms"), juce::dontSendNotification);
        statusLabel.setTooltip (tr ("The sound server has stopped. The mixer is its client again as soon as it runs."));
        rateIndicator.setRate (0.0);
        if (serverLossDevice.isEmpty())
        {
            serverLossDevice = device->getTypeName() + "/" + device->getName();
            showNotice (tr ("The sound server has stopped: no sound until it runs again."));
        }
        return;
    }
    if (serverLossDevice.isNotEmpty())
    {
        // Only the device that waited is back; another one opened meanwhile is no news.
        const bool back = serverLossDevice == device->getTypeName() + "/" + device->getName();
        serverLossDevice.clear();
        if (back)
        {
            refreshAudioStatus();
            showNotice (tr ("The sound server runs again: the mixer plays through it."));
            return;
        }
    }
    const double rate = device->getCurrentSampleRate();
    const int buffer = device->getCurrentBufferSizeSamples();
    statusBufferSize = buffer;
    const auto trip = roundTripOf (*device);
    rateIndicator.setRate (rate);
    statusLabel.setText (juce::String (buffer) + tr (" smp") + tr (" | RTT ") + juce::String (trip.ms, 1) + " ms",
                         juce::dontSendNotification);
    statusLabel.setTooltip (device->getName()
                            + (trip.fromServer ? tr ("\nRound trip = the sound server's port latencies (")
                                               : tr ("\nRound trip = 2 x buffer + device latency ("))
                            + juce::String (trip.reportedSamples) + tr (" samples)."));
}

//==================================================================================================
juce::PopupMenu AudioStatusController::buildBufferMenu (const juce::Array<int>& sizes, int current, double rate, int inputLatency, int outputLatency)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Buffer size"));
    for (const int size : sizes)
    {
        if (size > maxBufferMenuSize)
            break;
        if (! juce::isPowerOfTwo (size) && size != current)
            continue;
        const double rttMs = rate > 0.0 ? (inputLatency + outputLatency + 2.0 * size) * 1000.0 / rate : 0.0;
        menu.addItem (size, juce::String (size) + tr (" samples  (RTT ") + juce::String (rttMs, 1) + " ms)", true, size == current);
    }
    return menu;
}

void AudioStatusController::showBufferMenu()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return;
    auto sizes = device->getAvailableBufferSizes();
    sizes.sort();
    const int current = device->getCurrentBufferSizeSamples();
    auto menu = buildBufferMenu (sizes, current, device->getCurrentSampleRate(), device->getInputLatencyInSamples(), device->getOutputLatencyInSamples());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&statusLabel).withStandardItemHeight (30),
                        [safe = juce::Component::SafePointer<juce::Component> (&content), this, current] (int result)
                        {
                            if (safe != nullptr && result != 0)
                                handleBufferMenuResult (result, current);
                        });
}

void AudioStatusController::handleBufferMenuResult (int chosen, int previous)
{
    if (chosen == previous || chosen <= 0)
        return;
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.bufferSize = chosen;
    if (const auto error = deviceManager.setAudioDeviceSetup (setup, true); error.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, tr ("Buffer size"), error);
    refreshAudioStatus();
}

//==================================================================================================
juce::PopupMenu AudioStatusController::buildSampleRateMenu (const juce::Array<double>& rates, double current)
{
    juce::PopupMenu menu;
    for (int i = 0; i < rates.size(); ++i)
        menu.addItem (i + 1, Toolbar::sampleRateItemText (rates[i]), true, std::abs (rates[i] - current) < 0.5);
    return menu;
}

void AudioStatusController::showSampleRateMenu()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return;
    const auto rates = device->getAvailableSampleRates();
    buildSampleRateMenu (rates, device->getCurrentSampleRate()).showMenuAsync (menuOptions (rateIndicator), [safe = juce::Component::SafePointer<juce::Component> (&content), this, rates] (int result)
                                                                               {
                            if (safe == nullptr || result < 1 || result > rates.size())
                                return;
                            if (deviceManager.getCurrentAudioDevice() == nullptr)
                                return;
                            auto setup = deviceManager.getAudioDeviceSetup();
                            setup.sampleRate = rates[result - 1];
                            const auto error = deviceManager.setAudioDeviceSetup (setup, true);
                            if (error.isNotEmpty())
                                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, tr ("Sample rate"), error); });
}
