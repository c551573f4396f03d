#pragma once

// The toolbar widgets the main window builds before their own subsystems
// arrive: the account button with its callback slots (the CPU meter is in
// ui/meters/CpuMeter.h), and the sync and sample-rate indicators. Each paints its
// plain state; their menus and windows come with their subsystems.
// Message thread.

#include "ui/meters/CpuMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace AccountUi
{
class Button : public juce::Button, private juce::Timer
{
public:
    static constexpr int pollMs = 500;

    Button();
    ~Button() override;

    // The fifteen slots, in the main window's order.
    std::function<bool()> hasSignIn;
    std::function<juce::String()> displayName, accountText;
    std::function<int()> signInState;
    std::function<juce::String()> roomName, updateStatus;
    std::function<void()> openRooms, openRoomsFromMenu, checkForUpdates, startRemoteHelp;
    std::function<bool()> maySupport;
    std::function<void()> openSupport;
    std::function<int()> pendingCount;
    std::function<void()> openRoomsFromBadge, relayout;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    /** The account text shown now (empty before the first poll or while signed out). */
    const juce::String& shownAccountText() const { return shownText; }

private:
    void timerCallback() override;
    juce::String shownText;
};
} // namespace AccountUi

class SyncIndicator : public juce::Component, public juce::SettableTooltipClient
{
public:
    std::function<void()> onClick;
    bool synced = false;
    /** The source is MTC (else MIDI clock). */
    bool mtc = false;
    /** 0 off, 1 waiting for clock, 2 clock arriving, 3 running. */
    int state = 0;
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent&) override;
};

class SampleRateIndicator : public juce::Component, public juce::SettableTooltipClient
{
public:
    std::function<void()> onClick;
    double rateHz = 0.0;
    void setRate (double newRateHz);
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent&) override;
};
