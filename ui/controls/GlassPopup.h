#pragma once

// The popup window that holds one content component next to the control that
// opened it (a typed value under a knob, a picker, a small panel): borderless,
// always on top and modal while open, closed by Escape, by a click outside (or a
// drag of another window's title bar) or by its content ending the modal state
// with 0, never by the window manager's answers to the focus it takes, and deleted with its content
// when it closes. Only one is open at a time: a new launch closes the one in
// front. Content finds its popup by walking up its parents. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class GlassPopup : public juce::Component
{
public:
    /** Pixels of glass around the content on each side. */
    static constexpr int frame = 6;

    /** Closes the popup in front, then shows the content (owned from here on) in a new one beside
        the anchor (screen coordinates), modal with keyboard focus, on the display under the
        anchor's centre. */
    static void launch (std::unique_ptr<juce::Component> content, juce::Rectangle<int> anchorOnScreen);

    /** A popup holding the content without being shown, modal or placed (pictures of its look). */
    static std::unique_ptr<GlassPopup> makeUnlaunched (std::unique_ptr<juce::Component> content);

    /** The most recently launched popup while it exists, or null. */
    static GlassPopup* current();

    /** Where a popup of this size goes in the display's user area: centred on the anchor, 2 px
        below it, or 2 px above it when there is no room below; kept inside the area horizontally
        and cut to the area's height. */
    static juce::Rectangle<int> placeBeside (juce::Point<int> popupSize, juce::Rectangle<int> anchor,
                                             juce::Rectangle<int> userArea);

    /** The user area of the display that holds the point, else of the display whose centre is
        nearest, else of the main display. */
    static juce::Rectangle<int> userAreaFor (juce::Point<int> point);

    juce::Component* getContent() const { return content.get(); }

    /** Runs a call after a delay in milliseconds: the backdrop calls that follow a launch go
        through it. Empty: the framework's delayed call; tests put a fake clock here. */
    static std::function<void (int delayMs, std::function<void()> call)> scheduleCall;

    /** Where the keyboard focus goes whenever the popup itself gets it (a content's text field),
        so typing reaches the field as soon as the popup opens; empty keeps it on the popup. */
    juce::Component::SafePointer<juce::Component> focusTarget;

    /** Drawn as an opaque menu-coloured panel instead of glass. */
    bool plainStyle = false;
    /** Above 0: a faint ring inside the border. */
    float highlight = 0.0f;

    ~GlassPopup() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void resized() override;
    void inputAttemptWhenModal() override;

private:
    explicit GlassPopup (std::unique_ptr<juce::Component> contentIn);

    std::unique_ptr<juce::Component> content;
};
