// StripAreaMenus: the strip's area menus: the meter source menu (this strip, the linked
// strips, or with Option every strip beside it), the section settings menus
// (reset, copy and paste of one section), the icon menu with its clipboard and
// the fader menu with its value clipboard. Each is built from the strip's
// state by a build function (tests read the items), shown at the keyboard
// menu point or the mouse, and its result runs only while the strip exists.
// Message thread.

#include "ui/strip/StripAreaMenus.h"
#include "platform/A11y.h"
#include "ui/controls/FaderMidi.h"
#include "ui/controls/Mods.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"

namespace
{
/** Program-wide: the icon "Copy Icon" took (0 = none yet). */
int iconClipboard = 0;
/** Program-wide: the level "Copy Value" took, once it has. */
std::optional<double> faderValueClipboard;

constexpr int sectionItemsBase = 50, faderLearnBase = 10, faderSectionItemsBase = 200;

struct MenuSection
{
    const char* name;
    int stripSection;
};
constexpr MenuSection menuSections[] = { { "Fader", 9 }, { "Pan", 7 }, { "Output", 6 }, { "Sends", 4 }, { "Insert", 3 }, { "Input", 0 }, { "Filter", 2 } };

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
    if (Mods::option (juce::ModifierKeys::getCurrentModifiersRealtime()))
        return MeterScope::allChannels;
    return strip.place.linkedStrips().empty() ? MeterScope::thisStrip : MeterScope::selectedChannels;
}

juce::PopupMenu StripAreaMenus::buildMeterMenu (MeterScope scope) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (scope == MeterScope::allChannels        ? tr ("Meter Source (all channels)")
                           : scope == MeterScope::selectedChannels ? tr ("Meter Source (selected channels)")
                                                                   : tr ("Meter Source"));
    for (int src = 0; src < 3; ++src)
        menu.addItem (src + 1, meterSourceName (src), true, strip.channel().settings().meterSrc == src);
    StripSelection::addChannelMenuItems (menu);
    return menu;
}

void StripAreaMenus::setMeterSource (int src, MeterScope scope)
{
    std::vector<ChannelStrip*> targets { &strip };
    if (scope == MeterScope::allChannels)
    {
        targets = strip.place.stripsInRow();
        if (targets.empty())
            targets.push_back (&strip);
    }
    else if (scope == MeterScope::selectedChannels)
    {
        for (auto* s : strip.place.linkedStrips())
            targets.push_back (s);
    }
    for (auto* s : targets)
        s->channel().model().setMeterSource (src);
    A11y::announce (tr ("Meter source ") + meterSourceName (src)
                    + (scope == MeterScope::allChannels        ? tr (", all channels")
                       : scope == MeterScope::selectedChannels ? tr (", selected channels")
                                                               : juce::String()));
}

void StripAreaMenus::showMeterMenu()
{
    const auto scope = meterMenuScope();
    const auto self = juce::Component::SafePointer<ChannelStrip> (&strip);
    showAtMenuPoint (buildMeterMenu (scope), [self, scope] (int result)
                     {
                         auto* s = self.getComponent();
                         if (s == nullptr || result <= 0 || StripSelection::performChannelCommand (*s, result))
                             return;
                         if (result >= 1 && result <= 3)
                             s->areaMenus.setMeterSource (result - 1, scope); });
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
    menu.addItem (3, tr ("Paste {} Settings").replace ("{}", name), StripClipboard::sectionClipboardSection == section && ! StripClipboard::sectionClipboard.isVoid());
    StripView::addSectionItems (menu, m.stripSection, sectionItemsBase);
    StripSelection::addChannelMenuItems (menu);
    return menu;
}

void StripAreaMenus::showSectionMenu (int section)
{
    if (section < 0 || section > 6)
        return;
    if (! strip.selected)
    {
        StripSelection::clearSelection (strip);
        strip.setSelected (true);
        StripSelection::setAnchor (strip);
    }
    const auto self = juce::Component::SafePointer<ChannelStrip> (&strip);
    showAtMenuPoint (buildSectionMenu (section), [self, section] (int result)
                     {
                         auto* s = self.getComponent();
                         if (s == nullptr || result <= 0 || StripSelection::performChannelCommand (*s, result)
                             || StripView::performViewCommand (result, menuSections[section].stripSection, sectionItemsBase))
                             return;
                         if (result == 1)
                             StripClipboard::resetSectionSettings (*s, section);
                         else if (result == 2)
                             StripClipboard::copySectionSettings (*s, section);
                         else if (result == 3)
                             StripClipboard::pasteSectionSettings (*s, section); });
}

juce::PopupMenu StripAreaMenus::buildIconMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, tr ("Copy Icon"), strip.iconId() > 0);
    menu.addItem (2, tr ("Paste Icon"), iconClipboard > 0);
    menu.addItem (3, tr ("Delete Icon"), strip.iconId() > 0);
    StripView::addSectionItems (menu, 8, sectionItemsBase);
    StripSelection::addChannelMenuItems (menu);
    return menu;
}

void StripAreaMenus::handleIconMenuResult (int result)
{
    if (result == 1)
    {
        iconClipboard = strip.iconId();
        A11y::announce (tr ("Icon copied"));
        return;
    }
    if (result != 2 && result != 3)
        return;
    const int id = result == 2 ? iconClipboard : 0;
    const auto selection = StripSelection::selectionOf (strip);
    const bool inSelection = strip.selected && selection.size() > 1;
    const auto targets = inSelection ? selection : std::vector<ChannelStrip*> { &strip };
    for (auto* s : targets)
        s->identity.setIcon (id);
    A11y::announce (result == 2 ? tr ("Icon pasted") : tr ("Icon deleted"));
}

void StripAreaMenus::showIconMenu()
{
    const auto self = juce::Component::SafePointer<ChannelStrip> (&strip);
    showAtMenuPoint (buildIconMenu(), [self] (int result)
                     {
                         auto* s = self.getComponent();
                         if (s == nullptr || result <= 0 || StripSelection::performChannelCommand (*s, result) || StripView::performViewCommand (result, 8, sectionItemsBase))
                             return;
                         s->areaMenus.handleIconMenuResult (result); });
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
    FaderMidi::addLearnItems (menu, strip.identity.learnPath ("fader"), faderLearnBase);
    StripView::addSectionItems (menu, 9, faderSectionItemsBase);
    StripSelection::addChannelMenuItems (menu);
    return menu;
}

void StripAreaMenus::handleFaderMenuResult (int result)
{
    auto setAll = [this] (double db)
    {
        auto targets = strip.place.linkedStrips();
        targets.push_back (&strip);
        for (auto* s : targets)
        {
            // Each fader is set here; its own change must not spread it a second time.
            s->linkGuard = true;
            s->faderSection.fader.setValue (db, juce::sendNotificationSync);
            s->linkGuard = false;
        }
    };
    if (result == 1)
        setAll (0.0);
    else if (result == 2)
        faderValueClipboard = strip.faderSection.fader.getValue();
    else if (result == 3 && faderValueClipboard)
        setAll (*faderValueClipboard);
    else if (result > 3)
        FaderMidi::handleMenuResult (strip.identity.learnPath ("fader"), result, faderLearnBase);
}

void StripAreaMenus::showFaderMenu()
{
    const auto self = juce::Component::SafePointer<ChannelStrip> (&strip);
    showAtMenuPoint (buildFaderMenu(), [self] (int result)
                     {
                         auto* s = self.getComponent();
                         if (s == nullptr || result <= 0 || StripSelection::performChannelCommand (*s, result) || StripView::performViewCommand (result, 9, faderSectionItemsBase))
                             return;
                         s->areaMenus.handleFaderMenuResult (result); });
}
