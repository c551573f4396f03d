#pragma once

// The component that holds the channel strips side by side inside the main
// window's strip viewport. A press on the container itself (outside every
// strip) opens the empty-area menu with the popup button, and a sideways drag
// of more than 4 px selects the strips it sweeps over. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class Channel;
class ChannelStrip;
class MixerModel;

class StripContainer : public juce::Component
{
public:
    /** How far a press must move sideways before it selects strips. */
    static constexpr int dragSelectThreshold = 4;

    StripContainer();

    /** Run by a popup click on the container; the main window shows its empty-area menu. */
    std::function<void()> onEmptyAreaMenu;
    int pressScreenX = 0;
    bool dragSelecting = false;

    /** The strip area hands the container the mixer its strips show (it outlives the
        container's use of it) and the way to the strip shown for a channel. */
    void shownIn (MixerModel& model, std::function<ChannelStrip*(const Channel&)> finder);

    /** The visible strips of the container whose horizontal extent meets the screen span
        from x1 to x2 become the mixer's selection, the first of them the anchor. */
    void selectStripsInSpan (int screenX1, int screenX2);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    MixerModel* mixer = nullptr;
    std::function<ChannelStrip*(const Channel&)> stripFor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripContainer)
};
