// The insert section of a strip: what the slots show as the channel changes
// them (the editor closed before an effect leaves, a load under way, a load
// that failed, a plug-in switched off for failing), and the slots' choices and
// bypass switches, which the mixer model carries to the linked channels
// (mixer/LinkedEdits.cpp). The channel makes, loads, publishes and retires the
// effects (mixer/ChannelSlots.cpp).

#include "ui/strip/sections/InsertsSection.h"
#include "effects/core/BuiltInEffects.h"
#include "mixer/MixerModel.h"
#include "platform/A11y.h"
#include "ui/controls/HelpText.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripHost.h"
#include "ui/strip/sections/ControlIds.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int firstHostedCode = BuiltInEffects::firstHostedCode;
constexpr float loadingAlpha = 0.55f;
/** A switched-on bypass button's background. */
constexpr juce::uint32 toggledButtonBg = 0xff1a1a1e;

bool rowInRange (int row)
{
    return row >= 0 && row <= 3;
}
} // namespace

InsertsSection::InsertsSection (Channel& channel, Host& host)
    : channelRef (channel), host (host)
{
    channel.setSlotsView (this);
}

InsertsSection::~InsertsSection()
{
    channelRef.setSlotsView (nullptr);
}

void InsertsSection::addControlsTo()
{
    insertViewport.setComponentID (ControlIds::inserts);
    insertContent.setComponentID (ControlIds::insertRows);
    outsButton.setComponentID (ControlIds::outs);
    insertViewport.setViewedComponent (&insertContent, false);
    insertViewport.setScrollBarsShown (false, false, true, false);
    insertViewport.allowVerticalWithoutScrollbar = insertViewport.passHorizontalGestures = true;
    host.controlsParent().addAndMakeVisible (insertViewport);
    outsButton.setButtonText (tr ("OUTS"));
    outsButton.setTitle (tr ("Instrument outputs"));
    insertContent.addChildComponent (outsButton);
    insertContent.setInterceptsMouseClicks (false, true);
    for (int i = 0; i < 4; ++i)
    {
        auto& box = insertBoxes[(size_t) i];
        box.setComponentID (ControlIds::row (ControlIds::insert, i));
        bypassButtons[(size_t) i].setComponentID (ControlIds::row (ControlIds::bypass, i));
        box.getProperties().set ("bigMenu", true);
        box.addItem (tr ("- Empty -"), 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.getProperties().set ("recessed", true);
        box.getProperties().set ("compact", true);
        insertContent.addAndMakeVisible (box);

        auto& bypass = bypassButtons[(size_t) i];
        bypass.setButtonText ("B");
        bypass.setClickingTogglesState (true);
        bypass.setColour (juce::TextButton::buttonOnColourId, juce::Colour (toggledButtonBg));
        bypass.setColour (juce::TextButton::textColourOnId, juce::Colour (::soloYellow));
        bypass.setAlpha (0.0f);
        bypass.setInterceptsMouseClicks (false, false);
        insertContent.addChildComponent (bypass);
    }
}

bool ChannelStrip::ringsOn (int typeCode) noexcept
{
    return Channel::ringsOn (typeCode);
}

std::function<void (const juce::String&, const juce::String&)> InsertsSection::warningBox =
    [] (const juce::String& title, const juce::String& message)
{
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                                             .withTitle (title)
                                             .withMessage (message)
                                             .withButton (tr ("OK")),
                                         nullptr);
};

//==================================================================================================
// What the channel tells of its slots.

void InsertsSection::slotEffectLeaving (int k)
{
    const auto slot = (size_t) k;
    insertWindows[slot].reset();
    insertBoxes[slot].getProperties().remove ("fxOpen");
}

void InsertsSection::slotEffectPlaced (int k)
{
    if (k == 0 && channel().identity().type == ChannelStrip::Instrument)
        host.controlsParent().resized(); // the input row shows the instrument of slot 0
}

void InsertsSection::builtInMadeForChoice (int k)
{
    const auto slot = (size_t) k;
    if (! suppressEditorOpen[slot] && k < 4)
        openInsertEditor (k);
    suppressEditorOpen[slot] = false;
}

bool InsertsSection::opensEditorOnArrival (int k) const
{
    return ! suppressEditorOpen[(size_t) k] && k < 4;
}

void InsertsSection::pluginLoadStarted (int k)
{
    if (k >= 4)
        return;
    auto& box = insertBoxes[(size_t) k];
    if (std::abs (box.getAlpha() - loadingAlpha) > 0.01f) // alpha is kept in 8 bits
        box.setAlpha (loadingAlpha);
    box.setTooltip (tr ("Loading plug-in"));
}

void InsertsSection::pluginLoadEnded (int k)
{
    if (k >= 4)
        return;
    auto& box = insertBoxes[(size_t) k];
    if (box.getAlpha() != 1.0f)
        box.setAlpha (1.0f);
    box.setTooltip (helpText ("h.s.insert"));
}

void InsertsSection::openEditor (int k)
{
    openInsertEditor (k);
}

void InsertsSection::pluginLoadFailed (int, const juce::String& hostName)
{
    auto message = tr ("Could not load the plug-in");
    if (hostName.isNotEmpty())
        message << " \"" << hostName << "\"";
    message << tr (". It may be unsupported, damaged, or not an effect.");
    if (warningBox)
        warningBox (tr ("Plug-In"), message);
}

void InsertsSection::hostedFailureChanged (int k, bool failed, const juce::String& pluginName)
{
    const auto slot = (size_t) k;
    if (! failed)
    {
        if (k < 4 && channel().inserts().pluginLoadId (slot) == 0)
            insertBoxes[slot].setTooltip (helpText ("h.s.insert"));
        return;
    }
    // The slot shows the plug-in switched off, with the reason; the user is told once.
    if (k < 4)
    {
        bypassButtons[slot].setToggleState (channel().insertSlotBypassed (k), juce::dontSendNotification);
        insertBoxes[slot].setTooltip (tr ("Switched off: the plug-in's output stayed invalid after three recoveries. Switch it on to try again."));
        host.controlsParent().repaint();
    }
    const auto notice = tr ("Plug-in switched off: ") + pluginName + tr (" kept giving invalid output.");
    A11y::announce (notice);
    StripHost::current().showStatusNotice (notice);
}

void InsertsSection::slotContentArriving (int k, int id, const juce::String& name)
{
    closeInsertEditor (k);
    if (id > 1 && insertBoxes[(size_t) k].indexOfItemId (id) < 0)
        ensureInsertSlotItem (k, id, name);
}

void InsertsSection::slotContentPlaced (int k)
{
    const auto slot = (size_t) k;
    const int id = channel().insertSlotId (k);
    insertBoxes[slot].setSelectedId (id, juce::dontSendNotification);
    bypassButtons[slot].setToggleState (channel().insertSlotBypassed (k), juce::dontSendNotification);
    if (channel().inserts().pluginLoadId (slot) == 0 && insertBoxes[slot].getAlpha() != 1.0f)
    {
        insertBoxes[slot].setAlpha (1.0f); // no load under way here any more
        insertBoxes[slot].setTooltip (helpText ("h.s.insert"));
    }
    // A built-in id without an effect object gets a fresh one on the next tick, unseen.
    if (id > 1 && id < firstHostedCode && channel().effects()[slot] == nullptr)
        suppressEditorOpen[slot] = true;
}

void InsertsSection::slotsRearranged()
{
    host.updateInsertRows();
}

//==================================================================================================
void InsertsSection::setInsertSlotChoice (int k, int id, bool bypassed)
{
    channel().placeInsertSlot (k, id, bypassed);
    if (k >= 0 && k < 4)
    {
        insertBoxes[(size_t) k].setSelectedId (id, juce::dontSendNotification);
        bypassButtons[(size_t) k].setToggleState (bypassed, juce::dontSendNotification);
    }
}

void InsertsSection::ensureInsertSlotItem (int k, int id, const juce::String& pluginName)
{
    if (k < 0 || k >= 4 || id < 2)
        return;
    auto& box = insertBoxes[(size_t) k];
    if (box.indexOfItemId (id) >= 0)
        return;
    auto text = id >= firstHostedCode && pluginName.isNotEmpty() ? pluginName : Channel::insertEffectName (id);
    if (id >= firstHostedCode && ! channel().knowsHostedCode (id))
        text = "(missing) " + text;
    box.addItem (text, id);
}

//==================================================================================================
void InsertsSection::insertSlotChanged (int slot)
{
    const int shown = insertBoxes[(size_t) slot].getSelectedId();
    if (host.runInsertMenuCommand (slot, shown))
        return;
    // The chooser's choice; one it does not list (it shows none) is the one the model took.
    const int id = shown > 0 ? shown : channel().insertSlotId (slot);
    if (id <= 1)
    {
        channel().forgetEmptiedSlot (slot);
        bypassButtons[(size_t) slot].setToggleState (false, juce::dontSendNotification);
    }
    updateVisibleInsertRowsFromSlots();
    if (! insertChosenByUser[(size_t) slot])
        return;
    insertChosenByUser[(size_t) slot] = false;
    // A choice the user made here is an edit of the slot's effect: the mixer model gives it to
    // the same slot of the linked channels that offer it, and their strips follow. What is
    // announced is how many of them took it.
    const auto* mixer = host.thisStrip().place.mixer;
    if (mixer == nullptr)
        return;
    std::vector<const Channel*> without;
    for (const auto* linked : mixer->linkedChannels (channel()))
        if (linked->insertSlotId (slot) != id)
            without.push_back (linked);
    host.applyEdit (ChannelEdit::set ("insert", id, slot));
    const auto changed = (int) std::count_if (without.begin(), without.end(), [slot, id] (const Channel* c)
                                              { return c->insertSlotId (slot) == id; });
    if (changed > 0)
        A11y::announce ((id <= 1 ? tr ("Slot also cleared in ") : tr ("Plug-in also put in ")) + juce::String (changed)
                        + (changed == 1 ? tr (" other channel") : tr (" other channels")));
}

void InsertsSection::slotChosenByLink (int k, int id)
{
    if (k < 0 || k >= 4)
        return;
    suppressEditorOpen[(size_t) k] = id != 1; // the editor opens on the user's strip only
    insertChosenByUser[(size_t) k] = false;
    // The chooser shows the model's choice, whether or not its own menu was ever built.
    ensureInsertSlotItem (k, id, {});
    insertBoxes[(size_t) k].setSelectedId (id, juce::dontSendNotification);
    updateVisibleInsertRowsFromSlots();
    // The chooser showed the model's choice without its notification; assistive technology
    // still hears that its value changed, as for a choice made in it.
    if (auto* handler = insertBoxes[(size_t) k].getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void InsertsSection::updateVisibleInsertRowsFromSlots()
{
    host.updateInsertRows();
}

void InsertsSection::setInsertBypass (int row, bool bypassed)
{
    if (! rowInRange (row))
        return;
    // The mixer model's one law for a slot's bypass; the bypass buttons follow their models.
    host.applyEdit (ChannelEdit::set ("bypass", bypassed ? 1.0 : 0.0, row));
    host.controlsParent().repaint();
}
