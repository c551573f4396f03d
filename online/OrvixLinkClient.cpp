/*
 * Connects the Orvix Link C library to the app: commands go to the library through one handle, and
 * its events come back into a snapshot for the user interface. The library calls wakeFn, which
 * posts pumpEvents to the message thread; that drains the queue, updates the snapshot and calls
 * onEvent and onChange. poll does the work that depends on time, such as expiring invitations. The
 * room audio functions leave the snapshot alone and use the handle and atomic counters. The handle
 * arrives through adopt and is destroyed with the client.
 */
#include "online/OrvixLinkClient.h"

#include "document/RemoteHelpGate.h"
#include "engine/core/RoomBridge.h"
#include "online/OrvixLinkLog.h"
#include "platform/A11y.h"
#include "ui/look/text/JsonText.h"
#include "ui/look/text/Translation.h"

#include <cmath>
#include <cstring>

namespace
{
// Size of the stack arrays passed to the library for peers and for devices; the counts it returns
// are clamped to this before the arrays are read.
constexpr int maxMembers = 16;
constexpr uint32_t invitationLifeMs = 30000, tokenCheckMs = 500, audioSummaryMs = 5000;
// Largest distance between two times that still compares correctly: the 32-bit clock is compared
// by signed difference, which holds up to 2147483647 ms, about 24.8 days.
constexpr int64_t maxDeadlineMs = 0x7fffffffLL;

juce::String textOf (const char* bytes, size_t capacity)
{
    // Stops at the end of the field even when the text fills it and has no terminating zero.
    return juce::String::fromUTF8 (bytes, (int) strnlen (bytes, capacity));
}

// Takes the capacity from the array type, so it fits the fixed fields of the library's records but
// not a plain pointer such as an event's text.
template <size_t N>
juce::String textOf (const char (&bytes)[N])
{
    return textOf (bytes, N);
}

// Null for a kind not listed, such as ORVIXLINK_DEVICES_CHANGED; eventLine then writes its number.
const char* kindName (int kind)
{
    switch (kind)
    {
        case ORVIXLINK_SERVICE_STATE:
            return "SERVICE_STATE";
        case ORVIXLINK_LOBBY_MESSAGE:
            return "LOBBY_MESSAGE";
        case ORVIXLINK_ROOM_JOINED:
            return "ROOM_JOINED";
        case ORVIXLINK_ROOM_LEFT:
            return "ROOM_LEFT";
        case ORVIXLINK_ROOM_STATE:
            return "ROOM_STATE";
        case ORVIXLINK_PEER_JOINED:
            return "PEER_JOINED";
        case ORVIXLINK_PEER_LEFT:
            return "PEER_LEFT";
        case ORVIXLINK_LINK_STATE:
            return "LINK_STATE";
        case ORVIXLINK_LINK_STATS:
            return "LINK_STATS";
        case ORVIXLINK_REFUSED:
            return "REFUSED";
        case ORVIXLINK_HELP_STATE:
            return "HELP_STATE";
        case ORVIXLINK_HELP_STATS:
            return "HELP_STATS";
        case ORVIXLINK_ROOM_CHECK:
            return "ROOM_CHECK";
        case ORVIXLINK_ROOM_WARNING:
            return "ROOM_WARNING";
        case ORVIXLINK_HELP_ROLE:
            return "HELP_ROLE";
        case ORVIXLINK_ROOM_REQUEST:
            return "ROOM_REQUEST";
        case ORVIXLINK_ROOM_REQUEST_GONE:
            return "ROOM_REQUEST_GONE";
        case ORVIXLINK_ROOM_REQUEST_RESULT:
            return "ROOM_REQUEST_RESULT";
        case ORVIXLINK_ROOMS_FULL:
            return "ROOMS_FULL";
        case ORVIXLINK_HOST_CHANGED:
            return "HOST_CHANGED";
        case ORVIXLINK_ROOM_TEMPO:
            return "ROOM_TEMPO";
        case ORVIXLINK_FRIEND_LIVE:
            return "FRIEND_LIVE";
        case ORVIXLINK_TEMPO_SUGGESTION:
            return "TEMPO_SUGGESTION";
        default:
            return nullptr;
    }
}

/** Remote help events may carry codes and names of the other side: their texts stay out of the log. */
bool isHelpKind (int kind)
{
    // eventLine logs the text of kinds it does not know as private, so a new help kind that
    // carries text has to be added here. Help input and view events are missing because pumpEvents
    // does not log them at all.
    return kind == ORVIXLINK_HELP_STATE || kind == ORVIXLINK_HELP_STATS || kind == ORVIXLINK_HELP_ROLE
           || kind == ORVIXLINK_HELP_WINDOW_REQUEST || kind == ORVIXLINK_HELP_EXTEND;
}

juce::String oneDecimal (double value) { return juce::String (std::isfinite (value) ? value : 0.0, 1); }

// The pointer refers to the string passed in and is valid as long as that string lives unchanged.
const char* orNull (const juce::String& text) { return text.isEmpty() ? nullptr : text.toRawUTF8(); }

// 0 dB gives 1, -6 dB about 0.5, and -100 dB or less gives silence. NaN fails the comparison and
// gives silence too, so no bad factor reaches the mixer.
float dbToGain (float db) { return db > -100.0f && std::isfinite (db) ? std::pow (10.0f, db * 0.05f) : 0.0f; }

void announce (const juce::String& text) { A11y::announce (text); }

/** A JSON object (the framework's arrays also answer isObject). */
bool isJsonObject (const juce::var& v) { return v.isObject() && ! v.isArray(); }
} // namespace

// Asks and reports in one step: when help is on, the hook runs and the caller just returns.
// signIn, signOut and mirrorStart begin with it.
bool blockedByRemoteHelp()
{
    auto& gate = OrvixLinkHelp::gate();
    if (! gate.on)
        return false;
    if (gate.blockedHook)
        gate.blockedHook();
    return true;
}

OrvixLinkClient::OrvixLinkClient (std::shared_ptr<OrvixLinkAuth::Session> sessionIn)
    : clock ([]
             { return juce::Time::getMillisecondCounter(); }),
      signInSession (std::move (sessionIn))
{
}

OrvixLinkClient::~OrvixLinkClient()
{
    // The order matters. stopping ends a token request that may be running on a library thread,
    // and alive turns queued wake-ups and sign-in results into no-ops. The member is cleared
    // before the library is destroyed, so code that tests the handle meanwhile finds null.
    stopping.store (true);
    alive->store (false);
    log ("orvixlink_destroy");
    auto* h = std::exchange (libraryHandle, nullptr);
    orvixlink_destroy (h);
}

// Takes ownership: the destructor destroys the handle. A client takes one handle in its life; a
// second would leak the first, which the assertion reports in debug builds.
void OrvixLinkClient::adopt (orvixlink* handle)
{
    jassert (libraryHandle == nullptr);
    libraryHandle = handle;
}

// Milliseconds in 32 bits, which wrap after about 49.7 days. Compare two times by the sign of
// their difference, not with < or >.
uint32_t OrvixLinkClient::now() const { return clock ? clock() : juce::Time::getMillisecondCounter(); }

void OrvixLinkClient::log (const juce::String& message) const { OrvixLinkLog::write (logFile, message); }

// Runs for as long as the refresh request does. Passing stopping lets the destructor cut that
// request short; 0 means signed out.
int OrvixLinkClient::tokenFn (void* user, char* buffer, int capacity)
{
    auto* client = static_cast<OrvixLinkClient*> (user);
    if (client == nullptr || client->signInSession == nullptr)
        return 0;
    return OrvixLinkAuth::refreshAccessToken (*client->signInSession, buffer, capacity, client->stopping);
}

void OrvixLinkClient::logFn (void* user, const char* line)
{
    if (user != nullptr && line != nullptr)
        static_cast<OrvixLinkClient*> (user)->log ("lib: " + juce::String::fromUTF8 (line));
}

void OrvixLinkClient::wakeFn (void* user)
{
    auto* client = static_cast<OrvixLinkClient*> (user);
    if (client == nullptr)
        return;
    // Just posts, so the library's thread does not touch the snapshot. The flag is captured as a
    // shared copy and outlives the client, so it can be tested before the client pointer is used.
    // This holds as long as the client is destroyed on the message thread.
    juce::MessageManager::callAsync ([client, flag = client->alive]
                                     {
                                         if (flag->load())
                                             client->pumpEvents(); });
}

//==================================================================================================
juce::String OrvixLinkClient::linkStateName (int state)
{
    switch (state)
    {
        case 0:
            return "CONNECTING";
        case 1:
            return "CONNECTED";
        case 2:
            return "DEGRADED";
        case 3:
            return "FAILED";
        case 4:
            return "CLOSED";
        default:
            return juce::String (state);
    }
}

// The record receives pointers into serviceAddress and the client's own strings, not copies. Those
// strings have to stay alive and unchanged for as long as the library reads them through the
// record. The callbacks get this client as their user pointer.
void OrvixLinkClient::fillConfig (orvixlink_config& config, const juce::String& serviceAddress)
{
    config = {};
    config.size = sizeof (config);
    config.serviceAddress = serviceAddress.isEmpty() ? nullptr : serviceAddress.toRawUTF8();
    config.token = &tokenFn;
    config.tokenUser = this;
    config.log = &logFn;
    config.logUser = this;
    config.wake = &wakeFn;
    config.wakeUser = this;
    config.audioSampleRate = 48000.0;
    config.helpRoles = 3;
    config.deviceName = deviceName.toRawUTF8();
    config.deviceKeyFile = keyPath.toRawUTF8();
    config.userAgent = clientVersion.toRawUTF8();
}

// Builds exactly three numbers. "2.5" gives 2.5.0, "1.4.2-beta" gives 1.4.0 because its third part
// is not all digits, and a fourth part is dropped.
juce::String OrvixLinkClient::clientVersionFor (const juce::String& appVersion)
{
    const auto parts = juce::StringArray::fromTokens (appVersion, ".", {});
    juce::StringArray numbers;
    for (int i = 0; i < 3; ++i)
    {
        const auto part = parts[i].trim();
        numbers.add (juce::String (part.containsOnly ("0123456789") && part.isNotEmpty() ? part.getLargeIntValue() : 0));
    }
    return "zantumix-duvu/" + numbers.joinIntoString (".");
}

juce::String OrvixLinkClient::deviceNameFor (const juce::String& hostName)
{
    auto name = hostName;
    // Searches a lower-case copy, so "Studio.LOCAL" becomes "Studio". The cut removes everything
    // from the last ".local" on, and a name left empty falls back to the fixed one.
    const int local = name.toLowerCase().lastIndexOf (".local");
    if (local >= 0)
        name = name.substring (0, local);
    name = name.trim().substring (0, 40);
    return name.isEmpty() ? juce::String ("Zantu Mix") : name;
}

std::vector<std::pair<int, juce::String>> OrvixLinkClient::roomPeers()
{
    std::vector<std::pair<int, juce::String>> list;
    orvixlink_peer peers[maxMembers] {};
    // The result may be larger than the array or negative; clamping keeps the loop inside the 16
    // entries.
    const int count = juce::jlimit (0, maxMembers, orvixlink_peers (libraryHandle, peers, maxMembers));
    for (int i = 0; i < count; ++i)
        list.emplace_back (peers[i].slot, textOf (peers[i].name));
    return list;
}

// 60 seconds reads as "1 minute", and so does anything from 45 up; 44 is written as a number. 0 or
// less gives an empty text, which pumpEvents takes as nothing to announce.
juce::String OrvixLinkClient::roomClosingText (int seconds)
{
    if (seconds <= 0)
        return {};
    if (seconds >= 45)
        return tr ("Room closes in 1 minute because nobody is playing.");
    return tr ("Room closes in ") + juce::String (seconds) + tr (" seconds because nobody is playing.");
}

juce::String OrvixLinkClient::refusalText (const juce::String& reason, const juce::String& detail)
{
    if (reason == "full")
        return tr ("That room is full.");
    if (reason == "password")
        return tr ("That password is not right.");
    if (reason == "locked")
        return tr ("That room is locked.");
    if (reason == "banned")
        return tr ("You cannot join that room.");
    if (reason == "gone" || reason == "expired")
        return tr ("That room is not there any more.");
    if (reason == "replaced")
        return tr ("You joined this room from another place.");
    // For an unknown reason the service's own detail is shown, but not when it merely repeats the
    // reason code.
    if (detail.isNotEmpty() && detail != reason)
        return detail;
    return tr ("That did not work.");
}

juce::String OrvixLinkClient::eventLine (const orvixlink_event& e)
{
    const auto* name = kindName (e.kind);
    const auto text = e.text != nullptr ? juce::String::fromUTF8 (e.text) : juce::String();
    juce::String line = (name != nullptr ? "event " + juce::String (name) : "EVENT " + juce::String (e.kind)) + " peer "
                        + juce::String (e.peer) + " value " + juce::String (e.number);
    if (e.kind == ORVIXLINK_LINK_STATE)
        line << " (" << linkStateName (e.number) << ")";
    // The text of a service state can be the account's label, so the log records just that there
    // was one.
    if (e.kind == ORVIXLINK_SERVICE_STATE)
    {
        if (text.isNotEmpty())
            line << " (signed in)";
    }
    else if (e.kind == ORVIXLINK_LOBBY_MESSAGE)
    {
        // Lobby messages hold friends, rooms and invitation links; the log gets their type alone,
        // or "?" when the text is not a JSON object.
        const auto message = JsonText::parseShallow (text);
        line << " type " << (isJsonObject (message) ? message["type"].toString() : juce::String ("?"));
    }
    else if (! isHelpKind (e.kind) && text.isNotEmpty())
        line << " text " << text;
    if (e.kind == ORVIXLINK_LINK_STATS)
    {
        orvixlink_link_stats s {};
        // Copied instead of cast, so the payload's alignment does not matter. It is read for this
        // kind only, because other kinds may put something else there.
        std::memcpy (&s, e.payload, sizeof (s));
        line << " | state " << linkStateName (s.linkState) << " path " << s.inRelay << " verdict " << s.latencyGrade
             << " rtt " << oneDecimal (s.rttBaseMs) << " jitter " << oneDecimal (s.jitterMs) << " loss% "
             << oneDecimal (s.concealedPct) << " oneway " << oneDecimal (s.latencyMs) << " buffer "
             << oneDecimal (s.bufferMs) << " send kbps " << oneDecimal ((double) s.sendKbps) << " recv kbps "
             << oneDecimal (s.rxKbps);
    }
    return line;
}

// Drains the whole queue, since several events may be waiting behind one wake-up. Members and the
// audio summary are updated once after the loop, not per event, and onChange runs once per call
// even if the queue was empty.
void OrvixLinkClient::pumpEvents()
{
    JUCE_ASSERT_MESSAGE_THREAD
    orvixlink_event e {};
    while (libraryHandle != nullptr && orvixlink_next_event (libraryHandle, &e) == 1)
    {
        // Copied out first, as the handlers below use the text after other calls.
        const auto text = e.text != nullptr ? juce::String::fromUTF8 (e.text) : juce::String();
        if (e.kind != ORVIXLINK_HELP_INPUT && e.kind != ORVIXLINK_HELP_VIEW)
            log (eventLine (e));
        const uint32_t t = now();
        switch (e.kind)
        {
            case ORVIXLINK_SERVICE_STATE:
                snapshot.serviceState = e.number;
                snapshot.signedIn = signInSession != nullptr && signInSession->signedIn();
                if (e.number == 2)
                {
                    snapshot.accountLabel.clear();
                    // Tested after signedIn was read afresh. In state 2 with a token still held
                    // the lists stay on screen; without one they belong to an account that has
                    // left and are cleared.
                    if (! snapshot.signedIn)
                        clearSession();
                }
                else if (e.number == 4)
                    snapshot.accountLabel = text;
                break;
            case ORVIXLINK_LOBBY_MESSAGE:
            {
                const auto message = JsonText::parseShallow (text);
                if (! isJsonObject (message))
                    break;
                // Compared with the notice afterwards, so a message that leaves it unchanged is
                // not announced again. Most commands clear the notice first, which makes a
                // repeated refusal count as new.
                const auto before = snapshot.notice;
                applyStateJson (message, t);
                if (snapshot.notice != before && snapshot.notice.isNotEmpty())
                    announce (snapshot.notice);
                if (message["type"].toString() == "invite")
                    announce (tr ("An invitation to an Orvix Link room is waiting"));
                break;
            }
            case ORVIXLINK_ROOM_JOINED:
                snapshot.inRoom = true;
                snapshot.notice.clear();
                // Timers of an earlier room must not show in the new one.
                snapshot.stillHereDeadline = 0;
                snapshot.roomClosesIn = 0;
                announce (tr ("You are in the room"));
                break;
            case ORVIXLINK_ROOM_LEFT:
            {
                snapshot.privateMode = snapshot.inRoom = false;
                snapshot.room = juce::var();
                snapshot.members.clear();
                snapshot.stillHereDeadline = 0;
                snapshot.roomClosesIn = 0;
                // An unknown reason leaves the current notice in place, and the announcement falls
                // back to a plain sentence when there is none.
                const char* sentence = text == "timeout"                      ? "You left the room after 5 hours."
                                       : text == "idle"                       ? "The room closed because nobody played for 15 minutes."
                                       : text == "ended"                      ? "The room was ended for everyone."
                                       : text == "kicked" || text == "banned" ? "You were removed from the room."
                                       : text == "replaced"                   ? "You joined this room from another place."
                                                                              : nullptr;
                if (sentence != nullptr)
                    snapshot.notice = tr (sentence);
                announce (snapshot.notice.isNotEmpty() ? snapshot.notice : tr ("You left the room"));
                break;
            }
            case ORVIXLINK_ROOM_STATE:
            {
                const bool on = (e.number & 1) != 0;
                // Announced on a change only; the service may repeat the state. The lowest bit
                // alone counts, so the values 1 and 3 both mean on.
                if (on != snapshot.privateMode)
                    announce (on ? tr ("Private mode is on") : tr ("Private mode ended"));
                snapshot.privateMode = on;
                break;
            }
            case ORVIXLINK_ROOM_CHECK:
            {
                // In 64 bits: a service's huge answer time must not wrap into the past.
                const int64_t ms = std::min<int64_t> (std::max<int64_t> (e.number, 1) * 1000, maxDeadlineMs - 1);
                // The sum is cut to 32 bits to match the wrapping clock. 0 means "no deadline", so
                // a sum that lands there becomes 1: at clock 4294966296 a wait of 1000 ms gives 0
                // and is stored as 1, one millisecond late.
                const uint32_t deadline = (uint32_t) ((uint64_t) t + (uint64_t) ms);
                snapshot.stillHereDeadline = deadline == 0 ? 1 : deadline;
                break;
            }
            case ORVIXLINK_ROOM_WARNING:
            {
                snapshot.roomClosesIn = std::max (e.number, 0);
                const auto sentence = roomClosingText (snapshot.roomClosesIn);
                if (sentence.isNotEmpty())
                    announce (sentence);
                break;
            }
            case ORVIXLINK_DEVICES_CHANGED:
            {
                orvixlink_device devices[maxMembers] {};
                // The total may exceed the array, so the loop below clamps it; devices beyond the
                // sixteenth are left out.
                const int total = orvixlink_devices (libraryHandle, devices, maxMembers);
                snapshot.devices.clear();
                for (int i = 0; i < juce::jlimit (0, maxMembers, total); ++i)
                {
                    const auto& d = devices[i];
                    snapshot.devices.push_back ({ textOf (d.id), textOf (d.name), d.thisDevice != 0, d.online != 0,
                                                  d.canControl != 0, d.controlsMe != 0, d.sameNetwork });
                }
                break;
            }
            default:
                break;
        }
        // Runs after the snapshot was updated, also for kinds the switch ignores, so a listener
        // sees the new state.
        if (onEvent)
            onEvent (e);
    }

    if (snapshot.inRoom)
    {
        refreshMembers();
        const uint32_t t = now();
        // Tested only when events are pumped, hence the "~5 s" in the text. The signed difference
        // survives the clock's wrap: from 4294966000 to 4000 is 5296 ms, which is due.
        if (! audioSummaryWritten || (int32_t) (t - lastAudioSummary) >= (int32_t) audioSummaryMs)
        {
            audioSummaryWritten = true;
            lastAudioSummary = t;
            // Reads and resets in one step, so a call counted by an audio thread in between goes
            // into the next summary and is not lost.
            const auto pushes = pushCalls.exchange (0);
            const auto pulls = pullsWithAudio.exchange (0);
            orvixlink_peer peers[maxMembers] {};
            const int n = juce::jlimit (0, maxMembers, orvixlink_peers (libraryHandle, peers, maxMembers));
            log ("audio last ~5 s: push calls " + juce::String (pushes) + ", block "
                 + juce::String (lastBlockFrames.load (std::memory_order_relaxed)) + " frames @ "
                 + juce::String (lastRateHz.load (std::memory_order_relaxed)) + " Hz, pulls with audio "
                 + juce::String (pulls) + ", peers " + juce::String (n));
        }
    }
    if (onChange)
        onChange();
}

// Files a lobby message under its type; the snapshot keeps the parsed objects as they came.
// Unknown types change nothing. The time t is used for the life of an invitation.
void OrvixLinkClient::applyStateJson (const juce::var& message, uint32_t t)
{
    const auto type = message["type"].toString();
    if (type == "account")
        snapshot.account = message;
    else if (type == "friends")
        snapshot.friends = message;
    else if (type == "rooms")
        snapshot.rooms = message;
    else if (type == "room")
        snapshot.room = isJsonObject (message["room"]) ? message["room"] : message;
    else if (type == "presence")
    {
        // Points into the snapshot's own list, so assigning to f updates it in place. Without a
        // friend list yet there is nothing to merge, and changes for unknown ids are skipped. The
        // clone keeps the entry from sharing its object with the message.
        auto* list = snapshot.friends["friends"].getArray();
        if (const auto* changes = message["changes"].getArray(); changes != nullptr && list != nullptr)
            for (const auto& change : *changes)
                for (auto& f : *list)
                    if (f["id"].toString() == change["id"].toString())
                        f = change.clone();
    }
    else if (type == "refused")
        snapshot.notice = refusalText (message["reason"].toString(), message["detail"].toString());
    else if (type == "invite")
    {
        OrvixLinkModel::Invitation inv;
        // Invitations come in two shapes: a "from" object with id and name, or flat "friend" and
        // "name" fields.
        const auto from = message["from"];
        juce::String inviter;
        if (isJsonObject (from))
        {
            inviter = from["id"].toString();
            inv.fromName = from["name"].toString();
        }
        else
        {
            inviter = message["friend"].toString();
            inv.fromName = message["name"].toString();
        }
        // With no name in the message, the inviter's id is looked up in the friend list; failing
        // that, a general phrase stands in, so the name is not empty.
        if (inv.fromName.isEmpty())
            if (const auto* list = snapshot.friends["friends"].getArray())
                for (const auto& f : *list)
                    if (f["id"].toString() == inviter)
                        inv.fromName = f["name"].toString();
        if (inv.fromName.isEmpty())
            inv.fromName = tr ("A friend");
        inv.roomName = message["roomName"].toString();
        if (inv.roomName.isEmpty())
            inv.roomName = message["room"]["name"].toString();
        inv.link = message["link"].toString();
        if (inv.link.isEmpty())
            inv.link = message["invite"].toString();
        // The link identifies the invitation. The same link sent again replaces the entry below
        // and starts its 30 seconds anew instead of adding a second one.
        inv.key = inv.link;
        inv.expiresAt = t + invitationLifeMs;
        // Without a link there is nothing to join with, so the invitation is dropped.
        if (inv.link.isEmpty())
            return;
        for (auto& existing : snapshot.invitations)
            if (existing.key == inv.key)
            {
                existing = inv;
                return;
            }
        snapshot.invitations.push_back (inv);
    }
}

// Forgets what belongs to the account. inRoom and the member list stay, because they follow the
// room events and the library's peer list.
void OrvixLinkClient::clearSession()
{
    snapshot.account = snapshot.friends = snapshot.rooms = snapshot.room = juce::var();
    snapshot.invitations.clear();
    snapshot.devices.clear();
    snapshot.notice.clear();
}

// Rebuilds the list from the library instead of patching it, so a member who left disappears by
// itself. Runs from poll and after the events of a pump.
void OrvixLinkClient::refreshMembers()
{
    snapshot.members.clear();
    if (snapshot.inRoom && libraryHandle != nullptr)
    {
        orvixlink_peer peers[maxMembers] {};
        const int count = juce::jlimit (0, maxMembers, orvixlink_peers (libraryHandle, peers, maxMembers));
        for (int i = 0; i < count; ++i)
        {
            const auto& p = peers[i];
            OrvixLinkModel::Member m;
            // name holds the member's id, the key under which the volumes are stored; displayName
            // is the one to show. Two members with the same display name thus keep separate
            // volumes.
            m.name = textOf (p.id);
            m.displayName = textOf (p.name);
            m.slot = p.slot;
            m.linkState = p.stats.linkState;
            m.roundTripMs = p.stats.rttBaseMs;
            m.spikesMs = p.stats.rttSpikeMs;
            m.hiccups = p.stats.hiccupsPerMin;
            m.filledMs = p.stats.concealedMsPerMin;
            m.networkMs = p.stats.latencyMs;
            m.bufferMs = p.stats.bufferMs;
            m.codecMs = p.stats.codecDelayMs;
            m.lowerQuality = p.stats.limited != 0;
            m.relayed = p.stats.inRelay == 2;
            // Limited before the cast, because an unsigned count above INT64_MAX would turn
            // negative.
            m.lateFramesSkipped = (int64_t) std::min<uint64_t> (p.stats.skippedPackets, (uint64_t) INT64_MAX);
            snapshot.members.push_back (m);
        }
    }
    // Also done outside a room: the empty list sets every slot back to 1.
    pushMemberGains();
}

void OrvixLinkClient::pushMemberGains()
{
    // The gains are worked out here first and stored once per slot, so the audio side does not
    // catch a muted slot at 1 for a moment. Slots without a member get 1. With one member in slot
    // 3 at -6 dB, slot 3 gets about 0.5.
    float gains[RoomBridge::maxParticipants];
    std::fill (std::begin (gains), std::end (gains), 1.0f);
    for (const auto& m : snapshot.members)
        if (m.slot >= 0 && m.slot < RoomBridge::maxParticipants)
            gains[m.slot] = memberMuted (m.name) ? 0.0f : dbToGain (memberVolume (m.name));
    auto& bridge = RoomBridge::get();
    for (int i = 0; i < RoomBridge::maxParticipants; ++i)
        bridge.peerGain[(size_t) i].store (gains[i]);
}

//==================================================================================================
void OrvixLinkClient::poll()
{
    const uint32_t t = now();
    // Looks at the token twice a second at most. This is how the snapshot learns that a refresh on
    // a library thread dropped a rejected token. tokenChecked makes the first poll look at once.
    if (! tokenChecked || (int32_t) (t - lastTokenCheck) >= (int32_t) tokenCheckMs)
    {
        tokenChecked = true;
        lastTokenCheck = t;
        snapshot.signedIn = signInSession != nullptr && signInSession->signedIn();
    }
    auto& list = snapshot.invitations;
    // The signed difference keeps an invitation across the clock's wrap. One that arrived at
    // 4294960000 expires at 22704; at 4294967000 the difference is 23000, so it stays, while a
    // plain comparison would drop it.
    list.erase (std::remove_if (list.begin(), list.end(), [t] (const auto& inv)
                                { return (int32_t) (inv.expiresAt - t) <= 0; }),
                list.end());
    refreshMembers();
}

void OrvixLinkClient::signIn()
{
    if (blockedByRemoteHelp() || signInSession == nullptr)
        return;
    // Set before the pending test, so pressing again during a running sign-in brings the waiting
    // notice back without starting a second one.
    snapshot.signingIn = true;
    snapshot.notice = tr ("Waiting for the browser");
    if (signInPending)
        return;
    signInPending = true;
    // The worker's own share of the session keeps it alive until runSignIn returns, even when the
    // client has gone.
    auto session = signInSession;
    signInSession->signInWorker.start ([session, client = this, flag = alive] (const std::atomic<bool>& stop)
                                       {
                                           const auto result = OrvixLinkAuth::runSignIn (*session, stop);
                                           juce::MessageManager::callAsync ([client, flag, result]
                                                                            {
                                                                                // With the client gone just the display is skipped;
                                                                                // a successful runSignIn has already stored the
                                                                                // token in the session.
                                                                                if (! flag->load())
                                                                                    return;
                                                                                client->signInPending = false;
                                                                                auto& s = client->snapshot;
                                                                                s.signingIn = false;
                                                                                s.signedIn = client->signInSession->signedIn();
                                                                                // The messages of runSignIn are looked up as
                                                                                // translation keys here, so a changed wording there
                                                                                // needs its translation changed too.
                                                                                s.notice = result.ok ? juce::String() : tr (result.message);
                                                                                orvixlink_wake (client->libraryHandle);
                                                                                announce (result.ok ? tr ("Signed in") : s.notice);
                                                                            }); });
}

void OrvixLinkClient::signOut()
{
    if (blockedByRemoteHelp())
        return;
    // The token is taken from memory and store first, then revoked in the background, so signing
    // out does not wait for the network. A refresh still running finds its token gone and revokes
    // the one it received.
    if (signInSession != nullptr)
        OrvixLinkAuth::revokeInBackground (*signInSession, signInSession->takeToken());
    clearSession();
    snapshot.signedIn = false;
    orvixlink_wake (libraryHandle);
    announce (tr ("Signed out"));
}

void OrvixLinkClient::listRooms (const juce::String& query)
{
    if (query.isEmpty())
    {
        orvixlink_list_rooms (libraryHandle, nullptr);
        return;
    }
    // The query is written as a JSON string, so quotes and backslashes in it are escaped: a"b
    // becomes {"q": "a\"b"}. An empty query passes null instead of a filter.
    const auto filter = "{\"q\": " + juce::JSON::toString (juce::var (query)) + "}";
    orvixlink_list_rooms (libraryHandle, filter.toRawUTF8());
}

void OrvixLinkClient::createRoom (const juce::String& json)
{
    // Removes the message of an earlier command, so that what appears next belongs to this one.
    // The other room commands do the same.
    snapshot.notice.clear();
    orvixlink_create_room (libraryHandle, json.toRawUTF8());
}

void OrvixLinkClient::join (const juce::String& roomId, const juce::String& password)
{
    snapshot.notice.clear();
    // An empty password is passed as null, not as an empty text.
    orvixlink_join (libraryHandle, roomId.toRawUTF8(), orNull (password));
}

void OrvixLinkClient::joinInvite (const juce::String& link)
{
    snapshot.notice.clear();
    orvixlink_join_invite (libraryHandle, link.toRawUTF8());
}

// Removes it from the snapshot only; the library is not told.
void OrvixLinkClient::dropInvitation (const juce::String& key)
{
    auto& list = snapshot.invitations;
    list.erase (std::remove_if (list.begin(), list.end(), [&key] (const auto& inv)
                                { return inv.key == key; }),
                list.end());
}

void OrvixLinkClient::leave()
{
    snapshot.notice.clear();
    orvixlink_leave (libraryHandle);
}

void OrvixLinkClient::endRoom()
{
    snapshot.notice.clear();
    orvixlink_end_room (libraryHandle);
}

void OrvixLinkClient::setPrivate (bool on)
{
    snapshot.notice.clear();
    orvixlink_set_private (libraryHandle, on ? 1 : 0);
}

void OrvixLinkClient::setQuality (const juce::String& quality, const juce::String& scope)
{
    snapshot.notice.clear();
    orvixlink_set_quality (libraryHandle, quality.toRawUTF8(), scope.toRawUTF8());
}

void OrvixLinkClient::sendMessage (const juce::String& json)
{
    snapshot.notice.clear();
    orvixlink_send_message (libraryHandle, json.toRawUTF8());
}

void OrvixLinkClient::invite (const juce::String& friendId)
{
    snapshot.notice.clear();
    orvixlink_invite (libraryHandle, friendId.toRawUTF8(), nullptr);
}

void OrvixLinkClient::stillHere()
{
    orvixlink_continue (libraryHandle);
    // Cleared at once rather than on an event, so the question goes away with the answer. A later
    // room check sets a new deadline.
    snapshot.stillHereDeadline = 0;
    log ("room continue (still here)");
}

void OrvixLinkClient::mirrorStart (const juce::String& deviceId)
{
    if (blockedByRemoteHelp())
        return;
    log ("mirror start");
    // A result other than 0 means the mirror was started; the callback is left out otherwise.
    if (orvixlink_mirror_start (libraryHandle, deviceId.toRawUTF8()) != 0 && onMirrorStarted)
        onMirrorStarted();
}

// Works during remote help too, unlike mirrorStart, so access can be withdrawn at that time.
void OrvixLinkClient::mirrorRevoke (const juce::String& deviceId)
{
    log ("mirror revoke");
    orvixlink_mirror_revoke (libraryHandle, deviceId.toRawUTF8());
}

float OrvixLinkClient::memberVolume (const juce::String& member) const
{
    const auto it = memberVolumes.find (member);
    // A member without an entry plays at 0 dB, that is, unchanged.
    return it != memberVolumes.end() ? it->second.db : 0.0f;
}

bool OrvixLinkClient::memberMuted (const juce::String& member) const
{
    const auto it = memberVolumes.find (member);
    return it != memberVolumes.end() && it->second.muted;
}

void OrvixLinkClient::setMemberVolume (const juce::String& member, bool muted, float volumeDb)
{
    // The volume is kept beside the mute flag, so unmuting brings it back. Entries are keyed by id
    // and stay when a member leaves, so the setting applies again on return. A volume that is not
    // finite is stored as 0 dB.
    memberVolumes[member] = { std::isfinite (volumeDb) ? volumeDb : 0.0f, muted };
    pushMemberGains();
}

// Reading resets the level to 0, so each value reaches one caller; two meters on the same slot
// would take readings from each other. A negative slot means the level being sent.
float OrvixLinkClient::takePeerLevel (int slot)
{
    auto& bridge = RoomBridge::get();
    if (slot < 0)
        return bridge.sendLevel.exchange (0.0f);
    if (slot >= RoomBridge::maxParticipants)
        return 0.0f;
    return bridge.peerLevel[(size_t) slot].exchange (0.0f);
}

//==================================================================================================
OrvixLinkHelp::Status OrvixLinkClient::statusFrom (const orvixlink_help_status_record& r, int kind)
{
    OrvixLinkHelp::Status s;
    // The library has one status record for both roles. A record of the other kind gives the
    // default status, so helpStatus (kind 1) and supportStatus (kind 2) do not report each other's
    // session.
    if (r.kind != kind)
        return s;
    s.state = r.state;
    s.reason = r.endReason;
    s.paused = r.customerFlag != 0;
    s.codeSecondsLeft = r.firstTimerLeft;
    s.answerSecondsLeft = r.secondTimerLeft;
    s.connectedSeconds = r.sinceStart;
    s.reconnectSecondsLeft = r.thirdTimerLeft;
    s.requestSecondsLeft = r.helperSecondTimerLeft;
    s.code = textOf (r.code);
    s.helperName = textOf (r.otherName);
    s.endedReason = textOf (r.reasonText);
    s.refusedReason = textOf (r.extraText);
    s.detail = textOf (r.explanation);
    s.mirror = r.extraFlag != 0;
    s.path = textOf (r.extraText2);
    return s;
}

OrvixLinkHelp::Status OrvixLinkClient::readStatus (int kind)
{
    orvixlink_help_status_record record {};
    // The record carries its own size, which has to be set before the call; the initialiser leaves
    // it at 0.
    record.size = sizeof (record);
    if (orvixlink_help_status (libraryHandle, &record) == 0)
        return {};
    return statusFrom (record, kind);
}

OrvixLinkHelp::Status OrvixLinkClient::helpStatus() { return readStatus (1); }

OrvixLinkHelp::Status OrvixLinkClient::supportStatus() { return readStatus (2); }

void OrvixLinkClient::requestHelp()
{
    log ("help request");
    // The two roles share the library's one help session, so a support session is ended and reset
    // before help is requested. supportJoin does the same the other way round.
    if (supportStatus().state != 0)
    {
        orvixlink_help_end (libraryHandle);
        orvixlink_help_reset (libraryHandle);
    }
    orvixlink_help_request (libraryHandle);
}

void OrvixLinkClient::accept()
{
    log ("help accept");
    orvixlink_help_accept (libraryHandle);
}

void OrvixLinkClient::decline()
{
    log ("help decline");
    orvixlink_help_decline (libraryHandle);
}

void OrvixLinkClient::setPaused (bool paused)
{
    log (paused ? "help pause" : "help resume");
    orvixlink_help_set_paused (libraryHandle, paused ? 1 : 0);
}

void OrvixLinkClient::helpEnd()
{
    log ("help end");
    orvixlink_help_end (libraryHandle);
}

void OrvixLinkClient::helpReset() { orvixlink_help_reset (libraryHandle); }

void OrvixLinkClient::supportJoin (const juce::String& code)
{
    log ("support join");
    if (helpStatus().state != 0)
    {
        orvixlink_help_end (libraryHandle);
        orvixlink_help_reset (libraryHandle);
    }
    orvixlink_help_join (libraryHandle, code.toRawUTF8());
}

void OrvixLinkClient::supportEnd()
{
    // orvixlink_help_end takes no role, so without this test it would end a session in which this
    // computer is the one being helped.
    if (supportStatus().state == 0)
        return;
    log ("support end");
    orvixlink_help_end (libraryHandle);
}

void OrvixLinkClient::supportReset()
{
    // Reset in state 9 only; in other states, or when the record belongs to the other role, the
    // call does nothing.
    if (supportStatus().state == 9)
        orvixlink_help_reset (libraryHandle);
}

// Hands the callback a view that is valid during the call alone: the pixel pointers belong to the
// library and are not copied. Afterwards the window titles and flags are fetched for the next
// call.
void OrvixLinkClient::withView (const std::function<void (const OrvixLinkSupport::View&)>& callback)
{
    orvixlink_help_view_record record {};
    const int count = orvixlink_help_view (libraryHandle, &record);
    std::vector<int32_t> ids;
    if (count > 0)
    {
        OrvixLinkSupport::View view;
        view.frame = { record.x, record.y, record.width, record.height };
        view.pointerVisible = record.pointerVisible != 0;
        view.pointerX = std::isfinite (record.pointerX) ? record.pointerX : 0.0f;
        view.pointerY = std::isfinite (record.pointerY) ? record.pointerY : 0.0f;
        view.paused = record.paused != 0;
        // The smallest of the three limits the index into the windows: counts of 12 and 10 still
        // give 8.
        const int n = std::min ({ record.count, count, 8 });
        for (int i = 0; i < n; ++i)
        {
            const auto& e = record.windows[i];
            OrvixLinkSupport::View::Window w;
            w.id = e.id;
            w.order = e.order;
            w.x = e.x;
            w.y = e.y;
            w.width = e.width;
            w.height = e.height;
            // Without a stride the rows are taken as packed at four bytes per pixel: a width of
            // 300 gives 1200.
            w.stride = e.stride > 0 ? e.stride : e.width * 4;
            w.pixels = e.pixels;
            w.generation = e.updates;
            // This comes from the previous call, so a new window is unknown the first time it
            // appears and gets its title on the next one.
            if (const auto it = windowInfo.find (e.id); it != windowInfo.end())
            {
                w.known = it->second.known;
                w.movable = it->second.movable;
                w.closable = it->second.closable;
                w.title = it->second.title;
            }
            ids.push_back (e.id);
            view.windows.push_back (w);
        }
        if (callback)
            callback (view);
    }
    // Called even when there was no view or no callback, and after the callback, which may still
    // read the pixels until then.
    orvixlink_help_view_done (libraryHandle);

    std::map<int32_t, OrvixLinkSupport::WindowInfo> fresh;
    for (const auto id : ids)
    {
        orvixlink_help_window_info_record info {};
        if (orvixlink_help_window_info (libraryHandle, id, &info) != 0 && info.present != 0)
            fresh[id] = { true, info.flagA != 0, info.flagB != 0, textOf (info.title) };
    }
    // The new map replaces the old one whole, so windows that closed or gave no information drop
    // out and the map does not grow.
    windowInfo = std::move (fresh);
}

orvixlink_help_input_event OrvixLinkClient::packInput (const OrvixLinkSupport::InputEvent& e)
{
    orvixlink_help_input_event r {};
    r.sequence = 0;
    r.kind = e.kind;
    r.window = e.window;
    r.x = std::isfinite (e.x) ? (float) e.x : 0.0f;
    r.y = std::isfinite (e.y) ? (float) e.y : 0.0f;
    // Packs the buttons into bits: left and right together give 1 + 4 = 5. The modifiers work
    // alike, so shift and command give 1 + 8 = 9. The library reads these values, so the bits must
    // keep their places.
    r.buttons = (e.left ? 1 : 0) | (e.middle ? 2 : 0) | (e.right ? 4 : 0);
    r.modifiers = (e.shift ? 1 : 0) | (e.ctrl ? 2 : 0) | (e.alt ? 4 : 0) | (e.command ? 8 : 0);
    r.wheelX = std::isfinite (e.wheelX) ? (float) e.wheelX : 0.0f;
    r.wheelY = std::isfinite (e.wheelY) ? (float) e.wheelY : 0.0f;
    r.smooth = e.smooth ? 1 : 0;
    r.reversed = e.reversed ? 1 : 0;
    r.keyClass = e.keyClass;
    r.key = e.key;
    return r;
}

void OrvixLinkClient::sendInput (const OrvixLinkSupport::InputEvent& event)
{
    const auto record = packInput (event);
    orvixlink_help_send_input (libraryHandle, &record);
}

OrvixLinkSupport::Stats OrvixLinkClient::stats()
{
    orvixlink_help_helper_stats_record r {};
    if (orvixlink_help_helper_stats (libraryHandle, &r) == 0)
        return {};
    // Uses the median once there are samples, and the plain latency until then.
    return { r.picturesPerSecond, r.samples > 0 ? r.medianMs : r.latencyMs };
}

bool OrvixLinkClient::windowControl() { return orvixlink_help_protocol_version() > 3; }

OrvixLinkSupport::LinkInfo OrvixLinkClient::linkInfo()
{
    OrvixLinkSupport::LinkInfo info;
    // Set even when the link record below cannot be read; valid then keeps its default, and this
    // is the one number filled in.
    info.numbers[0] = orvixlink_help_helper_connected (libraryHandle);
    orvixlink_help_link_info_record r {};
    r.size = sizeof (r);
    if (orvixlink_help_link_info (libraryHandle, &r) != 0)
    {
        // The record's 3rd, 4th, 7th, 5th, 6th and 11th 32-bit words (the size is the 1st).
        info.valid = true;
        // values[n] is word n + 3 of the record, so values[8] is the 11th. The order here is the
        // reader's, not the record's.
        info.numbers = { r.values[0], r.values[1], r.values[4], r.values[2], r.values[3], r.values[8] };
        info.level = r.values[5];
        info.limited = r.values[6];
    }
    return info;
}

// Sets the picture quality of remote help; the overload with two texts sets the room's quality.
void OrvixLinkClient::setQuality (int quality) { orvixlink_help_set_picture_quality (libraryHandle, quality); }

void OrvixLinkClient::closeWindow (int id) { orvixlink_help_close_window (libraryHandle, id); }

void OrvixLinkClient::moveWindow (int id, int x, int y) { orvixlink_help_move_window (libraryHandle, id, x, y); }

//==================================================================================================
void OrvixLinkClient::pushRoomAudio (void* context, const float* interleaved, int frames, double sampleRate)
{
    auto* client = static_cast<OrvixLinkClient*> (context);
    if (client == nullptr || client->libraryHandle == nullptr)
        return;
    // Relaxed order is enough for these counters: they feed the log summary, and no other data
    // depends on them.
    client->pushCalls.fetch_add (1, std::memory_order_relaxed);
    client->lastBlockFrames.store (frames, std::memory_order_relaxed);
    // The range is tested before the cast, since converting NaN or a huge double to an integer is
    // undefined. Such a rate is logged as 0, while the library still gets the original value.
    client->lastRateHz.store (std::isfinite (sampleRate) && sampleRate > 0 && sampleRate < 1.0e7 ? (int32_t) sampleRate : 0,
                              std::memory_order_relaxed);
    orvixlink_push_audio (client->libraryHandle, interleaved, frames, sampleRate);
}

// True when the library delivered audio for this peer. On false, do not count on the contents of
// the buffer. Only the successful pulls are counted for the summary.
bool OrvixLinkClient::pullRoomAudio (void* context, int peer, float* interleaved, int frames, double sampleRate)
{
    auto* client = static_cast<OrvixLinkClient*> (context);
    if (client == nullptr || client->libraryHandle == nullptr)
        return false;
    const int r = orvixlink_pull_audio (client->libraryHandle, peer, interleaved, frames, sampleRate);
    if (r != 0)
        client->pullsWithAudio.fetch_add (1, std::memory_order_relaxed);
    return r != 0;
}
