#pragma once

// The least form of the panels whose own subsystems are still to come (the
// Channels list, Meter Strip, Visualiser, Media window, Hardware window, the
// partner-link panel and the video window): PanelStandIn shows the panel's
// title where the panel docks into the main window, and PopOutWindow holds a
// panel as a window of its own. The main window owns both and decides where
// they live; the later subsystems replace the content, not the places.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A panel that shows only its title (translated when it is painted). */
class PanelStandIn : public juce::Component
{
public:
    explicit PanelStandIn (const juce::String& title, int width = 420, int height = 240);
    void paint (juce::Graphics& g) override;
};

/** A document window with a native title bar and a close button, holding one panel. The
    close button hides the window and then runs onClose, which may post the window's
    deletion (never delete it inside the call). */
class PopOutWindow : public juce::DocumentWindow
{
public:
    PopOutWindow (const juce::String& title, std::unique_ptr<juce::Component> content);
    void closeButtonPressed() override;
    void moved() override;
    void resized() override;

    std::function<void()> onClose;
    /** Runs after the window moved or changed its size (its owner keeps the bounds). */
    std::function<void()> onBoundsChanged;
};
