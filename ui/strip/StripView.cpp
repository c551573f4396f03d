// The strip-wide view settings: section order, visibility, the six section
// extra sizes, the insert/sends split and faders as knobs, with their menus.
// Every change re-lays out the StripHost's strips and reports itself to the StripHost,
// which keeps the setting.

#include "ui/strip/StripView.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripHost.h"

#include "platform/A11y.h"
#include "ui/controls/HelpText.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>

// The settings are static, so a change through a setter holds for every strip at once. Order
// changes also raise sectionOrderRevision, which lets a reader tell that the order it last saw is
// out of date. The extra sizes and the insert/sends split limit each other: setSectionSize tests a
// new size against the current split, and setInsertSendsSplit derives its range from the room the
// sizes leave. The menu methods work in pairs: one numbers its items from the caller's base, and
// the matching perform method decodes the same offsets and calls the setters, so both sides must
// change together.
int StripView::sectionOrderRevision = 0;
std::array<bool, 11> StripView::sectionShown { true, true, true, true, true, true, true, true, true, true, true };
std::array<int, 6> StripView::sectionSizes {};
int StripView::insertSendsSplit = 10;
bool StripView::fadersAsKnobs = false;
juce::Component::SafePointer<ChannelStrip> StripView::presetModeStrip;
int StripView::mixerInsertRows = 1;
int StripView::mixerSendRows = 1;

namespace
{
constexpr int numSections = 11;
constexpr int faderSectionId = 9;
// The view menu's own items follow its sections' (base + section).
constexpr int showAllItem = numSections, hideAllItem = numSections + 1;

const char* const displayNames[numSections] = { "Input", "Preset", "Filter", "Insert", "Sends", "Latency",
                                                "Output", "Pan", "Icon", "Fader", "Control" };
// These build the setting keys and stay untranslated, unlike displayNames. Section 10 is shown as
// "Control" but its key is "stripShowM / S / Safe"; another spelling here is another key.
const char* const settingNames[numSections] = { "Input", "Preset", "Filter", "Insert", "Sends", "Latency",
                                                "Output", "Pan", "Icon", "Fader", "M / S / Safe" };

/** The extra range of a size slot; Pan by the pan control's current mode. */
std::pair<int, int> extraRange (int slot)
{
    switch (slot)
    {
        case 0:
            // The same flag switches the base in sectionBaseHeight (40 for the slider, 65 for the
            // knob), so the pan section's height runs from 40 to 160 as a slider and from 56 to
            // 160 as a knob.
            return panSlider2 ? std::pair { 0, 120 } : std::pair { -9, 95 };
        case 1:
            return { -9, 75 };
        case 2:
            // Far wider than the fitting loop in setSectionSize lets through when growing, so for
            // this slot that loop sets the upper limit.
            return { -4000, 4000 };
        case 3:
            return { -30, 0 };
        case 4:
            return { -46, 0 };
        default:
            return { -34, 0 };
    }
}

bool anySizeSet()
{
    if (StripView::insertSendsSplit != 0)
        return true;
    for (auto e : StripView::sectionSizes)
        if (e != 0)
            return true;
    return false;
}
} // namespace

const std::vector<int>& StripView::defaultSectionOrder()
{
    // Twelve entries: the eleven sections and 100, which lies outside 0..10 and so has no name,
    // setting key or shown flag. setSectionOrder still requires it in a valid order.
    static const std::vector<int> order { 1, 0, 2, 3, 4, 8, 6, 10, 7, 9, 100, 5 };
    return order;
}

std::vector<int>& StripView::sectionOrder()
{
    // Starts as a copy of the default. Callers get the list itself by reference, so one that
    // writes to it has to raise sectionOrderRevision too, as the methods here do.
    static std::vector<int> order = defaultSectionOrder();
    return order;
}

juce::String StripView::sectionDisplayName (int section)
{
    return section >= 0 && section < numSections ? tr (displayNames[section]) : juce::String();
}

juce::String StripView::sectionSettingKey (int section)
{
    return section >= 0 && section < numSections ? "stripShow" + juce::String (settingNames[section]) : juce::String();
}

int StripView::sizeSlotOf (int section)
{
    switch (section)
    {
        case 7:
            return 0;
        case 8:
            return 1;
        case 9:
            return 2;
        case 1:
            return 3;
        case 0:
            return 4;
        case 2:
            return 5;
        default:
            return -1;
    }
}

int StripView::sectionBaseHeight (int slot)
{
    static const int bases[6] = { 65, 25, 0, 46, 40, 50 };
    if (slot == 0)
        return panSlider2 ? 40 : 65;
    return slot >= 0 && slot < 6 ? bases[slot] : 0;
}

// Calls resized() directly, because giving a component the bounds it already has does not lay it
// out again, and these settings change what is inside a strip.
void StripView::relayoutAll()
{
    for (auto* s : StripHost::current().shownStrips())
    {
        s->resized();
        s->repaint();
    }
}

juce::String StripView::sectionOrderText()
{
    juce::StringArray parts;
    for (auto id : sectionOrder())
        parts.add (juce::String (id));
    return parts.joinIntoString (",");
}

// Reads the text sectionOrderText writes. It raises the revision but neither lays out strips nor
// reports to the StripHost, unlike placeSection and moveSection.
void StripView::setSectionOrder (const juce::String& text)
{
    std::vector<int> ids;
    juce::StringArray pieces;
    pieces.addTokens (text, ",", "");
    for (auto piece : pieces)
    {
        piece = piece.trim();
        // At most nine digits, so the largest piece, 999999999, still fits an int. Other pieces
        // are dropped, which then makes the order fail the comparison below.
        if (piece.containsOnly ("0123456789") && piece.length() <= 9)
            ids.push_back (piece.getIntValue());
    }
    // This order differs from the default in one place: 6 follows 9 instead of 8. Text that holds
    // exactly this order gives the current default.
    static const std::vector<int> earlierDefault { 1, 0, 2, 3, 4, 8, 10, 7, 9, 6, 100, 5 };
    if (ids == earlierDefault)
        ids = defaultSectionOrder();
    auto sorted = ids;
    std::sort (sorted.begin(), sorted.end());
    auto sortedDefault = defaultSectionOrder();
    std::sort (sortedDefault.begin(), sortedDefault.end());
    // Compared sorted, the ids must be a rearrangement of the default's: a missing, repeated or
    // unknown id, or an empty text, falls back to the whole default.
    sectionOrder() = sorted == sortedDefault ? ids : defaultSectionOrder();
    ++sectionOrderRevision;
}

void StripView::placeSection (int section, int before)
{
    auto& order = sectionOrder();
    auto it = std::find (order.begin(), order.end(), section);
    if (it == order.end() || section == before)
        return;
    // Erased before the target is looked up, since erasing shifts the later entries and
    // invalidates iterators to them. With 1,0,2, placing 2 before 1 gives 2,1,0; a negative or
    // unknown target appends the section at the end.
    order.erase (it);
    auto pos = std::find (order.begin(), order.end(), before);
    if (before < 0 || pos == order.end())
        order.push_back (section);
    else
        order.insert (pos, section);
    ++sectionOrderRevision;
    relayoutAll();
    A11y::announce (tr ("Section moved"));
    StripHost::current().onSectionOrderChanged();
}

// The codes of how: 0 restores the default order whatever the section, -1 and 1 swap with the
// neighbour above or below, and 2 carries the section to the other side of the fader. Any other
// code changes nothing.
void StripView::moveSection (int section, int how)
{
    auto& order = sectionOrder();
    if (how == 0)
    {
        order = defaultSectionOrder();
    }
    else
    {
        const auto it = std::find (order.begin(), order.end(), section);
        // The fader is not moved by its own command, though a neighbour's swap can still shift it
        // by one place.
        if (it == order.end() || section == faderSectionId)
            return;
        const auto i = (int) (it - order.begin());
        if (how == 2)
        {
            // The fader's index is taken before the erase to remember which side the section was
            // on. In the default order Icon (index 5) is above the fader (index 9): after the
            // erase the fader is at 8 and Icon goes in at 9, just below it.
            const auto f = (int) (std::find (order.begin(), order.end(), faderSectionId) - order.begin());
            order.erase (order.begin() + i);
            const auto fIt = std::find (order.begin(), order.end(), faderSectionId);
            if (fIt == order.end())
                order.push_back (section);
            else
                order.insert (i < f ? fIt + 1 : fIt, section);
        }
        else if (how == -1 || how == 1)
        {
            const auto target = i + how;
            if (target < 0 || target >= (int) order.size())
                return;
            std::swap (order[(size_t) i], order[(size_t) target]);
        }
        else
        {
            return;
        }
    }
    ++sectionOrderRevision;
    relayoutAll();
    A11y::announce (how == 0 ? tr ("Section order reset") : tr ("Section moved"));
    StripHost::current().onSectionOrderChanged();
}

void StripView::setSectionShown (int section, bool shown)
{
    if (section < 0 || section >= numSections || sectionShown[(size_t) section] == shown)
        return;
    sectionShown[(size_t) section] = shown;
    relayoutAll();
    A11y::announce (sectionDisplayName (section) + (shown ? tr (" shown") : tr (" hidden")));
    StripHost::current().onSectionVisibilityChanged();
}

// Sets every flag first, so that a change of several sections costs one layout, one announcement
// and one report instead of one for each section.
static void setAllSections (bool shown)
{
    bool changed = false;
    for (auto& flag : StripView::sectionShown)
    {
        changed = changed || flag != shown;
        flag = shown;
    }
    if (! changed)
        return;
    StripView::relayoutAll();
    A11y::announce (shown ? tr ("All strip sections shown") : tr ("All strip sections hidden"));
    StripHost::current().onSectionVisibilityChanged();
}

void StripView::hideAllSections()
{
    setAllSections (false);
}

void StripView::showAllSections()
{
    setAllSections (true);
}

void StripView::setSectionSize (int slot, int extra)
{
    if (slot < 0 || slot > 5)
        return;
    const auto [low, high] = extraRange (slot);
    auto candidate = std::clamp (extra, low, high);
    const auto stored = sectionSizes[(size_t) slot];
    // Walks the value back one pixel at a time towards the stored one until both halves of the
    // split area keep at least 40, so it ends at the latest on the stored value. With all extras
    // and the split at 0, asking for 300 settles at 132: the half is 66, and 106 - 66 leaves
    // exactly 40 on each side.
    while (candidate != stored)
    {
        int t = candidate - stored;
        for (auto e : sectionSizes)
            t += e;
        const auto h = t / 2;
        const auto split = insertSendsSplit;
        if (split + h - t + 106 >= 40 && 106 - h - split >= 40)
            break;
        candidate += candidate > stored ? -1 : 1;
    }
    if (candidate == stored)
        return;
    sectionSizes[(size_t) slot] = candidate;
    StripHost::current().onSectionSizeChanged (slot, candidate);
    relayoutAll();
}

void StripView::setInsertSendsSplit (int split)
{
    int b = 0;
    const auto strips = StripHost::current().shownStrips();
    if (! strips.empty())
    {
        b = strips.front()->spareHeight();
    }
    else
    {
        for (auto e : sectionSizes)
            b -= e;
    }
    // The same limits as the loop in setSectionSize, solved for the split, with b as the negated
    // total of the extras. For b = 0 the range is -66..66, for b = -100 it is -16..16; at b = -200
    // it is empty and the split stays.
    const auto low = b / 2 - b - 66;
    const auto high = b / 2 + 66;
    if (low > high)
        return;
    const auto clamped = std::clamp (split, low, high);
    if (clamped == insertSendsSplit)
        return;
    insertSendsSplit = clamped;
    StripHost::current().onInsertSendsSplitChanged (clamped);
    relayoutAll();
}

void StripView::resetAllSectionSizes()
{
    if (! anySizeSet())
        return;
    // Two passes, since the old split can hold a size back. With no strips shown, a fader extra of
    // -100 and a split of 116, the first pass cannot raise the extra; it then sets the split to 0,
    // and the second pass brings the extra to 0.
    for (int pass = 0; pass < 2 && anySizeSet(); ++pass)
    {
        for (int slot = 0; slot < 6; ++slot)
            setSectionSize (slot, 0);
        setInsertSendsSplit (0);
    }
}

void StripView::setFadersAsKnobs (bool knobs)
{
    if (fadersAsKnobs == knobs)
        return;
    fadersAsKnobs = knobs;
    for (auto* s : StripHost::current().shownStrips())
    {
        s->showFaderAsKnob (knobs);
        s->resized();
        s->repaint();
    }
    A11y::announce (knobs ? tr ("Faders shown as knobs") : tr ("Faders shown as faders"));
    StripHost::current().onFadersAsKnobsChanged (knobs);
}

//==================================================================================================
// Menus.

void StripView::fillViewMenu (juce::PopupMenu& menu, int base)
{
    // The items take thirteen ids from base: 0 to 10 for the sections, 11 for Show All and 12 for
    // Hide All.
    juce::PopupMenu sub;
    sub.addItem (base + showAllItem, tr ("Show All"));
    sub.addItem (base + hideAllItem, tr ("Hide All"));
    sub.addSeparator();
    for (int i = 0; i < numSections; ++i)
        sub.addItem (base + i, sectionDisplayName (i), true, sectionShown[(size_t) i]);
    menu.addSubMenu (tr ("Channel Strip View"), sub, true);
}

bool StripView::performViewMenuItem (int id, int base)
{
    if (id >= base && id < base + numSections)
        setSectionShown (id - base, ! sectionShown[(size_t) (id - base)]);
    else if (id == base + showAllItem)
        showAllSections();
    else if (id == base + hideAllItem)
        hideAllSections();
    else
        return false;
    return true;
}

void StripView::fillSectionPositionMenu (juce::PopupMenu& menu, int section, int base)
{
    const auto& order = sectionOrder();
    const auto it = std::find (order.begin(), order.end(), section);
    if (section == faderSectionId || it == order.end())
        return;
    const auto i = (int) (it - order.begin());
    const auto f = (int) (std::find (order.begin(), order.end(), faderSectionId) - order.begin());
    juce::PopupMenu sub;
    sub.addItem (base, tr ("Move Up"), i > 0);
    sub.addItem (base + 1, tr ("Move Down"), i < (int) order.size() - 1);
    sub.addItem (base + 2, i > f ? tr ("Move Above the Fader") : tr ("Move Below the Fader"));
    sub.addSeparator();
    sub.addItem (base + 3, tr ("Reset Section Order"), order != defaultSectionOrder());
    menu.addSeparator();
    menu.addSubMenu (tr ("Section Position"), sub, true);
}

// With the position submenu the items use the ids base to base + 8, so a caller leaves nine free.
// Insert and Sends have no size slot and share the split instead; Latency, Output and Control have
// neither, so their reset item stays disabled.
void StripView::addSectionItems (juce::PopupMenu& menu, int section, int base)
{
    if (section < 0 || section >= numSections)
        return;
    menu.addSeparator();
    menu.addItem (base, (sectionShown[(size_t) section] ? tr ("Hide ") : tr ("Show ")) + sectionDisplayName (section));
    bool resettable = false;
    if (const auto slot = sizeSlotOf (section); slot >= 0)
        resettable = sectionSizes[(size_t) slot] != 0;
    else if (section == 3 || section == 4)
        resettable = insertSendsSplit != 0;
    menu.addItem (base + 1, tr ("Reset Section Size"), resettable);
    menu.addItem (base + 4, tr ("Reset All Section Sizes"), anySizeSet());
    if (section == faderSectionId)
    {
        menu.addSeparator();
        menu.addItem (base + 2, tr ("Show Fader as Slider"), true, ! fadersAsKnobs);
        menu.addItem (base + 3, tr ("Show Fader as Knob"), true, fadersAsKnobs);
    }
    fillSectionPositionMenu (menu, section, base + 5);
}

bool StripView::performViewCommand (int id, int section, int base)
{
    if (section <= 10 && id >= base + 5 && id <= base + 8)
    {
        // In the order of fillSectionPositionMenu's items: up, down, across the fader, reset. True
        // is returned even where moveSection finds nothing to do, since the id was one of these.
        static const int hows[4] = { -1, 1, 2, 0 };
        moveSection (section, hows[id - base - 5]);
        return true;
    }
    if (id < base || id > base + 4 || section > 10 || section < 0)
        return false;
    switch (id - base)
    {
        case 0:
            setSectionShown (section, ! sectionShown[(size_t) section]);
            break;
        case 4:
            resetAllSectionSizes();
            break;
        case 1:
            if (const auto slot = sizeSlotOf (section); slot >= 0)
                setSectionSize (slot, 0);
            else if (section == 3 || section == 4)
                setInsertSendsSplit (0);
            break;
        case 2:
            setFadersAsKnobs (false);
            break;
        case 3:
            setFadersAsKnobs (true);
            break;
        default:
            break;
    }
    return true;
}

juce::Point<int> StripView::elementMenuPoint()
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    if (keyboardMenuPoint.active && mouse.getDistanceFrom (keyboardMenuPoint.mousePosition) <= 2.0f)
        return keyboardMenuPoint.point.roundToInt();
    return mouse.roundToInt();
}
