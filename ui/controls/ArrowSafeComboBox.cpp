#include "ui/controls/ArrowSafeComboBox.h"

#include "ui/controls/Mods.h"
#include "ui/look/WindowSettle.h"

/** The value behind the selected id: a plain value source, which also tells the box of each
    write as it happens (a listener of the value would hear of it only later, posted). */
class ArrowSafeComboBox::PickSource : public juce::Value::ValueSource
{
public:
    PickSource (ArrowSafeComboBox& owner, const juce::var& initial) : box (&owner), value (initial) {}

    juce::var getValue() const override { return value; }
    void setValue (const juce::var& newValue) override
    {
        // As a plain value source does: an equal value of the same type changes nothing and tells no one.
        if (newValue.equalsWithSameType (value))
            return;
        value = newValue;
        if (box != nullptr)
            box->selectionWritten ((int) value);
        sendChangeMessage (false);
    }

    /** Cleared as the box goes (a copy of its value may outlive it). */
    ArrowSafeComboBox* box;

private:
    juce::var value;
};

ArrowSafeComboBox::ArrowSafeComboBox (const juce::String& name) : juce::ComboBox (name)
{
    auto& selected = getSelectedIdAsValue();
    pickSource = new PickSource (*this, selected.getValue());
    selected.referTo (juce::Value (pickSource.get()));
}

ArrowSafeComboBox::~ArrowSafeComboBox() { pickSource->box = nullptr; }

void ArrowSafeComboBox::selectionWritten (int id)
{
    if (taking == Taking::none)
        return;
    if (taking == Taking::nextWrite)
        taking = Taking::none;
    if (onPick != nullptr)
        onPick (id);
}

void ArrowSafeComboBox::pickAsUser (int id, juce::NotificationType notification)
{
    const TakingPicks picking (*this, Taking::nextWrite);
    setSelectedId (id, notification);
}

void ArrowSafeComboBox::tellChanged()
{
    juce::Component::BailOutChecker checker (this);
    if (onChange != nullptr)
        onChange();
    if (checker.shouldBailOut())
        return;
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

bool ArrowSafeComboBox::wouldChangeTo (int id) const
{
    const int index = indexOfItemId (id);
    return (int) pickSource->getValue() != id
           || getText() != (index >= 0 ? getItemText (index) : juce::String());
}

void ArrowSafeComboBox::showTaken (int id, juce::NotificationType notification, const std::function<void()>& modelTakes)
{
    if (notification != juce::sendNotificationSync)
    {
        // Shown first, so that the set posts its notification; the model then finds it shown.
        setSelectedId (id, notification);
        modelTakes();
        return;
    }
    // The model first, as onChange reads it; the box has followed it by the time it is told.
    const bool changes = wouldChangeTo (id);
    juce::Component::SafePointer<ArrowSafeComboBox> self (this);
    modelTakes();
    if (self == nullptr)
        return;
    setSelectedId (id, juce::dontSendNotification);
    if (changes)
        tellChanged();
}

void ArrowSafeComboBox::showFrameworkPopup()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    const int modalBefore = modal.getNumModalComponents();
    juce::ComboBox::showPopup();
    if (onPick == nullptr || modal.getNumModalComponents() <= modalBefore)
        return;
    // The menu's window is the newest modal component. The manager tells the callbacks of a
    // modal component newest first, so this one takes the pick before the framework's own,
    // which then finds the id selected and the menu hidden and does nothing more.
    juce::Component::SafePointer<ArrowSafeComboBox> self (this);
    modal.attachCallback (modal.getModalComponent (0), juce::ModalCallbackFunction::create ([self] (int result)
                                                                                            {
        auto* box = self.getComponent();
        if (box == nullptr || result == 0)
            return;
        box->hidePopup();
        box->pickAsUser (result, juce::sendNotificationAsync); }));
}

void ArrowSafeComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Each step of the wheel is a pick; onChange hears of them later, posted.
    const TakingPicks picking (*this, Taking::everyWrite);
    juce::ComboBox::mouseWheelMove (e, wheel);
}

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
                self->showFrameworkPopup();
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

    // Up and Down step the selection (a pick, whose onChange comes later, posted); Return opens
    // the menu.
    const TakingPicks picking (*this, Taking::everyWrite);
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

    pickAsUser (ids[next], juce::sendNotificationSync);
    return true;
}
