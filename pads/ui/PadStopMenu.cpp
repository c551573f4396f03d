/*
 * Builds the popup for the control that stops all pads and applies the item picked from it.
 * showStopMidiMenu() chooses a screen point, build() reads the current mapping and learn state
 * from pads, and handleResult() later writes the choice back into the same atomics. In stopNote,
 * stopCc and learnIndex, -1 stands for none.
 */
#include "pads/ui/PadStopMenu.h"

#include "pads/ui/PadCell.h"
#include "platform/A11y.h"
#include "ui/controls/FaderMidi.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr const char* stopPath = "app/padStop";
constexpr float anchorSlackPx = 2.0f;

// A recorded keyboard menu point counts only while the mouse is within 2 px of the position stored
// with it: 1.5 px of jitter keeps that point, 3 px gives the mouse position.
juce::Point<int> menuPoint()
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    if (keyboardMenuPoint.active && mouse.getDistanceFrom (keyboardMenuPoint.mousePosition) <= anchorSlackPx)
        return keyboardMenuPoint.point.roundToInt();
    return mouse.roundToInt();
}
} // namespace

namespace PadStopMenu
{
juce::String mappingText (const SamplePads& pads)
{
    juce::String text;
    // The value is loaded once, so the number tested is the number shown; note 0 counts as a
    // mapping.
    if (const int note = pads.stopNote.load(); note >= 0)
        text = tr ("Note ") + padNoteName (note);
    if (const int cc = pads.stopCc.load(); cc >= 0)
        text << (text.isNotEmpty() ? ", " : "") << "CC " << cc;
    return text;
}

juce::PopupMenu build (const SamplePads& pads)
{
    juce::PopupMenu menu;
    const auto mapping = mappingText (pads);
    menu.addSectionHeader (tr ("Stop all pads") + ": " + (mapping.isNotEmpty() ? mapping : tr ("no MIDI")));
    menu.addItem (learnId, pads.learnIndex.load() == stopLearnIndex ? tr ("Cancel MIDI Learn") : tr ("MIDI Learn (note or CC)"));
    menu.addItem (clearId, tr ("Clear MIDI"), pads.stopNote.load() >= 0 || pads.stopCc.load() >= 0);
    menu.addSeparator();
    FaderMidi::addLearnItems (menu, stopPath, learnItemsBase);
    return menu;
}

void handleResult (SamplePads& pads, int id)
{
    // FaderMidi gets the id first; its items are based at 100, clear of ids 1 and 2.
    if (FaderMidi::handleMenuResult (stopPath, id, learnItemsBase))
        return;
    if (id == clearId)
    {
        pads.stopNote.exchange (-1);
        pads.stopCc.exchange (-1);
        if (pads.onChange)
            pads.onChange();
    }
    else if (id == learnId)
    {
        if (pads.learnIndex.load() == stopLearnIndex)
            pads.learnIndex.exchange (-1);
        else
        {
            pads.learnIndex.exchange (stopLearnIndex);
            A11y::announce (tr ("Play a MIDI note or move a CC for Stop all pads"), A11y::defaultPriority);
        }
    }
}
} // namespace PadStopMenu

void showStopMidiMenu (SamplePads& pads)
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    const auto point = menuPoint();
    PadStopMenu::build (pads).showMenuAsync (juce::PopupMenu::Options()
                                                 .withTargetScreenArea ({ point.x, point.y, 1, 1 })
                                                 .withStandardItemHeight (30),
                                             [&pads] (int id)
                                             {
                                                 // JUCE passes 0 when the menu is dismissed. The
                                                 // callback runs after this function has returned, so
                                                 // pads must outlive the open menu.
                                                 if (id != 0)
                                                     PadStopMenu::handleResult (pads, id);
                                             });
}
