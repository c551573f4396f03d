#include "update/Ota.h"

#include "platform/HttpsRequest.h"
#include "platform/TextFiles.h"
#include "ui/look/text/JsonText.h"

#include <openssl/evp.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace
{
int pieceValue (const juce::String& piece)
{
    const long v = std::atol (piece.toRawUTF8());
    return (int) juce::jlimit (0L, 1000000L, v);
}

bool allDigits (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

juce::var parseJsonText (const juce::String& text) { return Ota::parseBoundedJson (text); }

/** The number a JSON value holds, or nothing for any other kind. */
std::optional<double> numberOf (const juce::var& v)
{
    if (! (v.isInt() || v.isInt64() || v.isDouble()))
        return std::nullopt;
    const double d = (double) v;
    if (! std::isfinite (d))
        return std::nullopt;
    return d;
}

juce::MemoryBlock hexBytes (const juce::String& text)
{
    juce::MemoryBlock out;
    int high = -1;
    for (auto c : text)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (c);
        if (digit < 0)
            continue;
        if (high < 0)
            high = digit;
        else
        {
            const auto byte = (uint8_t) ((high << 4) | digit);
            out.append (&byte, 1);
            high = -1;
        }
    }
    return out;
}

/** Reads the manifest's JSON as it came, just far enough to find one member of an object,
    so that a signature is checked over the bytes that were signed rather than over text
    rebuilt from a parse. Strings are double-quoted as JSON has them; nesting is counted,
    never recursed into. */
class RawJson
{
public:
    explicit RawJson (std::string_view textToRead) : text (textToRead) {}

    enum class Member
    {
        found,
        missing,
        repeated, // the key appears more than once: which one counts is never guessed
        malformed // the text is no object, more than one, or one with text after it
    };

    /** The value of key in the object that is the whole text, as its raw span (set only
        when found). */
    static Member member (std::string_view object, std::string_view key, std::string_view& value)
    {
        RawJson r (object);
        r.skipSpace();
        if (! r.take ('{'))
            return Member::malformed;
        bool found = false;
        r.skipSpace();
        if (r.take ('}'))
        {
            r.skipSpace();
            return r.at == object.size() ? Member::missing : Member::malformed;
        }
        for (;;)
        {
            std::string name;
            r.skipSpace();
            if (! r.string (&name))
                return Member::malformed;
            r.skipSpace();
            if (! r.take (':'))
                return Member::malformed;
            r.skipSpace();
            const size_t start = r.at;
            if (! r.skipValue())
                return Member::malformed;
            if (name == key)
            {
                if (found)
                    return Member::repeated;
                found = true;
                value = object.substr (start, r.at - start);
            }
            r.skipSpace();
            if (r.take ('}'))
            {
                // The object is the whole text: nothing but white space may follow it.
                r.skipSpace();
                if (r.at != object.size())
                    return Member::malformed;
                return found ? Member::found : Member::missing;
            }
            if (! r.take (','))
                return Member::malformed;
        }
    }

    enum class Keys
    {
        mayRepeat,
        unique // no object anywhere in the text names a key twice
    };

    enum class Verdict
    {
        json,
        repeatedKey,
        malformed
    };

    /** Whether the whole text is one JSON value by RFC 8259's grammar (white space around it
        allowed), nested at most maxDepth deep; with Keys::unique a key twice in any object
        makes it repeatedKey, names compared after unescaping. The framework's own reader
        takes more than JSON (single quotes, a repeated key with the last copy winning), so a
        text is held to the grammar before that reader sees it. */
    static Verdict check (std::string_view whole, int maxDepth, Keys keys)
    {
        RawJson r (whole);
        bool repeated = false;
        if (! r.value (maxDepth, keys, repeated))
            return Verdict::malformed;
        r.skipSpace();
        if (r.at != whole.size())
            return Verdict::malformed;
        return repeated ? Verdict::repeatedKey : Verdict::json;
    }

    /** Whether raw is exactly one JSON number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?. */
    static bool isNumber (std::string_view raw)
    {
        RawJson r (raw);
        return r.number() && r.at == raw.size();
    }

    /** The bytes of a JSON string value after unescaping (surrogate pairs become one
        four-byte character); false for anything else or a lone surrogate. */
    static bool unescaped (std::string_view raw, std::string& out)
    {
        RawJson r (raw);
        out.clear();
        return r.string (&out) && r.at == raw.size();
    }

private:
    void skipSpace()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }

    bool take (char c)
    {
        if (at >= text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    }

    bool hex4 (uint32_t& out)
    {
        if (text.size() - at < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (uint8_t) text[at++]);
            if (digit < 0)
                return false;
            out = out << 4 | (uint32_t) digit;
        }
        return true;
    }

    static void appendUtf8 (std::string& out, uint32_t c)
    {
        if (c < 0x80)
            out += (char) c;
        else if (c < 0x800)
        {
            out += (char) (0xC0 | c >> 6);
            out += (char) (0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += (char) (0xE0 | c >> 12);
            out += (char) (0x80 | ((c >> 6) & 0x3F));
            out += (char) (0x80 | (c & 0x3F));
        }
        else
        {
            out += (char) (0xF0 | c >> 18);
            out += (char) (0x80 | ((c >> 12) & 0x3F));
            out += (char) (0x80 | ((c >> 6) & 0x3F));
            out += (char) (0x80 | (c & 0x3F));
        }
    }

    /** A string at the current position; its unescaped bytes go to out when given. */
    bool string (std::string* out)
    {
        if (! take ('"'))
            return false;
        while (at < text.size())
        {
            const auto c = (uint8_t) text[at++];
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\')
            {
                if (out != nullptr)
                    *out += (char) c;
                continue;
            }
            if (at >= text.size())
                return false;
            const char e = text[at++];
            char plain = 0;
            switch (e)
            {
                case '"':
                    plain = '"';
                    break;
                case '\\':
                    plain = '\\';
                    break;
                case '/':
                    plain = '/';
                    break;
                case 'b':
                    plain = '\b';
                    break;
                case 'f':
                    plain = '\f';
                    break;
                case 'n':
                    plain = '\n';
                    break;
                case 'r':
                    plain = '\r';
                    break;
                case 't':
                    plain = '\t';
                    break;
                case 'u':
                {
                    uint32_t code = 0;
                    if (! hex4 (code) || (code >= 0xDC00 && code <= 0xDFFF))
                        return false;
                    if (code >= 0xD800 && code <= 0xDBFF)
                    {
                        uint32_t low = 0;
                        if (! take ('\\') || ! take ('u') || ! hex4 (low) || low < 0xDC00 || low > 0xDFFF)
                            return false;
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    if (out != nullptr)
                        appendUtf8 (*out, code);
                    continue;
                }
                default:
                    return false;
            }
            if (out != nullptr)
                *out += plain;
        }
        return false;
    }

    bool digits()
    {
        const size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at > start;
    }

    bool number()
    {
        take ('-');
        if (take ('0'))
        {
        }
        else if (at >= text.size() || text[at] < '1' || text[at] > '9' || ! digits())
            return false;
        if (take ('.') && ! digits())
            return false;
        if (take ('e') || take ('E'))
        {
            if (! take ('+'))
                take ('-');
            if (! digits())
                return false;
        }
        return true;
    }

    bool word (std::string_view w)
    {
        if (text.substr (at, w.size()) != w)
            return false;
        at += w.size();
        return true;
    }

    /** One value by the grammar, at most depthLeft arrays and objects deep. */
    bool value (int depthLeft, Keys keys, bool& repeated)
    {
        skipSpace();
        if (at >= text.size())
            return false;
        const char c = text[at];
        if (c == '"')
            return string (nullptr);
        if (c == 't')
            return word ("true");
        if (c == 'f')
            return word ("false");
        if (c == 'n')
            return word ("null");
        if (c != '{' && c != '[')
            return number();
        if (depthLeft <= 0)
            return false;
        ++at;
        skipSpace();
        if (take (c == '{' ? '}' : ']'))
            return true;
        std::set<std::string> names;
        for (;;)
        {
            if (c == '{')
            {
                std::string name;
                skipSpace();
                if (! string (&name))
                    return false;
                if (keys == Keys::unique && ! names.insert (std::move (name)).second)
                    repeated = true;
                skipSpace();
                if (! take (':'))
                    return false;
            }
            if (! value (depthLeft - 1, keys, repeated))
                return false;
            skipSpace();
            if (take (c == '{' ? '}' : ']'))
                return true;
            if (! take (','))
                return false;
        }
    }

    /** Steps over one value of any kind. */
    bool skipValue()
    {
        if (at >= text.size())
            return false;
        if (text[at] == '"')
            return string (nullptr);
        if (text[at] != '{' && text[at] != '[')
        {
            const size_t start = at;
            while (at < text.size() && std::string_view (",}] \t\r\n").find (text[at]) == std::string_view::npos)
                ++at;
            return at > start;
        }
        size_t depth = 0;
        while (at < text.size())
        {
            const char c = text[at];
            if (c == '"')
            {
                if (! string (nullptr))
                    return false;
                continue;
            }
            ++at;
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']')
            {
                if (--depth == 0)
                    return true;
            }
        }
        return false;
    }

    std::string_view text;
    size_t at = 0;
};

/** The deepest nesting the envelope and a payload may have (the framework's reader recurses
    once per level). */
constexpr int envelopeDepth = 32;
constexpr int payloadDepth = 32;

bool isOurFileName (const juce::String& name, const juce::String& platform)
{
    if (name.isEmpty() || name.length() > 120 || name.startsWithChar ('.'))
        return false;
    if (! name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-"))
        return false;
    return name.endsWithIgnoreCase (platform.startsWith ("windows") ? ".exe" : ".zip");
}
/** Whether the text of a JSON number is the value 1 (1, 1.0, 10E-1...). A value out of the
    double's range is no 1. */
bool isNumberOne (std::string_view number)
{
    double value = 0.0;
    const auto* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars (number.data(), end, value);
    return error == std::errc() && stop == end && value == 1.0;
}

} // namespace

namespace Ota
{
juce::StringArray releaseKeys()
{
    // The release signing key's public half.
    return { "5f1c0b9e3a7d42c8e6b1f09d4a3c7e2b8d6f0a1c9e4b7d3f2a8c6e0b5d9f1a3c" };
}

juce::var parseBoundedJson (const juce::String& text, int maxDepth)
{
    // The program's shared reader and guards, at this reader's own depth.
    return JsonText::parseShallow (text, maxDepth);
}

juce::String manifestAddress (const juce::String& serverBase)
{
    return serverBase + "/v1/" + applicationId + "/" + platformId + "/stable/latest.json";
}

std::vector<int> parseVersion (const juce::String& text)
{
    auto t = text.trim();
    if (t.startsWithIgnoreCase ("v"))
        t = t.substring (1);
    std::vector<int> parts;
    if (t.isNotEmpty())
    {
        juce::StringArray pieces;
        pieces.addTokens (t, ".", {});
        for (const auto& piece : pieces)
        {
            const auto last = piece.getLastCharacter();
            if (piece.length() >= 2 && (last == 'f' || last == 'F') && allDigits (piece.dropLastCharacters (1)))
            {
                parts.push_back (pieceValue (piece.dropLastCharacters (1)));
                parts.push_back (1);
            }
            else if (piece.length() >= 2 && (piece[0] == 'f' || piece[0] == 'F'))
                parts.push_back (pieceValue (piece.substring (1)));
            else
                parts.push_back (pieceValue (piece));
        }
    }
    while (parts.size() < 3)
        parts.push_back (0);
    return parts;
}

bool isPlainVersion (const juce::String& text)
{
    if (text.length() > 20)
        return false;
    juce::StringArray pieces;
    pieces.addTokens (text, ".", {});
    if (pieces.size() != 3)
        return false;
    for (const auto& p : pieces)
        if (! allDigits (p))
            return false;
    return true;
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto pa = parseVersion (a), pb = parseVersion (b);
    for (size_t i = 0; i < std::max (pa.size(), pb.size()); ++i)
    {
        const int x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool isBelowMinimum (const juce::String& running, const juce::String& minimum)
{
    return isPlainVersion (minimum) && compareVersions (running, minimum) == -1;
}

bool verifyEd25519 (const void* publicKey, const void* signature, const void* message, size_t messageBytes)
{
    std::unique_ptr<EVP_PKEY, decltype (&EVP_PKEY_free)> key (
        EVP_PKEY_new_raw_public_key (EVP_PKEY_ED25519, nullptr, static_cast<const unsigned char*> (publicKey), 32), &EVP_PKEY_free);
    if (key == nullptr)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> ctx (EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (ctx == nullptr || EVP_DigestVerifyInit (ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify (ctx.get(), static_cast<const unsigned char*> (signature), 64, static_cast<const unsigned char*> (message),
                             messageBytes)
           == 1;
}

juce::var parseSignedEnvelope (std::string_view envelopeText, const juce::StringArray& keys, EnvelopeRefusal* refusal)
{
    const auto refuse = [refusal] (EnvelopeRefusal why)
    {
        if (refusal != nullptr)
            *refusal = why;
        return juce::var();
    };
    const auto readMember = [&envelopeText] (std::string_view key, std::string_view& raw)
    {
        switch (RawJson::member (envelopeText, key, raw))
        {
            case RawJson::Member::found:
                return EnvelopeRefusal::none;
            case RawJson::Member::repeated:
                return EnvelopeRefusal::repeatedKey;
            case RawJson::Member::missing:
            case RawJson::Member::malformed:
                break;
        }
        return EnvelopeRefusal::malformed;
    };
    if (refusal != nullptr)
        *refusal = EnvelopeRefusal::none;

    // Everything is read from the text as it came: the payload's bytes are checked before
    // anything in the envelope is parsed as JSON.
    if (RawJson::check (envelopeText, envelopeDepth, RawJson::Keys::mayRepeat) != RawJson::Verdict::json)
        return refuse (EnvelopeRefusal::malformed);
    std::string_view raw;
    std::string signatureText, payloadBytes;
    if (const auto why = readMember ("format", raw); why != EnvelopeRefusal::none)
        return refuse (why);
    // A JSON number by the grammar, its value read without the C library's locale and without
    // the framework's reader, whose exponent overflows an int on a long run of digits.
    if (! RawJson::isNumber (raw) || ! isNumberOne (raw))
        return refuse (EnvelopeRefusal::otherFormat);
    if (const auto why = readMember ("signature", raw); why != EnvelopeRefusal::none)
        return refuse (why);
    if (! RawJson::unescaped (raw, signatureText))
        return refuse (EnvelopeRefusal::malformed);
    if (const auto why = readMember ("payload", raw); why != EnvelopeRefusal::none)
        return refuse (why);
    if (! RawJson::unescaped (raw, payloadBytes))
        return refuse (EnvelopeRefusal::malformed);
    juce::MemoryOutputStream signature;
    if (! juce::Base64::convertFromBase64 (signature, juce::String (signatureText)) || signature.getDataSize() != 64)
        return refuse (EnvelopeRefusal::badSignature);

    for (const auto& keyText : keys)
    {
        const auto key = hexBytes (keyText);
        if (key.getSize() != 32)
            continue;
        if (verifyEd25519 (key.getData(), signature.getData(), payloadBytes.data(), payloadBytes.size()))
        {
            // The framework's UTF-8 reader runs past the end of a cut sequence.
            if (! juce::CharPointer_UTF8::isValidString (payloadBytes.data(), (int) payloadBytes.size()))
                return refuse (EnvelopeRefusal::payloadNotJson);
            // Which copy of a key twice counts is never left to the reader's choice.
            switch (RawJson::check (payloadBytes, payloadDepth, RawJson::Keys::unique))
            {
                case RawJson::Verdict::json:
                    break;
                case RawJson::Verdict::repeatedKey:
                    return refuse (EnvelopeRefusal::repeatedPayloadKey);
                case RawJson::Verdict::malformed:
                    return refuse (EnvelopeRefusal::payloadNotJson);
            }
            auto payload = parseJsonText (juce::String::fromUTF8 (payloadBytes.data(), (int) payloadBytes.size()));
            return payload.isVoid() ? refuse (EnvelopeRefusal::payloadNotJson) : payload;
        }
    }
    return refuse (EnvelopeRefusal::badSignature);
}

Release verifyRelease (const juce::String& manifestText, const juce::String& running, const juce::StringArray& keys,
                       const juce::String& application, const juce::String& platform, const juce::String& serverBase)
{
    Release r;
    const auto fail = [&r] (const char* text)
    {
        r.ok = false;
        r.error = text;
        return r;
    };

    const std::string_view rootText (manifestText.toRawUTF8(), manifestText.getNumBytesAsUTF8());
    const auto payload = parseSignedEnvelope (rootText, keys, &r.refusal);
    if (! payload.isObject())
    {
        if (r.refusal == EnvelopeRefusal::none)
            r.refusal = EnvelopeRefusal::payloadNotJson; // signed, but no object
        return fail ("not signed by the release key");
    }

    const auto textOf = [] (const juce::var& v)
    { return v.isString() ? v.toString() : juce::String(); };
    if (textOf (payload["product"]) != releaseProduct || textOf (payload["app"]) != application
        || textOf (payload["platform"]) != platform)
        return fail ("for another app or platform");

    r.version = textOf (payload["version"]);
    if (! isPlainVersion (r.version))
        return fail ("not a plain version number");
    if (compareVersions (r.version, running) != 1)
        return fail ("not newer");

    const auto& file = payload["file"];
    r.fileName = textOf (file["name"]);
    r.url = textOf (file["url"]);
    r.sha256 = textOf (file["sha256"]).toLowerCase();
    const auto size = numberOf (file["size"]);
    r.size = size.has_value() && std::abs (*size) < 9.0e18 ? (juce::int64) *size : 0;
    r.notes = textOf (payload["notes"]).substring (0, notesCharacters);
    // The archive must come from the manifest's own server, in the release's own folder.
    const auto expectedUrl = serverBase + "/v1/files/" + application + "/" + platform + "/" + r.version + "/" + r.fileName;
    if (! file.isObject() || ! isOurFileName (r.fileName, platform) || r.url != expectedUrl)
        return fail ("the file name or address is not one of ours");
    if (r.size < 1 || r.size > largestArchiveBytes || r.sha256.length() != 64 || ! r.sha256.containsOnly ("0123456789abcdef"))
        return fail ("no usable size or SHA-256");

    r.required = isBelowMinimum (running, textOf (payload["min_supported"]));
    std::string_view policyText;
    const auto policy = RawJson::member (rootText, "policy", policyText) == RawJson::Member::found ? parseSignedEnvelope (policyText, keys)
                                                                                                   : juce::var();
    if (policy.isObject() && textOf (policy["product"]) == policyProduct && textOf (policy["app"]) == application
        && textOf (policy["platform"]) == platform && ! r.required)
        r.required = isBelowMinimum (running, textOf (policy["min_supported"]));
    r.ok = true;
    return r;
}
} // namespace Ota

namespace Ota
{
Fetched fetchText (const juce::String& url, int byteLimit, const std::atomic<bool>* stop)
{
    Fetched f;
    juce::MemoryOutputStream body;
    long status = 0;
    platform::HttpsRequest::Options options;
    options.connectTimeoutMs = 5000;
    options.maxRedirects = 3;
    options.status = &status;
    if (stop != nullptr)
        options.cancelled = [stop]
        { return stop->load(); };
    const auto result = platform::HttpsRequest::get (url, options, [&] (const char* data, size_t n)
                                                     {
                                                         const auto room = (size_t) byteLimit - body.getDataSize();
                                                         body.write (data, std::min (room, n));
                                                         // Anything beyond the limit is ignored: stop reading.
                                                         return body.getDataSize() < (size_t) byteLimit; });
    using R = platform::HttpsRequest::Result;
    if (result == R::noConnection || result == R::cancelled)
        return f;
    f.reachable = status == 0 || (status >= 200 && status <= 299);
    if (f.reachable)
    {
        f.text = platform::textFromBytes (body.getData(), body.getDataSize());
        f.bytes.assign (static_cast<const char*> (body.getData()), body.getDataSize());
    }
    return f;
}

juce::String manifestText (std::string_view bytes)
{
    // The framework's UTF-8 reader runs past the end of a cut sequence, so validity comes first;
    // its texts end at a NUL, which would leave whatever follows one unread.
    if (bytes.size() > (size_t) std::numeric_limits<int>::max() || bytes.find ('\0') != std::string_view::npos
        || ! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
        return {};
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

Release fetchRelease (const juce::String& serverBase, const juce::StringArray& keys)
{
    const auto fetched = fetchText (manifestAddress (serverBase), manifestByteLimit);
    if (! fetched.reachable)
        return {};
    return verifyRelease (manifestText (fetched.bytes), runningVersion, keys, applicationId, platformId, serverBase);
}
} // namespace Ota
