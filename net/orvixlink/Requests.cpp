// The service requests of the C interface: each builds one JSON object, writes
// it and hands the text to the service socket. 1 when it was queued on the
// connected socket; 0 for a refused argument, a text above 16384 bytes or no
// connection. Any thread; the only lock is the socket's queue lock (and
// roomMutex in orvixlink_set_timeline).

#include "net/orvixlink/Handle.h"
#include "net/orvixlink/core/Json.h"

#include <cmath>
#include <cstring>

using namespace tamzo::orvixlink;

namespace
{
/** The types the library sends or handles itself; the host may not send them. */
constexpr const char* reservedTypes[] = { "orvix", "ice", "offer", "hello", "answer", "candidate", "peer-joined", "peer-left", "active", "continue", "help", "helpOpen", "helpJoin", "helpAccept", "helpDecline", "helpEnd", "helpExtend", "helpSig" };

json::Value request (const char* type)
{
    json::Value r = json::Value::makeObject();
    r["type"] = type;
    return r;
}

/** The members of a JSON text that must be an object; false when it is not one. */
bool objectFrom (const char* text, json::Value& out)
{
    out = json::parse (text);
    return out.isObject();
}

int sendRequest (orvixlink* handle, const json::Value& r)
{
    const std::string text = r.write();
    if (text.size() > maxRequestBytes)
        return 0;
    return handle->socket->send (text) ? 1 : 0;
}

int withRoom (orvixlink* handle, const char* type, const char* room)
{
    if (handle == nullptr || room == nullptr)
        return 0;
    json::Value r = request (type);
    r["room"] = room;
    return sendRequest (handle, r);
}

int withRoomAndFlag (orvixlink* handle, const char* type, const char* key, const char* value, const char* flagKey, int flag)
{
    if (handle == nullptr || value == nullptr)
        return 0;
    json::Value r = request (type);
    r[key] = value;
    r[flagKey] = flag != 0;
    return sendRequest (handle, r);
}

int bare (orvixlink* handle, const char* type)
{
    if (handle == nullptr)
        return 0;
    return sendRequest (handle, request (type));
}

bool bpmInRange (double bpm) { return std::isfinite (bpm) && bpm >= 40.0 && bpm <= 208.0; }
} // namespace

extern "C"
{
    int orvixlink_list_rooms (orvixlink* handle, const char* filterJson)
    {
        if (handle == nullptr)
            return 0;
        json::Value r = json::Value::makeObject();
        if (filterJson != nullptr)
        {
            json::Value filter = json::parse (filterJson);
            if (filter.isObject())
                r = std::move (filter);
        }
        r["type"] = "rooms";
        return sendRequest (handle, r);
    }

    int orvixlink_create_room (orvixlink* handle, const char* roomJson)
    {
        json::Value r;
        if (handle == nullptr || roomJson == nullptr || ! objectFrom (roomJson, r))
            return 0;
        r["type"] = "create";
        return sendRequest (handle, r);
    }

    int orvixlink_update_room (orvixlink* handle, const char* room, const char* changesJson)
    {
        json::Value r;
        if (handle == nullptr || room == nullptr || ! objectFrom (changesJson != nullptr ? changesJson : "{}", r))
            return 0;
        r["type"] = "update";
        r["room"] = room;
        return sendRequest (handle, r);
    }

    int orvixlink_delete_room (orvixlink* handle, const char* room) { return withRoom (handle, "delete", room); }
    int orvixlink_lock_room (orvixlink* handle, const char* room, int on) { return withRoomAndFlag (handle, "lock", "room", room, "on", on); }
    int orvixlink_new_link (orvixlink* handle, const char* room) { return withRoom (handle, "newLink", room); }

    int orvixlink_go_live (orvixlink* handle, const char* room)
    {
        if (handle == nullptr)
            return 0;
        json::Value r = request ("goLive");
        if (room != nullptr)
            r["room"] = room;
        return sendRequest (handle, r);
    }

    int orvixlink_invite (orvixlink* handle, const char* friendId, const char* room)
    {
        if (handle == nullptr || friendId == nullptr)
            return 0;
        json::Value r = request ("invite");
        r["friend"] = friendId;
        if (room != nullptr)
            r["room"] = room;
        return sendRequest (handle, r);
    }

    int orvixlink_knock (orvixlink* handle, const char* room) { return withRoom (handle, "knock", room); }
    int orvixlink_knock_cancel (orvixlink* handle, const char* room) { return withRoom (handle, "knockCancel", room); }

    int orvixlink_knock_answer (orvixlink* handle, const char* room, const char* who, int allow)
    {
        if (handle == nullptr || room == nullptr || who == nullptr)
            return 0;
        json::Value r = request ("knockAnswer");
        r["room"] = room;
        r["who"] = who;
        r["allow"] = allow != 0;
        return sendRequest (handle, r);
    }

    int orvixlink_report (orvixlink* handle, const char* room, const char* reason)
    {
        if (handle == nullptr || room == nullptr || reason == nullptr)
            return 0;
        json::Value r = request ("report");
        r["room"] = room;
        r["reason"] = reason;
        return sendRequest (handle, r);
    }

    int orvixlink_pin (orvixlink* handle, const char* room, int on) { return withRoomAndFlag (handle, "pin", "room", room, "on", on); }
    int orvixlink_watch (orvixlink* handle, const char* friendId, int on) { return withRoomAndFlag (handle, "watch", "friend", friendId, "on", on); }

    int orvixlink_suggest_tempo (orvixlink* handle, double bpm)
    {
        if (handle == nullptr || ! bpmInRange (bpm))
            return 0;
        json::Value r = request ("suggestTempo");
        r["bpm"] = bpm;
        return sendRequest (handle, r);
    }

    int orvixlink_make_host (orvixlink* handle, const char* who)
    {
        if (handle == nullptr || who == nullptr)
            return 0;
        json::Value r = request ("makeHost");
        r["who"] = who;
        return sendRequest (handle, r);
    }

    int orvixlink_join (orvixlink* handle, const char* room, const char* password)
    {
        if (handle == nullptr || room == nullptr)
            return 0;
        json::Value r = request ("join");
        r["room"] = room;
        r["password"] = password != nullptr ? password : "";
        return sendRequest (handle, r);
    }

    int orvixlink_join_invite (orvixlink* handle, const char* link)
    {
        if (handle == nullptr || link == nullptr)
            return 0;
        json::Value r = request ("joinInvite");
        r["link"] = link;
        return sendRequest (handle, r);
    }

    int orvixlink_leave (orvixlink* handle) { return bare (handle, "leave"); }

    int orvixlink_set_quality (orvixlink* handle, const char* quality, const char* scope)
    {
        if (handle == nullptr || quality == nullptr)
            return 0;
        const std::string q = quality, s = scope != nullptr ? scope : "room";
        if ((q != "standard" && q != "high" && q != "lossless") || (s != "room" && s != "each"))
            return 0;
        json::Value r = request ("set");
        r["quality"] = q;
        r["scope"] = s;
        return sendRequest (handle, r);
    }

    int orvixlink_continue (orvixlink* handle) { return bare (handle, "continue"); }
    int orvixlink_end_room (orvixlink* handle) { return bare (handle, "end"); }

    int orvixlink_set_private (orvixlink* handle, int on)
    {
        if (handle == nullptr)
            return 0;
        json::Value r = request ("private");
        r["on"] = on != 0;
        return sendRequest (handle, r);
    }

    int orvixlink_mirror_revoke (orvixlink* handle, const char* device)
    {
        if (handle == nullptr || device == nullptr || device[0] == '\0')
            return 0;
        json::Value r = request ("mirrorRevoke");
        r["device"] = device;
        return sendRequest (handle, r);
    }

    int orvixlink_send_message (orvixlink* handle, const char* messageJson)
    {
        if (handle == nullptr || messageJson == nullptr)
            return 0;
        const size_t length = std::strlen (messageJson);
        if (length > maxRequestBytes)
            return 0;
        const json::Value message = json::parse (std::string_view (messageJson, length));
        const json::Value& type = message.get ("type");
        if (! message.isObject() || type.kind != json::Value::Kind::string)
            return 0;
        for (const char* reserved : reservedTypes)
            if (type.text == reserved)
                return 0;
        return handle->socket->send (std::string (messageJson, length)) ? 1 : 0;
    }

    int orvixlink_set_presence (orvixlink* handle, int away, int live)
    {
        if (handle == nullptr)
            return 0;
        handle->socket->setPresence (away != 0, live != 0);
        return handle->socket->isConnected() ? 1 : 0;
    }

    int orvixlink_set_timeline (orvixlink* handle, int meter, const char* key, double bpm)
    {
        if (handle == nullptr || meter < 1 || meter > 7 || ! bpmInRange (bpm))
            return 0;
        const std::string newKey = key != nullptr ? key : "";
        bool sameKey = false;
        {
            const std::lock_guard<std::mutex> guard (handle->roomMutex);
            sameKey = handle->timelineKey == newKey;
            handle->timelineKey = newKey;
        }
        // A change of tempo or meter reaches the service through the transport's timeline
        // hook; a change of the key alone is sent from here.
        if (! handle->transports->setTempo (meter, bpm))
            return 0;
        if (! sameKey)
        {
            const Timeline t = handle->transports->timeline();
            if (t.rev != 0)
                handle->socket->send (timelineRequest (t, newKey));
        }
        return 1;
    }
}
