#pragma once

// Debian's coturn, started by a test on 127.0.0.1 with its own ports, user database,
// log and the test CA's certificate (optionally without UDP listeners, and with further
// options such as short lifetimes), and stopped
// when the object goes.

#include "net/orvixlink/rtc/ice/IceAgent.h"
#include "net/orvixlink/turn/AddrRecord.h"
#include "tests/net/ice/IceTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace icetest
{
inline const char* turnUser = "zantu";
inline const char* turnPassword = "relay-Secret-4417";

class Coturn
{
public:
    /** extraArgs go to the server after the standard ones (lifetimes, say). */
    explicit Coturn (bool withoutUdp, std::vector<std::string> extraArgs = {}) : extra (std::move (extraArgs))
    {
        char pattern[] = "/tmp/zantu-coturn-XXXXXX";
        directory = ::mkdtemp (pattern);
        // The ports are free when chosen but another process may take one before the server
        // binds it (many test binaries run side by side): a server that is not accepting in
        // time, or that ended, is stopped and started again on new ports.
        for (int attempt = 0; attempt < 3 && ! ready; ++attempt)
        {
            if (attempt > 0)
                stopServer();
            start (withoutUdp);
            ready = icetest::waitUntil ([this]
                                        { return accepting() || ended(); },
                                        10000)
                    && ! ended();
        }
    }

    void start (bool withoutUdp)
    {
        port = icetest::freePort();
        tlsPort = icetest::freePort();
        const auto& pki = icetest::testPki();
        const uint16_t relayBase = (uint16_t) (40000 + (::getpid() % 200) * 100);
        std::vector<std::string> args = {
            ZANTU_TURNSERVER,
            "-n",
            "--listening-ip=127.0.0.1",
            "--relay-ip=127.0.0.1",
            "--listening-port=" + std::to_string (port),
            "--tls-listening-port=" + std::to_string (tlsPort),
            "--min-port=" + std::to_string (relayBase),
            "--max-port=" + std::to_string (relayBase + 99),
            "--lt-cred-mech",
            std::string ("--user=") + turnUser + ":" + turnPassword,
            "--realm=zantu.test",
            "--cert=" + pki.serverCert,
            "--pkey=" + pki.serverKey,
            "--allow-loopback-peers",
            "--no-cli",
            "--no-dtls",
            "--no-tlsv1",
            "--no-tlsv1_1",
            "--no-multicast-peers",
            "--userdb=" + directory + "/turndb",
            "--pidfile=" + directory + "/turnserver.pid",
            "--log-file=" + directory + "/turnserver.log",
            "--simple-log",
            "--no-stdout-log",
        };
        if (withoutUdp)
            args.push_back ("--no-udp");
        args.insert (args.end(), extra.begin(), extra.end());
        child = ::fork();
        if (child == 0)
        {
            // coturn's own start-up notes (an SCTP probe, for one) stay out of the test output.
            const int quiet = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);
            ::dup2 (quiet, STDOUT_FILENO);
            ::dup2 (quiet, STDERR_FILENO);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back (a.data());
            argv.push_back (nullptr);
            ::execv (argv[0], argv.data());
            ::_exit (127);
        }
    }

    /** True once the server process has ended (it could not bind a port, for one). */
    bool ended()
    {
        int status = 0;
        if (child > 0 && ::waitpid (child, &status, WNOHANG) == child)
            child = -1;
        return child <= 0;
    }

    void stopServer()
    {
        if (child > 0)
        {
            ::kill (child, SIGTERM);
            int status = 0;
            if (! icetest::waitUntil ([&]
                                      { return ::waitpid (child, &status, WNOHANG) == child; },
                                      5000))
            {
                ::kill (child, SIGKILL);
                ::waitpid (child, &status, 0);
            }
        }
        child = -1;
    }

    ~Coturn()
    {
        stopServer();
        std::error_code ignored;
        std::filesystem::remove_all (directory, ignored);
    }

    bool accepting() const
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        tamzo::orvixlink::turn::addr_record_t a;
        tamzo::orvixlink::turn::addrFromNumeric ("127.0.0.1", tlsPort, true, a);
        const bool ok = ::connect (fd, reinterpret_cast<const sockaddr*> (&a.addr), a.len) == 0;
        ::close (fd);
        return ok;
    }

    tamzo::orvixlink::ice::IceConfig relayConfig (tamzo::orvixlink::ice::TurnTransport transport, const std::string& password = turnPassword) const
    {
        using namespace tamzo::orvixlink::ice;
        IceConfig config;
        config.loopbackOnly = true;
        config.policy = IcePolicy::relay;
        IceServer server;
        server.host = "127.0.0.1";
        server.port = transport == TurnTransport::tls ? tlsPort : port;
        server.user = turnUser;
        server.password = password;
        server.transport = transport;
        config.servers.push_back (server);
        return config;
    }

    std::vector<std::string> extra;
    std::string directory;
    uint16_t port = 0;
    uint16_t tlsPort = 0;
    pid_t child = -1;
    bool ready = false;
};

} // namespace icetest
