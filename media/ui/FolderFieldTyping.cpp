#include "media/ui/FolderFieldTyping.h"

namespace RecorderUi
{
namespace
{
template <typename Type>
Type* findIn (juce::Component& root)
{
    if (auto* found = dynamic_cast<Type*> (&root))
        return found;
    for (auto* child : root.getChildren())
        if (auto* found = findIn<Type> (*child))
            return found;
    return nullptr;
}

/** True for a key that changes the text of a field (not a move, not a shortcut). */
bool editsText (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isCommandDown() || mods.isAltDown())
        return false;
    return key.getTextCharacter() >= ' ' || key == juce::KeyPress::backspaceKey || key == juce::KeyPress::deleteKey;
}
} // namespace

std::unique_ptr<FolderFieldTyping> FolderFieldTyping::attachToOpenChooser()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            if (auto* browser = findIn<juce::FileBrowserComponent> (*box))
                for (auto* child : browser->getChildren())
                    // The file field is the browser's own text box (the folder box is a combo box).
                    if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                        return std::unique_ptr<FolderFieldTyping> (new FolderFieldTyping (*box, *browser, *field));
    return nullptr;
}

FolderFieldTyping::FolderFieldTyping (juce::FileChooserDialogBox& b, juce::FileBrowserComponent& fb, juce::TextEditor& f)
    : box (&b), browser (&fb), field (&f)
{
    field->addKeyListener (this);
    if (auto* list = dynamic_cast<juce::Component*> (browser->getDisplayComponent()))
        list->addMouseListener (this, true);
}

FolderFieldTyping::~FolderFieldTyping()
{
    if (field != nullptr)
        field->removeKeyListener (this);
    if (browser != nullptr)
        if (auto* list = dynamic_cast<juce::Component*> (browser->getDisplayComponent()))
            list->removeMouseListener (this);
}

juce::File FolderFieldTyping::folderNamedBy (const juce::String& text, const juce::File& shownFolder)
{
    const auto t = text.trim();
    if (t.isEmpty())
        return {};
    if (t == "~" || t.startsWith ("~/"))
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (t.substring (1).trimCharactersAtStart ("/"));
    return shownFolder.getChildFile (t);
}

bool FolderFieldTyping::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (field == nullptr || browser == nullptr || box == nullptr)
        return false;
    if (field->isReadOnly() && editsText (key))
    {
        // Typing starts a path of its own, in place of the names of the rows chosen.
        field->setReadOnly (false);
        field->selectAll();
        return false; // the field itself takes the key now
    }
    if (key == juce::KeyPress::returnKey && ! field->isReadOnly())
    {
        const auto folder = folderNamedBy (field->getText(), browser->getRoot());
        if (folder.isDirectory())
        {
            field->setText (folder.getFullPathName(), false);
            box->exitModalState (1);
            return true;
        }
    }
    return false;
}

void FolderFieldTyping::mouseDown (const juce::MouseEvent&)
{
    // A click on the list chooses rows again: they, not a typed path, are the result.
    if (field != nullptr)
        field->setReadOnly (true);
}
} // namespace RecorderUi
