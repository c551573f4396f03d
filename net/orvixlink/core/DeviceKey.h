#pragma once

// The device key: this installation's P-256 identity, proved to the service
// with ECDSA-SHA-256 signatures written as r then s (32 bytes each, big-endian).
// A FileKey keeps the private key in a PEM file it loads or makes on first
// use; a CallbackKey leaves the key with the host and asks it to sign. Both are
// safe from any library thread. Nothing here ever logs key material.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tamzo::orvixlink
{
using PublicKey = std::array<unsigned char, 65>;
using Signature = std::array<unsigned char, 64>;

class DeviceKey
{
public:
    virtual ~DeviceKey() = default;
    /** The uncompressed public point (0x04, X, Y); false when there is no usable P-256 key. */
    virtual bool publicKey (PublicKey& out) = 0;
    /** Signs message with SHA-256; false on failure (out is then undefined). */
    virtual bool sign (std::string_view message, Signature& out) = 0;
};

/** Receives one log line (never key material). */
using KeyLog = std::function<void (const std::string&)>;

/** A key kept in the PEM file at path, loaded or made the first time it is needed (making it
    touches no file). What happens to the file:
    - missing: a new key is written to it (owner-only, through a temporary file renamed over it);
    - cannot be opened (no permission, a directory): left alone, the key lives in memory this run;
    - holds no usable private key (not PEM, encrypted): moved aside to "<path>.bad" (or the first
      free "<path>.badN") and replaced by a new key;
    - a key whose file is readable by others: loaded, and its permissions set to owner-only. */
std::shared_ptr<DeviceKey> makeFileKey (std::string path, KeyLog log);

/** Signs message into the 64 bytes; true on success. */
using KeySigner = std::function<bool (std::string_view message, Signature& out)>;

/** A key the host holds: publicKey gives the stored point when its first byte is 4; sign gives
    signer's answer (false when signer is empty). */
std::shared_ptr<DeviceKey> makeCallbackKey (const PublicKey& publicKey, KeySigner signer);
} // namespace tamzo::orvixlink
