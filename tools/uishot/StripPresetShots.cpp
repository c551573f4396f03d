// A strip's preset popup with the pointer on a stored preset (its x and
// pencil showing), the Copy Channel dialog with one part unticked, and the
// insert and sends divider's bubble while it is dragged.

#include "tools/uishot/ShotWindows.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/controls/PresetMenuItem.h"
#include "ui/look/FocusLine.h"
#include "ui/look/LookVariables.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/PresetPartsChooser.h"
#include "ui/strip/StripHost.h"
#include "ui/strip/StripInternals.h"

namespace
{
using uishot::pictureOf;
using uishot::Placement;

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** The row of that name in an open menu window. */
PresetMenuItem* rowIn (juce::Component& c, const juce::String& name)
{
    if (auto* row = dynamic_cast<PresetMenuItem*> (&c); row != nullptr && row->name == name)
        return row;
    for (auto* child : c.getChildren())
        if (auto* row = rowIn (*child, name))
            return row;
    return nullptr;
}

std::unique_ptr<juce::Component> presetPopupShot()
{
    juce::Component window;
    window.setBounds (40, 40, 140, 60);
    ChannelStrip strip (ChannelStrip::Audio, 1);
    strip.setSize (100, 800);
    auto& box = StripInternals::of (strip).presetBox;
    box.clear (juce::dontSendNotification);
    const char* const names[] = { "Default", "Bright Vocal", "Kick In", "Room Mics", "Warm Bass" };
    for (int i = 0; i < 5; ++i)
        box.addItem (names[i], i + 1);
    box.setSelectedId (5, juce::dontSendNotification);
    // Every preset but the built-in "Default" has a file behind it.
    box.isStored = [] (const juce::String& n)
    { return n != "Default"; };
    window.addAndMakeVisible (box);
    box.setBounds (10, 10, 120, 24);
    window.addToDesktop (0);
    window.setVisible (true);
    window.setWantsKeyboardFocus (true);
    window.grabKeyboardFocus();

    // The menu window and its rows are the framework's: a busy machine can
    // rebuild or close them between two turns of the loop, so they are held
    // by safe pointers and looked up again (the menu opened again) until the
    // picture is taken from a row that is still there.
    const auto findRow = [&window] (juce::Component::SafePointer<juce::Component>& menu, juce::Component::SafePointer<PresetMenuItem>& row)
    {
        for (int c = 0; c < juce::Desktop::getInstance().getNumComponents(); ++c)
            if (auto* w = juce::Desktop::getInstance().getComponent (c); w != &window && w->isVisible())
                if (auto* r = rowIn (*w, "Kick In"))
                {
                    menu = w;
                    row = r;
                    return;
                }
    };
    juce::Image image;
    // A menu closes itself once another program's window takes the focus (one drawing on the
    // same display): the shot's window takes it back at every turn, and the menu is opened
    // again while no picture was taken.
    for (int attempt = 0; attempt < 20 && ! image.isValid(); ++attempt)
    {
        uishot::takeFocusNow (window);
        juce::Desktop::setMousePosition ({ 1, 1 });
        if (! box.isPopupActive())
            box.showPopup();
        juce::Component::SafePointer<juce::Component> menu;
        juce::Component::SafePointer<PresetMenuItem> row;
        for (int i = 0; i < 60 && row == nullptr; ++i)
        {
            uishot::takeFocusNow (window);
            pump (10);
            findRow (menu, row);
        }
        if (row == nullptr)
            continue;
        // The pointer on the row's x: the row lights up with both marks, the x in red. The
        // pointer is the display's: another program drawing on the same display may move it
        // away while the loop turns (the menu then lights no row), so the pointer is put back
        // until a turn ends with the row lit and its x marked, and the picture is taken then,
        // with nothing run between.
        for (int i = 0; i < 100 && ! image.isValid(); ++i)
        {
            if (row == nullptr)
                findRow (menu, row);
            if (row == nullptr || menu == nullptr)
                break;
            uishot::takeFocusNow (window);
            juce::Desktop::setMousePosition (row->localPointToGlobal (juce::Point<int> (12, row->getHeight() / 2)));
            pump (i == 0 ? 200 : 30);
            if (row == nullptr || menu == nullptr)
                continue;
            row->mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 12.0f, 15.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                              0.0f, row, row, juce::Time::getCurrentTime(), { 12.0f, 15.0f }, juce::Time::getCurrentTime(), 1, false));
            if (row->isItemHighlighted() && row->hoverDelete)
                image = uishot::snapshotOf (*menu);
        }
    }
    juce::PopupMenu::dismissAllActiveMenus();
    pump (30);
    window.removeAllChildren();
    return pictureOf (image);
}

PresetParts::Chooser* chooserIn (juce::Component& c)
{
    if (auto* chooser = dynamic_cast<PresetParts::Chooser*> (&c))
        return chooser;
    for (auto* child : c.getChildren())
        if (auto* chooser = chooserIn (*child))
            return chooser;
    return nullptr;
}

std::unique_ptr<juce::Component> copyPartsShot()
{
    ChannelStrip strip (ChannelStrip::Audio, 1);
    strip.setSize (100, 800);
    strip.setChannelName ("Vocals");
    PresetParts::lastMask = 63;
    StripSelection::showCopyPartsDialog (strip);
    pump (50);
    juce::Image image;
    auto* manager = juce::ModalComponentManager::getInstance();
    if (auto* dialog = manager->getNumModalComponents() > 0 ? manager->getModalComponent (0) : nullptr)
    {
        if (auto* chooser = chooserIn (*dialog))
            chooser->partToggles[5]->setToggleState (false, juce::sendNotificationSync); // no meter source
        if (auto* chooser = chooserIn (*dialog))
            chooser->syncAllToggle();
        pump (20);
        // The dialog's Copy key holds the keyboard focus with its ring, as after the dialog
        // opened from a key. The look shows the ring for a focus that came by the keyboard, as
        // its listeners learn at a focus change after they were made, and another program
        // drawing on the same display may take the focus away (and the dialog's guard hands it
        // back, with or without the ring): the focus is given to the key again until a turn
        // ends with the key holding it with its ring, and the picture is taken then.
        juce::Component::SafePointer<juce::Component> safeDialog (dialog);
        const auto defaultKey = [&safeDialog]() -> juce::Component*
        {
            if (safeDialog != nullptr)
                for (auto* child : safeDialog->getChildren())
                    if (auto* key = dynamic_cast<juce::TextButton*> (child); key != nullptr && key->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)))
                        return key;
            return nullptr;
        };
        // Its ring shows once the focus change has been told to the desktop's listeners (a
        // posted step), so the loop turns between taking the focus and the look.
        for (int i = 0; i < 500; ++i)
        {
            auto* key = defaultKey();
            if (key == nullptr || (key->hasKeyboardFocus (false) && ZantuLook::showsFocusLine (*key)))
                break;
            if (key->hasKeyboardFocus (false))
                key->giveAwayKeyboardFocus();
            uishot::takeFocusNow (*key);
            pump (10);
        }
        if (safeDialog == nullptr)
            return pictureOf (image);
        image = uishot::snapshotOf (*dialog);
        dialog->exitModalState (0);
    }
    pump (20);
    return pictureOf (image);
}

/** A strip on the strip area with its insert and sends divider held and dragged a slot down;
    its host shows the strip, as the strip area's does, so the drag lays it out again. */
class DividerHeld : public juce::Component
{
public:
    DividerHeld()
    {
        StripHost::install (&host);
        strip.setChannelName ("Vocals");
        StripInternals::of (strip).insertsSection.ensureInsertSlotItem (0, 4, {});
        StripInternals::of (strip).insertsSection.setInsertSlotChoice (0, 4, false);
        StripInternals::of (strip).insertsSection.ensureInsertSlotItem (1, 3, {});
        StripInternals::of (strip).insertsSection.setInsertSlotChoice (1, 3, false);
        addAndMakeVisible (strip);
        setSize (100, 800);
        strip.setBounds (getLocalBounds());
        auto& handle = *StripInternals::of (strip).insertSendsSplitHandle;
        const auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> down (50.0f, 4.0f), moved (50.0f, 26.0f);
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        handle.mouseDown ({ source, down, left, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &handle, &handle, now, down, now, 1, false });
        handle.mouseDrag ({ source, moved, left, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &handle, &handle, now, down, now, 1, false });
    }

    ~DividerHeld() override
    {
        StripInternals::of (strip).insertSendsSplitHandle->removeBubble();
        StripView::setInsertSendsSplit (10);
        StripHost::uninstall (&host);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (stripAreaBg)); }

    struct ShownStrip : StripHost
    {
        explicit ShownStrip (ChannelStrip& s) : strip (s) {}
        std::vector<ChannelStrip*> shownStrips() override { return { &strip }; }
        ChannelStrip& strip;
    };

    ChannelStrip strip { ChannelStrip::Audio, 1 };
    ShownStrip host { strip };
};

const uishot::Registration presetPopup ({ "strip-preset-popup", { 300, 260 }, Placement::window, presetPopupShot });
const uishot::Registration dividerBubble ({ "strip-divider-bubble", { 100, 800 }, Placement::window, []
                                            { return std::make_unique<DividerHeld>(); } });
const uishot::Registration copyParts ({ "strip-copy-parts", { 420, 240 }, Placement::window, copyPartsShot });
} // namespace
