#pragma once

// The small controls the pad views share: PadIconButton, a borderless push
// button that draws one of ten icons from plain geometry in the theme's text
// colours (so it scales with the view and follows the theme), with an
// optional right-click action; and FoldArrow, the triangle that folds the pad
// panel's waveform section. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The icons of PadIconButton; a kind outside 0..9 draws no icon. */
namespace PadIcon
{
enum Kind
{
    Stop = 0,
    Pin = 1,
    Unpin = 2,
    Close = 3,
    More = 4,
    Grid = 5,
    ChevronDown = 6,
    Undo = 7,
    Redo = 8,
    List = 9
};
} // namespace PadIcon

class PadIconButton : public juce::Button
{
public:
    /** The name is also the accessible title. */
    PadIconButton (const juce::String& name, int iconKind);

    /** A popup-menu click (right button, or Control with the left) runs this instead of a press. */
    std::function<void()> onRightClick;
    int icon = 0;

    void mouseDown (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

class FoldArrow : public juce::Button
{
public:
    FoldArrow();

    /** Points right while the section is folded, down while it is shown; the owner sets it. */
    bool collapsed = false;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
