/*
 * Builds the set of CA certificates from two environment variables. SSL_CERT_FILE wins when it
 * names a regular file that opens, and then SSL_CERT_DIR is not looked at. Otherwise each
 * directory listed there is scanned file by file, and the PEM blocks found are joined into one
 * text without repeats. Unreadable files and directories are skipped silently, so a caller learns
 * of an empty result from the source text and the count. The shared accessor runs the collection
 * once, and later changes to the environment do not reach it.
 */
#include "net/orvixlink/core/CaBundle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <string_view>
#include <sys/stat.h>

namespace tamzo::orvixlink
{
namespace
{
constexpr std::string_view beginMarker = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view endMarker = "-----END CERTIFICATE-----";

// Appends to out, which may hold part of the file when a read error makes this return false; the
// caller then drops the text.
bool readWhole (const std::string& path, std::string& out)
{
    std::FILE* f = std::fopen (path.c_str(), "rb");
    if (f == nullptr)
        return false;
    char chunk[16384];
    size_t n = 0;
    while ((n = std::fread (chunk, 1, sizeof (chunk), f)) > 0)
        out.append (chunk, n);
    const bool ok = std::ferror (f) == 0;
    std::fclose (f);
    return ok;
}

std::vector<std::string> listNames (const std::string& directory)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir (directory.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir (dir))
        if (entry->d_name[0] != '.')
            names.emplace_back (entry->d_name);
    ::closedir (dir);
    // readdir gives names in no fixed order; sorting makes the joined text the same from run to
    // run.
    std::sort (names.begin(), names.end());
    return names;
}
} // namespace

std::string readCertificateDirectories (const std::vector<std::string>& directories, int32_t* count)
{
    std::set<std::string> seen;
    std::string output;
    int32_t found = 0;
    for (const auto& directory : directories)
    {
        for (const auto& name : listNames (directory))
        {
            std::string text;
            if (! readWhole (directory + "/" + name, text))
                continue;
            size_t pos = 0;
            // The subtraction cannot wrap, because pos is 0 or the end of a marker found inside
            // text.
            while (text.size() - pos >= beginMarker.size())
            {
                const size_t begin = text.find (beginMarker, pos);
                if (begin == std::string::npos)
                    break;
                // Searching from begin ignores a stray end marker before it. A block without an
                // end marker stops the scan of this file, but the blocks already taken stay.
                const size_t end = text.find (endMarker, begin);
                if (end == std::string::npos)
                    break;
                const size_t after = end + endMarker.size();
                std::string block = text.substr (begin, after - begin);
                block += '\n';
                // Repeats are found by exact text, so one certificate wrapped at different line
                // lengths counts as two.
                if (seen.insert (block).second)
                {
                    output += block;
                    ++found;
                }
                pos = after;
            }
        }
    }
    if (count != nullptr)
        *count = found;
    return output;
}

CaBundle loadCertificates()
{
    CaBundle bundle;
    const char* certFile = std::getenv ("SSL_CERT_FILE");
    if (certFile != nullptr && *certFile != '\0')
    {
        struct stat st
        {
        };
        std::FILE* f = nullptr;
        // The file is opened only to prove that it can be read. The regular-file test comes first
        // because opening a FIFO could block.
        if (::stat (certFile, &st) == 0 && S_ISREG (st.st_mode) && (f = std::fopen (certFile, "rb")) != nullptr)
        {
            std::fclose (f);
            bundle.file = certFile;
            bundle.source = "SSL_CERT_FILE";
            return bundle;
        }
        // This text is kept as a prefix: the directory part below appends to source, so a log
        // shows both the failed file and the fallback.
        bundle.source = std::string ("SSL_CERT_FILE is set but cannot be read (") + certFile + "); ";
    }
    const char* certDir = std::getenv ("SSL_CERT_DIR");
    if (certDir == nullptr || *certDir == '\0')
        return bundle;
    std::vector<std::string> directories;
    const std::string_view value (certDir);
    size_t start = 0;
    // Splits at colons and drops empty parts: "/a::/b" gives "/a" and "/b". With no colon left,
    // colon becomes the size, start moves one past it and the loop ends.
    while (start <= value.size())
    {
        const size_t colon = std::min (value.find (':', start), value.size());
        if (colon > start)
            directories.emplace_back (value.substr (start, colon - start));
        start = colon + 1;
    }
    bundle.source += "SSL_CERT_DIR";
    bundle.pem = readCertificateDirectories (directories, &bundle.count);
    if (bundle.pem.empty())
        bundle.source += ": no certificate found";
    return bundle;
}

const CaBundle& certificateBundle()
{
    static const CaBundle bundle = loadCertificates();
    return bundle;
}
} // namespace tamzo::orvixlink
