#include "net/orvixlink/core/DeviceKey.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace tamzo::orvixlink;
namespace fs = std::filesystem;

namespace
{
class TempFolder
{
public:
    TempFolder()
    {
        char pattern[] = "/tmp/zantu-key-XXXXXX";
        path = ::mkdtemp (pattern);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::permissions (path, fs::perms::owner_all, ignored);
        fs::remove_all (path, ignored);
    }
    fs::path path;
};

/** Sets the process's file-creation mask for one test and puts the old one back. */
struct ScopedUmask
{
    explicit ScopedUmask (mode_t m) : previous (::umask (m)) {}
    ~ScopedUmask() { ::umask (previous); }
    mode_t previous;
};

mode_t modeOf (const fs::path& p)
{
    struct stat st
    {
    };
    ::stat (p.c_str(), &st);
    return st.st_mode & 0777;
}

std::string hex (const unsigned char* bytes, size_t n)
{
    std::string out;
    char two[3];
    for (size_t i = 0; i < n; ++i)
    {
        std::snprintf (two, sizeof (two), "%02x", bytes[i]);
        out += two;
    }
    return out;
}

std::string readAll (const fs::path& p)
{
    std::ifstream in (p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText (const fs::path& p, const std::string& text)
{
    std::ofstream out (p, std::ios::binary);
    out << text;
}

/** A PEM P-256 key; encrypted with a pass phrase when one is given. */
std::string pemKey (const char* passphrase)
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen (nullptr, nullptr, "EC", "P-256");
    BIO* bio = BIO_new (BIO_s_mem());
    if (passphrase != nullptr)
        PEM_write_bio_PKCS8PrivateKey (bio, key, EVP_aes_256_cbc(), nullptr, 0, nullptr, const_cast<char*> (passphrase));
    else
        PEM_write_bio_PrivateKey (bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long n = BIO_get_mem_data (bio, &data);
    std::string text (data, (size_t) n);
    BIO_free (bio);
    EVP_PKEY_free (key);
    return text;
}

PublicKey publicOf (DeviceKey& key)
{
    PublicKey p {};
    EXPECT_TRUE (key.publicKey (p));
    return p;
}
} // namespace

TEST (DeviceKey, newFileIsOwnerOnlyAndLoadsAgain)
{
    TempFolder folder;
    const ScopedUmask mask (022);
    const fs::path file = folder.path / "device.pem";
    auto first = makeFileKey (file, {});
    EXPECT_FALSE (fs::exists (file)); // making the key touches no file
    const PublicKey p1 = publicOf (*first);
    EXPECT_EQ (p1[0], 4);
    ASSERT_TRUE (fs::is_regular_file (file));
    EXPECT_EQ (modeOf (file), 0600u);
    EXPECT_NE (readAll (file).find ("-----BEGIN PRIVATE KEY-----"), std::string::npos);
    for (const auto& entry : fs::directory_iterator (folder.path))
        EXPECT_EQ (entry.path().filename(), "device.pem"); // no temporary file left behind

    auto second = makeFileKey (file, {});
    EXPECT_EQ (publicOf (*second), p1);
}

TEST (DeviceKey, signaturesVerifyIndependentlyAndDiffer)
{
    TempFolder folder;
    auto key = makeFileKey (folder.path / "device.pem", {});
    const PublicKey point = publicOf (*key);
    const std::string message = "relay challenge 8f1e";
    std::string lines = hex (point.data(), point.size()) + "\n" + hex (reinterpret_cast<const unsigned char*> (message.data()), message.size()) + "\n";
    for (int i = 0; i < 20; ++i)
    {
        Signature s {};
        ASSERT_TRUE (key->sign (message, s));
        lines += hex (s.data(), s.size()) + "\n";
    }
    const fs::path listing = folder.path / "signatures.txt";
    writeText (listing, lines);
    const std::string command = std::string (ZANTU_DEBIAN_PYTHON) + " " + ZANTU_NET_TEST_DIR + "/verify_signatures.py " + listing.string();
    EXPECT_EQ (std::system (command.c_str()), 0) << command;
}

TEST (DeviceKey, fateOfExistingFiles)
{
    const std::string validKey = pemKey (nullptr);
    enum class Fate
    {
        movedAsideAndReplaced,
        leftAloneKeyInMemory,
        loadedAndMadeOwnerOnly
    };
    const struct
    {
        const char* name;
        Fate fate;
    } cases[] = {
        { "not PEM", Fate::movedAsideAndReplaced },
        { "encrypted PEM", Fate::movedAsideAndReplaced },
        { "a directory at the path", Fate::leftAloneKeyInMemory },
        { "a key readable by others", Fate::loadedAndMadeOwnerOnly },
        { "not PEM with .bad taken", Fate::movedAsideAndReplaced },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder folder;
        const fs::path file = folder.path / "device.pem";
        const std::string name = c.name;
        std::string original;
        if (name == "not PEM" || name == "not PEM with .bad taken")
            original = "this is no key\n";
        else if (name == "encrypted PEM")
            original = pemKey ("secret");
        else if (name == "a key readable by others")
            original = validKey;
        if (name == "a directory at the path")
            fs::create_directory (file);
        else
            writeText (file, original);
        if (name == "a key readable by others")
            fs::permissions (file, fs::perms (0644));
        if (name == "not PEM with .bad taken")
            writeText (folder.path / "device.pem.bad", "older");

        std::vector<std::string> log;
        auto key = makeFileKey (file, [&log] (const std::string& line)
                                { log.push_back (line); });
        // An encrypted key must not make the library prompt: stdin closed, done within a second.
        const int savedStdin = ::dup (0);
        ::close (0);
        const auto start = std::chrono::steady_clock::now();
        PublicKey point {};
        const bool ok = key->publicKey (point);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        ::dup2 (savedStdin, 0);
        ::close (savedStdin);
        EXPECT_TRUE (ok);
        EXPECT_EQ (point[0], 4);
        EXPECT_LT (elapsed, std::chrono::seconds (1));
        for (const auto& line : log)
            EXPECT_EQ (line.find ("PRIVATE KEY"), std::string::npos) << line; // never key material

        switch (c.fate)
        {
            case Fate::movedAsideAndReplaced:
            {
                const fs::path aside = folder.path / (name == "not PEM with .bad taken" ? "device.pem.bad2" : "device.pem.bad");
                EXPECT_EQ (readAll (aside), original);
                EXPECT_EQ (modeOf (file), 0600u);
                EXPECT_EQ (publicOf (*makeFileKey (file, {})), point);
                if (name == "not PEM with .bad taken")
                {
                    EXPECT_EQ (readAll (folder.path / "device.pem.bad"), "older");
                }
                break;
            }
            case Fate::leftAloneKeyInMemory:
                EXPECT_TRUE (fs::is_directory (file));
                EXPECT_FALSE (log.empty());
                break;
            case Fate::loadedAndMadeOwnerOnly:
                EXPECT_EQ (readAll (file), original);
                EXPECT_EQ (modeOf (file), 0600u);
                break;
        }
    }
}

TEST (DeviceKey, missingDirectoryGivesAWorkingKeyInMemory)
{
    TempFolder folder;
    auto key = makeFileKey (folder.path / "absent" / "device.pem", {});
    const PublicKey point = publicOf (*key);
    EXPECT_EQ (point[0], 4);
    Signature s {};
    EXPECT_TRUE (key->sign ("m", s));
    EXPECT_FALSE (fs::exists (folder.path / "absent"));
}

TEST (DeviceKey, callbackKeyAnswersAsTheHostDoes)
{
    PublicKey point {};
    point[0] = 4;
    point[64] = 0x42;
    for (const int answer : { 0, 1, 2 })
    {
        SCOPED_TRACE (answer);
        auto key = makeCallbackKey (point, [answer] (std::string_view, Signature& out)
                                    {
                                        out.fill (0x11);
                                        return answer == 1; });
        Signature s {};
        EXPECT_EQ (key->sign ("data", s), answer == 1);
        if (answer == 1)
        {
            EXPECT_EQ (s[63], 0x11);
        }
        EXPECT_EQ (publicOf (*key), point);
    }
    EXPECT_FALSE (makeCallbackKey (point, {})->sign ("data", *std::make_unique<Signature>()));
}
