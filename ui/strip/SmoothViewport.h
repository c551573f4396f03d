#pragma once

// SmoothViewport: a viewport whose wheel scrolling glides to its target in
// 60 Hz steps (a trackpad's smooth deltas move at once), so that notches of a
// mouse wheel add up before the glide ends. It can pass mainly horizontal
// gestures to its parent and scroll an axis whose scroll bar is hidden; the
// left and right arrow keys are left to the components around it. Used for
// the strip's insert and send rows. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SmoothViewport : public juce::Viewport, private juce::Timer
{
public:
    SmoothViewport();
    ~SmoothViewport() override;

    /** Wheel gestures that are mainly horizontal go to the parent. */
    bool passHorizontalGestures = false;
    /** The wheel may scroll an axis whose scroll bar is hidden. */
    bool allowVerticalWithoutScrollbar = false;
    bool allowHorizontalWithoutScrollbar = false;

    /** Glides so that the area (in content coordinates) comes into view. */
    void scrollSmoothlyTo (juce::Rectangle<int> area);

    /** The position aimed at and the one shown (sub-pixel). */
    juce::Point<double> getTarget() const { return target; }
    juce::Point<double> getCurrent() const { return current; }
    bool isAnimating() const { return animating; }

    /** One glide step; the timer calls it every 16 ms, tests call it by hand. */
    void tick();

    /** Called after anything that decides which part of the content shows changed: the view
        position, the viewport's size or the viewed component's size. */
    std::function<void()> onViewChanged;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
    void resized() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

private:
    void timerCallback() override { tick(); }
    void moveContent();
    void startGlide();

    juce::Point<double> target, current;
    bool animating = false;
    bool settingPosition = false;
};
