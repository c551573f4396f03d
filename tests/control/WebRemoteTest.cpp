// The web remote's server: its settings file (a damaged one kept aside), the
// request reader, the routes with their token, Host, Origin and content-type
// rules, the local-network check, pairing with its lock-out, and requests that
// arrive malformed, slow or hostile.

#include "common/base/DataFolders.h"
#include "control/RemoteRequest.h"
#include "control/RemoteRequestReader.h"
#include "tests/control/RemoteClient.h"

#include <csignal>
#include <sys/stat.h>

using remotetest::RemoteFixture;

namespace
{
// Writes the JSON to the file, then reads it back through a new WebRemote, so a test sees what
// loading makes of given text. The override has to be set before loadSettings, which would
// otherwise read the remote's default settings path instead of this file.
std::unique_ptr<WebRemote> loaded (const juce::File& file, const juce::String& json)
{
    file.replaceWithText (json);
    auto remote = std::make_unique<WebRemote>();
    remote->settingsFileOverride = file;
    remote->loadSettings();
    return remote;
}

// Gives the file as raw bytes, with no text decoding in between. The tests use it where decoding
// could hide a difference, such as a byte-order mark or an invalid byte. A file that can't be read
// gives an empty block.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace

// Runs each JSON text through a fresh remote and compares every setting, so one bad value must
// leave the others at their defaults. Out-of-range ports move to the nearest limit (80 becomes
// 1024, 70000 becomes 65535), while a number too large for a double (1e400) falls back to the
// default port.
TEST (WebRemoteSettings, valuesAreCheckedAsTheyAreRead)
{
    testkit::TempDataFolder home;
    const auto file = home.root().getChildFile ("webremote.json");
    // Within the size cap, but deeper than the parser's recursion can take.
    const auto deepBrackets = juce::String::repeatedString ("[", 300000);
    // One row per settings text, with the values expected after loading. In the row with three
    // tokens the blank entry is dropped but the duplicate stays, so the count is 2. A tokens value
    // that is a string and not an array gives none.
    const struct
    {
        const char* json;
        bool enabled;
        int port;
        const char* pin; // nullptr: a new six-digit PIN
        int tokens;
    } cases[] = {
        { R"({"port":80})", false, 1024, nullptr, 0 },
        { R"({"port":1024})", false, 1024, nullptr, 0 },
        { R"({"port":70000})", false, 65535, nullptr, 0 },
        { R"({"port":8080,"enabled":true})", true, 8080, nullptr, 0 },
        { R"({"port":1e400})", false, 8787, nullptr, 0 },
        { R"({"pin":"12345"})", false, 8787, nullptr, 0 },
        { R"({"pin":"abcdef"})", false, 8787, "abcdef", 0 },
        { R"({"tokens":"t1"})", false, 8787, nullptr, 0 },
        { R"({"tokens":["t1","","t1"]})", false, 8787, nullptr, 2 },
        { "not json", false, 8787, nullptr, 0 },
        { deepBrackets.toRawUTF8(), false, 8787, nullptr, 0 },
    };
    for (const auto& c : cases)
    {
        const auto remotePtr = loaded (file, c.json);
        const auto& remote = *remotePtr;
        EXPECT_EQ (remote.enabled, c.enabled) << c.json;
        EXPECT_EQ (remote.port, c.port) << c.json;
        // A PIN from the file is kept if it has six characters, digits or not, so "abcdef" stays.
        // A five-character one is replaced by a generated PIN, which can't be predicted and is
        // therefore checked by its form alone.
        if (c.pin != nullptr)
            EXPECT_EQ (remote.pin, c.pin) << c.json;
        else
            EXPECT_TRUE (remote.pin.length() == 6 && remote.pin.containsOnly ("0123456789") && remote.pin[0] != '0') << c.json;
        EXPECT_EQ (remote.tokens.size(), c.tokens) << c.json;
    }
    // Random output can't be compared with a fixed value, so many draws are tested against the
    // range. The assertion stops at the first PIN outside it, and the message shows that PIN.
    for (int i = 0; i < 200; ++i)
    {
        // The integer check covers the length too: a PIN with a leading zero, such as 012345,
        // reads as 12345 and falls below 100000, and a seven-digit one lies above 999999.
        const int pin = WebRemote::makePin().getIntValue();
        ASSERT_TRUE (pin >= 100000 && pin <= 999999) << pin;
    }
}

// Follows one settings file through load, change, save and reload. It starts with one raw token
// and one digest, checks that both load as digests, then compares the saved file character by
// character and looks at its permissions.
TEST (WebRemoteSettings, fileHoldsDigestsOnlyInTheUsersAloneWithCrlfLines)
{
    testkit::TempDataFolder home;
    {
        // This remote has no override, so its default paths are seen. The later part of the test
        // builds the same folder and file name by hand, which makes these names a precondition for
        // it.
        WebRemote remote;
        EXPECT_EQ (remote.settingsFile().getFileName(), "webremote.json");
        EXPECT_EQ (remote.settingsFile().getParentDirectory().getFileName(), "ZantuMixDuvu");
        EXPECT_EQ (remote.layoutFile().getFileName(), "webremote-layout.json");
    }
    const auto file = home.root().getChildFile ("ZantuMixDuvu").getChildFile ("webremote.json");
    // The folder must exist before the helper writes the file into it, since no remote has saved
    // anything here yet.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const auto digest = WebRemote::tokenDigest ("an-old-raw-token-kept-in-the-file");
    // An older file kept the issued tokens themselves.
    const auto remote = loaded (file, R"({"pin":"424242","tokens":["an-old-raw-token-kept-in-the-file",")" + digest + R"("]})");
    // The raw token is turned into its digest on loading, while the entry that is already a digest
    // is left as it stands. Both therefore end up equal, and loading doesn't merge them.
    ASSERT_EQ (remote->tokens, juce::StringArray (digest, digest));
    // The caller still presents the raw token: the check compares digests, so a phone paired under
    // the older file form stays paired after the conversion.
    EXPECT_TRUE (remote->isValidToken ("an-old-raw-token-kept-in-the-file"));
    // Drops one of the two equal digests, so that the expected text below holds a single token
    // line.
    remote->tokens.remove (1);
    remote->port = 9000;
    ASSERT_TRUE (remote->saveSettings());

    // The whole text is compared, which fixes the key order, the two-space indent, the CRLF line
    // ends and the final line break together. A change to any of them in the writer shows up here.
    const auto text = file.loadFileAsString();
    const auto expected = juce::String ("{\r\n  \"enabled\": false,\r\n  \"port\": 9000,\r\n  \"pin\": \"424242\",\r\n  \"tokens\": [\r\n    \"") + digest
                          + "\"\r\n  ]\r\n}\r\n";
    EXPECT_EQ (text, expected);
    EXPECT_FALSE (text.contains ("an-old-raw-token"));
    // Checked on the raw bytes because loadFileAsString strips a UTF-8 byte-order mark, so the
    // text comparison above would pass with one present.
    EXPECT_NE ((uint8_t) bytesOf (file)[0], 0xef); // no byte-order mark
    // The temporary sibling must be gone once the save returns. If one stayed behind, it would be
    // a second copy of the PIN and the digests.
    EXPECT_FALSE (file.getSiblingFile ("webremote.json.tmp").exists());
    // The struct keyword is needed because stat also names the function called below, which would
    // otherwise hide the type. The empty braces set the fields to zero.
    struct stat info
    {
    };
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file-type bits of st_mode and keeps the permission bits. 0600 is read and
    // write for the owner and nothing for group or others, which matters because the PIN stands in
    // the file as plain text.
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    // Reread unchanged, and a token is 40 hex digits of two version-4 UUIDs.
    EXPECT_EQ (loaded (file, text)->tokens, juce::StringArray (digest));
    // Written without dashes, a UUID has 8 + 4 digits before its version digit, so index 12 must
    // be '4'. The two calls must also differ, which a constant or a reseeded generator would fail.
    const auto token = WebRemote::makeToken();
    EXPECT_EQ (token.length(), 40);
    EXPECT_TRUE (token.containsOnly ("0123456789abcdef"));
    EXPECT_EQ (token[12], '4');
    EXPECT_NE (token, WebRemote::makeToken());
    // A pairing code is one whole UUID without dashes. Index 12 holds the version digit and index
    // 16 the variant digit, whose two top bits are fixed at binary 10, leaving 8, 9, a or b.
    const auto code = WebRemote::makePairCode();
    EXPECT_EQ (code.length(), 32);
    EXPECT_TRUE (code.containsOnly ("0123456789abcdef"));
    EXPECT_EQ (code[12], '4');
    EXPECT_TRUE (juce::String ("89ab").containsChar (code[16])) << code;
}

// Each damaged content must leave the remote at its defaults and move the file, byte for byte, to
// a new name in the same folder. The next save then has a free path to write to and can't destroy
// what the user might still recover.
TEST (WebRemoteSettings, aDamagedFileIsKeptAsideAndNeverWrittenOver)
{
    // As text: the framework compares two empty blocks through a null pointer.
    const auto textOf = [] (const juce::MemoryBlock& bytes)
    { return bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()); };
    testkit::TempDataFolder home;
    const auto file = home.root().getChildFile ("ZantuMixDuvu").getChildFile ("webremote.json");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // The result is thrown away on purpose: taking the list also empties it, so set-aside files
    // recorded by earlier loads can't be counted in the checks below.
    takeSetAsideSettings();
    // The PIN's digits alone fill the whole size limit, so the text around them takes the file
    // past it. The JSON is otherwise well formed, so its size is what must make the load refuse
    // it.
    const std::string oversize = "{\"pin\": \"" + std::string ((size_t) WebRemote::maxSettingsBytes, '1') + "\"}";
    // A whole document after a NUL, or before one with more after it, was read up to the NUL.
    const std::string whole = R"({"enabled": true, "port": 9000, "pin": "123456"})";
    // Besides cut-off, wrong-typed and oversized text, some entries hold a whole document that a
    // lenient reader would accept. The strings with a NUL are built with a count or an explicit
    // length, since a plain C string would end there. The last one puts a lone continuation byte,
    // which is not valid UTF-8, inside a key.
    for (const std::string& damaged : { std::string ("{\"enabled\": true, \"port\": 9"), std::string ("[1, 2]"), std::string (""),
                                        std::string (200, '['), oversize, std::string (1, '\0') + whole, whole + std::string ("\0{\"x\"", 5),
                                        whole.substr (0, 20) + "\xb6" + whole.substr (20) })
    {
        file.replaceWithData (damaged.data(), damaged.size());
        if (damaged.empty())
        {
            ASSERT_TRUE (file.create()); // an empty file, which the framework's write would delete
        }
        // A new remote for each content, so the defaults checked below can't be left over from the
        // previous pass.
        WebRemote remote;
        remote.settingsFileOverride = file;
        remote.loadSettings();
        EXPECT_FALSE (remote.enabled);
        EXPECT_EQ (remote.port, WebRemote::defaultPort);
        EXPECT_TRUE (remote.tokens.isEmpty());

        // Taken once per pass and kept in a variable, because taking empties the list. The size is
        // asserted, not just expected, since the lines after it read the first entry.
        const auto aside = takeSetAsideSettings();
        ASSERT_EQ (aside.size(), 1) << damaged.substr (0, 40);
        EXPECT_TRUE (aside[0].getFileName().startsWith ("webremote.json.damaged-")) << aside[0].getFileName();
        EXPECT_EQ (aside[0].getParentDirectory(), file.getParentDirectory());
        EXPECT_EQ (textOf (bytesOf (aside[0])), damaged);
        // The damaged file must have been moved, not copied: a file left at the old path would be
        // overwritten by the save that follows.
        EXPECT_FALSE (file.exists());
        // The next save writes a new file beside the kept one.
        EXPECT_TRUE (remote.saveSettings());
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (textOf (bytesOf (aside[0])), damaged);
        // Removes the kept file, so each pass starts with no set-aside file in the folder.
        aside[0].deleteFile();
    }
    // A missing file and a whole one are read without anything set aside.
    file.deleteFile();
    // The same remote loads twice: first with no file there, then with a small whole one. The
    // second load must take the new value over what the first left, and neither may count as
    // damage.
    WebRemote fresh;
    fresh.settingsFileOverride = file;
    fresh.loadSettings();
    file.replaceWithText (R"({"enabled": true})");
    fresh.loadSettings();
    EXPECT_TRUE (fresh.enabled);
    EXPECT_TRUE (takeSetAsideSettings().isEmpty());
}

// Sends every route with every Host under three Origin settings, 24 x 3 x 5 = 360 requests. The
// token, content type and body are right each time, so a 403 can come from nothing but the Host or
// Origin rule.
TEST (WebRemoteRoutes, everyRouteAnswersOnlyItsOwnHostAndOrigin)
{
    RemoteFixture f;
    const auto token = f.pairToken();
    const auto port = std::to_string (f.remote.port);
    // The accepted names pair one of the server's own addresses or localhost with the server's own
    // port, and letter case is ignored. The Host must match as a whole: a prefix, suffix or
    // trailing dot makes it another name.
    const struct
    {
        const char* name;
        std::string host;
        bool good;
    } hosts[] = {
        { "the shown address", "127.0.0.1:" + port, true },
        { "the other interface", "192.168.0.7:" + port, true },
        { "localhost", "localhost:" + port, true },
        { "IPv6 loopback", "[::1]:" + port, true },
        { "localhost in capitals", "LocalHost:" + port, true },
        { "a foreign name", "evil.example:" + port, false },
        { "another machine", "192.168.0.99:" + port, false },
        { "the right address on another port", "127.0.0.1:1", false },
        { "localhost on another port", "localhost:1", false },
        { "no host", "", false },
        // Look-alikes of the allowed names, as a rebinding page's own name could read.
        { "localhost with a suffix", "localhost.evil.example:" + port, false },
        { "localhost with a suffix and no port", "localhost.evil.example", false },
        { "localhost run into a longer name", "localhostevil.example:" + port, false },
        { "localhost with a prefix", "evil.localhost:" + port, false },
        { "localhost after a prefix", "evillocalhost:" + port, false },
        { "localhost with a trailing dot", "localhost.:" + port, false },
        { "an address with a trailing dot", "127.0.0.1.:" + port, false },
        { "an address with a suffix", "127.0.0.1.evil.example:" + port, false },
        { "an address with a prefix", "1127.0.0.1:" + port, false },
        { "localhost before user info", "localhost:" + port + "@evil.example", false },
        { "an IPv6 literal of another address", "[::2]:" + port, false },
        { "an IPv6 literal of another machine", "[fe80::99]:" + port, false },
        { "an IPv6 literal of an IPv4 address not shown", "[::ffff:192.168.0.99]:" + port, false },
        { "IPv6 loopback without brackets", "::1:" + port, false },
    };
    // The status column is the reply for an accepted Host and Origin. Any other combination must
    // give 403 on each of these routes, the plain page and the socket upgrade included.
    const struct
    {
        const char* name;
        std::string method, target, body;
        int status; // when allowed
    } routes[] = {
        { "page", "GET", "/", "", 200 },
        { "pairing", "POST", "/api/auth", R"({"pin":"424242"})", 200 },
        { "state", "GET", "/api/state", "", 200 },
        { "command", "POST", "/api/cmd", R"({"c":"scene","i":1})", 200 },
        { "socket", "GET", "/ws?t=" + token, "", 101 },
    };
    // Counts the commands that should run. Five accepted Hosts, each with no Origin or a matching
    // one, give ten.
    int allowedCommands = 0;
    for (const auto& h : hosts)
        for (const int originKind : { 0, 1, 2 })
            for (const auto& r : routes)
            {
                // Kind 0 sends no Origin, kind 1 one that matches the Host, and kind 2 a foreign
                // one. With a foreign Host, kind 1 makes the two headers agree with each other, so
                // a server that merely compared them would wrongly let the request through.
                const std::string origin = originKind == 0 ? "" : originKind == 1 ? "http://" + h.host
                                                                                  : "http://evil.example";
                const bool allowed = h.good && originKind != 2;
                std::string request = r.method + " " + r.target + " HTTP/1.1\r\n" + (h.host.empty() ? "" : "Host: " + h.host + "\r\n")
                                      + (origin.empty() ? "" : "Origin: " + origin + "\r\n") + "X-Token: " + token + "\r\n";
                // The type and true length are sent so that an accepted POST reaches its route,
                // and a refused one can't be turned down for a missing type or an incomplete body.
                if (r.method == "POST")
                    request += "Content-Type: application/json\r\nContent-Length: " + std::to_string (r.body.size()) + "\r\n";
                if (r.status == 101)
                    request += "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
                request += "\r\n" + r.body;
                // Each request gets its own connection. An accepted upgrade stays open, so its
                // reply is read only up to the status code. The other replies are read to their
                // end.
                remotetest::RawClient client (f.remote.port);
                ASSERT_TRUE (client.send (request));
                // A refusal closes at once; a session opened by mistake is not waited out.
                const auto reply = remotetest::parseReply (allowed && r.status == 101 ? client.readAtLeast (12, 5000) + "\r\n\r\n"
                                                                                      : client.readAll (allowed ? 10000 : 3000));
                const auto what = std::string (r.name) + " with " + h.name + ", origin \"" + origin + "\"";
                EXPECT_EQ (reply.status, allowed ? r.status : 403) << what;
                if (! allowed)
                {
                    EXPECT_NE (reply.head.find ("Content-Type: text/plain"), std::string::npos) << what;
                }
                // The name is made a std::string because comparing two const char* values would
                // compare their addresses, not their text.
                allowedCommands += allowed && r.name == std::string ("command") ? 1 : 0;
            }
    // Only the allowed commands reached the mixer.
    EXPECT_EQ ((int) f.runCommands().size(), allowedCommands);
}

// Tries repeated Host, Origin, Content-Length and Sec-WebSocket-Key headers, in either order and
// with equal or different values. All must give 400, since two programs reading the same head
// could each pick a different one.
TEST (WebRemoteRoutes, aHeaderThatMustComeOnceIsRefusedWhenRepeated)
{
    // "Host: evil" then the right Host was served: a later header replaced the earlier one. Sent
    // from loopback addresses of their own, with the server's real peer check, as a LAN would.
    RemoteFixture f (RemoteFixture::Peers::real);
    const auto token = f.pairToken();
    const auto host = "127.0.0.1:" + std::to_string (f.remote.port);
    const std::string cmd = R"({"c":"scene","i":1})";
    // Builds a command request with the caller's header lines first. Type, token and length are
    // correct, so just the lines under test decide the outcome.
    const auto post = [&] (const std::string& headers, const std::string& body)
    {
        return "POST /api/cmd HTTP/1.1\r\n" + headers + "Content-Type: application/json\r\nX-Token: " + token + "\r\n" + "Content-Length: "
               + std::to_string (body.size()) + "\r\n\r\n" + body;
    };
    const auto upgrade = [&] (const std::string& extra)
    {
        return "GET /ws?t=" + token + " HTTP/1.1\r\nHost: " + host + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + extra + "\r\n";
    };
    const std::string key = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    // The names of repeated headers are compared without regard to case, as the lower-case host
    // and the upper-case length show. In the row with two lengths the first covers 2 bytes and the
    // second the whole command, so the choice of one would change which body is read.
    const struct
    {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        { "a foreign Host before the right one", post ("Host: evil.example\r\nHost: " + host + "\r\n", cmd), 400 },
        { "the right Host before a foreign one", post ("Host: " + host + "\r\nHost: evil.example\r\n", cmd), 400 },
        { "the right Host twice", post ("Host: " + host + "\r\nhost:" + host + "\r\n", cmd), 400 },
        { "two Origins", post ("Host: " + host + "\r\nOrigin: http://evil.example\r\nOrigin: http://" + host + "\r\n", cmd), 400 },
        { "two lengths", "POST /api/cmd HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: application/json\r\nX-Token: " + token + "\r\nContent-Length: 2\r\nCONTENT-LENGTH: " + std::to_string (cmd.size()) + "\r\n\r\n" + cmd, 400 },
        { "two socket keys", upgrade (key + key), 400 },
        { "two pairing Hosts", "POST /api/auth HTTP/1.1\r\nHost: " + host + "\r\nHost: " + host + "\r\nContent-Type: application/json\r\nContent-Length: 16\r\n\r\n{\"pin\":\"424242\"}", 400 },
        // Other headers may repeat, and one of each is served.
        { "two X-Token lines and two Accepts", post ("Host: " + host + "\r\nAccept: */*\r\nAccept: */*\r\nX-Token: " + token + "\r\n", cmd), 200 },
        { "one of each", post ("Host: " + host + "\r\nOrigin: http://" + host + "\r\n", cmd), 200 },
        { "one socket key", upgrade (key), 101 },
    };
    int k = 0, served = 0;
    for (const auto& c : cases)
    {
        // The counter gives each connection a different loopback source address, so the server
        // sees the requests as coming from separate peers.
        remotetest::RawClient client (f.remote.port, remotetest::loopbackSource (k++).c_str());
        ASSERT_TRUE (client.connected && client.send (c.request)) << c.what;
        // The text "HTTP/1.1 101" is 12 bytes long, enough to show the status. An accepted socket
        // stays open, so waiting for its end would run into the timeout, and the blank line is
        // added by hand to close the head for the parser.
        const auto reply = remotetest::parseReply (c.status == 101 ? client.readAtLeast (12, 5000) + "\r\n\r\n" : client.readAll());
        EXPECT_EQ (reply.status, c.status) << c.what;
        if (c.status == 400)
        {
            EXPECT_EQ (reply.body, "Bad request") << c.what;
        }
        // Counts replies with 200 and leaves out the accepted upgrade, which is no command. Two
        // rows qualify, so exactly two commands must have run.
        served += c.status == 200 ? 1 : 0;
    }
    EXPECT_EQ ((int) f.runCommands().size(), served);
    // The one token is from the pairing at the start. The pairing request with two Hosts carried
    // the right PIN, so a second token here would mean it had been acted on before it was refused.
    EXPECT_EQ (f.tokens().size(), 1);
}

// A browser page can send a form or plain-text POST to another site without asking first, but not
// a JSON one. Requiring JSON therefore keeps foreign pages from pairing, saving a layout or
// running a command.
TEST (WebRemoteRoutes, changingRequestsMustCarryJson)
{
    RemoteFixture f;
    const auto token = f.pairToken();
    const auto tokensBefore = f.tokens().size();
    // Stores a known layout that differs from the "[2]" sent below, so a refused request that
    // still wrote would be noticed.
    f.post ("/api/layout", "[1]", token);
    // Five types over three routes make 15 requests. The first type sends no Content-Type line at
    // all. The last begins with the accepted type, so a check of the beginning alone would wrongly
    // let it pass.
    for (const char* type : { "", "text/plain", "application/x-www-form-urlencoded", "multipart/form-data; boundary=x", "application/jsonp" })
        for (const auto& [path, body] : { std::pair<std::string, std::string> { "/api/auth", R"({"pin":"424242"})" },
                                          { "/api/layout", "[2]" },
                                          { "/api/cmd", R"({"c":"scene","i":1})" } })
        {
            const auto reply = f.exchange ("POST " + path + " HTTP/1.1\r\n" + f.hostLine() + (*type != 0 ? "Content-Type: " + std::string (type) + "\r\n" : "")
                                           + "X-Token: " + token + "\r\nContent-Length: " + std::to_string (body.size()) + "\r\n\r\n" + body);
            EXPECT_EQ (reply.status, 415) << path << " as " << type;
        }
    // The 415 reply by itself doesn't prove that nothing was done, so the three things these
    // routes change are compared with their earlier state: tokens, layout file and commands run.
    EXPECT_EQ (f.tokens().size(), tokensBefore);
    EXPECT_EQ (f.remote.layoutFile().loadFileAsString(), "[1]");
    EXPECT_TRUE (f.runCommands().empty());
    // The type's case and its parameters do not matter.
    EXPECT_EQ (f.exchange ("POST /api/cmd HTTP/1.1\r\n" + f.hostLine() + "Content-Type: Application/JSON; charset=utf-8\r\nX-Token: " + token
                           + "\r\nContent-Length: 2\r\n\r\n{}")
                   .status,
               200);
}

// Checks the head parser directly, without a server. A usable head gives its parts. A head that is
// readable but ambiguous still gives a value, with a fault set in it, so the server can answer
// with a status. A request line without a target gives no value at all.
TEST (WebRemoteRequest, headsAreParsedAsTheServerReadsThem)
{
    const auto r = RemoteRequest::parseHead ("POST /a/b?x=1&t=one&t=t%2Bw+o HTTP/1.1\r\nX-Token: first\r\nx-token:\t second \r\n"
                                             ": nameless\r\nno colon\r\nContent-Length: 12");
    ASSERT_TRUE (r.has_value());
    EXPECT_EQ (r->method, "POST");
    EXPECT_EQ (r->path, "/a/b");
    EXPECT_EQ (r->header ("x-token"), "second");
    // The last t wins over the first. Plus signs must become spaces before the percent escapes are
    // decoded: t%2Bw+o gives "t+w o", while the other order would turn the decoded plus into a
    // space as well.
    EXPECT_EQ (r->queryParameter ("t"), "t+w o");
    EXPECT_EQ (r->contentLength, 12);
    EXPECT_FALSE (r->isRefused());
    // Escapes decode to bytes, which are read as text like any from the network.
    const auto escaped = RemoteRequest::parseHead ("GET /ws?t=a%00b%ff%C3%A9%e2%82&u=%4&v=%zz%2&w=%41+%2b HTTP/1.1");
    ASSERT_TRUE (escaped.has_value());
    // %00 and %ff each become "?", %C3%A9 together form one letter, and the cut sequence %e2%82
    // gives one "?" per byte.
    EXPECT_EQ (escaped->queryParameter ("t"), juce::String::fromUTF8 ("a?b?\xc3\xa9??"));
    // An escape that is cut short or has non-hex digits stays in the text as it was written and
    // doesn't make the head unusable.
    EXPECT_EQ (escaped->queryParameter ("u"), "%4");
    EXPECT_EQ (escaped->queryParameter ("v"), "%zz%2");
    EXPECT_EQ (escaped->queryParameter ("w"), "A +");
    EXPECT_FALSE (RemoteRequest::parseHead ("GET").has_value());
    EXPECT_FALSE (RemoteRequest::parseHead ("").has_value());

    // Heads two readers could frame or read differently (RFC 9112): each has its fault, and no
    // body length is taken from it.
    using Fault = RemoteRequest::HeadFault;
    // Header lines with the fault and body length expected from them. Every faulty head reports
    // length 0, even where a valid Content-Length came first, so nobody can go on to read a body
    // from it. A coding combined with a length has its own fault and is told apart from a coding
    // alone.
    const struct
    {
        const char* what;
        std::string headers;
        Fault fault;
        int length;
    } heads[] = {
        { "no length", "Host: a", Fault::none, 0 },
        { "length 0", "Content-Length: 0", Fault::none, 0 },
        { "the largest length", "Content-Length: 65536", Fault::none, 65536 },
        { "a length with spaces around it", "Content-Length:  7 ", Fault::none, 7 },
        { "a length past the largest", "Content-Length: 65537", Fault::badContentLength, 0 },
        { "a length past any integer", "Content-Length: 99999999999999999999", Fault::badContentLength, 0 },
        { "a negative length", "Content-Length: -1", Fault::badContentLength, 0 },
        { "a signed length", "Content-Length: +2", Fault::badContentLength, 0 },
        { "a list of lengths", "Content-Length: 2, 2", Fault::badContentLength, 0 },
        { "a length of letters", "Content-Length: abc", Fault::badContentLength, 0 },
        { "an empty length", "Content-Length:", Fault::badContentLength, 0 },
        { "a hexadecimal length", "Content-Length: 0x10", Fault::badContentLength, 0 },
        { "a length in digits beyond ASCII", "Content-Length: \xd9\xa2", Fault::badContentLength, 0 },
        { "a length and chunked", "Content-Length: 2\r\nTransfer-Encoding: chunked", Fault::lengthWithTransferEncoding, 0 },
        { "chunked and a length", "Transfer-Encoding: chunked\r\nContent-Length: 2", Fault::lengthWithTransferEncoding, 0 },
        { "a length twice", "Content-Length: 2\r\ncontent-length: 2", Fault::repeatedSingleHeader, 0 },
        { "a space before the colon", "Host : a", Fault::badHeaderName, 0 },
        { "a tab before the colon", "Host\t: a", Fault::badHeaderName, 0 },
        { "a folded line", "X-A: 1\r\n Host: a", Fault::foldedLine, 0 },
        // Another reader joins a folded line to the one before it: "2 0" here, not 2.
        { "a folded line without a colon", "Content-Length: 2\r\n 0", Fault::foldedLine, 0 },
        { "a line folded by a tab", "Content-Length: 2\r\n\t0", Fault::foldedLine, 0 },
        { "a folded line first", " X-A: 1\r\nHost: a", Fault::foldedLine, 0 },
        { "a line without a colon", "Content-Length: 2\r\nno colon\r\n:nameless", Fault::none, 2 },
        { "a name with a byte beyond ASCII", "X\xc3: a", Fault::badHeaderName, 0 },
        { "a NUL in a value", std::string ("X-Token: ab\0cd", 15), Fault::controlByteInValue, 0 },
        { "a NUL in the length", std::string ("Content-Length: 2\0", 19), Fault::controlByteInValue, 0 },
        { "a bare CR in a value", "X-A: a\rb", Fault::controlByteInValue, 0 },
        { "a DEL in a value", "X-A: a\x7f", Fault::controlByteInValue, 0 },
        { "a tab and bytes beyond ASCII in a value", "X-A: a\tb \xc3\xa9", Fault::none, 0 },
        // No transfer coding is implemented: a body framed by one cannot be read.
        { "chunked alone", "Transfer-Encoding: chunked", Fault::transferCoding, 0 },
        { "a list of codings alone", "Transfer-Encoding: gzip, chunked", Fault::transferCoding, 0 },
        { "a header fault before a coding", "Host : a\r\nTransfer-Encoding: chunked", Fault::badHeaderName, 0 },
    };
    for (const auto& c : heads)
    {
        const auto head = RemoteRequest::parseHead ("POST / HTTP/1.1\r\n" + c.headers);
        ASSERT_TRUE (head.has_value()) << c.what;
        // The enum values are cast to int so that a failed check prints a readable number.
        EXPECT_EQ ((int) head->fault, (int) c.fault) << c.what;
        EXPECT_EQ (head->isRefused(), c.fault != Fault::none) << c.what;
        EXPECT_EQ (head->contentLength, c.length) << c.what;
        // Only an unsupported transfer coding answers 501, and all else answers 400. That is the
        // result for a head without a fault too, so isRefused has to be asked first.
        EXPECT_EQ (head->refusalStatus(), c.fault == Fault::transferCoding ? 501 : 400) << c.what;
    }

    // The request line holds visible bytes and spaces: a control byte, a bare CR among them,
    // could end it for one reader and not for another.
    const struct
    {
        const char* what;
        std::string line;
        Fault fault;
    } requestLines[] = {
        { "a plain line", "GET /api/state?t=a%20b HTTP/1.1", Fault::none },
        { "a bare CR", "GET /api/state HTTP/1.1\rX-Token: a", Fault::controlByteInRequestLine },
        { "a bare CR in the target", "GET /a\rb HTTP/1.1", Fault::controlByteInRequestLine },
        { "a NUL in the target", std::string ("GET /a") + '\0' + "b HTTP/1.1", Fault::controlByteInRequestLine },
        { "a tab between the parts", "GET\t/ HTTP/1.1", Fault::controlByteInRequestLine },
        { "a control byte", "GET /\x01 HTTP/1.1", Fault::controlByteInRequestLine },
        { "a DEL", "GET /\x7f HTTP/1.1", Fault::controlByteInRequestLine },
    };
    for (const auto& c : requestLines)
    {
        const auto head = RemoteRequest::parseHead (c.line + "\r\nHost: a");
        // A control byte must not make the parser give up: the head still has a value, with the
        // fault set and its other headers readable, which lets the server reply with a status and
        // not just close.
        ASSERT_TRUE (head.has_value()) << c.what;
        EXPECT_EQ ((int) head->fault, (int) c.fault) << c.what;
        EXPECT_EQ (head->header ("host"), "a") << c.what;
    }

    // NUL and bytes that are not UTF-8 become "?", valid sequences stay.
    EXPECT_EQ (RemoteRequest::textOf (std::string ("a\0b\xff\xc3\xa9\xe2\x82", 8)), juce::String::fromUTF8 ("a?b?\xc3\xa9??"));
}

// Feeds the reader the same bytes in pieces of several sizes, since a TCP stream may be cut
// anywhere. The table then checks the state reached by single appends, from an unfinished head to
// one that is refused.
TEST (WebRemoteRequest, theReaderGathersAHeadAndItsBodyFromAnyCutOfTheBytes)
{
    using State = RemoteRequestReader::State;
    const std::string whole = "POST /api/cmd HTTP/1.1\r\nContent-Length: 5\r\n\r\nhelloEXTRA";
    // One byte at a time puts a cut inside each line end and inside the blank line that closes the
    // head. With 17, the 55 bytes arrive as 17, 17, 17 and 4, and the third piece holds the rest
    // of the head, the whole body and the first extra byte.
    for (const size_t step : { (size_t) 1, (size_t) 2, (size_t) 3, (size_t) 17, whole.size() })
    {
        RemoteRequestReader reader;
        for (size_t at = 0; at < whole.size(); at += step)
            reader.append (whole.data() + at, std::min (step, whole.size() - at));
        ASSERT_EQ (reader.state(), State::complete) << step;
        EXPECT_EQ (reader.request()->path, "/api/cmd");
        EXPECT_EQ (reader.request()->body, "hello") << "bytes after the body are not the body's";
    }

    // A null body means that request() must be empty. While a body is still coming, the request is
    // already there with the part received so far, so callers must look at the state before using
    // it.
    const struct
    {
        const char* what;
        std::string bytes;
        State state;
        const char* body;
    } cases[] = {
        { "a head still coming", "GET / HTTP/1.1\r\nHost: a\r\n\r", State::readingHead, nullptr },
        { "a body still coming", "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", State::readingBody, "abc" },
        { "no body", "GET / HTTP/1.1\r\n\r\n", State::complete, "" },
        { "a request line of one word", "GET\r\n\r\n", State::refused, nullptr },
        // Complete at its head, for the server to refuse: which length frames the body is not asked.
        { "a head with two lengths", "POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 10\r\n\r\nab", State::complete, "" },
        { "a head over the cap", "GET / HTTP/1.1\r\nX: " + std::string (RemoteRequestReader::maxHeadBytes, 'a'), State::refused, nullptr },
    };
    for (const auto& c : cases)
    {
        RemoteRequestReader reader;
        EXPECT_EQ (reader.append (c.bytes.data(), c.bytes.size()), c.state) << c.what;
        EXPECT_EQ (reader.request().has_value(), c.body != nullptr) << c.what;
        if (c.body != nullptr)
        {
            EXPECT_EQ (reader.request()->body, c.body) << c.what;
        }
    }
}

// Goes through the route table with and without a token. The pages and the icon are open, and
// everything else asks for the token first, so a caller without one gets 401 for unknown paths too
// and can't find out which ones exist.
TEST (WebRemoteRoutes, pageTokensAndPathsFollowTheRouteTable)
{
    RemoteFixture f;
    const auto token = f.pairToken();
    ASSERT_EQ (token.size(), 40u);

    // Paths and methods match exactly, case included, and only the query is cut off first. Paths
    // with dots, escapes or doubled slashes are not resolved to a file: with a token they are
    // simply unknown names and give 404.
    const struct
    {
        const char* method;
        const char* target;
        bool withToken;
        int status;
        const char* body; // a part of the body
    } cases[] = {
        { "GET", "/", false, 200, "ZANTU MIX REMOTE" },
        { "GET", "/mirror", false, 200, "Open the Controller" },
        { "GET", "/favicon.ico", false, 204, "" },
        { "GET", "/index.html?x", false, 200, "ZANTU MIX REMOTE" },
        { "GET", "/Index.html", false, 401, R"({"error": "PIN needed"})" },
        { "GET", "/api/state", false, 401, R"({"error": "PIN needed"})" },
        { "GET", "/api/state", true, 200, R"({"ch": [], "scenes": [], "scene": -1})" },
        { "GET", "/api/targets", true, 200, R"({"groups": []})" },
        { "GET", "/api/layout", true, 200, R"({"buttons": []})" },
        { "GET", "/nothing", true, 404, "Not found" },
        { "DELETE", "/", false, 401, "PIN needed" },
        { "DELETE", "/", true, 404, "Not found" },
        { "get", "/", false, 401, "PIN needed" },
        { "GET", "/../webremote.json", false, 401, "PIN needed" },
        { "GET", "/../webremote.json", true, 404, "Not found" },
        { "GET", "/%2e%2e/webremote.json", true, 404, "Not found" },
        { "GET", "//etc/passwd", true, 404, "Not found" },
        { "GET", "/api/layout/../../webremote.json", true, 404, "Not found" },
    };
    for (const auto& c : cases)
    {
        const auto reply = f.exchange (std::string (c.method) + " " + c.target + " HTTP/1.1\r\n" + f.hostLine()
                                       + (c.withToken ? "X-Token: " + token + "\r\n" : "") + "\r\n");
        EXPECT_EQ (reply.status, c.status) << c.method << " " << c.target;
        EXPECT_NE (reply.body.find (c.body), std::string::npos) << c.method << " " << c.target << ": " << reply.body;
        EXPECT_NE (reply.head.find ("Cache-Control: no-store"), std::string::npos);
        EXPECT_EQ (reply.body.find ("424242"), std::string::npos) << c.target; // the settings file is never served
    }
    EXPECT_NE (f.get ("/").head.find ("Content-Type: text/html; charset=utf-8"), std::string::npos);

    // Until something is published, the routes answer with the fallback texts in the table above.
    // Publishing replaces the text, and the next request gets it unchanged.
    f.remote.publishState (R"({"ch": [1]})");
    f.remote.publishControlList (R"({"groups": [2]})");
    EXPECT_EQ (f.get ("/api/state", token).body, R"({"ch": [1]})");
    // A state request leaves its time here, which shows that a page has been polling. Zero means
    // that none has.
    EXPECT_NE (f.remote.lastStatePollMs.load(), 0u);
    EXPECT_EQ (f.get ("/api/targets", token).body, R"({"groups": [2]})");
    // A token that is one character short must fail, so a matching beginning is not enough.
    EXPECT_EQ (f.get ("/api/state", token.substr (0, 39)).status, 401);
}

// Layouts and commands are parsed and checked before anything is stored or queued. Each refused
// body must leave the earlier layout or command list as it was.
TEST (WebRemoteRoutes, layoutAndCommandsAreCheckedBeforeTheyAreTaken)
{
    RemoteFixture f;
    const auto token = f.pairToken();

    auto reply = f.post ("/api/layout", R"([1,2])", token);
    EXPECT_EQ (reply.status, 200);
    EXPECT_EQ (reply.body, R"({"ok": true})");
    // The file holds the layout written out again from its parsed form, hence the space after the
    // comma that the request didn't have.
    EXPECT_EQ (f.remote.layoutFile().loadFileAsString(), "[1, 2]");
    EXPECT_EQ (f.get ("/api/layout", token).body, "[1, 2]");

    // This is valid JSON and, at 60001 bytes, still under the 65536 that a head may announce. The
    // refusal therefore has to come from the layout route's own size check.
    const auto longLayout = "[\"" + std::string (59997, 'a') + "\"]"; // 60001 characters
    // The first body is valid JSON but a bare number, neither an array nor an object, so parsing
    // successfully is not enough.
    for (const auto& body : { std::string ("5"), std::string ("not json"), longLayout })
    {
        reply = f.post ("/api/layout", body, token);
        EXPECT_EQ (reply.status, 400) << body.size();
        EXPECT_EQ (reply.body, R"({"error": "Bad layout"})");
    }
    EXPECT_EQ (f.remote.layoutFile().loadFileAsString(), "[1, 2]");
    EXPECT_EQ (f.post ("/api/layout", "[1]").status, 401);

    // What the page reads is JSON a browser takes: the framework writes BEL as "\a", which JSON
    // has not, and a page refused the whole layout (or state) for it.
    reply = f.post ("/api/layout", R"({"l":"a\u0007b\\a","k\u0007":["\\\u0007"]})", token);
    EXPECT_EQ (reply.status, 200);
    EXPECT_EQ (f.get ("/api/layout", token).body, R"({"l": "a\u0007b\\a", "k\u0007": ["\\\u0007"]})");

    // Bodies are checked on their bytes: a NUL or a byte that is no UTF-8 anywhere refuses them.
    for (const auto& body : { std::string ("5"), std::string ("\"scene\""), std::string ("{"), std::string(),
                              std::string ("{\"c\":\"scene\",\"i\":2}\0", 20), std::string ("{\"c\":\"scene\",\"i\":2,\"n\":\"\xb6\"}") })
    {
        reply = f.post ("/api/cmd", body, token);
        EXPECT_EQ (reply.status, 400) << body;
        EXPECT_EQ (reply.body, R"({"error": "Bad command"})");
    }
    EXPECT_EQ (f.post ("/api/cmd", R"({"c":"scene","i":2})", token).body, R"({"ok": true})");
    // The server doesn't judge command names: any object is accepted and passed on, so an unknown
    // word still gets 200.
    EXPECT_EQ (f.post ("/api/cmd", R"({"c":"nonsense-word","zz":[1]})", token).status, 200);
    // Commands arrive in the order they were posted, and as JSON written out again, with a space
    // after each colon and comma.
    EXPECT_EQ (f.runCommands(), (std::vector<juce::String> { R"({"c": "scene", "i": 2})", R"({"c": "nonsense-word", "zz": [1]})" }));

    // A command posted before the remote goes runs no handler afterwards.
    f.post ("/api/cmd", R"({"c":"late"})", token);
    // The flag is cleared between the post and the next run of the queue. The waiting command must
    // see it and do nothing, so the total stays at two.
    f.remote.alive->store (false);
    EXPECT_EQ (f.runCommands().size(), 2u);
}

TEST (WebRemoteRoutes, onlyLocalNetworkPeersAreServed)
{
    RemoteFixture f;
    // The private 172 range runs from 172.16 to 172.31, so the rows just outside it, 172.15 and
    // 172.32, are refused. An address with five parts or with a letter in place of a digit must be
    // refused as well, not read as far as it makes sense.
    const struct
    {
        const char* peer;
        bool served;
    } cases[] = { { "192.168.1.20", true }, { "172.31.255.1", true }, { "10.0.0.7", true }, { "127.0.0.1", true }, { "169.254.3.3", true }, { "8.8.8.8", false }, { "100.64.0.1", false }, { "172.32.0.1", false }, { "172.15.0.1", false }, { "192.169.0.1", false }, { "10.0.0.7.1", false }, { "1o.0.0.1", false } };
    for (const auto& c : cases)
    {
        // Sets the peer address that the server is to see, since a test on one machine can't
        // connect from these addresses.
        f.setPeer (c.peer);
        const auto reply = f.get ("/");
        EXPECT_EQ (reply.status, c.served ? 200 : 403) << c.peer;
        if (! c.served)
        {
            EXPECT_EQ (reply.body, "Forbidden") << c.peer;
        }
    }
    // For IPv6, loopback, link-local (fe80) and unique local (fd) addresses count as local, and a
    // global one does not.
    EXPECT_TRUE (WebRemote::isUsableLanAddress ("::1"));
    EXPECT_TRUE (WebRemote::isUsableLanAddress ("fe80::1"));
    EXPECT_TRUE (WebRemote::isUsableLanAddress ("fd12::3"));
    EXPECT_FALSE (WebRemote::isUsableLanAddress ("2001:db8::1"));
}

// Drives pairing with a clock the test sets, so the lock-out and the code's expiry are checked to
// the millisecond without waiting.
TEST (WebRemotePairing, pinAndCodesPairWithALockOutAfterFiveWrong)
{
    RemoteFixture f;
    auto pairWith = [&f] (const std::string& body)
    { return f.post ("/api/auth", body); };

    // Spaces around the PIN are trimmed and a JSON number is taken like a string. Each success
    // issues a token of its own, which makes two.
    EXPECT_EQ (pairWith (R"({"pin":"  424242 "})").status, 200);
    EXPECT_EQ (pairWith (R"({"pin":424242})").status, 200);
    EXPECT_EQ (f.tokens().size(), 2);

    for (int i = 0; i < 5; ++i)
    {
        const auto reply = pairWith (R"({"pin":"000000"})");
        EXPECT_EQ (reply.status, 403);
        EXPECT_EQ (reply.body, R"({"error": "Wrong PIN"})");
        f.now += 1000;
    }
    // The clock moves on by 1000 after each try, the fifth included, so that try happened 1000 ms
    // before the present value.
    const auto lockedAt = f.now.load() - 1000; // the fifth wrong one
    const auto locked = pairWith (R"({"pin":"424242"})");
    EXPECT_EQ (locked.status, 403);
    EXPECT_EQ (locked.body, R"({"error": "Too many tries. Wait a minute."})");
    f.setPeer ("192.168.1.20"); // another phone is not locked out
    EXPECT_EQ (pairWith (R"({"pin":"424242"})").status, 200);
    f.setPeer ("127.0.0.1");
    // The lock lasts 60000 ms from the fifth wrong try: at 59999 the right PIN still fails, and at
    // 60000 it works. The two tries made while locked don't extend it.
    f.now = lockedAt + 59999;
    EXPECT_EQ (pairWith (R"({"pin":"424242"})").status, 403);
    f.now = lockedAt + 60000;
    EXPECT_EQ (pairWith (R"({"pin":"424242"})").status, 200);

    // A one-time code works once, and not once it has expired; a wrong code fails even with the
    // right PIN.
    {
        // The server's threads read the code and its expiry as a pair, so both are set under the
        // lock.
        const juce::ScopedLock sl (f.remote.lock);
        f.remote.pairCode = "k3y9";
        f.remote.pairCodeExpiry = f.now.load() + 120000;
    }
    // The wrong code is refused although the PIN beside it is right. It also doesn't use up the
    // real code, which the next line still pairs with.
    EXPECT_EQ (pairWith (R"({"code":"wrong","pin":"424242"})").status, 403);
    EXPECT_EQ (pairWith (R"({"code":"k3y9"})").status, 200);
    EXPECT_EQ (pairWith (R"({"code":"k3y9"})").body, R"({"error": "Wrong PIN"})");
    {
        const juce::ScopedLock sl (f.remote.lock);
        f.remote.pairCode = "k3y9";
        f.remote.pairCodeExpiry = f.now.load() + 120000;
    }
    // Moves the clock exactly to the expiry time. The code must already be refused at that moment,
    // so it is valid only while the clock is below the expiry.
    f.now += 120000;
    EXPECT_EQ (pairWith (R"({"code":"k3y9"})").body, R"({"error": "Wrong PIN"})");
}

TEST (WebRemotePairing, tokensAreKeptAsDigestsAndTheOldestGoesAfter32)
{
    RemoteFixture f;
    const auto first = f.pairToken();
    EXPECT_EQ (f.get ("/api/state", first).status, 200);
    // Two x-token lines: the second counts.
    EXPECT_EQ (f.exchange ("GET /api/state HTTP/1.1\r\n" + f.hostLine() + "X-Token: " + first + "\r\nX-Token: nope-nope-nope-nope\r\n\r\n").status, 401);
    EXPECT_EQ (f.exchange ("GET /api/state HTTP/1.1\r\n" + f.hostLine() + "X-Token: nope-nope-nope-nope\r\nX-Token: " + first + "\r\n\r\n").status, 200);
    // The stored digest is no token.
    EXPECT_EQ (f.get ("/api/state", WebRemote::tokenDigest (first).toStdString()).status, 401);

    // A short token is refused even when its digest is stored.
    {
        const juce::ScopedLock sl (f.remote.lock);
        // With its digest in the list, this 15-character token would pass the comparison, so the
        // refusal must come from the length check.
        f.remote.tokens.add (WebRemote::tokenDigest ("fifteen-chars-x"));
    }
    EXPECT_EQ (f.get ("/api/state", "fifteen-chars-x").status, 401);
    {
        const juce::ScopedLock sl (f.remote.lock);
        // Takes the planted digest out again, because the counting below relies on the first
        // phone's token being the sole entry.
        f.remote.tokens.removeString (WebRemote::tokenDigest ("fifteen-chars-x"));
    }

    std::string last;
    // With the first phone's token, 31 more make 32, the most that are kept, and the first one
    // still works at that point.
    for (int i = 0; i < 31; ++i)
        last = f.pairToken();
    EXPECT_EQ (f.tokens().size(), 32);
    EXPECT_EQ (f.get ("/api/state", first).status, 200);
    last = f.pairToken(); // the 33rd entry drops the first phone
    EXPECT_EQ (f.get ("/api/state", first).status, 401);
    EXPECT_EQ (f.get ("/api/state", last).status, 200);

    const auto saved = f.remote.settingsFile().loadFileAsString();
    // The newest token must be in the saved file as its digest and not as itself, so reading the
    // file doesn't give a usable token.
    EXPECT_FALSE (saved.contains (juce::String (last)));
    EXPECT_TRUE (saved.contains (WebRemote::tokenDigest (last)));
}

TEST (WebRemoteBadInput, malformedSlowAndHostileRequestsChangeNothing)
{
    RemoteFixture f;
    const auto token = f.pairToken();
    f.post ("/api/layout", "[1,2]", token);
    // Snapshots of both files and the token list, compared again at the end. The files are taken
    // as bytes, so even a rewrite with other spacing would show.
    const auto settingsBefore = bytesOf (f.remote.settingsFile());
    const auto layoutBefore = bytesOf (f.remote.layoutFile());
    const auto tokensBefore = f.tokens();

    // Closed without a reply.
    EXPECT_EQ (f.exchange ("GET / HTTP/1.1\r\nX-Big: " + std::string (70000, 'a') + "\r\n\r\n").status, 0);
    // Status 0 stands for a connection that closed with no reply. These heads don't hold a request
    // line that can be parsed, so there is no request to answer.
    EXPECT_EQ (f.exchange ("GET\r\n\r\n").status, 0);
    EXPECT_EQ (f.exchange ("\r\n\r\n").status, 0);

    // Answered as a route would.
    std::string manyLines = "GET /api/state HTTP/1.1\r\n" + f.hostLine();
    // The lines add 50000 bytes, which stays within the head limit that the 70000-byte header
    // above exceeds. A long list of repeated ordinary headers must therefore be parsed and get the
    // usual 401 for a missing token.
    for (int i = 0; i < 10000; ++i)
        manyLines += "a:1\r\n";
    EXPECT_EQ (f.exchange (manyLines + "\r\n").status, 401);
    // The literal is split after \xfe on purpose: a hex escape takes in every hex digit that
    // follows, so the letters a to f of the next part would otherwise become part of it.
    std::string badBytes = "GET /api/state HTTP/1.1\r\n" + f.hostLine() + "X-Token: \xff\xfe"
                                                                          "abcdefghijklmnop\r\nX-Other: \xe2\x82\r\n\r\n";
    EXPECT_EQ (f.exchange (badBytes).status, 401);

    // A body shorter than its length is an incomplete request: refused once the body's deadline
    // passed, never run with what came.
    const auto start = juce::Time::getMillisecondCounter();
    // The 9 bytes sent are a complete JSON object, so nothing but the announced length of 100
    // shows that the request is unfinished.
    const auto shortBody = f.exchange ("POST /api/cmd HTTP/1.1\r\n" + f.hostLine() + "Content-Type: application/json\r\nX-Token: " + token + "\r\nContent-Length: 100\r\n\r\n{\"c\":\"x\"}");
    // The 100 ms taken off allow for the two clocks not lining up exactly. The unsigned
    // subtraction stays right even if the millisecond counter wraps.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, (juce::uint32) WebRemote::bodyDeadlineMs - 100);
    EXPECT_EQ (shortBody.status, 400);
    EXPECT_TRUE (f.runCommands().empty());

    EXPECT_EQ (bytesOf (f.remote.settingsFile()), settingsBefore);
    EXPECT_EQ (bytesOf (f.remote.layoutFile()), layoutBefore);
    EXPECT_EQ (f.tokens(), tokensBefore);
}

TEST (WebRemoteBadInput, aHeadThatLiesAboutItsBodyIsRefusedAtOnce)
{
    // Pins the refusal at the end of the head: a length capped to the largest, a list, a negative
    // one, a length beside chunked or a second, larger length each waited out the body's
    // deadline and then ran what came; chunked alone ran an empty body. The client keeps its side open, so any wait for a body
    // lasts the whole deadline. Sent from loopback addresses of their own, as a LAN would.
    RemoteFixture f (RemoteFixture::Peers::real);
    const auto token = f.pairToken();
    // Every request built here has the 2-byte body {}, so the framing lines passed in decide
    // whether that is the whole body, too little or unclear.
    const auto post = [&] (const std::string& headers)
    { return "POST /api/cmd HTTP/1.1\r\n" + f.hostLine() + "Content-Type: application/json\r\nX-Token: " + token + "\r\n" + headers + "\r\n\r\n{}"; };
    // Several faulty rows announce 100 bytes but send 2, so a server that went on to read the body
    // would have to wait. The row with a space after Host has no usable Host header and still
    // expects 400, which puts the framing check before the Host check.
    const struct
    {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        { "a length past any integer", post ("Content-Length: 99999999999999999999"), 400 },
        { "a length past the largest body", post ("Content-Length: 65537"), 400 },
        { "a negative length", post ("Content-Length: -1"), 400 },
        { "a list of lengths", post ("Content-Length: 2, 2"), 400 },
        { "a length and chunked", post ("Content-Length: 2\r\nTransfer-Encoding: chunked"), 400 },
        { "a length, then a larger one", post ("Content-Length: 2\r\nContent-Length: 100"), 400 },
        { "white space before a colon", "POST /api/cmd HTTP/1.1\r\nHost : 127.0.0.1:" + std::to_string (f.remote.port) + "\r\nContent-Type: application/json\r\nX-Token: " + token + "\r\nContent-Length: 100\r\n\r\n{}", 400 },
        { "a NUL in a value", post (std::string ("Content-Length: 100\r\nX-Token: ") + token + std::string (1, '\0')), 400 },
        { "a control byte in a value", post ("Content-Length: 100\r\nX-A: \x01"), 400 },
        { "a bare CR in the request line", "POST /api/cmd HTTP/1.1\rX-A: 1\r\n" + f.hostLine() + "Content-Type: application/json\r\nX-Token: " + token + "\r\nContent-Length: 100\r\n\r\n{}", 400 },
        { "a control byte in the request line", "POST /api/cmd\x01 HTTP/1.1\r\n" + f.hostLine() + "Content-Type: application/json\r\nX-Token: " + token + "\r\nContent-Length: 100\r\n\r\n{}", 400 },
        { "a folded line without a colon", post ("Content-Length: 2\r\n 0"), 400 },
        { "a line folded by a tab", post ("Content-Length: 2\r\n\t0"), 400 },
        { "chunked without a length", post ("Transfer-Encoding: chunked"), 501 },
        { "the same request with its true length", post ("Content-Length: 2"), 200 },
        { "a line without a colon, skipped", post ("Content-Length: 2\r\nno colon here"), 200 },
    };
    int k = 0;
    for (const auto& c : cases)
    {
        remotetest::RawClient client (f.remote.port, remotetest::loopbackSource (k++).c_str());
        const auto start = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (client.connected && client.send (c.request)) << c.what;
        // The client waits longer than the server's body deadline, so a server that did wait would
        // still deliver its reply and be caught by the time measured, not by a missing answer.
        const auto reply = remotetest::parseReply (client.readAll (WebRemote::bodyDeadlineMs + 2000));
        const auto tookMs = juce::Time::getMillisecondCounter() - start;
        EXPECT_EQ (reply.status, c.status) << c.what;
        // Well short of the body's deadline however loaded the machine: no body was awaited.
        EXPECT_LT (tookMs, (juce::uint32) WebRemote::bodyDeadlineMs - 1500) << c.what;
        if (c.status != 200)
        {
            EXPECT_EQ (reply.body, c.status == 501 ? "Not implemented" : "Bad request") << c.what;
        }
    }
    // Only the two rows with status 200 may have run a command. The count also shows that no
    // refused request was queued behind its error reply.
    EXPECT_EQ (f.runCommands().size(), 2u);
}

TEST (WebRemoteBadInput, aHeadIsServedOverOneAndAHalfSecondsAndDroppedAfterTwo)
{
    RemoteFixture f;
    const std::string head = "GET / HTTP/1.1\r\n" + f.hostLine() + "\r\n";
    // One total time lies below the head deadline and one above it. The deadline covers the head
    // as a whole: the pauses are each far shorter than it, so a limit per read would let the slow
    // head through.
    for (const int spreadMs : { 1500, 2300 })
    {
        remotetest::RawClient client (f.remote.port);
        const int pieces = 4;
        // The result of send is not checked, since in the slow pass the server may already have
        // closed the connection when the last piece goes out.
        for (int i = 0; i < pieces; ++i)
        {
            client.send (head.substr ((size_t) i * head.size() / pieces, head.size() / pieces + (i == pieces - 1 ? head.size() % pieces : 0)));
            // Four pieces have three pauses between them: 3 x 500 = 1500 ms in the first pass and
            // 3 x 766 = 2298 ms in the second. No pause follows the last piece.
            if (i < pieces - 1)
                juce::Thread::sleep (spreadMs / (pieces - 1));
        }
        const auto reply = remotetest::parseReply (client.readAll());
        EXPECT_EQ (reply.status, spreadMs < WebRemote::headDeadlineMs ? 200 : 0) << spreadMs;
    }
}

TEST (WebRemoteServer, brokenPipesAreIgnoredAndAPortInUseLeavesItStopped)
{
    // Writing to a socket whose other end has closed raises SIGPIPE, which by default ends the
    // whole process. With the signal ignored, the write just returns an error. The setting applies
    // to the process, not to one remote.
    WebRemote::ignoreBrokenPipes();
    // As with stat, the struct keyword tells the type from the function of the same name. Passing
    // a null new action below reads the current handler without changing it.
    struct sigaction current
    {
    };
    ::sigaction (SIGPIPE, nullptr, &current);
    EXPECT_EQ (current.sa_handler, SIG_IGN);

    RemoteFixture f;
    // The second remote asks for a port on which the first is already listening. Its start must
    // report failure and leave it not running, so the caller can tell the user and try again.
    WebRemote second;
    second.bindAddress = "127.0.0.1";
    second.port = f.remote.port;
    EXPECT_FALSE (second.start());
    EXPECT_FALSE (second.isRunning());
    // Stopping must release the port and leave the object reusable: the same remote starts again
    // and serves the page.
    f.remote.stop();
    EXPECT_FALSE (f.remote.isRunning());
    EXPECT_TRUE (f.remote.start());
    EXPECT_EQ (f.get ("/").status, 200);
}
