/*
 * Picks a point on the screen, has a look-and-feel make an alert window, and shows it modally at
 * that point within one display's user area. The two public box functions differ only in the
 * Placement value they hand to one shared routine, which prepares, places, lifts and then launches
 * the window. Boxes and other components alike are fitted by placeNear, which asks userAreaFor for
 * the limits. The anchor, the keyboard point, the display source and the start-up count are plain
 * globals without locks, so they rely on the message thread.
 */
#include "ui/look/DialogUtil.h"

#include "ui/look/FocusGuard.h"
#include "ui/look/WindowFront.h"
#include "ui/look/WindowSettle.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <limits>

KeyboardMenuPoint keyboardMenuPoint;

namespace DialogUtil
{
namespace
{
// Kept in balance by StartupScreen's constructor and destructor; the type cannot be copied, so no
// copy can lower the count without having raised it.
int startupScreens = 0;
} // namespace

int startupScreensShowing() { return startupScreens; }

StartupScreen::StartupScreen() { ++startupScreens; }

StartupScreen::~StartupScreen() { --startupScreens; }

juce::Component::SafePointer<juce::Component> anchorWindow;
std::function<std::vector<DisplayArea>()> displayList;

namespace
{
// Compared as a straight-line distance, the limit included: a pointer 2 px to the right still
// counts as unmoved, one 2 px right and 1 px down (about 2.24) does not.
constexpr float keyboardPointSlackPx = 2.0f;
} // namespace

juce::Point<int> anchorPoint()
{
    // The weak reference turns null once the main window is deleted. A window that is hidden,
    // minimised or still without a size has no useful centre, so the choice falls through to the
    // pointer.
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
    // The look-and-feel returns a raw pointer, owned by the caller from here. Three texts are
    // passed whatever the number of buttons; an index past the last one gives an empty string, and
    // getNumButtons tells how many count.
    return std::unique_ptr<juce::AlertWindow> (lookAndFeel.createAlertWindow (options.getTitle(),
                                                                              options.getMessage(),
                                                                              options.getButtonText (0),
                                                                              options.getButtonText (1),
                                                                              options.getButtonText (2),
                                                                              options.getIconType(),
                                                                              options.getNumButtons(),
                                                                              associated));
}

void showNoticeNearMouse (bool warning, const juce::String& title, const juce::String& text, juce::Component* near)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (warning ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::InfoIcon)
                             .withTitle (title)
                             .withMessage (text)
                             .withButton (tr ("OK"))
                             .withAssociatedComponent (near);
    showMessageBoxNearMouse (options, nullptr);
}

namespace
{
enum class Placement
{
    // Goes through anchorPoint, so the mouse decides only when the main window is not showing and
    // no keyboard point applies.
    nearMouse,
    centred
};

// Passes over the main window and the keyboard point, unlike anchorPoint. With an empty user area,
// as when no display is known, the mouse position itself is the answer.
juce::Point<int> centreOfMouseScreen()
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    const auto area = userAreaFor (mouse);
    return area.isEmpty() ? mouse : area.getCentre();
}

void showMessageBox (const juce::MessageBoxOptions& options, std::function<void (int)> callback,
                     std::function<void (juce::AlertWindow&)> prepare, Placement placement)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto window = createAlertWindow (options);
    if (window == nullptr)
    {
        if (callback)
            callback (0);
        return;
    }

    // Has to run before placing: placeNear reads the window's size, so a size changed here is the
    // one that gets fitted.
    if (prepare)
        prepare (*window);

    // Worked out once and kept for the later re-centring, so a mouse that has moved to another
    // screen meanwhile does not pull the box after it.
    const auto point = placement == Placement::centred ? centreOfMouseScreen() : anchorPoint();
    placeNear (*window, point);

    // An alert window puts itself on the desktop when it is made. The modal
    // manager owns it from here and posts the callback after it has closed,
    // once.
    auto onClosed = [cb = std::move (callback)] (int result)
    {
        // Calling an empty std::function throws, and showNoticeNearMouse passes none.
        if (cb)
            cb (result);
    };
    // Over the program's windows that stay on top, which would otherwise cover it.
    WindowFront::liftOverOnTopWindows (*window);
    // The unique_ptr must let go first: the last argument of enterModalState has the window
    // deleted on dismissal, and a second owner would delete it again.
    auto* shown = window.release();
    shown->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onClosed)), true);
    // The box may be closed before this runs, hence the weak pointer. A centre at most 1 px off is
    // left alone.
    if (placement == Placement::centred)
        WindowSettle::afterWindowManager (*shown, [box = juce::Component::SafePointer<juce::Component> (shown), point]
                                          {
                                              if (box != nullptr && box->getBounds().getCentre().getDistanceFrom (point) > 1)
                                                  placeNear (*box, point); });
}
} // namespace

void showMessageBoxNearMouse (const juce::MessageBoxOptions& options,
                              std::function<void (int)> callback,
                              std::function<void (juce::AlertWindow&)> prepare)
{
    showMessageBox (options, std::move (callback), std::move (prepare), Placement::nearMouse);
}

void showMessageBoxCentred (const juce::MessageBoxOptions& options,
                            std::function<void (int)> callback,
                            std::function<void (juce::AlertWindow&)> prepare)
{
    showMessageBox (options, std::move (callback), std::move (prepare), Placement::centred);
}

namespace
{
std::vector<DisplayArea> currentDisplays()
{
    // An installed source that returns an empty list does not stand for "no screens": the
    // framework's list is read then too.
    if (displayList)
        if (auto list = displayList(); ! list.empty())
            return list;

    std::vector<DisplayArea> list;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        list.push_back ({ display.totalArea, display.userArea });
    return list;
}

constexpr int edgeMargin = 8;
} // namespace

juce::Rectangle<int> userAreaFor (juce::Point<int> point)
{
    const auto displays = currentDisplays();
    if (displays.empty())
        return {};

    for (const auto& display : displays)
        if (display.totalArea.contains (point))
            return display.userArea;

    // Between screens: the one whose centre is nearest (squared distances in 64 bits).
    const DisplayArea* nearest = nullptr;
    // Starting at the largest value lets the first display be taken at once, so nearest is set for
    // any list that passed the empty check. The strict comparison keeps the earlier display on a
    // tie.
    auto best = std::numeric_limits<long long>::max();
    for (const auto& display : displays)
    {
        const auto centre = display.totalArea.getCentre();
        const auto dx = (long long) centre.x - point.x, dy = (long long) centre.y - point.y;
        if (const auto d = dx * dx + dy * dy; d < best)
        {
            best = d;
            nearest = &display;
        }
    }
    return nearest->userArea;
}

void placeNear (juce::Component& component, juce::Point<int> point)
{
    const auto area = userAreaFor (point);
    const auto roomW = std::max (0, area.getWidth() - 2 * edgeMargin);
    const auto roomH = std::max (0, area.getHeight() - 2 * edgeMargin);
    const auto w = component.getWidth(), h = component.getHeight();

    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires. On an area from 0 to 1920, a 400 px box at x 1900 wants 1700, but roomW is 1904
    // and the limit 8 + 1504 = 1512, so it ends at 1912. A 2000 px box starts at 8 and is cut to
    // 1904 below.
    const auto x = std::clamp (point.x - w / 2, area.getX() + edgeMargin, area.getX() + edgeMargin + std::max (0, roomW - w));
    const auto y = std::clamp (point.y - h / 2, area.getY() + edgeMargin, area.getY() + edgeMargin + std::max (0, roomH - h));
    component.setBounds (x, y, std::min (w, roomW), std::min (h, roomH));
}

void placeNearMouseSoon (juce::Component& component)
{
    JUCE_ASSERT_MESSAGE_THREAD

    placeNear (component, anchorPoint());
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<juce::Component> (&component)]
                                     {
                                         if (auto* c = weak.getComponent())
                                             placeNear (*c, anchorPoint()); });
}

void focusTextField (juce::AlertWindow& window, const juce::String& fieldName)
{
    if (auto* field = window.getTextEditor (fieldName))
    {
        // Kept through the dialog window's focus-in, which may come later and hand the focus on.
        FocusGuard::grab (*field);
        field->selectAll();
    }
}
void focusDefaultButton (juce::AlertWindow& window)
{
    juce::TextButton* returnButton = nullptr;
    // Runs through all children without stopping at the match, so that the remaining buttons get
    // order 2. With Cancel and then an OK that answers Return, they get 2 and 1. Should two
    // buttons answer Return, the first wins; with none, the focus stays where it is.
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            const auto isDefault = returnButton == nullptr && button->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey));
            button->setExplicitFocusOrder (isDefault ? 1 : 2);
            if (isDefault)
                returnButton = button;
        }
    if (returnButton != nullptr)
        FocusGuard::grab (*returnButton);
}
} // namespace DialogUtil
