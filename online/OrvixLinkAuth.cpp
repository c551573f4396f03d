#include "online/OrvixLinkAuth.h"

#include "platform/HttpsRequest.h"
#include "platform/Sha256.h"
#include "ui/look/text/JsonText.h"

#include <cstring>
#include <sys/random.h>
#include <thread>
#include <unistd.h>

namespace
{
// 66 characters, the modulus used in randomText, so the two change together. None of them needs
// escaping in a form, which lets runSignIn send the verifier as it is.
constexpr const char* unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
constexpr size_t maxAnswerBytes = 65536;
juce::String enc (const juce::String& text) { return juce::URL::addEscapeChars (text, true); }

// The plus signs become spaces before the escapes are removed; the other way round an escaped plus
// would be lost. "a+b%2Bc" gives "a b+c".
juce::String dec (const juce::String& text) { return juce::URL::removeEscapeChars (text.replaceCharacter ('+', ' ')); }

// Splits before decoding, so an escaped & or = stays inside its value. A part without "=" becomes
// a name with an empty value, and a repeated name keeps its last value.
juce::StringPairArray queryPairs (const juce::String& query)
{
    juce::StringPairArray pairs;
    for (const auto& part : juce::StringArray::fromTokens (query, "&", {}))
        if (part.isNotEmpty())
            pairs.set (dec (part.upToFirstOccurrenceOf ("=", false, false)), dec (part.fromFirstOccurrenceOf ("=", false, false)));
    return pairs;
}

/** Reads one request head from the browser: up to eight reads of 2047 bytes, 2 s each. */
juce::String readRequestHead (juce::StreamingSocket& socket, const std::atomic<bool>& stop)
{
    // On a timeout, a closed connection or the read limit (8 x 2047 = 16376 bytes) the bytes so
    // far are returned; the caller needs just the first line.
    juce::MemoryBlock bytes;
    char chunk[OrvixLinkAuth::requestReadBytes];
    for (int i = 0; i < OrvixLinkAuth::requestReads && ! stop.load(); ++i)
    {
        // Searches all bytes so far, not the last chunk, because the blank line may be split
        // across two reads.
        if (juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize()).contains ("\r\n\r\n"))
            break;
        if (socket.waitUntilReady (true, OrvixLinkAuth::requestReadMs) != 1)
            break;
        const int n = socket.read (chunk, (int) sizeof (chunk), false);
        if (n <= 0)
            break;
        bytes.append (chunk, (size_t) n);
    }
    return juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize());
}

// Sends one whole response and closes the connection. The text goes into the markup unescaped, so
// pass fixed sentences, as runSignIn does.
void answer (juce::StreamingSocket& socket, const juce::String& status, const juce::String& text)
{
    const auto page = "<!doctype html><meta charset=utf-8><title>Zantu Mix</title><body style=\"font:16px "
                      "sans-serif;text-align:center;margin-top:20vh\">"
                      + text + "</body>";
    // Content-Length counts UTF-8 bytes, not characters; with a character count, a text outside
    // ASCII would be cut short in the browser.
    const auto head = "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                      + juce::String ((int) page.getNumBytesAsUTF8())
                      + "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n";
    const auto all = (head + page).toStdString();
    socket.write (all.data(), (int) all.size());
    socket.close();
}
} // namespace

namespace OrvixLinkAuth
{
Session::Session (std::unique_ptr<platform::SecretStore> storeIn, juce::String signIn, juce::String service)
    : signInAddress (isHttpsOrigin (signIn) ? signIn : juce::String()),
      serviceAddress (isHttpsOrigin (service) ? service : juce::String()),
      store (std::move (storeIn))
{
    // Captures a copy of the address rather than this, so a copied poster still works after the
    // session is gone; revokeInBackground relies on that.
    post = [base = signInAddress] (const juce::String& path, const juce::String& body, int& status, const std::atomic<bool>& abort)
    { return postForm (base, path, body, status, abort); };
    openBrowser = [] (const juce::String& address)
    { return platform::defaultProcessLauncher() ({ "xdg-open", address }); };
}

Session::~Session()
{
    // Raised before the worker is stopped, because the code exchange in runSignIn watches closing
    // and not the worker's stop flag.
    closing.store (true);
    signInWorker.stop (0);
}

void Session::load()
{
    // The store is read before the lock is taken, so token() does not wait for it. The fields are
    // set directly, not through keep, which would write the same text back to the store.
    const auto kept = store != nullptr ? store->load() : juce::String();
    const std::lock_guard<std::mutex> lock (tokenLock);
    refreshToken = kept;
    held.store (kept.isNotEmpty(), std::memory_order_release);
}

juce::String Session::token() const
{
    const std::lock_guard<std::mutex> lock (tokenLock);
    return refreshToken;
}

// The caller holds tokenLock, so memory, flag and store change in the same order. An empty text
// overwrites the stored token as well.
void Session::keep (const juce::String& next)
{
    refreshToken = next;
    held.store (next.isNotEmpty(), std::memory_order_release);
    if (store != nullptr)
        store->store (next);
}

void Session::setToken (const juce::String& next)
{
    const std::lock_guard<std::mutex> lock (tokenLock);
    keep (next);
}

// Compares and swaps under one lock. If a refresh started with A and a sign-out emptied the token
// meanwhile, replacing A by B returns false and B is not kept.
bool Session::replaceTokenIf (const juce::String& expected, const juce::String& next)
{
    const std::lock_guard<std::mutex> lock (tokenLock);
    if (refreshToken != expected)
        return false;
    keep (next);
    return true;
}

// Reads and empties in one locked step, so of two callers at once just one gets the token to
// revoke.
juce::String Session::takeToken()
{
    const std::lock_guard<std::mutex> lock (tokenLock);
    auto was = refreshToken;
    if (was.isNotEmpty())
        keep ({});
    return was;
}

juce::String randomText (int n)
{
    juce::String text;
    for (int i = 0; i < n; ++i)
    {
        uint32_t r = 0;
        // An interrupted or short read is drawn again, so no character comes from partly filled
        // bits.
        while (getrandom (&r, sizeof (r), 0) != (ssize_t) sizeof (r))
        {
        }
        text += juce::String::charToString ((juce::juce_wchar) unreserved[r % 66]);
    }
    return text;
}

// Regroups the digest's bytes into 6-bit indexes. The bytes 0x4D 0x61 give 19 (T) and 22 (W), and
// the four bits left over are padded with zeros to 4 (E). A 32-byte digest gives 42 full groups
// and one padded one, 43 characters.
juce::String codeChallenge (const juce::String& verifier)
{
    Sha256 sha;
    const auto bytes = verifier.toStdString();
    sha.update (bytes.data(), bytes.size());
    const auto digest = sha.finish();
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    juce::String out;
    uint32_t bits = 0;
    int count = 0;
    for (auto b : digest)
    {
        bits = (bits << 8) | b;
        count += 8;
        while (count >= 6)
        {
            count -= 6;
            out += juce::String::charToString ((juce::juce_wchar) alphabet[(bits >> count) & 63]);
        }
    }
    if (count > 0)
        out += juce::String::charToString ((juce::juce_wchar) alphabet[(bits << (6 - count)) & 63]);
    return out;
}

bool isHttpsOrigin (const juce::String& address)
{
    if (! address.startsWith ("https://"))
        return false;
    // A port passes, as in host:8443. A trailing slash is refused: the paths bring their own, and
    // runSignIn compares the issuer with this text exactly.
    const auto rest = address.substring (8);
    return rest.isNotEmpty() && ! rest.containsAnyOf ("/?#@ \\\r\n\t");
}

juce::var postForm (const juce::String& base, const juce::String& path, const juce::String& body, int& status,
                    const std::atomic<bool>& abort)
{
    // Cleared before the first exit, so a refused base leaves 0 and not the caller's old value.
    status = 0;
    if (! isHttpsOrigin (base))
        return {};
    platform::HttpsRequest::Options options;
    options.connectTimeoutMs = connectTimeoutMs;
    options.maxRedirects = 0;
    options.byteLimit = (juce::int64) maxAnswerBytes;
    options.cancelled = [&abort]
    { return abort.load(); };
    long code = 0;
    options.status = &code;
    juce::MemoryBlock bytes;
    const auto result = platform::HttpsRequest::post (base + path, body, "application/x-www-form-urlencoded", options,
                                                      [&bytes] (const char* data, size_t size)
                                                      {
                                                          bytes.append (data, size);
                                                          return true;
                                                      });
    // Set even when the transfer did not complete, so a caller can see a status without a body.
    // Values outside 0 to 999 become 0, meaning no status.
    status = code >= 0 && code < 1000 ? (int) code : 0;
    if (result != platform::HttpsRequest::Result::complete)
        return {};
    return JsonText::parseBytes (bytes.getData(), bytes.getSize());
}

int refreshAccessToken (Session& session, char* buffer, int capacity, const std::atomic<bool>& abort)
{
    // Held across the request: a second caller waits and then reads the token the first one
    // stored, instead of sending one that was just replaced.
    const std::lock_guard<std::mutex> serial (session.refreshLock);
    if (abort.load() || session.closing.load())
        return -1;
    const auto token = session.token();
    if (token.isEmpty())
        return 0;
    if (session.serviceAddress.isEmpty() && session.signInAddress.isEmpty())
        return -1;
    int status = 0;
    const auto answer = session.post ("/token",
                                      "grant_type=refresh_token&refresh_token=" + enc (token) + "&client_id=" + clientId
                                          + "&resource=" + enc (session.serviceAddress) + "&scope=link",
                                      status, abort);
    const auto access = answer.isObject() && ! answer.isArray() ? answer["access_token"].toString() : juce::String();
    if (access.isNotEmpty())
    {
        // With a rotated token the check and the swap are one step; without one the held token
        // stays in use and is merely compared.
        const auto rotated = answer["refresh_token"].toString();
        // Signed out (or signed in again) while the request ran: the answer
        // belongs to the account that left. Its access is not handed on and a
        // rotated refresh token is revoked, not kept.
        if (rotated.isNotEmpty() ? ! session.replaceTokenIf (token, rotated) : session.token() != token)
        {
            revokeInBackground (session, rotated);
            return 0;
        }
        const auto bytes = access.toStdString();
        // One byte more for the terminating zero: 100 bytes need a capacity of 101 and return 100.
        // A rotated token has been kept by now, so a small buffer does not lose it.
        if (buffer == nullptr || capacity <= 0 || bytes.size() + 1 > (size_t) capacity)
            return -1;
        std::memcpy (buffer, bytes.data(), bytes.size());
        buffer[bytes.size()] = 0;
        return (int) bytes.size();
    }
    // The server rejected this token, so it is dropped, unless another took its place meanwhile;
    // then -1 leaves the new one alone. Other failures, such as status 0 without a network, keep
    // the user signed in.
    if (status == 400 || status == 401)
        return session.replaceTokenIf (token, {}) ? 0 : -1;
    return -1;
}

juce::String computerName()
{
    char name[256] {};
    // One byte less than the zeroed array, so the name ends in a zero even when it is cut.
    if (gethostname (name, sizeof (name) - 1) != 0)
        return {};
    return juce::String::fromUTF8 (name).substring (0, 60);
}

SignInResult runSignIn (Session& session, const std::atomic<bool>& stop)
{
    juce::StreamingSocket listener;
    // Port 0 lets the system pick a free port. The listener has to be bound first, because the
    // redirect address contains that port.
    if (! listener.createListener (0, "127.0.0.1"))
        return { false, "No local port is free for the sign-in." };
    const int port = listener.getBoundPort();
    // The verifier stays in this function until the code exchange; the browser sees just its
    // challenge. 64 characters lie within the 43 to 128 that PKCE allows.
    const auto verifier = randomText (64);
    const auto state = randomText (32);
    const auto redirect = "http://127.0.0.1:" + juce::String (port) + "/cb";
    const auto address = session.signInAddress + "/authorize?client_id=" + enc (clientId) + "&redirect_uri=" + enc (redirect)
                         + "&code_challenge=" + enc (codeChallenge (verifier)) + "&code_challenge_method=S256&state="
                         + enc (state) + "&device_name=" + enc (computerName());
    if (session.signInAddress.isEmpty() || ! session.openBrowser || ! session.openBrowser (address))
        return { false, "The browser could not be opened." };

    // A browser may open probing connections that carry no answer: keep accepting until a
    // GET brings the answer, within the one wait.
    juce::StringPairArray pairs;
    bool answered = false;
    // 1800 polls of 100 ms give about three minutes; reading from a connection adds to that.
    for (int poll = 0; poll < browserPolls && ! answered; ++poll)
    {
        if (stop.load() || session.closing.load())
            return { false, "Sign-in cancelled." };
        if (listener.waitUntilReady (true, browserPollMs) != 1)
            continue;
        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
        if (connection == nullptr)
            continue;
        const auto head = readRequestHead (*connection, stop);
        const auto firstLine = head.upToFirstOccurrenceOf ("\r\n", false, false);
        // "GET /cb?code=a&state=b HTTP/1.1" gives "/cb?code=a&state=b". Other methods give an
        // empty target and so the 404 below.
        const auto target = firstLine.startsWith ("GET ") ? firstLine.substring (4).upToFirstOccurrenceOf (" ", false, false)
                                                          : juce::String();
        pairs = queryPairs (target.fromFirstOccurrenceOf ("?", false, false));
        if (! pairs.containsKey ("state") && ! pairs.containsKey ("error") && ! pairs.containsKey ("code"))
        {
            answer (*connection, "404 Not Found", "Not found.");
            continue;
        }
        answered = true;
        // A missing name reads as empty, which cannot equal the 32-character state or the sign-in
        // address, tested non-empty above. A mismatch ends the sign-in rather than waiting for
        // another answer.
        const bool fits = pairs["state"] == state && pairs["iss"] == session.signInAddress && pairs["code"].isNotEmpty();
        answer (*connection, "200 OK",
                fits ? "You are signed in to Zantu Mix. You can close this tab."
                     : "The sign-in was not completed. You can close this tab and try again in Zantu Mix.");
        if (! fits)
            return { false, pairs["error"] == "access_denied" ? "The sign-in was declined." : "The sign-in was not completed." };
    }
    if (! answered)
        return { false, stop.load() ? "Sign-in cancelled." : "Sign-in timed out." };

    int status = 0;
    const auto reply = session.post ("/token",
                                     "grant_type=authorization_code&client_id=" + juce::String (clientId) + "&code="
                                         + enc (pairs["code"]) + "&code_verifier=" + verifier
                                         + "&redirect_uri=" + enc (redirect),
                                     status, session.closing);
    const auto refresh = reply.isObject() && ! reply.isArray() ? reply["refresh_token"].toString() : juce::String();
    if (refresh.isEmpty())
        return { false, "The service did not accept the sign-in." };
    session.setToken (refresh);
    return { true, {} };
}

void revokeInBackground (Session& session, const juce::String& token)
{
    if (token.isEmpty())
        return;
    // The thread keeps its own copy of the poster: the session may be gone before it ends.
    std::thread ([post = session.post, body = "refresh_token=" + enc (token)]
                 {
                     // A flag of the thread's own, since the session's closing flag may be
                     // destroyed while the request runs.
                     const std::atomic<bool> never { false };
                     int status = 0;
                     post ("/token/revoke", body, status, never); })
        .detach();
}
} // namespace OrvixLinkAuth
