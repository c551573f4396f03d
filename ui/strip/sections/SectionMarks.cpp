// The marks the engine sync puts on the sections' controls when the model's state behind them
// changes: the solo button's Solo Safe ring and description, and the switched-off veil of an
// insert slot or a send row (the look draws both from the controls' properties). Each is set,
// and repainted, only where it differs. Message thread.

#include "ui/look/text/Translation.h"
#include "ui/strip/sections/FaderSection.h"
#include "ui/strip/sections/InsertsSection.h"
#include "ui/strip/sections/SendsSection.h"

namespace
{
// Made once: an identifier made from text looks the text up in the program's string pool.
const juce::Identifier safeMarkKey ("safeMark"), slotOffKey ("slotOff");

void setOffMark (juce::ComboBox& box, int mark)
{
    if ((int) box.getProperties().getWithDefault (slotOffKey, 0) != mark)
    {
        box.getProperties().set (slotOffKey, mark);
        box.repaint();
    }
}
} // namespace

void FaderSection::showSoloSafeMark (bool safe)
{
    if ((bool) soloButton.getProperties().getWithDefault (safeMarkKey, false) == safe)
        return;
    soloButton.getProperties().set (safeMarkKey, safe);
    soloButton.setDescription (safe ? tr ("Solo Safe is on.") : juce::String());
    soloButton.repaint();
}

void InsertsSection::markSlotOff (int k, int mark)
{
    setOffMark (insertBoxes[(size_t) k], mark);
}

void SendsSection::markRowOff (int row, int mark)
{
    setOffMark (sendBoxes[(size_t) row], mark);
}
