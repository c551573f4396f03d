#pragma once

// The popup window that holds one content component next to the control that
// opened it: modal while open, closed by Escape, by a click outside or by its
// content ending the modal state with 0, and deleted with its content when it
// closes. Only one is open at a time. Content finds its popup by walking up
// its parents. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GlassPopup : public juce::Component
{
public:
    /** Pixels of frame around the content on each side. */
    static constexpr int frame = 6;

    /** Closes the popup already open, then shows the content in a new one beside the anchor
        (screen coordinates), modal with keyboard focus. */
    static void launch (std::unique_ptr<juce::Component> content, juce::Rectangle<int> anchorOnScreen,
                        bool keepOpenOnFocusLoss = false, float cornerRadius = 0.0f);

    /** The open popup, or null. */
    static GlassPopup* current();

    /** Where a popup of this size goes: centred under the anchor, above it when there is no room
        below, kept inside the display area. */
    static juce::Rectangle<int> placeBeside (juce::Point<int> popupSize, juce::Rectangle<int> anchor,
                                             juce::Rectangle<int> displayArea);

    juce::Component* getContent() const { return content.get(); }

    ~GlassPopup() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void inputAttemptWhenModal() override;

private:
    GlassPopup (std::unique_ptr<juce::Component> contentIn, float cornerRadiusIn);

    std::unique_ptr<juce::Component> content;
    float cornerRadius;
};
