#pragma once

// Trust anchors for the library's TLS connections: collected once per process
// from SSL_CERT_FILE and SSL_CERT_DIR, then shared read-only. Certificates are
// not parsed here; libcurl and OpenSSL judge them. Any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace tamzo::orvixlink
{
struct CaBundle
{
    /** A CA file for CURLOPT_CAINFO: SSL_CERT_FILE when it names a readable regular file. */
    std::string file;
    /** The certificate blocks of SSL_CERT_DIR as one PEM text (for CURLOPT_CAINFO_BLOB). */
    std::string pem;
    /** Where the anchors came from, for connection logs; empty when neither variable was set. */
    std::string source;
    /** Blocks in pem (0 when file is used). */
    int32_t count = 0;
};

/** The process-wide bundle, collected by the first call (thread-safe) and never rebuilt. */
const CaBundle& certificateBundle();

/** One collection from the current environment. */
CaBundle loadCertificates();

/** The unique PEM certificate blocks of the directories (in order, names sorted byte-wise,
    dotted names skipped), each ending in one line feed; count receives their number. */
std::string readCertificateDirectories (const std::vector<std::string>& directories, int32_t* count);
} // namespace tamzo::orvixlink
