#pragma once

// The buttons of the retrospective recorder's transport row: Record, Play,
// Stop, Rewind and Forward. Each draws its glyph; a lit Record dot blinks
// every 500 ms and a lit Play triangle is green. A secondary click can run an
// action of its own. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace RetroUi
{
class TransportButton : public juce::Button, private juce::Timer
{
public:
    enum Kind
    {
        record = 0,
        play,
        stop,
        rewind,
        forward
    };

    static constexpr int blinkPeriodMs = 500;

    TransportButton (int kind, const juce::String& name);
    ~TransportButton() override;

    /** Run instead of the normal press on a right click. */
    std::function<void()> onPopupMenu;

    void setActive (bool on);
    bool isActive() const { return active; }
    bool isBlinkOn() const { return blinkOn; }
    bool isBlinking() const { return isTimerRunning(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** One blink step; public so tests can step it. */
    void timerCallback() override;

private:
    int kind;
    bool active = false;
    bool blinkOn = true;
};
} // namespace RetroUi
