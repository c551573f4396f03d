/*
 * Turns a bit mask into tick boxes and the boxes back into a mask. Index i ties everything
 * together: bit i, box i, shown flag i and entry i of list() are the same part. A click on a
 * part's box works out the All box again, while a click on All writes the offered boxes. Both
 * directions set ticks without notification, so neither sets off the other.
 */
#include "ui/strip/PresetPartsChooser.h"

#include "platform/A11y.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelDocument.h"

namespace PresetParts
{
namespace
{
// The boxes' short texts, untranslated like the section names they echo; the
// full label and description are the accessible title and description.
const char* const copyTexts[numParts] = { "Name", "Mix", "I / O", "INSERT", "SEND", "Meter" };
const char* const saveTexts[numParts] = { "", "Fader / pan / mute", "Input / Output", "INSERT", "SEND", "Meter" };
constexpr int copyWidth = 300, saveWidth = 330;
/** Room for the All box and the gap under it. */
constexpr int headHeight = 30;
} // namespace

Chooser::Chooser (bool forCopy, unsigned mask) : columns (forCopy ? 3 : 2)
{
    allToggle.setButtonText (tr ("All"));
    allToggle.setTitle (tr ("All"));
    allToggle.setDescription (tr ("Tick or untick every part"));
    addAndMakeVisible (allToggle);

    int shownCount = 0;
    for (int i = 0; i < numParts; ++i)
    {
        const auto& part = list()[(size_t) i];
        auto& box = partToggles[(size_t) i];
        box = std::make_unique<juce::ToggleButton> (forCopy ? copyTexts[i] : saveTexts[i]);
        box->setTitle (part.label);
        box->setDescription (part.description);
        // Mask 5 (binary 101) ticks boxes 0 and 2.
        box->setToggleState ((mask & (1u << i)) != 0, juce::dontSendNotification);
        box->onClick = [this]
        {
            syncAllToggle();
            announceCount();
        };
        shown[(size_t) i] = forCopy || ! part.copyOnly;
        addChildComponent (*box);
        box->setVisible (shown[(size_t) i]);
        shownCount += shown[(size_t) i] ? 1 : 0;
    }
    // Hidden boxes keep their state: the save dialog's name part stays as it was.
    allToggle.onClick = [this]
    {
        // The button has already flipped when onClick runs, so this is the new state.
        const bool on = allToggle.getToggleState();
        for (int i = 0; i < numParts; ++i)
            if (shown[(size_t) i])
                partToggles[(size_t) i]->setToggleState (on, juce::dontSendNotification);
        announceCount();
    };
    syncAllToggle();

    // Rounds up: six parts in three columns take (6 + 2) / 3 = 2 rows and a height of 2 * 24 + 30
    // = 78.
    rows = (shownCount + columns - 1) / columns;
    setSize (forCopy ? copyWidth : saveWidth, rows * rowHeight + headHeight);
}

Chooser::~Chooser() = default;

void Chooser::syncAllToggle()
{
    // A hidden box counts as ticked here, so its kept state can't hold the All box off.
    bool all = true;
    for (int i = 0; i < numParts; ++i)
        all = all && (! shown[(size_t) i] || partToggles[(size_t) i]->getToggleState());
    allToggle.setToggleState (all, juce::dontSendNotification);
}

void Chooser::announceCount()
{
    int ticked = 0, offered = 0;
    for (int i = 0; i < numParts; ++i)
        if (shown[(size_t) i])
        {
            ++offered;
            ticked += partToggles[(size_t) i]->getToggleState() ? 1 : 0;
        }
    A11y::announce (juce::String (ticked) + tr (" of ") + juce::String (offered) + tr (" selected"));
}

bool Chooser::isTicked (int part) const
{
    // The range test comes first, so an unknown part is false and never indexes the array. A
    // hidden box still reports its own tick.
    return part >= 0 && part < numParts && partToggles[(size_t) part]->getToggleState();
}

bool Chooser::offers (int part) const
{
    return part >= 0 && part < numParts && shown[(size_t) part];
}

unsigned Chooser::resultMask() const
{
    // With part 0 not offered and only parts 1 and 4 ticked, the result is 1 + 2 + 16 = 19.
    unsigned mask = 0;
    for (int i = 0; i < numParts; ++i)
        if (isTicked (i) || ! offers (i))
            mask |= 1u << i;
    return mask;
}

void Chooser::resized()
{
    const int w = getWidth(), h = getHeight();
    const int allH = std::min (h, rowHeight);
    allToggle.setBounds (0, 0, w, allH);
    const int colW = w / columns;
    const int top = allH + std::min (h - allH, 2);
    // k counts placed boxes, not parts, so a hidden part leaves no hole: in two columns with part
    // 0 hidden, part 3 has k = 2 and starts the second row.
    int k = 0;
    for (int i = 0; i < numParts; ++i)
    {
        if (! shown[(size_t) i])
            continue;
        partToggles[(size_t) i]->setBounds (colW * (k % columns), top + (k / columns) * rowHeight, colW, rowHeight);
        ++k;
    }
}
} // namespace PresetParts
