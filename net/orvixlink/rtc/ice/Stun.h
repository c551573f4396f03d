#pragma once

// STUN messages (RFC 8489) as the ICE agent and its TURN client use them: parsing with
// bounds checks on every attribute, MESSAGE-INTEGRITY (HMAC-SHA1) and FINGERPRINT,
// the address attributes in their XOR form, and a writer that appends attributes and
// seals the message. Pure functions; any thread.

#include "net/orvixlink/turn/AddrRecord.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tamzo::orvixlink::ice
{
enum class StunClass : uint16_t
{
    request = 0,
    indication = 1,
    success = 2,
    error = 3
};

namespace stun
{
constexpr uint32_t magicCookie = 0x2112A442;
constexpr size_t headerSize = 20;

constexpr uint16_t binding = 0x001;
constexpr uint16_t allocate = 0x003;
constexpr uint16_t refresh = 0x004;
constexpr uint16_t sendMethod = 0x006;
constexpr uint16_t dataMethod = 0x007;
constexpr uint16_t createPermission = 0x008;
constexpr uint16_t channelBind = 0x009;

constexpr uint16_t mappedAddress = 0x0001;
constexpr uint16_t username = 0x0006;
constexpr uint16_t messageIntegrity = 0x0008;
constexpr uint16_t errorCode = 0x0009;
constexpr uint16_t unknownAttributes = 0x000A;
constexpr uint16_t channelNumber = 0x000C;
constexpr uint16_t lifetime = 0x000D;
constexpr uint16_t xorPeerAddress = 0x0012;
constexpr uint16_t data = 0x0013;
constexpr uint16_t realm = 0x0014;
constexpr uint16_t nonce = 0x0015;
constexpr uint16_t xorRelayedAddress = 0x0016;
constexpr uint16_t requestedTransport = 0x0019;
constexpr uint16_t xorMappedAddress = 0x0020;
constexpr uint16_t priority = 0x0024;
constexpr uint16_t useCandidate = 0x0025;
constexpr uint16_t software = 0x8022;
constexpr uint16_t fingerprint = 0x8028;
constexpr uint16_t iceControlled = 0x8029;
constexpr uint16_t iceControlling = 0x802A;
} // namespace stun

struct StunAttribute
{
    uint16_t type = 0;
    std::vector<uint8_t> value;
};

struct StunMessage
{
    uint16_t method = 0;
    StunClass messageClass = StunClass::request;
    std::array<uint8_t, 12> transactionId {};
    std::vector<StunAttribute> attributes;
    /** Offsets in the parsed bytes of the MESSAGE-INTEGRITY and FINGERPRINT attributes, 0 when absent. */
    size_t integrityOffset = 0;
    size_t fingerprintOffset = 0;

    const StunAttribute* find (uint16_t type) const;
    bool has (uint16_t type) const { return find (type) != nullptr; }
    std::string text (uint16_t type) const;
    bool number32 (uint16_t type, uint32_t& out) const;
    bool number64 (uint16_t type, uint64_t& out) const;
    /** ERROR-CODE as class * 100 + number, 0 when absent or malformed. */
    int errorCode() const;
    /** An XOR address attribute (XOR-MAPPED, XOR-PEER, XOR-RELAYED) decoded. */
    bool xorAddress (uint16_t type, turn::addr_record_t& out) const;
};

/** The comprehension-required attributes (types 0x0000 to 0x7FFF) of a message that are none
    of those named in stun::, in their order, each once: a request holding any is answered with
    420 and UNKNOWN-ATTRIBUTES listing them (RFC 8489 6.3.1). */
std::vector<uint16_t> unknownRequiredAttributes (const StunMessage& message);

/** True for bytes that start like a STUN message (top bits 0, the magic cookie). */
bool looksLikeStun (const uint8_t* data, size_t size);

/** Parses one whole message. Refuses (false) anything malformed: a bad header, a length
    that is not the datagram's, an attribute running past the end, attributes after
    FINGERPRINT, or any but FINGERPRINT after MESSAGE-INTEGRITY. */
bool parseStun (const uint8_t* data, size_t size, StunMessage& out);

/** MESSAGE-INTEGRITY of parsed bytes checked with the key. */
bool checkIntegrity (const uint8_t* data, size_t size, const StunMessage& message, const std::string& key);

/** FINGERPRINT of parsed bytes checked; false when absent. */
bool checkFingerprint (const uint8_t* data, size_t size, const StunMessage& message);

/** The long-term credential key: MD5 of "user:realm:password". */
std::string longTermKey (const std::string& user, const std::string& realm, const std::string& password);

uint32_t crc32 (const uint8_t* data, size_t size);

/** Builds one message; attributes in the order added. */
class StunWriter
{
public:
    StunWriter (uint16_t method, StunClass messageClass, const std::array<uint8_t, 12>& transactionId);

    void add (uint16_t type, const void* value, size_t size);
    void addText (uint16_t type, const std::string& text) { add (type, text.data(), text.size()); }
    void add32 (uint16_t type, uint32_t value);
    void add64 (uint16_t type, uint64_t value);
    void addFlag (uint16_t type) { add (type, nullptr, 0); }
    void addErrorCode (int code, const std::string& reason);
    /** UNKNOWN-ATTRIBUTES with the types, in order. */
    void addUnknownAttributes (const std::vector<uint16_t>& types);
    void addXorAddress (uint16_t type, const turn::addr_record_t& address);

    /** Appends MESSAGE-INTEGRITY when the key is not empty, then FINGERPRINT when asked,
        and returns the message. */
    std::vector<uint8_t> finish (const std::string& integrityKey, bool withFingerprint);

    /** The byte that pads attribute values to 4 bytes (0; the standard vectors use spaces). */
    uint8_t paddingByte = 0;

private:
    std::vector<uint8_t> bytes;
    void setLength (size_t length);
};

/** A transaction id from the OS random source; false when that source fails. */
bool newTransactionId (std::array<uint8_t, 12>& id);
} // namespace tamzo::orvixlink::ice
