/*
 * Turns the outcome of a libcurl transfer into one log line. The phase is decided first, from the
 * result code where that is enough and otherwise from which timing figures are still zero; the
 * line is then built around it. The overload taking an easy handle only gathers the facts and
 * passes them to the other one, so the text can also be made from plain values.
 */
#include "net/orvixlink/core/ConnectDiagnostic.h"

#include <cstring>

namespace tamzo::orvixlink
{
const char* connectFailurePhase (CURLcode code, curl_off_t lookupUs, curl_off_t connectUs, curl_off_t tlsConnectUs, bool tls)
{
    switch ((int) code)
    {
        case 5:
        case 6:
            return "dns";
        case 7:
            return "connect";
        case 35:
        case 53:
        case 54:
        case 58:
        case 59:
        case 60:
        case 77:
        case 80:
        case 82:
        case 83:
        case 90:
        case 91:
            return "tls";
        default:
            break;
    }
    // From here the times decide, in the order of a connection: the first step still at 0 is the
    // one that failed. A timeout with lookup 900, connect 21000 and TLS 0 gives "tls" on a TLS URL
    // and "upgrade" on a plain one.
    if (code == CURLE_OPERATION_TIMEDOUT && lookupUs == 0)
        return "dns";
    if (connectUs == 0)
        return "connect";
    if (tls && tlsConnectUs == 0)
        return "tls";
    if (code == CURLE_OK)
        return "other";
    return "upgrade";
}

std::string connectFailureText (CURLcode code, const ConnectFacts& facts, const char* errorBuffer, bool tls)
{
    const char* phase = connectFailurePhase (code, facts.lookupUs, facts.connectUs, facts.tlsConnectUs, tls);
    std::string line = std::string ("stage=") + phase;
    line += " curl=" + std::to_string ((int) code) + " (" + curl_easy_strerror (code) + ")";
    // The length is bounded by the buffer's size, so a buffer without a NUL is not read past its
    // end.
    const size_t detailLength = errorBuffer != nullptr ? strnlen (errorBuffer, CURL_ERROR_SIZE) : 0;
    if (detailLength > 0)
        line += " detail=\"" + std::string (errorBuffer, detailLength) + "\"";
    if (std::strcmp (phase, "connect") == 0 && facts.osErrno != 0)
        line += " errno=" + std::to_string (facts.osErrno);
    if (tls && facts.tlsVerify != 0)
        line += " tls_verify=" + std::to_string (facts.tlsVerify);
    if (facts.httpStatus > 0)
        line += " http=" + std::to_string (facts.httpStatus);
    // Microseconds are cut to whole milliseconds: 1999 prints as 1ms, and 0ms can mean either
    // under a millisecond or not reached.
    line += " dns=" + std::to_string (facts.lookupUs / 1000) + "ms connect=" + std::to_string (facts.connectUs / 1000) + "ms";
    if (tls)
        line += " tls=" + std::to_string (facts.tlsConnectUs / 1000) + "ms";
    return line;
}

std::string connectFailureText (CURLcode code, CURL* easy, const char* errorBuffer, bool tls)
{
    // With a null handle the zero defaults stay, so a code the switch does not know is reported as
    // "dns" for a timeout and "connect" otherwise.
    ConnectFacts facts;
    if (easy != nullptr)
    {
        curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &facts.httpStatus);
        curl_easy_getinfo (easy, CURLINFO_OS_ERRNO, &facts.osErrno);
        curl_easy_getinfo (easy, CURLINFO_SSL_VERIFYRESULT, &facts.tlsVerify);
        curl_easy_getinfo (easy, CURLINFO_NAMELOOKUP_TIME_T, &facts.lookupUs);
        curl_easy_getinfo (easy, CURLINFO_CONNECT_TIME_T, &facts.connectUs);
        curl_easy_getinfo (easy, CURLINFO_APPCONNECT_TIME_T, &facts.tlsConnectUs);
    }
    return connectFailureText (code, facts, errorBuffer, tls);
}
} // namespace tamzo::orvixlink
