// The web remote's side of the main window: the server's set-up and its
// pairing window, the state and the control list it publishes, and the
// commands phones send.
//
// Both texts are built from scratch on the message thread and written as one
// line of JSON; the server only stores and serves them. A command arrives here
// from WebRemote::dispatchCommand, finds its channel (by key in the mixer
// model, which carries the change and spreads it), scene or pad and goes
// through the same setters a hand on the control would use; nothing is ever
// answered, and the state is republished after every command whatever it did.
// Every number a phone sends is checked: an int is taken only from a finite
// value within the int range, else the member's default.

#include "mainwindow/remote/WebRemoteController.h"

#include "control/LearnActions.h"
#include "control/ui/WebRemoteWindow.h"
#include "effects/core/BuiltInEffects.h"
#include "engine/core/ProgramFlags.h"
#include "mainwindow/KeyBindings.h"
#include "mixer/ChannelControls.h"
#include "pads/PadPalette.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripGlobals.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace
{
// Turns the mixer, scenes, pads and beat clock into JSON for phones, and a phone's JSON commands
// into edits. publishState sends the state on some ticks while someone is reading it,
// handleCommand sends it again after a command, and the control list goes out less often. A
// "watchfx" command only fills remoteWatch; the next state text reads it and adds that insert's
// parameters. Until joinMixer has run, channel lookups find nothing. setUp creates the server and
// shutDown destroys it; publishing and the pairing window do nothing in between times when there
// is none.
constexpr int maxListedParams = 90;
constexpr int numSlots = 4;

// The returned var shares ownership of the new object by reference count, so the plain new needs
// no delete.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [name, value] : members)
        o->setProperty (name, value);
    return juce::var (o);
}

/** A numeric text's value, read as a whole by from_chars (the framework's reader gathers a long
    exponent into an int that overflows). One beyond a double's range reads as the same JSON
    number would: an infinity when it is too large, 0 when too small. Empty for a text that is
    not one decimal number. */
std::optional<double> numericTextValue (const juce::String& text)
{
    const char* start = text.toRawUTF8();
    const char* const end = start + text.getNumBytesAsUTF8();
    // The sign is taken off by hand because from_chars accepts no leading plus. It is put back on
    // the result at the end.
    const bool negative = start < end && *start == '-';
    if (start < end && (*start == '-' || *start == '+'))
        ++start;
    // A second sign is refused here, since from_chars would still accept the minus left over in a
    // text like "+-5".
    if (start == end || *start == '-' || *start == '+')
        return std::nullopt;
    double value = 0.0;
    const auto [stop, error] = std::from_chars (start, end, value, std::chars_format::general);
    // The whole text has to be used up: "1e" stops at the e and "1.2.3" at the second point, so
    // both give no value. An out-of-range result goes on, because from_chars leaves value unset
    // then and its size has to be worked out below.
    if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range))
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
    {
        // Too large when the first digit that is not 0 stands at a positive power of ten; both
        // counts saturate, so that no length of digits or exponent overflows them.
        constexpr int64_t limit = 1'000'000'000'000;
        // Counts the power of ten of the first digit that is not 0. "1e400" has one digit before
        // the point, so order is 1 + 400 = 401 and the result is infinity. "0.001e-400" has two
        // zeros after the point, so order is -2 - 400 = -402 and the result is 0.
        int64_t order = 0;
        bool point = false, nonZero = false;
        const char* p = start;
        // Digits before the point raise order from the first one that is not 0, so leading zeros
        // do not count. After the point, only zeros ahead of the first other digit lower it.
        for (; p < end && *p != 'e' && *p != 'E'; ++p)
        {
            if (*p == '.')
                point = true;
            else if (! point && (nonZero = nonZero || *p != '0'))
                order = std::min (order + 1, limit);
            else if (point && ! (nonZero = nonZero || *p != '0'))
                order = std::max (order - 1, -limit);
        }
        if (p < end)
        {
            const bool negativeExponent = ++p < end && *p == '-';
            if (p < end && (*p == '-' || *p == '+'))
                ++p;
            int64_t exponent = 0;
            // Plain digit arithmetic is enough here: from_chars has already matched the whole
            // text, so only digits are left.
            for (; p < end; ++p)
                exponent = std::min (exponent * 10 + (*p - '0'), limit);
            order += negativeExponent ? -exponent : exponent;
        }
        value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

/** A member as a number: a JSON number, a bool or a numeric text; empty for anything else. */
std::optional<double> numberMember (const juce::var& command, const char* name)
{
    // A missing member reads as a void var, which matches none of the types below and gives an
    // empty result.
    const auto& v = command[name];
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        return (double) v;
    if (v.isString())
    {
        const auto text = v.toString().trim();
        // The character check keeps out words such as "inf" and "nan", which from_chars would read
        // as numbers.
        if (text.isNotEmpty() && text.containsOnly ("0123456789+-.eE"))
            return numericTextValue (text);
    }
    return std::nullopt;
}

int intMember (const juce::var& command, const char* name, int fallback)
{
    const auto value = numberMember (command, name);
    if (! value || ! std::isfinite (*value))
        return fallback;
    // The fraction is cut off before the range check: 2.9 gives 2, and 3e9 gives the fallback. The
    // check has to come before the cast, because casting a double outside the int range is
    // undefined.
    const double whole = std::trunc (*value);
    if (whole < (double) std::numeric_limits<int>::min() || whole > (double) std::numeric_limits<int>::max())
        return fallback;
    return (int) whole;
}

// Unlike intMember it lets an infinity through, such as the one from the text "1e400"; the
// fallback is only for a member that is not a number.
double doubleMember (const juce::var& command, const char* name, double fallback)
{
    const auto value = numberMember (command, name);
    return value ? *value : fallback;
}

// An object, an array or a missing member gives an empty text, which matches no command word.
juce::String textMember (const juce::var& command, const char* name)
{
    const auto& v = command[name];
    if (v.isString() || v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        return v.toString();
    return {};
}

/** The leading decimal integer of text (0 when there is none), kept small so it cannot overflow. */
int leadingNumber (const juce::String& text)
{
    // Stops at the first character that is not a digit, so "12x" gives 12. A value above 1000000
    // gives 0, which the pad command refuses because its pads count from 1.
    int n = 0;
    for (int k = 0; k < text.length() && juce::CharacterFunctions::isDigit (text[k]); ++k)
    {
        n = n * 10 + (text[k] - '0');
        if (n > 1000000)
            return 0;
    }
    return n;
}

// The index has to be one of the effect's own, since its info is used without a null test;
// watchedInsertState stays below numParams().
juce::var paramObject (const InsertEffect& effect, int index)
{
    const auto* info = effect.paramInfo (index);
    auto* o = new juce::DynamicObject();
    o->setProperty ("i", index);
    o->setProperty ("n", juce::String::fromUTF8 (info->name));
    o->setProperty ("lo", (double) info->min);
    o->setProperty ("hi", (double) info->max);
    o->setProperty ("u", juce::String::fromUTF8 (info->unit));
    o->setProperty ("dc", (int) info->decimals);
    o->setProperty ("st", (double) info->step);
    o->setProperty ("v", (double) effect.getParam (index));
    // A key source parameter goes out without its choices text, even when it has one.
    if (info->choices != nullptr && ! info->isKeySource())
        o->setProperty ("ch", juce::String::fromUTF8 (info->choices));
    // The centre is sent only when it is above 0, so a missing "c" means the parameter has none to
    // show.
    if (info->centre > 0.0f)
        o->setProperty ("c", (double) info->centre);
    return juce::var (o);
}
} // namespace

//==================================================================================================
WebRemoteController::WebRemoteController (SceneDocument& sceneDocumentIn, SamplePads& padsIn, const juce::Button& undo,
                                          const juce::Button& redo, std::function<bool (const juce::String&)> performCommandIn)
    : sceneDocument (sceneDocumentIn), samplePads (padsIn), undoButton (undo), redoButton (redo), performCommand (std::move (performCommandIn))
{
}

// Keeps a pointer and no copy, so the model has to outlive its use here.
void WebRemoteController::joinMixer (const MixerModel& channels)
{
    mixer = &channels;
}

void WebRemoteController::setUp()
{
    // The settings are loaded and both callbacks set before start(), so a running server already
    // knows its options and where to send its commands.
    auto remote = std::make_unique<WebRemote>();
    remote->loadSettings();
    WebRemote::ignoreBrokenPipes();
    webRemote = std::move (remote);
    webRemote->onCommand = [safe = juce::WeakReference<WebRemoteController> (this)] (const juce::var& command)
    {
        if (auto* controller = safe.get())
            controller->handleCommand (command);
    };
    // Told on the message thread, from the connection thread of a pairing or a layout too.
    webRemote->onSettingsUnwritable = [safe = juce::WeakReference<WebRemoteController> (this)] (const juce::File& folder)
    {
        // Moves the notice to the message thread. The controller and its notice callback are
        // looked up only there, as either may be gone by the time the call runs.
        juce::MessageManager::callAsync ([safe, folder]
                                         {
                                             if (auto* controller = safe.get(); controller != nullptr && controller->showStatusNotice != nullptr)
                                                 controller->showStatusNotice (unwritableNotice (folder)); });
    };
    if (webRemote->enabled)
        webRemote->start();
}

void WebRemoteController::shutDown()
{
    webRemote.reset();
}

void WebRemoteController::showWindow()
{
    if (webRemote == nullptr)
        return;
    // The addresses are worked out anew each time the window opens, since they depend on the port
    // the server listens on. A hook, when set, supplies them in place of the real lookup.
    const int port = webRemote->listeningPort();
    const auto addresses = localAddressesHook != nullptr ? localAddressesHook (port) : WebRemotePairing::localAddresses (port);
    const juce::WeakReference<WebRemoteController> safe (this);
    WebRemoteUi::show (*webRemote, addresses, [safe] (int result)
                       {
                           // The window can outlast the server: shutDown may have run while it was
                           // open.
                           if (safe == nullptr || safe->webRemote == nullptr)
                               return;
                           if (! WebRemotePairing::applyResult (*safe->webRemote, result))
                               return;
                           // When applyResult returns true the window opens again with fresh
                           // contents. This waits for a later message, so the answer of the old
                           // window has finished first.
                           juce::MessageManager::callAsync ([safe]
                                                            {
                                                                if (safe != nullptr)
                                                                    safe->showWindow(); }); });
}

juce::String WebRemoteController::unwritableNotice (const juce::File& folder)
{
    return tr ("Web Remote settings cannot be saved: the folder \"") + folder.getFullPathName() + tr ("\" cannot be written.");
}

//==================================================================================================
juce::String WebRemoteController::padColourText (int colour, int pad)
{
    // The mask drops the alpha byte and the padding keeps six digits: 0xff0012ab becomes
    // "#0012AB".
    const auto argb = padPalette()[(size_t) padColourIndex (pad, colour)].argb;
    return "#" + juce::String::toHexString ((int) (argb & 0xffffffu)).paddedLeft ('0', 6).toUpperCase();
}

Channel* WebRemoteController::remoteChannel (int type, int index) const
{
    // A null result covers both no mixer yet and no channel with that key, so callers need one
    // test only.
    return mixer != nullptr ? mixer->find ({ type, index }) : nullptr;
}

// Needs a joined mixer. Callers have one, because their channel came out of it.
ChannelRemote WebRemoteController::remoteOf (Channel& channel) const
{
    return ChannelRemote (channel, *mixer);
}

juce::var WebRemoteController::watchedInsertState() const
{
    // A negative type means nothing is watched. The empty var returned then, or for a channel that
    // no longer exists, makes buildState leave "fxw" out.
    const auto* channel = remoteWatch.type >= 0 ? remoteChannel (remoteWatch.type, remoteWatch.index) : nullptr;
    if (channel == nullptr)
        return {};
    auto* o = new juce::DynamicObject();
    // The slot is stored as the phone sent it, so it is checked here before it indexes anything. A
    // bad or empty slot, or one with a hosted effect, still returns "t", "i" and "s", but without
    // a name or parameters.
    const int s = remoteWatch.slot;
    // The slot's choice and bypass as the channel's model holds them (its strip shows the same).
    if (s >= 0 && s < numSlots)
        if (const auto* effect = channel->effects()[(size_t) s].get();
            effect != nullptr && channel->settings().insertId[(size_t) s] < BuiltInEffects::firstHostedCode)
        {
            o->setProperty ("n", effect->name());
            o->setProperty ("id", effect->typeCode());
            o->setProperty ("by", channel->model().liveOn (ChannelModel::Live::bypass, s));
            const int count = effect->numParams();
            // Up to 90 parameters are listed one by one; an effect with more is only flagged
            // "big", which keeps the state text short.
            if (count <= maxListedParams)
            {
                juce::Array<juce::var> params;
                // A parameter named "Toolbar" is left out, but the others keep their real index in
                // "i". If it is number 0, the list starts at 1, and an "fxp" command still reaches
                // the right parameter.
                for (int p = 0; p < count; ++p)
                    if (juce::String::fromUTF8 (effect->paramInfo (p)->name) != "Toolbar")
                        params.add (paramObject (*effect, p));
                o->setProperty ("ps", params);
            }
            else
                o->setProperty ("big", true);
        }
    o->setProperty ("t", remoteWatch.type);
    o->setProperty ("i", remoteWatch.index);
    o->setProperty ("s", s);
    return juce::var (o);
}

juce::String WebRemoteController::buildState() const
{
    auto* state = new juce::DynamicObject();
    if (const auto watched = watchedInsertState(); watched.isObject())
        state->setProperty ("fxw", watched);

    juce::Array<juce::var> channels;
    if (mixer != nullptr)
        for (const auto& channel : mixer->all())
            channels.add (remoteOf (*channel).writeRemoteState());
    state->setProperty ("ch", channels);

    juce::Array<juce::var> sceneNames;
    for (const auto& scene : sceneDocument.scenes)
        sceneNames.add (scene.name);
    state->setProperty ("scenes", sceneNames);
    // An active scene outside the list, as after scenes were removed, is sent as -1.
    state->setProperty ("scene", sceneDocument.activeScene >= 0 && sceneDocument.activeScene < (int) sceneDocument.scenes.size() ? sceneDocument.activeScene : -1);

    juce::Array<juce::var> pads;
    for (int p = 0; p < SamplePads::numPads; ++p)
    {
        const auto& voice = samplePads.pads[(size_t) p];
        // A pad without a sample sends an empty name even if the voice still holds one, and sets
        // "e" to 1.
        const bool empty = voice.sample.load() == nullptr;
        pads.add (object ({ { "n", empty ? juce::String() : voice.name },
                            { "k", voice.key != 0 ? juce::String::charToString ((juce::juce_wchar) voice.key) : juce::String() },
                            { "c", padColourText (voice.colour, p) },
                            { "p", voice.playing.load() != 0 ? 1 : 0 },
                            { "e", empty ? 1 : 0 } }));
    }
    state->setProperty ("sp", pads);

    const double tempo = ProgramFlags::programTempo.load();
    // The tempo is limited before the cast, as an int cannot hold every double; one that is not
    // finite is sent as 0.
    state->setProperty ("bpm", std::isfinite (tempo) ? (int) std::nearbyint (juce::jlimit (0.0, 1.0e6, tempo)) : 0);
    // Stays -1 while the beat clock is stopped, so 0 can mean the first beat of the bar.
    int beat = -1;
    const double position = ProgramFlags::beatPosition.load();
    if (ProgramFlags::beatClockRunning.load() && std::isfinite (position))
    {
        const double whole = std::floor (position);
        // The remainder is taken as a double, so a huge position cannot overflow the int. Position
        // 6.7 gives 6 - 4 = 2. Before the start the remainder can be negative: -1.5 floors to -2,
        // and the added 4 makes it beat 2.
        beat = (int) (whole - 4.0 * std::trunc (whole / 4.0));
        if (beat < 0)
            beat += 4;
    }
    state->setProperty ("bt", beat);
    state->setProperty ("ud", undoButton.isEnabled() ? 1 : 0);
    state->setProperty ("rd", redoButton.isEnabled() ? 1 : 0);
    return WebRemote::jsonText (juce::var (state));
}

//==================================================================================================
juce::var WebRemoteController::makeGroup (const juce::String& name, const juce::Array<juce::var>& items)
{
    return object ({ { "g", name }, { "items", items } });
}

juce::var WebRemoteController::makeItem (const juce::String& label, const juce::var& command)
{
    return object ({ { "l", label }, { "r", command } });
}

// The last pair's name is the caller's choice because the kinds differ: a "ch" target names its
// property in "p", a "send" target its send in "s".
juce::var WebRemoteController::makeTarget (const juce::String& kind, int type, int index, const char* member, const juce::var& value)
{
    return object ({ { "k", kind }, { "t", type }, { "i", index }, { member, value } });
}

juce::String WebRemoteController::buildControlList() const
{
    juce::Array<juce::var> groups;
    // Without a mixer the loop runs over an empty list, and scenes and key commands are still
    // offered.
    for (const auto& channel : mixer != nullptr ? mixer->all() : std::vector<std::shared_ptr<Channel>>())
    {
        // Names, sends and inserts are read from the same object the state text uses, so both
        // texts describe a channel alike.
        const auto s = remoteOf (*channel).writeRemoteState();
        const int t = s["t"], i = s["i"];
        juce::Array<juce::var> items;
        items.add (makeItem (tr ("Mute"), makeTarget ("ch", t, i, "p", "mute")));
        items.add (makeItem (tr ("Solo"), makeTarget ("ch", t, i, "p", "solo")));
        items.add (makeItem (tr ("Fader (set a level)"), makeTarget ("ch", t, i, "p", "fader")));
        if (const auto* sends = s["sd"].getArray())
            for (const auto& send : *sends)
                items.add (makeItem (tr ("Send level to ") + send["n"].toString(), makeTarget ("send", t, i, "s", send["s"])));
        if (const auto* inserts = s["ins"].getArray())
            for (const auto& insert : *inserts)
                items.add (makeItem (insert["n"].toString() + tr (" (bypass)"),
                                     makeTarget ("ch", t, i, "p", "bypass" + juce::String ((int) insert["s"]))));
        groups.add (makeGroup (s["n"].toString(), items));
    }

    juce::Array<juce::var> sceneItems;
    for (int k = 0; k < (int) sceneDocument.scenes.size(); ++k)
        sceneItems.add (makeItem (sceneDocument.scenes[(size_t) k].name, object ({ { "k", "scene" }, { "i", k } })));
    groups.add (makeGroup (tr ("Scenes"), sceneItems));

    // Rebuilt first, so that the loop below lists the current actions.
    LearnActions::rebuild();
    juce::Array<juce::var> commandItems;
    for (const auto& action : LearnActions::catalogue)
        commandItems.add (makeItem (juce::String::fromUTF8 (action.category) + ": " + juce::String::fromUTF8 (action.name),
                                    object ({ { "k", "cmd" }, { "id", juce::String::fromUTF8 (action.id) } })));
    groups.add (makeGroup (tr ("Key Commands"), commandItems));
    return WebRemote::jsonText (object ({ { "groups", groups } }));
}

void WebRemoteController::pushState()
{
    if (webRemote != nullptr && webRemote->isRunning())
        webRemote->publishState (buildState());
}

void WebRemoteController::publishState (juce::uint32 tickCount, const std::function<juce::uint32()>& msCounter)
{
    if (webRemote == nullptr || ! webRemote->isRunning())
        return;
    // State goes out on every third tick, but is built only if a socket client is connected or a
    // phone polled within pollKeepMs. A poll time of 0 stands for no poll yet.
    if (tickCount % 3 == 0)
    {
        const auto poll = webRemote->lastStatePollMs.load();
        if (webRemote->socketClients.load() > 0 || (poll != 0 && msCounter() - poll < pollKeepMs))
            webRemote->publishState (buildState());
    }
    // Comes due at ticks 5, 65, 125 and so on. These leave 2 when divided by 3, so the list is
    // never built in the same tick as the state above.
    if (tickCount % 60 == 5)
        webRemote->publishControlList (buildControlList());
}

//==================================================================================================
void WebRemoteController::handleCommand (const juce::var& command)
{
    JUCE_ASSERT_MESSAGE_THREAD
    runCommand (command);
    pushState();
}

void WebRemoteController::runCommand (const juce::var& command)
{
    if (! command.isObject())
        return;
    const auto word = textMember (command, "c");

    // Scene, pad key, key command and watch words are handled before the channel lookup, because
    // their members do not name a channel to edit; for a scene, "i" is the scene's index.
    if (word == "scene")
    {
        const int i = intMember (command, "i", -1);
        if (i >= 0 && i < (int) sceneDocument.scenes.size())
            sceneDocument.recallScene (i);
        return;
    }
    if (word == "padkey")
    {
        runPadKey (intMember (command, "i", -1), textMember (command, "key").trim());
        return;
    }
    if (word == "cmd")
    {
        const auto id = textMember (command, "id");
        // Tested before the general "pad." case, which would read "stop" as pad number 0 and
        // ignore it.
        if (id == "pad.stop")
            samplePads.stopAll.store (true);
        else if (id.startsWith ("pad."))
        {
            // Pad ids count from 1 and the array from 0: "pad.3" triggers pads[2].
            const int n = leadingNumber (id.substring (4));
            if (n >= 1 && n <= SamplePads::numPads)
                samplePads.pads[(size_t) (n - 1)].trigger.store (1.0f);
        }
        else if (id.isNotEmpty())
            performCommand (id);
        return;
    }
    if (word == "watchfx")
    {
        // Stored unchecked, as the channel may appear or go later; watchedInsertState checks it
        // for each state text. Members left out become -1, so a bare "watchfx" ends the watch.
        remoteWatch = { intMember (command, "t", -1), intMember (command, "i", -1), intMember (command, "s", -1) };
        return;
    }

    auto* channel = remoteChannel (intMember (command, "t", -1), intMember (command, "i", -1));
    if (channel == nullptr)
        return;
    if (word == "fxp")
    {
        // An effect's parameter is the effect's own: set on it, not through the model.
        remoteOf (*channel).setInsertParamFromRemote (intMember (command, "s", -1), intMember (command, "p", -1), doubleMember (command, "v", 0.0));
        return;
    }
    // Stays empty when the word fits neither a value control nor a known switch, and the command
    // then changes nothing.
    std::optional<ChannelEdit> edit;
    // A control with one value per slot takes its slot from "s", or -1 when that is missing; the
    // others use slot 0. A missing value falls back to the control's default.
    if (const auto* control = ChannelControls::byRemoteValueWord (word))
        edit = ChannelEdit::remote (*control, control->perSlot ? intMember (command, "s", -1) : 0,
                                    doubleMember (command, control->remoteValueKey, control->defaultValue));
    else if (word == "set")
    {
        const auto p = textMember (command, "p");
        // A switch is on for any "v" that is not 0 after cutting off its fraction, and off when
        // "v" is missing.
        if (ChannelControls::byRemoteSwitchWord (p) != nullptr)
            edit = ChannelEdit::remoteToggle (p, intMember (command, "v", 0) != 0);
    }
    // The mixer is not null here, since the channel was found through it.
    if (edit)
        mixer->apply (*channel, *edit);
}

void WebRemoteController::runPadKey (int pad, const juce::String& key)
{
    // A key is one character, and an empty text clears the pad's key.
    if (pad < 0 || pad >= SamplePads::numPads || key.length() > 1)
        return;
    const auto id = "pad." + juce::String (pad + 1);
    // Read before the change, so that a conflict can put it back.
    const int oldCode = samplePads.pads[(size_t) pad].key;
    const auto oldKey = oldCode != 0 ? juce::String::charToString ((juce::juce_wchar) oldCode) : juce::String();
    setCommandKey (id, key.toUpperCase());
    // The new key is set first and tested afterwards, because the conflict check looks up keys by
    // command id. If another command has it, the pad returns to its old key, or to none.
    if (key.isNotEmpty() && hasKeyConflict (id))
        setCommandKey (id, oldKey);
    // Called even when the old key came back.
    if (samplePads.onChange != nullptr)
        samplePads.onChange();
}
