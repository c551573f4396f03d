#include "ui/controls/GlassPopup.h"

#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"

namespace
{
// The most recently launched popup; program-wide because only one is open at a time.
juce::Component::SafePointer<GlassPopup> lastLaunched;

bool blurActive()
{
    return menuBackdropHook != nullptr && effectiveMenuStyle() != 0;
}
} // namespace

std::function<void (int, std::function<void()>)> GlassPopup::scheduleCall;

GlassPopup::GlassPopup (std::unique_ptr<juce::Component> contentIn) : content (std::move (contentIn))
{
    setOpaque (false);
    setWantsKeyboardFocus (true);
    content->setVisible (true);
    addAndMakeVisible (*content);
    setSize (content->getWidth() + 2 * frame, content->getHeight() + 2 * frame);
}

GlassPopup::~GlassPopup()
{
    content.reset();
}

std::unique_ptr<GlassPopup> GlassPopup::makeUnlaunched (std::unique_ptr<juce::Component> content)
{
    if (content == nullptr)
        return nullptr;
    return std::unique_ptr<GlassPopup> (new GlassPopup (std::move (content)));
}

GlassPopup* GlassPopup::current()
{
    return lastLaunched.getComponent();
}

juce::Rectangle<int> GlassPopup::userAreaFor (juce::Point<int> c)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* best = nullptr;
    for (const auto& d : displays.displays)
        if (d.totalArea.contains (c))
            return d.userArea;

    auto bestDistance = std::numeric_limits<int>::max();
    for (const auto& d : displays.displays)
    {
        const auto distance = d.totalArea.getCentre().getDistanceSquaredFrom (c);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = &d;
        }
    }
    if (best != nullptr)
        return best->userArea;
    if (const auto* main = displays.getPrimaryDisplay())
        return main->userArea;
    return { 0, 0, 1024, 768 };
}

juce::Rectangle<int> GlassPopup::placeBeside (juce::Point<int> size, juce::Rectangle<int> anchor,
                                              juce::Rectangle<int> area)
{
    const auto cx = anchor.getX() + anchor.getWidth() / 2;
    const auto x = juce::jlimit (area.getX(), std::max (area.getX(), area.getRight() - size.x), cx - size.x / 2);

    const auto y = anchor.getBottom() + size.y + 2 > area.getBottom() ? std::max (area.getY(), anchor.getY() - size.y - 2)
                                                                      : anchor.getBottom() + 2;
    return { x, y, size.x, std::min (size.y, area.getHeight()) };
}

void GlassPopup::launch (std::unique_ptr<juce::Component> content, juce::Rectangle<int> anchor)
{
    if (content == nullptr)
        return;

    if (auto* old = current(); old != nullptr && old->isShowing()
                               && juce::Component::getCurrentlyModalComponent() == old)
        old->exitModalState (0);

    auto* popup = new GlassPopup (std::move (content));
    lastLaunched = popup;
    popup->plainStyle = false;
    popup->highlight = 0.0f;

    const juce::Point<int> centre (anchor.getX() + anchor.getWidth() / 2, anchor.getY() + anchor.getHeight() / 2);
    popup->setBounds (placeBeside ({ popup->getWidth(), popup->getHeight() }, anchor, userAreaFor (centre)));

    popup->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    popup->setAlwaysOnTop (true);
    popup->setVisible (true);
    popup->toFront (true);
    popup->enterModalState (true, nullptr, true);

    if (blurActive())
    {
        const auto light = perceivedBrightness (juce::Colour (topbarBg)) > 0.5f;
        juce::Component::SafePointer<GlassPopup> weak (popup);
        // The window's backdrop may not be ready at once, so the hook is asked again twice.
        for (const auto delayMs : { 0, 60, 250 })
        {
            std::function<void()> call = [weak, light]
            {
                if (weak != nullptr && menuBackdropHook != nullptr)
                    menuBackdropHook (*weak, 3, light);
            };
            if (scheduleCall != nullptr)
                scheduleCall (delayMs, std::move (call));
            else
                juce::Timer::callAfterDelay (delayMs, std::move (call));
        }
    }
}

void GlassPopup::focusGained (FocusChangeType)
{
    // The window gets the focus when it comes to the front (and again when the window manager
    // hands it back): the popup itself wants it only for its keys, the field is where one types.
    if (focusTarget != nullptr && focusTarget->isShowing() && isParentOf (focusTarget.getComponent()))
        focusTarget->grabKeyboardFocus();
}

void GlassPopup::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto inset = bounds.reduced (0.5f);
    auto corner = 6.0f;

    if (plainStyle)
    {
        g.setColour (findColour (juce::PopupMenu::backgroundColourId));
        g.fillRoundedRectangle (bounds, corner);
        g.setColour (juce::Colour (buttonBorder));
        g.drawRoundedRectangle (inset, corner, 1.0f);
    }
    else if (! blurActive())
    {
        g.setColour (juce::Colour (topbarBg));
        g.fillRoundedRectangle (bounds, corner);
        g.setColour (juce::Colour (buttonBorder));
        g.drawRoundedRectangle (inset, corner, 1.0f);
    }
    else
    {
        // Glass over the blur the hook put behind the window: mode 1 frosted, mode 2 clear.
        const auto liquid = effectiveMenuStyle() == 2;
        const auto panel = juce::Colour (topbarBg);
        corner = liquid ? 14.0f : 10.0f;
        g.setColour (panel.withAlpha ((juce::uint8) (liquid ? 0x52 : 0xd6)));
        g.fillRoundedRectangle (bounds, corner);
        const auto rim = liquid ? (perceivedBrightness (panel) > 0.5f ? 178 : 76) : 0x24;
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) rim));
        g.drawRoundedRectangle (inset, corner, liquid ? 1.2f : 1.0f);
    }

    if (highlight > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, highlight) * 0.25f));
        g.drawRoundedRectangle (bounds.reduced (2.0f), std::max (corner - 2.0f, 0.0f), 1.0f);
    }
}

void GlassPopup::resized()
{
    if (content != nullptr)
        content->setBounds (frame, frame, std::max (0, getWidth() - 2 * frame), std::max (0, getHeight() - 2 * frame));
}

bool GlassPopup::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        if (isCurrentlyModal (false))
            exitModalState (0);
        return true;
    }
    return false;
}

void GlassPopup::inputAttemptWhenModal()
{
    // The framework calls this for a press in another of the program's windows and for every
    // configure event of a titled window it reads (taking it for a drag of the title bar). The
    // window manager answers the focus the popup takes with such events, late on a loaded
    // machine or after a pause in the input: only a press or a drag closes the popup.
    const bool buttonDown = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
                            || juce::ComponentPeer::getCurrentModifiersRealtime().isAnyMouseButtonDown();
    if (buttonDown && isCurrentlyModal (false))
        exitModalState (0);
}
