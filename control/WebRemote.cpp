#include "control/WebRemote.h"

#include "common/base/DataFolders.h"
#include "control/RemoteConnection.h"
#include "control/RemotePage.h"
#include "control/RemoteRequest.h"
#include "control/RemoteRequestReader.h"
#include "control/WebRemotePairing.h"
#include "platform/TextFiles.h"
#include "platform/ThreadStop.h"
#include "ui/look/text/JsonText.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <string_view>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int readChunkBytes = 2048;
constexpr int readWaitMs = 300;
constexpr int acceptWaitMs = 50;
constexpr int sendTimeoutMs = 2000;
constexpr int descriptorBackOffMs = 100;
constexpr int waitingPollMs = 5;
/** The answer to a pairing or a layout that cannot be kept: the settings folder takes no file. */
constexpr const char* cannotSave = "Settings cannot be saved";

/** True when a whole request head waits in the socket unread (its job has not run yet). */
bool headWaiting (int fd)
{
    char peek[4096];
    const auto got = ::recv (fd, peek, sizeof (peek), MSG_PEEK | MSG_DONTWAIT);
    return got > 0 && std::string_view (peek, (size_t) got).find ("\r\n\r\n") != std::string_view::npos;
}

/** The system's random source; false when it fails for a reason other than an interruption. */
bool fillRandom (void* dest, size_t size)
{
    auto* bytes = static_cast<uint8_t*> (dest);
    size_t done = 0;
    while (done < size)
    {
        const auto got = ::getrandom (bytes + done, size - done, 0);
        if (got > 0)
            done += (size_t) got;
        else if (got == 0 || errno != EINTR)
            return false;
    }
    return true;
}

juce::String hexOf (const uint8_t* bytes, size_t size)
{
    return juce::String::toHexString (bytes, (int) size, 0).toLowerCase();
}

bool isDigest (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdef");
}

/** Compares without an early exit, so the time taken tells nothing of where two texts differ. */
bool sameInConstantTime (const juce::String& a, const juce::String& b)
{
    const auto* x = a.toRawUTF8();
    const auto* y = b.toRawUTF8();
    const auto nx = a.getNumBytesAsUTF8(), ny = b.getNumBytesAsUTF8();
    unsigned difference = nx == ny ? 0u : 1u;
    const auto n = juce::jmax (nx, ny);
    for (size_t i = 0; i < n; ++i)
        difference |= (unsigned) (uint8_t) (i < nx ? x[i] : 0) ^ (unsigned) (uint8_t) (i < ny ? y[i] : 0);
    return difference == 0;
}

juce::String statusText (int code)
{
    switch (code)
    {
        case 101:
            return "Switching Protocols";
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 204:
            return "No Content";
        case 415:
            return "Unsupported Media Type";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
    }
}

juce::var errorBody (const char* text)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("error", text);
    return juce::var (o);
}

juce::var okBody()
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("ok", true);
    return juce::var (o);
}

bool isObjectOrArray (const juce::var& v)
{
    return v.isObject() || v.isArray();
}

/** Host and port of an Origin ("scheme://host[:port]") or a Host header ("host[:port]"), the
    port filled in from the scheme when missing, lower-cased. */
juce::String hostAndPort (juce::String text, bool isOrigin)
{
    juce::String defaultPort = "80";
    if (isOrigin)
    {
        const int schemeEnd = text.indexOf ("://");
        if (schemeEnd < 0)
            return {};
        if (! text.substring (0, schemeEnd).equalsIgnoreCase ("http"))
            return {};
        text = text.substring (schemeEnd + 3);
    }
    text = text.upToFirstOccurrenceOf ("/", false, false).trim().toLowerCase();
    if (text.isEmpty())
        return {};
    const int bracket = text.lastIndexOfChar (']');
    const int colon = text.lastIndexOfChar (':');
    if (colon > bracket)
        return text;
    return text + ":" + defaultPort;
}

/** The media type of a Content-Type header, without its parameters, lower-cased. */
juce::String mediaType (const juce::String& contentType)
{
    return contentType.upToFirstOccurrenceOf (";", false, false).trim().toLowerCase();
}

/** The temporary file the writer below makes beside a file: a whole one is left only by a
    process killed after it was written and before it was renamed. */
juce::File temporaryOf (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".tmp");
}

/** Writes the text to a temporary file created for the user alone, syncs it to the disk and
    renames it over file in one step: file is at every moment the old text or the new one. */
bool writePrivately (const juce::File& file, const juce::String& text)
{
    if (! file.getParentDirectory().createDirectory())
        return false;
    const auto temp = temporaryOf (file);
    const auto tempPath = temp.getFullPathName();
    // What a write killed before its rename left behind.
    ::unlink (tempPath.toRawUTF8());
    const int fd = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const auto* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    size_t done = 0;
    bool ok = ::fchmod (fd, 0600) == 0;
    while (ok && done < size)
    {
        const auto n = ::write (fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? (size_t) n : 0;
    }
    ok = ok && ::fsync (fd) == 0;
    ok = ::close (fd) == 0 && ok;
    ok = ok && platform::renameOver (temp, file);
    if (! ok)
        ::unlink (tempPath.toRawUTF8());
    return ok;
}

/** At start: a file that is missing while its temporary is whole (a writer killed between
    the old framework move's delete and its rename, or before a first file's rename) gets the
    temporary in its place, rather than the defaults. A temporary that does not read whole is
    left for the next write to replace. */
void restoreFromTemporary (const juce::File& file, bool objectOnly)
{
    const auto temp = temporaryOf (file);
    if (file.exists() || file.isSymbolicLink() || temp.isSymbolicLink() || ! temp.existsAsFile())
        return;
    const auto text = JsonText::readCapped (temp, (size_t) WebRemote::maxSettingsBytes);
    const auto json = JsonText::parseShallow (text.value_or (juce::String()));
    const bool whole = objectOnly ? json.getDynamicObject() != nullptr && ! json.isArray() : isObjectOrArray (json);
    if (text && whole && platform::renameOver (temp, file))
        juce::Logger::writeToLog ("web remote: " + file.getFileName() + " was missing; put back from its whole temporary file");
}
} // namespace

//==================================================================================================
class WebRemote::ConnectionJob : public juce::ThreadPoolJob
{
public:
    ConnectionJob (WebRemote& o, int fd, const juce::String& peer) : juce::ThreadPoolJob ("Web Remote connection"), owner (o), connection (fd, peer) {}

    // The entry goes before the socket closes, so that the accept thread never shuts down a
    // descriptor number that has been given to something else.
    ~ConnectionJob() override { owner.connectionEnded (connection.handle()); }

    JobStatus runJob() override
    {
        owner.handleRequest (connection);
        return jobHasFinished;
    }

private:
    WebRemote& owner;
    RemoteConnection connection;
};

//==================================================================================================
WebRemote::WebRemote() : juce::Thread ("Zantu Mix Web Remote")
{
    runOnMessageThread = [] (std::function<void()> fn)
    {
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync (std::move (fn));
    };
}

WebRemote::~WebRemote()
{
    alive->store (false);
    stop (StopReason::quitting);
    // A request may outlast stop's wait (a trickled head, a wrong PIN's delay) and a session ends
    // only at its next pass: every job returns before any member it uses goes.
    if (pool != nullptr)
        pool->removeAllJobs (true, -1);
}

juce::File WebRemote::settingsFile() const
{
    if (settingsFileOverride != juce::File())
        return settingsFileOverride;
    return makeDataFolders().settingsFile.getSiblingFile ("webremote.json");
}

juce::File WebRemote::layoutFile() const
{
    return settingsFile().getSiblingFile ("webremote-layout.json");
}

void WebRemote::loadSettings()
{
    const auto file = settingsFile();
    restoreFromTemporary (file, true);
    restoreFromTemporary (layoutFile(), false);
    // Read within its cap and refused when it nests too deeply for the parser's recursion.
    const bool exists = file.exists() || file.isSymbolicLink();
    const auto text = exists ? JsonText::readCapped (file, (size_t) maxSettingsBytes) : std::optional<juce::String>();
    auto json = JsonText::parseShallow (text.value_or (juce::String()));
    bool keep = false;
    if (exists && json.getDynamicObject() == nullptr)
    {
        // Kept for the user rather than replaced by the defaults at the next pairing; when it
        // cannot be moved it is left as it is and never written over.
        keep = ! setAsideDamaged (file);
        json = juce::var();
    }

    const juce::ScopedLock sl (lock);
    keepFileAsItIs = keep;
    enabled = (bool) json["enabled"];
    const auto portValue = json["port"];
    const double p = portValue.isVoid() ? (double) defaultPort : (double) portValue;
    port = std::isfinite (p) ? (int) juce::jlimit ((double) lowestPort, (double) highestPort, p) : defaultPort;
    pin = json["pin"].toString();
    if (pin.length() != 6)
        pin = makePin();
    tokens.clear();
    if (auto* list = json["tokens"].getArray())
        for (auto& t : *list)
        {
            const auto entry = t.toString();
            if (isDigest (entry))
                tokens.add (entry);
            else if (entry.isNotEmpty()) // a token kept by an older version: from now on its digest
                tokens.add (tokenDigest (entry));
        }
}

bool WebRemote::saveSettings()
{
    const juce::ScopedLock sl (lock);
    if (keepFileAsItIs)
        return false;
    const juce::String eol ("\r\n");
    juce::String text;
    text << "{" << eol;
    text << "  \"enabled\": " << (enabled ? "true" : "false") << "," << eol;
    text << "  \"port\": " << port << "," << eol;
    text << "  \"pin\": " << juce::JSON::toString (pin) << "," << eol;
    if (tokens.isEmpty())
        text << "  \"tokens\": []" << eol;
    else
    {
        text << "  \"tokens\": [" << eol;
        for (int i = 0; i < tokens.size(); ++i)
            text << "    " << juce::JSON::toString (tokens[i]) << (i + 1 < tokens.size() ? "," : "") << eol;
        text << "  ]" << eol;
    }
    text << "}" << eol;
    return writeFile (settingsFile(), text);
}

bool WebRemote::saveLayout (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    return writeFile (layoutFile(), text);
}

bool WebRemote::writeFile (const juce::File& file, const juce::String& text)
{
    if (writePrivately (file, text))
    {
        unwritableReported.store (false);
        return true;
    }
    // Told once, not at every write: again only after a write has gone through meanwhile.
    if (! unwritableReported.exchange (true) && onSettingsUnwritable != nullptr)
        onSettingsUnwritable (file.getParentDirectory());
    return false;
}

juce::String WebRemote::makePin()
{
    // Rejection sampling keeps the draw uniform over 900000 values.
    constexpr uint32_t range = 900000;
    constexpr uint32_t limit = UINT32_MAX - UINT32_MAX % range;
    for (;;)
    {
        uint32_t r = 0;
        if (! fillRandom (&r, sizeof (r)))
            return {};
        if (r < limit)
            return juce::String (100000 + r % range);
    }
}

juce::String WebRemote::makePairCode()
{
    // The system's random source with the version bits set by hand: juce::Uuid draws from a
    // generator that is not meant for secrets.
    uint8_t uuid[16];
    if (! fillRandom (uuid, sizeof (uuid)))
        return {};
    uuid[6] = (uint8_t) ((uuid[6] & 0x0f) | 0x40); // version 4
    uuid[8] = (uint8_t) ((uuid[8] & 0x3f) | 0x80); // RFC 4122 variant
    return hexOf (uuid, sizeof (uuid));
}

juce::String WebRemote::makeToken()
{
    const auto first = makePairCode(), second = makePairCode();
    if (first.isEmpty() || second.isEmpty())
        return {};
    return (first + second).substring (0, 40);
}

juce::String WebRemote::tokenDigest (const juce::String& token)
{
    return juce::SHA256 (token.toUTF8()).toHexString().toLowerCase();
}

void WebRemote::ignoreBrokenPipes()
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_IGN;
    sigemptyset (&action.sa_mask);
    ::sigaction (SIGPIPE, &action, nullptr);
}

bool WebRemote::isUsableLanAddress (const juce::String& address)
{
    if (address == "::1" || address.startsWith ("fe80:") || address.startsWith ("fd") || address.startsWith ("fc"))
        return true;
    juce::StringArray parts;
    parts.addTokens (address, ".", {});
    if (parts.size() != 4)
        return false;
    int n[4];
    for (int i = 0; i < 4; ++i)
    {
        if (parts[i].isEmpty() || parts[i].length() > 3 || ! parts[i].containsOnly ("0123456789"))
            return false;
        n[i] = parts[i].getIntValue();
        if (n[i] > 255)
            return false;
    }
    return n[0] == 10 || n[0] == 127 || (n[0] == 192 && n[1] == 168) || (n[0] == 172 && n[1] >= 16 && n[1] <= 31)
           || (n[0] == 169 && n[1] == 254);
}

bool WebRemote::isValidToken (const juce::String& token) const
{
    if (token.length() < minTokenLength)
        return false;
    const auto digest = tokenDigest (token);
    const juce::ScopedLock sl (lock);
    bool found = false;
    for (const auto& stored : tokens)
        found = sameInConstantTime (stored, digest) || found;
    return found;
}

bool WebRemote::isAllowedHost (const juce::String& host, int listenPort, const juce::StringArray& addresses)
{
    const auto named = hostAndPort (host, false);
    if (named.isEmpty())
        return false;
    const auto portText = ":" + juce::String (listenPort);
    if (named == "localhost" + portText || host.trim().equalsIgnoreCase ("localhost"))
        return true;
    for (const auto& address : addresses)
    {
        const bool ipv6 = address.containsChar (':');
        if (named == (ipv6 ? "[" + address.toLowerCase() + "]" : address) + portText)
            return true;
    }
    return false;
}

bool WebRemote::isSameOrigin (const juce::String& origin, const juce::String& host)
{
    if (origin.isEmpty())
        return true;
    const auto from = hostAndPort (origin, true);
    return from.isNotEmpty() && from == hostAndPort (host, false);
}

int WebRemote::listeningPort() const
{
    if (running.load())
        return boundPort.load();
    const juce::ScopedLock sl (lock);
    return port;
}

void WebRemote::endInvalidSessions()
{
    ++tokenGeneration;
}

//==================================================================================================
bool WebRemote::start()
{
    if (running.load())
        return true;
    auto socket = std::make_unique<juce::StreamingSocket>();
    if (! socket->createListener (port, bindAddress))
        return false;
    boundPort.store (socket->getBoundPort());
    listener = std::move (socket);
    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (poolThreads);
    // One descriptor held back for the accept loop: when the process runs out, it is given up for
    // a moment to take the waiting connection off the queue and close it, so that the loop neither
    // spins on a ready listener nor keeps the last descriptors from the rest of the program.
    if (reserveFd < 0)
        reserveFd = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
    stopping.store (false);
    running.store (true);
    // No keep-awake request on Linux: a desktop session does not slow a process down in the
    // background.
    startThread();
    return true;
}

void WebRemote::stop (StopReason reason)
{
    if (! running.load())
        return;
    stopReason.store (reason);
    stopping.store (true);
    platform::stopThreadWaiting (*this, 3000);
    if (listener != nullptr)
        listener->close();
    pool->removeAllJobs (true, 3000);
    listener.reset();
    if (reserveFd >= 0)
        ::close (reserveFd);
    reserveFd = -1;
    running.store (false);
}

void WebRemote::run()
{
    ::pthread_setname_np (::pthread_self(), systemThreadName);
    // The listener does not block, so a connection that went before accept() costs no wait.
    const int listenFd = listener != nullptr ? listener->getRawSocketHandle() : -1;
    if (listenFd >= 0)
        ::fcntl (listenFd, F_SETFL, ::fcntl (listenFd, F_GETFL) | O_NONBLOCK);

    // Connections over the caps with no idle one to take the place of: held for a moment
    // without a thread, and let in as soon as their request has come (which may take the place
    // of any idle connection) or an idle one has passed its deadline; else closed.
    std::vector<WaitingConnection> waiting;
    auto startJob = [this] (int fd, const juce::String& peer)
    {
        // A peer that stops reading cannot hold a pool thread in a send for long.
        const timeval timeout { sendTimeoutMs / 1000, (sendTimeoutMs % 1000) * 1000 };
        ::setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof (timeout));
        pool->addJob (new ConnectionJob (*this, fd, peer), true);
    };
    auto serveWaiting = [&]
    {
        const auto now = juce::Time::getMillisecondCounter();
        for (auto it = waiting.begin(); it != waiting.end();)
        {
            if (connectionStarted (it->fd, it->peer, headWaiting (it->fd)))
            {
                startJob (it->fd, it->peer);
                it = waiting.erase (it);
            }
            else if (now - it->sinceMs >= (juce::uint32) waitingLimitMs)
            {
                ++refusedConnections;
                ::close (it->fd);
                it = waiting.erase (it);
            }
            else
                ++it;
        }
    };

    while (! threadShouldExit())
    {
        if (listenFd < 0)
        {
            wait (acceptWaitMs);
            continue;
        }
        pollfd p { listenFd, POLLIN, 0 };
        const int ready = ::poll (&p, 1, waiting.empty() ? acceptWaitMs : waitingPollMs);
        serveWaiting();
        if (ready <= 0)
            continue;
        sockaddr_storage from {};
        socklen_t fromLength = sizeof (from);
        const int fd = ::accept4 (listenFd, reinterpret_cast<sockaddr*> (&from), &fromLength, SOCK_CLOEXEC);
        if (fd < 0)
        {
            if (errno == EMFILE || errno == ENFILE)
            {
                ++refusedConnections;
                if (reserveFd >= 0)
                {
                    ::close (reserveFd);
                    const int dropped = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (dropped >= 0)
                        ::close (dropped);
                    reserveFd = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
                }
                wait (descriptorBackOffMs);
            }
            continue;
        }
        ++acceptedConnections;

        char text[INET6_ADDRSTRLEN] = {};
        if (from.ss_family == AF_INET)
            ::inet_ntop (AF_INET, &reinterpret_cast<const sockaddr_in*> (&from)->sin_addr, text, sizeof (text));
        else if (from.ss_family == AF_INET6)
            ::inet_ntop (AF_INET6, &reinterpret_cast<const sockaddr_in6*> (&from)->sin6_addr, text, sizeof (text));
        const juce::String peer (text);
        if (connectionStarted (fd, peer, headWaiting (fd)))
        {
            startJob (fd, peer);
            continue;
        }
        // Over the caps: held without a thread; when the few places are taken, the one held
        // longest goes.
        if ((int) waiting.size() >= maxWaitingConnections)
        {
            ++refusedConnections;
            ::close (waiting.front().fd);
            waiting.erase (waiting.begin());
        }
        waiting.push_back ({ fd, peer, juce::Time::getMillisecondCounter() });
    }
    for (const auto& w : waiting)
        ::close (w.fd);
}

bool WebRemote::connectionStarted (int fd, const juce::String& peer, bool requestCame)
{
    const std::lock_guard<std::mutex> sl (connectionsLock);
    const auto now = juce::Time::getMillisecondCounter();
    const int fromPeer = connectionsByPeer.count (peer) > 0 ? connectionsByPeer[peer] : 0;
    const bool peerFull = fromPeer >= maxConnectionsPerPeer;
    if (peerFull || openConnections >= maxConnections)
    {
        // Room is made only while the connections already closed so have mostly ended: their
        // sockets stay open until their jobs see the end, and the descriptors stay bounded.
        auto victim = connections.end();
        if (closedAsIdlePending < maxConnections)
            for (auto it = connections.begin(); it != connections.end(); ++it)
            {
                const auto& c = it->second;
                // A connection whose request has come may take the place of any idle one; one
                // still waiting for its own only that of one past the deadline.
                if (c.answering || c.closedAsIdle || (! requestCame && now - c.acceptedMs < idleDeadlineMs) || (peerFull && c.peer != peer))
                    continue;
                if (victim != connections.end() && (int32_t) (c.acceptedMs - victim->second.acceptedMs) >= 0)
                    continue;
                if (! headWaiting (it->first))
                    victim = it;
            }
        if (victim == connections.end())
            return false;
        // Shut down, not closed: its job still owns the descriptor and ends at its next read.
        victim->second.closedAsIdle = true;
        ++closedAsIdlePending;
        ++evictedConnections;
        if (auto byPeer = connectionsByPeer.find (victim->second.peer); byPeer != connectionsByPeer.end() && --byPeer->second <= 0)
            connectionsByPeer.erase (byPeer);
        --openConnections;
        ::shutdown (victim->first, SHUT_RDWR);
    }
    connections[fd] = { peer, now, false, false };
    ++connectionsByPeer[peer];
    ++openConnections;
    return true;
}

void WebRemote::connectionEnded (int fd)
{
    const std::lock_guard<std::mutex> sl (connectionsLock);
    const auto it = connections.find (fd);
    if (it == connections.end())
        return;
    if (it->second.closedAsIdle)
        --closedAsIdlePending;
    else
    {
        if (auto byPeer = connectionsByPeer.find (it->second.peer); byPeer != connectionsByPeer.end() && --byPeer->second <= 0)
            connectionsByPeer.erase (byPeer);
        --openConnections;
    }
    connections.erase (it);
}

bool WebRemote::connectionAnswering (int fd)
{
    const std::lock_guard<std::mutex> sl (connectionsLock);
    const auto it = connections.find (fd);
    if (it == connections.end() || it->second.closedAsIdle)
        return false;
    it->second.answering = true;
    return true;
}

int WebRemote::connectionCount() const
{
    const std::lock_guard<std::mutex> sl (connectionsLock);
    return openConnections;
}

//==================================================================================================
bool WebRemote::isRemoteCommandId (const juce::String& id)
{
    static const juce::StringArray fixed { "tempo.tap", "scene.next", "scene.prev", "edit.undo", "edit.redo",
                                           "pad.stop", "media.play", "media.loop", "media.shuffle" };
    if (fixed.contains (id))
        return true;
    // "pad.1" .. "pad.64" exactly as the page writes them: no sign, no leading zero, nothing after.
    const auto number = id.fromFirstOccurrenceOf ("pad.", false, false);
    if (! id.startsWith ("pad.") || number.isEmpty() || number.length() > 2 || ! number.containsOnly ("0123456789")
        || number.startsWithChar ('0'))
        return false;
    const int pad = number.getIntValue();
    return pad >= 1 && pad <= 64;
}

void WebRemote::dispatchCommand (const juce::var& command)
{
    if (onCommand == nullptr || runOnMessageThread == nullptr || ! isObjectOrArray (command))
        return;
    // The handler runs any command id it knows, quitting included: a phone gets only its own.
    if (command.isObject() && command["c"].toString() == "cmd")
    {
        const auto& idValue = command["id"];
        const auto id = idValue.isString() ? idValue.toString() : juce::String();
        if (! isRemoteCommandId (id))
        {
            const auto shown = idValue.isString() ? juce::JSON::toString (id.substring (0, 64), true) : juce::JSON::toString (idValue, true).substring (0, 64);
            bool log = false, capped = false;
            {
                const std::lock_guard<std::mutex> sl (refusedLock);
                if (refusedIds.size() < maxLoggedRefusals)
                    log = refusedIds.insert (shown).second;
                else if (! refusalsCapped && refusedIds.count (shown) == 0)
                    refusalsCapped = capped = true;
            }
            if (log)
                juce::Logger::writeToLog ("web remote: refused the command id " + shown + " from a phone");
            else if (capped)
                juce::Logger::writeToLog ("web remote: further refused command ids are not logged");
            return;
        }
    }
    runOnMessageThread ([flag = alive, handler = onCommand, command]
                        {
                            if (flag->load())
                                handler (command); });
}

bool WebRemote::publishState (const juce::String& text)
{
    const std::lock_guard<std::mutex> sl (stateLock);
    if (text == stateText)
        return false;
    stateText = text;
    ++stateVersion;
    return true;
}

void WebRemote::publishControlList (const juce::String& text)
{
    const std::lock_guard<std::mutex> sl (stateLock);
    controlListText = text;
}

//==================================================================================================
void WebRemote::handleRequest (RemoteConnection& connection)
{
    if (peerAddress != nullptr)
        connection.address = peerAddress (connection.address);
    if (! isUsableLanAddress (connection.address))
    {
        sendResponse (connection, 403, "text/plain", "Forbidden");
        return;
    }

    // The head within its deadline, then the body within its own.
    RemoteRequestReader reader;
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) headDeadlineMs;
    auto timeLeft = [&deadline]
    { return (int) (deadline - juce::Time::getMillisecondCounter()); };
    char chunk[readChunkBytes];
    while (reader.state() != RemoteRequestReader::State::complete)
    {
        if (timeLeft() <= 0 || stopping.load())
        {
            // A head still arriving then is dropped; a short body is answered below.
            if (reader.state() == RemoteRequestReader::State::readingBody)
                break;
            return;
        }
        // No wait reaches past the deadline.
        const int got = connection.read (chunk, readChunkBytes, juce::jmin (readWaitMs, timeLeft()));
        if (got < 0)
        {
            if (reader.state() == RemoteRequestReader::State::readingBody)
                break;
            return;
        }
        const auto before = reader.state();
        if (reader.append (chunk, (size_t) got) == RemoteRequestReader::State::refused)
            return;
        if (before == RemoteRequestReader::State::readingHead && reader.state() != RemoteRequestReader::State::readingHead)
            deadline = juce::Time::getMillisecondCounter() + (juce::uint32) bodyDeadlineMs;
    }
    // A body shorter than its length makes an incomplete request (RFC 9112 6.3): refused, not
    // run with what came.
    if (reader.state() != RemoteRequestReader::State::complete)
    {
        if (connectionAnswering (connection.handle()))
            sendResponse (connection, 400, "text/plain", "Bad request");
        return;
    }
    const auto request = reader.request();
    if (! request || ! connectionAnswering (connection.handle()))
        return;
    route (connection, *request);
}

void WebRemote::route (RemoteConnection& connection, const RemoteRequest& request)
{
    if (request.isRefused())
    {
        const int status = request.refusalStatus();
        sendResponse (connection, status, "text/plain", status == 501 ? "Not implemented" : "Bad request");
        return;
    }
    // Only this machine's own names, and a page of this server, are answered (see the header).
    const auto host = request.header ("host");
    const auto addresses = interfaceAddresses != nullptr ? interfaceAddresses() : WebRemotePairing::systemInterfaceAddresses();
    if (! isAllowedHost (host, boundPort.load(), addresses))
    {
        sendResponse (connection, 403, "text/plain", "Unknown host name");
        return;
    }
    if (! isSameOrigin (request.header ("origin"), host))
    {
        sendResponse (connection, 403, "text/plain", "Foreign origin");
        return;
    }

    const bool get = request.method == "GET", post = request.method == "POST";
    if (post && mediaType (request.header ("content-type")) != "application/json")
    {
        sendJson (connection, 415, errorBody ("Content-Type must be application/json"));
        return;
    }
    if (get && (request.path == "/" || request.path == "/index.html"))
    {
        sendResponse (connection, 200, "text/html; charset=utf-8", juce::String::fromUTF8 (RemotePage::index_html, RemotePage::index_htmlSize));
        return;
    }
    if (get && request.path == "/mirror")
    {
        sendResponse (connection, 200, "text/html; charset=utf-8", juce::String::fromUTF8 (RemotePage::mirror_html, RemotePage::mirror_htmlSize));
        return;
    }
    if (get && request.path == "/favicon.ico")
    {
        sendResponse (connection, 204, "text/plain", {});
        return;
    }
    if (post && request.path == "/api/auth")
    {
        pair (connection, request);
        return;
    }
    if (get && request.path == "/ws")
    {
        upgrade (connection, request);
        return;
    }
    if (! isValidToken (request.header ("x-token")))
    {
        sendJson (connection, 401, errorBody ("PIN needed"));
        return;
    }

    if (get && request.path == "/api/state")
    {
        lastStatePollMs.store (juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter()));
        juce::String text;
        {
            const std::lock_guard<std::mutex> sl (stateLock);
            text = stateText;
        }
        sendResponse (connection, 200, "application/json", text.isNotEmpty() ? text : R"({"ch": [], "scenes": [], "scene": -1})");
    }
    else if (get && request.path == "/api/targets")
    {
        juce::String text;
        {
            const std::lock_guard<std::mutex> sl (stateLock);
            text = controlListText;
        }
        sendResponse (connection, 200, "application/json", text.isNotEmpty() ? text : R"({"groups": []})");
    }
    else if (get && request.path == "/api/layout")
    {
        const auto file = layoutFile();
        const auto text = file.existsAsFile() ? JsonText::readCapped (file, (size_t) maxSettingsBytes) : std::optional<juce::String>();
        sendResponse (connection, 200, "application/json", text ? *text : juce::String (R"({"buttons": []})"));
    }
    else if (post && request.path == "/api/layout")
    {
        const auto layout = JsonText::parseBytes (request.bodyBytes.data(), request.bodyBytes.size());
        if (! isObjectOrArray (layout) || request.body.length() > maxLayoutChars)
            sendJson (connection, 400, errorBody ("Bad layout"));
        else if (! saveLayout (jsonText (layout)))
            sendJson (connection, 503, errorBody (cannotSave));
        else
            sendJson (connection, 200, okBody());
    }
    else if (post && request.path == "/api/cmd")
    {
        const auto command = JsonText::parseBytes (request.bodyBytes.data(), request.bodyBytes.size());
        if (! isObjectOrArray (command))
        {
            sendJson (connection, 400, errorBody ("Bad command"));
            return;
        }
        dispatchCommand (command);
        sendJson (connection, 200, okBody());
    }
    else
        sendResponse (connection, 404, "text/plain", "Not found");
}

bool WebRemote::countTry (const juce::String& address, bool byCode, juce::uint32 now, const char*& refusal)
{
    const juce::ScopedLock sl (triesLock);
    auto found = failedTries.find (address);
    if (found != failedTries.end())
    {
        const bool recent = now - found->second.lastFail < lockOutMs;
        if (found->second.fails >= maxFailedTries && recent)
        {
            refusal = "Too many tries. Wait a minute.";
            return false;
        }
        if (! recent)
            found->second.fails = 0;
    }

    // Over all addresses: a PIN is not compared while pairing is paused, nor while the tries
    // in flight already reach the limit. A one-time code (80 random bits, spent on use) still
    // pairs, so the phone the user scans in during a pause gets in.
    while (! recentWrongPins.empty() && now - recentWrongPins.front() >= lockOutMs)
        recentWrongPins.pop_front();
    const bool paused = pausedOnce && (int32_t) (pausedUntil - now) > 0;
    if (! byCode && (paused || (int) recentWrongPins.size() >= maxWrongPinsEverywhere))
    {
        refusal = "Pairing is paused: too many wrong PINs. Wait a minute.";
        return false;
    }

    if (found == failedTries.end())
    {
        // The table stays bounded: an address whose tries have lapsed goes first, else the one
        // that failed longest ago.
        if ((int) failedTries.size() >= maxTrackedAddresses)
        {
            for (auto it = failedTries.begin(); it != failedTries.end();)
                it = now - it->second.lastFail >= lockOutMs ? failedTries.erase (it) : std::next (it);
        }
        if ((int) failedTries.size() >= maxTrackedAddresses)
        {
            auto oldest = failedTries.begin();
            for (auto it = failedTries.begin(); it != failedTries.end(); ++it)
                if ((int32_t) (it->second.lastFail - oldest->second.lastFail) < 0)
                    oldest = it;
            failedTries.erase (oldest);
        }
        found = failedTries.emplace (address, FailedTries {}).first;
    }
    // The try counts before the PIN is compared, so that parallel guesses cannot all pass the
    // checks above; a right PIN takes it back in tryEnded.
    ++found->second.fails;
    found->second.lastFail = now;
    recentWrongPins.push_back (now);
    return true;
}

void WebRemote::tryEnded (const juce::String& address, bool paired, juce::uint32 now)
{
    const juce::ScopedLock sl (triesLock);
    if (paired)
    {
        failedTries.erase (address);
        if (const auto it = std::find (recentWrongPins.rbegin(), recentWrongPins.rend(), now); it != recentWrongPins.rend())
            recentWrongPins.erase (std::next (it).base());
        return;
    }
    const bool paused = pausedOnce && (int32_t) (pausedUntil - now) > 0;
    if (! paused && (int) recentWrongPins.size() >= maxWrongPinsEverywhere)
    {
        pausedOnce = true;
        pausedUntil = now + pairingPauseMs;
        lastPauseBegan = juce::Time::getCurrentTime();
        recentWrongPins.clear();
        juce::Logger::writeToLog ("web remote: pairing by PIN paused for a minute after " + juce::String (maxWrongPinsEverywhere)
                                  + " wrong PINs within a minute");
    }
}

WebRemote::PairingPause WebRemote::pairingPause() const
{
    const auto now = clock();
    const juce::ScopedLock sl (triesLock);
    return { pausedOnce && (int32_t) (pausedUntil - now) > 0, pausedOnce ? lastPauseBegan : juce::Time() };
}

int WebRemote::trackedAddressCount() const
{
    const juce::ScopedLock sl (triesLock);
    return (int) failedTries.size();
}

void WebRemote::pair (RemoteConnection& connection, const RemoteRequest& request)
{
    const auto now = clock();
    const auto json = JsonText::parseBytes (request.bodyBytes.data(), request.bodyBytes.size());
    auto member = [&json] (const char* name)
    {
        const auto& v = json[name];
        return v.isString() || v.isInt() || v.isInt64() || v.isDouble() ? v.toString().trim() : juce::String();
    };
    const auto pinTyped = member ("pin"), code = member ("code");
    if (const char* refusal = nullptr; ! countTry (connection.address, code.isNotEmpty(), now, refusal))
    {
        sendJson (connection, 403, errorBody (refusal));
        return;
    }
    // Compared, spent and stored under one hold of the lock: a pairing whose token cannot be
    // kept takes everything back (the tokens, a one-time code), so that the phone may try again
    // and nothing is left that the next start would not know.
    bool paired = false, saved = false;
    juce::String token;
    {
        const juce::ScopedLock sl (lock);
        if (code.isNotEmpty())
            paired = pairCode.isNotEmpty() && sameInConstantTime (pairCode, code) && (int32_t) (pairCodeExpiry - now) > 0;
        else
            paired = pin.isNotEmpty() && sameInConstantTime (pin, pinTyped);
        if (paired)
            token = makeToken();
        if (paired && token.isNotEmpty())
        {
            const auto tokensBefore = tokens;
            const auto codeBefore = pairCode;
            if (code.isNotEmpty())
                pairCode.clear();
            tokens.add (tokenDigest (token));
            while (tokens.size() > maxTokens)
                tokens.remove (0);
            saved = saveSettings();
            if (! saved)
            {
                tokens = tokensBefore;
                pairCode = codeBefore;
            }
        }
    }

    tryEnded (connection.address, paired, now);
    if (! paired)
    {
        juce::Thread::sleep (wrongPinDelayMs.load());
        sendJson (connection, 403, errorBody ("Wrong PIN"));
        return;
    }
    if (token.isEmpty())
    {
        sendJson (connection, 500, errorBody ("No random source"));
        return;
    }
    if (! saved)
    {
        sendJson (connection, 503, errorBody (cannotSave));
        return;
    }
    auto* o = new juce::DynamicObject();
    o->setProperty ("token", token);
    sendJson (connection, 200, juce::var (o));
}

void WebRemote::sendResponse (RemoteConnection& connection, int code, const juce::String& contentType, const juce::String& body)
{
    juce::String head;
    head << "HTTP/1.1 " << code << " " << statusText (code) << "\r\n"
         << "Content-Type: " << contentType << "\r\n"
         << "Content-Length: " << (int) body.getNumBytesAsUTF8() << "\r\n"
         << "Cache-Control: no-store\r\n"
         << "Connection: close\r\n\r\n";
    connection.send (head.toRawUTF8(), head.getNumBytesAsUTF8());
    if (body.isNotEmpty())
        connection.send (body.toRawUTF8(), body.getNumBytesAsUTF8());
}

void WebRemote::sendJson (RemoteConnection& connection, int code, const juce::var& body)
{
    sendResponse (connection, code, "application/json", jsonText (body));
}

juce::String WebRemote::jsonText (const juce::var& value)
{
    const auto text = juce::JSON::toString (value, true);
    if (! text.contains ("\\a"))
        return text;
    // Every backslash the writer puts out begins an escape of two characters, all ASCII.
    const std::string bytes = text.toStdString();
    std::string out;
    out.reserve (bytes.size() + 16);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\\' && i + 1 < bytes.size())
        {
            out += bytes[i + 1] == 'a' ? std::string ("\\u0007") : bytes.substr (i, 2);
            ++i;
        }
        else
            out += bytes[i];
    }
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}
