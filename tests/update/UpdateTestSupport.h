#pragma once

// Shared pieces of the update tests: an Ed25519 signer with a key made for
// the test, manifests built and signed with it, the local HTTPS server of
// update_server.py with a certificate made by openssl at start, zip archives
// made by make_zip.py, and a recursive digest of a folder.

#include "update/Ota.h"

#include <juce_core/juce_core.h>

namespace updatetest
{
class Signer
{
public:
    Signer();
    ~Signer();
    Signer (const Signer&) = delete;
    Signer& operator= (const Signer&) = delete;

    /** The public key as 64 hex digits. */
    juce::String publicHex() const;
    /** The Base64 of the signature over the UTF-8 bytes of text. */
    juce::String sign (const juce::String& text) const;
    /** {"format": 1, "payload": payload, "signature": ...} as an object. */
    juce::var envelope (const juce::String& payload) const;

private:
    void* key = nullptr;
};

/** The release payload of a valid manifest for version on serverBase. */
juce::DynamicObject::Ptr releasePayload (const juce::String& version, const juce::String& serverBase, juce::int64 size = 4096,
                                         const juce::String& sha = juce::String::repeatedString ("ab", 32));

/** The manifest text: the payload written as JSON, signed by signer. */
juce::String signedManifest (const Signer& signer, const juce::var& payload, const juce::var& policy = {});

/** The scripted HTTPS server on 127.0.0.1; its certificate is trusted through
    SSL_CERT_FILE while the object lives. */
class Server
{
public:
    Server();
    ~Server();

    bool started() const { return port > 0; }
    juce::String base() const { return "https://127.0.0.1:" + juce::String (port); }
    /** The served folder. */
    juce::File root() const { return dir.getChildFile ("root"); }
    /** The paths requested so far. */
    juce::StringArray requests() const;

private:
    juce::File dir;
    juce::ChildProcess server;
    int port = 0;
};

/** Runs make_zip.py: out, then entries "name=content", "name/", "name@target". */
bool makeZip (const juce::File& out, const juce::StringArray& entries);

/** A digest of every name, link target and file content under folder. */
juce::String treeDigest (const juce::File& folder);
} // namespace updatetest
