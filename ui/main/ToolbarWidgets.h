#pragma once

// The toolbar widgets the main window builds before their own subsystems
// arrive: the account button with its callback slots, the CPU meter with its
// snapshot source, and the sync and sample-rate indicators. Each paints its
// plain state; their menus and windows come with their subsystems.
// Message thread.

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

class CpuMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** The audio load figures of one moment; a default snapshot is all zeros and empty texts. */
    struct Snapshot
    {
        float load = 0.0f; // 0..1 of the block time
        float worstBlock = 0.0f; // the largest block since the reset, as a fraction of its duration
        int32_t xruns = 0; // overruns plus skipped blocks since the reset
        int32_t helpers = 0; // audio helper threads, 0..255
        std::array<int64_t, 256> busyTicks {}; // per thread (0 = the audio thread, left 0)
        uint64_t stamp = 0; // host ticks when taken
        juce::String meterText, serialText;
        float avgBlockMs = 0.0f, avgPoolMs = 0.0f, blockMs = 0.0f;
    };

    std::function<Snapshot()> snapshotSource;
    std::function<void()> onResetXruns;
    std::function<void (bool)> onDetailsChanged;
    bool detailsShown = false;
    juce::String statusText;
    /** The figures the status block last showed. */
    float load = 0.0f;
    int xruns = 0;

    void paint (juce::Graphics& g) override;
};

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
