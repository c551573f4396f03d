#pragma once

// EnvShaperEditor: the envelope shaper's editor (780 x 520). The curve of one
// cycle is drawn large in a CurveView with a column of drawing tools (Select,
// Line, Curve, Free, Steps), a snap button, seven preset curves, an Edit menu
// of whole-curve operations and zoom buttons; below it the timing knobs with
// the Tempo / Key trigger switch, the key-trigger knobs with the key source
// and the output meter. A 30 Hz timer moves the play line; every tenth tick
// pulls the knobs, the trigger switch and the curve back from the effect, so a
// preset, undo or remote change shows within a third of a second.
//
// CurveView holds the curve twice: as a few editable nodes (position, level,
// bend of the segment after it, hold flag) and as the 64 levels the effect
// stores in P1..P64 (percent). Every node edit is sampled to 64 levels and
// written at once, "Curve Res" last, so the audio thread never runs the
// 64-point curve over stale points; level operations rebuild the nodes by line
// simplification. Sixteen accessible points read and step the curve.
// Message thread.

#include "effects/time/EnvShaperEffect.h"
#include "ui/controls/A11yProxy.h"
#include "ui/controls/KeySourceBox.h"
#include "ui/controls/OutLevelMeter.h"
#include "ui/editors/KnobBankCell.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CurveView : public juce::Component
{
public:
    struct Node
    {
        float x = 0.0f;
        float level = 1.0f;
        /** Curvature of the segment to the next node, -1..1; 0 is straight. */
        float bend = 0.0f;
        /** The segment to the next node holds this node's level. */
        bool hold = false;
    };

    enum Tool
    {
        select = 0,
        line,
        curve,
        freehand,
        steps
    };

    static constexpr int numLevels = 64;
    /** How much of the plot's floor the backing of a label lays over what passes under it. */
    static constexpr float plotLabelBacking = 0.9f;

    explicit CurveView (EnvShaperEffect& effect);
    ~CurveView() override;

    /** The curve level at cycle position x (1 without nodes). */
    float valueAt (float x) const { return valueAt (nodes, x); }
    static float valueAt (const std::vector<Node>& nodes, float x);

    /** The "100 %" and "0 %" labels: 12 pixels high, 3 from the plot's edge. */
    static constexpr float levelLabelHeight = 12.0f, levelLabelInset = 3.0f;
    /** Level 1 lies this far below the top and level 0 this far above the bottom: the labels' strip
        and half a node (5.5 px) with a pixel's air, so no node, curve or handle reaches a label. */
    static constexpr float levelMargin = levelLabelInset + levelLabelHeight + 7.0f;

    /** Position 0 lies this far right of the plot's left edge and position 1 this far left of its
        right edge: half a node (5.5 px) with its outline and a pixel's air, so the first and last
        nodes are drawn whole. */
    static constexpr float positionMargin = 7.0f;

    // Curve and pixel mapping: levelMargin pixels stay free above level 1 and below level 0,
    // positionMargin pixels left of position 0 and right of position 1.
    float screenX (float position) const;
    float screenY (float level) const;
    float positionAt (float px) const;
    float levelAt (float py) const;
    juce::Point<float> nodePosition (const Node& node) const { return { screenX (node.x), screenY (node.level) }; }
    /** The bend handle of a segment: at its middle position, on the curve. */
    juce::Point<float> handlePosition (int segment) const;

    /** Writes 64 levels (clamped to 0..1; a NaN keeps the level shown) to the view and to the
        effect: P1..P64 first, then "Curve Res" 64 points. Nodes are not touched. */
    void storeLevels (const std::vector<float>& v);
    /** Samples the nodes to 64 levels and stores them. */
    void commitNodes();
    /** Nodes from levels by line simplification with a tolerance of 0.012. */
    static std::vector<Node> buildNodes (const std::vector<float>& v);
    /** 64 levels through 16 (0..1) by Catmull-Rom, clamped to 0..1; the ends are kept. */
    static std::vector<float> upsample (const std::array<float, 16>& s);
    /** storeLevels, then the nodes rebuilt from the levels. */
    void applyLevels (const std::vector<float>& v);
    /** Reads the curve from the effect (16 points upsampled) without writing anything. */
    void loadFromEffect();
    /** The editor's slow check: reloads when the effect's curve is not what the view last
        wrote or read; nothing while a gesture is in progress. */
    void syncFromEffect();
    /** A preset curve of sixteen levels in percent. */
    void loadPreset (const std::array<float, 16>& percent);
    /** Moves the level of the node within 0.003 of x, or inserts a straight node there. */
    void setNodeAt (float x, float level);
    void zoomBy (float factor);
    /** Sets the Steps column under the point and rebuilds the nodes as a staircase. */
    void setStepAt (juce::Point<float> p);
    /** x on the snap grid (unchanged with grid 0). */
    float snap (float x) const;
    /** "zoom 2.0x" while zoomed in, empty at the whole cycle. */
    juce::String zoomText() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    std::function<void (const juce::String&)> onAnnounce;
    float playPos = 0.0f;
    EnvShaperEffect& effect;
    juce::OwnedArray<A11y::ValueProxy> proxies;
    std::vector<Node> nodes;
    std::vector<float> levels;
    /** The levels as the effect holds them after the view last wrote or read them. */
    std::vector<float> syncedLevels;
    std::vector<float> stepLevels;
    std::vector<juce::Point<float>> stroke;
    int tool = select;
    int grid = 16;
    int stepCount = 8;
    int dragNode = -1;
    int dragSegment = -1;
    float bendAtDragStart = 0.0f;
    float dragStartY = 0.0f;
    float lastFreeLevel = 1.0f;
    float viewStart = 0.0f;
    float viewSpan = 1.0f;
    bool mouseIsDown = false;
    /** The effect was last seen in 64-point mode, or written by the view. */
    bool was64 = false;

private:
    void announce (const juce::String& text);
    int nodeHit (juce::Point<float> p) const;
    void endFreeStroke();
};

class EnvShaperEditor : public juce::Component, public juce::Timer
{
public:
    explicit EnvShaperEditor (EnvShaperEffect& effect);
    ~EnvShaperEditor() override;

    /** A knob cell (62 x 71) at the rectangle's corner; its size is not used. */
    void addKnob (int paramIndex, juce::Rectangle<int> cell);
    /** Trigger switch, knobs and their dimming, the key source and the curve, from the effect. */
    void refreshFromEffect();
    void showEditMenu();
    /** What an item of the Edit menu does (0: dismissed, nothing). */
    void applyEditMenuResult (int result);
    /** The Edit menu's result callback: it does nothing once the editor is gone. */
    static std::function<void (int)> editMenuHandler (juce::Component::SafePointer<EnvShaperEditor> editor);
    /** The Edit menu as it would open now. */
    juce::PopupMenu buildEditMenu() const;
    /** The 64 levels of a shape of the Edit menu (ids 10..14). */
    static std::vector<float> shapeLevels (int id);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    struct SnapStep
    {
        const char* text;
        int divisions;
    };
    static constexpr std::array<SnapStep, 5> snapTable { { { "Snap\noff", 0 }, { "Snap\n1/4", 4 }, { "Snap\n1/8", 8 }, { "Snap\n1/16", 16 }, { "Snap\n1/32", 32 } } };

    EnvShaperEffect& effect;
    juce::Colour accent;
    CurveView curveView;
    OutLevelMeter outMeter;
    KeySourceBox keySource;
    juce::OwnedArray<KnobBank::Cell> knobs;
    juce::OwnedArray<juce::TextButton> presetButtons;
    juce::TextButton tempoButton, keyButton;
    std::array<juce::TextButton, 5> toolButtons;
    juce::TextButton snapButton, editButton, zoomInButton, zoomOutButton;
    const juce::Rectangle<int> curveArea { 10, 10, 760, 314 }, timingArea { 10, 334, 440, 176 }, keyArea { 458, 334, 232, 176 },
        meterArea { 698, 334, 72, 176 };
    int tickCount = 0;
    int snapIndex = 3;

private:
    void write (int paramIndex, double value);
    void announce (const juce::String& text);
};

/** The factory's entry for code 20: the generic editor for any other class of effect. */
std::unique_ptr<juce::Component> createEnvShaperEditor (InsertEffect& effect);
