#pragma once

// RecorderUi::Window: the Media window, a document window that owns one
// RecorderUi::Content. Escape closes it (unless a text editor has the focus);
// other keys go to the content. The close button calls onClose, which the
// main window sets: it hides the window while the player is pinned, else
// deletes it. Message thread.

#include "media/ui/RecorderContent.h"

namespace RecorderUi
{
class Window : public juce::DocumentWindow
{
public:
    static constexpr int minWidth = 800, minHeight = 460, maxWidth = 1800, maxHeight = 1300;
    static constexpr int firstWidth = 820, firstHeight = 560;

    /** Makes the window titled "Media" around a content made from host; hidden, not placed. */
    explicit Window (Host host);
    ~Window() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override;

    /** The top-left corner that centres a first-size window on area. */
    static juce::Point<int> centredOn (juce::Rectangle<int> area);

    std::function<void()> onClose;
    Content* content = nullptr;
};
} // namespace RecorderUi
