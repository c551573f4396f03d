/*
 * Opens a path without blocking and checks on the open descriptor that it is a regular file.
 * openRegularFile does that work; the stream takes over its descriptor, and the audio reader and
 * the whole-file reader both go through the stream.
 */
#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{
namespace
{
// Owns fd and closes it on destruction. length is the size at opening and is not refreshed, while
// read() goes on to the file's real end.
class RegularFileStream final : public juce::InputStream
{
public:
    RegularFileStream (int fdIn, juce::int64 lengthIn) : fd (fdIn), length (lengthIn) {}
    ~RegularFileStream() override { ::close (fd); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition < 0)
            return false;
        // A position past the end is accepted; a read there gives 0 bytes.
        position = newPosition;
        return true;
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        if (maxBytesToRead <= 0)
            return 0;
        auto* out = static_cast<char*> (destBuffer);
        int got = 0;
        while (got < maxBytesToRead)
        {
            // pread takes its offset from position, so the descriptor's own offset plays no part.
            // A short read goes round again; end of file or an error returns what was got so far.
            const ssize_t n = ::pread (fd, out + got, (size_t) (maxBytesToRead - got), (off_t) position);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += (int) n;
            position += n;
        }
        return got;
    }

private:
    int fd;
    juce::int64 length;
    juce::int64 position = 0;
};
} // namespace

int openRegularFile (const juce::File& file, struct stat& info, LinkPolicy links)
{
    if (file == juce::File())
        return -1;
    // O_NONBLOCK lets the open of a named pipe return at once instead of waiting for a writer;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == LinkPolicy::refuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open (file.getFullPathName().toRawUTF8(), flags);
    if (fd < 0)
        return -1;
    // Asked of the descriptor, not the path, so the file tested is the file read even if the path
    // is replaced meanwhile.
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        return -1;
    }
    // Reads of a regular file never block on O_NONBLOCK anyway; cleared so the descriptor
    // behaves as an ordinary one for whoever reads it.
    const int status = ::fcntl (fd, F_GETFL);
    if (status >= 0)
        ::fcntl (fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

bool isRegularFile (const juce::File& file)
{
    struct stat info
    {
    };
    const int fd = openRegularFile (file, info);
    if (fd < 0)
        return false;
    ::close (fd);
    return true;
}

std::unique_ptr<juce::InputStream> openRegularFileStream (const juce::File& file)
{
    struct stat info
    {
    };
    const int fd = openRegularFile (file, info);
    if (fd < 0)
        return nullptr;
    return std::make_unique<RegularFileStream> (fd, (juce::int64) info.st_size);
}

juce::AudioFormatReader* createReaderForRegularFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;
        // Opened afresh for each format, since a failed attempt deletes the stream it was given
        // (the true below).
        auto in = openRegularFileStream (file);
        if (in == nullptr)
            return nullptr;
        if (auto* reader = format->createReaderFor (in.release(), true))
            return reader;
    }
    return nullptr;
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    if (maxBytes < 0)
        return std::nullopt;
    auto in = openRegularFileStream (file);
    if (in == nullptr || in->getTotalLength() > maxBytes)
        return std::nullopt;
    // One byte past the cap, so a file that grew after its size was taken is refused too.
    juce::MemoryBlock data;
    // With maxBytes 10, a file that grew from 10 to 12 bytes gives 11 here and is refused.
    const auto got = in->readIntoMemoryBlock (data, (juce::pointer_sized_int) maxBytes + 1);
    if ((juce::int64) got > maxBytes)
        return std::nullopt;
    return data;
}
} // namespace platform
