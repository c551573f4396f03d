#include "net/orvixlink/core/ConnectDiagnostic.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tamzo::orvixlink;

TEST (ConnectDiagnostic, phases)
{
    const struct
    {
        int code;
        curl_off_t lookup, connect, tlsConnect;
        bool tls;
        const char* phase;
    } cases[] = {
        { 6, 0, 0, 0, true, "dns" },
        { 5, 10, 0, 0, false, "dns" },
        { 7, 100, 0, 0, false, "connect" },
        { 60, 100, 200, 0, true, "tls" },
        { 35, 100, 200, 300, true, "tls" },
        { 91, 100, 200, 300, true, "tls" },
        { 28, 0, 0, 0, true, "dns" },
        { 28, 100, 0, 0, true, "connect" },
        { 28, 100, 200, 0, true, "tls" },
        { 28, 100, 200, 0, false, "upgrade" },
        { 28, 100, 200, 300, true, "upgrade" },
        { 0, 100, 200, 300, true, "other" },
        { 22, 100, 200, 300, true, "upgrade" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EXPECT_STREQ (connectFailurePhase ((CURLcode) c.code, c.lookup, c.connect, c.tlsConnect, c.tls), c.phase);
    }
}

TEST (ConnectDiagnostic, exactTexts)
{
    char empty[CURL_ERROR_SIZE] = {};
    char detail[CURL_ERROR_SIZE] = "Could not resolve host: nowhere.invalid";
    const std::string timeout = curl_easy_strerror (CURLE_OPERATION_TIMEDOUT);
    const struct
    {
        const char* name;
        int code;
        ConnectFacts facts;
        const char* buffer;
        bool tls;
        std::string text;
    } cases[] = {
        { "dns", 6, { 0, 0, 0, 0, 0, 0 }, detail, true, std::string ("stage=dns curl=6 (") + curl_easy_strerror (CURLE_COULDNT_RESOLVE_HOST) + ") detail=\"Could not resolve host: nowhere.invalid\" dns=0ms connect=0ms tls=0ms" },
        { "connect refused", 7, { 0, 111, 0, 1500, 0, 0 }, empty, false, std::string ("stage=connect curl=7 (") + curl_easy_strerror (CURLE_COULDNT_CONNECT) + ") errno=111 dns=1ms connect=0ms" },
        { "tls verification", 60, { 0, 0, 20, 2000, 3999, 0 }, empty, true, std::string ("stage=tls curl=60 (") + curl_easy_strerror (CURLE_PEER_FAILED_VERIFICATION) + ") tls_verify=20 dns=2ms connect=3ms tls=0ms" },
        { "timeout after connect", 28, { 101, 0, 0, 1000, 2000, 3000 }, empty, true, "stage=upgrade curl=28 (" + timeout + ") http=101 dns=1ms connect=2ms tls=3ms" },
        { "errno only for the connect stage", 28, { 0, 104, 0, 1000, 2000, 3000 }, empty, true, "stage=upgrade curl=28 (" + timeout + ") dns=1ms connect=2ms tls=3ms" },
        { "no tls_verify without tls", 7, { 0, 0, 20, 0, 0, 0 }, nullptr, false, std::string ("stage=connect curl=7 (") + curl_easy_strerror (CURLE_COULDNT_CONNECT) + ") dns=0ms connect=0ms" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (connectFailureText ((CURLcode) c.code, c.facts, c.buffer, c.tls), c.text);
    }

    char unterminated[CURL_ERROR_SIZE];
    std::fill (std::begin (unterminated), std::end (unterminated), 'x'); // read bounded all the same
    const std::string text = connectFailureText (CURLE_COULDNT_CONNECT, ConnectFacts {}, unterminated, false);
    EXPECT_NE (text.find (" detail=\"" + std::string (CURL_ERROR_SIZE, 'x') + "\""), std::string::npos);
}

TEST (ConnectDiagnostic, refusedConnectionOnLoopback)
{
    // A port that was just free: bind, read the port, close, then connect to it.
    const int s = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ASSERT_EQ (::bind (s, reinterpret_cast<sockaddr*> (&a), sizeof (a)), 0);
    socklen_t len = sizeof (a);
    ::getsockname (s, reinterpret_cast<sockaddr*> (&a), &len);
    ::close (s);

    CURL* easy = curl_easy_init();
    ASSERT_NE (easy, nullptr);
    char errors[CURL_ERROR_SIZE] = {};
    const std::string url = "http://127.0.0.1:" + std::to_string (ntohs (a.sin_port)) + "/ws";
    curl_easy_setopt (easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt (easy, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt (easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt (easy, CURLOPT_NOPROXY, "*");
    const CURLcode code = curl_easy_perform (easy);
    const std::string text = connectFailureText (code, easy, errors, false);
    curl_easy_cleanup (easy);
    EXPECT_EQ (code, CURLE_COULDNT_CONNECT);
    EXPECT_EQ (text.rfind ("stage=connect curl=7 (", 0), 0u) << text;
    EXPECT_NE (text.find (" errno=" + std::to_string (ECONNREFUSED)), std::string::npos) << text;
    EXPECT_EQ (text.find (" tls="), std::string::npos) << text;
}
