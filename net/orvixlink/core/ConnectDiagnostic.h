#pragma once

// The one-line diagnostic of a failed libcurl transfer: the phase it failed in
// and libcurl's own figures ("stage=... curl=..."). Pure functions; any thread,
// each on its own easy handle.

#include <curl/curl.h>

#include <string>

namespace tamzo::orvixlink
{
/** "dns", "connect", "tls", "upgrade" or "other" from the result code and libcurl's name-lookup,
    connect and TLS-connect times (microseconds, 0 = not reached); tls: the URL uses TLS. */
const char* connectFailurePhase (CURLcode code, curl_off_t lookupUs, curl_off_t connectUs, curl_off_t tlsConnectUs, bool tls);

/** What the diagnostic reads from an easy handle after a failed transfer. */
struct ConnectFacts
{
    long httpStatus = 0;
    long osErrno = 0;
    long tlsVerify = 0;
    curl_off_t lookupUs = 0, connectUs = 0, tlsConnectUs = 0;
};

/** The diagnostic text from the facts and the 256-byte error buffer (read up to its first NUL). */
std::string connectFailureText (CURLcode code, const ConnectFacts& facts, const char* errorBuffer, bool tls);

/** The diagnostic for a failed transfer on easy, with the buffer set as CURLOPT_ERRORBUFFER. */
std::string connectFailureText (CURLcode code, CURL* easy, const char* errorBuffer, bool tls);
} // namespace tamzo::orvixlink
