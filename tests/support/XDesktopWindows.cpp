/*
 * Bridges JUCE components and the X-level calls of XDesktop by turning a component into its window
 * id and asking the X server about that. Positions and stacking are read from the server at the
 * moment of the call, because JUCE's own record can lag behind a window manager. Callers wait with
 * heldStill before placing a click with clickAtCentre, since a window still moving would be
 * missed.
 */
#include "tests/support/XDesktopWindows.h"

#include "tests/support/MessagePump.h"

#include <algorithm>

namespace xdesktop
{
unsigned long windowOf (const juce::Component& c)
{
    return (unsigned long) (juce::pointer_sized_uint) c.getWindowHandle();
}

bool isUp (const juce::Component& window, bool withManager)
{
    const auto xid = windowOf (window);
    // Under a manager, a window that is its own top-level ancestor has no frame yet, so it does
    // not count as up.
    return window.isShowing() && isViewable (xid) && (! withManager || topLevelOf (xid) != xid);
}

bool clickAtCentre (const juce::Component& c)
{
    const auto& window = *c.getTopLevelComponent();
    const auto origin = originOf (windowOf (window));
    const auto centre = juce::Point<int> (origin.x, origin.y) + window.getLocalArea (&c, c.getLocalBounds()).getCentre();
    // A component 20 high centred at y 110 gets the pointer at y 90 first, 10 above its top edge.
    return movePointer (centre.x, centre.y - c.getHeight()) && click (centre.x, centre.y);
}

bool heldStill (juce::Component& window)
{
    const auto xid = windowOf (window);
    const auto xOrigin = [xid]
    {
        const auto o = originOf (xid);
        return juce::Point<int> (o.x, o.y);
    };
    auto last = xOrigin();
    auto stillSince = juce::Time::getMillisecondCounter();
    // A change of origin restarts the half second; the unsigned difference stays right when the
    // millisecond counter wraps.
    if (! testkit::pumpUntil ([&]
                              {
                                  const auto now = juce::Time::getMillisecondCounter();
                                  if (const auto o = xOrigin(); o != last)
                                  {
                                      last = o;
                                      stillSince = now;
                                  }
                                  return now - stillSince >= 500; },
                              20000))
        return false;
    if (xOrigin() != window.getScreenPosition())
        announcePosition (xid);
    return testkit::pumpUntil ([&]
                               { return xOrigin() == window.getScreenPosition(); },
                               20000);
}

bool onTopOf (const juce::Component& upper, const juce::Component& lower, bool withManager)
{
    const auto order = withManager ? stackingOrder() : topLevelOrder();
    // The keys must match the list: stackingOrder holds the managed windows themselves,
    // topLevelOrder their ancestors under the root.
    const auto key = [withManager] (const juce::Component& c)
    { return withManager ? windowOf (c) : topLevelOf (windowOf (c)); };
    const auto u = std::find (order.begin(), order.end(), key (upper));
    const auto l = std::find (order.begin(), order.end(), key (lower));
    return u != order.end() && l != order.end() && u > l;
}
} // namespace xdesktop
