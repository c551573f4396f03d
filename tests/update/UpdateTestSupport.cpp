/*
 * Provides what the update tests need from outside: throwaway Ed25519 keys with signed manifests,
 * a local HTTPS server run by a Python script, archives with arbitrary entries and a digest of a
 * folder tree. A manifest is built by filling releasePayload, turning it into text and wrapping
 * that text with its signature. Server sets SSL_CERT_FILE for the whole process while it lives, so
 * a second one alive at the same time would replace the first one's certificate.
 */
#include "UpdateTestSupport.h"

#include "platform/Sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace updatetest
{
Signer::Signer()
{
    // Stays null if a step fails, and key is then null too.
    EVP_PKEY* made = nullptr;
    if (auto* ctx = EVP_PKEY_CTX_new_id (EVP_PKEY_ED25519, nullptr))
    {
        if (EVP_PKEY_keygen_init (ctx) == 1)
            EVP_PKEY_keygen (ctx, &made);
        EVP_PKEY_CTX_free (ctx);
    }
    key = made;
}

Signer::~Signer() { EVP_PKEY_free (static_cast<EVP_PKEY*> (key)); }

juce::String Signer::publicHex() const
{
    unsigned char raw[32];
    size_t n = sizeof (raw);
    // n goes in as the buffer size and comes back as the length written. The 32 bytes become 64
    // hex digits without spaces, as the group size is 0.
    if (EVP_PKEY_get_raw_public_key (static_cast<EVP_PKEY*> (key), raw, &n) != 1)
        return {};
    return juce::String::toHexString (raw, (int) n, 0);
}

juce::String Signer::sign (const juce::String& text) const
{
    unsigned char signature[64];
    size_t n = sizeof (signature);
    auto* ctx = EVP_MD_CTX_new();
    // Ed25519 takes the message itself, so no digest is named and the one-shot EVP_DigestSign is
    // used instead of separate update calls.
    const bool ok = EVP_DigestSignInit (ctx, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*> (key)) == 1
                    && EVP_DigestSign (ctx, signature, &n, reinterpret_cast<const unsigned char*> (text.toRawUTF8()),
                                       text.getNumBytesAsUTF8())
                           == 1;
    EVP_MD_CTX_free (ctx);
    return ok ? juce::Base64::toBase64 (signature, n) : juce::String();
}

juce::var Signer::envelope (const juce::String& payload) const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("format", 1);
    // The payload travels as a string, not as nested JSON, so a reader gets back exactly the text
    // that was signed.
    o->setProperty ("payload", payload);
    o->setProperty ("signature", sign (payload));
    return juce::var (o);
}

juce::DynamicObject::Ptr releasePayload (const juce::String& version, const juce::String& serverBase, juce::int64 size, const juce::String& sha)
{
    juce::DynamicObject::Ptr file = new juce::DynamicObject();
    const auto name = "ZantuMix-" + version + ".zip";
    file->setProperty ("name", name);
    file->setProperty ("url", serverBase + "/v1/files/" + Ota::applicationId + "/" + Ota::platformId + "/" + version + "/" + name);
    file->setProperty ("sha256", sha);
    file->setProperty ("size", size);
    juce::DynamicObject::Ptr p = new juce::DynamicObject();
    p->setProperty ("product", Ota::releaseProduct);
    p->setProperty ("app", Ota::applicationId);
    p->setProperty ("platform", Ota::platformId);
    p->setProperty ("version", version);
    p->setProperty ("file", juce::var (file.get()));
    p->setProperty ("notes", "Faster meters.");
    return p;
}

juce::String signedManifest (const Signer& signer, const juce::var& payload, const juce::var& policy)
{
    auto root = signer.envelope (juce::JSON::toString (payload, true));
    // Added after signing and beside the payload, so the envelope's signature does not cover it.
    if (! policy.isVoid())
        root.getDynamicObject()->setProperty ("policy", policy);
    return juce::JSON::toString (root, true);
}

Server::Server()
{
    dir = juce::File::createTempFile ("update-server");
    dir.createDirectory();
    root().createDirectory();
    const auto cert = dir.getChildFile ("cert.pem"), keyFile = dir.getChildFile ("key.pem");
    juce::ChildProcess openssl;
    if (! openssl.start (juce::StringArray { "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                             "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                             keyFile.getFullPathName(), "-out", cert.getFullPathName() },
                         0)
        || ! openssl.waitForProcessToFinish (30000))
        return;
    // OpenSSL's default certificate lookup reads this variable, which lets clients in this process
    // accept the self-signed certificate.
    setenv ("SSL_CERT_FILE", cert.getFullPathName().toRawUTF8(), 1);
    const auto script = juce::File (ZANTU_UPDATE_TEST_DIR).getChildFile ("update_server.py");
    if (! server.start (juce::StringArray { "python3", script.getFullPathName(), cert.getFullPathName(), keyFile.getFullPathName(),
                                            root().getFullPathName(), dir.getChildFile ("log.txt").getFullPathName() },
                        juce::ChildProcess::wantStdOut))
        return;
    char line[32] = {};
    int at = 0;
    // Reads the port line byte by byte, since a larger read could block while the server keeps its
    // output open. Stopping at 31 leaves a terminating zero, and getIntValue ignores a trailing
    // newline.
    while (at < 31 && server.readProcessOutput (line + at, 1) == 1 && line[at] != '\n')
        ++at;
    port = juce::String (line).getIntValue();
}

Server::~Server()
{
    server.kill();
    // The process must be gone before its folder, with the log it writes, is deleted.
    server.waitForProcessToFinish (5000);
    unsetenv ("SSL_CERT_FILE");
    dir.deleteRecursively();
}

juce::StringArray Server::requests() const
{
    juce::StringArray lines;
    lines.addLines (dir.getChildFile ("log.txt").loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

bool makeZip (const juce::File& out, const juce::StringArray& entries)
{
    juce::StringArray argv { "python3", juce::File (ZANTU_UPDATE_TEST_DIR).getChildFile ("make_zip.py").getFullPathName(),
                             out.getFullPathName() };
    argv.addArray (entries);
    juce::ChildProcess p;
    // The arguments reach the script without a shell, so entries with quotes, spaces or ../ arrive
    // unchanged.
    return p.start (argv, 0) && p.waitForProcessToFinish (30000) && p.getExitCode() == 0;
}

juce::String treeDigest (const juce::File& folder)
{
    Sha256 digest;
    juce::Array<juce::File> all;
    for (const auto& e : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        all.add (e.getFile());
    // Directory iteration has no fixed order; without sorting, equal trees could give different
    // digests.
    std::sort (all.begin(), all.end());
    for (const auto& f : all)
    {
        const auto name = f.getRelativePathFrom (folder).toStdString();
        // The extra byte is the terminating zero, which keeps neighbouring names apart: "ab", "c"
        // differs from "a", "bc".
        digest.update (name.data(), name.size() + 1);
        // Links are tested first because existsAsFile follows them; the target's text is hashed,
        // not what it points to.
        if (f.isSymbolicLink())
        {
            const auto target = f.getNativeLinkedTarget().toStdString();
            digest.update (target.data(), target.size() + 1);
        }
        else if (f.existsAsFile())
        {
            juce::MemoryBlock data;
            f.loadFileAsData (data);
            digest.update (data.getData(), data.getSize());
        }
    }
    return Sha256::toHex (digest.finish());
}
} // namespace updatetest
