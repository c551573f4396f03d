// The strip's click listeners: the right-click learn menus of its learnable
// controls, and a plain click on any child selecting the strip alone.

#include "platform/A11y.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/Mods.h"
#include "ui/look/Translation.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/strip/ChannelStrip.h"

#include <algorithm>

namespace
{
constexpr int sidechainItem = 200;
constexpr int soloSafeItem = 900;
constexpr int firstLearnItem = 1;

/** Shows a strip menu at the pointer; the result runs only while the strip exists and for a real choice. */
void showAtPointer (ChannelStrip& strip, juce::PopupMenu menu, std::function<void (ChannelStrip&, int)> onResult)
{
    if (auto* look = dynamic_cast<ZantuMixLookAndFeel*> (&strip.getLookAndFeel()))
        look->beginBigMenu();
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 }).withStandardItemHeight (30),
                        [weak = juce::Component::SafePointer<ChannelStrip> (&strip), onResult] (int id)
                        {
                            if (auto* s = weak.getComponent(); s != nullptr && id != 0)
                                onResult (*s, id);
                        });
}
} // namespace

juce::String ChannelStrip::LearnClicker::nameFor (juce::Component* clicked) const
{
    for (auto* c = clicked; c != nullptr; c = c->getParentComponent())
        if (const auto it = names.find (c); it != names.end())
            return it->second;
    return {};
}

void ChannelStrip::LearnClicker::mouseDown (const juce::MouseEvent& e)
{
    if (owner == nullptr || ! (Mods::popupClick (e) || Mods::control (e.mods)))
        return;

    const auto key = nameFor (e.originalComponent);
    if (key.isEmpty())
        return;

    if (key == "hpf" || key == "lpf")
    {
        const auto which = key == "hpf" ? 0 : 1;
        showAtPointer (*owner, owner->filterScMenu (which), [which] (ChannelStrip& s, int id)
                       { s.handleFilterScResult (which, id); });
        return;
    }
    showAtPointer (*owner, owner->learnMenu (key), [key] (ChannelStrip& s, int id)
                   { s.handleLearnResult (key, id); });
}

juce::PopupMenu ChannelStrip::filterScMenu (int which) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("MIDI"));
    FaderMidi::addLearnItems (menu, learnPath (which == 0 ? "hpf" : "lpf"), firstLearnItem);
    menu.addSeparator();
    menu.addItem (sidechainItem, tr ("Sidechain"), true, (which == 0 ? hpfSc : lpfSc).src > 0);
    return menu;
}

juce::PopupMenu ChannelStrip::learnMenu (const juce::String& key) const
{
    juce::PopupMenu menu;
    if (key == "solo")
    {
        menu.addItem (soloSafeItem, tr ("Solo Safe"), true, safeButton.getToggleState());
        menu.addSeparator();
    }
    menu.addSectionHeader (tr ("MIDI"));
    FaderMidi::addLearnItems (menu, learnPath (key), firstLearnItem);
    return menu;
}

void ChannelStrip::handleFilterScResult (int which, int id)
{
    if (id == sidechainItem)
        showFilterScPanel (which);
    else if (id >= 1 && id <= 98)
        FaderMidi::startLearn (learnPath (which == 0 ? "hpf" : "lpf"), id, firstLearnItem);
}

void ChannelStrip::handleLearnResult (const juce::String& key, int id)
{
    if (id == soloSafeItem && key == "solo")
    {
        safeButton.setToggleState (! safeButton.getToggleState(), juce::sendNotificationSync);
        A11y::announce (tr ("Solo Safe") + (safeButton.getToggleState() ? tr (" on") : tr (" off")));
        return;
    }
    if (id >= 1)
        FaderMidi::startLearn (learnPath (key), id, firstLearnItem);
}

void ChannelStrip::ChildClickSelect::mouseDown (const juce::MouseEvent& e)
{
    if (owner == nullptr || e.eventComponent == owner)
        return; // the strip's own press handles that
    if (Mods::shift (e.mods) || Mods::control (e.mods) || Mods::option (e.mods) || Mods::command (e.mods) || Mods::popupClick (e))
        return;
    if (owner->selected || ! owner->isVisible())
        return;

    const auto selection = ChannelStrip::selectedStrips;
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        (*it)->setSelected (false);
    owner->setSelected (true);
    ChannelStrip::selectionAnchor = owner;
}
