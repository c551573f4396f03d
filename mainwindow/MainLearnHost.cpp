#include "mainwindow/MainLearnHost.h"

#include "mainwindow/KeyBindings.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/MainComponent.h"
#include "ui/look/text/Translation.h"

MainLearnHost::MainLearnHost (MainComponent& m) : main (m) {}

//==================================================================================================
std::vector<KeyCommands::Learned> MainLearnHost::learnedListHook()
{
    return learnedKeyList();
}

bool MainLearnHost::assignKeyHook (const juce::String& target, const juce::String& key)
{
    assignLearnedKey (target, key);
    return true;
}

juce::String MainLearnHost::commandForKeyHook (const LearnKeyPress& pressed)
{
    const auto key = toKeyPress (pressed);
    main.keysControl.loadKeyCommands();
    return KeyCommands::commandForKey (key);
}

juce::String MainLearnHost::nameResolver (const juce::String& path)
{
    const int slash = path.indexOfChar ('/');
    const auto prefix = slash >= 0 ? path.substring (0, slash) : juce::String();
    const auto rest = slash >= 0 ? path.substring (slash + 1) : path;
    for (auto* strip : main.mixer.strips)
        if (strip->identity.channelKey() == prefix)
            return strip->channel().identity().name + " - " + rest;
    return path;
}

//==================================================================================================
juce::String MainLearnHost::padKeyHook (int pad)
{
    return padKeyText (main.engine.pads, pad);
}

bool MainLearnHost::padAssignKeyHook (int pad, const juce::String& key)
{
    assignPadKey (main.engine.pads, pad, key);
    return true;
}

//==================================================================================================
juce::String MainLearnHost::commandOf (const LearnKeyPress& pressed)
{
    main.keysControl.loadKeyCommands();
    return KeyCommands::commandForKey (toKeyPress (pressed));
}

juce::String MainLearnHost::keyOwnerHook (const LearnKeyPress& pressed)
{
    const auto id = commandOf (pressed);
    if (id.startsWith ("pad."))
        return tr ("Sample Pad key");
    return id.isNotEmpty() ? tr ("Key Command: ") + id : juce::String();
}

bool MainLearnHost::releaseKeyHook (const LearnKeyPress& pressed)
{
    const auto id = commandOf (pressed);
    if (id.isEmpty() || id.startsWith ("pad."))
        return false;
    setCommandKey (id, {});
    main.keysControl.saveKeyCommands();
    return true;
}

bool MainLearnHost::confirmReplaceHook (const juce::String& keyText, const juce::String& owner, std::function<void()> action)
{
    const auto message = confirmReplaceMessage (keyText, owner);
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (tr ("Shortcut already used"))
                                      .withMessage (message)
                                      .withButton (tr ("Replace"))
                                      .withButton (tr ("Cancel")),
                                  [action] (int result)
                                  {
                                      if (result == 1 && action != nullptr)
                                          action();
                                  });
    return true;
}

bool MainLearnHost::keyTakenHook (const LearnKeyPress& pressed)
{
    if (FaderMidi::learnPending() || ! keyPressLookupNames (toKeyPress (pressed)).empty())
        return true;
    return commandOf (pressed).isNotEmpty();
}

//==================================================================================================
juce::String MainLearnHost::pathResolver (void* effect, const juce::String& paramId)
{
    for (auto* strip : main.mixer.strips)
        for (int k = 0; k < 4; ++k)
            if (effect != nullptr && strip->channel().effects()[(size_t) k].get() == effect)
            {
                if (const auto path = strip->identity.learnPath ("fx" + juce::String (k) + "/" + paramId); path.isNotEmpty())
                    return path;
                break;
            }
    return juce::String();
}

juce::String MainLearnHost::pendingLearnTargetHook()
{
    return FaderMidi::pendingLearn() != nullptr ? FaderMidi::pendingLearn()->target : juce::String();
}

void MainLearnHost::cancelLearnHook()
{
    FaderMidi::cancelLearn();
}

//==================================================================================================
void MainLearnHost::saveDisabledHook()
{
    if (auto* s = main.appProperties.get())
    {
        juce::StringArray ids;
        for (auto& id : MidiPorts::disabledPorts())
            ids.add (id);
        s->setValue ("midiDisabledPorts", ids.joinIntoString ("\n"));
        s->saveIfNeeded();
    }
}
