// The Key Commands window's content: the whole list, the list filtered by
// "edit", a row waiting for its new keys, and a conflict between two commands
// (the status line and both key boxes in red).

#include "mainwindow/KeyBindings.h"
#include "mainwindow/KeyCommandsWindow.h"
#include "tools/uishot/UiShotRegistry.h"

namespace
{
enum class KeysState
{
    list,
    filtered,
    capture,
    conflict
};

class KeyCommandsShot : public juce::Component
{
public:
    explicit KeyCommandsShot (KeysState state)
    {
        KeyCommands::keyOverrides.clear();
        if (state == KeysState::conflict)
            setCommandKey ("edit.find", "ctrl + N");
        setCommandKey ("mixer.focusZoom", "shift + Z");
        addAndMakeVisible (content);
        if (state == KeysState::filtered)
            content.search.setText ("edit", true);
        content.rebuild();
        content.list->selectRow (state == KeysState::conflict ? 1 : 2);
        if (state == KeysState::capture)
            content.startCapture (2);
        setSize (KeyCommandsUi::Content::width, KeyCommandsUi::Content::height);
    }

    ~KeyCommandsShot() override { KeyCommands::keyOverrides.clear(); }

    void resized() override { content.setBounds (getLocalBounds()); }

private:
    KeyCommandsUi::Content content;
};

uishot::Registration keysShot (const char* name, KeysState state)
{
    return uishot::Registration ({ name, { KeyCommandsUi::Content::width, KeyCommandsUi::Content::height }, uishot::Placement::fill, [state]
                                   { return std::make_unique<KeyCommandsShot> (state); } });
}

const auto list = keysShot ("key-commands", KeysState::list);
const auto filtered = keysShot ("key-commands-filter", KeysState::filtered);
const auto capture = keysShot ("key-commands-capture", KeysState::capture);
const auto conflict = keysShot ("key-commands-conflict", KeysState::conflict);
} // namespace
