#pragma once

// Saving the retrospective ring's last five minutes: the capture (copied on
// the message thread while the audio thread writes on, with a guard that
// drops whatever the writer may have passed over during the copy), the
// checks (too little audio, the disk rule), and the file job on a short
// thread of its own. The file's name is claimed exclusively: an existing
// file is never replaced, the next free "(2)" name is taken instead.

#include "engine/record/RetroRecorder.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace Recording
{
/** The last min(300 s, written) frames of the ring, oldest first; rate 0 when empty.
    duringCopy is a test seam that runs between the copy and the guard's re-read. */
std::shared_ptr<RetroRecorder::Take> captureRecent (const RetroRecorder& recorder,
                                                    const std::function<void()>& duringCopy = nullptr);

struct RetroSaveRequest
{
    RetroRecorder* recorder = nullptr;
    juce::File folder;
    bool aif = false;
    /** WAV files hold 32-bit float samples ("rec32Float"), else 24-bit. */
    bool float32 = true;
    int64_t freeBytes = 0;
    juce::Time now = juce::Time::getCurrentTime();
    std::function<void()> duringCopy;
};

struct RetroSaveStart
{
    enum class Outcome
    {
        started,
        nothingRecorded, // info box "Retrospective Record"
        diskLow // "Recording disk" box
    };
    Outcome outcome = Outcome::started;
    juce::String message;
    juce::File file;
};

/** Message thread: captures, checks, switches the recorder off (ring released) and starts the
    writer; done(error, file) runs on the message thread when the file is written (error empty)
    or failed. Nothing is started unless the outcome is started. */
RetroSaveStart startRetroSave (RetroSaveRequest request, std::function<void (const juce::String& error, const juce::File& file)> done);

/** The writer job's own step (any thread but the audio thread): writes take into file (already
    created empty); returns the error text, empty on success. */
juce::String writeRetroFile (const RetroRecorder::Take& take, const juce::File& file, bool float32);
} // namespace Recording
