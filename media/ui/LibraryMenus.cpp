/*
 * Builds the playlist popup and name dialog and passes the user's answer on once it comes. Both
 * are shown without blocking, so their callbacks run after the function here has returned and must
 * check that what they use still exists. The name dialog is built by one function and shown by
 * another, which also hands its lifetime to the modal state.
 */
#include "media/ui/LibraryMenus.h"

#include "ui/look/DialogUtil.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

namespace RecorderUi
{
juce::PopupMenu makeLibraryMenu (const std::vector<PlayerLib::MenuEntry>& entries)
{
    juce::PopupMenu menu;
    for (const auto& e : entries)
    {
        // Id 0 cannot be a real item, since the popup reports 0 when it is dismissed without a
        // choice.
        if (e.id == 0)
            menu.addSeparator();
        else
            menu.addItem (e.id, e.text, e.enabled);
    }
    return menu;
}

void showPlaylistMenu (PlayerLib::MediaLibrary& library, const juce::String& name)
{
    auto menu = makeLibraryMenu (library.playlistMenu (name));
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    // The name is captured by value and the library through a weak reference, as the menu can
    // outlive both the caller's string and the library.
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition().withStandardItemHeight (30),
                        [weak = juce::WeakReference<PlayerLib::MediaLibrary> (&library), name] (int id)
                        {
                            if (id != 0 && weak != nullptr)
                                weak->handlePlaylistMenu (id, name);
                        });
}

std::unique_ptr<juce::AlertWindow> makePlaylistNameDialog (const juce::String& title, const juce::String& message,
                                                           const juce::String& text, juce::Component* anchor)
{
    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, anchor);
    window->addTextEditor ("name", text, {});
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    return window;
}

juce::AlertWindow* showPlaylistNameDialog (const juce::String& title, const juce::String& message, const juce::String& text,
                                           juce::Component* anchor, std::function<void (const juce::String&)> onOk)
{
    // Ownership leaves the unique_ptr here: the final true of enterModalState makes JUCE delete
    // the window when it is dismissed, so the returned pointer must not be deleted or kept past
    // that.
    auto* window = makePlaylistNameDialog (title, message, text, anchor).release();
    DialogUtil::placeNearMouseSoon (*window);
    juce::Component::SafePointer<juce::AlertWindow> dialog (window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [dialog, onOk = std::move (onOk)] (int result)
                                 {
                                     if (result == 1 && dialog != nullptr && onOk != nullptr)
                                         onOk (dialog->getTextEditorContents ("name"));
                                 }),
                             true);
    DialogUtil::focusTextField (*window, "name");
    return window;
}
} // namespace RecorderUi
