#pragma once

// The messages of the help data channels. "video" (customer to helper): "T" picture
// tiles, "G" window info, "K" link state. "input": "C" pointer and "Q" pong (customer
// to helper), "I" input event, "W" window request, "V" quality request, "A"
// acknowledgement and "P" ping (helper to customer). Byte 0 names the message, the
// fields follow unpadded, little-endian. A reader gives nothing for a message that
// fails any of its checks; bytes after the fields are ignored. Pure functions.

#include "net/orvixlink/help/Picture.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamzo::orvixlink::help
{
using Message = std::vector<uint8_t>;

inline constexpr size_t pictureHeaderBytes = 41;
inline constexpr size_t tileRecordBytes = 12;
inline constexpr size_t pictureMessageLimit = 60000;
inline constexpr size_t longestTitleBytes = 120;
inline constexpr int largestSurface = 4096;

struct PictureHeader
{
    uint32_t frame = 0;
    uint64_t captureUs = 0;
    uint32_t paintUs = 0;
    uint32_t encodeUs = 0;
    uint8_t surface = 0;
    uint8_t layer = 0;
    int16_t x = 0;
    int16_t y = 0;
    /** 1 to 4096; 0 with height 0: the surface is gone. */
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t appliedInput = 0;
    uint16_t total = 0;
    uint16_t first = 0;
    uint16_t count = 0;
};

/** A tile of a received picture; `jpeg` points into the message. */
struct TileView
{
    uint16_t x = 0, y = 0, w = 0, h = 0;
    const uint8_t* jpeg = nullptr;
    uint32_t size = 0;
};

struct PictureMessage
{
    PictureHeader header;
    std::vector<TileView> tiles;
};

struct WindowInfo
{
    enum Flags : uint8_t
    {
        hasWindowInfo = 1,
        mayClose = 2,
        mayMove = 4
    };

    uint8_t surface = 0;
    uint8_t flags = 0;
    std::string title;
};

struct LinkState
{
    enum Flags : uint8_t
    {
        chroma444 = 1,
        halfResolution = 2,
        heldDown = 4
    };

    /** 0 Balance, 1 Image Quality, 2 Speed. */
    uint8_t mode = 0;
    uint8_t rung = 0;
    uint8_t level = 0;
    uint8_t quality = 0;
    uint8_t flags = 0;
    uint16_t fps = 0;
    uint32_t kbps = 0;
    uint16_t delayMs = 0;
    uint16_t targetFps = 0;
};

struct Pointer
{
    uint8_t window = 0;
    bool visible = false;
    float x = -1.0f;
    float y = -1.0f;
};

struct Pong
{
    uint64_t pingUs = 0;
    uint64_t answeredUs = 0;
};

struct InputEvent
{
    enum Kind : uint8_t
    {
        move = 1,
        buttonDown = 2,
        buttonUp = 3,
        wheel = 4,
        key = 5
    };

    uint32_t number = 0;
    uint8_t kind = move;
    uint8_t window = 0;
    float x = 0.0f;
    float y = 0.0f;
    uint8_t buttons = 0;
    uint8_t modifiers = 0;
    float wheelX = 0.0f;
    float wheelY = 0.0f;
    bool smooth = false;
    bool reversed = false;
    uint16_t keyIndex = 0;
    uint32_t character = 0;
    uint64_t sentUs = 0;
};

struct WindowRequest
{
    enum Kind : uint8_t
    {
        close = 1,
        move = 2
    };

    uint8_t kind = close;
    uint8_t window = 0;
    /** For a move, the new top-left corner relative to the main window (written within
        -30000..30000); 0 for a close. */
    int16_t x = 0;
    int16_t y = 0;
};

struct QualityRequest
{
    uint8_t mode = 0;
    bool halfAllowed = true;
};

struct Ack
{
    uint32_t frame = 0;
};

struct Ping
{
    uint64_t sentUs = 0;
};

/** One surface's tiles of one capture as "T" messages: each message takes the next
    tile, and more while it stays within `limit` bytes; no tiles give one header-only
    message. `first` and `count` of the header are set per message. */
std::vector<Message> writePictureMessages (const PictureHeader& header, const std::vector<EncodedTile>& tiles,
                                           size_t limit = pictureMessageLimit);
std::optional<PictureMessage> readPicture (const uint8_t* data, size_t size);

/** Cuts the title to 120 bytes, never inside a UTF-8 sequence. */
std::string cutTitle (const std::string& title);
Message writeWindowInfo (const WindowInfo& info);
std::optional<WindowInfo> readWindowInfo (const uint8_t* data, size_t size);

Message writeLinkState (const LinkState& state);
std::optional<LinkState> readLinkState (const uint8_t* data, size_t size);

Message writePointer (const Pointer& pointer);
std::optional<Pointer> readPointer (const uint8_t* data, size_t size);

Message writePong (const Pong& pong);
std::optional<Pong> readPong (const uint8_t* data, size_t size);

Message writeInputEvent (const InputEvent& event);
std::optional<InputEvent> readInputEvent (const uint8_t* data, size_t size);

Message writeWindowRequest (const WindowRequest& request);
std::optional<WindowRequest> readWindowRequest (const uint8_t* data, size_t size);

Message writeQualityRequest (const QualityRequest& request);
std::optional<QualityRequest> readQualityRequest (const uint8_t* data, size_t size);

Message writeAck (const Ack& ack);
std::optional<Ack> readAck (const uint8_t* data, size_t size);

Message writePing (const Ping& ping);
std::optional<Ping> readPing (const uint8_t* data, size_t size);
} // namespace tamzo::orvixlink::help
