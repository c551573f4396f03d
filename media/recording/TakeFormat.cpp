/*
 * Pure helpers that turn a take format and a free-space figure into sample bits, labels and
 * messages. takeBitsPerSample also sets the frame size behind the remaining time.
 */
#include "media/recording/TakeFormat.h"

#include "ui/look/text/Translation.h"

#include <cmath>

namespace Recording
{
int takeBitsPerSample (const TakeFormat& format) noexcept
{
    return format.recFormat != 0 || format.rec24 ? 24 : 32;
}

juce::String takeFormatLabel (const TakeFormat& format)
{
    switch (format.recFormat)
    {
        case 0:
            return format.rec24 ? tr ("WAV 24-bit") : tr ("WAV 32-bit float");
        case 1:
            return tr ("AIFF 24-bit");
        case 2:
            return tr ("M4A (AAC) ") + juce::String (format.recKbps) + " kbps";
        default:
            return tr ("MP3 ") + juce::String (format.recKbps) + " kbps";
    }
}

juce::String remainingText (int64_t freeBytes, double rateHz, const TakeFormat& format)
{
    const auto gigabytes = " (" + juce::String ((double) freeBytes / 1.0e9, 1) + tr (" GB free)");
    // Zero free bytes, which diskTooLow lets pass as unknown, reads as "none" here.
    if (freeBytes <= minFreeBytes || ! std::isfinite (rateHz) || rateHz <= 0.0)
        return tr ("Remaining: none (") + juce::String ((double) freeBytes / 1.0e9, 1) + tr (" GB free)");
    const double bytesPerFrame = takeBitsPerSample (format) == 32 ? 8.0 : 6.0;
    // Only space above the reserve counts: 30 GB free leaves 8525163520 bytes, at 48000 * 8 bytes
    // a second about 22200 s or 370 minutes, shown as 6 hours. Both divisions round down.
    const auto minutes = (int64_t) ((double) (freeBytes - minFreeBytes) / (rateHz * bytesPerFrame) / 60.0);
    if (minutes < 120)
        return tr ("Remaining: ") + juce::String (minutes) + tr (" minutes") + gigabytes;
    return tr ("Remaining: ") + juce::String (minutes / 60) + tr (" hours") + gigabytes;
}

juce::String diskSpaceText (int64_t freeBytes)
{
    return tr ("There is not enough free space on the recording disk: at least 20 GB must stay free (")
           + juce::File::descriptionOfSizeInBytes (freeBytes)
           + tr (" free now). Free some space or choose another folder in Setup > Recording Folder.");
}

int64_t bytesFreeFor (const juce::File& file)
{
    const auto free = file.getBytesFreeOnVolume();
    // JUCE gives 0 when the volume cannot be asked, so a result of 0 means unknown as well as
    // full.
    return free > 0 ? (int64_t) free : 0;
}
} // namespace Recording
