#pragma once

// The supporter window's picture of the customer's shared windows: each remote
// window drawn at its place with a title bar and close cross, the customer's
// pointer, and the supporter's mouse, wheel and keys mapped onto the window under
// the pointer and sent through OrvixLinkSupport::Actions. The geometry comes from
// the picture alone. Message thread only.

#include "online/OrvixLinkHelpActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <optional>
#include <vector>

namespace OrvixLinkSupport
{
class Canvas : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Canvas (Actions& actions);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    /** Consumes every key. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** Draw at 100 % (pannable with the middle button) instead of fitting. */
    bool actualSize = false;
    /** Draw the customer's pointer. */
    bool showPointer = true;

    /** Height of a remote window's title bar, and width of its close box, in customer pixels. */
    static constexpr int titleBarHeight = 28;

    /** The canvas point of customer pixel (X, Y) is ((X - origin x) * scale + offsetX, ...). */
    struct Mapping
    {
        float scale = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
    };
    Mapping mapping() const;
    juce::Point<float> toRemote (juce::Point<float> canvasPoint) const;

    struct TitleHit
    {
        int id = -1;
        bool close = false, move = false;
        int x = 0, y = 0;
    };
    /** The title bar under a canvas point, when the front-most window there is hit in its bar. */
    std::optional<TitleHit> hitTitleBar (juce::Point<float> canvasPoint) const;

    /** The special key code of a key (1 to 27), 0 for any other key. */
    static int specialKeyCode (const juce::KeyPress& key);

    /** The windows of the last painted picture (their pixels cleared). */
    const std::vector<View::Window>& shownWindows() const { return windows; }

    /** The captured window (the one that got the last button press), -1 none. */
    int capturedWindow() const { return capturedId; }

private:
    struct Shown
    {
        juce::Image image;
        int generation = 0;
    };

    /** Index into `windows` of the front-most window whose body holds a customer point, -1 none. */
    int windowAt (juce::Point<float> remote) const;
    void sendPointer (int kind, const juce::MouseEvent& e, bool withButtons);
    void drawView (juce::Graphics& g, const View& view, bool& drewPicture);
    void drawTitleBar (juce::Graphics& g, const View::Window& w, const Mapping& m);

    bool titleDragging = false;
    int dragId = -1;
    int dragX0 = 0, dragY0 = 0;
    float dragScale = 1.0f;

    Actions& actions;

    // The last painted view, for input between paints (pixels cleared).
    std::vector<View::Window> windows;
    int originX = 0, originY = 0, pictureWidth = 0, pictureHeight = 0;
    bool pointerVisible = false, reconnecting = false;
    float pointerX = 0.0f, pointerY = 0.0f;

    std::map<int, Shown> pictures;

    juce::Point<float> pan, panAtStart;
    int capturedId = -1;
    bool panning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Canvas)
};
} // namespace OrvixLinkSupport
