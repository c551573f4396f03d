#pragma once

// CableOutEditor: the Output Router's editor (at least 600 x 265). On the
// left, per output, a device box filled from a fresh device scan, a delay bar
// and a status line (none, sending, or not available); under them the mode
// switch and Refresh, which scans again and reopens chosen devices that are
// not open. On the right four gain faders with their values. The editor works
// on the effect's parameters and on its routing (CableOut::Sink). A 2 Hz
// timer follows parameters changed elsewhere and the devices' states; it
// never scans. Message thread.

#include "effects/core/InsertEffect.h"
#include "effects/metering/CableOut.h"
#include "ui/controls/EffectFader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class CableOutEditor : public juce::Component, public juce::Timer
{
public:
    static constexpr int gainParams[4] = { 0, 2, 5, 6 };
    static constexpr int delayParams[4] = { 3, 4, 7, 8 };

    CableOutEditor (InsertEffect& effect, CableOut::Sink& sink);
    ~CableOutEditor() override;

    void rebuildDeviceLists (bool reconnect);
    void refreshDeviceRow();
    void modeText();

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    InsertEffect& effect;
    CableOut::Sink& sink;
    juce::StringArray deviceNames;
    std::array<juce::StringArray, 4> rowDeviceNames;
    juce::Rectangle<int> leftPanel, rightPanel;
    std::array<juce::ComboBox, 4> deviceBoxes;
    juce::TextButton refreshButton, modeButton;
    std::array<juce::Label, 4> statusLabels, valueLabels, nameLabels;
    std::array<EffectFader, 4> gainFaders, delaySliders;

private:
    void store (int paramIndex, double value);
    void chooseDevice (int k);
};

/** The factory's entry for code 31: the generic editor for an effect that routes nowhere. */
std::unique_ptr<juce::Component> createCableOutEditor (InsertEffect& effect);
