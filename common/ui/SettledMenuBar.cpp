#include "common/ui/SettledMenuBar.h"

#include "ui/look/WindowSettle.h"

void SettledMenuBar::install (juce::DocumentWindow& window, juce::MenuBarModel* model, int height)
{
    window.setMenuBar (model, height);
    if (model != nullptr)
        window.setMenuBarComponent (new SettledMenuBar (model));
}

int SettledMenuBar::itemAt (juce::Point<int> p) const
{
    // The framework lays the items out as child components of the bar, left to right.
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (getChildComponent (i)->getBounds().contains (p))
            return i;
    return -1;
}

void SettledMenuBar::mouseDown (const juce::MouseEvent& e)
{
    // With a menu of the bar open, the framework's own handling closes it or moves to another.
    if (juce::Component::getCurrentlyModalComponent() != nullptr)
    {
        juce::MenuBarComponent::mouseDown (e);
        return;
    }
    const int index = itemAt (e.getEventRelativeTo (this).getPosition());
    if (index < 0)
        return;
    WindowSettle::afterWindowManager (*this, [safe = juce::Component::SafePointer<SettledMenuBar> (this), index]
                                      {
                                          if (safe != nullptr && safe->isShowing())
                                              safe->showMenu (index); });
}
