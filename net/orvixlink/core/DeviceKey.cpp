/*
 * Implements the two kinds of device key behind one interface. The file-backed kind defers all
 * work to the first request: under its lock it loads the PEM file or makes a key, stores it if the
 * file's state allows, and keeps it in memory for its lifetime. Signing converts OpenSSL's DER
 * signature to the fixed 64-byte form. The callback kind holds only a public point and forwards
 * signing to the host's function.
 */
#include "net/orvixlink/core/DeviceKey.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tamzo::orvixlink
{
namespace
{
// A file over this size is treated as holding no key, so it is moved aside like any other unusable
// content.
constexpr size_t maxKeyFileBytes = 64 * 1024;

struct PkeyFree
{
    void operator() (EVP_PKEY* k) const { EVP_PKEY_free (k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

struct BioFree
{
    void operator() (BIO* b) const { BIO_free (b); }
};

/** Gives no pass phrase: an encrypted key must not make OpenSSL prompt on the terminal. */
int noPassword (char*, int, int, void*) { return 0; }

class FileKey final : public DeviceKey
{
public:
    FileKey (std::string p, KeyLog l) : path (std::move (p)), log (std::move (l)) {}

    bool publicKey (PublicKey& out) override
    {
        // The lock covers the lazy load as well as the use of the key, so two first calls cannot
        // each make a key and overwrite the other's file.
        const std::lock_guard<std::mutex> guard (lock);
        if (! ensureKey())
            return false;
        size_t length = 0;
        if (EVP_PKEY_get_octet_string_param (key.get(), OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, out.data(), out.size(), &length) != 1)
            return false;
        // Only a 65-byte point starting with 4 passes; a compressed point would be 33 bytes long.
        return length == out.size() && out[0] == 4;
    }

    bool sign (std::string_view message, Signature& out) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (! ensureKey())
            return false;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        if (ctx == nullptr)
            return false;
        // A P-256 signature in DER takes at most 72 bytes: a 2-byte header and two integers of up
        // to 2 + 33 bytes each.
        unsigned char der[80];
        size_t derLength = sizeof (der);
        const bool signedOk = EVP_DigestSignInit (ctx, nullptr, EVP_sha256(), nullptr, key.get()) == 1
                              && EVP_DigestSign (ctx, der, &derLength, reinterpret_cast<const unsigned char*> (message.data()), message.size()) == 1;
        EVP_MD_CTX_free (ctx);
        if (! signedOk)
            return false;
        // d2i_ECDSA_SIG advances the pointer it is given, so it gets a copy.
        const unsigned char* p = der;
        ECDSA_SIG* sig = d2i_ECDSA_SIG (nullptr, &p, (long) derLength);
        if (sig == nullptr)
            return false;
        // DER drops leading zeros, but the output needs fixed widths. BN_bn2binpad fills from the
        // left: an r of 31 significant bytes is written as one zero byte and then those 31.
        const bool ok = BN_bn2binpad (ECDSA_SIG_get0_r (sig), out.data(), 32) == 32
                        && BN_bn2binpad (ECDSA_SIG_get0_s (sig), out.data() + 32, 32) == 32;
        ECDSA_SIG_free (sig);
        return ok;
    }

private:
    // The outcome of load, which decides in ensureKey whether the file may be replaced, moved or
    // must stay as it is.
    enum class Found
    {
        missing, // no file: make one
        unusable, // cannot be opened or is no regular file: leave it alone
        noKey, // opened, but no private key could be read from it
        loaded
    };

    const std::string path;
    const KeyLog log;
    std::mutex lock;
    Pkey key;

    void note (const std::string& line) const
    {
        if (log)
            log ("orvixlink: device key: " + line);
    }

    Found load()
    {
        const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
        // Only a file that does not exist counts as missing. Any other error, such as a denied
        // permission, may hide a good key that must not be replaced.
        if (fd < 0)
            return errno == ENOENT ? Found::missing : Found::unusable;
        struct stat st
        {
        };
        // The check and the later fchmod both work on the open descriptor, so they concern the
        // file that was read even if the path is renamed meanwhile.
        if (::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode))
        {
            ::close (fd);
            return Found::unusable;
        }
        std::vector<char> bytes;
        char chunk[4096];
        bool readFailed = false;
        for (;;)
        {
            const ssize_t n = ::read (fd, chunk, sizeof (chunk));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                readFailed = true;
                break;
            }
            if (n == 0)
                break;
            bytes.insert (bytes.end(), chunk, chunk + n);
            // Stops after the first chunk that passes the limit, which bounds the memory used for
            // a huge file.
            if (bytes.size() > maxKeyFileBytes)
                break;
        }
        // A read error says nothing about the content, so the file is left alone and not reported
        // as holding no key.
        if (readFailed)
        {
            ::close (fd);
            return Found::unusable;
        }
        Pkey loaded;
        if (bytes.size() <= maxKeyFileBytes)
        {
            std::unique_ptr<BIO, BioFree> bio (BIO_new_mem_buf (bytes.data(), (int) bytes.size()));
            if (bio != nullptr)
                loaded.reset (PEM_read_bio_PrivateKey (bio.get(), nullptr, noPassword, nullptr));
        }
        // The buffer may hold a private key in plain text, so it is overwritten before it is
        // freed, whether or not parsing worked.
        OPENSSL_cleanse (bytes.data(), bytes.size());
        if (loaded == nullptr)
        {
            ::close (fd);
            return Found::noKey;
        }
        // The mask picks the group and other bits: 0644 leaves 044 and is tightened, 0600 leaves
        // 0. A failed change is only logged, and the key is still used.
        if ((st.st_mode & 077) != 0)
        {
            if (::fchmod (fd, 0600) == 0)
                note ("key file was readable by others; now owner-only: " + path);
            else
                note ("key file is readable by others and its mode could not be changed: " + path);
        }
        ::close (fd);
        key = std::move (loaded);
        return Found::loaded;
    }

    /** Moves the file aside to the first free "<path>.bad", "<path>.bad2", ... */
    bool moveAside()
    {
        for (int n = 1; n < 100; ++n)
        {
            const std::string target = path + ".bad" + (n == 1 ? std::string() : std::to_string (n));
            // RENAME_NOREPLACE tests and renames in one step, so an earlier file set aside is
            // never overwritten. A taken name leads to the next number, up to ".bad99"; any other
            // error gives up.
            if (::renameat2 (AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            {
                note ("key file held no usable key; moved to " + target);
                return true;
            }
            if (errno != EEXIST)
                break;
        }
        return false;
    }

    /** Writes the key through an owner-only temporary file renamed over the path. */
    bool save (EVP_PKEY* k)
    {
        std::unique_ptr<BIO, BioFree> mem (BIO_new (BIO_s_mem()));
        if (mem == nullptr || PEM_write_bio_PrivateKey (mem.get(), k, nullptr, nullptr, 0, nullptr, nullptr) != 1)
            return false;
        char* pem = nullptr;
        // pem points into the BIO's own memory: it is not freed here and is valid only while mem
        // lives.
        const long pemLength = BIO_get_mem_data (mem.get(), &pem);
        if (pemLength <= 0 || pem == nullptr)
            return false;

        std::string temp;
        int fd = -1;
        // O_EXCL refuses a name already in use, and a new random suffix is then tried. Six bytes
        // make 12 hex digits, which fit the 16-byte suffix with their NUL. Other open errors would
        // only repeat, so they end the loop.
        for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
        {
            unsigned char r[6];
            if (RAND_bytes (r, sizeof (r)) != 1)
                return false;
            char suffix[16];
            std::snprintf (suffix, sizeof (suffix), "%02x%02x%02x%02x%02x%02x", r[0], r[1], r[2], r[3], r[4], r[5]);
            temp = path + ".tmp-" + suffix;
            fd = ::open (temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0)
            return false;
        // The umask can remove bits from the mode given to open; fchmod sets exactly 0600.
        bool ok = ::fchmod (fd, 0600) == 0;
        // write may take fewer bytes than asked, so the loop goes on from done until all are
        // written.
        for (long done = 0; ok && done < pemLength;)
        {
            const ssize_t n = ::write (fd, pem + done, (size_t) (pemLength - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                done += n;
        }
        // The data is flushed before the rename, so that a crash does not leave the final path
        // naming an incomplete key.
        ok = ok && ::fsync (fd) == 0;
        // close stands first in the condition so that the descriptor is released even after an
        // earlier failure.
        ok = ::close (fd) == 0 && ok;
        ok = ok && ::rename (temp.c_str(), path.c_str()) == 0;
        if (! ok)
            ::unlink (temp.c_str());
        return ok;
    }

    // Call with the lock held. Once key is set it is not replaced, so the identity stays the same
    // for this object's lifetime. When no key can be made, key stays null and the next call tries
    // again.
    bool ensureKey()
    {
        if (key != nullptr)
            return true;
        const Found found = load();
        if (found == Found::loaded)
            return true;

        // The new key is made before the old file is touched, so a failure here leaves the file in
        // place.
        Pkey made (EVP_PKEY_Q_keygen (nullptr, nullptr, "EC", "P-256"));
        if (made == nullptr)
            return false;
        bool keepInMemory = found == Found::unusable;
        if (found == Found::unusable)
            note ("key file cannot be opened; this run keeps a key in memory only: " + path);
        if (found == Found::noKey && ! moveAside())
        {
            note ("key file held no usable key and could not be moved aside; this run keeps a key in memory only: " + path);
            keepInMemory = true;
        }
        // A failed save does not fail the call: the key works for this run, but the next run will
        // not find it in the file.
        if (! keepInMemory && ! save (made.get()))
            note ("key file could not be written; this run keeps a key in memory only: " + path);
        key = std::move (made);
        return true;
    }
};

// Its members are const and it takes no lock, so signer can be entered by several threads at once
// if they sign through the same object.
class CallbackKey final : public DeviceKey
{
public:
    CallbackKey (const PublicKey& k, KeySigner s) : point (k), signer (std::move (s)) {}

    bool publicKey (PublicKey& out) override
    {
        out = point;
        return point[0] == 4;
    }

    bool sign (std::string_view message, Signature& out) override { return signer ? signer (message, out) : false; }

private:
    const PublicKey point;
    const KeySigner signer;
};
} // namespace

std::shared_ptr<DeviceKey> makeFileKey (std::string path, KeyLog log) { return std::make_shared<FileKey> (std::move (path), std::move (log)); }

std::shared_ptr<DeviceKey> makeCallbackKey (const PublicKey& publicKey, KeySigner signer) { return std::make_shared<CallbackKey> (publicKey, std::move (signer)); }
} // namespace tamzo::orvixlink
