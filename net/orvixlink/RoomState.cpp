// The handle's picture of the room it is in: the room snapshot from the
// service's "room" messages, leaving, the silence mask the audio calls read,
// the transport hooks, the timeline reader, and the statistics records of
// the housekeeping pass and of orvixlink_peers.

#include "net/orvixlink/Handle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace tamzo::orvixlink;

namespace tamzo::orvixlink
{
int32_t qualityOf (const json::Value& v)
{
    if (v.kind != json::Value::Kind::string)
        return 1;
    if (v.text == "standard")
        return 0;
    if (v.text == "lossless")
        return 2;
    return 1;
}

CodecSettings qualityCodec (int32_t quality)
{
    // Every quality runs the restricted low-delay application (2.5 ms of encoder look-ahead
    // against 6.5 ms) and sends the previous payload along: a lost packet whose successor
    // arrives is played exactly as sent, which in-band FEC (full delay only) could only
    // approximate, and the capped expected loss would leave FEC off in any case.
    if (quality == 0)
        return { Opus, 64, 10.0, 1, 1 };
    if (quality == 2)
        return { Pcm24, 192, 2.5, 1, 1 };
    return { Opus, 192, 5.0, 1, 1 };
}

namespace
{
/** A whole number of a timeline field within [low, high]; nothing when the key is missing
    (fallback), and false when the value is no finite number inside the range. */
bool readField (const json::Value& v, const char* key, double low, double high, double fallback, double& out)
{
    const json::Value& field = v.get (key);
    if (field.kind != json::Value::Kind::number)
    {
        out = fallback;
        return true;
    }
    if (! std::isfinite (field.number))
        return false;
    const double whole = std::trunc (field.number);
    if (! (whole >= low && whole <= high))
        return false;
    out = whole;
    return true;
}
} // namespace

Timeline readTimeline (const json::Value& v)
{
    // Each field is checked in its own range before it is narrowed: a meter of 260 must not
    // pass as 4, and a double beyond an integer's range cannot be converted at all.
    double rev = 0, bpm = 0, meter = 4, jamBars = 0, anchorBar = 1, anchorBeat = 0, anchorUs = 0;
    constexpr double int64Limit = 9.2e18;
    const bool inRange = v.isObject()
                         && readField (v, "rev", 0.0, 4294967295.0, 0.0, rev)
                         && readField (v, "bpm", -2147483648.0, 2147483647.0, 0.0, bpm)
                         && readField (v, "meter", 0.0, 255.0, 4.0, meter)
                         && readField (v, "jamBars", 0.0, 255.0, 0.0, jamBars)
                         && readField (v, "anchorBar", -2147483648.0, 2147483647.0, 1.0, anchorBar)
                         && readField (v, "anchorBeat", -int64Limit, int64Limit, 0.0, anchorBeat)
                         && readField (v, "anchorUs", -int64Limit, int64Limit, 0.0, anchorUs);
    if (! inRange || ! timelineFieldsValid ((uint32_t) rev, (int64_t) bpm, (int64_t) meter, (int64_t) jamBars))
        return {};
    Timeline t;
    t.rev = (uint32_t) rev;
    t.bpm = (int32_t) bpm;
    t.meter = (uint8_t) meter;
    t.jamBars = (uint8_t) jamBars;
    t.anchorBar = (int32_t) anchorBar;
    t.anchorBeat = (int64_t) anchorBeat;
    t.anchorUs = (int64_t) anchorUs;
    const json::Value& clockOf = v.get ("clockOf");
    if (clockOf.kind == json::Value::Kind::string)
        t.clockOf = clockOf.text;
    return t;
}

std::string timelineRequest (const Timeline& t, const std::string& key)
{
    json::Value r = json::Value::makeObject();
    r["type"] = "timeline";
    r["rev"] = (int64_t) t.rev;
    r["bpm"] = (int) t.bpm;
    r["meter"] = (int) t.meter;
    r["jamBars"] = (int) t.jamBars;
    r["anchorBar"] = (int) t.anchorBar;
    r["anchorBeat"] = t.anchorBeat;
    r["anchorUs"] = t.anchorUs;
    r["clockOf"] = t.clockOf;
    r["key"] = key;
    return r.write();
}

int32_t latencyGrade (const PeerStats& s)
{
    if ((s.linkState != 1 && s.linkState != 2) || ! (s.rttMs > 0.0) || ! (s.latencyMs > 0.0))
        return 0;
    if (s.latencyMs < 25.0)
        return 1;
    if (s.latencyMs > 50.0)
        return 3;
    return 2;
}

int32_t clockGrade (const PeerStats& s)
{
    if (! s.clockReady)
        return 1;
    // Written so that a NaN figure grades poor.
    if (! (s.clockErrorMs <= 10.0) || ! (s.clockSampleAgeMs <= 30000.0))
        return 4;
    if (s.clockErrorMs > 5.0 || s.clockSampleAgeMs > 10000.0)
        return 3;
    return 2;
}

orvixlink_link_stats linkStatsOf (const PeerStats& s)
{
    orvixlink_link_stats r;
    std::memset (&r, 0, sizeof (r));
    r.linkState = s.linkState;
    r.inRelay = s.inRelay;
    r.latencyGrade = latencyGrade (s);
    r.rttBaseMs = s.rttBaseMs;
    r.jitterMs = s.jitterMs;
    r.concealedPct = s.concealedPct;
    r.latencyMs = s.latencyMs;
    r.bufferMs = s.bufferMs;
    r.rxKbps = s.rxKbps;
    r.clockGrade = clockGrade (s);
    r.clockOffsetMs = s.clockOffsetMs;
    r.clockErrorMs = s.clockErrorMs;
    r.halfShortestRttMs = s.halfShortestRttMs;
    r.skewPpm = s.skewPpm;
    r.clockJitterMs = s.clockJitterMs;
    r.targetMs = s.targetMs;
    r.halfBaseRttMs = s.halfBaseRttMs;
    r.codecDelayMs = s.codecDelayMs;
    r.rttSpikeMs = s.rttSpikeMs;
    r.hiccupsPerMin = s.hiccupsPerMin;
    r.limited = s.limited ? 1 : 0;
    r.concealedMsPerMin = s.concealedMsPerMin;
    r.sendKbps = s.codec.mode == Opus ? s.codec.kbps : 0;
    r.relayLeg = s.relayLeg;
    r.frameMs = s.frameMs;
    r.relaySendDrops = s.relaySendDrops;
    r.skippedPackets = s.skippedPackets;
    return r;
}
} // namespace tamzo::orvixlink

namespace
{
Event eventOf (int32_t kind, int32_t peer, int32_t number, std::string text)
{
    Event e;
    e.kind = kind;
    e.peer = peer;
    e.number = number;
    e.text = std::move (text);
    return e;
}

void copyText (char* field, size_t capacity, const std::string& text)
{
    const size_t n = std::min (text.size(), capacity - 1);
    std::memcpy (field, text.data(), n);
    field[n] = '\0';
}
} // namespace

void orvixlink::roomSnapshot (const json::Value& room, const std::string& message)
{
    if (! room.isObject())
        return;
    const json::Value& list = room.get ("members");
    if (! list.isArray() || list.items.empty())
        return;
    std::vector<Member> newMembers;
    const Member* self = nullptr;
    for (const json::Value& item : list.items)
    {
        Member m;
        const json::Value& id = item.get ("id");
        const json::Value& name = item.get ("name");
        m.id = id.kind == json::Value::Kind::string ? id.text : std::string();
        m.name = name.kind == json::Value::Kind::string ? name.text : std::string();
        m.you = item.get ("you").boolOr (false);
        m.muted = item.get ("muted").boolOr (false);
        m.maySpeak = item.get ("maySpeak").boolOr (true);
        m.quality = qualityOf (item.get ("quality"));
        newMembers.push_back (std::move (m));
    }
    for (const Member& m : newMembers)
        if (m.you)
            self = &m;
    if (self == nullptr)
        return;
    const Member own = *self;

    const json::Value& idValue = room.get ("id");
    const std::string id = idValue.kind == json::Value::Kind::string ? idValue.text : std::string();
    // A room without an id names no room to join: taking it for a new one would restart the
    // transport (an audio gap) on every such message.
    if (id.empty())
        return;
    const json::Value& visibilityValue = room.get ("visibility");
    const bool isPublic = visibilityValue.kind == json::Value::Kind::string && visibilityValue.text == "public";
    const json::Value& scope = room.get ("scope");
    const int32_t quality = scope.kind == json::Value::Kind::string && scope.text == "each" ? own.quality : qualityOf (room.get ("quality"));
    const bool privateOn = room.get ("privateOn").boolOr (false);
    const uint32_t flags = (privateOn ? 1u : 0u) | (own.muted ? 2u : 0u) | (own.maySpeak ? 0u : 4u);

    {
        const std::lock_guard<std::mutex> guard (roomMutex);
        roomId = id;
        roomJson = message;
        roomFlags = flags;
        members = std::move (newMembers);
    }
    selfSilenced = own.muted || ! own.maySpeak;

    bool joinedNow = false;
    const CodecSettings codec = qualityCodec (quality);
    if (! id.empty() && transports->roomId() == id)
        transports->setCodec (codec);
    else
    {
        RoomJoin join;
        join.roomId = id;
        join.selfId = own.id;
        join.displayName = own.name;
        join.serviceUrl = serviceUrl;
        join.codec = codec;
        join.deviceKey = deviceKey;
        join.userAgent = userAgent;
        join.log = [this] (const std::string& line)
        { log (line); };
        join.channel = roomChannelForTesting != nullptr ? roomChannelForTesting : socket->channel();
        Config roomCfg = roomConfig (join);
        if (transports->start (roomCfg))
        {
            log (std::string ("orvixlink: joined a ") + (isPublic ? "public" : "private") + " room");
            joinedNow = true;
        }
    }

    const json::Value& host = room.get ("host");
    transports->setHost (host.kind == json::Value::Kind::string ? host.text : std::string());
    const json::Value& timeline = room.get ("timeline");
    if (timeline.isObject())
    {
        const Timeline t = readTimeline (timeline);
        if (t.rev != 0)
            transports->applyTimeline (t);
    }
    updateSilenced();
    if (joinedNow)
        pushEvent (eventOf (ORVIXLINK_ROOM_JOINED, -1, 0, id));
    pushEvent (eventOf (ORVIXLINK_ROOM_STATE, -1, (int32_t) flags, id));
}

void orvixlink::leaveRoom (const std::string& reason)
{
    bool wasInRoom = false;
    {
        const std::lock_guard<std::mutex> guard (roomMutex);
        wasInRoom = ! roomId.empty();
        roomId.clear();
        roomJson.clear();
        timelineKey.clear();
        roomFlags = 0;
        members.clear();
        peerNames.clear();
    }
    transports->stop();
    silencedPeers = 0;
    selfSilenced = false;
    if (wasInRoom)
        pushEvent (eventOf (ORVIXLINK_ROOM_LEFT, -1, 0, reason));
}

void orvixlink::updateSilenced()
{
    uint32_t mask = 0;
    transports->withTransport ([this, &mask] (Transport* transport, bool)
                               {
                                   if (transport == nullptr)
                                       return;
                                   const std::lock_guard<std::mutex> guard (roomMutex);
                                   for (const PeerInfo& p : transport->peers())
                                       for (const Member& m : members)
                                           if (m.id == p.id && (m.muted || ! m.maySpeak) && p.index >= 0 && p.index < 32)
                                               mask |= 1u << p.index; });
    silencedPeers = mask;
}

TransportHost::Hooks orvixlink::makeHooks()
{
    TransportHost::Hooks hooks;
    hooks.peerJoined = [this] (const PeerInfo& info)
    {
        updateSilenced();
        pushEvent (eventOf (ORVIXLINK_PEER_JOINED, info.index, 0, info.id));
    };
    hooks.peerLeft = [this] (const std::string& id, int slot)
    {
        updateSilenced();
        pushEvent (eventOf (ORVIXLINK_PEER_LEFT, slot, 0, id));
    };
    hooks.linkState = [this] (const std::string& id, int slot, LinkState state)
    { pushEvent (eventOf (ORVIXLINK_LINK_STATE, slot, (int32_t) state, id)); };
    hooks.peerName = [this] (const std::string& id, const std::string& name)
    {
        const std::lock_guard<std::mutex> guard (roomMutex);
        peerNames[id] = name;
    };
    hooks.timeline = [this] (const Timeline& t, bool announce)
    {
        if (! announce)
            return;
        std::string key;
        {
            const std::lock_guard<std::mutex> guard (roomMutex);
            key = timelineKey;
        }
        const std::string request = timelineRequest (t, key);
        socket->send (request);
        pushEvent (eventOf (ORVIXLINK_ROOM_TEMPO, -1, (int32_t) t.rev, request));
    };
    return hooks;
}

void orvixlink::gatherLinkStats (Transport* transport, std::vector<Event>& out)
{
    if (transport == nullptr)
        return;
    for (const PeerInfo& p : transport->peers())
    {
        const PeerStats s = transport->peerStats (p.id);
        if (s.linkState != 1 && s.linkState != 2)
            continue;
        Event e = eventOf (ORVIXLINK_LINK_STATS, p.index, 0, p.id);
        const orvixlink_link_stats record = linkStatsOf (s);
        static_assert (sizeof (record) <= sizeof (e.payload));
        std::memcpy (e.payload.data(), &record, sizeof (record));
        out.push_back (std::move (e));
    }
}

int orvixlink::peerSnapshot (orvixlink_peer* out, int capacity)
{
    int count = 0;
    transports->withTransport ([&] (Transport* transport, bool)
                               {
                                   if (transport == nullptr)
                                       return;
                                   const std::lock_guard<std::mutex> guard (roomMutex);
                                   for (const PeerInfo& p : transport->peers())
                                   {
                                       if (out != nullptr && count < capacity)
                                       {
                                           orvixlink_peer& r = out[count];
                                           std::memset (&r, 0, sizeof (r));
                                           r.slot = p.index;
                                           r.owner = p.owner ? 1 : 0;
                                           r.maySpeak = 1;
                                           copyText (r.id, sizeof (r.id), p.id);
                                           std::string name;
                                           if (const auto known = peerNames.find (p.id); known != peerNames.end())
                                               name = known->second;
                                           for (const Member& m : members)
                                               if (m.id == p.id)
                                               {
                                                   if (! m.name.empty())
                                                       name = m.name;
                                                   r.muted = m.muted ? 1 : 0;
                                                   r.maySpeak = m.maySpeak ? 1 : 0;
                                               }
                                           copyText (r.name, sizeof (r.name), name);
                                           r.stats = linkStatsOf (transport->peerStats (p.id));
                                       }
                                       ++count;
                                   } });
    return count;
}
