#pragma once

// The speech model's download: a model file fetched over HTTPS into the
// models folder through a ".part" file that becomes the model only when its
// size and SHA-256 digest are the expected ones. A download that is stopped,
// too short, too long or damaged leaves neither the ".part" nor a model; a
// ".part" left by a killed process is deleted by the next download.
// Engine thread (or a tool's main thread).

#include <juce_core/juce_core.h>

#include <functional>

namespace Karaoke
{
struct ModelSource
{
    juce::String url; ///< https address of the model file
    juce::int64 size = 0; ///< exact size in bytes
    juce::String sha256; ///< 64 lowercase hexadecimal digits; empty fails the check
};

struct DownloadHooks
{
    std::function<void (int percent)> progress; ///< each time the whole percentage changes
    std::function<bool()> exitRequested; ///< true stops the download as incomplete
};

/** The downloaded model, named fileName in folder, or an empty file with failure set to the
    reason (an untranslated message). */
juce::File downloadModel (const ModelSource& source, const juce::File& folder, const juce::String& fileName,
                          const DownloadHooks& hooks, juce::String& failure);

/** The SHA-256 of the file as 64 lowercase hexadecimal digits; empty when it does not open. */
juce::String sha256OfFile (const juce::File& file);
} // namespace Karaoke
