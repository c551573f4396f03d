/*
 * Passes report texts to a background thread that keeps only the latest one and spaces out its
 * writes. Two mutexes split the work: lock guards the held text and flags for short moments, while
 * fileLock covers the slow file write, so offer does not wait for the disk. Sequence numbers given
 * under lock decide which text is newer when both threads write.
 */
#include "hardware/DiagnosticsWriter.h"

#include "hardware/AudioDiagnostics.h"

DiagnosticsWriter::DiagnosticsWriter (juce::File file, int gapMs, FileWriter fileWriter)
    : target (std::move (file)), minGapMs (std::max (0, gapMs)),
      writer (fileWriter != nullptr ? std::move (fileWriter) : FileWriter (&AudioDiagnostics::write))
{
    // Started in the body, once every member that run uses is initialised.
    thread = std::thread ([this]
                          { run(); });
}

DiagnosticsWriter::~DiagnosticsWriter()
{
    {
        // Set under the lock so that run cannot miss it between its check and its wait.
        const std::lock_guard<std::mutex> sl (lock);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void DiagnosticsWriter::offer (const juce::String& text)
{
    {
        const std::lock_guard<std::mutex> sl (lock);
        held = text;
        heldSequence = ++nextSequence;
    }
    wake.notify_all();
}

void DiagnosticsWriter::flush()
{
    {
        const std::lock_guard<std::mutex> sl (lock);
        if (! held.has_value())
            return;
        flushAsked = true;
    }
    wake.notify_all();
}

bool DiagnosticsWriter::writeNow (const juce::String& text)
{
    juce::uint64 sequence = 0;
    {
        const std::lock_guard<std::mutex> sl (lock);
        held.reset();
        flushAsked = false;
        sequence = ++nextSequence;
        // Restarts the gap, so a report offered right after waits its turn.
        lastWriteMs = juce::Time::getMillisecondCounter();
        wroteOnce = true;
    }
    return writeIfNewest (text, sequence);
}

bool DiagnosticsWriter::busy() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return held.has_value() || writing;
}

bool DiagnosticsWriter::writeIfNewest (const juce::String& text, juce::uint64 sequence)
{
    const std::lock_guard<std::mutex> fl (fileLock);
    // A report taken before a newer one was written (writeNow meanwhile) is stale.
    if (sequence < writtenSequence)
        return true;
    writtenSequence = sequence;
    return writer (target, text);
}

void DiagnosticsWriter::run()
{
    std::unique_lock<std::mutex> sl (lock);
    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();
        // Unsigned subtraction stays right when the millisecond counter wraps.
        const auto sinceLast = now - lastWriteMs;
        // The first report, a flush and stopping all bypass the gap.
        const bool due = held.has_value() && (stopping || flushAsked || ! wroteOnce || sinceLast >= (juce::uint32) minGapMs);
        if (due)
        {
            const auto text = *held;
            const auto sequence = heldSequence;
            held.reset();
            flushAsked = false;
            lastWriteMs = now;
            wroteOnce = true;
            writing = true;
            sl.unlock();
            writeIfNewest (text, sequence);
            sl.lock();
            writing = false;
            continue;
        }
        if (stopping)
            return;
        // The wait is positive here, since a held report that is not due has sinceLast below
        // minGapMs: 5000 with 1200 elapsed waits 3800. An early wake just repeats the checks.
        if (held.has_value())
            wake.wait_for (sl, std::chrono::milliseconds ((juce::int64) minGapMs - (juce::int64) sinceLast));
        else
            wake.wait (sl);
    }
}
