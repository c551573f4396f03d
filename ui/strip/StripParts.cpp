/*
 * Runs a draggable divider whose value lives elsewhere: the handle reads and writes it through
 * callbacks and keeps only the state of the current press. A press records the value to start
 * from, each drag step sets a value computed from it, and the release takes the bubble away. Arrow
 * keys take a separate path, stepping from the value read at that moment and speaking the result.
 * The preset box here only sets a key-handling flag in its constructor.
 */
#include "ui/strip/StripParts.h"

#include "platform/JuceCompat.h"

#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/LookVariables.h"
#include "ui/look/RotaryKnob.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The bubble: 20 px high, its top this far above the top of the handle when there is room. */
constexpr int bubbleHeight = 20, bubbleRise = 22;
constexpr juce::uint32 bubbleOutline = 0xffe0c040;
} // namespace

//==================================================================================================
PresetComboBox::PresetComboBox()
{
    // Up and Down belong to the window around a preset bar; Left and Right step only with Command.
    upDownPassThrough = true;
}

SplitHandle::SplitHandle (std::function<int()> getter, std::function<void (int)> setter, std::function<juce::String()> describe,
                          const juce::String& title, const juce::String& help, int defaultValueIn, int dragScaleIn, int keyStepIn)
    : getValue (std::move (getter)), setValue (std::move (setter)), describeValue (std::move (describe)), defaultValue (defaultValueIn),
      dragScale (dragScaleIn), keyStep (keyStepIn)
{
    setTitle (title.isNotEmpty() ? title : tr ("Insert and sends divider"));
    setDescription (help.isNotEmpty() ? help
                                      : tr ("Up and Down arrow keys move the line between INSERT and SENDS: more INSERT "
                                            "slots or more SENDS slots."));
    setHelpText (getDescription());
    setWantsKeyboardFocus (true);
}

SplitHandle::~SplitHandle()
{
    removeBubble();
}

void SplitHandle::mouseDown (const juce::MouseEvent& e)
{
    // Kept for the whole gesture, so that moving the mouse after an Option-click doesn't drag the
    // value off the default just set.
    optionPress = Mods::option (e.mods);
    if (optionPress)
    {
        if (setValue != nullptr)
            setValue (defaultValue);
        return;
    }
    startValue = getValue != nullptr ? getValue() : 0;
    refreshBubble();
}

void SplitHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (optionPress || setValue == nullptr)
        return;
    const auto dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    // Counts from the value at the press, not from the last one set, so a receiver that clamps
    // causes no drift. With a start of 140, a scale of 1 and a limit of 200, dragging 100 px down
    // asks for 240 and stays at 200; coming back to 30 px gives 170.
    setValue (startValue + dy * dragScale);
    // Comes after the set, so that the bubble's text callback and the handle's bounds are read
    // once the new value has been handed over.
    refreshBubble();
}

void SplitHandle::mouseUp (const juce::MouseEvent&)
{
    removeBubble();
}

bool SplitHandle::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    // Returning false leaves other keys, and arrows with a modifier, to the components above. A
    // plain Up or Down counts as handled even with no callbacks set.
    if ((code != juce::KeyPress::downKey && code != juce::KeyPress::upKey) || mods.isShiftDown() || mods.isCtrlDown()
        || mods.isAltDown() || mods.isCommandDown())
        return false;
    // Down changes the value in the same direction as a downward drag. With dragScale -1 and
    // keyStep 20, Down subtracts 20 and Up adds 20.
    if (getValue != nullptr && setValue != nullptr)
        setValue (getValue() + (code == juce::KeyPress::downKey ? 1 : -1) * dragScale * keyStep);
    if (describeValue != nullptr)
        A11y::announce (describeValue());
    return true;
}

void SplitHandle::focusGained (FocusChangeType)
{
    repaint();
}

void SplitHandle::focusLost (FocusChangeType)
{
    repaint();
}

void SplitHandle::paint (juce::Graphics& g)
{
    // Keyboard focus shows as the line lit across the handle.
    if (hasKeyboardFocus (false))
    {
        g.setColour (juce::Colour (accentBlue));
        g.fillRect (0, getHeight() / 2 - 1, getWidth(), 2);
    }
}

void SplitHandle::refreshBubble()
{
    auto* parent = getParentComponent();
    if (bubbleText == nullptr || parent == nullptr)
        return;
    if (bubble == nullptr)
    {
        bubble = std::make_unique<juce::Label>();
        bubble->setFont (juce::Font (11.0f, juce::Font::bold));
        bubble->setJustificationType (juce::Justification::centred);
        bubble->setColour (juce::Label::backgroundColourId, juce::Colour (sectionBg).withAlpha ((juce::uint8) 0xf2));
        bubble->setColour (juce::Label::textColourId, juce::Colour (textBright));
        bubble->setColour (juce::Label::outlineColourId, juce::Colour (bubbleOutline));
        bubble->setInterceptsMouseClicks (false, false);
        // The bubble is a child of the parent, because the handle would clip it to its own few
        // pixels.
        parent->addAndMakeVisible (*bubble);
    }
    const auto text = bubbleText();
    bubble->setText (text, juce::dontSendNotification);
    const auto parentW = parent->getWidth();
    const auto w = std::min ((int) std::ceil (textWidth (bubble->getFont(), text)) + 14, parentW - 4);
    auto x = getX() + getWidth() / 2 - w / 2;
    // The first case keeps std::clamp from getting an upper bound below its lower one. In a parent
    // 100 px wide, a bubble 75 px wide may start anywhere from 2 to 23.
    x = parentW - w < 5 ? 2 : std::clamp (x, 2, parentW - w - 2);
    // A handle at y 30 puts the bubble at 8 to 28, leaving a 2 px gap. With less than 22 px above
    // the handle, it goes 2 px below instead.
    const auto y = getY() >= bubbleRise ? getY() - bubbleRise : getBottom() + 2;
    bubble->setBounds (x, y, w, bubbleHeight);
    bubble->toFront (false);
}

void SplitHandle::removeBubble()
{
    if (bubble == nullptr)
        return;
    // Asks the bubble for its parent, since the handle may sit elsewhere by now, or the parent may
    // already have let go of its children.
    if (auto* parent = bubble->getParentComponent())
        parent->removeChildComponent (bubble.get());
    bubble.reset();
}
