/*
 * Joins keyboard use to focus, context menus and application shortcuts. Shift+F10 is caught by a
 * listener on each focused top-level window and handed to trigger, which tries the control's own
 * menu action, then a synthetic right click, then direct mouse calls, and afterwards checks
 * whether anything opened. Separately, one KeyMonitor follows the focused component and passes its
 * keys to appKeyMonitor, which serves undo and the key handler in the main window. Work that could
 * disturb the current focus or key event is posted to the message queue, with safe pointers
 * because components may vanish meanwhile.
 */
#include "common/ui/KeyboardGlue.h"

#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/controls/WindowHost.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

juce::int64 lastSyntheticClickMs = 0;

namespace
{
bool wantsFocusAndIsAccessible (const juce::Component& c)
{
    return c.getWantsKeyboardFocus() && c.isAccessible();
}

/** True when nothing from `from` (included) up to `ancestor` (excluded) takes the focus itself. */
bool noFocusableBetween (juce::Component* from, const juce::Component* ancestor)
{
    for (auto* c = from; c != nullptr && c != ancestor; c = c->getParentComponent())
        if (wantsFocusAndIsAccessible (*c))
            return false;
    return true;
}

/** The component's rectangle on screen, cut by every ancestor's. */
juce::Rectangle<int> visibleScreenArea (juce::Component& c, juce::Rectangle<int> area)
{
    // The result is empty when a parent clips the area away completely, for example after
    // scrolling; trigger relies on that to see that there is nowhere to click.
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        area = area.getIntersection (p->getScreenBounds());
    return area;
}

// Walks through all parents, so nested viewports are each moved, the innermost first.
void scrollIntoView (juce::Component& target)
{
    for (auto* p = target.getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        if (auto* viewport = dynamic_cast<juce::Viewport*> (p))
        {
            auto* viewed = viewport->getViewedComponent();
            if (viewed == nullptr)
                continue;
            const auto inViewed = viewed->getLocalArea (&target, target.getLocalBounds());
            auto pos = viewport->getViewPosition();
            const auto viewW = viewport->getViewWidth(), viewH = viewport->getViewHeight();
            // With a view 100 wide at 0, a target from 120 to 150 gives min (120, 50) = 50, which
            // puts its right edge at the view's edge. A target from 120 to 300 gives min (120,
            // 200) = 120, so one too wide to fit shows its start. The vertical case works the same
            // way.
            if (inViewed.getX() < pos.x)
                pos.x = inViewed.getX();
            else if (inViewed.getRight() > pos.x + viewW)
                pos.x = std::min (inViewed.getX(), inViewed.getRight() - viewW);
            if (inViewed.getY() < pos.y)
                pos.y = inViewed.getY();
            else if (inViewed.getBottom() > pos.y + viewH)
                pos.y = std::min (inViewed.getY(), inViewed.getBottom() - viewH);
            viewport->setViewPosition (pos);
        }
    }
}

// Stores the point with the real pointer's position at that moment. trigger calls this before each
// way of opening a menu, because the menu may be built inside that very call.
void setMenuPoint (juce::Point<int> screenPoint)
{
    keyboardMenuPoint.point = screenPoint.toFloat();
    keyboardMenuPoint.mousePosition = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    keyboardMenuPoint.active = true;
}

void announceNoMenu()
{
    A11y::announce (tr ("No menu here"));
}

// Returns the list when the target is the list itself or a passive part inside it. A target that
// takes the focus as an accessible component, or has such a parent below the list, counts as a
// control of its own and gets null, so the menu is not opened for the selected row instead.
juce::ListBox* enclosingListBox (juce::Component& target)
{
    if (auto* list = dynamic_cast<juce::ListBox*> (&target))
        return list;
    auto* list = target.findParentComponentOfClass<juce::ListBox>();
    return list != nullptr && noFocusableBetween (&target, list) ? list : nullptr;
}

juce::int64 nowMs()
{
    return juce::Time::currentTimeMillis();
}

// Detects a menu by its effect: a further modal component or desktop window. Both counts must
// therefore be taken before the menu is triggered, and the check is delayed to give it time to
// appear.
void checkLater (juce::Component::SafePointer<juce::Component> target, int modalsBefore, int windowsBefore)
{
    juce::Timer::callAfterDelay (A11y::ContextMenuKey::checkDelayMs, [target, modalsBefore, windowsBefore]
                                 {
        const auto modals = juce::ModalComponentManager::getInstance()->getNumModalComponents();
        const auto windows = juce::Desktop::getInstance().getNumComponents();
        if (modals > modalsBefore || windows > windowsBefore)
            return; // a menu opened

        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // If the focus has moved elsewhere, the key did have an effect and nothing is announced.
        // The second case covers a target that was deleted and left nothing focused.
        if ((target != nullptr && focused == target.getComponent()) || (focused == nullptr && target == nullptr))
            announceNoMenu(); });
}
} // namespace

namespace A11y
{
WindowFocusForwarder::~WindowFocusForwarder()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

// Passes the focus on when the window itself, not something inside it, receives it.
void WindowFocusForwarder::globalFocusChanged (juce::Component* focused)
{
    auto* window = dynamic_cast<juce::ResizableWindow*> (focused);
    if (window == nullptr || ! window->isOnDesktop() || window->getContentComponent() == nullptr)
        return;

    juce::Component::SafePointer<juce::ResizableWindow> weak (window);
    juce::MessageManager::callAsync ([weak]
                                     {
        // By the time this runs the window may be gone or the focus may have moved on, and taking
        // it back would then disturb the user.
        if (weak == nullptr || juce::Component::getCurrentlyFocusedComponent() != weak.getComponent())
            return;
        if (auto* content = weak->getContentComponent(); content != nullptr && content->isShowing())
            content->grabKeyboardFocus(); });
}

ContextMenuKey::~ContextMenuKey()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    for (auto& w : windows)
    {
        if (w != nullptr)
        {
            w->removeKeyListener (this);
            // Removing the mark lets a later ContextMenuKey attach to the same window again.
            w->getProperties().remove ("zantuContextMenuKey");
        }
    }
}

void ContextMenuKey::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr)
        return;
    auto* top = focused->getTopLevelComponent();
    // The mark on the window limits it to one registration; without it, windows would gain an
    // entry on each focus change.
    if (top->getProperties().contains ("zantuContextMenuKey"))
        return;

    top->getProperties().set ("zantuContextMenuKey", true);
    top->addKeyListener (this);
    windows.add (top);
}

bool ContextMenuKey::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto& m = key.getModifiers();
    // Shift must be the only modifier, so other F10 combinations stay free for other handlers.
    if (key.getKeyCode() != juce::KeyPress::F10Key || ! Mods::shift (m) || Mods::control (m) || Mods::option (m)
        || Mods::command (m))
        return false;

    if (WindowHost::current().contextMenuKeyFilter())
        return false;

    // The target is fixed now, while the key is handled, but the menu opens from a later message,
    // after this key event has returned.
    juce::Component::SafePointer<juce::Component> target (juce::Component::getCurrentlyFocusedComponent());
    juce::MessageManager::callAsync ([target]
                                     { trigger (target); });
    return true;
}

// Finds a screen point where a click really lands on the target and not on something covering it
// or on a focusable child. Without such a point, trigger calls the target's mouse methods
// directly.
std::optional<juce::Point<int>> ContextMenuKey::pickClickPoint (juce::Component& target, juce::Rectangle<int> area)
{
    auto* top = target.getTopLevelComponent();
    // The centre is tried first, then a five by five grid. An area at 100, 50 of size 200 by 40
    // gives 200, 70 first and then 120, 54.
    std::vector<juce::Point<int>> candidates { { area.getX() + area.getWidth() / 2, area.getY() + area.getHeight() / 2 } };
    for (const auto fy : { 0.1, 0.3, 0.5, 0.7, 0.9 })
        for (const auto fx : { 0.1, 0.3, 0.5, 0.7, 0.9 })
            candidates.push_back ({ area.getX() + static_cast<int> (fx * area.getWidth()),
                                    area.getY() + static_cast<int> (fy * area.getHeight()) });

    bool clicksOnTarget = true, clicksOnChildren = true;
    target.getInterceptsMouseClicks (clicksOnTarget, clicksOnChildren);

    for (const auto& screenPoint : candidates)
    {
        auto* found = top->getComponentAt (top->getLocalPoint (nullptr, screenPoint));
        if (found == nullptr)
            continue;
        // A target that takes no clicks itself can never be the component found, so whatever lies
        // at the point is accepted for it.
        if (! clicksOnTarget || found == &target || (target.isParentOf (found) && noFocusableBetween (found, &target)))
            return screenPoint;
    }
    return std::nullopt;
}

// Opens the context menu for the target as if it had been right-clicked. A target deleted or
// hidden since the key press is ignored without an announcement.
void ContextMenuKey::trigger (juce::Component::SafePointer<juce::Component> targetRef)
{
    auto* target = targetRef.getComponent();
    if (target == nullptr || ! target->isShowing())
        return;

    const auto modalsBefore = juce::ModalComponentManager::getInstance()->getNumModalComponents();
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();

    // Controls that offer a menu action open it themselves.
    if (dynamic_cast<juce::ComboBox*> (target) == nullptr && dynamic_cast<juce::TreeView*> (target) == nullptr)
    {
        if (auto* handler = target->getAccessibilityHandler();
            handler != nullptr && handler->getActions().contains (juce::AccessibilityActionType::showMenu))
        {
            setMenuPoint (target->getScreenBounds().getCentre());
            handler->getActions().invoke (juce::AccessibilityActionType::showMenu);
            checkLater (targetRef, modalsBefore, windowsBefore);
            return;
        }
    }

    juce::Rectangle<int> area;
    auto* list = enclosingListBox (*target);
    if (list != nullptr && list->getNumSelectedRows() > 0)
    {
        // The menu belongs to the first selected row. It is scrolled in before measuring, since a
        // row outside the view would leave an empty area after clipping.
        const auto row = list->getSelectedRow (0);
        list->scrollToEnsureRowIsOnscreen (row);
        const auto rowOnScreen = list->localAreaToGlobal (list->getRowPosition (row, true));
        area = visibleScreenArea (*list, rowOnScreen.getIntersection (list->getScreenBounds()));
    }
    else
    {
        area = visibleScreenArea (*target, target->getScreenBounds());
        // Scrolls only when less than 8 pixels show in a direction, or less than the whole of a
        // smaller control. A control 20 wide with 5 visible scrolls; one 6 wide and fully visible
        // does not.
        if (area.getWidth() < std::min (target->getWidth(), 8) || area.getHeight() < std::min (target->getHeight(), 8))
        {
            scrollIntoView (*target);
            area = visibleScreenArea (*target, target->getScreenBounds());
        }
    }

    auto* top = target->getTopLevelComponent();
    auto* peer = top->getPeer();
    if (peer == nullptr || area.isEmpty())
    {
        announceNoMenu();
        return;
    }

    if (const auto point = pickClickPoint (*target, area))
    {
        setMenuPoint (*point);
        // The stamp is at least clickSpacingMs after the previous synthetic click, even when the
        // key is repeated quickly or the clock is set back, so it may lie ahead of the current
        // time.
        const auto t = std::max (lastSyntheticClickMs + clickSpacingMs, nowMs());
        lastSyntheticClickMs = t;

        auto* found = top->getComponentAt (top->getLocalPoint (nullptr, *point));
        // The click's handlers may delete the component, so the flag is restored through a safe
        // pointer. While the flag is off, the click leaves the keyboard focus where it is, which
        // checkLater depends on.
        juce::Component::SafePointer<juce::Component> foundRef (found);
        const auto grabbed = found != nullptr && found->getMouseClickGrabsKeyboardFocus();
        if (found != nullptr)
            found->setMouseClickGrabsKeyboardFocus (false);

        // Shift from the shortcut may still be held and would otherwise reach the handlers as part
        // of the click.
        const auto savedMods = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        // The peer expects positions relative to the top-level component, not to the screen.
        const auto local = top->getLocalPoint (nullptr, *point).toFloat();
        const auto mouse = top->getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        peer->handleMouseEvent (source, local, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t);
        peer->handleMouseEvent (source, local, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, t + 1);
        // After press and release, this third event puts the pointer back at its real place, so
        // hover states match the mouse again.
        peer->handleMouseEvent (source, mouse, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, t + 2);
        if (foundRef != nullptr)
            foundRef->setMouseClickGrabsKeyboardFocus (grabbed);
        juce::ModifierKeys::currentModifiers = savedMods;
    }
    else
    {
        // Delivers the click without any hit testing; the position is relative to the target,
        // since the event names it as receiver.
        const auto centre = area.getCentre();
        setMenuPoint (centre);
        const auto local = target->getLocalPoint (nullptr, centre).toFloat();
        const auto now = juce::Time::getCurrentTime();
        const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), local, right,
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, target, target, now, local, now, 1, false);
        target->mouseDown (e);
        // The press may already have opened a menu or deleted the target, so the release is sent
        // only if it still exists.
        if (targetRef != nullptr)
            target->mouseUp (e.withNewPosition (local));
    }

    checkLater (targetRef, modalsBefore, windowsBefore);
}
} // namespace A11y

namespace
{
/** Follows the keyboard focus and listens to keys on the focused component, ahead of its own handling. */
class KeyMonitor : public juce::FocusChangeListener, public juce::KeyListener
{
public:
    explicit KeyMonitor (AppKeyMonitorCallbacks cb) : callbacks (std::move (cb))
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
        // The focus may already be on a component, for which no change message will come.
        globalFocusChanged (juce::Component::getCurrentlyFocusedComponent());
    }

    ~KeyMonitor() override
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        if (attached != nullptr)
            attached->removeKeyListener (this);
    }

    void globalFocusChanged (juce::Component* focused) override
    {
        if (focused == attached.getComponent())
            return;
        // The safe pointer is null when the old component was deleted, and then there is no
        // listener to remove.
        if (attached != nullptr)
            attached->removeKeyListener (this);
        attached = focused;
        if (focused != nullptr)
            focused->addKeyListener (this);
    }

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override { return appKeyMonitor (key, origin); }

    AppKeyMonitorCallbacks callbacks;

private:
    juce::Component::SafePointer<juce::Component> attached;
};

std::unique_ptr<KeyMonitor> monitor;

bool isFunctionKey (int keyCode)
{
    for (const auto code : { juce::KeyPress::F1Key, juce::KeyPress::F2Key, juce::KeyPress::F3Key, juce::KeyPress::F4Key,
                             juce::KeyPress::F5Key, juce::KeyPress::F6Key, juce::KeyPress::F7Key, juce::KeyPress::F8Key,
                             juce::KeyPress::F9Key, juce::KeyPress::F10Key, juce::KeyPress::F11Key, juce::KeyPress::F12Key })
        if (keyCode == code)
            return true;
    return false;
}
} // namespace

void installAppKeyMonitor (AppKeyMonitorCallbacks callbacks)
{
    // The old monitor detaches before the new one attaches, so a key is not seen by two at once.
    monitor.reset();
    monitor = std::make_unique<KeyMonitor> (std::move (callbacks));
}

void removeAppKeyMonitor()
{
    monitor.reset();
}

// Decides about one key press: true consumes it, false lets the focused component handle it. Undo
// is tested before the general key handler, so that handler does not receive the undo keys in the
// main window.
bool appKeyMonitor (const juce::KeyPress& key, juce::Component* focused)
{
    if (monitor == nullptr)
        return false;
    const auto& cb = monitor->callbacks;
    const auto& m = key.getModifiers();
    auto* top = focused != nullptr ? focused->getTopLevelComponent() : nullptr;
    // Without an isMainWindow callback this is false, and then no key is handled here.
    const auto inMainWindow = top != nullptr && cb.isMainWindow != nullptr && cb.isMainWindow (*top);
    // The only text object of this system's windows is the framework's text editor.
    const auto editingText = dynamic_cast<juce::TextEditor*> (focused) != nullptr;

    const auto code = key.getKeyCode();
    const auto isZ = code == 'z' || code == 'Z';
    if (Mods::command (m) && ! Mods::control (m) && ! Mods::option (m) && isZ && inMainWindow)
    {
        if (editingText)
            return false; // text editing keeps its own undo
        if (cb.undoOrRedo != nullptr)
            cb.undoOrRedo (Mods::shift (m));
        // The key is consumed even when no undo callback is set.
        return true;
    }

    if (cb.keyHandler == nullptr || ! inMainWindow || editingText)
        return false;

    // The key as typed without modifiers: Ctrl turns the text character of a letter into a
    // control character, so printable key codes come first.
    const auto upper = [] (juce::juce_wchar ch)
    { return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch; };
    // Zero means that no usable key was found. Function key codes pass unchanged; code 97 ('a')
    // becomes 65 ('A'), and only a to z are raised. A code outside 32 to 126 falls back to the
    // typed character, and a key without a printable one is left to the focused component.
    int handlerKey = 0;
    if (isFunctionKey (code))
        handlerKey = code;
    else if (code >= 32 && code < 127)
        handlerKey = static_cast<int> (upper (static_cast<juce::juce_wchar> (code)));
    else if (const auto c = key.getTextCharacter(); c >= 32)
        handlerKey = static_cast<int> (upper (c));
    if (handlerKey == 0)
        return false;

    return cb.keyHandler (handlerKey, Mods::keyBits (m));
}
