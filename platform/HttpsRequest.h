#pragma once

// HttpsRequest: the program's one HTTPS client (libcurl), for downloads and
// form posts that must not depend on the framework's URL streams. HTTPS only,
// also across redirects (at most 6 by default, 0 follows none); a connection
// time-out; a byte limit; a cancel check between reads. Trust comes from SSL_CERT_FILE / SSL_CERT_DIR
// when set, else the system's store. Any thread; one request per call.

#include <juce_core/juce_core.h>

#include <functional>

namespace platform
{
class HttpsRequest
{
public:
    struct Options
    {
        int connectTimeoutMs = 20000;
        int maxRedirects = 6;
        /** More than this many body bytes stop the transfer (negative: no limit). */
        juce::int64 byteLimit = -1;
        /** Asked while the transfer runs; true stops it. */
        std::function<bool()> cancelled;
        /** When set, receives the final response's HTTP status (0 when none
            arrived); it is filled before the first body block is handed over. */
        long* status = nullptr;
    };

    enum class Result
    {
        complete, ///< the server ended the body (whatever its status)
        noConnection, ///< not reachable, not HTTPS, refused certificate, too many redirects
        tooLarge, ///< more than byteLimit bytes arrived
        cancelled,
        stopped, ///< the receiver refused a block
        broken ///< the transfer ended early
    };

    /** GETs the address and hands each block of the body to receive (false stops). */
    static Result get (const juce::String& url, const Options& options, const std::function<bool (const char*, size_t)>& receive);

    /** POSTs body (sent as contentType) to the address; the response body as for get. A form
        holding secrets should be posted with maxRedirects 0, so no redirect re-sends it. */
    static Result post (const juce::String& url, const juce::String& body, const juce::String& contentType,
                        const Options& options, const std::function<bool (const char*, size_t)>& receive);

private:
    static Result perform (const juce::String& url, const juce::String* body, const juce::String& contentType,
                           const Options& options, const std::function<bool (const char*, size_t)>& receive);
};
} // namespace platform
