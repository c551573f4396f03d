#pragma once

// MeterStripUi::Window: the floating placement of the Meter Strip, a
// resizable document window that owns one Content. It keeps its own size
// limits (updateLimits) and stores its bounds through the host on every move
// or resize. Closing only calls onClose; the owner destroys the window on a
// later turn. Message thread only.

#include "ui/meters/MeterStripContent.h"

namespace MeterStripUi
{
/** The saved bounds text (WindowSets::parseBounds), each number kept within ±100000 so that no
    edge of the rectangle overflows. */
juce::Rectangle<int> parseBoundsText (const juce::String& text);

class Window : public juce::DocumentWindow
{
public:
    Window (Host host, const juce::String& savedBounds);
    ~Window() override;

    std::function<void()> onClose;
    juce::ComponentBoundsConstrainer constrainer;
    std::function<void (juce::Rectangle<int>)> saveBounds;

    Content* content() const { return dynamic_cast<Content*> (getContentComponent()); }

    /** Minimum and maximum size from the body and the display the window is mostly on. */
    void updateLimits();

    void resized() override;
    void moved() override;
    bool keyPressed (const juce::KeyPress&) override;
    void closeButtonPressed() override;

private:
    void storeBounds();
};
} // namespace MeterStripUi
