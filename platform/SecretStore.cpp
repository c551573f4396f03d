/*
 * Keeps a secret in one owner-only file. store() writes a temporary file beside the target and
 * renames it over, so a reader finds the old secret or the new one, not half of one. load() takes
 * the file only after its owner, mode, size and text pass, and otherwise answers an empty string.
 */
#include "platform/SecretStore.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Checked before load() allocates its buffer; a file of 16385 bytes reads as no secret.
constexpr off_t maxSecretBytes = 16384;

class FileSecretStore final : public platform::SecretStore
{
public:
    FileSecretStore (juce::File folderIn, juce::String nameIn) : folder (std::move (folderIn)), name (std::move (nameIn)) {}

    juce::String load() override
    {
        struct stat info
        {
        };
        const int fd = platform::openRegularFile (file(), info, platform::LinkPolicy::refuse);
        if (fd < 0)
            return {};
        // Stays empty unless the checks below pass: mode 0640 & 077 leaves 040 and is refused,
        // 0600 leaves 0.
        juce::String secret;
        // A link, another user's file or one others may read is not ours to trust.
        if (info.st_uid == ::getuid() && (info.st_mode & 077) == 0 && info.st_size > 0 && info.st_size <= maxSecretBytes)
        {
            juce::HeapBlock<char> bytes ((size_t) info.st_size);
            ssize_t got = 0;
            while (got < info.st_size)
            {
                const ssize_t n = ::read (fd, bytes.get() + got, (size_t) (info.st_size - got));
                if (n <= 0)
                    break;
                got += n;
            }
            // The framework's UTF-8 reader runs past the end of a cut or malformed sequence; what
            // we wrote is valid UTF-8, anything else is refused.
            if (got == info.st_size && juce::CharPointer_UTF8::isValidString (bytes.get(), (int) got))
                secret = juce::String::fromUTF8 (bytes.get(), (int) got).trim();
        }
        ::close (fd);
        return secret;
    }

    bool store (const juce::String& secret) override
    {
        const auto target = file();
        // ENOENT counts as success, because a file that is already gone is the wanted result.
        if (secret.isEmpty())
            return ::unlink (target.getFullPathName().toRawUTF8()) == 0 || errno == ENOENT;
        if (! makeFolder())
            return false;
        // In the target's folder, because rename cannot cross file systems; the process id keeps
        // two processes apart.
        const auto temp = folder.getChildFile (name + ".tmp-" + juce::String::toHexString ((juce::int64)::getpid()));
        const auto tempPath = temp.getFullPathName();
        ::unlink (tempPath.toRawUTF8());
        // O_EXCL fails on an existing name, hence the unlink of a leftover first. Mode 0600 at
        // creation means others can at no moment open it.
        const int fd = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const std::string bytes = secret.toStdString();
        size_t done = 0;
        bool ok = true;
        while (ok && done < bytes.size())
        {
            const ssize_t n = ::write (fd, bytes.data() + done, bytes.size() - done);
            ok = n > 0;
            done += ok ? (size_t) n : 0;
        }
        // On disk before the rename; otherwise a crash could leave the target name on an empty
        // file.
        ok = ok && ::fsync (fd) == 0;
        // close stands left of && so that it runs after a failure too.
        ok = ::close (fd) == 0 && ok;
        ok = ok && ::rename (tempPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
        if (! ok)
            ::unlink (tempPath.toRawUTF8());
        return ok;
    }

private:
    juce::File file() const { return folder.getChildFile (name); }

    bool makeFolder() const
    {
        const auto path = folder.getFullPathName();
        if (! folder.isDirectory())
        {
            if (! folder.getParentDirectory().createDirectory())
                return false;
            // EEXIST is accepted because another process may have made the folder meanwhile; the
            // check below decides.
            if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        struct stat info
        {
        };
        // lstat does not follow links, so a link to a folder is refused even though isDirectory()
        // accepted it.
        return ::lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid();
    }

    juce::File folder;
    juce::String name;
};
} // namespace

std::unique_ptr<platform::SecretStore> platform::SecretStore::inFolder (const juce::File& folder, const juce::String& name)
{
    return std::make_unique<FileSecretStore> (folder, name);
}
