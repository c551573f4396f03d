#include "platform/text/WebSocketClose.h"

namespace WebSocketClose
{
bool isValidCode (int code) noexcept
{
    // 1012 to 1014 were registered after RFC 6455; 1015 is still only a local report.
    if (code >= 1000 && code <= 1014)
        return code != 1004 && code != 1005 && code != 1006;
    return code >= 3000 && code <= 4999;
}
} // namespace WebSocketClose
