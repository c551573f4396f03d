#include "mainwindow/FallbackTooltipWindow.h"

#include "ui/look/text/Translation.h"
#include "ui/meters/ShownOnScreen.h"

#include <algorithm>

namespace EffectUi
{
namespace
{
/** How old the shared answer about a window being minimised may be (two of the base window's polls). */
constexpr juce::uint32 windowAnswerAgeMs = 250;
} // namespace

juce::String FallbackTooltipWindow::getTipFor (juce::Component& component)
{
    // An empty tip makes the base window hide the one shown. Asked about eight times a second
    // while the pointer rests anywhere in a window: where the pointer is costs a round trip to
    // the window system, so it is asked only when there is a tip to give.
    auto tip = hintFor (component);
    if (tip.isEmpty() || ! pointerOver (component, pointerPosition()))
    {
        tipOwner = nullptr;
        return {};
    }
    // A menu or a window opened since the pointer came here takes the tip away until it closes.
    const auto windows = openWindows();
    const auto remember = [this, &windows]
    {
        windowsAtOwner.assign (windows.begin(), windows.end());
    };
    if (tipOwner.getComponent() != &component)
    {
        tipOwner = &component;
        remember();
        return tip;
    }
    for (auto* w : windows)
        if (std::none_of (windowsAtOwner.begin(), windowsAtOwner.end(), [w] (const auto& seen)
                          { return seen.getComponent() == w; }))
            return {};
    // Those that closed meanwhile are forgotten, so that one opened again counts as new.
    remember();
    return tip;
}

std::vector<juce::Component*> FallbackTooltipWindow::openWindows() const
{
    std::vector<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c != this && c->isVisible())
            if (auto* peer = c->getPeer(); peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowIgnoresMouseClicks) == 0)
                windows.push_back (c);
    return windows;
}

bool FallbackTooltipWindow::pointerOver (juce::Component& component, juce::Point<int> screenPosition) const
{
    // Asked about eight times a second while the pointer rests on a control: whether its window
    // is minimised comes from the answer shared with the meter views, not a round trip each time.
    if (! ShownOnScreen::isShowing (component, windowAnswerAgeMs) || component.isCurrentlyBlockedByAnotherModalComponent())
        return false;
    if (! component.getScreenBounds().contains (screenPosition))
        return false;
    auto* front = juce::Desktop::getInstance().findComponentAt (screenPosition);
    if (front == nullptr || front == this || isParentOf (front))
        return front != nullptr;
    return front == &component || component.isParentOf (front);
}

juce::String FallbackTooltipWindow::hintFor (juce::Component& component)
{
    // The control's own tooltip wins whenever it has one.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
    {
        const auto own = client->getTooltip();
        if (own.isNotEmpty())
            return own;
    }

    if (auto* button = dynamic_cast<juce::Button*> (&component))
    {
        auto name = button->getTitle();
        if (name.isEmpty())
            name = button->getButtonText();
        if (name.isEmpty())
            return {};
        auto tip = name + (button->getClickingTogglesState() ? tr (": click to switch it on or off.") : tr (": click."));
        if (button->getDescription().isNotEmpty())
            tip << " " << button->getDescription();
        return tip;
    }
    if (auto* slider = dynamic_cast<juce::Slider*> (&component))
    {
        if (slider->getTitle().isEmpty())
            return {};
        return slider->getTitle() + tr (": drag or scroll to change it (Cmd / Ctrl = fine steps, double-click = default).");
    }
    if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
    {
        auto name = box->getTitle();
        if (name.isEmpty())
            name = box->getTextWhenNothingSelected();
        if (name.isEmpty())
            return {};
        return name + tr (": click to choose.");
    }
    return {};
}
} // namespace EffectUi
