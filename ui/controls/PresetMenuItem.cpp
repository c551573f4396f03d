#include "ui/controls/PresetMenuItem.h"

#include "ui/look/LookVariables.h"
#include "ui/look/Translation.h"

PresetMenuItem::PresetMenuItem (const juce::String& t, bool isTicked, bool actions, Action a, Action b)
    : juce::PopupMenu::CustomComponent (true), text (t), ticked (isTicked), withActions (actions), first (std::move (a)),
      second (actions ? std::move (b) : Action())
{
}

void PresetMenuItem::getIdealSize (int& width, int& height)
{
    width = juce::Font (15.0f).getStringWidth (text) + 2 * actionZoneWidth + 24;
    height = 26;
}

int PresetMenuItem::zoneAt (int x) const
{
    if (! withActions)
        return 0;
    if (x < actionZoneWidth)
        return 1;
    if (x >= getWidth() - actionZoneWidth)
        return 2;
    return 0;
}

void PresetMenuItem::paint (juce::Graphics& g)
{
    if (isItemHighlighted())
        g.fillAll (juce::Colour (selection).withAlpha (0.35f));
    const auto area = getLocalBounds();
    g.setColour (juce::Colour (textNormal));
    g.setFont (juce::Font (15.0f));
    auto textArea = area.withTrimmedLeft (actionZoneWidth + 4).withTrimmedRight (actionZoneWidth);
    g.drawText ((ticked ? juce::String::fromUTF8 ("\xe2\x9c\x93 ") : juce::String()) + text, textArea, juce::Justification::centredLeft, true);
    if (! withActions)
        return;

    // Delete (a cross) at the left, rename (a pencil stroke) at the right.
    g.setColour (juce::Colour (textDim));
    const auto c1 = area.withWidth (actionZoneWidth).getCentre().toFloat();
    g.drawLine (c1.x - 4, c1.y - 4, c1.x + 4, c1.y + 4, 1.5f);
    g.drawLine (c1.x - 4, c1.y + 4, c1.x + 4, c1.y - 4, 1.5f);
    const auto c2 = area.withTrimmedLeft (area.getWidth() - actionZoneWidth).getCentre().toFloat();
    g.drawLine (c2.x - 5, c2.y + 5, c2.x + 4, c2.y - 4, 2.0f);
    g.drawLine (c2.x - 6, c2.y + 6, c2.x - 4, c2.y + 6, 1.5f);
}

void PresetMenuItem::mouseDown (const juce::MouseEvent& e)
{
    const int zone = zoneAt (e.x);
    actionPressed = zone != 0;
    if (zone == 1 && first)
        first (text);
    else if (zone == 2 && second)
        second (text);
}

void PresetMenuItem::mouseUp (const juce::MouseEvent& e)
{
    // A press on an action zone must not also choose the row.
    if (actionPressed)
    {
        actionPressed = false;
        return;
    }
    juce::PopupMenu::CustomComponent::mouseUp (e);
}

void addPresetMenuItem (juce::PopupMenu& menu, int itemId, const juce::String& text, bool ticked, bool withActions,
                        PresetMenuItem::Action first, PresetMenuItem::Action second)
{
    juce::PopupMenu::Item item;
    item.itemID = itemId;
    item.text = text;
    item.isTicked = ticked;
    item.customComponent = new PresetMenuItem (text, ticked, withActions, std::move (first), std::move (second));
    menu.addItem (std::move (item));
}

void addShowInFinderItem (juce::PopupMenu& menu, int saveId, int revealId)
{
    if (saveId != 0)
        menu.addItem (saveId, tr ("Save Preset"));
    if (revealId != 0)
        menu.addItem (revealId, tr ("Show in Finder"));
    if (saveId != 0 || revealId != 0)
        menu.addSeparator();
}
