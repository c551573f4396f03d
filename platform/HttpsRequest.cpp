/*
 * Runs one blocking HTTPS request on a fresh libcurl handle. get and post both go through perform,
 * which configures the handle and points libcurl's two callbacks at a Transfer on its own stack.
 * During curl_easy_perform, onBody counts the body and passes it to the receiver, while onProgress
 * asks whether to cancel; to stop, each sets a flag before returning its abort value. perform then
 * reads those flags to turn libcurl's error code into a Result.
 */
#include "platform/HttpsRequest.h"

#include <curl/curl.h>

#include <cstdlib>
#include <string>

namespace
{
struct Transfer
{
    CURL* curl = nullptr;
    const platform::HttpsRequest::Options* options = nullptr;
    const std::function<bool (const char*, size_t)>* receive = nullptr;
    juce::int64 received = 0;
    bool tooLarge = false, refused = false, cancelled = false, gotBody = false;
};

size_t onBody (char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*> (user);
    const size_t n = size * count;
    // The status is fetched once, before the first block goes out, so the receiver can already
    // tell an error page from the wanted content.
    if (! t.gotBody && t.options->status != nullptr)
        curl_easy_getinfo (t.curl, CURLINFO_RESPONSE_CODE, t.options->status);
    t.gotBody = true;
    t.received += (juce::int64) n;
    // The limit is checked before delivery, and the block that crosses it is withheld whole: with
    // byteLimit 100 and 90 bytes received, a block of 20 makes 110, so the receiver keeps 90.
    // Exactly 100 passes.
    if (t.options->byteLimit >= 0 && t.received > t.options->byteLimit)
    {
        t.tooLarge = true;
        return 0;
    }
    if (! (*t.receive) (data, n))
    {
        t.refused = true;
        return 0;
    }
    return n;
}

int onProgress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& t = *static_cast<Transfer*> (user);
    if (t.options->cancelled && t.options->cancelled())
    {
        t.cancelled = true;
        return 1;
    }
    return 0;
}

void initialiseOnce()
{
    // A function-local static is initialised once even when several threads arrive together; the
    // later ones wait for it.
    static const bool done = []
    { return curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    juce::ignoreUnused (done);
}
} // namespace

platform::HttpsRequest::Result platform::HttpsRequest::get (const juce::String& url, const Options& options,
                                                            const std::function<bool (const char*, size_t)>& receive)
{
    return perform (url, nullptr, {}, options, receive);
}

platform::HttpsRequest::Result platform::HttpsRequest::post (const juce::String& url, const juce::String& body,
                                                             const juce::String& contentType, const Options& options,
                                                             const std::function<bool (const char*, size_t)>& receive)
{
    return perform (url, &body, contentType, options, receive);
}

platform::HttpsRequest::Result platform::HttpsRequest::perform (const juce::String& url, const juce::String* body,
                                                                const juce::String& contentType, const Options& options,
                                                                const std::function<bool (const char*, size_t)>& receive)
{
    initialiseOnce();
    if (! url.startsWithIgnoreCase ("https://"))
        return Result::noConnection;
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return Result::noConnection;

    Transfer t;
    t.curl = curl;
    t.options = &options;
    if (options.status != nullptr)
        *options.status = 0;
    t.receive = &receive;
    curl_easy_setopt (curl, CURLOPT_URL, url.toRawUTF8());
    curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt (curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt (curl, CURLOPT_MAXREDIRS, (long) options.maxRedirects);
    curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long) options.connectTimeoutMs);
    // A server that goes silent for a minute is not coming back.
    curl_easy_setopt (curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt (curl, CURLOPT_LOW_SPEED_TIME, 60L);
    // Keeps libcurl from using signals for time-outs, which do not mix with requests on several
    // threads.
    curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt (curl, CURLOPT_WRITEDATA, &t);
    // libcurl calls onProgress only while this is 0; otherwise options.cancelled would never be
    // asked.
    curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt (curl, CURLOPT_XFERINFODATA, &t);
    if (const char* file = std::getenv ("SSL_CERT_FILE"); file != nullptr && *file != 0)
        curl_easy_setopt (curl, CURLOPT_CAINFO, file);
    if (const char* dir = std::getenv ("SSL_CERT_DIR"); dir != nullptr && *dir != 0)
        curl_easy_setopt (curl, CURLOPT_CAPATH, dir);

    curl_slist* headers = nullptr;
    // libcurl keeps only a pointer to the POST data, so this copy must live until
    // curl_easy_perform returns.
    const std::string bodyBytes = body != nullptr ? body->toStdString() : std::string();
    if (body != nullptr)
    {
        curl_easy_setopt (curl, CURLOPT_POST, 1L);
        curl_easy_setopt (curl, CURLOPT_POSTFIELDS, bodyBytes.data());
        curl_easy_setopt (curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) bodyBytes.size());
        // A redirect answer to a POST must not turn into a second request carrying the body.
        curl_easy_setopt (curl, CURLOPT_POSTREDIR, 0L);
        headers = curl_slist_append (headers, ("Content-Type: " + contentType).toRawUTF8());
        // A header name without a value removes that header, so libcurl does not wait for a 100
        // Continue before sending the body.
        headers = curl_slist_append (headers, "Expect:");
        curl_easy_setopt (curl, CURLOPT_HTTPHEADER, headers);
    }

    const CURLcode code = curl_easy_perform (curl);
    // Asked again because a response without a body never reaches onBody.
    if (options.status != nullptr)
        curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, options.status);
    curl_easy_cleanup (curl);
    curl_slist_free_all (headers);

    if (code == CURLE_OK)
        return Result::complete;
    // A stop from a callback also ends in a libcurl error, so the flags are looked at before
    // gotBody, which only separates a transfer cut off midway from one that delivered nothing.
    if (t.tooLarge)
        return Result::tooLarge;
    if (t.cancelled)
        return Result::cancelled;
    if (t.refused)
        return Result::stopped;
    return t.gotBody ? Result::broken : Result::noConnection;
}
