#pragma once

// The room configuration a room transport and the room's own signalling
// client are built from; a value type, copied whole into each user.

#include "net/orvixlink/core/CodecSettings.h"
#include "net/orvixlink/core/DeviceKey.h"
#include "net/orvixlink/signalling/SignallingChannel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tamzo::orvixlink
{
struct Config
{
    /** The service address without a final "/ws". */
    std::string serviceBase;
    std::string roomId;
    std::string selfId;
    /** Added to the signalling client's address only when not empty. */
    std::string token;
    std::function<void (const std::string& line)> log;
    std::string displayName;
    CodecSettings codec { Opus, 192, 2.5, 1, 1 };
    /** The room channel over the service socket; null: the transport opens its own client. */
    std::shared_ptr<SignallingChannel> channel;
    std::shared_ptr<DeviceKey> deviceKey;
    std::string userAgent;
    bool followRoomSettings = true;
    double hostRate = 48000.0;
    int32_t minRingFrames = 16384;
};
} // namespace tamzo::orvixlink
