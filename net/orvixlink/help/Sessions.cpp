#include "net/orvixlink/help/Sessions.h"

#include "net/orvixlink/core/Json.h"

namespace tamzo::orvixlink::help
{
SessionBase::SessionBase (Channel& channelToUse, Hooks hooksToUse, Options optionsToUse)
    : channel (channelToUse), hooks (std::move (hooksToUse)), options (optionsToUse)
{
    channel.setHandler ([this] (const std::string& text)
                        { incoming (text); });
}

SessionBase::~SessionBase() = default;

void SessionBase::finish (bool endIt)
{
    channel.clearHandler();
    worker.stop();
    if (endIt)
        sendType ("helpEnd");
}

void SessionBase::incoming (const std::string& text)
{
    const std::lock_guard<std::mutex> guard (receivedLock);
    if (messages.size() < 1024)
        messages.emplace_back (text, channel.deliveringOnThisThread());
}

std::vector<std::pair<std::string, bool>> SessionBase::received()
{
    const std::lock_guard<std::mutex> guard (receivedLock);
    return messages;
}

void SessionBase::sendType (const std::string& type, const std::string& field, const std::string& value)
{
    json::Value m = json::Value::makeObject();
    m["type"] = type;
    if (! field.empty())
        m[field] = value;
    channel.send (m.write());
}

void SessionBase::changed()
{
    if (hooks.changed)
        hooks.changed();
}

CustomerSession::CustomerSession (Channel& c, Sender& s, Hooks h, Options o) : SessionBase (c, std::move (h), o), sender (s) {}

CustomerSession::~CustomerSession()
{
    int32_t state = 0;
    {
        const std::lock_guard<std::mutex> guard (statusLock);
        state = current.state;
    }
    finish (state != 0 && state != 7);
}

void CustomerSession::open()
{
    worker.post ([this]
                 { sendType ("helpOpen"); });
}

void CustomerSession::accept()
{
    worker.post ([this]
                 { sendType ("helpAccept"); });
}

void CustomerSession::decline()
{
    worker.post ([this]
                 { sendType ("helpDecline"); });
}

void CustomerSession::setPaused (bool paused)
{
    worker.post ([this, paused]
                 { sendType ("helpSig", "paused", paused ? "1" : "0"); });
}

void CustomerSession::extend()
{
    worker.post ([this]
                 { sendType ("helpExtend"); });
}

void CustomerSession::end()
{
    worker.post ([this]
                 { sendType ("helpEnd"); });
}

CustomerStatus CustomerSession::status()
{
    const std::lock_guard<std::mutex> guard (statusLock);
    return current;
}

void CustomerSession::setStatusForTesting (CustomerStatus s)
{
    worker.post ([this, s]
                 {
                     {
                         const std::lock_guard<std::mutex> guard (statusLock);
                         current = s;
                     }
                     changed(); });
}

HelperSession::HelperSession (Channel& c, Receiver& r, Hooks h, Options o) : SessionBase (c, std::move (h), o), receiver (r) {}

HelperSession::~HelperSession()
{
    int32_t state = 0;
    {
        const std::lock_guard<std::mutex> guard (statusLock);
        state = current.state;
    }
    finish (state != 0 && state != 6);
}

void HelperSession::join (const std::string& code)
{
    worker.post ([this, code]
                 { sendType ("helpJoin", "code", code); });
}

void HelperSession::mirrorStart (const std::string& deviceId)
{
    worker.post ([this, deviceId]
                 { sendType ("helpJoin", "device", deviceId); });
}

void HelperSession::end()
{
    worker.post ([this]
                 { sendType ("helpEnd"); });
}

void HelperSession::reset()
{
    worker.post ([this]
                 {
                     {
                         const std::lock_guard<std::mutex> guard (statusLock);
                         current = {};
                     }
                     changed(); });
}

HelperStatus HelperSession::status()
{
    const std::lock_guard<std::mutex> guard (statusLock);
    return current;
}

void HelperSession::setStatusForTesting (HelperStatus s)
{
    worker.post ([this, s]
                 {
                     {
                         const std::lock_guard<std::mutex> guard (statusLock);
                         current = s;
                     }
                     changed(); });
}
} // namespace tamzo::orvixlink::help
