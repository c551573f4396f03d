#pragma once

// Opening a file a user or another program named without ever blocking on it: a named pipe
// opened for reading waits for a writer, a device may stream for ever. Every reader of such a
// path opens it here and reads only what this says is a regular file. Any thread.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

#include <sys/stat.h>

namespace platform
{
enum class LinkPolicy
{
    follow,
    refuse
};

/** A descriptor of a regular file opened for reading, without blocking (O_NONBLOCK), with its
    fstat taken on the open descriptor; -1 for anything else (missing, a folder, a named pipe, a
    device, a socket, or a link when links are refused). The caller closes it. */
int openRegularFile (const juce::File& file, struct stat& info, LinkPolicy links = LinkPolicy::follow);

/** True when the path opens as a regular file (checked as above, then closed). For readers that
    must hand a path to a library that opens it itself. */
bool isRegularFile (const juce::File& file);

/** A seekable input stream over a regular file, or nullptr where openRegularFile gives -1. */
std::unique_ptr<juce::InputStream> openRegularFileStream (const juce::File& file);

/** What AudioFormatManager::createReaderFor (file) does (the formats that take the file's
    extension, in their order), reading the file through openRegularFileStream. */
juce::AudioFormatReader* createReaderForRegularFile (juce::AudioFormatManager& formats, const juce::File& file);

/** The bytes of a regular file of at most maxBytes; nothing for anything else, for an unreadable
    file, or one larger than the cap, also when it grew while being read. */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes);
} // namespace platform
