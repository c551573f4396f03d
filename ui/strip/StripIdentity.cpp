// The strip's identity (StripIdentity): the accessibility proxies and the
// strip's accessibility handler (a group that opens the strip menu, selectable
// always, focusable unless a foreign modal dialog blocks it), the icon and the
// name that follows it, the channel's renaming and the stack toggle's title,
// the band the colour call-out and the keyboard's strip menu point at, and the
// learn names and paths of the strip's controls. Message thread.

#include "ui/strip/StripIdentity.h"

#include "mixer/Channel.h"
#include "mixer/ChannelIconChoice.h"
#include "ui/look/ChannelIcons.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripHooks.h"
#include "ui/strip/StripInternals.h"
#include "ui/strip/StripLearnMenus.h"
#include "ui/strip/sections/FaderSection.h"

namespace
{
// The strip as one accessible group. Title, description, help, selection and focusability are read
// from the component and the host at each query, so the handler keeps no copy that could go stale
// when the strip is renamed or selected.
class StripAccessibility : public juce::AccessibilityHandler
{
public:
    StripAccessibility (StripIdentity& identity, StripIdentity::Host& host)
        : juce::AccessibilityHandler (host.stripComponent(), juce::AccessibilityRole::group, actionsFor (identity, host)),
          view (host.stripComponent()), host (host)
    {
    }

    juce::String getTitle() const override { return view.getTitle(); }
    juce::String getDescription() const override { return view.getDescription(); }
    juce::String getHelp() const override { return view.getHelpText(); }

    // Selection is added before the modal check and focus after it. A selected strip behind a
    // foreign dialog therefore still reports selectable and selected, but neither focusable nor
    // focused.
    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibleState().withSelectable();
        if (host.isSelected())
            state = state.withSelected();
        if (StripIdentity::blockedByModal (view))
            return state;
        state = state.withFocusable();
        // The false counts focus on the strip itself only, not on a child such as one of the
        // proxies.
        if (hasFocus (false))
            state = state.withFocused();
        return state;
    }

private:
    // Static, and given its objects as arguments, because it runs while the base class is being
    // constructed, before view and host are set.
    static juce::AccessibilityActions actionsFor (StripIdentity& identity, StripIdentity::Host& host)
    {
        // The identity and the host are the strip's: they exist while it does.
        juce::Component::SafePointer<juce::Component> weak (&host.stripComponent());
        return juce::AccessibilityActions().addAction (juce::AccessibilityActionType::showMenu, [weak, &identity, &host]
                                                       {
                                                           // The area is worked out when the action fires, so
                                                           // the menu follows a strip that has moved or been
                                                           // resized since.
                                                           if (weak != nullptr)
                                                               host.showStripMenu (identity.colourCallOutArea()); });
    }

    juce::Component& view;
    StripIdentity::Host& host;
};
} // namespace

// Only the topmost modal component is looked at, and a hidden one blocks nothing. A dialog that
// contains the strip, or that lets events through to it, does not count as foreign.
bool StripIdentity::blockedByModal (const juce::Component& strip)
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    if (modal == nullptr || ! modal->isShowing())
        return false;
    return ! modal->isParentOf (&strip) && ! modal->canModalEventBeSentToComponent (&strip);
}

std::unique_ptr<juce::AccessibilityHandler> StripIdentity::createAccessibilityHandler()
{
    return std::make_unique<StripAccessibility> (*this, host);
}

// The channel is edited first, because the titles renewed next carry its name.
void StripIdentity::setChannelName (const juce::String& newName)
{
    channel.editIdentity ([&newName] (ChannelModel::Identity& id)
                          { id.name = newName; });
    refreshAccessibleTitles();
    host.stripComponent().repaint();
}

void StripIdentity::stackToggleTitle (const juce::String& description)
{
    auto& view = host.stripComponent();
    // The host keeps the description even when the proxies have not been built yet and the method
    // returns early below.
    host.keepStackDescription (description);
    if (view.getDescription() != description)
        view.setDescription (description);
    if (stackProxy == nullptr)
        return;
    const auto& links = channel.links();
    // The head of a collapsed stack named Drums reads "Drums stack, collapsed" in untranslated
    // text. A channel that heads no stack gets an empty title, and its proxy is hidden below.
    stackProxy->setTitle (links.stackHead ? channel.identity().name + tr (" stack") + (links.stackCollapsed ? tr (", collapsed") : tr (", expanded")) : juce::String());
    stackProxy->setDescription (description);
    stackProxy->setVisible (links.stackHead);
}

juce::Rectangle<int> StripIdentity::colourCallOutArea() const
{
    const auto screen = host.stripComponent().getScreenBounds();
    // withTop keeps the bottom edge. A strip from y 100 to 700 gives the band 676 to 700, and one
    // only 20 px high gives its whole area.
    return screen.withTop (screen.getBottom() - std::min (screen.getHeight(), 24));
}

void StripIdentity::setIcon (ChannelStrip* strip, int id)
{
    if (strip != nullptr)
        StripInternals::of (*strip).identity.setIcon (id);
}

// Titles and the painted name are renewed only when the choice reports a change, while the icon is
// repainted on every call.
void StripIdentity::setIcon (int id)
{
    // The channel takes the icon and the name that follows it; the strip shows them.
    if (ChannelIconChoice::set (channel, id, numChannelIcons, channelIconName))
    {
        refreshAccessibleTitles();
        host.repaintName();
    }
    host.repaintIcon();
}

// Always defers, even when called on the message thread, so fn starts only after the proxy's
// callback has returned. If the strip is deleted in between, fn is dropped without running.
void StripIdentity::postWhileStripExists (std::function<void()> fn)
{
    // The strip owns this identity and its host: while the strip exists, so do they.
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<juce::Component> (&host.stripComponent()), fn = std::move (fn)]
                                     {
                                         if (weak != nullptr)
                                             fn(); });
}

// Every proxy has to be made before the loops at the end, which dereference them.
void StripIdentity::buildProxies()
{
    auto& view = host.stripComponent();
    {
        A11y::ProxySpec spec;
        spec.onPress = [this]
        { postWhileStripExists ([this]
                                { host.showNameEditor(); }); };
        spec.onShowMenu = [this]
        { postWhileStripExists ([this]
                                { host.showStripMenu ({}); }); };
        // Made by hand because it has a title and help text from the start, whereas
        // makeActionProxy leaves both empty. The callbacks are set beforehand, as the spec is
        // moved in here.
        nameProxy = std::make_unique<A11y::Proxy> (tr ("Channel name"), tr ("Press to rename this channel."), std::move (spec));
        view.addAndMakeVisible (*nameProxy);
    }
    makeActionProxy (
        iconProxy, [this]
        { host.showIconPicker(); },
        [this]
        { host.showIconMenu(); });
    makeActionProxy (
        groupProxy, [this]
        { host.showGroupMenu(); },
        [this]
        { host.showGroupMenu(); });
    makeActionProxy (
        peakProxy, [this]
        { sections.fader.resetPeakHold(); },
        nullptr);
    makeActionProxy (
        monoProxy, [this]
        { host.toggleInputStereo(); },
        nullptr);
    // The hook is looked up at each press, so the owner may set or clear it after the proxies are
    // built.
    makeActionProxy (
        stackProxy,
        [this]
        {
            if (hooks.onToggleStackCollapsed != nullptr)
                hooks.onToggleStackCollapsed();
        },
        nullptr);
    // makeActionProxy has just made it visible. It stays hidden until stackToggleTitle finds that
    // the channel heads a stack.
    stackProxy->setVisible (false);
    // k is captured by value, so each proxy keeps its own section number, 0 to 6. Press and menu
    // open the same section menu.
    for (int k = 0; k < 7; ++k)
        makeActionProxy (
            sectionProxies[(size_t) k], [this, k]
            { host.showSectionMenu (k); },
            [this, k]
            { host.showSectionMenu (k); });
    for (auto* p : { nameProxy.get(), iconProxy.get(), monoProxy.get(), groupProxy.get(), stackProxy.get() })
        host.listenForStripMenuKey (*p);
    for (auto* p : { nameProxy.get(), iconProxy.get(), monoProxy.get(), groupProxy.get(), stackProxy.get() })
    {
        p->setWantsKeyboardFocus (true);
        // The keyboard can reach the proxy, but a mouse click on it leaves the focus where it was.
        p->setMouseClickGrabsKeyboardFocus (false);
    }
    for (auto& p : sectionProxies)
    {
        p->setWantsKeyboardFocus (true);
        p->setMouseClickGrabsKeyboardFocus (false);
    }
}

// An empty press or menu leaves that callback of the spec unset. The holder owns the proxy, and
// the returned pointer is valid only until the holder is reset or refilled.
A11y::Proxy* StripIdentity::makeActionProxy (std::unique_ptr<A11y::Proxy>& holder, std::function<void()> press, std::function<void()> menu)
{
    A11y::ProxySpec spec;
    // press is captured by copy and copied again for each post, so the proxy can be pressed any
    // number of times.
    if (press != nullptr)
        spec.onPress = [this, press]
        { postWhileStripExists (press); };
    if (menu != nullptr)
        spec.onShowMenu = [this, menu]
        { postWhileStripExists (menu); };
    holder = std::make_unique<A11y::Proxy> (juce::String(), juce::String(), std::move (spec));
    host.stripComponent().addAndMakeVisible (*holder);
    return holder.get();
}

// The name is kept by the learn menus, not here; learnNameOf asks them for it again.
void StripIdentity::registerLearnable (juce::Component& control, const juce::String& learnName)
{
    learnMenus.registerControl (control, learnName);
}

juce::String StripIdentity::learnNameOf (juce::Component& control) const
{
    return learnMenus.registeredName (control);
}

juce::String StripIdentity::channelKeyOf (const Channel& channel)
{
    return ChannelKey::of (channel.identity()).text();
}

// Joins key and control name with a slash, so a key of the form type:index and a control named Pan
// give type:index/Pan. Being static, it also serves callers that have a channel but no strip.
juce::String StripIdentity::learnPathOf (const Channel& channel, const juce::String& controlName)
{
    return channelKeyOf (channel) + "/" + controlName;
}

juce::String StripIdentity::channelKey() const
{
    return channelKeyOf (channel);
}

juce::String StripIdentity::learnPath (const juce::String& controlName) const
{
    return learnPathOf (channel, controlName);
}
