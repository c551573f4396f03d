#pragma once

// Browser sign-in and the account's tokens. The user signs in in the system
// browser (authorization code with PKCE, a loopback redirect to 127.0.0.1,
// the issuer checked); the only long-lived credential is the refresh token,
// kept in the session and in the secret store. Every access token the
// networking library asks for is one refresh at the sign-in server.
//
// Locks: the token text has a short lock of its own and "signed in" is an
// atomic, so the message thread never waits behind HTTP; refreshes take a
// second lock that serialises them. A rotated token is stored only when the
// token it replaces is still the session's (a sign-out meanwhile wins).
// Threads: the session's readers anywhere; the sign-in on its own worker,
// refreshes on library threads, everything else on the message thread.

#include "platform/BoundedWorker.h"
#include "platform/FileReveal.h"
#include "platform/SecretStore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace OrvixLinkAuth
{
inline constexpr const char* clientId = "zantumix-duvu";
inline constexpr int connectTimeoutMs = 8000;
inline constexpr int browserPolls = 1800, browserPollMs = 100;
inline constexpr int requestReadMs = 2000, requestReads = 8, requestReadBytes = 2047;

/** Posts one form to the sign-in server: (path, body, out status, abort flag) -> the answer as
    JSON, void when none or not JSON. */
using FormPoster = std::function<juce::var (const juce::String& path, const juce::String& body, int& status,
                                            const std::atomic<bool>& abort)>;

/** The sign-in session, shared (std::shared_ptr) by the main window, the client and a running
    sign-in, which keeps it alive until it has ended on its own. */
class Session
{
public:
    /** store may be null (nothing kept between runs). The addresses must be https origins;
        anything else is refused (an empty address: no sign-in, no refresh). */
    Session (std::unique_ptr<platform::SecretStore> store, juce::String signInAddress, juce::String serviceAddress);
    /** Aborts a running request and leaves a running sign-in to end on its own. */
    ~Session();

    /** Fills the token from the secret store (worker thread or start-up). */
    void load();

    juce::String token() const;
    bool signedIn() const noexcept { return held.load (std::memory_order_acquire); }
    /** Sets the token and keeps it. */
    void setToken (const juce::String& next);
    /** Replaces the token only when it still is expected; true when replaced. */
    bool replaceTokenIf (const juce::String& expected, const juce::String& next);
    /** Empties the token (and the kept one); returns what it held. */
    juce::String takeToken();

    const juce::String signInAddress, serviceAddress;
    /** Defaults to postForm on signInAddress; tests put a fake server here. */
    FormPoster post;
    /** Opens the sign-in page; defaults to xdg-open with the address as one argument. */
    std::function<bool (const juce::String& address)> openBrowser;
    /** Serialises refreshes (held across their HTTP request, never by the message thread). */
    std::mutex refreshLock;
    /** True once the session is going: running requests and the sign-in end. */
    std::atomic<bool> closing { false };
    BoundedWorker signInWorker;

private:
    void keep (const juce::String& next);

    std::unique_ptr<platform::SecretStore> store;
    mutable std::mutex tokenLock;
    juce::String refreshToken;
    std::atomic<bool> held { false };
};

/** n characters of the unreserved alphabet from the system's random source. */
juce::String randomText (int n);
/** The S256 code challenge of a verifier (URL-safe base64, no padding). */
juce::String codeChallenge (const juce::String& verifier);
/** True for an https:// origin (no user part, path, query or fragment). */
bool isHttpsOrigin (const juce::String& address);

/** One form POST to base + path: follows no redirect (a redirect must not re-send the secrets
    in the form), 64 KiB at most, 8 s to connect, aborts when abort turns true. */
juce::var postForm (const juce::String& base, const juce::String& path, const juce::String& body, int& status,
                    const std::atomic<bool>& abort);

/** The library's token callback: writes the access token and returns its length, 0 when signed
    out, -1 when no token can be had now. The request ends early when abort turns true. */
int refreshAccessToken (Session& session, char* buffer, int capacity, const std::atomic<bool>& abort);

struct SignInResult
{
    bool ok = false;
    juce::String message;
};

/** The whole browser sign-in (worker thread): listens on 127.0.0.1, opens the browser, waits
    for the redirect carrying the answer and exchanges the code. Ends early when stop turns true. */
SignInResult runSignIn (Session& session, const std::atomic<bool>& stop);

/** The computer's name for the sign-in page, cut to 60 characters. */
juce::String computerName();

/** Forgets the token at the server too (a background thread; the answer is ignored). */
void revokeInBackground (Session& session, const juce::String& token);
} // namespace OrvixLinkAuth
