// The strip's mouse overrides, which go to its presses (StripPresses.cpp), and what a press
// reaches on the strip: the preset mode, the wheel over the insert and send rows, the strip
// under a screen point, the strip joining or leaving the selection and the section menus.
// Message thread.

#include "platform/A11y.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

#include "mixer/MixerModel.h"
#include "ui/strip/StripHost.h"

#include <cmath>

// Hands presses, drags, releases and double-clicks to the strip's presses object and handles here
// what the strip does for itself. A wheel event is classed once per gesture as sideways or
// vertical, then goes to the parent or to the viewport under the pointer. A selection change goes
// to the mixer's selection if there is a mixer, while showSelected brings the strip's own flag,
// paint, announcement and host into line. Element menus open asynchronously, so their result comes
// back through a weak pointer.
void ChannelStrip::mouseDown (const juce::MouseEvent& e)
{
    presses.mouseDown (e);
}

void ChannelStrip::mouseDrag (const juce::MouseEvent& e)
{
    presses.mouseDrag (e);
}

void ChannelStrip::mouseUp (const juce::MouseEvent& e)
{
    presses.mouseUp (e);
}

void ChannelStrip::mouseDoubleClick (const juce::MouseEvent& e)
{
    presses.mouseDoubleClick (e);
}

void ChannelStrip::enterPresetMode()
{
    if (StripView::presetModeStrip == this)
        return;
    // Read before the pointer is overwritten: one shared pointer says which strip is in preset
    // mode, and both the old and the new one need a repaint.
    auto* previous = StripView::presetModeStrip.getComponent();
    StripView::presetModeStrip = this;
    if (previous != nullptr)
        previous->repaint();
    repaint();
    A11y::announce (channel().identity().name + tr (": preset mode, left and right change the preset"));
}

namespace
{
/** Wheel gestures: a pause this long starts a new one, classified by its first event. */
constexpr double wheelGesturePauseMs = 150.0;
// Shared by all strips, so a gesture keeps its class while scrolling brings another strip under
// the pointer. The far negative start makes the first event open a new gesture.
double lastWheelMs = -1.0e9;
bool horizontalWheelGesture = false;
} // namespace

void ChannelStrip::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Set while an event is being passed on. A viewport that can't use the wheel sends the event
    // up its parents and so back here; the flag then passes it to the strip's parent instead of
    // into the viewport again.
    if (wheelForwarding)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    const double now = juce::Time::getMillisecondCounterHiRes();
    // Deltas of 0.3 across and 0.1 down make the gesture sideways, and an event 20 ms later with
    // 0.1 and 0.3 leaves it so. Equal deltas count as vertical.
    if (now - lastWheelMs > wheelGesturePauseMs)
        horizontalWheelGesture = std::abs (wheel.deltaX) > std::abs (wheel.deltaY);
    lastWheelMs = now;
    // A sideways gesture scrolls the mixer for all its events, even ones that turn vertical.
    if (horizontalWheelGesture)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    const auto p = e.getPosition();
    juce::Viewport* view = bands.insertArea.contains (p) ? &insertsSection.insertViewport : bands.sendsArea.contains (p) ? &sends.sendViewport
                                                                                                                         : nullptr;
    const bool before = std::exchange (wheelForwarding, true);
    if (view != nullptr)
        view->mouseWheelMove (e.getEventRelativeTo (view), wheel);
    else
        juce::Component::mouseWheelMove (e, wheel);
    wheelForwarding = before;
}

ChannelStrip* ChannelStrip::stripUnderMouse (juce::Point<int> screenPos) const
{
    // The null source means screen coordinates. The strip skips itself, so a point over it alone
    // gives null.
    for (auto* s : place.stripsInRow())
        if (s != this && s->isShowing() && s->contains (s->getLocalPoint (nullptr, screenPos)))
            return s;
    return nullptr;
}

void ChannelStrip::setSelected (bool shouldBeSelected)
{
    auto* mixer = place.mixer;
    if (mixer == nullptr)
    {
        showSelected (shouldBeSelected);
        return;
    }
    if (shouldBeSelected)
        mixer->selection().add (channelHolder);
    else
        mixer->selection().remove (channel());
}

void ChannelStrip::showSelected (bool shouldBeSelected)
{
    // An unchanged state ends here, so setting it again neither repeats the announcement nor
    // notifies the host.
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    StripPaint::styleLatencyReadout (latencyLabel, selected);
    repaint();
    if (selected)
    {
        const bool alone = place.mixer == nullptr || place.mixer->selection().size() == 1;
        if (alone && place.stripCount > 0)
            A11y::announce (channel().identity().name + tr (", channel ") + juce::String (place.stripNumber) + tr (" of ") + juce::String (place.stripCount) + tr (", selected"));
    }
    StripHost::current().onSelectionChanged();
}

juce::PopupMenu ChannelStrip::buildElementMenu (int section) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (StripView::sectionDisplayName (section));
    StripView::addSectionItems (menu, section, 50);
    StripSelection::addChannelMenuItems (menu);
    return menu;
}

void ChannelStrip::showElementMenu (int section)
{
    const auto target = StripView::elementMenuPoint();
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    juce::PopupMenu::Options options;
    options = options.withTargetScreenArea ({ target.x, target.y, 1, 1 }).withStandardItemHeight (30);
    // The call returns before a choice is made and the strip may be deleted meanwhile; the pointer
    // then reads null and the choice is dropped. A result of 0 is a menu closed without a choice.
    const auto self = weakSelf;
    buildElementMenu (section).showMenuAsync (options,
                                              [self, section] (int result)
                                              {
                                                  auto* s = self.getComponent();
                                                  if (result <= 0 || s == nullptr)
                                                      return;
                                                  // Channel commands get the result first, and one
                                                  // they don't take is read as a view command. The 50
                                                  // has to equal the one buildElementMenu passes to
                                                  // addSectionItems.
                                                  if (! StripSelection::performChannelCommand (*s, result))
                                                      StripView::performViewCommand (result, section, 50);
                                              });
}
