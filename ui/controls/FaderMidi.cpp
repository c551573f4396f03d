#include "ui/controls/FaderMidi.h"

#include "ui/controls/Mods.h"

namespace FaderMidi
{
void showMenuAtMouse (const juce::String&) {}

LearnRecord lastLearnItems, lastStartLearn;

void addLearnItems (juce::PopupMenu&, const juce::String& learnPath, int firstId)
{
    lastLearnItems = { learnPath, firstId, 0 };
}

bool startLearn (const juce::String& learnPath, int id, int firstId)
{
    lastStartLearn = { learnPath, firstId, id };
    return false;
}

ParamClicker::~ParamClicker()
{
    for (auto& [key, entry] : paths)
        if (auto* control = entry.first.getComponent())
            control->removeMouseListener (this);
}

void ParamClicker::attach (juce::Component& control, const juce::String& learnPath)
{
    auto& entry = paths[&control];
    if (entry.first == nullptr)
        control.addMouseListener (this, true);
    entry = { &control, learnPath };
}

juce::String ParamClicker::pathOf (const juce::Component& control) const
{
    const auto found = paths.find (&control);
    return found != paths.end() && found->second.first != nullptr ? found->second.second : juce::String();
}

void ParamClicker::mouseDown (const juce::MouseEvent& e)
{
    if (! Mods::popupClick (e))
        return;

    // The event may come from a child of an attached control: find the attached one.
    for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
    {
        const auto path = pathOf (*c);
        if (path.isNotEmpty())
        {
            showMenuAtMouse (path);
            return;
        }
    }
}
} // namespace FaderMidi
