/*
 * Ties learned controls, key assignments and sample pad keys to the main window. Who owns a key,
 * whether it is taken and whether it can be released are all answered through commandOf, which
 * loads the user's key commands before it looks the press up. Learned values arrive in
 * applyLearnedValue as a target text "head/rest", whose head chooses the program, the sample pads
 * or a mixer channel. The object keeps only a reference to the window, which must outlive it.
 */
#include "mainwindow/MainLearnHost.h"

#include "mainwindow/KeyBindings.h"
#include "mainwindow/LearnedKeys.h"
#include "mainwindow/MainComponent.h"
#include "mixer/ChannelRemote.h"
#include "plugins/HostedPluginEffect.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripIdentity.h"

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
    // Loaded before the lookup, or the press would be compared with bindings that lack the user's
    // own changes.
    main.keysControl.loadKeyCommands();
    return KeyCommands::commandForKey (key);
}

juce::String MainLearnHost::nameResolver (const juce::String& path)
{
    // Only the first slash divides the path: for a channel named "Vocals", a rest of "fx0/mix"
    // gives "Vocals - fx0/mix". A path whose prefix finds no channel comes back unchanged.
    const int slash = path.indexOfChar ('/');
    const auto prefix = slash >= 0 ? path.substring (0, slash) : juce::String();
    const auto rest = slash >= 0 ? path.substring (slash + 1) : path;
    if (const auto key = ChannelKey::fromText (prefix))
        if (const auto* channel = main.mixer.channels.find (*key))
            return channel->identity().name + " - " + rest;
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
    // Pad keys share the command lookup under ids that start with "pad."; they get one general
    // name, while other commands are named by their id. An empty answer means the press has no
    // owner.
    if (id.startsWith ("pad."))
        return tr ("Sample Pad key");
    return id.isNotEmpty() ? tr ("Key Command: ") + id : juce::String();
}

bool MainLearnHost::releaseKeyHook (const LearnKeyPress& pressed)
{
    const auto id = commandOf (pressed);
    // Only a command's key is released here. For a free key or a pad's key the answer is false and
    // nothing is changed or saved.
    if (id.isEmpty() || id.startsWith ("pad."))
        return false;
    // The empty key clears the binding, and the save after it keeps the key free at the next
    // start.
    setCommandKey (id, {});
    main.keysControl.saveKeyCommands();
    return true;
}

bool MainLearnHost::confirmReplaceHook (const juce::String& keyText, const juce::String& owner, std::function<void()> action)
{
    // The box opens without waiting, so the true returned below says only that the question was
    // asked. The action is copied into the callback and runs later, if at all.
    const auto message = confirmReplaceMessage (keyText, owner);
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (tr ("Shortcut already used"))
                                      .withMessage (message)
                                      .withButton (tr ("Replace"))
                                      .withButton (tr ("Cancel")),
                                  [action] (int result)
                                  {
                                      // Result 1 is the first button, Replace; Cancel gives
                                      // another number and leaves everything as it was.
                                      if (result == 1 && action != nullptr)
                                          action();
                                  });
    return true;
}

bool MainLearnHost::keyTakenHook (const LearnKeyPress& pressed)
{
    // While a learn is pending the answer is true whatever the key. Otherwise a press counts as
    // taken if it has lookup names or, tested last, a command.
    if (FaderMidi::learnPending() || ! keyPressLookupNames (toKeyPress (pressed)).empty())
        return true;
    return commandOf (pressed).isNotEmpty();
}

//==================================================================================================
juce::String MainLearnHost::pathResolver (void* effect, const juce::String& paramId)
{
    // A null effect would otherwise match the first slot that holds none and return a path for it.
    if (effect == nullptr)
        return juce::String();
    // The effect is found by its address alone, in the four slots of each channel. Parameter "mix"
    // of the effect in slot 2 is passed on as "fx2/mix".
    for (const auto& channel : main.mixer.channels.all())
        for (int k = 0; k < 4; ++k)
            if (channel->effects()[(size_t) k].get() == effect)
                return StripIdentity::learnPathOf (*channel, "fx" + juce::String (k) + "/" + paramId);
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
        // The whole list is written anew, one id per line; with no port disabled the stored value
        // is empty.
        juce::StringArray ids;
        for (auto& id : MidiPorts::disabledPorts())
            ids.add (id);
        s->setValue ("midiDisabledPorts", ids.joinIntoString ("\n"));
        s->saveIfNeeded();
    }
}

//==================================================================================================
void MainLearnHost::midiPanic()
{
    // The collector expects seconds on the clock of the high-resolution millisecond counter. One
    // stamp serves all messages, so the panic falls at the same moment for every instrument.
    const double stamp = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    for (const auto& channel : main.mixer.channels.all())
    {
        if (channel->identity().type != ChannelTypes::Instrument)
            continue;
        // An instrument is looked for in the first slot only. The cast gives null for an empty
        // slot or another kind of effect, and such a channel is skipped.
        auto* hosted = dynamic_cast<HostedPluginEffect*> (channel->effects()[0].get());
        if (hosted == nullptr || ! hosted->isInstrument || hosted->midiCollector == nullptr)
            continue;
        // Taken by value, because the stamp is set on the message itself.
        for (auto message : Toolbar::panicMessages())
        {
            message.setTimeStamp (stamp);
            hosted->midiCollector->addMessageToQueue (message);
        }
    }
    // The pads receive no MIDI messages here; they are stopped by this flag.
    main.engine.pads.stopAll.exchange (true);
}

void MainLearnHost::applyLearnedValue (const juce::String& target, int value, bool pressed)
{
    // The hook is told of every target first, even one without a slash, which goes no further than
    // this.
    if (main.learnedActionHook != nullptr)
        main.learnedActionHook (target, value, pressed);
    const int slash = target.indexOfChar ('/');
    if (slash < 0)
        return;
    const auto head = target.substring (0, slash), rest = target.substring (slash + 1);

    if (head == "app")
    {
        // The program's own targets act on a press; the release of a note or a button does nothing.
        if (! pressed)
            return;
        // The position in this list is the number handed to runMediaAction ("mediaStop" is 2), so
        // the order must match the actions there.
        static const char* const mediaActions[] = { "mediaPrev", "mediaPlay", "mediaStop", "mediaRec", "mediaNext", "mediaLoop", "mediaShuffle" };
        // These two are compared before the general "scene" prefix, which would take them and then
        // turn them down for not being numbers.
        if (rest == "scenePrev")
            main.sceneDocument->recallScene (main.sceneDocument->activeScene - 1);
        else if (rest == "sceneNext")
            main.sceneDocument->recallScene (main.sceneDocument->activeScene + 1);
        else if (rest.startsWith ("scene"))
        {
            // Digits only, and few enough that the number cannot overflow.
            const auto digits = rest.substring (5);
            // Scenes count from 1 in the target and from 0 in the list: "scene3" recalls index 2,
            // and does nothing when there are only two scenes.
            if (digits.isNotEmpty() && digits.length() <= 6 && digits.containsOnly ("0123456789"))
                if (const int n = digits.getIntValue(); n >= 1 && n <= (int) main.sceneDocument->scenes.size())
                    main.sceneDocument->recallScene (n - 1);
        }
        else if (rest == "tapTempo")
            main.tempoControl.tapTempo();
        else if (rest == "padStop")
            main.engine.pads.stopAll.exchange (true);
        else if (rest == "transposeUp")
            main.tempoControl.bumpTranspose (1);
        else if (rest == "transposeDown")
            main.tempoControl.bumpTranspose (-1);
        else if (rest == "ducking")
            main.toolbarWidgetsControl.toggleDucking();
        else
            for (int k = 0; k < (int) std::size (mediaActions); ++k)
                if (rest == mediaActions[k])
                {
                    // The media channel is ensured before the action runs.
                    main.mixer.ensureMediaChannel (false);
                    main.mediaControl.runMediaAction (k);
                    break;
                }
        return;
    }

    if (head == "pads")
    {
        // Removing "gain" leaves the pad's number, counted from 0. Anything but one or two digits
        // is refused, and so is a number beyond the last pad.
        const auto digits = rest.replace ("gain", "");
        if (digits.isEmpty() || digits.length() > 2 || ! digits.containsOnly ("0123456789"))
            return;
        const int pad = digits.getIntValue();
        if (pad < 0 || pad >= SamplePads::numPads)
            return;
        // Spreads 0 to 127 evenly over -96 to +6 dB: 0 gives -96, 64 about -44.6 and 127 gives +6.
        const float gainDb = (float) juce::jlimit (0, 127, value) / 127.0f * 102.0f - 96.0f;
        auto& voice = main.engine.pads.pads[(size_t) pad];
        voice.gain = gainDb;
        // Only value 0 falls under the limit and becomes true silence; value 1 is already about
        // -95.2 dB. The decibel value and the linear factor must be set together to agree.
        voice.gainLinear.store (gainDb <= -95.9f ? 0.0f : std::pow (10.0f, gainDb * 0.05f));
        if (main.engine.pads.onChange != nullptr)
            main.engine.pads.onChange();
        return;
    }

    // A channel's control, found by its key in the mixer model, which carries the change.
    if (const auto key = ChannelKey::fromText (head))
        if (auto* channel = main.mixer.channels.find (*key))
            ChannelRemote (*channel, main.mixer.channels).applyLearnTarget (rest, value, pressed);
}
