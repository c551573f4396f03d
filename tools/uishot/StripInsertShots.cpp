// A strip's insert slot menu as it opens (grouped built-in effects inside the
// plug-in host's part), the right-click menu of a used slot, an insert's
// editor window and the Save Channel Preset dialog, each captured from its
// own window.

#include "effects/core/InsertEffect.h"
#include "tests/support/StripControls.h"
#include "tools/uishot/ShotWindows.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripInternals.h"

namespace
{
using uishot::pictureOf;
using uishot::Placement;

std::unique_ptr<juce::Component> slotMenuShot()
{
    ChannelStrip strip (ChannelStrip::Audio, 1);
    strip.setSize (100, 800);
    StripInternals::of (strip).insertsSection.ensureInsertSlotItem (0, 4, {});
    StripInternals::of (strip).insertsSection.setInsertSlotChoice (0, 4, false); // Compressor, ticked with its category
    StripInternals::of (strip).insertMenus.refreshInsertSlotMenu (0);

    return uishot::pictureOfMenu (*StripControls::insertBox (strip, 0).getRootMenu(), { 200, 40 }, 22);
}

std::unique_ptr<juce::Component> slotRightClickShot()
{
    ChannelStrip strip (ChannelStrip::Audio, 3);
    strip.setSize (100, 800);
    strip.setChannelName ("Vocals");
    StripInternals::of (strip).insertsSection.ensureInsertSlotItem (1, 4, {});
    StripInternals::of (strip).insertsSection.setInsertSlotChoice (1, 4, true); // a bypassed Compressor in insert 2

    return uishot::pictureOfMenu (StripInternals::of (strip).insertMenus.buildInsertSlotMenu (1), { 200, 40 });
}

std::unique_ptr<juce::Component> insertEditorShot()
{
    ChannelStrip strip (ChannelStrip::Audio, 1);
    strip.setSize (100, 800);
    strip.setChannelName ("Vocals");
    StripInternals::of (strip).insertsSection.ensureInsertSlotItem (1, 4, {});
    StripInternals::of (strip).insertsSection.setInsertSlotChoice (1, 4, false);
    auto compressor = Channel::effectCreator (4);
    if (compressor == nullptr)
        return pictureOf ({});
    for (int i = 0; i < compressor->numParams(); ++i)
        if (const auto* info = compressor->paramInfo (i); info != nullptr && juce::String (info->name).containsIgnoreCase ("thresh"))
            compressor->setParamClamped (i, -24.0f);
    strip.channel().setInsertEffect (1, std::move (compressor));
    StripInternals::of (strip).insertsSection.openInsertEditor (1);
    juce::Image image;
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    if (auto* window = StripInternals::of (strip).insertsSection.insertWindows[1].get())
        image = uishot::snapshotOf (*window);
    StripInternals::of (strip).insertsSection.closeInsertEditor (1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return pictureOf (image);
}

std::unique_ptr<juce::Component> presetSaveShot()
{
    ChannelStrip strip (ChannelStrip::Audio, 1);
    strip.setSize (100, 800);
    strip.setChannelName ("Vocals");
    StripInternals::of (strip).presetDialogs.showSavePresetDialog();
    juce::Image image;
    // The dialog's own state, not a length of time: shown on the desktop, modal, placed (its
    // second placing is posted), with its name field holding the keyboard focus. A loaded
    // display hands the window its focus late, or another program drawing on the display
    // takes it (and the field then shows no cursor), and the field's focus-in moves its
    // cursor: the focus is taken here until the field holds it, and nothing runs between that
    // and the picture.
    juce::TextEditor* name = nullptr;
    auto* dialog = StripPresetDialogs::lastPresetDialog.getComponent();
    const auto ready = [&]
    {
        dialog = StripPresetDialogs::lastPresetDialog.getComponent();
        name = dialog != nullptr ? dialog->getTextEditor ("name") : nullptr;
        if (name == nullptr || ! dialog->isShowing() || dialog->getPeer() == nullptr || ! dialog->isCurrentlyModal())
            return false;
        return name->hasKeyboardFocus (false) || uishot::takeFocusNow (*name);
    };
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10); // the posted placing
    for (int waited = 0; waited < 5000 && ! ready(); waited += 10)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    if (dialog != nullptr && name != nullptr)
    {
        // The name stands selected with the text cursor after it, as the field shows it once its
        // window has the focus (its focus-in selects the whole text and puts the cursor at its
        // end). The cursor blinks by a timer started when it was placed, so it is made again
        // just before the picture: it shows as right after a key press, lit, every run.
        name->setCaretPosition (0);
        name->setHighlightedRegion ({ 0, name->getTotalNumChars() });
        name->setCaretVisible (false);
        name->setCaretVisible (true);
        image = uishot::snapshotOf (*dialog);
    }
    if (dialog != nullptr)
        dialog->exitModalState (0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return pictureOf (image);
}

const uishot::Registration slotMenu ({ "strip-slot-menu", { 400, 600 }, Placement::window, slotMenuShot });
const uishot::Registration slotRightClick ({ "strip-insert-slot-menu", { 300, 400 }, Placement::window, slotRightClickShot });
const uishot::Registration insertEditor ({ "strip-insert-editor", { 760, 380 }, Placement::window, insertEditorShot });
const uishot::Registration presetSave ({ "strip-preset-save", { 400, 400 }, Placement::window, presetSaveShot });
} // namespace
