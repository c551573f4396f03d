/*
 * Holds the update check to its rules at each layer, from version numbers and raw signatures
 * through signed manifests to a fetch from a test server. The manifest tests build a payload, have
 * a Signer sign its text, wrap both in an envelope and pass it through the local verify helper,
 * which supplies the arguments that stay the same. Envelope refusals share one error text, so
 * those tests also compare the refusal value, which tells the causes apart. Payload checks come
 * after the signature, so their tests change the payload first and sign it afterwards.
 */
#include "update/Ota.h"

#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

using namespace Ota;
using updatetest::Signer;

namespace Ota
{
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the enum's own
// namespace. Without it a failed comparison would not show the refusal by name.
void PrintTo (EnvelopeRefusal refusal, std::ostream* os)
{
    // Indexed by the enumerator's numeric value, so the order here has to follow the enum's. A
    // value past the end prints "?" instead of reading outside the array, so an enumerator added
    // at the end needs a name here as well.
    const char* names[] = { "none", "malformed", "repeatedKey", "otherFormat", "badSignature", "payloadNotJson", "repeatedPayloadKey" };
    const auto k = (size_t) refusal;
    *os << (k < std::size (names) ? names[k] : "?");
}
} // namespace Ota

namespace
{
// Given both to the payload builder and to verify, so the file address in a payload agrees with
// the one the check expects. The fetch test uses its server's address in both places instead.
const juce::String base = "https://updates.test";

// An empty string gives an empty block, which the first signature vector needs for its message.
juce::MemoryBlock fromHex (const char* hex)
{
    juce::MemoryBlock b;
    b.loadFromHexString (hex);
    return b;
}

// The expected results depend on runningVersion: 2.5.4 must count as the same version and 2.6.0 as
// newer. If that constant moves, the version and minimum cases below have to move with it.
Release verify (const juce::String& manifest, const juce::StringArray& keys)
{
    return verifyRelease (manifest, runningVersion, keys, applicationId, platformId, base);
}

enum class Escapes
{
    // Quotes, backslashes and line breaks are still escaped in this mode, because the payload
    // could not stand inside a JSON string without that.
    none,
    everyNonAscii
};

/** The envelope's JSON written by hand: the payload as a JSON string, with every character
    beyond ASCII either as it is or as \u escapes (a surrogate pair above U+FFFF), as other
    writers do. */
juce::String handWrittenEnvelope (const juce::String& payload, const juce::String& signature, Escapes escapes)
{
    // Tests edit this text by searching for its exact spelling, such as the opening brace with
    // "format": 1 and its comma. Other spacing here would make those replacements find nothing and
    // leave the envelope unchanged.
    juce::String text = "{\"format\": 1, \"payload\": \"";
    // The pointer steps by whole characters, not bytes, so a character above U+FFFF arrives as one
    // value and can be split into a surrogate pair below.
    for (auto p = payload.getCharPointer(); ! p.isEmpty();)
    {
        // For U+1F3B5, subtracting 0x10000 leaves 0xF3B5. Its upper bits, 0x3C, give d83c and its
        // lower ten bits, 0x3B5, give dfb5, which is the pair the tests search for.
        const auto c = (uint32_t) p.getAndAdvance();
        // A newline is the only control character the branches below escape. A payload holding a
        // raw tab, for example, would go in as it is and the envelope would not be valid JSON.
        if (c == '"' || c == '\\')
            text << "\\" << juce::String::charToString ((juce::juce_wchar) c);
        else if (c == '\n')
            text << "\\n";
        else if (c < 0x80 || escapes == Escapes::none)
            text << juce::String::charToString ((juce::juce_wchar) c);
        else if (c < 0x10000)
            text << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
        else
            text << "\\u" << juce::String::toHexString ((int) (0xD800 + ((c - 0x10000) >> 10)))
                 << "\\u" << juce::String::toHexString ((int) (0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    // The signature goes in unescaped, which suits Base64 text. The closing brace is the last
    // character, and tests rely on that when they drop one character to append more members.
    return text << "\", \"signature\": \"" << signature << "\"}";
}
} // namespace

// The cases fix what happens to odd pieces: missing, empty, negative or wordy ones become 0, a
// large one is capped at 1000000, and fewer than three pieces are filled up with zeros. A letter
// before the digits is skipped, so "f3" reads as 3, while an f after the last number adds a fourth
// piece of 1.
TEST (OtaVersions, ParseVersionReadsEveryPieceAsTheRulesSay)
{
    const struct
    {
        const char* text;
        // Compared as a whole vector, so the number of pieces counts too: "2.5.4f" must give four
        // and "V3" must give three.
        std::vector<int> parts;
    } cases[] = {
        { " v2.5.4 ", { 2, 5, 4 } },
        { "", { 0, 0, 0 } },
        { "1..2", { 1, 0, 2 } },
        { "2.5.-1", { 2, 5, 0 } },
        { "1.2.3000000", { 1, 2, 1000000 } },
        { "2.5.f3", { 2, 5, 3 } },
        { "2.5.4f", { 2, 5, 4, 1 } },
        { "2.x.1", { 2, 0, 1 } },
        { "2.5", { 2, 5, 0 } },
        { "V3", { 3, 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseVersion (c.text), c.parts) << c.text;
}

TEST (OtaVersions, CompareAndPlainAndMinimum)
{
    // The trailing f counts as a fourth piece of 1 against an absent piece read as 0, so 2.5.4f is
    // the newer one. Pieces compare as numbers, not as text, which puts 2.5.10 above 2.5.4 and
    // 2.10 above 2.9.
    EXPECT_EQ (compareVersions ("2.5.4f", "2.5.4"), 1);
    EXPECT_EQ (compareVersions ("2.5.4", "2.5.4.0"), 0);
    EXPECT_EQ (compareVersions ("2.5.4", "2.5.10"), -1);
    EXPECT_EQ (compareVersions ("2.10", "2.9"), 1);
    EXPECT_EQ (compareVersions ("2.6", "2.6.0"), 0);
    EXPECT_EQ (compareVersions ("02.6.0", "2.6.0"), 0);

    for (const char* plain : { "2.6.0", "02.6.0", "10.20.30" })
        EXPECT_TRUE (isPlainVersion (plain)) << plain;
    // Parsing is lenient but this test is strict: exactly three groups of digits, with no prefix,
    // suffix or blank. The last entry has that shape and is still refused, so the number of digits
    // matters as well.
    for (const char* notPlain : { "2.6", "2.6.0.1", "v2.6.0", "2.6.0 ", "2.6.0f", "2..6", "", "123456.1234567.12345678" })
        EXPECT_FALSE (isPlainVersion (notPlain)) << notPlain;

    // A minimum that is not a plain version sets no minimum at all. That is why "3.0" gives false
    // although it is above 2.5.4, while "3.0.0" gives true. A version equal to the minimum is not
    // below it.
    EXPECT_TRUE (isBelowMinimum ("2.5.4", "3.0.0"));
    EXPECT_FALSE (isBelowMinimum ("2.5.4", "3.0"));
    EXPECT_FALSE (isBelowMinimum ("2.5.4", ""));
    EXPECT_FALSE (isBelowMinimum ("2.5.4", "2.5.4"));
}

// These are fixed known answers that do not involve Signer, so they hold the verifier to outside
// values and not merely to agreement with the signing used by the other tests.
TEST (OtaSignature, RfcVectorsVerifyAndFailAfterOneChangedByte)
{
    const struct
    {
        const char *key, *message, *signature;
    } vectors[] = {
        { "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
          "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b" },
        { "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
          "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00" },
        { "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
          "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a" },
    };
    for (const auto& v : vectors)
    {
        const auto key = fromHex (v.key), message = fromHex (v.message), signature = fromHex (v.signature);
        // The key and signature are passed without a length, so the blocks must really hold 32 and
        // 64 bytes. Only the message carries its size.
        EXPECT_TRUE (verifyEd25519 (key.getData(), signature.getData(), message.getData(), message.getSize())) << v.key;

        // Each negative check flips one bit in a copy and leaves the other two inputs good, so a
        // failure can only come from the input that was changed.
        auto badSignature = signature;
        badSignature[10] = (char) (badSignature[10] ^ 1);
        EXPECT_FALSE (verifyEd25519 (key.getData(), badSignature.getData(), message.getData(), message.getSize())) << v.key;
        auto badKey = key;
        badKey[3] = (char) (badKey[3] ^ 1);
        EXPECT_FALSE (verifyEd25519 (badKey.getData(), signature.getData(), message.getData(), message.getSize())) << v.key;
        // The first vector has an empty message, so there is no byte to flip and indexing the
        // block would reach outside it.
        if (message.getSize() > 0)
        {
            auto badMessage = message;
            badMessage[0] = (char) (badMessage[0] ^ 1);
            EXPECT_FALSE (verifyEd25519 (key.getData(), signature.getData(), badMessage.getData(), badMessage.getSize())) << v.key;
        }
    }
}

TEST (OtaManifest, AValidReleaseCarriesEveryField)
{
    Signer signer;
    auto payload = updatetest::releasePayload ("2.6.0", base, 50647859, juce::String::repeatedString ("AB", 32));
    // The character is two bytes long in UTF-8, so 700 of them take 1400 bytes. A limit counted in
    // bytes would keep 300 characters, where the check below expects 600.
    payload->setProperty ("notes", juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 700));
    const auto r = verify (updatetest::signedManifest (signer, juce::var (payload.get())), { signer.publicHex() });
    ASSERT_TRUE (r.ok) << r.error;
    EXPECT_TRUE (r.error.isEmpty());
    EXPECT_FALSE (r.required);
    EXPECT_EQ (r.version, "2.6.0");
    EXPECT_EQ (r.fileName, "ZantuMix-2.6.0.zip");
    EXPECT_EQ (r.url, base + "/v1/files/zantumix-duvu/linux-x86_64/2.6.0/ZantuMix-2.6.0.zip");
    EXPECT_EQ (r.sha256, juce::String::repeatedString ("ab", 32)); // stored lower case
    EXPECT_EQ (r.size, 50647859);
    EXPECT_EQ (r.notes.length(), 600); // characters, not bytes
}

TEST (OtaManifest, SignatureFailuresAreAllNotSignedByTheReleaseKey)
{
    // The stranger signs nothing in this test. It only lends a well-formed public key that does
    // not match the signature.
    Signer signer, stranger;
    const auto payloadText = juce::JSON::toString (juce::var (updatetest::releasePayload ("2.6.0", base).get()), true);
    const auto good = signer.envelope (payloadText);
    const juce::StringArray keys { signer.publicHex() };
    ASSERT_TRUE (verify (juce::JSON::toString (good), keys).ok);

    // Goes through text to get an object of its own. Copying the juce::var would share the same
    // DynamicObject, so setting a property would change the good envelope for the cases that
    // follow.
    const auto with = [&] (const char* key, const juce::var& value)
    {
        auto copy = juce::JSON::parse (juce::JSON::toString (good));
        copy.getDynamicObject()->setProperty (key, value);
        return juce::JSON::toString (copy);
    };
    juce::MemoryOutputStream sig;
    juce::Base64::convertFromBase64 (sig, good["signature"].toString());
    // Re-encodes the real signature at another length. With 65 the first 64 bytes are still the
    // valid signature, so a check that ignored the extra byte would accept it.
    const auto sigOfLength = [&] (size_t n)
    {
        // The minimum keeps the copy within the decoded bytes when more are asked for than exist;
        // the resize afterwards fills the rest with zeros.
        juce::MemoryBlock b (sig.getData(), std::min (n, sig.getDataSize()));
        b.setSize (n, true);
        return juce::Base64::toBase64 (b.getData(), b.getSize());
    };

    auto changed = payloadText.replace ("2.6.0", "2.6.1");
    const struct
    {
        const char* what;
        juce::String manifest;
        juce::StringArray keys;
        // Shows how far the manifest got. Deep nesting in the envelope itself is malformed, while
        // the same in a correctly signed payload passes the signature and is refused later as
        // payloadNotJson.
        EnvelopeRefusal refusal;
    } cases[] = {
        { "one payload byte changed", with ("payload", changed), keys, EnvelopeRefusal::badSignature },
        { "payload re-serialised", with ("payload", juce::JSON::toString (juce::JSON::parse (payloadText), false)), keys, EnvelopeRefusal::badSignature },
        { "63-byte signature", with ("signature", sigOfLength (63)), keys, EnvelopeRefusal::badSignature },
        { "65-byte signature", with ("signature", sigOfLength (65)), keys, EnvelopeRefusal::badSignature },
        { "format 2", with ("format", 2), keys, EnvelopeRefusal::otherFormat },
        { "payload as an object", with ("payload", juce::JSON::parse (payloadText)), keys, EnvelopeRefusal::malformed },
        { "key not listed", juce::JSON::toString (good), { stranger.publicHex() }, EnvelopeRefusal::badSignature },
        { "31-byte key", juce::JSON::toString (good), { signer.publicHex().dropLastCharacters (2) }, EnvelopeRefusal::badSignature },
        { "not JSON", "{\"format\": 1,", keys, EnvelopeRefusal::malformed },
        { "brackets nested 100000 deep", juce::String::repeatedString ("[", 100000), keys, EnvelopeRefusal::malformed },
        // A lone '"' inside a single-quoted string (which the parser takes) must not hide the
        // brackets after it from the depth count.
        { "brackets after a quote in single quotes", "['\"', " + juce::String::repeatedString ("[", 100000), keys, EnvelopeRefusal::malformed },
        { "brackets after a quote in double quotes", "[\"'\", " + juce::String::repeatedString ("[", 100000), keys, EnvelopeRefusal::malformed },
        { "a signed payload nested 50000 deep", juce::JSON::toString (signer.envelope (juce::String::repeatedString ("{\"a\":", 50000))), keys, EnvelopeRefusal::payloadNotJson },
        // The envelope is the whole text: nothing before it, nothing after it but white space.
        { "trailing text", juce::JSON::toString (good) + " trailing", keys, EnvelopeRefusal::malformed },
        { "a second envelope after it", juce::JSON::toString (good) + juce::JSON::toString (good), keys, EnvelopeRefusal::malformed },
        { "a byte-order mark before it", manifestText ("\xEF\xBB\xBF" + juce::JSON::toString (good).toStdString()), keys, EnvelopeRefusal::malformed },
    };
    for (const auto& c : cases)
    {
        const auto r = verify (c.manifest, c.keys);
        EXPECT_FALSE (r.ok) << c.what;
        EXPECT_EQ (r.error, "not signed by the release key") << c.what;
        EXPECT_EQ (r.refusal, c.refusal) << c.what;
    }

    // White space around the envelope is JSON's own and reads the same.
    EXPECT_TRUE (verify (" \r\n" + juce::JSON::toString (good) + "\n\t ", keys).ok);
    // Bytes that are not UTF-8 give no text at all.
    EXPECT_TRUE (manifestText ("{\"format\": 1, \"payload\": \"\xC3\"}").isEmpty());

    // Separators between the hex pairs read the same key; the second listed key may be the one.
    juce::String spaced;
    // Writes the 64 hex digits as 32 pairs with a colon and a blank in turn, as in "ab:cd ef:".
    for (int i = 0; i < 64; i += 2)
        spaced << signer.publicHex().substring (i, i + 2) << (i % 4 == 0 ? ":" : " ");
    // The stranger's key comes first, so this passes only if a key that does not match leads on to
    // the next one and does not end the search.
    EXPECT_TRUE (verify (juce::JSON::toString (good), { stranger.publicHex(), spaced }).ok);
}

TEST (OtaManifest, TheSignatureCoversThePayloadAsUnescapedNotAsReparsed)
{
    // Pins the check over the payload's own unescaped bytes: a character above U+FFFF written
    // as a surrogate pair must verify as it does written raw; a re-serialised parse does not.
    Signer signer;
    auto payload = updatetest::releasePayload ("2.6.0", base);
    // The quotes and the line break are escaped once in the payload's JSON, and the backslashes of
    // those escapes are escaped again in the envelope. The notes come back equal only if both
    // levels are undone exactly once.
    const auto notes = juce::String::fromUTF8 ("New \xf0\x9f\x8e\xb5 sounds, caf\xc3\xa9 \"quoted\"\nand a line");
    payload->setProperty ("notes", notes);
    // The framework's writer escapes what is not ASCII; the payload as signed holds it raw.
    const auto payloadText = juce::JSON::toString (juce::var (payload.get()), true)
                                 .replace ("\\ud83c\\udfb5", juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5"))
                                 .replace ("\\u00e9", juce::String::fromUTF8 ("\xc3\xa9"));
    // Guards the two replacements above. Had they found nothing, the payload would be plain ASCII,
    // both envelope forms would be identical and the loop would prove nothing.
    ASSERT_TRUE (payloadText.contains (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5 sounds, caf\xc3\xa9"))) << payloadText;
    // Signed once, over the raw form. Both envelopes carry this same signature, so the escaped one
    // verifies only if its escapes are turned back into the very same bytes.
    const auto signature = signer.sign (payloadText);
    const juce::StringArray keys { signer.publicHex() };
    for (const auto escapes : { Escapes::none, Escapes::everyNonAscii })
    {
        SCOPED_TRACE (escapes == Escapes::none ? "raw UTF-8" : "\\u escapes");
        const auto manifest = handWrittenEnvelope (payloadText, signature, escapes);
        EXPECT_EQ (manifest.contains ("\\ud83c\\udfb5"), escapes == Escapes::everyNonAscii);
        const auto r = verify (manifest, keys);
        ASSERT_TRUE (r.ok) << r.error;
        EXPECT_EQ (r.notes, notes);
    }

    // What the escapes cannot mean is refused, not guessed at.
    const auto pair = handWrittenEnvelope (payloadText, signature, Escapes::everyNonAscii);
    // The three texts leave a high surrogate alone, a low surrogate alone, and a high surrogate
    // followed by an ordinary "A".
    for (const auto& broken : { pair.replace ("\\udfb5", ""), pair.replace ("\\ud83c", ""), pair.replace ("\\ud83c\\udfb5", "\\ud83c\\u0041") })
        EXPECT_EQ (verify (broken, keys).error, "not signed by the release key") << broken;
    // Two payloads: the reader must not verify one and use the other.
    const auto twice = handWrittenEnvelope (payloadText, signature, Escapes::none).dropLastCharacters (1) + ", \"payload\": \"x\"}";
    EXPECT_EQ (verify (twice, keys).error, "not signed by the release key");
    // The error text alone could not show which rule applied: a reader that took the last payload,
    // "x", would fail on the signature with the same words.
    EXPECT_EQ (verify (twice, keys).refusal, EnvelopeRefusal::repeatedKey);
}

TEST (OtaManifest, AnEnvelopeWithAKeyTwiceIsRefusedForThatAloneEvenWhenEitherCopyVerifies)
{
    // Regression: the refusal of a repeated key gave the text a bad signature gives, so a
    // reader that took the last copy instead passed. Each copy here is signed: taking either
    // one would accept the manifest.
    Signer signer;
    const auto payloadOf = [] (const char* version)
    { return juce::JSON::toString (juce::var (updatetest::releasePayload (version, base).get()), true); };
    const auto first = payloadOf ("2.6.0"), second = payloadOf ("2.7.0");
    const auto one = handWrittenEnvelope (first, signer.sign (first), Escapes::none);
    const auto other = handWrittenEnvelope (second, signer.sign (second), Escapes::none);
    const juce::StringArray keys { signer.publicHex() };
    // Both envelopes have to pass by themselves, otherwise a refusal below might come from a bad
    // signature and not from the repeated key.
    ASSERT_TRUE (verify (one, keys).ok);
    ASSERT_TRUE (verify (other, keys).ok);

    // The members of the second envelope, "payload" and "signature", after those of the first.
    const auto secondMembers = other.fromFirstOccurrenceOf ("\"payload\"", true, false).dropLastCharacters (1);
    // With both members doubled, the first pair verifies as 2.6.0 and the last pair as 2.7.0, so
    // only the repetition can refuse it. The doubled format has the same value twice, which must
    // not excuse it either.
    const struct
    {
        const char* what;
        juce::String manifest;
    } cases[] = {
        { "payload and signature twice", one.dropLastCharacters (1) + ", " + secondMembers + "}" },
        { "payload twice", one.dropLastCharacters (1) + ", " + secondMembers.upToFirstOccurrenceOf (", \"signature\"", false, false) + "}" },
        { "signature twice", one.dropLastCharacters (1) + ", " + secondMembers.fromFirstOccurrenceOf ("\"signature\"", true, false) + "}" },
        { "format twice", one.replace ("{\"format\": 1,", "{\"format\": 1, \"format\": 1,") },
    };
    for (const auto& c : cases)
    {
        const auto r = verify (c.manifest, keys);
        EXPECT_FALSE (r.ok) << c.what;
        EXPECT_EQ (r.error, "not signed by the release key") << c.what;
        EXPECT_EQ (r.refusal, EnvelopeRefusal::repeatedKey) << c.what;
    }
}

TEST (OtaManifest, EveryByteOfTheFileIsTheEnvelopeAndEveryObjectInItIsJson)
{
    // Pins three readings that let a signed manifest mean more than it says: the text cut at a
    // NUL (a second envelope after it unread), "format" judged by its characters and value
    // alone, and a signed payload's key twice with the last copy winning.
    Signer signer;
    const juce::StringArray keys { signer.publicHex() };
    const auto payloadText = juce::JSON::toString (juce::var (updatetest::releasePayload ("2.6.0", base).get()), true);
    // The edits below depend on this layout. Members are added in front by dropping the first
    // character, which must be the brace, and the file address is found by its key, colon and one
    // blank.
    ASSERT_TRUE (payloadText.startsWith ("{\"product\": ")) << payloadText;
    const auto envelopeOf = [&] (const juce::String& payload)
    { return handWrittenEnvelope (payload, signer.sign (payload), Escapes::none).toStdString(); };
    const auto good = envelopeOf (payloadText);
    // The signature covers only the payload, so rewriting the format leaves it valid and any
    // refusal comes from the format alone.
    const auto withFormat = [&] (const char* format)
    { return juce::String (good).replace ("{\"format\": 1,", juce::String ("{\"format\": ") + format + ",").toStdString(); };
    // The payload with a member added in front, signed as it stands.
    const auto signedWith = [&] (const char* member)
    { return envelopeOf (juce::String ("{") + member + ", " + payloadText.substring (1)); };
    // Built by count, because a string literal holding only a NUL would convert to an empty
    // std::string.
    const std::string nul (1, '\0');

    const struct
    {
        const char* what;
        // A std::string keeps the bytes after a NUL, where a juce::String would end.
        std::string bytes;
        EnvelopeRefusal refusal; // none: accepted
    } cases[] = {
        { "the envelope alone", good, EnvelopeRefusal::none },
        { "a NUL after it", good + nul, EnvelopeRefusal::malformed },
        { "a NUL and a second envelope after it", good + nul + envelopeOf (payloadText.replace ("2.6.0", "2.7.0")), EnvelopeRefusal::malformed },
        { "a NUL and text after it", good + nul + " trailing", EnvelopeRefusal::malformed },
        { "a NUL before it", nul + good, EnvelopeRefusal::malformed },
        { "a control byte after it", good + "\x01", EnvelopeRefusal::malformed },
        { "a bare word between members", juce::String (good).replace (", \"payload\"", ", \"x\": word, \"payload\"").toStdString(), EnvelopeRefusal::malformed },
        // A number that is no JSON number leaves the envelope no JSON at all.
        { "format 1.0", withFormat ("1.0"), EnvelopeRefusal::none },
        { "format 1e0", withFormat ("1e0"), EnvelopeRefusal::none },
        { "format 10E-1", withFormat ("10E-1"), EnvelopeRefusal::none },
        { "format 1-0", withFormat ("1-0"), EnvelopeRefusal::malformed },
        { "format 01", withFormat ("01"), EnvelopeRefusal::malformed },
        { "format +1", withFormat ("+1"), EnvelopeRefusal::malformed },
        { "format 1.", withFormat ("1."), EnvelopeRefusal::malformed },
        { "format .1e1", withFormat (".1e1"), EnvelopeRefusal::malformed },
        { "format 1e", withFormat ("1e"), EnvelopeRefusal::malformed },
        { "format 1e+", withFormat ("1e+"), EnvelopeRefusal::malformed },
        { "format 1..0", withFormat ("1..0"), EnvelopeRefusal::malformed },
        // The framework's reader overflowed an int on this exponent (found by the fuzz target).
        { "format 1 with an exponent past any double", withFormat ("1.0999E49998999999999999999999999999999999999999999999"), EnvelopeRefusal::otherFormat },
        { "format 1 with a long fraction", withFormat ("1.00000000000000000000000000000000000000000000000000000000000000000000000000001"), EnvelopeRefusal::none },
        { "format 1 with an exponent below any double", withFormat ("1e-99999999999999999999"), EnvelopeRefusal::otherFormat },
        { "format as a string", withFormat ("\"1\""), EnvelopeRefusal::otherFormat },
        { "format true", withFormat ("true"), EnvelopeRefusal::otherFormat },
        { "a signed payload with the version twice", signedWith ("\"version\": \"2.7.0\""), EnvelopeRefusal::repeatedPayloadKey },
        { "a signed payload with a key twice, one copy escaped", signedWith ("\"vers\\u0069on\": \"2.7.0\""), EnvelopeRefusal::repeatedPayloadKey },
        { "a signed file object with its address twice", envelopeOf (payloadText.replace ("\"url\": ", "\"url\": \"https://evil.example/a.zip\", \"url\": ")), EnvelopeRefusal::repeatedPayloadKey },
        { "a signed payload with a single-quoted key", signedWith ("'version': \"2.7.0\""), EnvelopeRefusal::payloadNotJson },
        { "a signed payload with text after it", envelopeOf (payloadText + " {}"), EnvelopeRefusal::payloadNotJson },
        // The same key in two different objects is no repetition.
        { "a signed payload with an object of its own holding a version", signedWith ("\"extra\": {\"version\": 1}"), EnvelopeRefusal::none },
    };
    for (const auto& c : cases)
    {
        const auto r = verify (manifestText (c.bytes), keys);
        EXPECT_EQ (r.ok, c.refusal == EnvelopeRefusal::none) << c.what << ": " << r.error;
        EXPECT_EQ (r.refusal, c.refusal) << c.what;
        // Some of these payloads are correctly signed and hold a readable version, so the record
        // must stay empty even when the refusal comes after the signature check.
        if (c.refusal != EnvelopeRefusal::none)
        {
            EXPECT_EQ (r.error, "not signed by the release key") << c.what;
            EXPECT_TRUE (r.version.isEmpty()) << c.what << ": nothing of a refused payload is taken";
        }
    }
}

TEST (OtaManifest, LaterChecksRefuseWithTheirOwnText)
{
    Signer signer;
    // Each call builds a new payload, so no case inherits another's change. The change is made
    // before signing, which keeps the signature valid and leaves the refusal to the later checks.
    const auto check = [&] (std::function<void (juce::DynamicObject&, juce::DynamicObject&)> change)
    {
        auto payload = updatetest::releasePayload ("2.6.0", base);
        // The payload owns the file object. A change that removes "file" must not use its second
        // argument afterwards, since the object may be gone by then.
        change (*payload, *payload->getProperty ("file").getDynamicObject());
        return verify (updatetest::signedManifest (signer, juce::var (payload.get())), { signer.publicHex() });
    };
    // The returned function runs after this call has ended, so it captures by value. Only the
    // key's pointer is copied, so keys must be string literals or live as long.
    const auto set = [] (const char* key, juce::var value)
    { return [=] (juce::DynamicObject& p, juce::DynamicObject&)
      { p.setProperty (key, value); }; };
    const auto setFile = [] (const char* key, juce::var value)
    { return [=] (juce::DynamicObject&, juce::DynamicObject& f)
      { f.setProperty (key, value); }; };
    // Sets the version and the address folder together, so that a version case is not refused over
    // a folder that disagrees. The file name keeps 2.6.0, and the accepted 02.6.0 case shows that
    // it need not match the version.
    const auto release = [&] (const juce::String& v)
    {
        return [=] (juce::DynamicObject& p, juce::DynamicObject& f)
        {
            p.setProperty ("version", v);
            f.setProperty ("url", base + "/v1/files/zantumix-duvu/linux-x86_64/" + v + "/ZantuMix-2.6.0.zip");
        };
    };

    const char* other = "for another app or platform";
    const char* plain = "not a plain version number";
    const char* ours = "the file name or address is not one of ours";
    const char* usable = "no usable size or SHA-256";
    // The size limit is inclusive: 1610612736 passes and one more is refused. The type counts as
    // well, since "4096" as text is no usable size.
    const struct
    {
        const char* what;
        std::function<void (juce::DynamicObject&, juce::DynamicObject&)> change;
        const char* error; // null: accepted
    } cases[] = {
        { "product", set ("product", "zantuaudio-policy"), other },
        { "app", set ("app", "zantumix-other"), other },
        { "platform case", set ("platform", "Linux-x86_64"), other },
        { "version 2.6", release ("2.6"), plain },
        { "version 2.6.0.1", release ("2.6.0.1"), plain },
        { "version v2.6.0", release ("v2.6.0"), plain },
        { "version with a blank", release ("2.6.0 "), plain },
        { "version missing", [] (juce::DynamicObject& p, juce::DynamicObject&)
          { p.removeProperty ("version"); },
          plain },
        { "same version", release ("2.5.4"), "not newer" },
        { "downgrade", release ("2.4.9"), "not newer" },
        { "02.6.0 is plain", release ("02.6.0"), nullptr },
        { "name only .zip", setFile ("name", ".zip"), ours },
        { "name with a space", setFile ("name", "Zantu Mix.zip"), ours },
        { "name of 121 characters", setFile ("name", juce::String::repeatedString ("a", 117) + ".zip"), ours },
        { "file missing", [] (juce::DynamicObject& p, juce::DynamicObject&)
          { p.removeProperty ("file"); },
          ours },
        { "foreign host", setFile ("url", "https://evil.test/v1/files/zantumix-duvu/linux-x86_64/2.6.0/ZantuMix-2.6.0.zip"), ours },
        { "query string", setFile ("url", base + "/v1/files/zantumix-duvu/linux-x86_64/2.6.0/ZantuMix-2.6.0.zip?x=1"), ours },
        { "other version folder", setFile ("url", base + "/v1/files/zantumix-duvu/linux-x86_64/2.6.1/ZantuMix-2.6.0.zip"), ours },
        { "size 0", setFile ("size", 0), usable },
        { "size 1610612737", setFile ("size", (juce::int64) 1610612737), usable },
        { "size 1610612736", setFile ("size", (juce::int64) 1610612736), nullptr },
        { "size as text", setFile ("size", "4096"), usable },
        { "short sha256", setFile ("sha256", juce::String::repeatedString ("a", 63)), usable },
        { "sha256 not hex", setFile ("sha256", juce::String::repeatedString ("g", 64)), usable },
    };
    for (const auto& c : cases)
    {
        const auto r = check (c.change);
        if (c.error == nullptr)
            EXPECT_TRUE (r.ok) << c.what << ": " << r.error;
        else
        {
            EXPECT_FALSE (r.ok) << c.what;
            EXPECT_EQ (r.error, c.error) << c.what;
        }
    }

    // An upper-case name is ours too.
    auto payload = updatetest::releasePayload ("2.6.0", base);
    // A reference into the payload, which stays alive until the manifest is signed, so the name
    // and address set here are part of what gets signed.
    auto& file = *payload->getProperty ("file").getDynamicObject();
    file.setProperty ("name", "Update-2.6.0.ZIP");
    file.setProperty ("url", base + "/v1/files/zantumix-duvu/linux-x86_64/2.6.0/Update-2.6.0.ZIP");
    EXPECT_TRUE (verify (updatetest::signedManifest (signer, juce::var (payload.get())), { signer.publicHex() }).ok);
}

TEST (OtaManifest, MinimumAndPolicyOnlyEverTurnRequiredOn)
{
    Signer signer, stranger;
    // The signer is a parameter so that the same policy can also come from a key that is not
    // listed.
    const auto policy = [] (const Signer& by, const char* app, const char* minimum)
    {
        juce::DynamicObject::Ptr p = new juce::DynamicObject();
        p->setProperty ("product", policyProduct);
        p->setProperty ("app", app);
        p->setProperty ("platform", platformId);
        p->setProperty ("min_supported", minimum);
        return by.envelope (juce::JSON::toString (juce::var (p.get())));
    };
    // A null minimum leaves the payload as the builder made it, and an empty var means no policy
    // envelope. The release itself must pass every time, so a policy that does not count is
    // ignored and does not spoil the release.
    const auto required = [&] (const char* releaseMinimum, const juce::var& policyEnvelope)
    {
        auto payload = updatetest::releasePayload ("2.6.0", base);
        if (releaseMinimum != nullptr)
            payload->setProperty ("min_supported", releaseMinimum);
        const auto r = verify (updatetest::signedManifest (signer, juce::var (payload.get()), policyEnvelope), { signer.publicHex() });
        EXPECT_TRUE (r.ok) << r.error;
        return r.required;
    };
    EXPECT_TRUE (required ("3.0.0", {}));
    EXPECT_FALSE (required ("3.0", {}));
    EXPECT_FALSE (required ("", {}));
    EXPECT_FALSE (required ("2.5.4", {}));
    // A policy can turn the flag on by itself, but only when it is signed by a listed key and
    // names this app. The two calls after this one each break one of those conditions.
    EXPECT_TRUE (required (nullptr, policy (signer, applicationId, "2.6.0")));
    EXPECT_FALSE (required (nullptr, policy (stranger, applicationId, "2.6.0")));
    EXPECT_FALSE (required (nullptr, policy (signer, "zantumix-other", "2.6.0")));
    EXPECT_TRUE (required ("3.0.0", policy (signer, applicationId, "1.0.0"))); // never turned off
}

TEST (OtaFetch, ServerAnswersBecomeReleases)
{
    updatetest::Server server;
    ASSERT_TRUE (server.started());
    Signer signer;
    const auto manifest = server.root().getChildFile ("v1/zantumix-duvu/linux-x86_64/stable/latest.json");
    // Makes the missing parent folders along with the file.
    manifest.create();
    // The payload carries the server's own address, because fetchRelease is given that address and
    // the file's address has to belong to it.
    manifest.replaceWithText (updatetest::signedManifest (signer, juce::var (updatetest::releasePayload ("2.6.0", server.base()).get())));

    const auto r = fetchRelease (server.base(), { signer.publicHex() });
    EXPECT_TRUE (r.ok) << r.error;
    EXPECT_EQ (r.version, "2.6.0");
    // Compares the whole list, so it also shows that the fetch made exactly one request. It has to
    // come before the later fetches from the same server.
    EXPECT_EQ (server.requests(), juce::StringArray ("/v1/zantumix-duvu/linux-x86_64/stable/latest.json"));

    // The same manifest is read with the key of a new Signer, so a refusal reports its reason,
    // unlike the failed fetches below.
    const auto stranger = fetchRelease (server.base(), { Signer().publicHex() });
    EXPECT_EQ (stranger.error, "not signed by the release key");

    // Nothing there, or no server at all: an empty record.
    const auto missing = fetchRelease (server.base() + "/nothing", { signer.publicHex() });
    // An empty error with ok false means that no manifest was obtained, which callers can tell
    // from one that was read and refused.
    EXPECT_FALSE (missing.ok);
    EXPECT_TRUE (missing.error.isEmpty());
    const auto down = fetchRelease ("https://127.0.0.1:1", { signer.publicHex() });
    EXPECT_FALSE (down.ok);
    EXPECT_TRUE (down.error.isEmpty());
}
