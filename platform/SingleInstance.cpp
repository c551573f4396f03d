/*
 * Carries a command line from a second process to the first over a Unix socket. The line has no
 * header or length: the sender closes the connection to mark its end. Both sides derive the
 * address from singleInstanceSocketPath and check the other's user with peerIsUs. The listener's
 * thread serves one client at a time and posts the text to the message thread, while a pipe wakes
 * that thread for shutdown.
 */
#include "platform/SingleInstance.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform
{
namespace
{
// Applied by the sender and the receiver alike, in bytes.
constexpr size_t maxCommandLineBytes = 64 * 1024;

// A folder we own, not a link, closed to group and others.
bool isPrivateFolder (const std::string& path)
{
    struct stat st
    {
    };
    // lstat does not follow links, so a link to a folder fails S_ISDIR. Mode 0700 passes the mask;
    // 0750 leaves 050 and fails.
    return lstat (path.c_str(), &st) == 0 && S_ISDIR (st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

bool fillAddress (const juce::String& path, sockaddr_un& addr)
{
    const auto p = path.toStdString();
    // A path as long as sun_path is refused too, so that a terminating zero from the memset
    // remains.
    if (p.empty() || p.size() >= sizeof (addr.sun_path))
        return false;
    std::memset (&addr, 0, sizeof (addr));
    addr.sun_family = AF_UNIX;
    std::memcpy (addr.sun_path, p.c_str(), p.size());
    return true;
}

// Probes by connecting. When no socket can be made it answers true, so that in doubt the caller
// leaves the existing file alone.
bool someoneListens (const sockaddr_un& addr)
{
    const int fd = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    const bool listening = connect (fd, reinterpret_cast<const sockaddr*> (&addr), sizeof (addr)) == 0;
    close (fd);
    return listening;
}

// The kernel supplies these credentials, not the peer's message, and the check works from either
// end of the connection.
bool peerIsUs (int fd)
{
    ucred cred {};
    socklen_t len = sizeof (cred);
    return getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}
} // namespace

juce::String singleInstanceSocketPath (const juce::String& name)
{
    std::string folder;
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != 0 && isPrivateFolder (runtime))
    {
        folder = runtime;
    }
    else
    {
        const char* tmp = std::getenv ("TMPDIR");
        folder = std::string (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/zantumix-" + std::to_string (getuid());
        // The result is ignored because the folder may exist already; the check that follows
        // decides.
        mkdir (folder.c_str(), 0700);
        if (! isPrivateFolder (folder))
            return {};
    }
    return juce::String (folder) + "/" + name + ".sock";
}

// True means the whole text, after the cut to the limit, was handed to the socket, not that the
// other side has run it. An empty command line counts as passed once connected.
bool passToRunningInstance (const juce::String& name, const juce::String& commandLine)
{
    sockaddr_un addr {};
    if (! fillAddress (singleInstanceSocketPath (name), addr))
        return false;
    const int fd = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool passed = false;
    if (connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) == 0 && peerIsUs (fd))
    {
        const auto text = commandLine.toStdString().substr (0, maxCommandLineBytes);
        passed = true;
        for (size_t sent = 0; sent < text.size();)
        {
            // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error return instead of a SIGPIPE that could end the process.
            const auto n = send (fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
            {
                passed = false;
                break;
            }
            sent += (size_t) n;
        }
    }
    close (fd);
    return passed;
}

// Owns the socket, the pipe and the thread. A failed setup step returns early with listening false
// and no thread, and the destructor copes with that partial state.
struct SingleInstanceListener::Impl
{
    Impl (const juce::String& name, std::function<void (const juce::String&)> callback) : onCommandLine (std::move (callback))
    {
        path = singleInstanceSocketPath (name).toStdString();
        sockaddr_un addr {};
        if (! fillAddress (path, addr))
            return;
        listenFd = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd < 0)
            return;
        // A socket file left by an instance that crashed refuses connections: replace it.
        if (bind (listenFd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) != 0)
        {
            struct stat st
            {
            };
            // errno is tested first because the later calls may overwrite it. The file is removed
            // only if it is our own socket and nobody answers on it.
            if (errno == EADDRINUSE && lstat (path.c_str(), &st) == 0 && S_ISSOCK (st.st_mode) && st.st_uid == getuid()
                && ! someoneListens (addr))
            {
                unlink (path.c_str());
                if (bind (listenFd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) != 0)
                {
                    closeListener();
                    return;
                }
            }
            else
            {
                closeListener();
                return;
            }
        }
        // Done before listen: until then connections are refused, so nobody connects under a wider
        // mode.
        chmod (path.c_str(), 0600);
        if (listen (listenFd, 4) != 0 || pipe (wakePipe) != 0)
        {
            closeListener();
            return;
        }
        // The thread starts last, as run uses both the socket and the pipe.
        listening = true;
        thread = std::thread ([this]
                              { run(); });
    }

    ~Impl()
    {
        // Cleared first, so lines already queued for the message thread are skipped.
        alive->store (false);
        if (thread.joinable())
        {
            const char c = 0;
            [[maybe_unused]] auto n = write (wakePipe[1], &c, 1);
            // This can wait for a client still being read in receive.
            thread.join();
        }
        for (int fd : wakePipe)
            if (fd >= 0)
                close (fd);
        // An instance that lost the bind must not delete the running one's socket file.
        if (listening)
            unlink (path.c_str());
        closeListener();
    }

    void closeListener()
    {
        if (listenFd >= 0)
            close (listenFd);
        // Makes a second call harmless; the old number could by then belong to another descriptor.
        listenFd = -1;
    }

    void run()
    {
        for (;;)
        {
            pollfd fds[2] = { { listenFd, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };
            if (poll (fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Checked before accept, so shutdown wins over a waiting client.
            if (fds[1].revents != 0)
                return;
            const int client = accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            if (peerIsUs (client))
                receive (client);
            close (client);
        }
    }

    void receive (int client)
    {
        std::string text;
        char buffer[4096];
        // A second launch writes its line and closes; one that stalls is dropped after 2 s.
        while (text.size() < maxCommandLineBytes)
        {
            pollfd p { client, POLLIN, 0 };
            // The 2 s apply to each wait, not to the whole line.
            if (poll (&p, 1, 2000) <= 0)
                break;
            const auto n = recv (client, buffer, sizeof (buffer), 0);
            // End of stream, like an error or a timeout, only ends the loop: what was gathered is
            // still posted, even if empty.
            if (n <= 0)
                break;
            // With 65000 bytes held, a read of 4096 adds only 536, which reaches the limit of
            // 65536.
            text.append (buffer, (size_t) std::min ((size_t) n, maxCommandLineBytes - text.size()));
        }
        // The line runs later on the message thread: by then the listener may be gone.
        juce::MessageManager::callAsync ([callback = onCommandLine, stillAlive = alive, line = juce::String::fromUTF8 (text.data(), (int) text.size())]
                                         {
                                             if (stillAlive->load())
                                                 callback (line); });
    }

    std::function<void (const juce::String&)> onCommandLine;
    // Shared with the posted lambdas, so the flag can still be read after the Impl is gone.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::string path;
    int listenFd = -1;
    int wakePipe[2] = { -1, -1 };
    bool listening = false;
    std::thread thread;
};

SingleInstanceListener::SingleInstanceListener (const juce::String& name, std::function<void (const juce::String&)> onCommandLine)
    : impl (std::make_unique<Impl> (name, std::move (onCommandLine)))
{
}

// Defined here because unique_ptr needs the complete Impl to delete it.
SingleInstanceListener::~SingleInstanceListener() = default;

bool SingleInstanceListener::isListening() const noexcept
{
    return impl->listening;
}
} // namespace platform
