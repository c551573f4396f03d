#include "ui/look/DialogUtil.h"

KeyboardMenuPoint keyboardMenuPoint;

namespace DialogUtil
{
juce::Component::SafePointer<juce::Component> anchorWindow;

namespace
{
constexpr float keyboardPointSlackPx = 2.0f;
} // namespace

juce::Point<int> anchorPoint()
{
    if (auto* window = anchorWindow.getComponent(); window != nullptr && window->isShowing() && window->getWidth() > 0 && window->getHeight() > 0)
        return window->getScreenBounds().getCentre();

    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    if (keyboardMenuPoint.active && mouse.getDistanceFrom (keyboardMenuPoint.mousePosition) <= keyboardPointSlackPx)
        return keyboardMenuPoint.point.roundToInt();

    return mouse.roundToInt();
}

std::unique_ptr<juce::AlertWindow> createAlertWindow (const juce::MessageBoxOptions& options)
{
    auto* associated = options.getAssociatedComponent();
    auto& lookAndFeel = associated != nullptr ? associated->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    return std::unique_ptr<juce::AlertWindow> (lookAndFeel.createAlertWindow (options.getTitle(),
                                                                              options.getMessage(),
                                                                              options.getButtonText (0),
                                                                              options.getButtonText (1),
                                                                              options.getButtonText (2),
                                                                              options.getIconType(),
                                                                              options.getNumButtons(),
                                                                              associated));
}

void showMessageBoxNearMouse (const juce::MessageBoxOptions& options,
                              std::function<void (int)> callback,
                              std::function<void (juce::AlertWindow&)> prepare)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto window = createAlertWindow (options);
    if (window == nullptr)
    {
        if (callback)
            callback (0);
        return;
    }

    if (prepare)
        prepare (*window);

    // Centred on the anchor, kept on the display that holds it.
    const auto anchor = anchorPoint();
    auto bounds = window->getBounds().withCentre (anchor);
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (anchor))
        bounds = bounds.constrainedWithin (display->userArea);
    window->setBounds (bounds);

    // An alert window puts itself on the desktop when it is made. The modal
    // manager owns it from here and posts the callback after it has closed,
    // once.
    auto onClosed = [cb = std::move (callback)] (int result)
    {
        if (cb)
            cb (result);
    };
    window.release()->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onClosed)), true);
}
} // namespace DialogUtil
