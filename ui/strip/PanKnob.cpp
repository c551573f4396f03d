/*
 * Turns mouse, wheel, key, typed, menu and assistive input into a pan and a width, and draws them
 * as a knob or a slider. writePan and writeWidth round, clamp, store, tell onUserChange, repaint
 * and then call onPanChange or onWidthChange; they return false when nothing moved. Gestures that
 * linked channels follow also send the difference really written, while resets and menu choices
 * send an operation instead. mouseDown records the starting values that mouseDrag calculates from
 * until mouseUp ends the gesture. stereoEdges serves both drawing and hit testing, so the edges
 * grabbed are the edges shown. The panSlider2 setting and the static list of live knobs tie the
 * instances together.
 */
#include "ui/strip/PanKnob.h"

#include "platform/A11y.h"
#include "platform/JuceCompat.h"

#include "ui/controls/KnobFlags.h"
#include "ui/controls/Mods.h"
#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripHost.h"

#include <algorithm>
#include <cmath>

// The program-wide "Pan as Slider" setting, owned by the strip.
extern bool panSlider2;

namespace
{
constexpr float sliderInset = 7.0f;
constexpr float dragUnitsPerPixel = 0.8f;
constexpr float fineDragUnitsPerPixel = 0.08f;
constexpr juce::uint32 wheelPassHoldMs = 250;

// Negative values are mirrored before the floor so that left and right round alike: 2.5 gives 3
// and -2.5 gives -3, where floor (v + 0.5) alone would give -2 for the latter.
float roundHalfAway (float v)
{
    return v < 0.0f ? -std::floor (-v + 0.5f) : std::floor (v + 0.5f);
}

// Callers may pass positions beyond the ends of the range; the clamp here is what stops them, so
// 107.3 becomes 100.
float roundPan (float v)
{
    return std::clamp (roundHalfAway (v), -100.0f, 100.0f);
}

float roundWidth (float v)
{
    return std::clamp (roundHalfAway (v), 0.0f, 100.0f);
}
} // namespace

/** The value of the pan slider for assistive technology: the pan, range -100..+100 in whole
    steps; a set is the user's change of this strip's pan alone (no delta for the linked ones). */
class PanKnob::AccessibleValue : public juce::AccessibilityValueInterface
{
public:
    explicit AccessibleValue (PanKnob& k) : knob (k) {}
    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return knob.pan; }
    void setValue (double v) override
    {
        // A user's change as a key's is: the linked channels hear it too.
        const float before = knob.pan;
        // The order of the tests matters: the write happens in the middle one, so no delta is sent
        // when the value is not finite or the rounded pan stays the same. The delta is taken from
        // the stored pan: from 95, a request for 250 sends +5.
        if (std::isfinite (v) && knob.writePan ((float) v) && knob.onPanDelta != nullptr)
            knob.onPanDelta (knob.pan - before);
    }
    juce::String getCurrentValueAsString() const override { return PanKnob::accessibleText (knob.pan); }
    void setValueAsString (const juce::String& text) override { setValue (text.getDoubleValue()); }
    AccessibleValueRange getRange() const override { return { { -100.0, 100.0 }, 1.0 }; }

private:
    PanKnob& knob;
};

// Shared by all knobs, so a wheel event that one of them passes on also starts the hold period for
// the others.
juce::uint32 PanKnob::lastWheelPassTime = 0;
std::function<juce::uint32()> PanKnob::clock;

//==================================================================================================
PanKnob::PanKnob()
{
    // The list holds plain pointers, so this entry has to be paired with the removal in the
    // destructor; the "Pan as Slider" menu action calls into each entry.
    liveKnobs().push_back (this);
    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setDescription (tr ("Arrow keys: 1, Shift: 10. Home: centre. Command while dragging: slower."));
    setTooltip (getDescription());

    editor.setMultiLine (false);
    editor.setFont (juce::Font (juce::FontOptions (10.0f).withStyle ("Semibold")));
    editor.setJustification (juce::Justification::centred);
    editor.setIndents (0, 0);
    editor.setBorder ({});
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (topbarBg));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (textDim).withAlpha (0.6f));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (textDim));
    // Return and loss of focus apply the text, Escape drops it. All three go through
    // finishEditing, which ignores a call once the editor is hidden.
    editor.onReturnKey = [this]
    { finishEditing (true); };
    editor.onEscapeKey = [this]
    { finishEditing (false); };
    editor.onFocusLost = [this]
    { finishEditing (true); };
    // Added without being shown: the editor's visibility doubles as the "entry is open" state that
    // finishEditing tests.
    addChildComponent (editor);
}

PanKnob::~PanKnob()
{
    auto& knobs = liveKnobs();
    knobs.erase (std::remove (knobs.begin(), knobs.end(), this), knobs.end());
}

// A function-local static is built on first use, so a knob can register without depending on the
// initialization order of other statics.
std::vector<PanKnob*>& PanKnob::liveKnobs()
{
    static std::vector<PanKnob*> knobs;
    return knobs;
}

//==================================================================================================
juce::String PanKnob::panText (float v)
{
    if (! std::isfinite (v) || std::abs (v) < 0.05f)
        return "0";

    // Takes the shortest form that is within 0.002 of the value, which absorbs float noise: 12.501
    // reads "R12.5", while 12.25 is 0.05 away from its nearest tenth and reads "R12.25". Whole
    // steps such as -30 read "L30".
    const auto a = std::abs ((double) v);
    const auto tenths = std::round (a * 10.0) / 10.0;
    juce::String number;
    if (std::abs (a - tenths) <= 0.002)
        number = std::abs (tenths - std::round (tenths)) < 1.0e-9 ? juce::String ((int) std::round (tenths)) : juce::String (tenths, 1);
    else
        number = juce::String (a, 2);
    return (v < 0.0f ? "L" : "R") + number;
}

std::pair<float, float> PanKnob::stereoEdges (float p, float w)
{
    float left = 0.0f, right = 0.0f;
    // At full width one edge stays at its end and the other moves twice as far as the pan, which
    // keeps the pan midway between them: pan -30 gives -100 and 40, pan 50 gives 0 and 100.
    // Shifting the span as below would pin both edges at the ends for any pan.
    if (w >= 99.99f)
    {
        if (p <= 0.0f)
        {
            left = -100.0f;
            right = 2.0f * p + 100.0f;
        }
        else
        {
            right = 100.0f;
            left = 2.0f * p - 100.0f;
        }
    }
    else
    {
        // Below full width the span keeps its size and is pushed back inside the range: pan 80
        // with width 40 starts as 40..120 and ends as 20..100. The pan is then no longer the
        // midpoint, which the span drag in mouseDrag has to allow for.
        left = p - w;
        right = p + w;
        if (left < -100.0f)
        {
            right += -100.0f - left;
            left = -100.0f;
        }
        if (right > 100.0f)
        {
            left -= right - 100.0f;
            right = 100.0f;
        }
    }
    return { std::clamp (left, -100.0f, 100.0f), std::clamp (right, -100.0f, 100.0f) };
}

// A leading L or R sets the side and a bare number carries its own sign, so "L30" and "-30" both
// give -30. An empty optional tells finishEditing to leave the pan alone, unlike a returned 0,
// which centres it.
std::optional<float> PanKnob::parseTyped (const juce::String& typed)
{
    const auto text = typed.trim().toUpperCase();
    if (text.isEmpty())
        return std::nullopt;

    double number = 0.0;
    if (text == "C" || text == "CENTER" || text == "CENTRE")
        number = 0.0;
    else if (text.startsWithChar ('L'))
        number = -text.substring (1).getDoubleValue();
    else if (text.startsWithChar ('R'))
        number = text.substring (1).getDoubleValue();
    else if (text.containsAnyOf ("0123456789"))
        number = text.getDoubleValue();
    else
        return std::nullopt;

    // "NAN5" or "1E999" read as not finite: the pan stays.
    if (! std::isfinite (number))
        return std::nullopt;
    // The limits are applied while the number is still a double: 1E300 is finite here but does not
    // fit a float. Infinities have been turned away above, otherwise they would land on an end of
    // the range.
    if (number <= -100.0)
        return -100.0f;
    if (number >= 100.0)
        return 100.0f;
    return roundHalfAway ((float) number);
}

juce::String PanKnob::accessibleText (float p)
{
    // The threshold matches the rounding below: from 0.5 on, lround gives at least 1, so a side is
    // not announced with the number 0.
    if (std::abs (p) < 0.5f)
        return tr ("Center");
    return (p < 0.0f ? tr ("Left ") : tr ("Right ")) + juce::String ((int) std::lround (std::abs (p)));
}

//==================================================================================================
void PanKnob::userChanged (Value which)
{
    if (onUserChange != nullptr)
        onUserChange (which);
}

// The shared path of setPan and writePan. The stored value is compared after rounding, so a drag
// that stays within the same whole step neither repaints nor calls back. NaN and infinities are
// refused first, since the clamp would not remove a NaN.
bool PanKnob::storePan (float v, bool byUser)
{
    if (! std::isfinite (v))
        return false;
    const auto next = roundPan (v);
    if (next == pan)
        return false;
    pan = next;
    if (byUser)
        userChanged (Value::pan);
    repaint();
    return true;
}

// onUserChange has already run inside storePan when onPanChange is called, and pan holds the new
// value for both. Sending onPanDelta is left to the caller, because resets must not send one.
bool PanKnob::writePan (float v)
{
    if (! storePan (v, true))
        return false;
    if (onPanChange != nullptr)
        onPanChange();
    return true;
}

// Follows the same order as writePan and leaves the pan untouched; a narrower or wider span is
// worked out from the two values whenever stereoEdges is called.
bool PanKnob::writeWidth (float v)
{
    if (! std::isfinite (v))
        return false;
    const auto next = roundWidth (v);
    if (next == width)
        return false;
    width = next;
    userChanged (Value::width);
    repaint();
    if (onWidthChange != nullptr)
        onWidthChange();
    return true;
}

void PanKnob::setPan (float v)
{
    storePan (v, false);
}

float PanKnob::controlBottom() const
{
    if (! panSlider2 && knobAreaHeight > 0)
        return (float) (knobTop + std::min (knobAreaHeight, getWidth()));
    // Keeps 16 pixels for the value text and makes the control no taller than it is wide: 60 by 70
    // gives 54, so the text runs from 54 to 70. The outer max covers components lower than 16
    // pixels.
    return (float) std::max (0, std::min (getHeight() - 16, getWidth()));
}

float PanKnob::trackWidth() const
{
    // The minimum of 10 keeps valueAtX from dividing by zero or by a negative width when the
    // component is very narrow or not laid out yet.
    return std::max ((float) getWidth() - 2.0f * sliderInset, 10.0f);
}

float PanKnob::xOfValue (float v) const
{
    // With a component 214 wide the track is 200, so pan -100 sits at x 7, 0 at 107 and 100 at
    // 207. valueAtX is the inverse.
    return sliderInset + (v + 100.0f) / 200.0f * trackWidth();
}

float PanKnob::valueAtX (float x) const
{
    // The result is not limited to the range: with a track of 200, x 0 gives -107. Callers clamp
    // it, directly or through roundPan and writePan.
    return (x - sliderInset) / trackWidth() * 200.0f - 100.0f;
}

//==================================================================================================
void PanKnob::anchor (const juce::MouseEvent& e)
{
    // Drags are measured from this point and these values, not from the previous event. In fine
    // mode one pixel is 0.08 and would round away if added step by step; measured from the start,
    // ten pixels make 0.8 and move the pan by 1.
    dragStartPos = e.getPosition();
    dragStartPan = pan;
    dragStartWidth = width;
    dragCommand = Mods::command (e.mods);
}

void PanKnob::mouseDown (const juce::MouseEvent& e)
{
    if (Mods::popupClick (e) || Mods::control (e.mods))
    {
        showModeMenu();
        return;
    }

    anchor (e);
    dragAxis = 0;
    sliderGrab = 0;
    const auto side = controlBottom();
    const auto y = e.position.y, x = e.position.x;

    // Limited to the first click of a series so that the second and third presses fall through and
    // can act as resets instead of placing the thumb again.
    if (panSlider2 && e.getNumberOfClicks() == 1 && y < side)
    {
        sliderAnchorX = x;
        sliderAxis = 0;
        if (! widthMode)
        {
            // In Balance mode the thumb jumps to the press: 214 pixels wide, a press at x 57 sets
            // the pan to -50. The jump sends its own delta, because mouseDrag counts from the pan
            // it finds on entry.
            sliderGrab = 4;
            const float before = pan;
            if (writePan (valueAtX (x)) && onPanDelta != nullptr)
                onPanDelta (pan - before);
            return;
        }

        auto [left, right] = stereoEdges (pan, width);
        const auto xL = xOfValue (left), xR = xOfValue (right);
        // Near the horizontal centre line, or more than 7 pixels from both edges, the press takes
        // the whole span; above or below that line it takes an edge. This follows the handles,
        // which paintSlider draws with a gap of 4 pixels on either side of the line.
        if (std::abs (y - side / 2.0f) <= 4.0f || (std::abs (x - xL) > 7.0f && std::abs (x - xR) > 7.0f))
        {
            sliderGrab = 3;
            // A press outside the span first moves the pan there. With pan 0 and width 20, a press
            // at 60 turns the edges from -20..20 into 40..80; they must be worked out again
            // because the drag starts from them.
            if (x < xL || x > xR)
            {
                const float before = pan;
                if (writePan (valueAtX (x)) && onPanDelta != nullptr)
                    onPanDelta (pan - before);
                std::tie (left, right) = stereoEdges (pan, width);
            }
        }
        else
        {
            sliderGrab = std::abs (x - xL) <= std::abs (x - xR) ? 1 : 2;
        }
        sliderStartLeft = left;
        sliderStartRight = right;
        return;
    }

    if (e.getNumberOfClicks() >= 3 && y < side)
    {
        writePan (0.0f);
        if (widthMode)
            writeWidth (100.0f);
        if (onReset != nullptr)
            onReset (true);
    }
}

void PanKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (Mods::popupClick (e))
        return;

    const float oldPan = pan, oldWidth = width;
    const auto command = Mods::command (e.mods);

    if (sliderGrab == 0)
    {
        // Restarting from the current values matters because the sensitivity applies to the whole
        // distance: 50 pixels are worth 40 normally but 4 in fine mode, so the value would leap
        // back when the key goes down.
        if (command != dragCommand)
            anchor (e); // the fine mode switches without a jump

        const auto dx = (float) (e.getPosition().x - dragStartPos.x), dy = (float) (e.getPosition().y - dragStartPos.y);
        const auto sensitivity = command ? fineDragUnitsPerPixel : dragUnitsPerPixel;
        // The axis is chosen once, after about 3 pixels of travel, and kept until the next press,
        // so a slightly slanted drag does not change pan and width by turns. Equal travel both
        // ways counts as horizontal.
        if (dragAxis == 0)
        {
            if (std::abs (dx) < 3.0f && std::abs (dy) <= 2.0f)
                return;
            if (std::abs (dx) < std::abs (dy))
                dragAxis = widthMode ? 2 : 3; // 3: the pan, driven by the vertical drag (up raises)
            else
                dragAxis = 1;
        }
        if (dragAxis == 1)
            writePan (dragStartPan + dx * sensitivity);
        else if (dragAxis == 3)
            writePan (dragStartPan - dy * sensitivity);
        else
            writeWidth (dragStartWidth + dy * sensitivity); // down widens
    }
    else
    {
        const auto x = e.position.x;
        const auto horizontal = std::abs (x - sliderAnchorX), vertical = std::abs (e.position.y - (float) dragStartPos.y);
        // Until one direction exceeds 3 pixels the axis stays open and the horizontal branch below
        // already runs. Vertical travel is taken for the width in Stereo Pan mode alone.
        if (sliderAxis == 0 && (horizontal > 3.0f || vertical > 3.0f))
            sliderAxis = widthMode && vertical > horizontal ? 2 : 1;

        if (sliderAxis == 2 && widthMode)
        {
            const auto dy = e.position.y - (float) dragStartPos.y;
            writeWidth (dragStartWidth + dy * (command ? fineDragUnitsPerPixel : dragUnitsPerPixel));
        }
        else
        {
            // Fine mode shrinks the distance from the press, so 50 pixels of travel count as 5.
            const auto fx = command ? sliderAnchorX + (x - sliderAnchorX) * 0.1f : x;
            const auto v = roundPan (valueAtX (fx));
            if (sliderGrab == 4)
            {
                writePan (v);
            }
            else if (sliderGrab == 1 || sliderGrab == 2)
            {
                // The other edge stays where it was at the press and also stops the dragged one,
                // so the edges cannot cross and the width cannot turn negative. Dragging the right
                // edge of -40..20 to 60 gives width 50 and pan 10.
                const auto left = sliderGrab == 1 ? std::min (v, sliderStartRight) : sliderStartLeft;
                const auto right = sliderGrab == 1 ? sliderStartRight : std::max (v, sliderStartLeft);
                writeWidth ((right - left) / 2.0f);
                writePan ((left + right) / 2.0f);
            }
            else if (sliderGrab == 3)
            {
                // Both positions are clamped before they are subtracted, so travel beyond the ends
                // of the track does not count. A press at 20 dragged to 55 gives an offset of 35.
                const auto offset = roundHalfAway (std::clamp (std::clamp (valueAtX (fx), -100.0f, 100.0f)
                                                                   - std::clamp (valueAtX (sliderAnchorX), -100.0f, 100.0f),
                                                               -200.0f, 200.0f));
                // Starts from the midpoint of the visible edges instead of the pan, which may lie
                // outside it. Pan -100 with width 40 shows -100..-20; an offset of 10 gives pan
                // -50 and edges -90..-10, so the span follows the pointer at once.
                auto p = std::clamp ((sliderStartLeft + sliderStartRight) / 2.0f + offset, -100.0f, 100.0f);
                if (width < 99.99f)
                {
                    // Once an edge touches its end the pan goes all the way there. The picture
                    // does not change, since stereoEdges shifts the span back: with width 40, pans
                    // of -60 and -100 both give -100..-20.
                    if (p - width <= -100.0f)
                        p = -100.0f;
                    else if (p + width >= 100.0f)
                        p = 100.0f;
                }
                writePan (p);
            }
        }
    }

    // Sent after all writes of this event, because dragging an edge can change both values. The
    // differences contain what was stored after rounding and clamping, not what the pointer asked
    // for.
    if (width != oldWidth && onWidthDelta != nullptr)
        onWidthDelta (width - oldWidth);
    if (pan != oldPan && onPanDelta != nullptr)
        onPanDelta (pan - oldPan);
}

void PanKnob::mouseUp (const juce::MouseEvent&)
{
    sliderGrab = 0;
    dragAxis = 0;
    repaint();
}

void PanKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (Mods::popupClick (e))
        return;

    const auto side = controlBottom();
    if (e.position.y < side)
    {
        // The reset is reported through onReset in place of a delta, and also when the pan was
        // already 0, so the linked channels are told to centre whatever their own pan is. The
        // width is left alone.
        writePan (0.0f);
        if (onReset != nullptr)
            onReset (false);
        return;
    }

    const auto y = (int) std::round (side);
    editor.setBounds (2, y, std::max (getWidth() - 4, 0), std::max (getHeight() - y, 0));
    // Entry starts from the displayed text, which parseTyped can read back, and the selection
    // below lets the first key replace it.
    editor.setText (panText (pan), juce::dontSendNotification);
    editor.setVisible (true);
    editor.grabKeyboardFocus();
    editor.selectAll();
}

void PanKnob::finishEditing (bool apply)
{
    if (! editor.isVisible())
        return;
    const auto text = editor.getText();
    // The text is read and the editor hidden before anything is applied. Hiding a focused editor
    // makes it lose focus, which calls finishEditing (true) again; that call returns at the
    // visibility test. Without it, Escape would still apply the text it is meant to drop.
    editor.setVisible (false);
    if (! apply)
        return;

    if (const auto typed = parseTyped (text))
    {
        const float before = pan;
        if (writePan (*typed) && onPanDelta != nullptr)
            onPanDelta (pan - before);
    }
}

//==================================================================================================
void PanKnob::passWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Each passed event renews the time, so a scroll stays with the parent until there has been a
    // pause, even if this knob slides under the pointer meanwhile.
    lastWheelPassTime = clock ? clock() : juce::Time::getMillisecondCounter();
    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (p->isEnabled())
        {
            p->mouseWheelMove (e.getEventRelativeTo (p), wheel);
            return;
        }
}

void PanKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto side = (float) std::max (0, std::min (getHeight() - 16, getWidth()));
    const auto now = clock ? clock() : juce::Time::getMillisecondCounter();
    float delta = 0.0f;
    if (e.position.y >= side)
    {
        delta = wheel.deltaY;
        // The value text takes a plain wheel, but not inertial events or ones that follow a passed
        // event too closely. Events passed at 0, 200 and 400 ms keep the hold alive; one at 700 ms
        // comes 300 ms later and changes the pan. The unsigned subtraction stays correct when the
        // millisecond counter wraps.
        if (delta == 0.0f || wheel.isInertial || now - lastWheelPassTime < wheelPassHoldMs)
        {
            passWheel (e, wheel);
            return;
        }
    }
    else
    {
        // Over the control itself Shift is required, so ordinary scrolling across the strips does
        // not alter pans. Some systems deliver Shift + wheel as horizontal movement, hence the
        // fallback to deltaX.
        delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
        if (! Mods::shift (e.mods) || delta == 0.0f)
        {
            passWheel (e, wheel);
            return;
        }
    }
    if (! std::isfinite (delta))
        return;

    // A result of 0 ends the event here: it neither moves the pan nor reaches the parent.
    // Otherwise only the sign counts, giving steps of 4, or 1 with the command modifier.
    const auto wheelStep = wheelStepDirection (delta, wheel.isSmooth, wheelAccumulator);
    if (wheelStep == 0)
        return;
    const auto direction = static_cast<float> (wheelStep);
    const float before = pan;
    if (writePan (pan + direction * (Mods::command (e.mods) ? 1.0f : 4.0f)) && onPanDelta != nullptr)
        onPanDelta (pan - before);
}

bool PanKnob::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    const auto command = Mods::command (mods);
    // Returning false leaves these combinations for the parent components to handle.
    if (command && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
        return false;

    float next = pan;
    // The command modifier overrides Shift, so both together step by 1.
    const auto step = Mods::shift (mods) && ! command ? 10.0f : 1.0f;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        next = pan + step;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        next = pan - step;
    else if (code == juce::KeyPress::homeKey)
        next = 0.0f;
    else
        return false;

    const float before = pan;
    if (writePan (next) && onPanDelta != nullptr)
        onPanDelta (pan - before);
    // The key counts as handled even when the pan is already at its limit, so Right at 100 does
    // not go on to a parent.
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> PanKnob::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider, juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<AccessibleValue> (*this) });
}

//==================================================================================================
void PanKnob::showModeMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Pan Mode"));
    menu.addItem (1, tr ("Balance"), true, ! widthMode);
    menu.addItem (2, tr ("Stereo Pan"), true, widthMode);
    menu.addSeparator();
    menu.addItem (3, tr ("Reset Pan (Center)"));
    menu.addItem (4, tr ("Reset Width (100%)"), widthMode);
    menu.addSeparator();
    menu.addItem (5, tr ("Pan as Slider"), true, panSlider2);
    if (onLearnMenu != nullptr)
    {
        menu.addSeparator();
        onLearnMenu (menu);
    }

    if (auto* look = dynamic_cast<ZantuMixLookAndFeel*> (&getLookAndFeel()))
        look->beginBigMenu();
    // The menu returns at once and its callback runs later, when the strip may have been deleted;
    // the SafePointer is then null and the choice is dropped. Dismissing the menu gives id 0,
    // which handleMenuResult ignores.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withStandardItemHeight (30),
                        [weak = juce::Component::SafePointer<PanKnob> (this)] (int id)
                        {
                            if (auto* knob = weak.getComponent())
                                knob->handleMenuResult (id);
                        });
}

void PanKnob::handleMenuResult (int id)
{
    switch (id)
    {
        case 1:
            if (widthMode)
            {
                widthMode = false;
                userChanged (Value::mode);
                repaint();
                if (onModeChange != nullptr)
                    onModeChange();
            }
            // The announcement and onModeOperation also happen when this knob was in Balance
            // already, so the choice still reaches linked channels. The stored width is kept,
            // though Balance does not use it.
            A11y::announce (tr ("Balance"));
            if (onModeOperation != nullptr)
                onModeOperation (1);
            break;
        case 2:
            if (! widthMode)
            {
                // Stereo Pan starts at full width. The width is written and reported before the
                // mode, so onUserChange hears of the two in that order and both values are final
                // when onModeChange runs.
                if (width != 100.0f)
                {
                    width = 100.0f;
                    userChanged (Value::width);
                }
                widthMode = true;
                userChanged (Value::mode);
                repaint();
                if (onModeChange != nullptr)
                    onModeChange();
            }
            A11y::announce (tr ("Stereo Pan"));
            if (onModeOperation != nullptr)
                onModeOperation (2);
            break;
        case 3:
            // Sends operation 3 instead of a pan delta: linked channels at different pans all have
            // to end at the centre, which a shared difference would not achieve.
            writePan (0.0f);
            if (onModeOperation != nullptr)
                onModeOperation (3);
            break;
        case 4:
            writeWidth (100.0f);
            if (onModeOperation != nullptr)
                onModeOperation (4);
            break;
        case 5:
            // The setting belongs to the whole program, so the cursor and picture of each live
            // knob are updated here, not just those of the one that was clicked.
            panSlider2 = ! panSlider2;
            for (auto* knob : liveKnobs())
            {
                knob->setMouseCursor (panSlider2 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::UpDownLeftRightResizeCursor);
                knob->repaint();
            }
            StripHost::current().panStyleHook();
            A11y::announce (panSlider2 ? tr ("Pan shown as a slider") : tr ("Pan shown as a knob"));
            break;
        default:
            if (id >= 10 && onLearnResult != nullptr)
                onLearnResult (id);
            break;
    }
}

//==================================================================================================
juce::Rectangle<float> PanKnob::knobArea() const
{
    if (knobAreaHeight > 0)
    {
        const auto top = std::min (knobTop, getHeight());
        const auto h = std::max (0, std::min (knobAreaHeight, getHeight() - top));
        const auto side = (float) std::min (h, getWidth());
        return juce::Rectangle<float> (side, side).withCentre ({ getWidth() * 0.5f, top + h * 0.5f });
    }
    const auto side = controlBottom();
    return { (getWidth() - side) * 0.5f, 0.0f, side, side };
}

void PanKnob::paintKnob (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto scale = area.getWidth() / 52.0f;
    if (scale <= 0.0f)
        return;
    const auto centre = area.getCentre();
    // Maps the range to a sweep of 300 degrees with 0 pointing straight up: -100 gives -150
    // degrees, 50 gives 75 and 100 gives 150.
    const auto toAngle = [] (float v)
    { return juce::degreesToRadians ((v + 100.0f) / 200.0f * 300.0f - 150.0f); };
    const auto ringRadius = 22.0f * scale, stroke = 3.0f * scale;

    juce::Path ring;
    ring.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, toAngle (-100.0f), toAngle (100.0f), true);
    g.setColour (juce::Colour (knobTrack));
    g.strokePath (ring, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto [left, right] = stereoEdges (pan, width);
    // Balance fills from the top to the pan, Stereo Pan from edge to edge. Left pans give a
    // negative angle, so the arc below is drawn from the smaller angle to the larger, and nothing
    // is drawn when they coincide.
    const auto from = widthMode ? toAngle (left) : 0.0f;
    const auto to = widthMode ? toAngle (right) : toAngle (pan);
    if (std::abs (to - from) > 1.0e-4f)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, std::min (from, to), std::max (from, to), true);
        g.setColour (juce::Colour (knobArc));
        g.strokePath (arc, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (juce::Colours::white);
    const auto dot = 3.0f * scale;
    for (const auto a : { widthMode ? toAngle (left) : toAngle (-100.0f), widthMode ? toAngle (right) : toAngle (100.0f) })
        g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (centre.getPointOnCircumference (ringRadius, a)));

    const auto bodyRadius = 20.0f * scale;
    const auto body = juce::Rectangle<float> (bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre (centre);
    const auto flat = juce::Colour (knobFlat);
    g.setGradientFill (juce::ColourGradient::vertical (flat.brighter (0.06f), body.getY(), flat.darker (0.08f), body.getBottom()));
    g.fillEllipse (body);
    g.setColour (juce::Colour (buttonBorder));
    g.drawEllipse (body, 1.0f);

    const auto angle = toAngle (pan);
    g.setColour (juce::Colour (knobIndicator));
    g.drawLine (juce::Line<float> (centre.getPointOnCircumference (bodyRadius * 0.25f, angle), centre.getPointOnCircumference (bodyRadius, angle)), 2.0f);
}

void PanKnob::paintSlider (juce::Graphics& g, float side)
{
    const auto t = trackWidth();
    const auto cy = side / 2.0f;
    g.setColour (juce::Colour (knobTrack).brighter (0.25f));
    g.fillRect (juce::Rectangle<float> (sliderInset, cy - 2.0f, t, 4.0f));

    const auto cx = xOfValue (0.0f);
    g.setColour (juce::Colour (textDim).withAlpha ((juce::uint8) 178));
    g.fillRect (juce::Rectangle<float> (cx - 0.5f, cy - 7.0f, 1.0f, 14.0f));

    const auto [left, right] = stereoEdges (pan, width);
    const auto a = widthMode ? xOfValue (left) : std::min (cx, xOfValue (pan));
    const auto b = widthMode ? xOfValue (right) : std::max (cx, xOfValue (pan));
    g.setColour (juce::Colour (knobArc).brighter (0.35f).withAlpha ((juce::uint8) 230));
    // At least one pixel wide, so the fill remains visible when pan or width is 0 and both ends
    // meet.
    g.fillRect (juce::Rectangle<float> (a, cy - 3.0f, std::max (b - a, 1.0f), 6.0f));

    const auto thumbH = std::min (0.7f * side, 18.0f);
    g.setColour (juce::Colours::white);
    if (! widthMode)
    {
        g.fillRect (juce::Rectangle<float> (xOfValue (pan) - 1.0f, cy - thumbH / 2.0f, 2.0f, thumbH));
        return;
    }
    for (const auto v : { left, right })
    {
        const auto x = xOfValue (v) - 1.0f;
        const auto half = thumbH / 2.0f;
        // Each edge is drawn as two pieces around the zone where mouseDown takes the whole span. A
        // side of 30 gives a handle of 18 and pieces of 5 pixels; with a half height of 4 or less
        // there is no room for them.
        if (half > 4.0f)
        {
            g.fillRect (juce::Rectangle<float> (x, cy - half, 2.0f, half - 4.0f));
            g.fillRect (juce::Rectangle<float> (x, cy + 4.0f, 2.0f, half - 4.0f));
        }
    }
}

void PanKnob::paint (juce::Graphics& g)
{
    const auto side = controlBottom();
    if (panSlider2)
        paintSlider (g, side);
    else
        paintKnob (g, knobArea());

    const auto textTop = (int) std::round (side);
    const auto textArea = getLocalBounds().withTop (textTop);
    g.setColour (juce::Colour (textNormal));
    g.setFont (juce::Font (juce::FontOptions (9.5f).withStyle ("Semibold")));
    // Balance mode, or a component under 70 pixels wide, shows the pan alone. Otherwise the edges
    // flank it: pan -30 at full width reads "L100", "L30" and "R40".
    if (! widthMode || getWidth() < 70)
    {
        g.drawText (panText (pan), textArea, juce::Justification::centred, false);
        return;
    }
    const auto [left, right] = stereoEdges (pan, width);
    g.drawText (panText (left), textArea.withTrimmedLeft (1), juce::Justification::centredLeft, false);
    g.drawText (panText (right), textArea.withTrimmedRight (1), juce::Justification::centredRight, false);
    g.drawText (panText (pan), textArea, juce::Justification::centred, false);
}
