#pragma once

// DiagnosticsWriter: writes the audio glitch log ("AudioDiagnostics.txt") on a
// thread of its own, so that the file's write and sync never take the message
// thread's time while dropouts keep coming. While reports keep being offered
// the file is rewritten at most once every minGapMs; a report held back goes
// out as soon as flush is asked (the dropouts stopped) and when the writer is
// destroyed (the program quits). Every write goes through a temporary file
// moved over the old one (AudioDiagnostics::write). A report never replaces
// a newer one already written. offer, flush and writeNow on the message
// thread; the writes on the writer's thread (writeNow on the caller's).

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class DiagnosticsWriter
{
public:
    /** What writes a report into the file: AudioDiagnostics::write unless a test gives its own. */
    using FileWriter = std::function<bool (const juce::File&, const juce::String&)>;

    /** The fewest milliseconds between two writes of reports offered in a row. */
    static constexpr int defaultGapMs = 5000;

    explicit DiagnosticsWriter (juce::File target, int minGapMs = defaultGapMs, FileWriter writer = {});
    /** Writes the report still held back, then stops the thread. */
    ~DiagnosticsWriter();

    DiagnosticsWriter (const DiagnosticsWriter&) = delete;
    DiagnosticsWriter& operator= (const DiagnosticsWriter&) = delete;

    /** A new report: written on the thread at once when the last write is minGapMs old,
        otherwise held (replacing one held before) until then. */
    void offer (const juce::String& text);
    /** The held report, if any, is written at once (on the thread). */
    void flush();
    /** Writes text now, on the calling thread, and drops what is held (older): for the
        user's own request, which needs the file before it goes on. False when it failed. */
    bool writeNow (const juce::String& text);

    /** True while a report is held or being written. */
    bool busy() const;

private:
    void run();
    bool writeIfNewest (const juce::String& text, juce::uint64 sequence);

    const juce::File target;
    const int minGapMs;
    const FileWriter writer;

    mutable std::mutex lock;
    std::condition_variable wake;
    std::optional<juce::String> held;
    juce::uint64 heldSequence = 0, nextSequence = 0;
    bool flushAsked = false, stopping = false, writing = false;
    /** Milliseconds (counter) of the last write; the gap counts from there. */
    juce::uint32 lastWriteMs = 0;
    bool wroteOnce = false;

    /** Held while the file is written; the newest sequence written so far. */
    std::mutex fileLock;
    juce::uint64 writtenSequence = 0;

    std::thread thread;
};
