/*
 * Finds the id that a key press starts and stores which key belongs to which id. Key texts are
 * parsed and reduced by normaliseKeyPress to modifier bits and a code before they are matched with
 * a press, so two spellings of one key meet. setCommandKey picks the store from the id's prefix:
 * the learn host for pads and learned controls, KeyCommands::keyOverrides for other ids, which
 * loadKeyCommands fills and saveKeyCommands writes out. learnKey stores through setKeyShortcut
 * instead, and asks the host before it moves a key that is in use.
 */
#include "mainwindow/KeyBindings.h"

#include "control/LearnActions.h"
#include "mainwindow/LearnedKeys.h"
#include "platform/A11y.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/JsonText.h"
#include "ui/look/text/Translation.h"

namespace
{
constexpr int keyCommandsTextCap = 1024 * 1024;
constexpr int highPriority = 90;

bool isPadId (const juce::String& id) { return id.startsWith ("pad."); }
bool isLearnId (const juce::String& id) { return id.startsWith ("learn:"); }

// An unknown id gives the same empty text as an entry without a default key, so callers can't tell
// the two apart here.
juce::String defaultKeyOf (const juce::String& id)
{
    LearnActions::rebuild();
    for (const auto& row : LearnActions::catalogue)
        if (id == row.id)
            return juce::String::fromUTF8 (row.defaultKey);
    return {};
}

bool isCatalogueId (const juce::String& id)
{
    LearnActions::rebuild();
    for (const auto& row : LearnActions::catalogue)
        if (id == row.id)
            return true;
    return false;
}

juce::String iconText (const juce::String& keyText)
{
    return juce::KeyPress::createFromDescription (keyText).getTextDescriptionWithIcons();
}
} // namespace

//==================================================================================================
int controlLetterKeyCode (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool control = (key.getModifiers().getRawFlags() & juce::ModifierKeys::ctrlModifier) != 0;
    // With Control held, code 19 becomes 19 + 65 - 1 = 83, the letter S. Without Control the code
    // passes through unchanged.
    if (control && code >= 1 && code <= 26 && code != 8 && code != 9 && code != 13)
        return code + 'A' - 1;
    return code;
}

// Control+S ends as modifiers 2 and code 115 whether it arrives as code 19 or as the letter S: the
// code goes back to a letter first and to lower case last.
NormalisedKey normaliseKeyPress (const juce::KeyPress& key)
{
    const auto raw = key.getModifiers().getRawFlags();
    const bool shift = (raw & juce::ModifierKeys::shiftModifier) != 0;
    const bool control = (raw & juce::ModifierKeys::ctrlModifier) != 0;
    const bool option = (raw & juce::ModifierKeys::altModifier) != 0;
    int code = controlLetterKeyCode (key);

    // Control and Command share bit 2, so a default written with Command matches a press with
    // Control. The bits are combined with or, so both held together still give 2.
    int bits = (shift ? 1 : 0) | (control ? 2 : 0) | (option ? 4 : 0)
               | ((raw & juce::ModifierKeys::commandModifier) != 0 ? 2 : 0);
    if (code == 127)
        code = 0xF728; // forward delete

    const int withoutShift = bits & ~1;
    // Without Option the Shift bit is kept: Shift with '+' becomes '=' with bits 1, which stays
    // distinct from '=' alone with bits 0.
    if (! option)
    {
        if (code == ')' && shift)
            code = '0';
        else if (code == '+')
            code = '=';
        else if (code == '_')
            code = '-';
    }
    else
    {
        // With Option held the same key can deliver another character, so several codes fold into
        // one. On the '=' and '-' keys Shift is dropped as well: Option+Shift with '+' goes from
        // bits 5 to bits 4, the same as Option with '='. The branches for 0 leave the Shift bit
        // alone.
        if (code == ')' && shift)
            code = '0';
        else if (code == '+' || code == 0xB1 || code == 0x2260)
            code = '=', bits = withoutShift;
        else if (code == '_' || code == 0x2013 || code == 0x2014)
            code = '-', bits = withoutShift;
        else if (code == 0xB0 || code == 0xBA)
            code = '0';
        else if (code == '-' || code == '=')
            bits = withoutShift;
    }

    // Letters compare in lower case, so only the Shift bit tells a shifted letter from a plain
    // one.
    if (code >= 1 && code <= 255 && code >= 'A' && code <= 'Z')
        code += 'a' - 'A';
    return { bits, code };
}

LearnKeyPress learnKeyPress (const juce::KeyPress& key)
{
    return { key.getKeyCode(), key.getModifiers().getRawFlags(), key.getTextCharacter() };
}

juce::KeyPress toKeyPress (const LearnKeyPress& key)
{
    return juce::KeyPress (key.keyCode, juce::ModifierKeys (key.modifierFlags), key.textCharacter);
}

bool keyTextMatches (const juce::String& keyText, const juce::KeyPress& key)
{
    if (keyText.isEmpty())
        return false;
    const auto parsed = juce::KeyPress::createFromDescription (keyText);
    // A text that doesn't parse matches no press.
    return parsed.isValid() && normaliseKeyPress (parsed) == normaliseKeyPress (key);
}

bool setCommandKey (const juce::String& id, const juce::String& keyText)
{
    if (isPadId (id))
    {
        const int pad = LearnActions::padIndexFromId (id);
        // Only indices 0 to 63 reach the host; any other number stores nothing.
        if (pad < 0 || pad >= 64)
            return false;
        return LearnHost::current().padAssignKeyHook (pad, keyText);
    }
    // The prefix "learn:" is six characters long; the host gets the id without it.
    if (isLearnId (id))
        return LearnHost::current().assignKeyHook (id.substring (6), keyText);

    // A key written back by the framework ("ctrl + S") that names the default key is no change.
    const auto defaultKey = defaultKeyOf (id);
    // An empty text means "no key", which is the default only when the catalogue gives none. For
    // an id with a default it is stored as an empty override, so a removed key doesn't fall back
    // to that default. With a default of "command + S", the text "ctrl + S" has the same
    // normalised form and erases the override instead.
    const bool isDefault = keyText.isEmpty() ? defaultKey.isEmpty()
                                             : keyTextMatches (defaultKey, juce::KeyPress::createFromDescription (keyText));
    if (isDefault)
        KeyCommands::keyOverrides.erase (id);
    else
        KeyCommands::keyOverrides[id] = keyText;
    return true;
}

bool hasKeyConflict (const juce::String& id)
{
    const auto keyText = LearnActions::keyTextFor (id);
    if (keyText.isEmpty())
        return false;
    const auto key = juce::KeyPress::createFromDescription (keyText);
    if (! key.isValid())
        return false;

    LearnActions::rebuild();
    // The id's own row is skipped, as it would match itself. Rows without a key can't match,
    // because an empty text names no press.
    for (const auto& row : LearnActions::catalogue)
        if (id != row.id && keyTextMatches (LearnActions::keyTextFor (row.id), key))
            return true;
    for (const auto& learned : LearnHost::current().learnedListHook())
        if ("learn:" + learned.id != id && keyTextMatches (learned.key, key))
            return true;
    return false;
}

//==================================================================================================
juce::String KeyCommands::commandForKey (const juce::KeyPress& key)
{
    if (! key.isValid())
        return {};
    LearnActions::rebuild();
    juce::String first;
    for (const auto& row : LearnActions::catalogue)
    {
        const juce::String id (row.id);
        if (! keyTextMatches (LearnActions::keyTextFor (id), key))
            continue;
        // A pad ends the search at once, even after an earlier row has matched; a command is only
        // remembered in first until the walk is over.
        if (isPadId (id))
            return id;
        if (first.isEmpty())
            first = id;
    }
    return first;
}

void KeyCommands::loadKeyCommands (const juce::PropertiesFile& file)
{
    const auto text = file.getValue ("keyCommands", "{}");
    // Cleared before the checks below, so text that is too long or malformed leaves the defaults
    // in force and not the overrides of an earlier load.
    keyOverrides.clear();
    if (text.length() > keyCommandsTextCap)
        return;
    const auto parsed = JsonText::parseShallow (text);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return;
    for (const auto& property : object->getProperties())
    {
        const auto id = property.name.toString();
        // Going through setCommandKey means that a stored key equal to the default makes no
        // override.
        if (property.value.isString() && isCatalogueId (id))
            setCommandKey (id, property.value.toString());
    }
}

void KeyCommands::saveKeyCommands (juce::PropertiesFile& file)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [id, text] : keyOverrides)
        object->setProperty (id, text);
    // The var takes a counted reference to the new object and frees it when it goes out of scope.
    file.setValue ("keyCommands", juce::JSON::toString (juce::var (object), true));
}

//==================================================================================================
namespace
{
juce::String learnTargetName (const juce::String& target)
{
    // A target the host has no name for is shown by its raw id.
    const auto name = LearnHost::current().nameResolver (target);
    return name.isNotEmpty() ? name : target;
}

void announceLearned (const juce::String& target, const juce::String& keyText)
{
    A11y::announce (learnTargetName (target) + tr (": key ") + iconText (keyText), highPriority);
}
} // namespace

std::function<void (const juce::String&, const juce::String&)>& FaderMidi::conflictAlert()
{
    static std::function<void (const juce::String&, const juce::String&)> alert = [] (const juce::String& keyText,
                                                                                      const juce::String& usedBy)
    {
        DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                                 .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                 .withTitle (tr ("Shortcut already used"))
                                                 .withMessage (tr ("The key \"") + keyText + tr ("\" is already used by:\n\n") + usedBy
                                                               + tr ("\n\nPress another key, or Esc to cancel."))
                                                 .withButton (tr ("OK")),
                                             nullptr);
    };
    // Returned by reference, so a caller can put its own function in place of the message box, or
    // an empty one to show nothing.
    return alert;
}

void FaderMidi::learnKey (const juce::KeyPress& key)
{
    if (pendingLearn() == nullptr)
        return;
    const auto target = pendingLearn()->target;

    // Shift and Option choose the direction of a continuous control's key, so they are no part of it.
    juce::String keyText = key.getTextDescription();
    // For such a target Control+Shift+K is stored as Control+K. A toggle target keeps the whole
    // press.
    if (! isToggleTarget (target))
    {
        const auto mods = key.getModifiers().getRawFlags() & ~(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);
        keyText = juce::KeyPress (key.getKeyCode(), juce::ModifierKeys (mods), 0).getTextDescription();
    }

    juce::String usedBy, otherTarget;
    // The keys of other controls are searched first; the host is asked only when none of them has
    // this key. The target's own entry is skipped, so learning the key it already has counts as
    // free.
    for (const auto& [other, otherKey] : keyMap())
        if (other != target && otherKey == keyText)
        {
            otherTarget = other;
            usedBy = learnTargetName (other);
            break;
        }
    if (usedBy.isEmpty())
        usedBy = LearnHost::current().keyOwnerHook (learnKeyPress (key));

    if (usedBy.isEmpty())
    {
        setKeyShortcut (target, keyText);
        announceLearned (target, keyText);
        FaderMidi::finishLearn();
        return;
    }

    std::function<void()> release;
    // An owner that can give its key up gets a release function: another control loses its
    // shortcut, and a key command is let go by the host. The second case is recognised by the
    // start of the host's text, so that wording is part of the contract with keyOwnerHook. For
    // other owners release stays empty.
    if (otherTarget.isNotEmpty())
        release = [otherTarget]
        { setKeyShortcut (otherTarget, {}); };
    else if (usedBy.startsWith ("Key Command"))
        release = [key]
        { LearnHost::current().releaseKeyHook (learnKeyPress (key)); };

    // Must run only with a release function set, as calling an empty one throws; the check before
    // confirmReplaceHook sees to that. The old owner lets go first, so the key is free when the
    // target takes it.
    const auto replace = [release, target, keyText]
    {
        release();
        setKeyShortcut (target, keyText);
        announceLearned (target, keyText);
        // The answer may come after the learn has ended or moved on to another control, and that
        // other learn must not be finished here.
        if (pendingLearn() != nullptr && pendingLearn()->target == target)
            FaderMidi::finishLearn();
    };
    // With no one to ask (no main window) the key stays where it is and the alert explains.
    if (release != nullptr && LearnHost::current().confirmReplaceHook (keyText, usedBy, replace))
        return;
    if (auto& alert = conflictAlert(); alert != nullptr)
        alert (keyText, usedBy);
}
