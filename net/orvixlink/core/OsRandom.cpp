#include "net/orvixlink/core/OsRandom.h"

#include <cerrno>
#include <sys/random.h>

namespace tamzo::orvixlink
{
bool osRandom (unsigned char* out, size_t n)
{
    size_t done = 0;
    while (done < n)
    {
        const ssize_t got = ::getrandom (out + done, n - done, 0);
        if (got <= 0)
        {
            if (got < 0 && errno == EINTR)
                continue;
            return false;
        }
        done += (size_t) got;
    }
    return true;
}
} // namespace tamzo::orvixlink
