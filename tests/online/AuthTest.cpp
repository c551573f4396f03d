// Browser sign-in against a scripted browser on 127.0.0.1 and a fake token
// endpoint; refreshes, rotation and sign-out; the code challenge.

#include "tests/online/OnlineFixture.h"

#include <condition_variable>
#include <thread>

namespace
{
/** Keeps the secret in memory and counts writes. */
struct MemoryStore : platform::SecretStore
{
    // Shared so that the fixture can still read the secret after the store itself has moved into
    // the session. The mutex in first guards the text in second.
    std::shared_ptr<std::pair<std::mutex, juce::String>> kept = std::make_shared<std::pair<std::mutex, juce::String>>();
    juce::String load() override
    {
        const std::lock_guard<std::mutex> held (kept->first);
        return kept->second;
    }
    // Overwrites and reports success in every case. An empty text is what the tests read as no
    // token kept.
    bool store (const juce::String& s) override
    {
        const std::lock_guard<std::mutex> held (kept->first);
        kept->second = s;
        return true;
    }
};

/** A token endpoint: records the posts, answers from a script. */
struct TokenServer
{
    struct Post
    {
        juce::String path, body;
    };
    // Guards posts and inFlight. The script in answer is not covered, so a test replaces it
    // between requests.
    std::mutex lock;
    std::vector<Post> posts;
    // Runs on the posting thread without the lock held, so a script may block while other posts
    // are still recorded. Without a script the reply is a void var and the status stays 0.
    std::function<juce::var (const juce::String& path, int& status)> answer;

    // The returned function holds a bare pointer to this server, so the server must outlive every
    // call made through it; TearDown waits for that. The last parameter is ignored, so a hanging
    // script ends by its own means.
    OrvixLinkAuth::FormPoster poster()
    {
        return [this] (const juce::String& path, const juce::String& body, int& status, const std::atomic<bool>&)
        {
            {
                const std::lock_guard<std::mutex> held (lock);
                posts.push_back ({ path, body });
                // Raised under the same lock that records the post, so settle cannot see a
                // recorded post that is not yet counted as running.
                ++inFlight;
            }
            status = 0;
            auto reply = answer ? answer (path, status) : juce::var();
            const std::lock_guard<std::mutex> held (lock);
            --inFlight;
            return reply;
        };
    }
    /** Waits until no post is being answered (revocations run on detached threads). */
    bool settle()
    {
        return testkit::pumpUntil ([this]
                                   {
                                       const std::lock_guard<std::mutex> held (lock);
                                       return inFlight == 0; },
                                   10000);
    }
    int inFlight = 0;
    // Locks because a revocation on a detached thread may be adding a post at the same moment.
    size_t count()
    {
        const std::lock_guard<std::mutex> held (lock);
        return posts.size();
    }
};

// Text that does not parse gives a void var, so a typing error in a script looks like an empty
// reply.
juce::var json (const char* text) { return juce::JSON::parse (text); }

// Joins a real session and client to an in-memory store, the scripted token endpoint and, where a
// test asks for it, a browser thread. The tests drive the client and then look at the posts, the
// stored token and the page the browser was shown.
class Auth : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        auto memory = std::make_unique<MemoryStore>();
        // Must come before the move below, which hands the store over and leaves memory null.
        kept = memory->kept;
        session = std::make_shared<OrvixLinkAuth::Session> (std::move (memory), "https://signin.test", "https://service.test");
        // Set before the client exists, so that what it posts through the session reaches the
        // scripted endpoint.
        session->post = server.poster();
        client = makeClient();
    }

    void TearDown() override
    {
        // The order matters. The client and the session let go first; then the browser thread is
        // joined, because it writes to this fixture and destroying a joinable std::thread ends the
        // process; then the posts still running are waited for, as they point at server.
        client.reset();
        session.reset();
        if (browser.joinable())
            browser.join();
        EXPECT_TRUE (server.settle()) << "a post still running";
        OnlineFixture::TearDown();
    }

    // Reads the store and not the session, so it shows what would survive a restart.
    juce::String keptToken()
    {
        const std::lock_guard<std::mutex> held (kept->first);
        return kept->second;
    }

    /** A browser that follows the sign-in address: optionally one probing connection first,
        then the redirect with the query the test makes from the address's state. */
    void scriptBrowser (std::function<juce::String (const juce::String& state)> query, bool probeFirst)
    {
        // Returns at once and leaves the HTTP part to a thread, so the caller is free to go on and
        // accept the connection. A test must join browser before the next sign-in, since assigning
        // to a joinable std::thread terminates the process.
        session->openBrowser = [this, query, probeFirst] (const juce::String& address)
        {
            opened = address;
            const auto params = address.fromFirstOccurrenceOf ("?", false, false);
            juce::String state, redirect;
            for (const auto& p : juce::StringArray::fromTokens (params, "&", {}))
            {
                if (p.startsWith ("state="))
                    state = juce::URL::removeEscapeChars (p.substring (6));
                if (p.startsWith ("redirect_uri="))
                    redirect = juce::URL::removeEscapeChars (p.substring (13));
            }
            const int port = redirect.fromLastOccurrenceOf (":", false, false).getIntValue();
            // The query is made here, on the calling thread, and captured by value with the port,
            // because the locals are gone by the time the thread uses them.
            browser = std::thread ([this, port, q = query (state), probeFirst]
                                   {
                                       if (probeFirst)
                                       {
                                           // Stands for a browser that asks for something else
                                           // first. It waits up to five seconds for a reply and
                                           // closes at the end of this block, before the redirect
                                           // connects, so the listener has to serve a second
                                           // connection.
                                           juce::StreamingSocket idle;
                                           idle.connect ("127.0.0.1", port, 2000);
                                           const char* probe = "GET /favicon.ico HTTP/1.1\r\nHost: x\r\n\r\n";
                                           idle.write (probe, (int) std::strlen (probe));
                                           char buffer[512];
                                           idle.waitUntilReady (true, 5000);
                                           idle.read (buffer, sizeof (buffer), false);
                                       }
                                       juce::StreamingSocket s;
                                       if (! s.connect ("127.0.0.1", port, 5000))
                                           return;
                                       const auto request = ("GET /cb?" + q + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").toStdString();
                                       s.write (request.data(), (int) request.size());
                                       juce::MemoryBlock reply;
                                       char chunk[1024];
                                       // The reply may come in pieces. Reading ends when the other
                                       // side closes or sends nothing for five seconds.
                                       while (s.waitUntilReady (true, 5000) == 1)
                                       {
                                           const int n = s.read (chunk, sizeof (chunk), false);
                                           if (n <= 0)
                                               break;
                                           reply.append (chunk, (size_t) n);
                                       }
                                       // Stored in one step once it is complete. The tests join
                                       // the thread before they look at it, so they do not see the
                                       // page of an earlier round.
                                       const std::lock_guard<std::mutex> held (pageLock);
                                       page = reply.toString(); });
            return true;
        };
    }

    juce::String shownPage()
    {
        const std::lock_guard<std::mutex> held (pageLock);
        return page;
    }

    TokenServer server;
    std::shared_ptr<std::pair<std::mutex, juce::String>> kept;
    std::thread browser;
    juce::String opened;
    std::mutex pageLock;
    juce::String page;
};

/** Run under the thread sanitizer as well (the name ends in Threads). */
using AuthThreads = Auth;
} // namespace

TEST (AuthCodes, the_challenge_matches_the_published_example_and_random_texts_use_the_alphabet)
{
    // This is the S256 method of PKCE: the SHA-256 of the verifier in URL-safe base64 without
    // padding.
    EXPECT_EQ (OrvixLinkAuth::codeChallenge ("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const auto a = OrvixLinkAuth::randomText (64), b = OrvixLinkAuth::randomText (64);
    EXPECT_EQ (a.length(), 64);
    EXPECT_NE (a, b);
    EXPECT_TRUE (a.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"));
    // An origin here is https and a host with an optional port. Another scheme, an empty host, a
    // path or a user name makes it something else.
    for (const char* bad : { "http://signin.test", "https://", "https://a.test/path", "https://user@a.test", "ftp://a" })
        EXPECT_FALSE (OrvixLinkAuth::isHttpsOrigin (bad)) << bad;
    EXPECT_TRUE (OrvixLinkAuth::isHttpsOrigin ("https://127.0.0.1:8443"));
}

TEST_F (Auth, a_sign_in_through_the_browser_stores_the_refresh_token_also_after_a_probing_connection)
{
    for (bool probeFirst : { false, true })
    {
        // Clears what the round before stored, so that finding R-1 afterwards proves this round's
        // sign-in.
        session->setToken ({});
        server.answer = [] (const juce::String& path, int& status)
        {
            status = 200;
            // Just the token path gets tokens; any other path gets status 200 with a void reply.
            return path == "/token" ? json (R"({"access_token":"A","refresh_token":"R-1"})") : juce::var();
        };
        // The code is abc+1 in its encoded form. The post checked below must carry %2B again,
        // because a bare plus sign in a form reads as a space.
        scriptBrowser ([] (const juce::String& state)
                       { return "code=abc%2B1&state=" + juce::URL::addEscapeChars (state, true) + "&iss=https%3A%2F%2Fsignin.test"; },
                       probeFirst);
        client->signIn();
        // Checked right after signIn returns: the waiting state has to be visible at once, not
        // when the browser first connects.
        EXPECT_TRUE (client->state().signingIn);
        EXPECT_EQ (client->state().notice, "Waiting for the browser");
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return ! client->state().signingIn; },
                                         20000));
        browser.join();
        EXPECT_TRUE (client->state().signedIn);
        EXPECT_TRUE (client->state().notice.isEmpty()) << client->state().notice;
        EXPECT_EQ (keptToken(), "R-1");
        EXPECT_TRUE (shownPage().contains ("You are signed in to Zantu Mix. You can close this tab.")) << shownPage();
        // The expected text stops just before the port, which is not known in advance. The body
        // below is cut before the verifier for the same reason.
        EXPECT_TRUE (opened.startsWith ("https://signin.test/authorize?client_id=zantumix-duvu&redirect_uri=http%3A%2F%2F127.0.0.1%3A"));
        EXPECT_TRUE (opened.contains ("&code_challenge_method=S256&state="));
        const auto body = server.posts.back().body;
        EXPECT_TRUE (body.startsWith ("grant_type=authorization_code&client_id=zantumix-duvu&code=abc%2B1&code_verifier=")) << body;
    }
    EXPECT_FALSE (logLines().joinIntoString ("\n").contains ("R-1")) << "no token in the log";
}

TEST_F (Auth, a_sign_in_that_does_not_fit_ends_with_its_message_and_stores_nothing)
{
    // Grants access without a refresh token, which must not count as a sign-in. Just the last row
    // of the table gets as far as this answer.
    server.answer = [] (const juce::String&, int& status)
    {
        status = 200;
        return json (R"({"access_token":"A"})");
    };
    const juce::String iss = "&iss=https%3A%2F%2Fsignin.test";
    // A row holds the redirect's query, the notice expected and whether the page reports success.
    // The rows are a refusal, a wrong state, a foreign issuer, an empty code and a correct
    // redirect. In the last one the page says signed in although the sign-in fails, since the page
    // speaks for the redirect and the notice for the token exchange.
    const std::vector<std::tuple<std::function<juce::String (const juce::String&)>, const char*, bool>> table {
        { [iss] (const juce::String&)
          { return "error=access_denied&state=x" + iss; },
          "The sign-in was declined.", false },
        { [iss] (const juce::String&)
          { return "code=abc&state=wrong" + iss; },
          "The sign-in was not completed.", false },
        { [] (const juce::String& s)
          { return "code=abc&state=" + s + "&iss=https%3A%2F%2Fevil.test"; },
          "The sign-in was not completed.", false },
        { [iss] (const juce::String& s)
          { return "code=&state=" + s + iss; },
          "The sign-in was not completed.", false },
        { [iss] (const juce::String& s)
          { return "code=abc&state=" + s + iss; },
          "The service did not accept the sign-in.", true },
    };
    for (const auto& [query, message, pageOk] : table)
    {
        scriptBrowser (query, false);
        client->signIn();
        ASSERT_TRUE (testkit::pumpUntil ([this]
                                         { return ! client->state().signingIn; },
                                         20000));
        browser.join();
        EXPECT_EQ (client->state().notice, message);
        EXPECT_FALSE (client->state().signedIn);
        EXPECT_TRUE (keptToken().isEmpty());
        EXPECT_TRUE (shownPage().contains (pageOk ? "You are signed in to Zantu Mix." : "The sign-in was not completed. You can close this tab and try again in Zantu Mix."))
            << message;
    }
}

TEST_F (AuthThreads, a_quit_during_the_browser_wait_lets_the_sign_in_end_on_its_own)
{
    // Claims that a browser opened, but nothing connects, so the worker stays in its wait for the
    // redirect.
    session->openBrowser = [] (const juce::String&)
    { return true; };
    client->signIn();
    ASSERT_TRUE (session->signInWorker.isRunning());
    // The worker belongs to the session, which the fixture still holds, so it outlives the client
    // and its completion has to cope with the client being gone.
    client.reset();
    EXPECT_TRUE (session->signInWorker.stop (10000)) << "the wait checks the stop flag";
    EXPECT_FALSE (session->signInWorker.isRunning());
    EXPECT_TRUE (testkit::pumpPostedCalls()) << "its completion finds the client gone and does nothing";
}

// Walks one session through four answers in turn, each step starting from the token the last one
// left. The results of tokenFn seen here are the length of the access token (6 for ACCESS), 0 when
// there is no account to act for, and -1 when no token could be delivered but the account stays.
TEST_F (Auth, refreshes_rotate_sign_out_on_refusal_and_keep_the_token_on_failure)
{
    char buffer[8192] {};
    session->setToken ("R-0");
    server.answer = [] (const juce::String&, int& status)
    {
        status = 200;
        return json (R"({"access_token":"ACCESS","refresh_token":"R-1"})");
    };
    EXPECT_EQ (OrvixLinkClient::tokenFn (client.get(), buffer, (int) sizeof (buffer)), 6);
    EXPECT_STREQ (buffer, "ACCESS");
    EXPECT_EQ (keptToken(), "R-1");
    EXPECT_EQ (server.posts.back().body,
               "grant_type=refresh_token&refresh_token=R-0&client_id=zantumix-duvu&resource=https%3A%2F%2Fservice.test&scope=link");

    // The access token sent next has 17 characters and does not fit in 10.
    char small[10] {};
    server.answer = [] (const juce::String&, int& status)
    {
        status = 200;
        return json (R"({"access_token":"A-LONGER-THAN-TEN","refresh_token":"R-2"})");
    };
    EXPECT_EQ (OrvixLinkClient::tokenFn (client.get(), small, (int) sizeof (small)), -1);
    EXPECT_EQ (keptToken(), "R-2") << "the rotated token is kept although the buffer was too small";

    // A server error says nothing about the token, so R-2 must stay for a later try.
    server.answer = [] (const juce::String&, int& status)
    {
        status = 500;
        return juce::var();
    };
    EXPECT_EQ (OrvixLinkClient::tokenFn (client.get(), buffer, (int) sizeof (buffer)), -1);
    EXPECT_EQ (session->token(), "R-2");

    // A refusal of the token itself ends the account: the result is 0 and the store is emptied.
    server.answer = [] (const juce::String&, int& status)
    {
        status = 401;
        return json (R"({"error":"invalid_grant"})");
    };
    EXPECT_EQ (OrvixLinkClient::tokenFn (client.get(), buffer, (int) sizeof (buffer)), 0);
    EXPECT_FALSE (session->signedIn());
    EXPECT_TRUE (keptToken().isEmpty());

    // With no token left, neither a refresh nor a sign-out has anything to send. The posted calls
    // are run before counting, so that a late request would show up.
    const auto before = server.count();
    EXPECT_EQ (OrvixLinkClient::tokenFn (client.get(), buffer, (int) sizeof (buffer)), 0);
    client->signOut();
    EXPECT_TRUE (testkit::pumpPostedCalls());
    EXPECT_EQ (server.count(), before) << "signed out: nothing is sent";
}

// Holds a refresh open on a second thread while the test's own thread polls and signs out, then
// lets the late answer arrive. The sign-out has to win over the token which that answer brings.
TEST_F (AuthThreads, a_sign_out_during_a_hanging_refresh_wins_and_the_message_thread_never_waits)
{
    session->setToken ("R-0");
    // One condition variable serves both directions: entered tells the test that the refresh is
    // hanging, release lets it go on. Both flags are guarded by gateLock.
    std::mutex gateLock;
    std::condition_variable gate;
    bool release = false, entered = false;
    server.answer = [&] (const juce::String& path, int& status)
    {
        // Revocations pass straight through. If they waited at the gate as well, they would hang
        // together with the refresh.
        if (path != "/token")
            return juce::var();
        std::unique_lock<std::mutex> held (gateLock);
        entered = true;
        gate.notify_all();
        gate.wait (held, [&]
                   { return release; });
        status = 200;
        return json (R"({"access_token":"ACCESS","refresh_token":"R-1"})");
    };
    // None of the values expected from tokenFn, so a result that was not written cannot pass for
    // one.
    int result = 99;
    std::thread library ([&]
                         {
                             char buffer[8192] {};
                             result = OrvixLinkClient::tokenFn (client.get(), buffer, (int) sizeof (buffer)); });
    {
        // Without this wait the sign-out could come first; tokenFn would then find no token and
        // return 0 without the race having taken place.
        std::unique_lock<std::mutex> held (gateLock);
        gate.wait (held, [&]
                   { return entered; });
    }
    const auto start = juce::Time::getMillisecondCounterHiRes();
    nowMs += 1000;
    client->poll();
    client->signOut();
    // Generous (threads start slowly under a sanitizer on a loaded machine):
    // the point is that neither waits for the hanging request.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
    {
        // Changed under the lock so that the waiting thread cannot miss it between testing the
        // flag and going to sleep.
        const std::lock_guard<std::mutex> held (gateLock);
        release = true;
    }
    gate.notify_all();
    // The join comes before result is read, because the other thread writes it without a lock.
    library.join();
    EXPECT_EQ (result, 0) << "the signed-out account's access is not handed to the library";
    EXPECT_TRUE (session->token().isEmpty()) << "the rotated token does not bring the signed-out account back";
    EXPECT_TRUE (keptToken().isEmpty());
    // Both the token signed out and the one the late answer rotated in are revoked.
    const auto revoked = [this] (const char* body)
    {
        const std::lock_guard<std::mutex> held (server.lock);
        for (const auto& p : server.posts)
            if (p.path == "/token/revoke" && p.body == body)
                return true;
        return false;
    };
    // Revocations run on threads of their own, so they may arrive after signOut and tokenFn have
    // returned, and in either order.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return revoked ("refresh_token=R-0") && revoked ("refresh_token=R-1"); },
                                     10000));
}
