/*
 * Turns outgoing events into JSON text, and incoming members and words into values the sessions
 * can act on. Nothing is kept between calls; applyLimit changes only the record its caller passes
 * in. Unknown input falls back instead of failing: reasonCode gives 0, and endedReasonFor, which
 * asks it first, ends at endedThere.
 */
#include "net/orvixlink/help/Signalling.h"

namespace tamzo::orvixlink::help
{
std::string message (const std::string& type, const std::vector<std::pair<std::string, std::string>>& members)
{
    json::Value m = json::Value::makeObject();
    m["type"] = type;
    for (const auto& [key, value] : members)
        m[key] = value;
    return m.write();
}

std::string signalMessage (const std::string& kind, const std::string& sdp)
{
    json::Value data = json::Value::makeObject();
    data["kind"] = kind;
    data["sdp"] = sdp;
    json::Value m = json::Value::makeObject();
    m["type"] = "helpSig";
    m["data"] = std::move (data);
    return m.write();
}

std::string textMember (const json::Value& object, const std::string& key)
{
    const json::Value& v = object.get (key);
    return v.kind == json::Value::Kind::string ? v.text : std::string();
}

int numberMember (const json::Value& object, const std::string& key) { return object.get (key).intOr (0); }

bool flagMember (const json::Value& object, const std::string& key)
{
    const json::Value& v = object.get (key);
    return v.kind == json::Value::Kind::boolean && v.flag;
}

// The 0 for an unknown word equals notEnded, which lets endedReasonFor use it as "no match" and go
// on to its other words.
int reasonCode (const std::string& text)
{
    if (text == "not_same_network")
        return notSameNetwork;
    if (text == "local_network_blocked")
        return localNetworkBlocked;
    return 0;
}

std::string reasonName (int code)
{
    if (code == notSameNetwork)
        return "not_same_network";
    if (code == localNetworkBlocked)
        return "local_network_blocked";
    return {};
}

std::string reasonDetail (int code, bool thisDevice, const std::string& otherName)
{
    if (code == notSameNetwork)
        return "Mirror works between devices on the same network. Connect both devices to the same Wi-Fi or "
               "network and try again.";
    if (code != localNetworkBlocked)
        return {};
    if (thisDevice)
        return "Allow this app to find devices on your local network in System Settings > Privacy & Security > "
               "Local Network.";
    return (otherName.empty() ? std::string ("The other device") : otherName)
           + " could not use the local network. On that device, allow the app under Privacy & Security > Local "
             "Network.";
}

int endedReasonFor (const std::string& text, bool helperSide)
{
    if (const int code = reasonCode (text); code != 0)
        return code;
    // On the customer's side these two words fall through to endedThere.
    if (helperSide && (text == "declined" || text == "busy"))
        return declined;
    if (text == "limit")
        return timeLimit;
    if (text == "revoked")
        return revoked;
    return endedThere;
}

// A limitValue of 0 counts as "not given" except on "accepted", which stores it as it is and so
// clears a limit left from before. With limitSeconds 1800, a "limit" event carrying 0 and 60 at
// 5000 ms keeps 1800, sets ending and stores 60 and 5000. endsInSeconds and announcedAt mean
// something only while ending is true, since "extended" leaves them in place.
void applyLimit (SessionLimit& limit, const std::string& state, int64_t nowMs, int limitValue, int secondsValue)
{
    if (state == "accepted")
    {
        limit.limitSeconds = limitValue;
        limit.ending = false;
    }
    else if (state == "limit")
    {
        limit.ending = true;
        limit.endsInSeconds = secondsValue;
        limit.announcedAt = nowMs;
        if (limitValue > 0)
            limit.limitSeconds = limitValue;
    }
    else if (state == "extended")
    {
        limit.ending = false;
        if (limitValue > 0)
            limit.limitSeconds = limitValue;
    }
}

std::string trimCode (const std::string& code)
{
    const char* blanks = " \t\r\n";
    const size_t first = code.find_first_not_of (blanks);
    // Without this return, substr would throw for a code that is empty or all blanks. Past it the
    // second search must find something: " 12 34\r\n" gives 1 and 5, so five characters stay, the
    // inner blank included.
    if (first == std::string::npos)
        return {};
    return code.substr (first, code.find_last_not_of (blanks) - first + 1);
}
} // namespace tamzo::orvixlink::help
