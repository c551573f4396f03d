#include "net/orvixlink/help/IceServers.h"

#include <optional>

namespace tamzo::orvixlink::help
{
namespace
{
constexpr size_t longestListedUrl = 299;
constexpr size_t mostUrls = 15;

bool startsWith (const std::string& text, const char* prefix)
{
    return text.rfind (prefix, 0) == 0;
}

void readServer (const json::Value& value, std::vector<IceServer>& out)
{
    if (! value.isObject())
        return;
    IceServer server;
    const auto& urls = value.get ("urls");
    if (urls.isArray())
    {
        for (const auto& item : urls.items)
            if (item.kind == json::Value::Kind::string && item.text.size() <= longestListedUrl)
                server.urls.push_back (item.text);
    }
    else if (urls.kind == json::Value::Kind::string)
    {
        server.urls.push_back (urls.text);
    }
    const auto& user = value.get ("username");
    if (user.kind == json::Value::Kind::string)
        server.username = user.text;
    const auto& credential = value.get ("credential");
    if (credential.kind == json::Value::Kind::string)
        server.credential = credential.text;
    if (! server.urls.empty() && server.urls.size() <= mostUrls)
        out.push_back (std::move (server));
}
} // namespace

std::vector<IceServer> readIceServers (const json::Value& message)
{
    std::vector<IceServer> servers;
    const auto& list = message.get ("iceServers");
    if (list.isArray())
        for (const auto& item : list.items)
            readServer (item, servers);
    else
        readServer (list, servers);
    if (servers.empty() && message.isArray())
        for (const auto& item : message.items)
            readServer (item, servers);
    return servers;
}

std::string describeIceServers (const std::vector<IceServer>& servers)
{
    int stun = 0, turnUdp = 0, turnTcp = 0, turns = 0;
    for (const auto& server : servers)
        for (const auto& url : server.urls)
        {
            if (startsWith (url, "stun:"))
                ++stun;
            else if (startsWith (url, "turns:"))
                ++turns;
            else if (startsWith (url, "turn:"))
                ++(url.find ("transport=tcp") != std::string::npos ? turnTcp : turnUdp);
        }
    return std::to_string (stun) + " stun, " + std::to_string (turnUdp) + " turn udp, " + std::to_string (turnTcp)
           + " turn tcp, " + std::to_string (turns) + " turns";
}

std::vector<rtc::IceServer> relayMethods (const std::vector<IceServer>& servers)
{
    using Relay = rtc::IceServer::RelayType;
    std::vector<rtc::IceServer> methods;
    for (const auto& server : servers)
    {
        std::optional<rtc::IceServer> udp, tls, tcp;
        for (const auto& url : server.urls)
        {
            const bool secure = startsWith (url, "turns:");
            if (! secure && ! startsWith (url, "turn:"))
                continue;
            std::optional<rtc::IceServer> parsed;
            try
            {
                parsed.emplace (url);
            }
            catch (const std::exception&)
            {
                continue;
            }
            parsed->username = server.username;
            parsed->password = server.credential;
            if (secure)
                parsed->relayType = Relay::TurnTls;
            switch (parsed->relayType)
            {
                case Relay::TurnUdp:
                    if (! udp)
                        udp = parsed;
                    break;
                case Relay::TurnTls:
                    if (! tls || (tls->port != 443 && parsed->port == 443))
                        tls = parsed;
                    break;
                case Relay::TurnTcp:
                    if (! tcp)
                        tcp = parsed;
                    break;
            }
        }
        if (udp)
            methods.push_back (*udp);
        if (tls)
            methods.push_back (*tls);
        else if (tcp)
            methods.push_back (*tcp);
    }
    return methods;
}

std::string relayMethodText (const rtc::IceServer& method)
{
    const char* transport = "udp";
    if (method.relayType == rtc::IceServer::RelayType::TurnTls)
        transport = "tls";
    else if (method.relayType == rtc::IceServer::RelayType::TurnTcp)
        transport = "tcp";
    return std::string (transport) + " " + std::to_string (method.port);
}
} // namespace tamzo::orvixlink::help
