#pragma once

// One accepted connection of the web remote: the socket, the client's address
// and the raw sends and reads the server uses (a send never raises SIGPIPE; a
// failed one marks the connection, and the next read ends it). One pool
// thread owns it; the socket closes with it.

#include <juce_core/juce_core.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

struct RemoteConnection
{
    RemoteConnection (int socketHandle, const juce::String& peer) : fd (socketHandle), peerAddress (peer), address (peer) {}
    ~RemoteConnection() { ::close (fd); }
    RemoteConnection (const RemoteConnection&) = delete;
    RemoteConnection& operator= (const RemoteConnection&) = delete;

    const int fd;
    /** The peer's numeric address as accepted (the connection caps count by it). */
    const juce::String peerAddress;
    /** The address the local-network check reads (the peer's, or what a test maps it to). */
    juce::String address;
    bool failed = false;

    int handle() const { return fd; }

    /** Sends every byte or marks the connection failed (a gone or stalled peer). */
    void send (const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);
        while (! failed && size > 0)
        {
            const auto sent = ::send (handle(), bytes, size, MSG_NOSIGNAL);
            if (sent <= 0)
            {
                failed = true;
                break;
            }
            bytes += sent;
            size -= (size_t) sent;
        }
    }

    /** Waits up to timeoutMs for data; -1 on a closed peer or an error, 0 on time-out, else the
        number of bytes read. */
    int read (char* dest, int maxBytes, int timeoutMs)
    {
        pollfd p { handle(), POLLIN, 0 };
        const int ready = ::poll (&p, 1, timeoutMs);
        if (ready < 0)
            return -1;
        if (ready == 0)
            return 0;
        const auto got = ::recv (handle(), dest, (size_t) maxBytes, 0);
        return got > 0 ? (int) got : -1;
    }
};
