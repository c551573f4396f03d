#pragma once

// SmoothList::Scroller: gliding wheel scrolling for a juce::ListBox (the Media
// window's song table and side list). A mouse wheel sets a target that the
// view approaches by 30 % of the remaining distance per 60 Hz tick, stopping
// within a pixel; a trackpad (smooth wheel) moves the view at once. While idle
// the scroller ticks at 4 Hz and restyles the list's scroll bars, so theme
// changes reach them. When something else moves the view the glide stops.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace SmoothList
{
/** The scroll-bar thumb colour for a section background: light on a dark one, dark on a light one. */
juce::Colour thumbColourFor (juce::Colour sectionBackground);

class Scroller : public juce::MouseListener, public juce::Timer
{
public:
    static constexpr double glide = 0.3;
    static constexpr int idleHz = 4, animateHz = 60;

    Scroller() = default;
    ~Scroller() override;

    /** Serves list (null detaches): listens to its mouse wheel and styles it. */
    void attach (juce::ListBox* list);
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void timerCallback() override;

    /** The view position the glide goes to, and whether it is under way. */
    double target = 0.0;
    int lastSet = -1;
    bool animating = false;

private:
    void applyStyle();
    /** Clamps, rounds and applies a view position. */
    void setViewY (double y);
    juce::Viewport* viewport() const;

    juce::ListBox* list = nullptr;
};
} // namespace SmoothList
