#include "ui/controls/ArrowSafeComboBox.h"

#include "ui/controls/Mods.h"
#include "ui/look/WindowSettle.h"

void ArrowSafeComboBox::openFromOverride()
{
    if (openHook != nullptr && openHook())
        return;

    juce::Component::SafePointer<ArrowSafeComboBox> self (this);
    juce::MessageManager::callAsync ([self]
                                     {
        if (self != nullptr && self->isShowing() && ! self->isPopupActive())
            self->showPopupSettled(); });
}

void ArrowSafeComboBox::showPopupSettled()
{
    juce::Component::SafePointer<ArrowSafeComboBox> self (this);
    WindowSettle::afterWindowManager (
        *this, [self]
        {
            if (self == nullptr)
                return;
            if (self->isShowing())
                self->juce::ComboBox::showPopup();
            else
                self->hidePopup();
            self->repaint(); },
        WindowSettle::longestWaitMs, [self]
        {
            if (self != nullptr)
                self->hidePopup(); });
}

void ArrowSafeComboBox::mouseEnter (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseEnter (e);
    if (hoverHook != nullptr)
        hoverHook();
}

void ArrowSafeComboBox::mouseExit (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseExit (e);
    if (hoverHook != nullptr)
        hoverHook();
}

void ArrowSafeComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (Mods::command (e.mods) && ! Mods::popupClick (e) && commandPressHook != nullptr)
    {
        commandDragging = true;
        commandPressHook (e);
        return;
    }
    if (Mods::popupClick (e) && contextHook != nullptr && contextHook (e))
        return;

    if (openHook == nullptr)
    {
        juce::ComboBox::mouseDown (e);
        return;
    }
    if (enabledWithParents() && ! Mods::popupClick (e))
        openFromOverride();
}

void ArrowSafeComboBox::mouseDrag (const juce::MouseEvent& e)
{
    if (commandDragging)
    {
        if (commandDragHook != nullptr)
            commandDragHook (e);
        return;
    }
    juce::ComboBox::mouseDrag (e);
}

void ArrowSafeComboBox::mouseUp (const juce::MouseEvent& e)
{
    if (commandDragging)
    {
        commandDragging = false;
        if (commandReleaseHook != nullptr)
            commandReleaseHook();
        return;
    }
    juce::ComboBox::mouseUp (e);
}

bool ArrowSafeComboBox::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if ((code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey) && openHook != nullptr && enabledWithParents())
    {
        openFromOverride();
        return true;
    }

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        if (! Mods::command (key.getModifiers()) && ! leftRightAlwaysStep)
            return false; // left for the window around the box
        stepSelection (code == juce::KeyPress::rightKey ? 1 : -1);
        return true;
    }

    if (upDownPassThrough && (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey))
        return false;

    return juce::ComboBox::keyPressed (key);
}

void ArrowSafeComboBox::showPopup()
{
    if (openHook != nullptr && openHook())
        return;
    showPopupSettled();
}

bool ArrowSafeComboBox::enabledWithParents() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;
    return true;
}

bool ArrowSafeComboBox::stepSelection (int direction)
{
    juce::Array<int> ids;
    for (int i = 0; i < getNumItems(); ++i)
        if (const auto id = getItemId (i); id != 0)
            ids.add (id);

    const auto current = ids.indexOf (getSelectedId());
    const auto next = current + direction;
    if (current < 0 || next < 0 || next >= ids.size())
        return false;

    setSelectedId (ids[next], juce::sendNotificationSync);
    return true;
}
