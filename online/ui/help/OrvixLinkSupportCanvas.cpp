/*
 * Shows the windows of another computer, scaled into one component, and turns local mouse and key
 * events into input for them. Painting is also what refreshes the state: paint() borrows the
 * current view, and drawView() copies its window list, frame and pause flag into members. The
 * mouse and key handlers work from those copies, so they act on what was last drawn. mapping() and
 * toRemote() tie the two coordinate systems together, and drawing and hit testing both depend on
 * them. A press captures its window until the release, while presses on a drawn title bar become
 * close or move requests instead of pointer input.
 */
#include "online/ui/help/OrvixLinkSupportCanvas.h"

#include "platform/JuceCompat.h"
#include "ui/look/LookVariables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OrvixLinkSupport
{
namespace
{
// The lower limit for the scale that a title bar drag divides by. On a tiny canvas one pixel of
// mouse travel then moves the window by at most 20 pixels.
constexpr float minimumDragScale = 0.05f;
constexpr float pointerRingDiameter = 14.0f;
constexpr float pointerRingThickness = 2.0f;
constexpr float titleInset = 8.0f;
constexpr float closeCrossSize = 10.0f;
/** No shared window is larger (the customer's capture limit); a bigger one is not copied. */
constexpr int maxPictureSide = 4096;

bool isFront (const View::Window& candidate, const View::Window* best)
{
    // Later entries win ties, so ">=" while walking the list in order.
    return best == nullptr || candidate.order >= best->order;
}

// Pointer positions are divided by a window's width and height, so this must hold before a window
// can be a target.
bool hasSize (const View::Window& w) { return w.width > 0 && w.height > 0; }

void setModifiers (InputEvent& in, const juce::ModifierKeys& mods)
{
    in.shift = mods.isShiftDown();
    in.ctrl = mods.isCtrlDown();
    in.alt = mods.isAltDown();
    // Command is Ctrl here; only a Mac has a key of its own for it.
#if JUCE_MAC
    in.command = mods.isCommandDown();
#endif
}
} // namespace

Canvas::Canvas (Actions& a) : actions (a) {}

// Canvas pixels are (remote - origin) * scale + offset, and toRemote() is the reverse. A canvas or
// picture without an area gets the default Mapping, which avoids a division by zero here.
Canvas::Mapping Canvas::mapping() const
{
    Mapping m;
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto w = (float) pictureWidth, h = (float) pictureHeight;
    if (! (W > 0 && H > 0 && w > 0 && h > 0))
        return m;
    // The smaller ratio makes the whole picture fit. A 2000 x 1000 picture on a 1000 x 800 canvas
    // gives 0.8 and 0.5, so the scale is 0.5, with offsets of 0 across and (800 - 500) / 2 = 150
    // down.
    m.scale = actualSize ? 1.0f : std::min (H / h, W / w);
    m.offsetX = (W - m.scale * w) / 2.0f;
    m.offsetY = (H - m.scale * h) / 2.0f;
    if (actualSize)
    {
        // The pan is added after scaling, so it is in canvas pixels. It has no effect while the
        // picture is fitted.
        m.offsetX += pan.x;
        m.offsetY += pan.y;
    }
    return m;
}

juce::Point<float> Canvas::toRemote (juce::Point<float> p) const
{
    const auto m = mapping();
    // With scale 0.5, offsets 0 and 150 and an origin of 0, the canvas point (500, 400) becomes
    // (1000, 500). Points beside the picture are not clamped and give coordinates outside the
    // frame.
    return { (p.x - m.offsetX) / m.scale + (float) originX, (p.y - m.offsetY) / m.scale + (float) originY };
}

// Finds the title bar under a canvas point. The bars are drawn by this class in the strip above a
// window and are not part of its pixels. Bodies take part in the search too, so a window in front
// hides the bar of one behind it.
std::optional<Canvas::TitleHit> Canvas::hitTitleBar (juce::Point<float> canvasPoint) const
{
    const auto P = toRemote (canvasPoint);
    const View::Window* best = nullptr;
    bool bestInBar = false;
    for (const auto& w : windows)
    {
        // The ranges include the left and top edges but not the right and bottom ones, so a point
        // on the line between two touching windows belongs to just one.
        if (! (P.x >= (float) w.x && P.x < (float) w.x + (float) w.width))
            continue;
        const bool inBody = P.y >= (float) w.y && P.y < (float) w.y + (float) w.height;
        const bool inBar = w.known && P.y >= (float) (w.y - titleBarHeight) && P.y < (float) w.y;
        if (! inBody && ! inBar)
            continue;
        if (isFront (w, best))
        {
            best = &w;
            bestInBar = ! inBody;
        }
    }
    // The front window was hit in its body, so the point is ordinary input for it, even if another
    // window's bar lies underneath.
    if (best == nullptr || ! bestInBar)
        return std::nullopt;
    TitleHit hit;
    hit.id = best->id;
    // The close area is a square at the bar's right end, as wide as the bar is high.
    hit.close = best->closable && P.x >= (float) (best->x + best->width - titleBarHeight);
    hit.move = best->movable;
    hit.x = best->x;
    hit.y = best->y;
    return hit;
}

// Takes remote coordinates, not canvas ones, and looks at bodies only. The result is an index into
// the windows list, or -1; it is good only until the next paint replaces the list, so anything
// kept longer is kept by id.
int Canvas::windowAt (juce::Point<float> P) const
{
    int found = -1;
    for (size_t i = 0; i < windows.size(); ++i)
    {
        const auto& w = windows[i];
        const bool inBody = P.x >= (float) w.x && P.x < (float) w.x + (float) w.width && P.y >= (float) w.y
                            && P.y < (float) w.y + (float) w.height;
        if (inBody && isFront (w, found < 0 ? nullptr : &windows[(size_t) found]))
            found = (int) i;
    }
    return found;
}

// The kinds used in this class are 1 for a move or drag, 2 for a press, 3 for a release, 4 for the
// wheel and 5 for a key.
void Canvas::sendPointer (int kind, const juce::MouseEvent& e, bool withButtons)
{
    if (windows.empty())
        return;
    const auto P = toRemote (e.position);
    const View::Window* target = nullptr;
    // During a press the captured window stays the target even when the pointer leaves it. If it
    // has vanished from the list in the meantime, nothing is sent, and no other window gets the
    // rest of the drag.
    if (capturedId >= 0)
    {
        for (const auto& w : windows)
            if (w.id == capturedId)
                target = &w;
    }
    else if (const int i = windowAt (P); i >= 0)
        target = &windows[(size_t) i];

    if (target == nullptr || ! hasSize (*target) || reconnecting)
        return;

    InputEvent in;
    in.kind = kind;
    in.window = target->id;
    // Positions are sent as fractions of the window, so they do not depend on the local scale. For
    // a window at 100 that is 400 wide, 300 becomes 0.5; a captured drag out to 600 becomes 1.25,
    // as there is no clamping.
    in.x = (P.x - (float) target->x) / (float) target->width;
    in.y = (P.y - (float) target->y) / (float) target->height;
    setModifiers (in, e.mods);
    if (withButtons)
    {
        in.left = e.mods.isLeftButtonDown();
        in.right = e.mods.isRightButtonDown();
        in.middle = e.mods.isMiddleButtonDown();
    }
    actions.sendInput (in);
}

void Canvas::mouseMove (const juce::MouseEvent& e)
{
    // Over a title bar the pointer stays local: the bar exists only on this canvas, so the other
    // side has nothing there to hover.
    if (const auto hit = hitTitleBar (e.position))
    {
        setTooltip (hit->close ? "Close this window on their computer." : "Drag to move this window on their computer.");
        return;
    }
    setTooltip ({});
    sendPointer (1, e, false);
}

void Canvas::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    // Panning is limited to actual size because mapping() ignores the pan otherwise. In the fitted
    // view a middle press goes on to the remote window.
    if (actualSize && e.mods.isMiddleButtonDown())
    {
        panning = true;
        panAtStart = pan;
        return;
    }
    if (const auto hit = hitTitleBar (e.position))
    {
        // Set for any button and even while reconnecting, so the drag and release that follow are
        // swallowed too. A dragId of -1 means that this press moves nothing.
        titleDragging = true;
        dragId = -1;
        if (reconnecting || ! e.mods.isLeftButtonDown())
            return;
        if (hit->close)
            actions.closeWindow (hit->id);
        else if (hit->move)
        {
            // The window's position and the scale are noted once for the whole drag. Later paints
            // may bring new positions or another scale, and measuring from those would count the
            // movement twice or make it jump.
            dragId = hit->id;
            dragX0 = hit->x;
            dragY0 = hit->y;
            dragScale = std::max (mapping().scale, minimumDragScale);
        }
        return;
    }
    const int i = windowAt (toRemote (e.position));
    // The capture is set before the press is sent, because sendPointer() picks its target from it.
    // A press beside the windows leaves it at -1 and sends nothing.
    capturedId = (i >= 0 && hasSize (windows[(size_t) i])) ? windows[(size_t) i].id : -1;
    sendPointer (2, e, true);
}

void Canvas::mouseDrag (const juce::MouseEvent& e)
{
    if (titleDragging)
    {
        if (dragId < 0 || reconnecting)
            return;
        const auto dx = (float) juce::roundToInt (e.getOffsetFromDragStart().x);
        const auto dy = (float) juce::roundToInt (e.getOffsetFromDragStart().y);
        // Each request holds the full target position, worked out from the start of the drag, so
        // rounding errors do not add up. With a start of 300, a scale of 0.5 and 100 pixels of
        // travel the window goes to 500.
        actions.moveWindow (dragId, dragX0 + juce::roundToInt (dx / dragScale), dragY0 + juce::roundToInt (dy / dragScale));
        return;
    }
    if (panning)
    {
        const auto d = e.getOffsetFromDragStart();
        // Measured from the pan at the press, since the offset is the whole distance so far and
        // not the last step.
        pan = panAtStart + juce::Point<float> ((float) d.x, (float) d.y);
        repaint();
        return;
    }
    sendPointer (1, e, true);
}

void Canvas::mouseUp (const juce::MouseEvent& e)
{
    if (titleDragging)
    {
        titleDragging = false;
        dragId = -1;
        return;
    }
    if (panning)
    {
        panning = false;
        return;
    }
    // The release still needs the captured window as its target, so the capture is dropped only
    // afterwards. The event carries no pressed buttons.
    sendPointer (3, e, false);
    capturedId = -1;
}

void Canvas::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int i = windowAt (toRemote (e.position));
    // The wheel goes to the window under the pointer and ignores a capture. Over a title bar it
    // does nothing, even if the body of a window further back lies there.
    if (i < 0 || reconnecting || hitTitleBar (e.position))
        return;
    const auto& target = windows[(size_t) i];
    if (! hasSize (target))
        return;
    const auto P = toRemote (e.position);
    InputEvent in;
    in.kind = 4;
    in.window = target.id;
    in.x = (P.x - (float) target.x) / (float) target.width;
    in.y = (P.y - (float) target.y) / (float) target.height;
    in.wheelX = wheel.deltaX;
    in.wheelY = wheel.deltaY;
    in.smooth = wheel.isSmooth;
    in.reversed = wheel.isReversed;
    setModifiers (in, e.mods);
    actions.sendInput (in);
}

// Gives a key's place in the table plus one, so left is 1, space is 15 and F12 is 27, and 0 means
// that it is not in the table. The order decides the numbers that are sent; inserting or moving an
// entry would change the meaning of those after it.
int Canvas::specialKeyCode (const juce::KeyPress& key)
{
    static const int codes[] = { juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::upKey,
                                 juce::KeyPress::downKey, juce::KeyPress::homeKey, juce::KeyPress::endKey,
                                 juce::KeyPress::pageUpKey, juce::KeyPress::pageDownKey, juce::KeyPress::insertKey,
                                 juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey, juce::KeyPress::tabKey,
                                 juce::KeyPress::escapeKey, juce::KeyPress::returnKey, juce::KeyPress::spaceKey,
                                 juce::KeyPress::F1Key, juce::KeyPress::F2Key, juce::KeyPress::F3Key,
                                 juce::KeyPress::F4Key, juce::KeyPress::F5Key, juce::KeyPress::F6Key,
                                 juce::KeyPress::F7Key, juce::KeyPress::F8Key, juce::KeyPress::F9Key,
                                 juce::KeyPress::F10Key, juce::KeyPress::F11Key, juce::KeyPress::F12Key };
    const int code = key.getKeyCode();
    for (int i = 0; i < (int) std::size (codes); ++i)
        if (codes[i] == code)
            return i + 1;
    return 0;
}

bool Canvas::keyPressed (const juce::KeyPress& key)
{
    // Keys that cannot be sent are still reported as handled, so they do not trigger shortcuts in
    // the local program.
    if (reconnecting || windows.empty())
        return true;
    InputEvent in;
    in.kind = 5;
    // Outside a press there is no captured window, so keys normally go out with window 0. Another
    // id is used only while a mouse button is held on that window.
    in.window = capturedId > 0 ? capturedId : 0;
    const auto mods = key.getModifiers();
    setModifiers (in, mods);
    if (const int special = specialKeyCode (key); special != 0)
        in.keyClass = (uint8_t) special;
    else if (mods.isCtrlDown() || mods.isCommandDown())
        in.key = (int32_t) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
    else
        in.key = (int32_t) key.getTextCharacter();
    // A key with neither a table number nor a character, such as a dead key, sends nothing.
    if (in.keyClass != 0 || in.key != 0)
        actions.sendInput (in);
    return true;
}

//==================================================================================================
void Canvas::drawTitleBar (juce::Graphics& g, const View::Window& w, const Mapping& m)
{
    const auto s = m.scale;
    // The bar sits directly above the window's top edge and scales with the picture, covering the
    // same strip that hitTitleBar() tests.
    const juce::Rectangle<float> bar ((float) (w.x - originX) * s + m.offsetX,
                                      (float) (w.y - titleBarHeight - originY) * s + m.offsetY,
                                      (float) w.width * s,
                                      (float) titleBarHeight * s);
    g.setColour (juce::Colour (bodyBg));
    g.fillRect (bar);
    g.setColour (juce::Colour (sectionBorder));
    g.drawRect (bar, 1.0f);

    auto text = juce::Rectangle<float> (bar.getX() + titleInset * s, bar.getY(), std::max (bar.getWidth() - 2.0f * titleInset * s, 0.0f), bar.getHeight());
    if (w.closable)
    {
        // The box is cut from the text area, so a long title ends before the cross and does not
        // run under it.
        const auto box = text.removeFromRight (std::min (text.getWidth(), (float) titleBarHeight * s));
        const auto cross = juce::Rectangle<float> (closeCrossSize * s, closeCrossSize * s).withCentre (box.getCentre());
        const auto thickness = std::max (2.0f * s, 1.0f);
        g.setColour (juce::Colour (muteRed));
        g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, thickness);
        g.drawLine ({ cross.getTopRight(), cross.getBottomLeft() }, thickness);
    }
    g.setColour (juce::Colour (textBright));
    // Sizes shrink with the picture down to a readable floor: at scale 0.5 the font would be 7 and
    // is held at 9.
    g.setFont (juce::FontOptions (std::max (14.0f * s, 9.0f)));
    g.drawText (w.title, text, juce::Justification::centredLeft, true);
}

void Canvas::drawView (juce::Graphics& g, const View& view, bool& drewPicture)
{
    // The copy is what the input handlers use after this callback. The loop below reads
    // view.windows instead, because the copies lose their pixel pointers here.
    windows = view.windows;
    for (auto& w : windows)
        w.pixels = nullptr; // the library's pixels are valid only inside this callback
    originX = view.frame[0];
    originY = view.frame[1];
    pictureWidth = view.frame[2];
    pictureHeight = view.frame[3];
    pointerVisible = view.pointerVisible;
    reconnecting = view.paused;
    pointerX = view.pointerX;
    pointerY = view.pointerY;

    const auto m = mapping();
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    for (const auto& w : view.windows)
    {
        // A row needs four bytes per pixel, so a window 100 wide must have a stride of at least
        // 400. One that fails these tests is not drawn, but it stays in the list for hit testing.
        if (w.pixels == nullptr || ! hasSize (w) || w.width > maxPictureSide || w.height > maxPictureSide || w.stride < w.width * 4)
            continue;
        auto& shown = pictures[w.id];
        // The pixels are copied only when the window's generation or size differs from the stored
        // picture, so a repaint for another reason draws the stored image again.
        if (shown.generation != w.generation || ! shown.image.isValid() || shown.image.getWidth() != w.width
            || shown.image.getHeight() != w.height)
        {
            // The image is left uncleared because the loop overwrites every pixel.
            shown.image = juce::Image (juce::Image::ARGB, w.width, w.height, false);
            juce::Image::BitmapData out (shown.image, juce::Image::BitmapData::writeOnly);
            // Copied row by row because either side may pad its rows: with a stride of 512 and 400
            // bytes of pixels, the 112 left over must be skipped.
            for (int row = 0; row < w.height; ++row)
                std::memcpy (out.getLinePointer (row), w.pixels + (size_t) row * (size_t) w.stride, (size_t) w.width * 4);
            shown.generation = w.generation;
        }
        g.setOpacity (1.0f);
        g.drawImage (shown.image,
                     juce::Rectangle<float> ((float) (w.x - originX) * m.scale + m.offsetX,
                                             (float) (w.y - originY) * m.scale + m.offsetY,
                                             (float) w.width * m.scale,
                                             (float) w.height * m.scale));
        drewPicture = true;
        if (w.known)
            drawTitleBar (g, w, m);
    }
    // A window id the customer gave up may come back for another window, whose first picture
    // can carry the same update count: pictures of windows no longer shown are dropped.
    for (auto it = pictures.begin(); it != pictures.end();)
    {
        const bool shownNow = std::any_of (view.windows.begin(), view.windows.end(), [&] (const auto& w)
                                           { return w.id == it->first; });
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
        it = shownNow ? std::next (it) : pictures.erase (it);
    }

    // A position that is not finite would spread through the arithmetic into the drawing
    // coordinates, so it is filtered out here.
    if (showPointer && pointerVisible && ! reconnecting && std::isfinite (pointerX) && std::isfinite (pointerY))
    {
        for (const auto& w : windows)
        {
            if (w.id != 0)
                continue;
            // The pointer arrives as a fraction of window 0: with a width of 800 at 100, a value
            // of 0.25 lies at 300. The ring is placed through the mapping, but its own size is not
            // scaled, so it stays visible in a small view.
            const float X = (float) w.width * pointerX + (float) w.x;
            const float Y = (float) w.height * pointerY + (float) w.y;
            const juce::Point<float> at ((X - (float) originX) * m.scale + m.offsetX, (Y - (float) originY) * m.scale + m.offsetY);
            g.setColour (juce::Colour (soloYellow));
            g.drawEllipse (juce::Rectangle<float> (pointerRingDiameter, pointerRingDiameter).withCentre (at), pointerRingThickness);
        }
    }
}

void Canvas::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (topbarBg));
    bool drewPicture = false, hadView = false;
    // The callback may not run at all, which is why hadView starts as false and is set only inside
    // it. The view is used only within the callback.
    actions.withView ([&] (const View& view)
                      {
                          hadView = true;
                          drawView (g, view, drewPicture); });
    if (! hadView)
    {
        // No picture at all (a new session, or the last shared window closed): nothing is left
        // for a click, a key or the pointer ring to go to.
        windows.clear();
        pictures.clear();
        capturedId = -1;
        pointerVisible = false;
    }
    if (! drewPicture)
    {
        g.setColour (juce::Colour (textDim));
        // Shown when no picture was drawn, which includes a view whose windows have no usable
        // pixels yet.
        g.setFont (juce::FontOptions (14.0f));
        g.drawText ("Waiting for the other computer", getLocalBounds(), juce::Justification::centred, true);
    }
    else if (reconnecting)
    {
        // While reconnecting, the last pictures stay visible under a half-dark layer, which
        // matches the handlers ignoring input at that time.
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRect (getLocalBounds());
    }
}
} // namespace OrvixLinkSupport
