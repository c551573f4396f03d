// StripAreaMenus: the strip's area menus: the meter source menu (this strip, the linked
// channels, or with Option every strip beside it), the section settings menus
// (reset, copy and paste of one section), the icon menu with its clipboard and
// the fader menu with its value clipboard. Each is built from the strip's
// state by a build function (tests read the items), shown at the keyboard
// menu point or the mouse, and its result runs only while the strip exists.
// Message thread.

#include "ui/strip/StripAreaMenus.h"
#include "mixer/MixerModel.h"
#include "platform/A11y.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/Mods.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripIdentity.h"
#include "ui/strip/StripPlace.h"
#include "ui/strip/sections/FaderSection.h"

namespace
{
/** Program-wide: the icon "Copy Icon" took (0 = none yet). */
int iconClipboard = 0;
/** Program-wide: the level "Copy Value" took, once it has. */
std::optional<double> faderValueClipboard;

// First ids of the item groups added by other classes; 1 to 3 are a menu's own items. Results are
// told apart by id alone, so a new item must stay out of the ranges that performChannelCommand,
// performViewCommand and the learn handler claim.
constexpr int sectionItemsBase = 50, faderLearnBase = 10, faderSectionItemsBase = 200;

struct MenuSection
{
    const char* name;
    int stripSection;
};
// Indexed by the section number of buildSectionMenu, whose range check relies on these seven
// entries. The second value is StripView's number for the same section: index 3, Sends, is section
// 4 there.
constexpr MenuSection menuSections[] = { { "Fader", 9 }, { "Pan", 7 }, { "Output", 6 }, { "Sends", 4 }, { "Insert", 3 }, { "Input", 0 }, { "Filter", 2 } };

// Returns at once; the callback runs later with the chosen id, or with 0 when the menu is
// dismissed. The strip may be deleted in between, which is why the callers capture a SafePointer.
void showAtMenuPoint (juce::PopupMenu menu, std::function<void (int)> callback)
{
    const auto target = StripView::elementMenuPoint();
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ target.x, target.y, 1, 1 }).withStandardItemHeight (30),
                        std::move (callback));
}

juce::String meterSourceName (int src)
{
    return src == 0 ? tr ("Input") : src == 1 ? tr ("Pre Fader")
                                              : tr ("Post Fader");
}
} // namespace

StripAreaMenus::MeterScope StripAreaMenus::meterMenuScope() const
{
    // Reads the keys as they are now, not as of the last event. showMeterMenu asks once and
    // captures the answer, so releasing Option while the menu is open changes neither the heading
    // nor the reach.
    if (Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime()))
        return MeterScope::allChannels;
    const bool linked = place.mixer != nullptr && ! place.mixer->linkedChannels (channel).empty();
    return linked ? MeterScope::selectedChannels : MeterScope::thisStrip;
}

juce::PopupMenu StripAreaMenus::buildMeterMenu (MeterScope scope) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (scope == MeterScope::allChannels        ? tr ("Meter Source (all channels)")
                           : scope == MeterScope::selectedChannels ? tr ("Meter Source (selected channels)")
                                                                   : tr ("Meter Source"));
    // Ids start at 1 because 0 reports a dismissed menu. The tick shows this channel's source even
    // when the choice will reach others.
    for (int src = 0; src < 3; ++src)
        menu.addItem (src + 1, meterSourceName (src), true, channel.settings().meterSrc == src);
    StripSelection::addChannelMenuItems (menu);
    return menu;
}

void StripAreaMenus::setMeterSource (int src, MeterScope scope)
{
    // One edit of this channel, which the mixer model gives the channels linked to it for the
    // selected channels; or every strip's channel in the row in order (this one alone when it
    // is in none).
    const auto row = scope == MeterScope::allChannels ? place.stripsInRow() : std::vector<ChannelStrip*> {};
    for (auto* s : row)
        s->channel().runEdit (ChannelEdit::set ("meterSource", src, 0, ChannelEdit::Reach::alone));
    // Reached for the two narrower scopes, and for allChannels when the strip has no row; in that
    // last case the edit is made alone.
    if (row.empty())
    {
        const auto edit = ChannelEdit::set ("meterSource", src, 0, scope == MeterScope::selectedChannels ? ChannelEdit::Reach::linked : ChannelEdit::Reach::alone);
        // Without a mixer there is nothing to pass the edit on to linked channels, so the channel
        // takes it directly.
        if (place.mixer != nullptr)
            place.mixer->apply (channel, edit);
        else
            channel.runEdit (edit);
    }
    A11y::announce (tr ("Meter source ") + meterSourceName (src)
                    + (scope == MeterScope::allChannels        ? tr (", all channels")
                       : scope == MeterScope::selectedChannels ? tr (", selected channels")
                                                               : juce::String()));
}

void StripAreaMenus::showMeterMenu()
{
    const auto scope = meterMenuScope();
    const auto alive = juce::Component::SafePointer<juce::Component> (&host.stripComponent());
    showAtMenuPoint (buildMeterMenu (scope), [this, alive, scope] (int result)
                     {
                         // The strip owns this object, so alive must be tested before host or
                         // another member is touched. performChannelCommand runs the command as it
                         // tests the id, and true means the result is dealt with.
                         if (alive == nullptr || result <= 0 || host.performChannelCommand (result))
                             return;
                         if (result >= 1 && result <= 3)
                             setMeterSource (result - 1, scope); });
}

juce::PopupMenu StripAreaMenus::buildSectionMenu (int section) const
{
    juce::PopupMenu menu;
    if (section < 0 || section > 6)
        return menu;
    const auto& m = menuSections[section];
    const juce::String name (m.name);
    menu.addSectionHeader (name);
    menu.addItem (1, tr ("Reset {} Settings").replace ("{}", name));
    menu.addSeparator();
    menu.addItem (2, tr ("Copy {} Settings").replace ("{}", name));
    // A copy fits its own section only: after a copy of Pan (1), Paste is enabled in the Pan menu
    // and greyed in the other six.
    menu.addItem (3, tr ("Paste {} Settings").replace ("{}", name), ChannelClipboard::sectionClipboardSection == section && ! ChannelClipboard::sectionClipboard.isVoid());
    StripView::addSectionItems (menu, m.stripSection, sectionItemsBase);
    StripSelection::addChannelMenuItems (menu);
    return menu;
}

void StripAreaMenus::showSectionMenu (int section)
{
    if (section < 0 || section > 6)
        return;
    // A strip that is part of a selection keeps it, so the menu can be opened on several strips
    // without reducing them to one.
    if (! host.isSelected())
        host.selectAlone();
    const auto alive = juce::Component::SafePointer<juce::Component> (&host.stripComponent());
    showAtMenuPoint (buildSectionMenu (section), [this, alive, section] (int result)
                     {
                         // The view command needs the same strip section and base id that
                         // addSectionItems got in buildSectionMenu, or its items would not be
                         // recognised.
                         if (alive == nullptr || result <= 0 || host.performChannelCommand (result)
                             || StripView::performViewCommand (result, menuSections[section].stripSection, sectionItemsBase))
                             return;
                         if (result == 1)
                             host.resetSectionSettings (section);
                         else if (result == 2)
                             host.copySectionSettings (section);
                         else if (result == 3)
                             host.pasteSectionSettings (section); });
}

juce::PopupMenu StripAreaMenus::buildIconMenu() const
{
    juce::PopupMenu menu;
    const auto icon = channel.model().identity().icon;
    menu.addItem (1, tr ("Copy Icon"), icon > 0);
    menu.addItem (2, tr ("Paste Icon"), iconClipboard > 0);
    menu.addItem (3, tr ("Delete Icon"), icon > 0);
    StripView::addSectionItems (menu, 8, sectionItemsBase);
    StripSelection::addChannelMenuItems (menu);
    return menu;
}

// Copy reads this strip's icon; paste and delete write to the strips of actedOnStrips, so one
// choice can change a whole selection. Deleting is setting icon 0, the value that also greys Copy
// and Delete in buildIconMenu.
void StripAreaMenus::handleIconMenuResult (int result)
{
    if (result == 1)
    {
        iconClipboard = channel.model().identity().icon;
        A11y::announce (tr ("Icon copied"));
        return;
    }
    if (result != 2 && result != 3)
        return;
    const int id = result == 2 ? iconClipboard : 0;
    for (auto* s : host.actedOnStrips())
        StripIdentity::setIcon (s, id);
    A11y::announce (result == 2 ? tr ("Icon pasted") : tr ("Icon deleted"));
}

void StripAreaMenus::showIconMenu()
{
    const auto alive = juce::Component::SafePointer<juce::Component> (&host.stripComponent());
    showAtMenuPoint (buildIconMenu(), [this, alive] (int result)
                     {
                         if (alive == nullptr || result <= 0 || host.performChannelCommand (result) || StripView::performViewCommand (result, 8, sectionItemsBase))
                             return;
                         handleIconMenuResult (result); });
}

juce::PopupMenu StripAreaMenus::buildFaderMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (tr ("Fader"));
    menu.addItem (1, tr ("Reset to 0 dB"));
    menu.addSeparator();
    menu.addItem (2, tr ("Copy Value"));
    menu.addItem (3, tr ("Paste Value"), faderValueClipboard.has_value());
    menu.addSeparator();
    FaderMidi::addLearnItems (menu, identity.learnPath ("fader"), faderLearnBase);
    StripView::addSectionItems (menu, 9, faderSectionItemsBase);
    StripSelection::addChannelMenuItems (menu);
    return menu;
}

// Copy takes this strip's fader value, while reset and paste go to its linked channels too. Paste
// with nothing copied does nothing. Ids above 3 go to the learn handler unchecked, so the caller
// must have filtered out the other groups.
void StripAreaMenus::handleFaderMenuResult (int result)
{
    // Each fader is set alone: its own change must not spread it a second time.
    if (result == 1)
        host.setLinkedFadersAlone (0.0);
    else if (result == 2)
        faderValueClipboard = fader.fader.getValue();
    else if (result == 3 && faderValueClipboard)
        host.setLinkedFadersAlone (*faderValueClipboard);
    else if (result > 3)
        FaderMidi::handleMenuResult (identity.learnPath ("fader"), result, faderLearnBase);
}

void StripAreaMenus::showFaderMenu()
{
    const auto alive = juce::Component::SafePointer<juce::Component> (&host.stripComponent());
    showAtMenuPoint (buildFaderMenu(), [this, alive] (int result)
                     {
                         // View items have ids from 200 and must be tried here:
                         // handleFaderMenuResult would hand them to the learn handler, which gets
                         // whatever lies above 3.
                         if (alive == nullptr || result <= 0 || host.performChannelCommand (result) || StripView::performViewCommand (result, 9, faderSectionItemsBase))
                             return;
                         handleFaderMenuResult (result); });
}
