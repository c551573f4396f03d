#pragma once

// The accessible face of a hand-painted item (a list row, a tile, a card). An
// A11y::Proxy is an invisible child laid over the item's rectangle: it carries
// the item's title and description, reports a role and an on or selected
// state, and turns the screen reader's press, toggle and menu actions (and
// Space or Return while it has focus) into calls of the owner's callbacks. The
// owner keeps painting and handling the mouse; clicks fall through the proxy.
// Owners whose items change rebuild their proxies. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace A11y
{
/** Configures one proxy; moved into it and never changed. */
struct ProxySpec
{
    juce::AccessibilityRole role = juce::AccessibilityRole::button;
    /** Whether the item is on (checked) or selected; empty: no such state. */
    std::function<bool()> isOn;
    /** What pressing (or toggling) the item does; empty: no press action. */
    std::function<void()> onPress;
    /** What asking for the item's menu does; empty: no menu action. */
    std::function<void()> onShowMenu;
    /** true: isOn is reported as selected; false: as checked. */
    bool reportsSelection = false;
};

class Proxy : public juce::Component
{
public:
    Proxy (const juce::String& title, const juce::String& description, ProxySpec spec);
    ~Proxy() override;

    /** Space or Return without a modifier presses the item when it has onPress. */
    bool keyPressed (const juce::KeyPress& key) override;

    const ProxySpec& getSpec() const noexcept { return spec; }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    ProxySpec spec;
};
} // namespace A11y
