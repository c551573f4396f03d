/*
 * Records a take by copying audio out of rings that the audio thread fills and writing it to WAV
 * files. start picks one of two sources: a TapRing for each armed channel, or the retrospective
 * ring when no channel list is offered. An empty takeChannels marks the second one for the whole
 * take. pump has to be called regularly while a take runs, since each call drains only a bounded
 * amount, and it ends the take itself on a write error, low disk space or the time limit. Every
 * end goes through finish, which drains once more, closes the files and tells the listener.
 * Falling behind the audio thread costs a gap, noted in gapLost, and does not stop the take.
 */
#include "media/recording/TakeRecorder.h"

#include "engine/core/AudioEngine.h"
#include "engine/media/RecordSourceCodes.h"
#include "media/recording/TakeFiles.h"
#include "platform/FloatWavHeader.h"
#include "ui/look/text/Translation.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace Recording
{
namespace
{
bool validRate (double rate) { return std::isfinite (rate) && rate >= 1000.0; }

/** Copies k frames from frame `from` of a stereo ring of `length` frames into dest at 0. Reads the
    ring's samples through plain pointers only: the buffer's own "is clear" flag belongs to the
    audio thread, which sets it with every block it writes. */
void copyFromRing (const juce::AudioBuffer<float>& ring, int64_t from, int k, juce::AudioBuffer<float>& dest)
{
    const auto length = (int64_t) ring.getNumSamples();
    int done = 0;
    while (done < k)
    {
        // Splits the copy where the ring wraps: in a ring of 10, five frames from 8 are copied as
        // two at 8 and three at 0. from must not be negative and length must be above zero.
        const int at = (int) ((uint64_t) (from + done) % (uint64_t) length);
        const int piece = (int) std::min<int64_t> (length - at, k - done);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::copy (dest.getWritePointer (ch, done), ring.getReadPointer (ch, at), piece);
        done += piece;
    }
}
} // namespace

//==================================================================================================
TapTable TapTable::of (AudioEngine& engine)
{
    // Holds plain pointers into the engine's own tables, so the result may be used only while the
    // engine lives.
    return { engine.taps.data(), (int) engine.taps.size(), &engine.tapCount, &engine.tapRate };
}

// Ends tapping for all slots. The count drops to zero before the first ring is taken out, so a
// reader that starts from the count finds no slot to use.
void TapTable::stop() const
{
    if (! valid())
        return;
    const int used = std::clamp<int> (count->exchange (0), 0, size);
    juce::ignoreUnused (used);
    // Every slot, not only the used ones: a failed start may have published rings past count.
    for (int i = 0; i < size; ++i)
        if (auto* ring = taps[i].ring.exchange (nullptr))
        {
            // The audio thread may still be inside a block that uses this ring, so it is not
            // deleted here. The lambda holds the last reference, and the ring goes when the timer
            // lets go of it.
            std::shared_ptr<TapRing> held (ring);
            juce::Timer::callAfterDelay (RetroRecorder::releaseDelayMs, [held] {});
        }
}

// Six seconds of audio plus one frame: 288001 at 48 kHz. An unusable rate gives 0.
int tapRingFrames (double rateHz) noexcept
{
    return validRate (rateHz) ? (int) (rateHz * 6.0) + 1 : 0;
}

// Copies the next frames after position into buffer and moves position on; returns how many, 0
// when there is nothing to read. gap tells that frames were skipped or may have been overwritten,
// and it can be set even when 0 is returned.
int readRetroRing (RetroRecorder& recorder, int64_t& position, juce::AudioBuffer<float>& buffer, bool& gap)
{
    gap = false;
    auto* ring = recorder.ring.load (std::memory_order_acquire);
    if (ring == nullptr || buffer.getNumChannels() < 2 || ring->capacity <= 0)
        return 0;
    const auto length = (int64_t) ring->capacity;
    const int64_t w = ring->writePos.load (std::memory_order_acquire);
    // A position ahead of the writer does not belong to this ring's present count, so reading
    // resumes from the writer's position.
    if (position > w)
    {
        position = w;
        gap = true;
        return 0;
    }
    // Keeps half a second clear of the oldest audio, which is overwritten next. With 480000 frames
    // at 48 kHz and w at 1000000, the floor is 1000000 - 456000 = 544000. Until the ring has
    // nearly filled once the floor is negative and nothing is skipped.
    const int64_t floor = w - (length - (int64_t) (ring->sampleRate * 0.5));
    if (position < floor)
    {
        position = floor;
        gap = true;
    }
    const int k = (int) std::min<int64_t> (w - position, buffer.getNumSamples());
    if (k <= 0)
        return 0;
    copyFromRing (ring->buffer, position, k, buffer);
    // Looks again after the copy: if the writer has come within a quarter second of passing over
    // position, the frames are still delivered but marked as doubtful.
    if (ring->writePos.load (std::memory_order_acquire) - position > length - (int64_t) (ring->sampleRate * 0.25))
        gap = true;
    position += k;
    return k;
}

//==================================================================================================
TakeRecorder::TakeRecorder (Env e, Listener& l) : env (std::move (e)), listener (l) {}

// Ends a running take, so the listener and the callbacks in env must outlive this object.
TakeRecorder::~TakeRecorder()
{
    finish();
}

juce::uint32 TakeRecorder::nowMs() const
{
    return env.nowMs != nullptr ? env.nowMs() : juce::Time::getMillisecondCounter();
}

int64_t TakeRecorder::freeOf (const juce::File& file) const
{
    return env.freeBytes != nullptr ? env.freeBytes (file) : bytesFreeFor (file);
}

TakeFormat TakeRecorder::format() const
{
    return env.format != nullptr ? env.format() : TakeFormat {};
}

// Uses takeSampleRate, which start sets before any text is made with this.
juce::String TakeRecorder::remainingText (int64_t freeBytes) const
{
    return Recording::remainingText (freeBytes, takeSampleRate, format());
}

// Gives back the hold that start took on the retrospective ring.
void TakeRecorder::refuse()
{
    if (env.releaseRetroRing != nullptr)
        env.releaseRetroRing();
}

//==================================================================================================
void TakeRecorder::start()
{
    if (takesRecording || env.retro == nullptr || env.folder == nullptr)
        return;
    // An empty list ends the start right here. From then on empty takeChannels can only mean the
    // retrospective ring, which pumpStep and finish rely on.
    const bool armedList = env.armedChannels != nullptr && env.taps.valid();
    auto channels = armedList ? env.armedChannels() : std::vector<TakeChannel> {};
    if (armedList && channels.empty())
    {
        // Which strips can be armed: the Master and the Media channel look like outputs, yet
        // record as any other channel does.
        const auto text = tr ("No channel is armed for recording. Press the R key of the channels to record, then press REC again.") + " "
                          + tr ("Every channel with an R key can be armed, the Master and the Media channel among them.");
        listener.takeStatus (text, true);
        listener.takeBox (true, tr ("Nothing to record"), text);
        return;
    }

    // From here on, each way out without a running take must pass through refuse(), or the hold
    // would remain; a take that did start gives it back in finish.
    if (env.holdRetroRing != nullptr)
        env.holdRetroRing();
    takeSampleRate = env.retro->sampleRate.load();
    if (! validRate (takeSampleRate) || ! env.retro->enabled.load())
    {
        listener.takeStatus (tr ("The audio device is not running: nothing can be recorded."), true);
        refuse();
        return;
    }

    const auto folder = env.folder();
    // The result is not looked at: if the folder could not be made, creating the take file fails
    // and is reported there.
    folder.createDirectory();
    const int64_t free = freeOf (folder);
    if (diskTooLow (free))
    {
        const auto text = diskSpaceText (free);
        listener.takeStatus (text, true);
        listener.takeBox (true, tr ("Recording disk"), text);
        refuse();
        return;
    }

    // More rings than the table holds would end the take at its first drain.
    if ((int) channels.size() > maxChannels)
    {
        listener.takeStatus (tr ("At most 64 channels can be recorded at once."), true);
        refuse();
        return;
    }
    // All channels are checked before a ring or file is made, so one that cannot be recorded
    // refuses the whole take with nothing to undo.
    for (const auto& channel : channels)
        if (RecordSourceCodes::decode (channel.code).kind == RecordSourceCodes::Kind::none)
        {
            listener.takeStatus (tr ("Channel ") + channel.label + tr (" cannot be recorded."), true);
            refuse();
            return;
        }

    const auto now = env.now != nullptr ? env.now() : juce::Time::getCurrentTime();
    // The name is exact to the second; a second take within it gets a number from createExclusive.
    const auto stem = "Take " + now.formatted ("%Y-%m-%d %H.%M.%S");
    takeChannels = std::move (channels);
    const bool ok = takeChannels.empty() ? startFallback (folder, stem, free) : startArmed (folder, stem, free);
    if (! ok)
        refuse();
}

// Adds one writer and its stream at the same index of takeWriters and takeStreams, which the drain
// and the flush depend on.
bool TakeRecorder::openFile (const juce::File& wanted, int bits)
{
    const auto file = createExclusive (wanted);
    if (file == juce::File())
        return false;
    // Noted before the writer exists, so that deleteMadeFiles also finds a file whose writer could
    // not be made.
    takePaths.push_back (file.getFullPathName());
    juce::FileOutputStream* stream = nullptr;
    auto writer = makeTakeWriter (file, takeSampleRate, bits, false, &stream);
    if (writer == nullptr || stream == nullptr || stream->getStatus().failed())
        return false;
    takeWriters.push_back (std::move (writer));
    takeStreams.push_back (stream);
    return true;
}

void TakeRecorder::deleteMadeFiles()
{
    // Only files this start created (exclusively, so nothing of the user's): no header-only leftovers.
    takeWriters.clear();
    // These pointers belong to the writers just destroyed and must not outlive them. Files are
    // deleted only after all writers have closed.
    takeStreams.clear();
    retroWriter.reset();
    retroStream = nullptr;
    for (const auto& path : takePaths)
        juce::File (path).deleteFile();
    takePaths.clear();
}

bool TakeRecorder::startFallback (const juce::File& folder, const juce::String& stem, int64_t free)
{
    const auto wanted = folder.getChildFile (stem + ".wav");
    const auto file = createExclusive (wanted);
    if (file == juce::File())
    {
        listener.takeStatus (tr ("Cannot create ") + "\"" + wanted.getFullPathName() + "\".", true);
        return false;
    }
    // Set only so that deleteMadeFiles can remove the file if the writer fails. It is emptied
    // again below, and finish then falls back on takeFile.
    takePaths = { file.getFullPathName() };
    retroWriter = makeTakeWriter (file, takeSampleRate, takeBitsPerSample (format()), false, &retroStream);
    if (retroWriter == nullptr)
    {
        deleteMadeFiles();
        listener.takeStatus (tr ("The take file could not be created."), true);
        return false;
    }
    takePaths.clear();
    takeFile = file;
    auto* ring = env.retro->ring.load();
    // Starting at the present write position keeps audio from before the start out of the take.
    retroReadPosition = ring != nullptr ? ring->writePos.load() : 0;

    takeSeconds = 0.0;
    gapLost = diskLow = maxTimeReached = writeFailed = wroteSinceFlush = false;
    lastDiskCheckMs = lastFlushMs = nowMs();
    takesRecording = true;
    takePeaks.clear();
    takeWaveFrames = 0;
    // The extremes start the wrong way round, so the first sample within -1 to 1 replaces both.
    peakMin = 1.0f, peakMax = -1.0f, peakCount = 0;
    listener.takeRunning (true);
    listener.takeWave (true);
    listener.takeStatus (tr ("Recording: press REC or STOP to finish the take. ") + remainingText (free) + ".", true);
    return true;
}

// Publishes a new ring for every armed channel, then creates one file for each channel or one for
// the mix. If any file fails, the taps are stopped and the files made so far are deleted, so a
// take never starts with only some of its files.
bool TakeRecorder::startArmed (const juce::File& folder, const juce::String& stem, int64_t free)
{
    const int n = (int) takeChannels.size();
    // Clears out earlier rings and holds the count at zero while the slots are filled again.
    env.taps.stop();
    const double rate = env.taps.sampleRate->load();
    if (! validRate (rate))
    {
        listener.takeStatus (tr ("The audio device is not running: nothing can be recorded."), true);
        takeChannels.clear();
        return false;
    }
    const int length = tapRingFrames (rate);
    for (int i = 0; i < n; ++i)
    {
        // The slot owns this ring through a raw pointer until an exchange takes it out, here or in
        // TapTable::stop.
        auto* ring = new TapRing();
        ring->buffer.setSize (2, length);
        ring->buffer.clear();
        if (auto* old = env.taps.taps[i].ring.exchange (ring))
        {
            std::shared_ptr<TapRing> held (old);
            juce::Timer::callAfterDelay (RetroRecorder::releaseDelayMs, [held] {});
        }
        env.taps.taps[i].source.store (takeChannels[(size_t) i].code);
    }
    // Raised last, when every counted slot already has its ring and its source.
    env.taps.count->store (n);

    // The taps' rate replaces the one start read from the retrospective recorder; drainArmed ends
    // the take as soon as the two differ.
    takeSampleRate = rate;
    oneFilePerChannel = env.multitrack != nullptr && env.multitrack() && n > 1;
    takeWriters.clear();
    takeStreams.clear();
    takePaths.clear();
    readPositions.assign ((size_t) n, 0);

    const int bits = takeBitsPerSample (format());
    const int files = oneFilePerChannel ? n : 1;
    for (int i = 0; i < files; ++i)
    {
        juce::String suffix;
        // A single armed channel gives its label to the file even without multitrack; only a mix
        // of several goes without a suffix.
        if (oneFilePerChannel || n == 1)
            suffix = " - " + juce::File::createLegalFileName (takeChannels[(size_t) i].label);
        const bool refused = refuseFile != nullptr && refuseFile (i);
        if (refused || ! openFile (folder.getChildFile (stem + suffix + ".wav"), bits))
        {
            env.taps.stop();
            deleteMadeFiles();
            takeChannels.clear();
            listener.takeStatus (tr ("The take file could not be created."), true);
            return false;
        }
    }

    // The first file stands for the whole take in the disk checks and in the closing message.
    takeFile = juce::File (takePaths.front());
    takeSeconds = 0.0;
    gapLost = diskLow = maxTimeReached = writeFailed = wroteSinceFlush = false;
    lastDiskCheckMs = lastFlushMs = nowMs();
    takesRecording = true;
    takePeaks.clear();
    takeWaveFrames = 0;
    peakMin = 1.0f, peakMax = -1.0f, peakCount = 0;
    listener.takeRunning (true);
    listener.takeWave (true);
    if (oneFilePerChannel)
        listener.takeStatus (tr ("Recording ") + juce::String (n) + tr (" armed channels, one file each. ") + remainingText (free) + ".", true);
    else
        listener.takeStatus (tr ("Recording the armed channels. ") + remainingText (free) + ".", true);
    return true;
}

//==================================================================================================
bool TakeRecorder::write (juce::AudioFormatWriter& writer, juce::FileOutputStream* stream, const float* const* channels, int n)
{
    // A failure is sticky: after the first one nothing more is written, and pumpStep ends the
    // take.
    if (n <= 0 || writeFailed)
        return ! writeFailed;
    // The stream is asked too, because it buffers and an error on disk need not show in the
    // writer's own result.
    if (! writer.writeFromFloatArrays (channels, 2, n) || (stream != nullptr && stream->getStatus().failed()))
    {
        writeFailed = true;
        return false;
    }
    wroteSinceFlush = true;
    return true;
}

void TakeRecorder::flushIfDue()
{
    const auto now = nowMs();
    // With nothing new written, the headers already match the files and no disk access is needed.
    if (! wroteSinceFlush || writeFailed || now - lastFlushMs < flushMs)
        return;
    lastFlushMs = now;
    wroteSinceFlush = false;
    // The WAV writer's flush rewrites the header for the frames so far and pushes the stream out.
    for (size_t i = 0; i < takeWriters.size(); ++i)
        if (! takeWriters[i]->flush() || takeStreams[i]->getStatus().failed())
            writeFailed = true;
    if (retroWriter != nullptr && (! retroWriter->flush() || retroStream->getStatus().failed()))
        writeFailed = true;
}

void TakeRecorder::drainArmed (bool finishing)
{
    const int n = (int) takeChannels.size();
    // The table no longer carries this take when the rate changed or another count was set, so the
    // take ends with what it has.
    if (! env.taps.valid() || env.taps.sampleRate->load() != takeSampleRate || env.taps.count->load() != n)
    {
        // finish itself drains with finishing set; calling it again from there would never come to
        // an end.
        if (! finishing)
            finish();
        return;
    }
    // Bounds the work of one call; what is left in the rings waits for the next.
    for (int step = 0; step < stepsPerDrain && ! writeFailed; ++step)
    {
        // Every channel reads the same frames (the taps are written in the same blocks), so
        // the files stay in step: one skip after an overrun and silence, not a shorter file,
        // for frames overwritten during the copy.
        int64_t oldestWrite = std::numeric_limits<int64_t>::max(), newestWrite = 0, length = 0;
        // The rings may be caught at slightly different counts. The slowest limits what can be
        // read from all of them, the fastest decides what may already be overwritten.
        for (int i = 0; i < n; ++i)
            if (auto* ring = env.taps.taps[i].ring.load (std::memory_order_acquire))
            {
                const int64_t w = ring->writeCount.load (std::memory_order_acquire);
                oldestWrite = std::min (oldestWrite, w);
                newestWrite = std::max (newestWrite, w);
                length = (int64_t) ring->buffer.getNumSamples();
            }
        if (length <= ringMarginFrames || oldestWrite == std::numeric_limits<int64_t>::max())
            break;
        int64_t r = readPositions.empty() ? 0 : readPositions.front();
        // With a ring of 1000 and a margin of 100, a reader at 0 while the newest count is 1500
        // jumps to 1500 - 900 = 600.
        if (newestWrite - r > length - ringMarginFrames)
        {
            r = newestWrite - (length - ringMarginFrames);
            gapLost = true;
        }
        const int frames = (int) std::min<int64_t> (readFrames, oldestWrite - r);
        if (frames <= 0)
        {
            // Stores r even though nothing was read, so that a skip made just above is kept.
            std::fill (readPositions.begin(), readPositions.end(), r);
            break;
        }
        mixBuffer.setSize (2, frames, false, false, true);
        mixBuffer.clear();
        for (int i = 0; i < n; ++i)
        {
            // Advances for a slot without a ring too, since all channels share the position of the
            // first.
            readPositions[(size_t) i] = r + frames;
            auto* ring = env.taps.taps[i].ring.load (std::memory_order_acquire);
            if (ring == nullptr)
                continue;
            copyFromRing (ring->buffer, r, frames, readBuffer);
            if (afterCopy != nullptr)
                afterCopy (i);
            // The audio thread may have passed over the oldest frames while they were copied:
            // frames before the re-read count minus the ring less the margin are not trusted.
            const int64_t again = ring->writeCount.load (std::memory_order_acquire);
            // With a ring of 1000, a margin of 100, r at 600 and a re-read count of 1550, the
            // first 1550 - 900 - 600 = 50 frames are silenced.
            const int overwritten = (int) std::clamp<int64_t> ((again - (length - ringMarginFrames)) - r, 0, frames);
            if (overwritten > 0)
            {
                gapLost = true;
                for (int ch = 0; ch < 2; ++ch)
                    readBuffer.clear (ch, 0, overwritten);
            }
            if (oneFilePerChannel)
            {
                const float* chans[] = { readBuffer.getReadPointer (0), readBuffer.getReadPointer (1) };
                write (*takeWriters[(size_t) i], takeStreams[(size_t) i], chans, frames);
            }
            // A plain sum without scaling. It is built with separate files as well, because the
            // waveform is drawn from it.
            for (int ch = 0; ch < 2; ++ch)
                mixBuffer.addFrom (ch, 0, readBuffer, ch, 0, frames);
        }
        if (! oneFilePerChannel && ! takeWriters.empty())
        {
            const float* chans[] = { mixBuffer.getReadPointer (0), mixBuffer.getReadPointer (1) };
            write (*takeWriters.front(), takeStreams.front(), chans, frames);
        }
        addTakePeaks (mixBuffer, frames);
        takeSeconds += frames / takeSampleRate;
    }
}

void TakeRecorder::drainFallback (bool finishing)
{
    if (env.retro == nullptr || retroWriter == nullptr)
        return;
    // Samples at another rate cannot go into a file whose header names takeSampleRate, so a change
    // ends the take, as does switching the recorder off.
    if (! env.retro->enabled.load() || env.retro->sampleRate.load() != takeSampleRate)
    {
        if (! finishing)
            finish();
        return;
    }
    for (int step = 0; step < stepsPerDrain && ! writeFailed; ++step)
    {
        bool gap = false;
        const int k = readRetroRing (*env.retro, retroReadPosition, readBuffer, gap);
        // Kept for the whole take: one gap anywhere changes the closing message.
        gapLost = gapLost || gap;
        if (k <= 0)
            break;
        const float* chans[] = { readBuffer.getReadPointer (0), readBuffer.getReadPointer (1) };
        write (*retroWriter, retroStream, chans, k);
        addTakePeaks (readBuffer, k);
        takeSeconds += k / takeSampleRate;
    }
}

void TakeRecorder::pump()
{
    pumpStep (false);
}

// One round of draining and checks. With finishing set it stops after the drain, because the
// checks below could call finish again.
void TakeRecorder::pumpStep (bool finishing)
{
    if (! takesRecording)
        return;
    if (! takeChannels.empty())
        drainArmed (finishing);
    else
        drainFallback (finishing);
    // The drain may have ended the take itself; the files are closed then and the listener has
    // been told.
    if (! takesRecording)
        return;
    listener.takeWave (false);
    if (finishing)
        return;
    if (writeFailed)
    {
        finish();
        return;
    }
    flushIfDue();

    const auto now = nowMs();
    if (now - lastDiskCheckMs >= diskCheckMs)
    {
        lastDiskCheckMs = now;
        const int64_t free = freeOf (takeFile);
        if (diskTooLow (free))
        {
            diskLow = true;
            finish();
            return;
        }
        // Only the retrospective take refreshes its remaining time; the text for armed channels
        // stays as start set it.
        if (takeChannels.empty())
            listener.takeStatus (tr ("Recording: press REC or STOP to finish the take. ") + remainingText (free) + ".", false);
    }
    // A missing callback or a limit of zero or less means no limit. The time compared is the audio
    // drained so far, not the clock.
    if (env.maxRecordSeconds != nullptr)
        if (const double limit = env.maxRecordSeconds(); limit > 0.0 && takeSeconds >= limit)
        {
            maxTimeReached = true;
            finish();
        }
}

void TakeRecorder::addTakePeaks (const juce::AudioBuffer<float>& buffer, int n)
{
    // A mono buffer uses its only channel for both sides, so the average below leaves it
    // unchanged.
    const int last = std::min (buffer.getNumChannels(), 2) - 1;
    if (last < 0)
        return;
    const float* a = buffer.getReadPointer (0);
    const float* b = buffer.getReadPointer (last);
    // Scales to a signed byte: 0.25 becomes 31.75 and is stored as 32, 1.2 is held at 127, and
    // values that are not finite count as silence.
    auto toPeak = [] (float v)
    {
        const float scaled = std::isfinite (v) ? v * 127.0f : 0.0f;
        return (int8_t) juce::jlimit (-127.0f, 127.0f, std::nearbyint (scaled));
    };
    for (int j = 0; j < n; ++j)
    {
        const float v = (a[j] + b[j]) * 0.5f;
        peakMin = std::min (peakMin, v);
        peakMax = std::max (peakMax, v);
        // The count and extremes carry over between calls, so a peak may span several drains. Each
        // full group adds a minimum, then a maximum.
        if (++peakCount == samplesPerPeak)
        {
            takePeaks.push_back (toPeak (peakMin));
            takePeaks.push_back (toPeak (peakMax));
            takeWaveFrames += samplesPerPeak;
            peakMin = 1.0f, peakMax = -1.0f, peakCount = 0;
        }
    }
}

//==================================================================================================
void TakeRecorder::finish()
{
    if (! takesRecording)
        return;
    // Must come before takesRecording is cleared, or pumpStep would return at once and the last
    // audio would stay in the rings.
    pumpStep (true);
    takesRecording = false;

    std::vector<juce::File> files;
    for (const auto& path : takePaths)
        files.emplace_back (path);
    // Closing each writer writes its final header.
    takeWriters.clear();
    takeStreams.clear();
    retroWriter.reset();
    retroStream = nullptr;
    // takeChannels still tells which kind of take this was, so it is asked before being emptied.
    if (! takeChannels.empty())
        env.taps.stop();
    takeChannels.clear();
    if (files.empty())
        files.push_back (takeFile);
    // Comes after the writers have closed, since closing would write their own sizes over the
    // corrected ones.
    if (writeFailed)
        for (const auto& file : files)
            trimWavToData (file);
    for (const auto& file : files)
        platform::rewriteFloatWavHeader (file);

    listener.takeRunning (false);
    // The gravest cause wins: a write error hides the limits, and a gap is mentioned only when
    // nothing else ended the take early.
    if (writeFailed)
        listener.takeStatus (tr ("The take could not be written (is the disk full?): it was stopped and saved up to that point."), true);
    else if (maxTimeReached)
        listener.takeStatus (tr ("The maximum record time was reached: the take was stopped and saved."), true);
    else if (diskLow)
        listener.takeStatus (tr ("The recording disk is down to 20 GB free: the take was stopped and saved."), true);
    else if (gapLost)
        listener.takeStatus (tr ("Take saved (a short gap was lost: the computer was too busy)."), true);
    else
        listener.takeStatus (tr ("Take saved: ") + takeFile.getFileName(), true);

    // Gives back the hold taken in start, now that the last drain no longer needs the ring.
    if (env.releaseRetroRing != nullptr)
        env.releaseRetroRing();
    if (maxTimeReached)
    {
        maxTimeReached = false;
        listener.takeBox (false, tr ("Recorder"), tr ("The maximum record time (Setup) was reached: the take was stopped and saved."));
    }
    if (diskLow)
    {
        diskLow = false;
        listener.takeBox (true, tr ("Recording disk"),
                          tr ("The recording disk is down to 20 GB free: the recording was stopped and the take is saved (nothing was lost). Free some space before you record again."));
    }
    writeFailed = false;
    takePaths.clear();
    // Comes last, when the files are closed and the take's state is reset. files holds every file
    // of the take, with takeFile first.
    listener.takeFinished (takeFile, files);
}
} // namespace Recording
