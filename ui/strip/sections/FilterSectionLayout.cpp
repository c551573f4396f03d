// What the filter band's layout does beyond placing its controls: hiding those the band has no
// room for. Message thread.

#include "ui/strip/sections/FilterSection.h"
#include "ui/strip/sections/SectionLayout.h"

void FilterSection::hideOverflowing()
{
    SectionLayout::hideOverflowing (bandArea, { &hpfKnob, &lpfKnob, &hpfLabel, &lpfLabel, &hpfScChip, &lpfScChip });
}
