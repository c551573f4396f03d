#pragma once

// VisualiserUi::Window: the floating placement of the Visualiser, a resizable
// document window that owns one Content. It stores its bounds through the
// host on every move or resize outside full screen, switches full screen for
// its body (hiding the controls), and takes its title from the chosen
// channel. Closing only calls onClose; the owner destroys the window on a
// later turn. Message thread only.

#include "ui/meters/VisualiserContent.h"

namespace VisualiserUi
{
constexpr int defaultWindowWidth = 720, defaultWindowHeight = 480;

class Window : public juce::DocumentWindow
{
public:
    Window (Host host, const juce::String& title);
    ~Window() override;

    std::function<void()> onClose;
    std::function<void (const juce::Rectangle<int>&)> saveBounds;
    bool fullScreen = false;

    Content* content() const { return dynamic_cast<Content*> (getContentComponent()); }

    /** Names the window after the monitored channel ("No input" without one). */
    void updateTitle();
    /** Switches full screen on or off, hiding the body's controls in it. */
    void toggleFullScreen();

    void resized() override;
    void moved() override;
    void closeButtonPressed() override;

private:
    void storeBounds();
    juce::ComponentBoundsConstrainer constrainer;
};
} // namespace VisualiserUi
