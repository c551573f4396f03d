/*
 * Ties controls to MIDI controllers, notes and keys through a path such as "app/ducking", and
 * names such paths for menus and announcements. A popup click goes from ParamClicker to
 * showMenuAtMouse, which shows learnMenu and hands the chosen item to handleMenuResult; that
 * starts or cancels a learn or clears a mapping. The mappings live in ccMap and keyMap, and
 * changes made here raise mapsChanged. One slot holds the pending learn, so starting another
 * cancels the first.
 */
#include "ui/controls/FaderMidi.h"

#include "control/LearnHost.h"
#include "control/MidiRouter.h"
#include "mixer/ChannelControls.h"
#include "platform/A11y.h"
#include "ui/controls/Mods.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"

namespace FaderMidi
{
namespace
{
// Added to a menu's base: with base 1 the learn item is 1, the clear items are 2 and 51, and the
// hint is 61. addLearnItems and handleMenuResult need the same base.
constexpr int clearMidiOffset = 1, clearKeyOffset = 50, keyHintOffset = 60;
constexpr int startPriority = 90, clearPriority = 50;
constexpr int menuItemHeight = 30;

juce::String afterFirstSlash (const juce::String& text)
{
    // Without a slash the result is empty, not the whole text. Only the first slash splits:
    // "x/fx2/__bypass" gives "fx2/__bypass".
    return text.containsChar ('/') ? text.fromFirstOccurrenceOf ("/", false, false) : juce::String();
}

/** The stored key shown with the platform's modifier symbols. */
juce::String keyWithIcons (const juce::String& keyText)
{
    const auto key = juce::KeyPress::createFromDescription (keyText);
    return key.isValid() ? key.getTextDescriptionWithIcons() : keyText;
}

void announceTarget (const juce::String& path, const juce::String& suffix, int priority)
{
    A11y::announce (targetName (path) + suffix, priority);
}
} // namespace

//==================================================================================================
std::map<juce::String, int>& ccMap()
{
    // The value is a code as mappingText reads it: a CC number below 128, a note from 128 on.
    static std::map<juce::String, int> map;
    return map;
}

std::map<juce::String, juce::String>& keyMap()
{
    static std::map<juce::String, juce::String> map;
    return map;
}

std::atomic<bool>& mapsChanged()
{
    static std::atomic<bool> changed { false };
    return changed;
}

void setKeyShortcut (const juce::String& target, const juce::String& keyText)
{
    // An empty text removes the shortcut, so no entry without a key is stored here.
    if (keyText.isEmpty())
        keyMap().erase (target);
    else
        keyMap()[target] = keyText;
    mapsChanged() = true;
}

//==================================================================================================
std::unique_ptr<ActiveLearn>& pendingLearn()
{
    static std::unique_ptr<ActiveLearn> learn;
    return learn;
}

bool& learnPending()
{
    static bool pending = false;
    return pending;
}

namespace
{
/** Takes the running learn out of its slot first, so its done may start another. */
void endLearn (bool cancelled, bool announce)
{
    auto learn = std::move (pendingLearn());
    // Cleared before done runs; clearing it afterwards would wipe the flag of a learn that done
    // has just started.
    learnPending() = false;
    if (learn == nullptr)
        return;
    if (learn->done != nullptr)
        learn->done (cancelled);
    if (announce)
        announceTarget (learn->target, tr (": learn cancelled"), clearPriority);
}
} // namespace

void startKeyLearn (const juce::String& target, std::function<void (bool)> done)
{
    // The older learn's done still hears that it was cancelled, though nothing is announced. This
    // must come before the slot is filled, or the new learn would be the one ended.
    endLearn (true, false);
    pendingLearn() = std::make_unique<ActiveLearn> (ActiveLearn { target, std::move (done), MidiLearnTable::instance().sequence.load() });
    learnPending() = true;
}

void cancelLearn (bool announce)
{
    endLearn (true, announce);
}

void finishLearn()
{
    endLearn (false, false);
}

//==================================================================================================
bool isToggleTarget (const juce::String& path)
{
    // Cuts the slot off an insert's bypass, so "fx2/__bypass" matches the plain word in the list
    // below.
    auto rest = afterFirstSlash (path);
    if (rest.startsWith ("fx") && afterFirstSlash (rest) == "__bypass")
        rest = "__bypass";
    for (const char* exact : { "__bypass", "ducking", "transposeUp", "transposeDown", "padStop" })
        if (rest == exact)
            return true;
    // Takes in the numbered scenes as well as scenePrev and sceneNext.
    if (rest.startsWith ("scene"))
        return true;
    // A channel's switches, as the channel controls' table says.
    const auto* control = ChannelControls::byLearnWord (rest);
    return control != nullptr && control->isToggle() && control->learnFlips;
}

juce::String targetName (const juce::String& path)
{
    static const std::pair<const char*, const char*> fixed[] = {
        { "app/ducking", "Ducking" },
        { "app/scenePrev", "Previous scene" },
        { "app/sceneNext", "Next scene" },
        { "app/transposeUp", "Transpose up" },
        { "app/transposeDown", "Transpose down" },
        { "app/mediaPrev", "Player previous song" },
        { "app/mediaPlay", "Player play" },
        { "app/mediaStop", "Player stop" },
        { "app/mediaRec", "Player record" },
        { "app/mediaNext", "Player next song" },
        { "app/mediaLoop", "Player loop" },
        { "app/mediaShuffle", "Player shuffle" },
    };
    // Tested before the prefixes, because "app/scenePrev" would otherwise come out as "Scene
    // Prev".
    for (const auto& [p, text] : fixed)
        if (path == p)
            return text;
    if (path.startsWith ("app/scene"))
        return "Scene " + path.substring (9);
    if (path.startsWith ("pads/gain"))
    {
        // Sixteen pads to a letter, with numbers from 1: 17 gives "Sample Pad B2 gain". Numbers
        // outside 0 to 63 are held at the ends.
        const int n = juce::jlimit (0, 63, path.substring (9).getIntValue());
        return "Sample Pad " + juce::String::charToString ((juce::juce_wchar) ('A' + n / 16)) + juce::String (n % 16 + 1) + " gain";
    }
    if (path == "app/padStop")
        return "Stop all Sample Pads";

    // An answer with " - " is split there and its second part named like a channel's control:
    // "Drums - fx2/__bypass" becomes "Drums insert 2 bypass". Any other answer is dropped and the
    // path itself is used.
    const auto name = LearnHost::current().nameResolver (path);
    if (name == path || ! name.contains (" - "))
        return channelTargetName (afterFirstSlash (path));
    return name.upToFirstOccurrenceOf (" - ", false, false) + " " + channelTargetName (name.fromFirstOccurrenceOf (" - ", false, false));
}

juce::String channelTargetName (const juce::String& rest)
{
    if (rest.startsWith ("fx"))
    {
        const auto slot = rest.substring (2).upToFirstOccurrenceOf ("/", false, false);
        const auto param = afterFirstSlash (rest);
        return "insert " + slot + " " + (param == "__bypass" ? juce::String ("bypass") : param);
    }
    // A channel control's name from the table; a slot control's number follows its first word
    // ("send 2 mute", "insert 1 bypass").
    const auto* control = ChannelControls::byLearnWord (rest);
    if (control == nullptr)
        return rest;
    const juce::String name (control->learnName);
    if (! control->perSlot)
        return name;
    // The slot number is what follows the table's word. The rest of the name keeps its leading
    // space and is empty for a one-word name, which then simply ends in the number.
    const auto number = rest.substring (juce::String (control->learnWord).length());
    const auto first = name.upToFirstOccurrenceOf (" ", false, false), after = name.fromFirstOccurrenceOf (" ", true, false);
    return first + " " + number + after;
}

juce::String mappingText (int code)
{
    if (code < 128)
        return "CC " + juce::String (code);
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Code 188 is note 60: 60 % 12 = 0 is C and 60 / 12 - 2 = 3, so the text is "Note C3".
    const int note = juce::jlimit (0, 127, code - 128);
    return tr ("Note ") + names[note % 12] + juce::String (note / 12 - 2);
}

//==================================================================================================
void addLearnItems (juce::PopupMenu& menu, const juce::String& path, int base)
{
    // One item both starts and cancels. handleMenuResult repeats this test when it is chosen, as
    // the learn may have ended while the menu was open.
    const bool learningThis = pendingLearn() != nullptr && pendingLearn()->target == path;
    menu.addItem (base, learningThis ? tr ("Cancel MIDI Learn") : tr ("MIDI / Key Learn"));
    if (! isToggleTarget (path))
    {
        // A note, not a command: it cannot be chosen, but it is the one place that explains the
        // keys, so it names its colour and the look draws it readable.
        juce::PopupMenu::Item hint (tr ("Key: up   Shift: down   Option: reset"));
        hint.itemID = base + keyHintOffset;
        hint.isEnabled = false;
        hint.colour = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::PopupMenu::textColourId).withAlpha (1.0f);
        menu.addItem (std::move (hint));
    }
    // Looked up with find, since [] would add an entry for each path whose menu is opened. A
    // negative code gets no clear item.
    if (const auto found = ccMap().find (path); found != ccMap().end() && found->second >= 0)
        menu.addItem (base + clearMidiOffset, tr ("Clear MIDI Mapping (") + mappingText (found->second) + ")");
    if (const auto found = keyMap().find (path); found != keyMap().end())
        menu.addItem (base + clearKeyOffset, tr ("Clear Key Shortcut (") + keyWithIcons (found->second) + ")");
}

bool handleMenuResult (const juce::String& path, int chosenId, int base, std::function<void (bool)> onState)
{
    if (chosenId == base)
    {
        if (pendingLearn() != nullptr && pendingLearn()->target == path)
        {
            cancelLearn (true);
            return true;
        }
        std::function<void (bool)> done;
        // The cancelled flag is dropped: onState hears only that learning is over.
        if (onState != nullptr)
            done = [onState] (bool)
            { onState (false); };
        startKeyLearn (path, std::move (done));
        // Must follow startKeyLearn, which may end an older learn whose done calls the same
        // onState with false; the other way round, that would switch the new state off.
        if (onState != nullptr)
            onState (true);
        announceTarget (path, tr (": MIDI / Key Learn. Move a control or play a note on the MIDI device, or press a key. Escape cancels") + ".", startPriority);
        return true;
    }
    if (chosenId == base + clearMidiOffset)
    {
        ccMap().erase (path);
        // Raised by hand here; for the key branch below setKeyShortcut does it.
        mapsChanged() = true;
        announceTarget (path, tr (": MIDI mapping cleared"), clearPriority);
        return true;
    }
    if (chosenId == base + clearKeyOffset)
    {
        setKeyShortcut (path, {});
        announceTarget (path, tr (": key shortcut cleared"), clearPriority);
        return true;
    }
    // Reached for ids that addLearnItems did not give a command, and for the 0 JUCE reports when a
    // menu is dismissed.
    return false;
}

void showMenuAtMouse (const juce::String& path, std::function<void()> setDefault)
{
    showMenuAtMouse (path, tr ("MIDI"), std::move (setDefault));
}

juce::PopupMenu learnMenu (const juce::String& path, const juce::String& heading, bool withSetDefault)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (heading);
    // The base is 1 because 0 means a dismissed menu; the callback in showMenuAtMouse passes the
    // same number.
    addLearnItems (menu, path, 1);
    if (withSetDefault)
    {
        menu.addSeparator();
        menu.addItem (setDefaultItem, tr ("Set to Default (Alt + click)"));
    }
    return menu;
}

std::function<void()> defaultSetterFor (juce::Component* control, juce::Component* stopAt)
{
    // The nearest component with a default wins. stopAt is itself still examined, and a null
    // stopAt lets the walk go up to the top-level component.
    for (auto* c = control; c != nullptr; c = c == stopAt ? nullptr : c->getParentComponent())
    {
        // The setter may run long after the click, so it holds a SafePointer and does nothing once
        // the control is deleted.
        if (dynamic_cast<Defaultable*> (c) != nullptr)
            return [safe = juce::Component::SafePointer<juce::Component> (c)]
            {
                if (auto* d = dynamic_cast<Defaultable*> (safe.getComponent()))
                    d->setToDefault();
            };
        // A slider's own return value, which this program gives to Alt + click.
        if (auto* slider = dynamic_cast<juce::Slider*> (c); slider != nullptr && slider->isDoubleClickReturnEnabled())
            return [safe = juce::Component::SafePointer<juce::Slider> (slider)]
            {
                if (safe != nullptr)
                    safe->setValue (safe->getDoubleClickReturnValue(), juce::sendNotificationSync);
            };
    }
    return {};
}

void showMenuAtMouse (const juce::String& path, const juce::String& heading, std::function<void()> setDefault)
{
    auto menu = learnMenu (path, heading, setDefault != nullptr);
    const auto at = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    // The call returns before anything is chosen, so the lambda keeps its own path and setDefault.
    // The 1 x 1 target area puts the menu at the mouse.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 1, 1 }).withStandardItemHeight (menuItemHeight),
                        [path, setDefault = std::move (setDefault)] (int result)
                        {
                            if (result == setDefaultItem && setDefault != nullptr)
                                setDefault();
                            else
                                handleMenuResult (path, result, 1);
                        });
}

//==================================================================================================
ParamClicker::~ParamClicker()
{
    // Controls deleted earlier have left a null pointer and are skipped; the living ones must drop
    // this listener before it is gone.
    for (auto& [key, entry] : paths)
        if (auto* control = entry.first.getComponent())
            control->removeMouseListener (this);
}

void ParamClicker::attach (juce::Component& control, const juce::String& word)
{
    // Attaching a living control again only changes its word; a second listener is not added. A
    // null pointer means a new entry, or a new control at the address of a deleted one.
    auto& entry = paths[&control];
    if (entry.first == nullptr)
        control.addMouseListener (this, true);
    entry = { &control, word };
}

juce::String ParamClicker::pathOf (const juce::Component& control) const
{
    const auto found = paths.find (&control);
    // The entry outlives its control, so the pointer is checked too: a new component at the same
    // address must not inherit the old word.
    return found != paths.end() && found->second.first != nullptr ? found->second.second : juce::String();
}

juce::String ParamClicker::learnPathAt (juce::Component* c) const
{
    // The event may come from a child of an attached control: find the attached one.
    for (; c != nullptr; c = c->getParentComponent())
        if (const auto word = pathOf (*c); word.isNotEmpty())
        {
            // The search for the owner begins at the attached control itself. Without an FxOwner
            // there is no effect to resolve the word for, and the empty path means no menu.
            for (auto* o = c; o != nullptr; o = o->getParentComponent())
                if (auto* owner = dynamic_cast<FxOwner*> (o))
                    return LearnHost::current().pathResolver (owner->ownedEffect(), word);
            return {};
        }
    return {};
}

void ParamClicker::mouseDown (const juce::MouseEvent& e)
{
    if (! Mods::popupClick (e))
        return;
    if (const auto path = learnPathAt (e.originalComponent); path.isNotEmpty())
    {
        // The control the click belongs to is the attached one the walk up from the click meets.
        auto* attached = e.originalComponent;
        // Finds the control that learnPathAt used, as the limit for defaultSetterFor: a default
        // belonging to some enclosing component is then not offered for this one.
        while (attached != nullptr && pathOf (*attached).isEmpty())
            attached = attached->getParentComponent();
        showMenuAtMouse (path, defaultSetterFor (e.originalComponent, attached));
    }
}
} // namespace FaderMidi
