#pragma once

// Ota: the signed release manifest and the version rules of the software
// update. The update server publishes one JSON envelope per application and
// platform; its "payload" text is signed with an Ed25519 release key, and
// nothing in it is trusted before the signature checks out against the key
// list built into the program. The checks are pure functions of their
// arguments, so any thread may run any number of them; fetchRelease blocks on
// the network and belongs on a background thread.

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace Ota
{
inline constexpr const char* applicationId = "zantumix-duvu";
inline constexpr const char* platformId = "linux-x86_64";
inline constexpr const char* runningVersion = "2.5.4";
inline constexpr const char* releaseProduct = "zantuaudio-release";
inline constexpr const char* policyProduct = "zantuaudio-policy";
inline constexpr juce::int64 largestArchiveBytes = 1610612736; // 1.5 GiB
inline constexpr int notesCharacters = 600;
inline constexpr int manifestByteLimit = 131072;

/** The Ed25519 public keys (64 hex digits each) that may sign a release. A
    trust anchor, compiled in: no setting or environment variable changes it. */
juce::StringArray releaseKeys();

/** The update server's base address (https, no trailing slash) when the user
    settings name none. */
inline constexpr const char* defaultServerBase = "https://updates.zantumix.example";

/** base + "/v1/" + application + "/" + platform + "/stable/latest.json". */
juce::String manifestAddress (const juce::String& serverBase);

/** Why a signed envelope was refused. Every refusal fails the manifest with the one text
    "not signed by the release key"; this tells them apart for diagnostics. */
enum class EnvelopeRefusal
{
    none,
    malformed, // no single JSON object, or a member missing or of the wrong kind
    repeatedKey, // "format", "signature" or "payload" appears more than once
    otherFormat, // "format" is not 1
    badSignature, // not 64 bytes of Base64, or no listed key verifies it
    payloadNotJson, // signed, but not UTF-8 or not a JSON object
    repeatedPayloadKey // signed, but an object in the payload names a key twice
};

/** The verified release a manifest names; a plain value copied between threads. */
struct Release
{
    bool ok = false;
    bool required = false;
    juce::String version, notes, fileName, url, sha256;
    juce::int64 size = 0;
    /** One of the verification failure texts, empty when nothing was fetched. */
    juce::String error;
    /** With "not signed by the release key": which of the envelope's checks refused it. */
    EnvelopeRefusal refusal = EnvelopeRefusal::none;
};

/** Trimmed, one leading "v" dropped, split at "."; "4f" reads 4 then 1, "f3"
    reads 3; each part is its leading integer clamped to 0..1000000; padded with
    zeros to at least three parts. */
std::vector<int> parseVersion (const juce::String& text);

/** Exactly three non-empty parts of digits only, at most 20 characters. */
bool isPlainVersion (const juce::String& text);

/** -1 when a is older than b, 0 when equal, 1 when newer; missing parts are 0. */
int compareVersions (const juce::String& a, const juce::String& b);

/** True when minimum is a plain version newer than running. */
bool isBelowMinimum (const juce::String& running, const juce::String& minimum);

/** JSON text parsed by the program's reader (JsonText::parseShallow) when its
    arrays and objects nest at most maxDepth deep (the reader recurses once per
    level, so a page of brackets would exhaust a thread's stack); a void var
    otherwise or when it does not parse. */
juce::var parseBoundedJson (const juce::String& text, int maxDepth = 32);

/** The Ed25519 check (RFC 8032) of a 64-byte signature over message with a
    32-byte public key. */
bool verifyEd25519 (const void* publicKey, const void* signature, const void* message, size_t messageBytes);

/** The payload of a signed envelope ({"format": 1, "payload": text, "signature":
    Base64}) parsed as JSON when one of the keys verifies its signature, else
    a void var. The envelope must be JSON by the grammar, "format" a JSON number of
    value 1, and the payload JSON by the grammar with no key twice in any object. The signature is checked over the payload string's bytes after
    JSON unescaping, read from envelopeText (the envelope's JSON as it came)
    before any of it is parsed. A refused envelope leaves its reason in refusal (when
    given; none when the payload is given). */
juce::var parseSignedEnvelope (std::string_view envelopeText, const juce::StringArray& keys, EnvelopeRefusal* refusal = nullptr);

/** Every check of a manifest text in order; the first failure leaves its text
    in error. The archive must lie on serverBase, the server the manifest came
    from. */
Release verifyRelease (const juce::String& manifestText, const juce::String& running, const juce::StringArray& keys,
                       const juce::String& application, const juce::String& platform, const juce::String& serverBase);

/** Outcome of fetchText: whether a stream opened with status 0 or 2xx, and the
    body read so far (at most the limit). */
struct Fetched
{
    bool reachable = false;
    juce::String text;
    /** The same body as the bytes that came. */
    std::string bytes;
};

/** A manifest file's bytes as the text verifyRelease checks: exactly those bytes read as
    UTF-8, with no byte-order mark dropped and nothing read as UTF-16 (a manifest is the
    envelope and nothing else, so such a file is refused); empty when the bytes are not valid
    UTF-8 or hold a NUL anywhere (every byte is part of the envelope). */
juce::String manifestText (std::string_view bytes);

/** GETs an https address (5000 ms to connect, at most 3 redirects, https only)
    and reads at most byteLimit bytes of its body as UTF-8 (or UTF-16 with a
    byte-order mark). Blocks; any thread. */
Fetched fetchText (const juce::String& url, int byteLimit, const std::atomic<bool>* stop = nullptr);

/** The whole manifest step: fetch, then verifyRelease against the running
    version; an unreachable server gives an empty record. Blocks. */
Release fetchRelease (const juce::String& serverBase, const juce::StringArray& keys);
} // namespace Ota
