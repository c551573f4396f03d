/*
 * Saves the latest stretch of sound in a recorder's ring buffer to an audio file. startRetroSave
 * copies the ring on the calling thread, refuses if there is too little sound or disk space, turns
 * recording off and claims a file; a launched thread then writes it and passes the result to done
 * on the message thread. The ring may be written to during the copy, so captureRecent drops what
 * could have been overtaken. A refusal is told in the returned value, without calling done.
 */
#include "media/recording/RetroSave.h"

#include "media/recording/TakeFiles.h"
#include "media/recording/TakeFormat.h"
#include "platform/FloatWavHeader.h"
#include "ui/look/text/Translation.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace Recording
{
std::shared_ptr<RetroRecorder::Take> captureRecent (const RetroRecorder& recorder, const std::function<void()>& duringCopy)
{
    auto take = std::make_shared<RetroRecorder::Take>();
    take->rate = 0.0;
    auto* ring = recorder.ring.load (std::memory_order_acquire);
    if (ring == nullptr || ring->capacity <= 0 || ! std::isfinite (ring->sampleRate) || ring->sampleRate <= 0.0)
        return take;
    const int64_t written = ring->writePos.load (std::memory_order_acquire);
    if (written <= 0)
        return take;
    const auto size = (int64_t) ring->capacity;
    const int64_t n = std::min ({ (int64_t) std::floor (ring->sampleRate * RetroRecorder::saveSeconds), written, size });
    take->rate = ring->sampleRate;
    take->buffer.setSize (2, (int) n);
    const int64_t start = written - n;
    int64_t done = 0;
    // Oldest frame first, in at most two pieces, because the ring wraps at size and n is no
    // larger. With size 100, 250 frames written and n = 100, start is 150: 50 frames come from
    // position 50, then 50 from position 0.
    while (done < n)
    {
        const int at = (int) ((start + done) % size);
        const int piece = (int) std::min (size - at, n - done);
        // Plain pointers: the ring's "is clear" flag is the audio thread's.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::copy (take->buffer.getWritePointer (ch, (int) done), ring->buffer.getReadPointer (ch, at), piece);
        done += piece;
    }
    // Runs before writePos is read again, so frames written during this call count as overtaking
    // the copy.
    if (duringCopy != nullptr)
        duringCopy();

    // Frames older than the re-read count less the ring (with half a second of margin) may
    // have been overwritten while they were copied.
    const int64_t again = ring->writePos.load (std::memory_order_acquire);
    const int64_t margin = (int64_t) (0.5 * ring->sampleRate);
    // With 48000 Hz, a ring of 480,000 copied whole and 4800 frames added since, over is 484,800 -
    // 456,000 = 28,800, dropped from the front. If everything was overtaken, keep is 0 and the
    // take ends up empty.
    const int64_t over = (again - start) - (size - margin);
    if (over > 0)
    {
        const int drop = (int) std::min (over, n);
        const int keep = (int) (n - drop);
        for (int ch = 0; ch < 2; ++ch)
            std::memmove (take->buffer.getWritePointer (ch), take->buffer.getReadPointer (ch) + drop, sizeof (float) * (size_t) keep);
        take->buffer.setSize (2, keep, true, false, true);
    }
    return take;
}

juce::String writeRetroFile (const RetroRecorder::Take& take, const juce::File& file, bool float32)
{
    if (take.buffer.getNumSamples() < 1 || ! (take.rate > 0.0))
        return tr ("Nothing has been recorded yet.");
    const auto extension = file.getFileExtension().toLowerCase();
    const bool aiff = extension == ".aif" || extension == ".aiff";
    // AIFF gets 24 bits whatever float32 says. bytesPerSample below repeats this choice and has to
    // change with it.
    auto writer = makeTakeWriter (file, take.rate, aiff ? 24 : (float32 ? 32 : 24), aiff);
    if (writer == nullptr)
        return tr ("The file format could not be created.");
    if (! writer->writeFromAudioSampleBuffer (take.buffer, 0, take.buffer.getNumSamples()))
        return tr ("Writing the file failed (disk full?).");
    // The writer's last block and header go out as it closes, and it reports no error
    // there: a file shorter than its samples was cut short.
    writer.reset();
    const int bytesPerSample = aiff || ! float32 ? 3 : 4;
    // A lower limit without the header: 10 s of stereo at 48000 Hz and 24 bits is 480,000 * 2 * 3
    // = 2,880,000 bytes.
    const auto dataBytes = (juce::int64) take.buffer.getNumSamples() * take.buffer.getNumChannels() * bytesPerSample;
    if (file.getSize() < dataBytes)
        return tr ("Writing the file failed (disk full?).");
    if (! aiff && float32)
        platform::rewriteFloatWavHeader (file);
    return {};
}

RetroSaveStart startRetroSave (RetroSaveRequest request, std::function<void (const juce::String&, const juce::File&)> done)
{
    RetroSaveStart start;
    if (request.recorder == nullptr)
    {
        start.outcome = RetroSaveStart::Outcome::nothingRecorded;
        start.message = tr ("Recording is off. Press Rec first, then play something.");
        return start;
    }
    auto& recorder = *request.recorder;
    auto take = captureRecent (recorder, request.duringCopy);
    // A quarter of a second, 12,000 frames at 48000 Hz. Zero frames need their own test, because a
    // take with nothing to copy has rate 0, which makes least 0 too.
    const auto least = (int64_t) (0.25 * take->rate);
    if (take->buffer.getNumSamples() == 0 || take->buffer.getNumSamples() < least)
    {
        start.outcome = RetroSaveStart::Outcome::nothingRecorded;
        start.message = recorder.enabled.load() ? tr ("Nothing has been recorded yet. Play something first.")
                                                : tr ("Recording is off. Press Rec first, then play something.");
        return start;
    }
    request.folder.createDirectory();
    if (diskTooLow (request.freeBytes))
    {
        start.outcome = RetroSaveStart::Outcome::diskLow;
        start.message = diskSpaceText (request.freeBytes);
        return start;
    }
    // Placed after the refusals, so a save that is turned down leaves recording on. The take holds
    // its own copy of the sound, so rebuild cannot change what gets written.
    if (recorder.enabled.load())
    {
        recorder.enabled.store (false);
        recorder.rebuild();
    }

    const auto name = "Recording " + request.now.formatted ("%Y-%m-%d %H.%M.%S") + (request.aif ? ".aif" : ".wav");
    const auto wanted = request.folder.getChildFile (name);
    // Claimed before the thread starts, so the caller has the name at once in start.file. If the
    // claim fails, the thread still runs and reports the error through done.
    const auto file = createExclusive (wanted);
    start.file = file;
    const bool float32 = request.float32;
    // The thread gets copies and a share of take but no pointer to the recorder, so neither
    // request nor recorder has to outlive this call for its sake.
    juce::Thread::launch ([take, wanted, file, float32, done = std::move (done)]
                          {
                              auto error = file == juce::File()
                                             ? tr ("Cannot write ") + "\"" + wanted.getFullPathName() + "\"."
                                             : writeRetroFile (*take, file, float32);
                              // An empty claimed file goes; a partly written one keeps what it holds.
                              if (error.isNotEmpty() && file != juce::File() && file.getSize() == 0)
                                  file.deleteFile();
                              juce::MessageManager::callAsync ([error, file, done]
                                                               {
                                                                   if (done != nullptr)
                                                                       done (error, file); }); });
    return start;
}
} // namespace Recording
