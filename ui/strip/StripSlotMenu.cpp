// The right-click menu of a used insert slot (bypass, MIDI or key learn of
// the bypass, the channel items) and the effect menu an editor window opens
// for its slot. Both are shown without blocking; their results run only while
// the strip exists. A choice in the editor's effect menu goes through the
// slot's chooser like a choice in the chooser's own menu, and remembers the
// window's place so the new effect's editor opens there. Message thread.

#include "platform/A11y.h"
#include "ui/controls/FaderMidi.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInsertMenus.h"

namespace
{
constexpr int bypassItem = 1, learnBase = 20;
/** How long a remembered editor position is used. */
constexpr juce::uint32 positionKeptMs = 30000;
} // namespace

juce::PopupMenu StripInsertMenus::buildInsertSlotMenu (int k) const
{
    juce::PopupMenu menu;
    const auto path = identity.learnPath ("bypass" + juce::String (k));
    menu.addSectionHeader (tr ("Insert ") + juce::String (k + 1));
    menu.addItem (bypassItem, tr ("Bypass (mute this effect)"), true, insertsSection.bypassButtons[(size_t) k].getToggleState());
    menu.addSectionHeader (tr ("MIDI / Key Learn of the bypass"));
    FaderMidi::addLearnItems (menu, path, learnBase);
    StripSelection::addChannelMenuItems (menu);
    return menu;
}

bool StripInsertMenus::showInsertSlotMenu (int k)
{
    if (k < 0 || k > 3 || currentIdOf (insertsSection.insertBoxes[(size_t) k]) < 2)
        return false;
    auto menu = buildInsertSlotMenu (k);
    lastSlotMenu = menu;
    const auto target = StripView::elementMenuPoint();
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ target.x, target.y, 1, 1 }).withStandardItemHeight (30),
                        [self = juce::Component::SafePointer<juce::Component> (&stripHost.controlsParent()), this, k] (int result)
                        {
                            if (self != nullptr)
                                handleInsertSlotMenuResult (k, result);
                        });
    return true;
}

void StripInsertMenus::handleInsertSlotMenuResult (int k, int result)
{
    if (result <= 0 || k < 0 || k > 3 || stripHost.performChannelCommand (result))
        return;
    if (result == bypassItem)
    {
        auto& button = insertsSection.bypassButtons[(size_t) k];
        button.setToggleState (! button.getToggleState(), juce::dontSendNotification);
        if (button.onClick != nullptr)
            button.onClick();
        A11y::announce (tr ("Insert ") + juce::String (k + 1) + (button.getToggleState() ? tr (" bypassed") : tr (" active")));
        return;
    }
    FaderMidi::handleMenuResult (identity.learnPath ("bypass" + juce::String (k)), result, learnBase);
}

//==================================================================================================
void StripInsertMenus::showInsertMenuFrom (int k, juce::Component* anchor)
{
    if (k < 0 || k > 3)
        return;
    refreshInsertSlotMenu (k);
    auto& box = insertsSection.insertBoxes[(size_t) k];
    const int current = currentIdOf (box);
    juce::PopupMenu menu (*box.getRootMenu());
    lastSlotMenu = menu;
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    auto options = juce::PopupMenu::Options().withStandardItemHeight (30);
    if (anchor != nullptr)
        options = options.withTargetComponent (anchor);
    menu.showMenuAsync (options, [self = juce::Component::SafePointer<juce::Component> (&stripHost.controlsParent()), this, k, current] (int result)
                        {
                            if (self != nullptr)
                                handleInsertMenuFromResult (k, current, result); });
}

void StripInsertMenus::handleInsertMenuFromResult (int k, int c, int r)
{
    if (k < 0 || k > 3 || r == 0 || r == c)
        return;
    const auto slot = (size_t) k;
    const bool command = r >= 0x3FFFFF00 && r <= 0x3FFFFF06; // a search or view entry: no new effect
    if (auto* window = insertsSection.insertWindows[slot].get(); window != nullptr && ! command)
    {
        insertsSection.editorPositions[slot] = window->getScreenPosition();
        insertsSection.editorPositionUntil[slot] = InsertsSection::editorClock() + positionKeptMs;
    }
    insertsSection.insertChosenByUser[slot] = true;
    insertsSection.insertBoxes[slot].showTaken (r, juce::sendNotificationSync, [this, k, r]
                                                { channel.runEdit (ChannelEdit::set ("insert", r, k, ChannelEdit::Reach::alone)); });
}
