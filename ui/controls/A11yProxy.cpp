#include "ui/controls/A11yProxy.h"

namespace A11y
{
namespace
{
class ProxyHandler : public juce::AccessibilityHandler
{
public:
    ProxyHandler (Proxy& proxyToUse, juce::AccessibilityActions actions)
        : juce::AccessibilityHandler (proxyToUse, proxyToUse.getSpec().role, std::move (actions)), proxy (proxyToUse)
    {
    }

    // The framework's default (nothing while another visible modal component
    // blocks the proxy, else focusable, and focused when it holds the focus)
    // plus the item's state, which is reported even while blocked.
    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState();
        const auto& spec = proxy.getSpec();
        if (spec.isOn)
        {
            const bool on = spec.isOn();
            if (spec.reportsSelection)
            {
                state = state.withSelectable();
                if (on)
                    state = state.withSelected();
            }
            else
            {
                state = state.withCheckable();
                if (on)
                    state = state.withChecked();
            }
        }
        return state;
    }

private:
    Proxy& proxy;
};
} // namespace

Proxy::Proxy (const juce::String& title, const juce::String& description, ProxySpec specToUse) : spec (std::move (specToUse))
{
    setTitle (title);
    setDescription (description);
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

Proxy::~Proxy() = default;

bool Proxy::keyPressed (const juce::KeyPress& key)
{
    if (! spec.onPress || key.getModifiers().isAnyModifierKeyDown())
        return false;
    if (key.getKeyCode() != juce::KeyPress::spaceKey && key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    spec.onPress();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> Proxy::createAccessibilityHandler()
{
    // The actions call the callback the proxy holds when they run.
    juce::AccessibilityActions actions;
    if (spec.onPress)
    {
        actions.addAction (juce::AccessibilityActionType::press, [this]
                           { if (spec.onPress) spec.onPress(); });
        actions.addAction (juce::AccessibilityActionType::toggle, [this]
                           { if (spec.onPress) spec.onPress(); });
    }
    if (spec.onShowMenu)
        actions.addAction (juce::AccessibilityActionType::showMenu, [this]
                           { if (spec.onShowMenu) spec.onShowMenu(); });
    return std::make_unique<ProxyHandler> (*this, std::move (actions));
}
} // namespace A11y
