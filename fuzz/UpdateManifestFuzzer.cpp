// fuzz_update_manifest: the update check's manifest reader on any bytes. The first byte picks
// the path: the bytes as a whole manifest (which no key of the fuzzer's signed, so the envelope
// reader and the signature check see them), or the bytes as the payload, signed here with a key
// made at start and wrapped in an envelope written raw or with every character beyond ASCII as
// \u escapes. No input may crash or hang; a payload signed with the listed key is refused only
// for what it holds, and a release that passes has the fields it promises.

#include "platform/TextFiles.h"
#include "update/Ota.h"

#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
[[noreturn]] void fail (const char* what, const std::string& manifest)
{
    std::fprintf (stderr, "fuzz check failed: %s (%.300s)\n", what, manifest.c_str());
    std::abort();
}

struct Key
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen (nullptr, nullptr, "ED25519");

    juce::String publicHex() const
    {
        unsigned char raw[32];
        size_t n = sizeof (raw);
        EVP_PKEY_get_raw_public_key (key, raw, &n);
        return juce::String::toHexString (raw, (int) n, 0);
    }

    juce::String sign (const std::string& bytes) const
    {
        unsigned char signature[64];
        size_t n = sizeof (signature);
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        const bool ok = EVP_DigestSignInit (ctx, nullptr, nullptr, nullptr, key) == 1
                        && EVP_DigestSign (ctx, signature, &n, reinterpret_cast<const unsigned char*> (bytes.data()), bytes.size()) == 1;
        EVP_MD_CTX_free (ctx);
        return ok ? juce::Base64::toBase64 (signature, n) : juce::String();
    }
};

const Key& fuzzKey()
{
    static const Key key;
    return key;
}

/** text as a JSON string, every character beyond ASCII escaped when asked (above U+FFFF as a
    surrogate pair, as other writers do). */
std::string jsonString (const juce::String& text, bool escapeAll)
{
    std::string out = "\"";
    const auto hex4 = [&out] (uint32_t u)
    { out += "\\u" + juce::String::toHexString ((int) u).paddedLeft ('0', 4).toStdString(); };
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (uint32_t) p.getAndAdvance();
        if (c == '"' || c == '\\')
            out += std::string ("\\") + (char) c;
        else if (c < 0x20)
            hex4 (c);
        else if (c < 0x80 || ! escapeAll)
            out += juce::String::charToString ((juce::juce_wchar) c).toStdString();
        else if (c < 0x10000)
            hex4 (c);
        else
        {
            hex4 (0xD800 + ((c - 0x10000) >> 10));
            hex4 (0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out + "\"";
}

void checkRelease (const Ota::Release& r, const std::string& manifest)
{
    if (! r.ok)
        return;
    if (! Ota::isPlainVersion (r.version))
        fail ("a release without a plain version passed", manifest);
    if (r.size < 1 || r.sha256.length() != 64 || ! r.sha256.containsOnly ("0123456789abcdef"))
        fail ("a release without a usable size or SHA-256 passed", manifest);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const juce::StringArray keys { fuzzKey().publicHex() };
    const juce::String base = "https://updates.test";
    // Copied first: the text reader takes a UTF-16 byte-order mark as leave to read aligned
    // 16-bit units, which the fuzzer's buffer after its first byte is not.
    const juce::MemoryBlock bytes (data + 1, size - 1);
    const auto text = platform::textFromBytes (bytes.getData(), bytes.getSize());
    if (data[0] % 3 == 0)
    {
        const auto r = Ota::verifyRelease (text, "1.0.0", keys, Ota::applicationId, Ota::platformId, base);
        checkRelease (r, text.toStdString());
        if (r.ok)
            fail ("a manifest passed without a signature of the listed key", text.toStdString());
        return 0;
    }
    // The payload as signed: its characters in UTF-8. The framework keeps malformed input bytes
    // as they came, so they are written out anew; what no UTF-8 text can hold (a surrogate, a
    // value past U+10FFFF) is not a payload anyone could sign.
    std::string payload;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (uint32_t) p.getAndAdvance();
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return 0;
        payload += juce::String::charToString ((juce::juce_wchar) c).toStdString();
    }
    // The envelope carries the very characters signed: a character the payload cannot hold (an
    // overlong NUL decodes to one) is left out of both, never written into the envelope alone.
    const auto signedText = juce::String::fromUTF8 (payload.data(), (int) payload.size());
    const bool escapeAll = data[0] % 3 == 2;
    const std::string manifest = "{\"format\": 1, \"payload\": " + jsonString (signedText, escapeAll) + ", \"signature\": \""
                                 + fuzzKey().sign (payload).toStdString() + "\"}";
    const auto r = Ota::verifyRelease (juce::String::fromUTF8 (manifest.data(), (int) manifest.size()), "1.0.0", keys,
                                       Ota::applicationId, Ota::platformId, base);
    checkRelease (r, manifest);
    // Signed with the listed key in a well-formed envelope: refused at the first step only for
    // what the payload holds (no JSON object by the grammar, or a key twice), and anything past
    // that step is an object the framework's reader takes too.
    const bool payloadRefused = r.refusal == Ota::EnvelopeRefusal::payloadNotJson || r.refusal == Ota::EnvelopeRefusal::repeatedPayloadKey;
    if (r.error == "not signed by the release key" && ! payloadRefused)
        fail ("a payload signed with the listed key was refused for its envelope or signature", manifest);
    if (r.error != "not signed by the release key" && ! Ota::parseBoundedJson (juce::String::fromUTF8 (payload.data(), (int) payload.size())).isObject())
        fail ("a payload the framework's reader refuses passed the first step", manifest);
    return 0;
}
