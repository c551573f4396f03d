#pragma once

// The toolbar's two status badges. SyncIndicator shows where the tempo clock
// comes from and whether it arrives and runs; SampleRateIndicator shows the
// open device's rate in kHz. Both are passive: the main window feeds their
// values and installs what a press does. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

class SyncIndicator : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum class Symbol
    {
        dot,
        square,
        triangle
    };

    std::function<void()> onClick;
    /** 0 internal clock, 1 external source but no clock lately, 2 MIDI Clock arriving while stopped, 3 arriving and running. */
    int32_t state = 0;
    bool isMtc = false;

    static juce::Colour stateColour (int state);
    /** "Sync", or "MTC" / "EXT" for an external source (translated). */
    static juce::String stateText (int state, bool isMtc);
    static Symbol stateSymbol (int state);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
};

class SampleRateIndicator : public juce::Component, public juce::SettableTooltipClient
{
public:
    std::function<void()> onClick;
    /** Hz; 0 or less = no device. */
    double rate = 0.0;

    /** Stores a rate that moved by more than 0.5 Hz, sets the accessible texts and repaints. */
    void setRate (double rateHz);
    /** "44.1 kHz", "48 kHz", "192.0 kHz"; "--- kHz" without a device. */
    static juce::String rateText (double rateHz);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
};
