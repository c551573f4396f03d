// The main window's keys (KeysController.h): keyPressed's fixed order (the
// About box, focus entry, a waiting learn, learned control keys, pad keys,
// command keys), the held pad keys, a learned control key's step on its
// target, and the user's command keys: read once per window, written after
// every change, edited in the Key Commands window.

#include "mainwindow/keys/KeysController.h"

#include "control/LearnActions.h"
#include "document/MixerDocument.h"
#include "mainwindow/KeyBindings.h"
#include "mainwindow/KeyCommandsWindow.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/MainLearnHost.h"
#include "mainwindow/MainPanels.h"
#include "mainwindow/keys/LearnedKeySteps.h"
#include "mainwindow/mixer/MixerController.h"
#include "mainwindow/setup/SetupController.h"
#include "mixer/ChannelEdit.h"
#include "ui/look/WindowFront.h"

#include <algorithm>
#include <cmath>

namespace
{
bool hasNoModifier (const juce::KeyPress& key)
{
    return ! key.getModifiers().isAnyModifierKeyDown();
}
} // namespace

KeysController::KeysController (Window windowIn, const MixerController& mixerIn, SamplePads& padsIn, PanelRegistry& panelsIn)
    : main (windowIn), mixer (mixerIn), pads (padsIn), panels (panelsIn), keyCommandsWindow (panelsIn[PanelNames::keyCommandsWindow])
{
    main.setup.setKeyCommands (this);
}

KeysController::~KeysController() { main.setup.setKeyCommands (nullptr); }

bool KeysController::closeAboutBox()
{
    auto aboutBox = panels[PanelNames::aboutBox];
    if (aboutBox == nullptr)
        return false;
    aboutBox.reset();
    return true;
}

bool KeysController::keyPressed (const juce::KeyPress& key)
{
    main.document->noteUserInput();

    if (key.getKeyCode() == juce::KeyPress::escapeKey && hasNoModifier (key) && closeAboutBox())
        return true;

    // Focus enters the window's controls: Tab at the first, Shift+Tab at the last.
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::tabKey && (hasNoModifier (key) || mods.getRawFlags() == juce::ModifierKeys::shiftModifier)
        && juce::Component::getCurrentlyFocusedComponent() == &main.window)
    {
        // The window's own order begins with this content itself (it wants the focus), so Tab
        // would have stayed here: the order is the content's.
        const auto order = juce::KeyboardFocusTraverser().getAllComponents (&main.window);
        if (! order.empty())
        {
            (mods.isShiftDown() ? order.back() : order.front())->grabKeyboardFocus();
            return true;
        }
    }

    // A control waiting for its key takes the next one, command and pad keys included.
    if (FaderMidi::pendingLearn() != nullptr)
    {
        if (key == juce::KeyPress::escapeKey)
            FaderMidi::cancelLearn();
        else
            FaderMidi::learnKey (key);
        return true;
    }

    // A learned control key beats a pad and a command on the same key.
    if (! FaderMidi::keyMap().empty())
        if (const auto targets = keyPressLookupNames (key); ! targets.empty())
        {
            for (const auto& target : targets)
                applyLearnedKey (target, key);
            return true;
        }

    // A pad's own key plays it wherever the keys go: this window, the pad dock or the pad window.
    if (const int pad = padForKey (key); pad >= 0)
    {
        if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
            return false;
        if (! heldPadKeys.contains (key.getKeyCode()))
        {
            pads.pads[(size_t) pad].trigger.store (1.0f);
            heldPadKeys.add (key.getKeyCode());
        }
        return true;
    }

    loadKeyCommands();
    const auto command = KeyCommands::commandForKey (key);
    if (command.startsWith ("pad."))
    {
        if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
            return false;
        if (heldPadKeys.contains (key.getKeyCode()))
            return true;
        const int pad = LearnActions::padIndexFromId (command);
        if (pad >= 0 && pad < SamplePads::numPads)
            pads.pads[(size_t) pad].trigger.store (1.0f);
        heldPadKeys.add (key.getKeyCode());
        return true;
    }
    return command.isNotEmpty() && main.commands.perform (command);
}

int KeysController::padForKey (const juce::KeyPress& key) const
{
    // As the pad panel matches them: letters in either case, no Ctrl, Cmd or Alt.
    const auto mods = key.getModifiers();
    if (mods.isAltDown() || mods.isCommandDown() || mods.isCtrlDown())
        return -1;
    const int code = key.getKeyCode();
    const int upper = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
    if (upper == 0)
        return -1;
    for (int i = 0; i < SamplePads::numPads; ++i)
        if (pads.pads[(size_t) i].key == upper)
            return i;
    return -1;
}

void KeysController::forgetReleasedPadKeys()
{
    for (int i = heldPadKeys.size(); --i >= 0;)
        if (! juce::KeyPress::isKeyCurrentlyDown (heldPadKeys.getUnchecked (i)))
            heldPadKeys.remove (i);
}

void KeysController::applyLearnedKey (const juce::String& target, const juce::KeyPress& key)
{
    if (FaderMidi::isToggleTarget (target))
    {
        main.learn.applyLearnedValue (target, 127, true);
        return;
    }
    if (! target.containsChar ('/'))
        return;

    // The bare key steps up, Shift down, Alt resets (Alt wins).
    const auto mods = key.getModifiers();
    const int dir = mods.isAltDown() ? 0 : mods.isShiftDown() ? -1
                                                              : 1;
    const auto head = target.upToFirstOccurrenceOf ("/", false, false);
    const auto rest = target.fromFirstOccurrenceOf ("/", false, false);

    if (head == "pads")
    {
        const auto digits = rest.replace ("gain", "");
        const int pad = digits.containsOnly ("0123456789") && digits.isNotEmpty() && digits.length() < 3 ? digits.getIntValue() : -1;
        if (pad < 0 || pad >= SamplePads::numPads)
            return;
        auto& voice = pads.pads[(size_t) pad];
        float gainDb = dir == 0 ? 0.0f : std::min (6.0f, voice.gain + (float) dir);
        if (! (gainDb >= -96.0f))
            gainDb = -96.0f;
        voice.gain = gainDb;
        voice.gainLinear.store (gainDb <= -95.9f ? 0.0f : juce::Decibels::decibelsToGain (gainDb, -1000.0f));
        if (pads.onChange != nullptr)
            pads.onChange();
        return;
    }

    // The mixer model finds the channel the key names, and the press is an edit of it.
    const auto named = ChannelKey::fromText (head);
    if (auto* channel = named ? mixer.channels.find (*named) : nullptr)
        LearnedKeySteps::press (mixer.channels, *channel, rest, dir);
}

void KeysController::loadKeyCommands()
{
    if (keyCommandsLoaded)
        return;
    keyCommandsLoaded = true;
    if (auto* s = settings())
        KeyCommands::loadKeyCommands (*s);
}

void KeysController::saveKeyCommands()
{
    if (auto* s = settings())
    {
        KeyCommands::saveKeyCommands (*s);
        s->saveIfNeeded();
    }
}

void KeysController::showKeyCommands()
{
    loadKeyCommands();
    // Asked until it holds the focus, as every window the user opens (a single ask can go
    // unanswered while the window manager maps it, or be undone by its answer to the press).
    panels.place (PanelNames::keyCommandsWindow);
}

std::unique_ptr<juce::DocumentWindow> KeysController::makeKeyCommandsWindow()
{
    auto window = std::make_unique<KeyCommandsUi::Window>();
    auto* content = window->content;
    juce::Component::SafePointer<KeyCommandsUi::Content> safeContent (content);
    juce::MessageManager::callAsync ([safeContent]
                                     {
                                         if (safeContent == nullptr)
                                             return;
                                         for (int row = 0; row < (int) safeContent->rows.size(); ++row)
                                             if (! safeContent->rows[(size_t) row].isHeading())
                                             {
                                                 safeContent->list->selectRow (row);
                                                 break;
                                             }
                                         safeContent->list->grabKeyboardFocus(); });

    content->onChanged = [this]
    { saveKeyCommands(); };
    const juce::WeakReference<KeysController> safe (this);
    window->onCloseRequest = [safe]
    {
        juce::MessageManager::callAsync ([safe]
                                         {
                                             if (safe != nullptr)
                                                 safe->keyCommandsWindow.reset(); });
    };
    window->centreAroundComponent (&main.window, window->getWidth(), window->getHeight());
    return window;
}
