#pragma once

// The geometry of one skin layer. A skin is painted into a target of w x h
// pixels whose shorter side is always 100 design units long: with
// s = min (w, h) / 100 the design box is (100 + dw) x (100 + dh) units, where
// the stretch amounts dw and dh are how far the longer side reaches past 100.
// A layer places itself in that box with "x", "y", "w", "h" and follows the
// longer side through "stretchX"/"stretchY", "anchorRight"/"anchorBottom"
// and "centreX"/"centreY". Both functions are pure; message thread or any
// other.

#include <juce_gui_basics/juce_gui_basics.h>

/** The stretch amounts of a target rectangle: how far its design box reaches past 100 units. */
struct DesignBox
{
    float scale = 1.0f; // pixels per design unit
    float dw = 0.0f, dh = 0.0f;

    static DesignBox of (juce::Rectangle<float> target);
};

/** The layer rectangle in design units (for "path" and "line" the bounds of layerPath). */
juce::Rectangle<float> layerBounds (const juce::var& layer, float dw, float dh);

/** The layer's outline in design units with its winding rule; empty when the layer has none. */
juce::Path layerPath (const juce::var& layer, float dw, float dh);

/** True when the path holds at least one line or curve segment. */
bool hasSegments (const juce::Path& path);
