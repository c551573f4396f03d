#include "ui/controls/GlassPopup.h"

namespace
{
juce::Component::SafePointer<GlassPopup> openPopup;
}

GlassPopup::GlassPopup (std::unique_ptr<juce::Component> contentIn, float cornerRadiusIn)
    : content (std::move (contentIn)), cornerRadius (cornerRadiusIn > 0.0f ? cornerRadiusIn : 8.0f)
{
    setOpaque (false);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (*content);
    setSize (content->getWidth() + 2 * frame, content->getHeight() + 2 * frame);
}

GlassPopup::~GlassPopup()
{
    if (openPopup == this)
        openPopup = nullptr;
}

GlassPopup* GlassPopup::current()
{
    return openPopup.getComponent();
}

juce::Rectangle<int> GlassPopup::placeBeside (juce::Point<int> popupSize, juce::Rectangle<int> anchor,
                                              juce::Rectangle<int> displayArea)
{
    juce::Rectangle<int> r (popupSize.x, popupSize.y);
    r.setCentre (anchor.getCentreX(), 0);
    if (anchor.getBottom() + popupSize.y <= displayArea.getBottom())
        r.setY (anchor.getBottom());
    else
        r.setY (anchor.getY() - popupSize.y);

    return r.constrainedWithin (displayArea);
}

void GlassPopup::launch (std::unique_ptr<juce::Component> content, juce::Rectangle<int> anchorOnScreen, bool, float cornerRadius)
{
    if (content == nullptr)
        return;

    if (auto* old = current(); old != nullptr && old->isShowing() && old->isCurrentlyModal())
        old->exitModalState (0);

    auto* popup = new GlassPopup (std::move (content), cornerRadius);
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForPoint (anchorOnScreen.getCentre());
    const auto area = display != nullptr ? display->userArea : displays.getTotalBounds (true);
    popup->setBounds (placeBeside ({ popup->getWidth(), popup->getHeight() }, anchorOnScreen, area));

    popup->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    popup->setVisible (true);
    openPopup = popup;
    popup->enterModalState (true, nullptr, true);
    popup->grabKeyboardFocus();
}

void GlassPopup::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (findColour (juce::PopupMenu::backgroundColourId).withAlpha (1.0f));
    g.fillRoundedRectangle (bounds, cornerRadius);
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.18f));
    g.drawRoundedRectangle (bounds, cornerRadius, 1.0f);
}

void GlassPopup::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds().reduced (frame));
}

bool GlassPopup::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        exitModalState (0);
        return true;
    }
    return false;
}

void GlassPopup::inputAttemptWhenModal()
{
    exitModalState (0);
}
