/*
 * Trims, clears and renames the samples of pads. The three pad functions check the pad index
 * before they touch a slot, and report through onChange after they have changed one. A rename also
 * goes into a map that lasts for the run, through which currentSamplePath() leads a path saved
 * earlier to the file's present name. The map has no lock, so its users must stay on one thread.
 */
#include "pads/PadEdits.h"

#include "pads/PadRecording.h"
#include "ui/look/text/Translation.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
bool validPad (int pad) noexcept
{
    return pad >= 0 && pad < SamplePads::numPads;
}

void changed (SamplePads& pads)
{
    if (pads.onChange != nullptr)
        pads.onChange();
}

/** Old path to new path of every rename in this run (message thread). */
std::map<juce::String, juce::String>& renamedSamples()
{
    static std::map<juce::String, juce::String> renamed;
    return renamed;
}
} // namespace

// Follows renames step by step: after A became B and B became C, asking for A gives C. The result
// is used only if that file exists; otherwise the caller gets its own path back.
juce::String currentSamplePath (const juce::String& path)
{
    const auto& renamed = renamedSamples();
    auto now = path;
    // A file renamed back and forth names a loop; a few steps always reach the end of a chain.
    for (size_t step = 0; step <= renamed.size() && step < 64; ++step)
    {
        const auto next = renamed.find (now);
        if (next == renamed.end() || next->second == path)
            break;
        now = next->second;
    }
    return now != path && juce::File (now).existsAsFile() ? now : path;
}

void autoTrimPad (SamplePads& pads, int pad)
{
    if (! validPad (pad))
        return;
    auto& voice = pads.pads[(size_t) pad];
    // This copy of the owner holds the sample during the scan. A pad whose active sample is not
    // the owned one is left alone.
    const auto sample = voice.owner;
    if (sample == nullptr || voice.sample.load() != sample.get())
        return;
    // The frame count is the smallest of the stated length and the real buffer sizes, so the scan
    // cannot read past either channel. An empty right channel means mono, and the left is then
    // read for both.
    const int n = std::min ({ (size_t) std::max (sample->length, 0), sample->left.size(),
                              sample->right.empty() ? sample->left.size() : sample->right.size() });
    if (n < PadRecording::minFrames)
        return;
    const float* left = sample->left.data();
    const float* right = sample->right.empty() ? left : sample->right.data();
    const auto loud = [left, right] (int i)
    { return std::abs (left[i]) >= PadRecording::silenceThreshold || std::abs (right[i]) >= PadRecording::silenceThreshold; };

    // The forward scan leaves out the last frame. If it finds nothing loud, both marks fall on
    // that frame.
    int first = -1;
    for (int i = 0; i <= n - 2 && first < 0; ++i)
        if (loud (i))
            first = i;
    int last = -1;
    if (first < 0)
        first = last = n - 1;
    else
    {
        // The backward scan stops before first, so a single loud frame serves as both marks.
        for (int i = n - 1; i > first && last < 0; --i)
            if (loud (i))
                last = i;
        if (last < 0)
            last = first;
    }

    const double rate = std::isfinite (sample->sampleRate) && sample->sampleRate > 0.0 ? sample->sampleRate : 48000.0;
    // The margins are turned into frames and kept inside the sample; b is one past the last frame
    // kept. With 1000 frames, first at 200 and a lead of 50 frames, a is 150 and the start 0.15.
    const int a = std::max (first - (int) (PadRecording::leadSeconds * rate), 0);
    const int b = std::min (last + (int) (PadRecording::tailSeconds * rate), n - 1) + 1;
    // The start stops at 0.999 and the end lies at least 0.001 after it, so the range is not
    // empty.
    const float s = std::min ((float) a / (float) n, 0.999f);
    float e = std::min ((float) b / (float) n, 1.0f);
    if ((float) b / (float) n < s + 0.001f)
        e = s + 0.001f;
    voice.start.exchange (s);
    voice.end.exchange (e);
    changed (pads);
}

void clearPadSlot (SamplePads& pads, int pad)
{
    if (! validPad (pad))
        return;
    auto& voice = pads.pads[(size_t) pad];
    voice.name = {};
    voice.path = {};
    // The full range is restored, so the old trim does not carry over to the next sample.
    voice.start.exchange (0.0f);
    voice.end.exchange (1.0f);
    pads.setSlotSample (pad, nullptr);
    changed (pads);
}

bool renameSampleFile (SamplePads& pads, int pad, const juce::String& newName, juce::String& error)
{
    error = {};
    // A bad index gives an empty path and so ends in the same error as a missing file.
    const auto path = validPad (pad) ? pads.pads[(size_t) pad].path : juce::String();
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
    {
        error = tr ("The sample file no longer exists on disk.");
        return false;
    }
    const juce::File file (path);
    // Characters not allowed in file names are removed, separators included, so the file stays in
    // its folder. The extension is kept: "kick" for snare.wav gives kick.wav.
    const auto base = juce::File::createLegalFileName (newName.trim());
    if (base.isEmpty())
    {
        error = tr ("Enter a file name.");
        return false;
    }
    const auto target = file.getParentDirectory().getChildFile (base + file.getFileExtension());
    // An unchanged name succeeds without onChange. It must be tested before exists(), which would
    // find the file itself.
    if (target.getFullPathName() == file.getFullPathName())
        return true;
    if (target.exists())
    {
        error = tr ("A file named \"") + target.getFileName() + tr ("\" already exists in that folder.");
        return false;
    }
    if (! file.moveFileTo (target))
    {
        error = tr ("Could not rename the file (check the folder permissions).");
        return false;
    }
    renamedSamples()[path] = target.getFullPathName();
    // The target is now a real file name, so an older rename leading away from it no longer holds.
    // Renaming A to B and back leaves only B to A.
    renamedSamples().erase (target.getFullPathName());
    // Every pad that plays the same file follows the rename, not just the one asked for.
    for (auto& voice : pads.pads)
        if (voice.path == path)
        {
            voice.path = target.getFullPathName();
            voice.name = target.getFileNameWithoutExtension();
        }
    changed (pads);
    return true;
}
