#pragma once

// Test files made on the spot by the ffmpeg command into a temporary folder:
// tones of known frequency, level and length in each format the player reads,
// and the reference decode of a file by the same command.

#include <juce_core/juce_core.h>

#include <cstring>
#include <string>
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

/** The first share (0..1) of source's bytes in out, as a download or copy that stopped there
    leaves it; out, or no file when source cannot be read. */
inline juce::File cutAt (const juce::File& source, const juce::File& out, double share)
{
    juce::MemoryBlock bytes;
    if (! source.loadFileAsData (bytes) || ! out.replaceWithData (bytes.getData(), (size_t) ((double) bytes.getSize() * share)))
        return {};
    return out;
}

/** A format the song reader opens, as the fixtures of the length tables make it from a WAV. */
struct SongFormat
{
    const char* name;
    const char* extension;
    /** ffmpeg's codec arguments; empty for a file sox writes. */
    std::vector<std::string> codec;
    /** How far (frames) the program's decoder and ffmpeg's may end apart: one codec frame for the
        formats whose decoders trim their edges differently, 0 where both give every frame. */
    int toleranceFrames;
};

/** Every format the song reader opens: WAV, AIFF, FLAC (as ffmpeg writes it and with sox's seek
    table), Ogg Vorbis, Opus, M4A with its sample table before the audio, CAF, CBR and VBR MP3
    with their Info and Xing headers. */
inline const std::vector<SongFormat>& songFormats()
{
    static const std::vector<SongFormat> formats {
        { "WAV", "wav", { "-c:a", "pcm_s16le" }, 0 },
        { "AIFF", "aiff", { "-c:a", "pcm_s16be" }, 0 },
        { "FLAC", "flac", { "-c:a", "flac" }, 0 },
        { "FLAC with a seek table", "flac", {}, 0 },
        { "Ogg Vorbis", "ogg", { "-c:a", "libvorbis" }, 2048 },
        { "Opus", "opus", { "-c:a", "libopus" }, 960 },
        { "M4A", "m4a", { "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart" }, 1024 },
        // A PCM CAF's length is its size at its rate: a cut through a frame counts that frame.
        { "CAF", "caf", { "-c:a", "pcm_s16le" }, 1 },
        { "CBR MP3", "mp3", { "-c:a", "libmp3lame", "-b:a", "128k" }, 1152 },
        { "VBR MP3", "mp3", { "-c:a", "libmp3lame", "-q:a", "0" }, 1152 },
    };
    return formats;
}

/** source (a WAV) written in format to out; true when the encoder succeeded. */
inline bool encodeSong (const juce::File& source, const SongFormat& format, const juce::File& out)
{
    if (format.codec.empty())
    {
        juce::ChildProcess sox;
        return sox.start (juce::StringArray { "sox", source.getFullPathName(), out.getFullPathName() }, juce::ChildProcess::wantStdErr)
               && sox.waitForProcessToFinish (60000) && sox.getExitCode() == 0;
    }
    juce::StringArray args { "-i", source.getFullPathName() };
    for (const auto& a : format.codec)
        args.add (a);
    args.add (out.getFullPathName());
    return ffmpeg (args);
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
