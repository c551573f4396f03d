// The handle's side of the service socket: the token before each connection,
// the connection state, and the dispatch of every service message that is not
// room signalling into the handle's state and the host's events. All of it
// runs on the socket's reader thread, one call at a time, so messages are
// handled in arrival order.

#include "net/orvixlink/Handle.h"
#include "net/orvixlink/core/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tamzo::orvixlink;

namespace
{
/** The largest token the library takes, in bytes. */
constexpr int maxTokenBytes = 8191;

// Any value that is not a JSON string, such as a number, reads as an empty string, so callers
// cannot tell it from a member that really is empty.
std::string stringMember (const json::Value& message, const char* key)
{
    const json::Value& v = message.get (key);
    return v.kind == json::Value::Kind::string ? v.text : std::string();
}

Event eventOf (int32_t kind, int32_t number, std::string text)
{
    Event e;
    e.kind = kind;
    e.number = number;
    e.text = std::move (text);
    return e;
}

/** A beats-per-minute figure as an event number: rounded half away from zero, kept in range. */
int32_t roundedNumber (double value)
{
    // NaN has to be caught here, since std::clamp would pass it on and converting it to an integer
    // is undefined. Infinities become 0 too rather than a range end.
    if (! std::isfinite (value))
        return 0;
    // Clamping happens while the value is still a double, because the conversion of an
    // out-of-range double is undefined. 120.5 gives 121, -0.5 gives -1, and 3000000000 gives
    // 2147483647.
    const double r = std::round (value);
    return (int32_t) std::clamp (r, (double) std::numeric_limits<int32_t>::min(), (double) std::numeric_limits<int32_t>::max());
}

// Turns the state text of a knock into the event number; any other text, the empty one included,
// gives 4.
int32_t knockState (const std::string& state)
{
    if (state == "asking")
        return 1;
    if (state == "allowed")
        return 2;
    if (state == "denied")
        return 3;
    return 4;
}
} // namespace

// The lambdas hold a bare this, so none of them may be called once the handle is gone.
ServiceSocket::Hooks orvixlink::makeSocketHooks()
{
    ServiceSocket::Hooks hooks;
    hooks.token = [this]
    { return token(); };
    hooks.state = [this] (ServiceSocket::State state, const std::string& detail)
    { onSocketState (state, detail); };
    hooks.message = [this] (const std::string& text)
    { onMessage (text); };
    hooks.log = [this] (const std::string& line)
    { log (line); };
    if (config.deviceName != nullptr)
        hooks.deviceName = config.deviceName;
    return hooks;
}

// Asks the host's callback for a token. Status 0 comes with a token and status 1 means signed out;
// in the failure cases only error is filled and status keeps its default. Without a callback the
// default result goes back unchanged.
ServiceToken orvixlink::token()
{
    ServiceToken result;
    if (config.token == nullptr)
        return result;
    // The callback is offered 8192 bytes, one more than the longest token, so a return of 8192 is
    // seen as too long instead of passing as a full token. The length is checked before the buffer
    // is viewed through n, so a larger n never leads to a read past the end.
    std::string buffer (maxTokenBytes + 2, '\0');
    const int n = config.token (config.tokenUser, buffer.data(), maxTokenBytes + 1);
    if (n == 0)
        result.status = 1;
    else if (n < 0)
        result.error = "the token callback returned " + std::to_string (n) + " (a token is 1 or more bytes; 0 means signed out)";
    else if (n > maxTokenBytes)
        result.error = "the token callback returned " + std::to_string (n) + " bytes: more than the 8191 the library takes";
    else if (! tokenFitsHeader (std::string_view (buffer.data(), (size_t) n)))
        result.error = "the token callback gave a token that a header cannot carry";
    else
    {
        result.status = 0;
        result.token.assign (buffer.data(), (size_t) n);
    }
    return result;
}

void orvixlink::onSocketState (ServiceSocket::State state, const std::string& detail)
{
    // The enum's number is what the host gets, so the values of ServiceSocket::State matter here.
    auto s = (int32_t) state;
    if (state == ServiceSocket::State::NoAddress || state == ServiceSocket::State::SignedOut)
    {
        // The room is left before the state event is pushed. The exchange on helperAllowed lets
        // the role event out only if the role was held, so a second sign-out in a row adds none.
        leaveRoom ("signed out");
        if (help != nullptr && help->helperRole() && helperAllowed.exchange (false))
            pushEvent (eventOf (ORVIXLINK_HELP_ROLE, 0, {}));
    }
    // States 0, 1, 2 and 4 go out unchanged and every other number becomes 3; a state of 5, for
    // example, is reported as 3.
    if (s == 3 || s > 4 || s < 0)
        s = 3;
    pushEvent (eventOf (ORVIXLINK_SERVICE_STATE, s, detail));
}

// Device lists and help messages are used up here and return early. Everything else goes to the
// host as raw text first, and then, for the types known below, as a more specific event or a
// change of room state.
void orvixlink::onMessage (const std::string& text)
{
    const json::Value message = json::parse (text);
    const std::string type = stringMember (message, "type");

    if (type == "mirrorDevices")
    {
        std::vector<MirrorDevice> devices;
        for (const auto& item : message.get ("devices").items)
        {
            MirrorDevice d;
            d.id = stringMember (item, "id");
            d.name = stringMember (item, "name");
            d.thisDevice = item.get ("this").boolOr (false);
            d.online = item.get ("online").boolOr (false);
            d.canControl = item.get ("canControl").boolOr (false);
            d.controlsMe = item.get ("controlsMe").boolOr (false);
            // Three answers are possible: 1 for true, 0 for false, and -1 when the service sent no
            // boolean, so unknown is not mistaken for another network.
            const json::Value& same = item.get ("sameNetwork");
            d.sameNetwork = same.kind == json::Value::Kind::boolean ? (same.flag ? 1 : 0) : -1;
            devices.push_back (std::move (d));
        }
        {
            // The list is built without the mutex and moved in whole, so a reader sees either the
            // old list or the new one. The event follows after the mutex is released, when the new
            // list is already in place.
            const std::lock_guard<std::mutex> guard (devicesMutex);
            mirrorDevices = std::move (devices);
        }
        pushEvent (eventOf (ORVIXLINK_DEVICES_CHANGED, 0, {}));
        return;
    }
    if (type == "account" && help != nullptr && help->helperRole())
    {
        // A message without the flag counts as not allowed. exchange gives back the former value,
        // so an event goes out only on a change. There is no return here: the account message
        // still reaches the host as raw text below.
        const bool allowed = message.get ("helper").boolOr (false);
        if (helperAllowed.exchange (allowed) != allowed)
            pushEvent (eventOf (ORVIXLINK_HELP_ROLE, allowed ? 1 : 0, {}));
    }
    if (type == "help" || type == "helpSig")
    {
        // Handed to the current session under the channel's mutex, in arrival order.
        if (help != nullptr)
            help->deliver (text);
        return;
    }

    pushEvent (eventOf (ORVIXLINK_LOBBY_MESSAGE, 0, text));
    if (type == "check")
        pushEvent (eventOf (ORVIXLINK_ROOM_CHECK, message.get ("seconds").intOr (0), message.get ("kind").stringOr ("here")));
    else if (type == "warning")
        pushEvent (eventOf (ORVIXLINK_ROOM_WARNING, message.get ("seconds").intOr (0), message.get ("kind").stringOr ("idle")));
    else if (type == "room")
        roomSnapshot (message.get ("room"), text);
    else if (type == "timeline")
    {
        // A rev of 0 counts as no timeline and is dropped. Otherwise the timeline is applied
        // before the event is pushed.
        const Timeline t = readTimeline (message);
        if (t.rev != 0)
        {
            transports->applyTimeline (t);
            pushEvent (eventOf (ORVIXLINK_ROOM_TEMPO, (int32_t) t.rev, text));
        }
    }
    else if (type == "left")
        leaveRoom (message.get ("reason").stringOr ("left"));
    else if (type == "request")
        pushEvent (eventOf (ORVIXLINK_ROOM_REQUEST, message.get ("seconds").intOr (60), text));
    else if (type == "requestGone")
        pushEvent (eventOf (ORVIXLINK_ROOM_REQUEST_GONE, 0, stringMember (message, "who")));
    else if (type == "knock")
        pushEvent (eventOf (ORVIXLINK_ROOM_REQUEST_RESULT, knockState (stringMember (message, "state")), stringMember (message, "room")));
    else if (type == "host")
        pushEvent (eventOf (ORVIXLINK_HOST_CHANGED, 0, text));
    else if (type == "tempoSuggest")
        pushEvent (eventOf (ORVIXLINK_TEMPO_SUGGESTION, roundedNumber (message.get ("bpm").numberOr (0.0)), text));
    else if (type == "friendLive")
        pushEvent (eventOf (ORVIXLINK_FRIEND_LIVE, 0, text));
    else if (type == "refused")
    {
        // One refusal can raise several events: the raw message, the reason, and for rooms_full
        // also the limit. Only "replaced" and "banned" end the room; a missing reason reads as
        // "refused" and leaves it alone.
        const std::string reason = message.get ("reason").stringOr ("refused");
        pushEvent (eventOf (ORVIXLINK_REFUSED, 0, reason));
        if (reason == "rooms_full")
            pushEvent (eventOf (ORVIXLINK_ROOMS_FULL, message.get ("max").intOr (0), text));
        if (reason == "replaced" || reason == "banned")
            leaveRoom (reason);
    }
    // "account", "hello" and unknown types reach the host as event 2 only.
}
