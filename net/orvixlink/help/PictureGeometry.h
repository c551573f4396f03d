#pragma once

// Geometry of the remote picture on the supporter's side: placing the picture in a
// view, turning a view point into a window and a position inside it, and the
// rectangle that holds every remote window. Pure functions.

#include "net/orvixlink/help/Picture.h"

#include <vector>

namespace tamzo::orvixlink::help
{
struct WindowBox
{
    uint8_t id = 0;
    /** Higher is in front. */
    uint8_t layer = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    /** Extra height above y that belongs to the window (a title strip). */
    int32_t above = 0;
};

struct PictureFit
{
    float x = 0.0f, y = 0.0f;
    /** View pixels per picture pixel. */
    float scale = 1.0f;
};

struct PointHit
{
    bool found = false;
    uint8_t windowId = 0;
    /** 0 at the window's left or top edge, 1 at its right or bottom edge. */
    float u = 0.0f, v = 0.0f;
};

/** The picture centred in the view, as large as fits (never enlarged unless allowed). */
PictureFit fitPicture (int32_t pictureW, int32_t pictureH, int32_t viewW, int32_t viewH, bool enlarge);

/** The window under the view point (windowId below 0: the front-most one there), or the
    window of that id, with the point inside it. */
PointHit locatePoint (const std::vector<WindowBox>& windows, const PictureFit& fit, int32_t originX,
                      int32_t originY, int32_t windowId, float viewX, float viewY);

Rect unionBounds (const std::vector<WindowBox>& windows);
} // namespace tamzo::orvixlink::help
