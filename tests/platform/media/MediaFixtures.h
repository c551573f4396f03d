#pragma once

// Test files made on the spot by the ffmpeg command into a temporary folder:
// tones of known frequency, level and length in each format the player reads,
// and the reference decode of a file by the same command.

#include <juce_core/juce_core.h>

#include <cstring>
#include <vector>

namespace mediatest
{
/** A temporary folder, deleted with its files. */
struct TempFolder
{
    TempFolder() : dir (juce::File::createTempFile ("zantu-media")) { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
    juce::File file (const juce::String& name) const { return dir.getChildFile (name); }
    juce::File dir;
};

/** Runs ffmpeg with args (quiet, overwriting); true when it succeeded. */
inline bool ffmpeg (const juce::StringArray& args, juce::String* output = nullptr)
{
    juce::StringArray cmd { "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y" };
    cmd.addArray (args);
    juce::ChildProcess p;
    if (! p.start (cmd, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;
    const auto text = p.readAllProcessOutput();
    if (output != nullptr)
        *output = text;
    return p.waitForProcessToFinish (60000) && p.getExitCode() == 0;
}

/** A sine tone of frequencyHz at amplitude (linear, 0..1) for seconds, written
    with the codec arguments to file. */
inline bool makeTone (const juce::File& file, double frequencyHz, int rate, int channels, double seconds,
                      const juce::StringArray& codecArgs, double amplitude = 0.5)
{
    const auto one = juce::String (amplitude) + "*sin(2*PI*" + juce::String (frequencyHz) + "*t)";
    juce::StringArray each;
    for (int c = 0; c < channels; ++c)
        each.add (one);
    juce::StringArray args { "-f", "lavfi", "-i",
                             "aevalsrc=" + each.joinIntoString ("|") + ":s=" + juce::String (rate) + ":d=" + juce::String (seconds) };
    args.addArray (codecArgs);
    args.add (file.getFullPathName());
    return ffmpeg (args);
}

/** A sine tone of frequencyHz at amplitude 0.5 for seconds as ffmpeg writes a WAV to a pipe (16-bit,
    RIFF and data sizes 0xFFFFFFFF), redirected into file. */
inline bool makePipeWav (const juce::File& file, double frequencyHz, int rate, int channels, double seconds)
{
    juce::StringArray each;
    for (int c = 0; c < channels; ++c)
        each.add ("0.5*sin(2*PI*" + juce::String (frequencyHz) + "*t)");
    const juce::String line = "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i 'aevalsrc=" + each.joinIntoString ("|")
                              + ":s=" + juce::String (rate) + ":d=" + juce::String (seconds) + "' -c:a pcm_s16le -f wav - > '"
                              + file.getFullPathName() + "'";
    juce::ChildProcess p;
    return p.start (juce::StringArray { "sh", "-c", line }, juce::ChildProcess::wantStdErr) && p.waitForProcessToFinish (60000)
           && p.getExitCode() == 0 && file.getSize() > 44;
}

/** The file decoded by the ffmpeg command: interleaved floats at the file's
    own rate and channel count. */
inline std::vector<float> referenceDecode (const juce::File& file, const TempFolder& temp)
{
    const auto raw = temp.file (file.getFileName() + ".f32");
    if (! ffmpeg ({ "-i", file.getFullPathName(), "-vn", "-f", "f32le", "-c:a", "pcm_f32le", raw.getFullPathName() }))
        return {};
    juce::MemoryBlock bytes;
    raw.loadFileAsData (bytes);
    std::vector<float> samples (bytes.getSize() / sizeof (float));
    std::memcpy (samples.data(), bytes.getData(), samples.size() * sizeof (float));
    return samples;
}
} // namespace mediatest
