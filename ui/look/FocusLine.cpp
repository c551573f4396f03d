#include "ui/look/FocusLine.h"

namespace
{
bool pressedRecently()
{
    const auto now = juce::Time::getCurrentTime();
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging() || (now - source.getLastMouseDownTime()).inMilliseconds() < ZantuLook::focusByMouseMs)
            return true;
    return false;
}

/** Notes, at every focus change, whether the keyboard or the mouse moved the focus. Deleted
    at the framework's shutdown with the desktop it listens to. */
class FocusWatcher : private juce::FocusChangeListener, private juce::DeletedAtShutdown
{
public:
    static FocusWatcher& get()
    {
        if (instance == nullptr)
            instance = new FocusWatcher();
        return *instance;
    }

    juce::Component::SafePointer<juce::Component> byKeyboard;

private:
    FocusWatcher() { juce::Desktop::getInstance().addFocusChangeListener (this); }
    ~FocusWatcher() override
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        instance = nullptr;
    }

    static inline FocusWatcher* instance = nullptr;

    void globalFocusChanged (juce::Component* focused) override
    {
        auto* before = byKeyboard.getComponent();
        byKeyboard = focused != nullptr && ! pressedRecently() ? focused : nullptr;
        // The control painted itself when it got the focus, before this was known.
        if (before != nullptr && before != focused)
            before->repaint();
        if (focused != nullptr)
            focused->repaint();
    }
};
} // namespace

bool ZantuLook::showsFocusLine (const juce::Component& c)
{
    return FocusWatcher::get().byKeyboard.getComponent() == &c && c.hasKeyboardFocus (false);
}

void ZantuLook::drawFocusLine (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour colour)
{
    const auto line = area.reduced (1.0f);
    if (line.isEmpty())
        return;
    g.setColour (colour);
    g.drawRoundedRectangle (line, std::max (cornerRadius - 1.0f, 0.0f), 1.5f);
}
