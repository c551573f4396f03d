#pragma once

// The file field of the framework's own folder chooser (there is no desktop chooser program on
// this system) is read-only whenever several items may be chosen, so a path typed into it went
// nowhere. Attached to an open chooser, this lets the field take typing: the first key typed
// into it makes it editable (the chooser's result is then the typed path), a click on the list
// makes it read-only again (the rows chosen are the result), and Return on the path of an
// existing folder chooses that folder at once. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace RecorderUi
{
class FolderFieldTyping : private juce::KeyListener, private juce::MouseListener
{
public:
    /** Attaches to the chooser dialog shown last on the desktop; null when none is open. It may
        outlive the dialog (it then does nothing). */
    static std::unique_ptr<FolderFieldTyping> attachToOpenChooser();
    ~FolderFieldTyping() override;

    /** The folder the field's text names: an absolute path, "~" for the home folder, or a path
        from the folder shown; none when the text is empty. */
    static juce::File folderNamedBy (const juce::String& text, const juce::File& shownFolder);

private:
    FolderFieldTyping (juce::FileChooserDialogBox& box, juce::FileBrowserComponent& browser, juce::TextEditor& field);
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void mouseDown (const juce::MouseEvent& e) override;

    juce::Component::SafePointer<juce::FileChooserDialogBox> box;
    juce::Component::SafePointer<juce::FileBrowserComponent> browser;
    juce::Component::SafePointer<juce::TextEditor> field;
};
} // namespace RecorderUi
