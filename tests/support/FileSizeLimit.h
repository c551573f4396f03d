#pragma once

// A full disk for tests: limits the size of the files this process writes for the object's
// lifetime, so a write past the limit fails with EFBIG as on a full disk, for root too (mode
// bits do not stop root; this limit does). SIGXFSZ is ignored meanwhile, so the write returns
// its error instead of ending the process.

#include <csignal>
#include <sys/resource.h>

namespace testkit
{
struct FileSizeLimit
{
    explicit FileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        auto limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace testkit
