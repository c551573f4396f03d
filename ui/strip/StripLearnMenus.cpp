// StripLearnMenus: the right-click learn menus of a strip's learnable
// controls: the filter menu ("MIDI" learn items and "Sidechain", ticked while
// the filter has a key source) and the learn menu ("Solo Safe" first on
// solo), with "Set to Default" where the control has a default, and the
// register of learnable controls. A menu opens at the pointer (or the
// keyboard menu point), and its result runs only while the strip exists.
// Message thread.

#include "ui/strip/StripLearnMenus.h"
#include "mixer/Channel.h"
#include "platform/A11y.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/Mods.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripIdentity.h"
#include "ui/strip/StripView.h"
#include "ui/strip/sections/FaderSection.h"

namespace
{
constexpr int sidechainItem = 200;
constexpr int soloSafeItem = 900;
constexpr int firstLearnItem = 1;
} // namespace

void StripLearnMenus::showAtPointer (juce::PopupMenu menu, std::function<void (int)> onResult)
{
    auto& stripView = host.stripComponent();
    if (auto* look = dynamic_cast<ZantuMixLookAndFeel*> (&stripView.getLookAndFeel()))
        look->beginBigMenu();
    // At the keyboard menu point while the mouse stays where it was when that was set.
    const auto mouse = StripView::elementMenuPoint();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 }).withStandardItemHeight (30),
                        [weak = juce::Component::SafePointer<juce::Component> (&stripView), onResult] (int id)
                        {
                            if (weak != nullptr && id != 0)
                                onResult (id);
                        });
}

void StripLearnMenus::registerControl (juce::Component& control, const juce::String& learnName)
{
    const bool known = targets.count (&control) != 0;
    targets[&control] = learnName;
    if (! known)
        control.addMouseListener (this, true);
}

juce::String StripLearnMenus::registeredName (juce::Component& control) const
{
    const auto it = targets.find (&control);
    return it == targets.end() ? juce::String() : it->second;
}

juce::String StripLearnMenus::nameFor (juce::Component* clicked) const
{
    for (auto* c = clicked; c != nullptr; c = c->getParentComponent())
        if (const auto it = targets.find (c); it != targets.end())
            return it->second;
    return {};
}

void StripLearnMenus::mouseDown (const juce::MouseEvent& e)
{
    if (! (Mods::popupClick (e) || Mods::control (e.mods)))
        return;

    const auto key = nameFor (e.originalComponent);
    if (key.isEmpty())
        return;

    if (key == "hpf" || key == "lpf")
    {
        const auto which = key == "hpf" ? 0 : 1;
        showAtPointer (filterScMenu (which), [this, which] (int id)
                       { handleFilterScResult (which, id); });
        return;
    }
    showAtPointer (learnMenu (key), [this, key] (int id)
                   { handleLearnResult (key, id); });
}

juce::PopupMenu StripLearnMenus::filterScMenu (int which) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("MIDI"));
    FaderMidi::addLearnItems (menu, StripIdentity::learnPathOf (channel, which == 0 ? "hpf" : "lpf"), firstLearnItem);
    addSetDefaultItem (menu, which == 0 ? "hpf" : "lpf");
    menu.addSeparator();
    menu.addItem (sidechainItem, tr ("Sidechain"), true, channel.filterSc (which).src > 0);
    return menu;
}

std::function<void()> StripLearnMenus::defaultSetterOf (const juce::String& key) const
{
    for (const auto& [control, name] : targets)
        if (name == key)
            return FaderMidi::defaultSetterFor (control, control);
    return {};
}

void StripLearnMenus::addSetDefaultItem (juce::PopupMenu& menu, const juce::String& key) const
{
    // What Alt + click does, where the window manager keeps Alt + click for itself.
    if (defaultSetterOf (key) != nullptr)
        menu.addItem (FaderMidi::setDefaultItem, tr ("Set to Default (Alt + click)"));
}

juce::PopupMenu StripLearnMenus::learnMenu (const juce::String& key) const
{
    juce::PopupMenu menu;
    if (key == "solo")
    {
        menu.addItem (soloSafeItem, tr ("Solo Safe"), true, channel.model().switches().safe);
        menu.addSeparator();
    }
    menu.addSectionHeader (tr ("MIDI"));
    FaderMidi::addLearnItems (menu, StripIdentity::learnPathOf (channel, key), firstLearnItem);
    addSetDefaultItem (menu, key);
    return menu;
}

void StripLearnMenus::handleFilterScResult (int which, int id)
{
    if (id == FaderMidi::setDefaultItem)
    {
        if (const auto setDefault = defaultSetterOf (which == 0 ? "hpf" : "lpf"))
            setDefault();
    }
    else if (id == sidechainItem)
        host.showFilterScPanel (which);
    else if (id >= 1 && id <= 98)
        FaderMidi::handleMenuResult (StripIdentity::learnPathOf (channel, which == 0 ? "hpf" : "lpf"), id, firstLearnItem);
}

void StripLearnMenus::handleLearnResult (const juce::String& key, int id)
{
    if (id == soloSafeItem && key == "solo")
    {
        faderSection.safeButton.setToggleState (! channel.model().switches().safe, juce::sendNotificationSync);
        A11y::announce (tr ("Solo Safe") + (channel.model().switches().safe ? tr (" on") : tr (" off")));
        return;
    }
    if (id == FaderMidi::setDefaultItem)
    {
        if (const auto setDefault = defaultSetterOf (key))
            setDefault();
        return;
    }
    if (id >= 1)
        FaderMidi::handleMenuResult (StripIdentity::learnPathOf (channel, key), id, firstLearnItem);
}
