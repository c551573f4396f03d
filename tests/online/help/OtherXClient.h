#pragma once

// A window of another X client, on an Xlib connection of its own, placed over
// a screen area and raised; it counts the input events the server gives it.
// The X headers stay in the source (their macros clash with the program's names).

#include <juce_graphics/juce_graphics.h>

class OtherXClient
{
public:
    explicit OtherXClient (juce::Rectangle<int> screenArea);
    ~OtherXClient();

    bool isOpen() const noexcept { return display != nullptr; }
    /** Button and key events the server delivered to the window so far. */
    int inputEvents();
    /** Whether the window is above the given native window among the root's children. */
    bool isAbove (void* nativeWindow);

private:
    void* display = nullptr;
    unsigned long window = 0;
};
