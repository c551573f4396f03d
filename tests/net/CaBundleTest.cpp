#include "net/orvixlink/core/CaBundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using tamzo::orvixlink::CaBundle;
namespace fs = std::filesystem;

namespace
{
std::string cert (const std::string& body) { return "-----BEGIN CERTIFICATE-----\n" + body + "\n-----END CERTIFICATE-----"; }

void writeText (const fs::path& p, const std::string& text)
{
    std::ofstream out (p, std::ios::binary);
    out << text;
}

class TempFolder
{
public:
    TempFolder()
    {
        char pattern[] = "/tmp/zantu-ca-XXXXXX";
        path = ::mkdtemp (pattern);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all (path, ignored);
    }
    fs::path path;
};

struct Env
{
    std::optional<std::string> certFile, certDir;
};

bool writeAll (int fd, const std::string& s)
{
    const uint32_t n = (uint32_t) s.size();
    return ::write (fd, &n, sizeof (n)) == (ssize_t) sizeof (n) && ::write (fd, s.data(), s.size()) == (ssize_t) s.size();
}

bool readAll (int fd, std::string& s)
{
    uint32_t n = 0;
    if (::read (fd, &n, sizeof (n)) != (ssize_t) sizeof (n))
        return false;
    s.resize (n);
    size_t done = 0;
    while (done < n)
    {
        const ssize_t r = ::read (fd, s.data() + done, n - done);
        if (r <= 0)
            return false;
        done += (size_t) r;
    }
    return true;
}

/** Runs collect in a process of its own with the environment set, so the once-per-process bundle
    of one case never reaches another. */
CaBundle inChild (const Env& env, const std::function<CaBundle()>& collect)
{
    int pipeFds[2];
    EXPECT_EQ (::pipe (pipeFds), 0);
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close (pipeFds[0]);
        env.certFile ? ::setenv ("SSL_CERT_FILE", env.certFile->c_str(), 1) : ::unsetenv ("SSL_CERT_FILE");
        env.certDir ? ::setenv ("SSL_CERT_DIR", env.certDir->c_str(), 1) : ::unsetenv ("SSL_CERT_DIR");
        const CaBundle b = collect();
        const bool ok = writeAll (pipeFds[1], b.file) && writeAll (pipeFds[1], b.pem) && writeAll (pipeFds[1], b.source) && writeAll (pipeFds[1], std::to_string (b.count));
        ::_exit (ok ? 0 : 1);
    }
    ::close (pipeFds[1]);
    CaBundle b;
    std::string count;
    const bool ok = readAll (pipeFds[0], b.file) && readAll (pipeFds[0], b.pem) && readAll (pipeFds[0], b.source) && readAll (pipeFds[0], count);
    ::close (pipeFds[0]);
    int status = 0;
    ::waitpid (pid, &status, 0);
    EXPECT_TRUE (ok && WIFEXITED (status) && WEXITSTATUS (status) == 0);
    b.count = ok ? std::atoi (count.c_str()) : -1;
    return b;
}

CaBundle load (const Env& env)
{
    return inChild (env, []
                    { return tamzo::orvixlink::loadCertificates(); });
}
} // namespace

TEST (CaBundle, environmentCases)
{
    TempFolder t;
    const fs::path fileA = t.path / "ca.pem", dir1 = t.path / "d1", dir2 = t.path / "d2", empty = t.path / "empty";
    writeText (fileA, cert ("FILE"));
    fs::create_directories (dir1);
    fs::create_directories (dir2);
    fs::create_directories (empty);
    writeText (dir1 / "b.pem", cert ("B1") + "\n" + cert ("SHARED") + "\n");
    writeText (dir1 / "a.pem", cert ("A1") + "\r\n\r\n" + cert ("SHARED")); // no line feed after the last block
    writeText (dir1 / ".hidden.pem", cert ("HIDDEN"));
    writeText (dir2 / "c.pem", cert ("SHARED") + "\n" + cert ("C1") + "\n-----BEGIN CERTIFICATE-----\nCUT\n");
    writeText (empty / "notes.txt", "no certificates here\n-----BEGIN TRUSTED CERTIFICATE-----\n");

    const std::string unreadable = "SSL_CERT_FILE is set but cannot be read (";
    const std::string a1 = cert ("A1") + "\n", b1 = cert ("B1") + "\n", shared = cert ("SHARED") + "\n", c1 = cert ("C1") + "\n";
    const struct
    {
        const char* name;
        Env env;
        std::string file, source, pem;
        int count;
    } cases[] = {
        { "readable file wins over the directories", { fileA.string(), dir1.string() }, fileA.string(), "SSL_CERT_FILE", "", 0 },
        { "file is a directory", { dir1.string(), dir1.string() }, "", unreadable + dir1.string() + "); SSL_CERT_DIR", a1 + shared + b1, 3 },
        { "unreadable file, no directory", { (t.path / "missing.pem").string(), std::nullopt }, "", unreadable + (t.path / "missing.pem").string() + "); ", "", 0 },
        { "neither variable", {}, "", "", "", 0 },
        { "empty values count as unset", { "", "" }, "", "", "", 0 },
        { "a lone colon", { std::nullopt, ":" }, "", "SSL_CERT_DIR: no certificate found", "", 0 },
        { "a missing directory", { std::nullopt, (t.path / "nowhere").string() }, "", "SSL_CERT_DIR: no certificate found", "", 0 },
        { "no certificate blocks", { std::nullopt, empty.string() }, "", "SSL_CERT_DIR: no certificate found", "", 0 },
        { "two directories with empty pieces, duplicates taken once", { std::nullopt, dir1.string() + "::" + dir2.string() + ":" }, "", "SSL_CERT_DIR", a1 + shared + b1 + c1, 4 },
        { "later directory first", { std::nullopt, dir2.string() + ":" + dir1.string() }, "", "SSL_CERT_DIR", shared + c1 + a1 + b1, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const CaBundle b = load (c.env);
        EXPECT_EQ (b.file, c.file);
        EXPECT_EQ (b.source, c.source);
        EXPECT_EQ (b.pem, c.pem);
        EXPECT_EQ (b.count, c.count);
    }
}

TEST (CaBundle, collectedOncePerProcess)
{
    TempFolder t;
    const fs::path first = t.path / "first.pem", second = t.path / "second.pem";
    writeText (first, cert ("1"));
    writeText (second, cert ("2"));
    const CaBundle b = inChild ({ first.string(), std::nullopt }, [&]
                                {
                                    const CaBundle& once = tamzo::orvixlink::certificateBundle();
                                    ::setenv ("SSL_CERT_FILE", second.c_str(), 1);
                                    const CaBundle& again = tamzo::orvixlink::certificateBundle();
                                    CaBundle copy = again;
                                    if (&once != &again)
                                        copy.source = "a second bundle was made";
                                    return copy; });
    EXPECT_EQ (b.file, first.string());
    EXPECT_EQ (b.source, "SSL_CERT_FILE");
}
