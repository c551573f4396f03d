/*
 * Converts between picture, view and remote coordinates. fitPicture gives the scale and offset at
 * which a picture is placed, locatePoint runs that placement backwards to find the window at a
 * view point, and unionBounds gives the rectangle around the windows.
 */
#include "net/orvixlink/help/PictureGeometry.h"

#include <algorithm>

namespace tamzo::orvixlink::help
{
PictureFit fitPicture (int32_t pictureW, int32_t pictureH, int32_t viewW, int32_t viewH, bool enlarge)
{
    PictureFit fit;
    if (pictureW <= 0 || pictureH <= 0 || viewW <= 0 || viewH <= 0)
        return fit;
    // The smaller ratio lets both sides fit: 1920x1080 in a 960x1080 view gets min (0.5, 1.0) =
    // 0.5 and starts at y = (1080 - 540) / 2 = 270.
    fit.scale = std::min ((float) viewW / (float) pictureW, (float) viewH / (float) pictureH);
    if (! enlarge)
        fit.scale = std::min (fit.scale, 1.0f);
    fit.x = ((float) viewW - (float) pictureW * fit.scale) * 0.5f;
    fit.y = ((float) viewH - (float) pictureH * fit.scale) * 0.5f;
    return fit;
}

PointHit locatePoint (const std::vector<WindowBox>& windows, const PictureFit& fit, int32_t originX,
                      int32_t originY, int32_t windowId, float viewX, float viewY)
{
    PointHit hit;
    if (windows.empty() || ! (fit.scale > 0.0f))
        return hit;
    const float px = (float) originX + (viewX - fit.x) / fit.scale;
    const float py = (float) originY + (viewY - fit.y) / fit.scale;
    const WindowBox* chosen = nullptr;
    if (windowId >= 0)
    {
        // A window asked for by id is taken even when the point lies outside it, so u and v may
        // then leave 0..1.
        const auto wanted = (uint8_t) (windowId & 0xFF);
        for (const auto& box : windows)
            if (box.id == wanted)
            {
                chosen = &box;
                break;
            }
    }
    else
    {
        // Right and bottom edges are exclusive; on equal layers the later box wins.
        for (const auto& box : windows)
            if ((float) box.x <= px && px < (float) box.x + (float) box.w && (float) box.y <= py
                && py < (float) box.y + (float) box.h && (chosen == nullptr || box.layer >= chosen->layer))
                chosen = &box;
    }
    if (chosen == nullptr || chosen->w <= 0 || chosen->h <= 0)
        return hit;
    hit.found = true;
    hit.windowId = chosen->id;
    hit.u = (px - (float) chosen->x) / (float) chosen->w;
    hit.v = (py - (float) chosen->y) / (float) chosen->h;
    return hit;
}

Rect unionBounds (const std::vector<WindowBox>& windows)
{
    if (windows.empty())
        return {};
    // The sums are made in 64 bits so that x + w cannot overflow. With y = 100 and above = 28 the
    // top is 72.
    int64_t left = windows[0].x, top = (int64_t) windows[0].y - windows[0].above;
    int64_t right = (int64_t) windows[0].x + windows[0].w, bottom = (int64_t) windows[0].y + windows[0].h;
    for (const auto& box : windows)
    {
        left = std::min (left, (int64_t) box.x);
        top = std::min (top, (int64_t) box.y - box.above);
        right = std::max (right, (int64_t) box.x + box.w);
        bottom = std::max (bottom, (int64_t) box.y + box.h);
    }
    return { (int32_t) left, (int32_t) top, (int32_t) (right - left), (int32_t) (bottom - top) };
}
} // namespace tamzo::orvixlink::help
