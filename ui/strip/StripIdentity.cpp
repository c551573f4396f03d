// The strip's identity (StripIdentity): the accessibility proxies and the
// strip's accessibility handler (a group that opens the strip menu, selectable
// always, focusable unless a foreign modal dialog blocks it), the icon and the
// name that follows it, the channel's renaming and the stack toggle's title,
// the band the colour call-out and the keyboard's strip menu point at, and the
// learn names and paths of the strip's controls. Message thread.

#include "ui/strip/StripIdentity.h"

#include "ui/look/ChannelIcons.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"

namespace
{
class StripAccessibility : public juce::AccessibilityHandler
{
public:
    explicit StripAccessibility (ChannelStrip& s)
        : juce::AccessibilityHandler (s, juce::AccessibilityRole::group, actionsFor (s)), strip (s)
    {
    }

    juce::String getTitle() const override { return strip.getTitle(); }
    juce::String getDescription() const override { return strip.getDescription(); }
    juce::String getHelp() const override { return strip.getHelpText(); }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibleState().withSelectable();
        if (strip.selected)
            state = state.withSelected();
        if (StripIdentity::blockedByModal (strip))
            return state;
        state = state.withFocusable();
        if (hasFocus (false))
            state = state.withFocused();
        return state;
    }

private:
    static juce::AccessibilityActions actionsFor (ChannelStrip& s)
    {
        juce::Component::SafePointer<ChannelStrip> weak (&s);
        return juce::AccessibilityActions().addAction (juce::AccessibilityActionType::showMenu, [weak]
                                                       {
                                                           if (auto* strip = weak.getComponent())
                                                               strip->stripMenu.showStripMenu (strip->identity.colourCallOutArea()); });
    }

    ChannelStrip& strip;
};
} // namespace

bool StripIdentity::blockedByModal (const juce::Component& strip)
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    if (modal == nullptr || ! modal->isShowing())
        return false;
    return ! modal->isParentOf (&strip) && ! modal->canModalEventBeSentToComponent (&strip);
}

std::unique_ptr<juce::AccessibilityHandler> StripIdentity::createAccessibilityHandler()
{
    return std::make_unique<StripAccessibility> (strip);
}

void StripIdentity::setChannelName (const juce::String& newName)
{
    strip.channel().editIdentity ([&newName] (ChannelModel::Identity& id)
                                  { id.name = newName; });
    refreshAccessibleTitles();
    strip.repaint();
}

void StripIdentity::stackToggleTitle (const juce::String& description)
{
    strip.place.stackDescription = description;
    if (strip.getDescription() != description)
        strip.setDescription (description);
    if (stackProxy == nullptr)
        return;
    stackProxy->setTitle (strip.channel().links().stackHead ? strip.channel().identity().name + tr (" stack") + (strip.channel().links().stackCollapsed ? tr (", collapsed") : tr (", expanded")) : juce::String());
    stackProxy->setDescription (description);
    stackProxy->setVisible (strip.channel().links().stackHead);
}

juce::Rectangle<int> StripIdentity::colourCallOutArea() const
{
    const auto screen = strip.getScreenBounds();
    return screen.withTop (screen.getBottom() - std::min (screen.getHeight(), 24));
}

void StripIdentity::setIcon (ChannelStrip* strip, int id)
{
    if (strip != nullptr)
        strip->identity.setIcon (id);
}

void StripIdentity::setIcon (int id)
{
    const auto newId = id >= 1 && id <= numChannelIcons ? id : 0;
    // A name the user has not chosen (the default one, or the current icon's name) follows the
    // icon; without an icon it is the default name again.
    const auto d = ChannelStrip::defaultName (strip.channel().identity().type, strip.channel().identity().index);
    const bool automatic = strip.channel().identity().name == d || (strip.iconId() > 0 && strip.channel().identity().name == channelIconName (strip.iconId()));
    strip.channel().setIdentityField (&ChannelModel::Identity::icon, newId);
    if (automatic)
    {
        const auto followed = newId > 0 ? channelIconName (newId) : d;
        if (followed != strip.channel().identity().name)
        {
            strip.channel().editIdentity ([&followed] (ChannelModel::Identity& id)
                                          { id.name = followed; });
            refreshAccessibleTitles();
            strip.repaint (strip.bands.nameArea);
        }
    }
    strip.repaint (strip.iconArea);
}

void StripIdentity::buildProxies()
{
    {
        A11y::ProxySpec spec;
        const juce::Component::SafePointer<ChannelStrip> self (&strip);
        spec.onPress = [self]
        { postToStrip (self, [] (ChannelStrip& s)
                       { s.editors.showNameEditor(); }); };
        spec.onShowMenu = [self]
        { postToStrip (self, [] (ChannelStrip& s)
                       { s.stripMenu.showStripMenu ({}); }); };
        nameProxy = std::make_unique<A11y::Proxy> (tr ("Channel name"), tr ("Press to rename this channel."), std::move (spec));
        strip.addAndMakeVisible (*nameProxy);
    }
    makeActionProxy (
        iconProxy, [] (ChannelStrip& s)
        { s.editors.showIconPicker(); },
        [] (ChannelStrip& s)
        { s.areaMenus.showIconMenu(); });
    makeActionProxy (
        groupProxy, [] (ChannelStrip& s)
        { s.groups.showGroupMenu(); },
        [] (ChannelStrip& s)
        { s.groups.showGroupMenu(); });
    makeActionProxy (
        peakProxy, [] (ChannelStrip& s)
        { s.faderSection.resetPeakHold(); },
        nullptr);
    makeActionProxy (
        monoProxy, [] (ChannelStrip& s)
        { s.routingMenus.toggleInputStereo(); },
        nullptr);
    makeActionProxy (
        stackProxy,
        [] (ChannelStrip& s)
        {
            if (s.hooks.onToggleStackCollapsed != nullptr)
                s.hooks.onToggleStackCollapsed();
        },
        nullptr);
    stackProxy->setVisible (false);
    for (int k = 0; k < 7; ++k)
        makeActionProxy (
            sectionProxies[(size_t) k], [k] (ChannelStrip& s)
            { s.areaMenus.showSectionMenu (k); },
            [k] (ChannelStrip& s)
            { s.areaMenus.showSectionMenu (k); });
    for (auto* p : { nameProxy.get(), iconProxy.get(), monoProxy.get(), groupProxy.get(), stackProxy.get() })
        p->addKeyListener (&strip.stripMenu);
    for (auto* p : { nameProxy.get(), iconProxy.get(), monoProxy.get(), groupProxy.get(), stackProxy.get() })
    {
        p->setWantsKeyboardFocus (true);
        p->setMouseClickGrabsKeyboardFocus (false);
    }
    for (auto& p : sectionProxies)
    {
        p->setWantsKeyboardFocus (true);
        p->setMouseClickGrabsKeyboardFocus (false);
    }
}

A11y::Proxy* StripIdentity::makeActionProxy (std::unique_ptr<A11y::Proxy>& holder, std::function<void (ChannelStrip&)> press,
                                             std::function<void (ChannelStrip&)> menu)
{
    A11y::ProxySpec spec;
    const juce::Component::SafePointer<ChannelStrip> self (&strip);
    if (press != nullptr)
        spec.onPress = [self, press]
        { postToStrip (self, press); };
    if (menu != nullptr)
        spec.onShowMenu = [self, menu]
        { postToStrip (self, menu); };
    holder = std::make_unique<A11y::Proxy> (juce::String(), juce::String(), std::move (spec));
    strip.addAndMakeVisible (*holder);
    return holder.get();
}

void StripIdentity::registerLearnable (juce::Component& control, const juce::String& learnName)
{
    const bool known = strip.learnMenus.targets.count (&control) != 0;
    strip.learnMenus.targets[&control] = learnName;
    if (! known)
        control.addMouseListener (&strip.learnMenus, true);
}

juce::String StripIdentity::learnNameOf (juce::Component& control) const
{
    const auto it = strip.learnMenus.targets.find (&control);
    return it == strip.learnMenus.targets.end() ? juce::String() : it->second;
}

juce::String StripIdentity::channelKey() const
{
    return juce::String (strip.channel().identity().type) + ":" + juce::String (strip.channel().identity().index);
}

juce::String StripIdentity::learnPath (const juce::String& controlName) const
{
    return channelKey() + "/" + controlName;
}
