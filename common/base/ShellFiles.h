#pragma once

// Small file helpers of the application shell: text files written whole with
// CR LF line ends, size-capped reading, and the two file operations the shell
// depends on for not losing data, replaceable so tests can make them fail
// (tests run as root, where read-only files and folders do not stop a write).
// Message thread.

#include <juce_core/juce_core.h>

#include <functional>

namespace ShellFiles
{
/** Text files the shell reads (settings, requests) larger than this are not read. */
inline constexpr juce::int64 maxTextFileBytes = 64 * 1024 * 1024;

/** The file's text, or empty when it is missing, a folder, unreadable or larger than maxBytes. */
juce::String readCapped (const juce::File& file, juce::int64 maxBytes = maxTextFileBytes);

/** Writes the lines joined by line feeds plus a final one, each written as CR LF,
    through a temporary file. */
bool writeLines (const juce::File& file, const juce::StringArray& lines);

/** Copies a file or a whole folder; the shell's copies go through it. */
using CopyFunction = std::function<bool (const juce::File& source, const juce::File& target)>;
/** Writes a whole text file; the shell's markers go through it. */
using WriteFunction = std::function<bool (const juce::File& file, const juce::String& text)>;

struct Operations
{
    CopyFunction copy;
    WriteFunction write;
};

/** The operations in use (real ones unless a test replaced them). */
Operations& operations();

/** Restores the real operations. */
void resetOperations();

bool copy (const juce::File& source, const juce::File& target);
bool write (const juce::File& file, const juce::String& text);
} // namespace ShellFiles
