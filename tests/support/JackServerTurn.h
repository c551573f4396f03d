#pragma once

// One private JACK server at a time on this machine. jackd servers started side
// by side share one registry in /dev/shm, and with two or three of them coming
// and going at once a server fails to start, a client fails to open or a
// client process dies on a bus error: a test that starts a server of its own
// (in this suite or in a second copy of it on the same machine) takes its turn
// first and keeps it until its server has gone. The shell tests take the same
// lock with flock(1) on the path lockPath() names.

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace testkit
{
class JackServerTurn
{
public:
    /** Waits until no other test on this machine holds a server of its own. */
    JackServerTurn()
    {
        fd = ::open (lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            while (::flock (fd, LOCK_EX) != 0 && errno == EINTR)
            {
            }
    }

    ~JackServerTurn()
    {
        if (fd >= 0)
            ::close (fd); // closing gives the lock up
    }

    JackServerTurn (const JackServerTurn&) = delete;
    JackServerTurn& operator= (const JackServerTurn&) = delete;

    static std::string lockPath() { return "/tmp/zantu-jackd-" + std::to_string ((unsigned) ::getuid()) + ".lock"; }

private:
    int fd = -1;
};
} // namespace testkit
