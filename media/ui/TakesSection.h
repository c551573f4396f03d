#pragma once

// RecorderUi::TakesSection: the Media window's takes and Retrospective Record.
// It owns the take recorder and answers its messages (status line, boxes, the
// REC key, the waveform overview), builds and runs the REC key's menu,
// converts finished takes and hands a finished recording to the song list and
// the player. It reaches the window's controls through its Content; the
// content starts and finishes takes (startTakes, finishTakes) and pumps them
// on its timer. Message thread.

#include "media/recording/TakeConversion.h"
#include "media/recording/TakeRecorder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace RecorderUi
{
class Content;

class TakesSection : public Recording::TakeRecorder::Listener
{
public:
    explicit TakesSection (Content& c) : content (c) {}

    /** The take recorder's surroundings: the host's engine and callbacks, the format, the seams. */
    Recording::TakeRecorder::Env takeEnv();
    /** Drains a running take into its files; the timer calls it on every tick. */
    void pumpTakes();
    bool isRecordingTakes() const { return takes != nullptr && takes->recording(); }
    /** The library's take format. */
    Recording::TakeFormat takeFormat() const;
    juce::String takeFormatLabel() const { return Recording::takeFormatLabel (takeFormat()); }
    /** Converts finished takes into the chosen format on a thread of its own. */
    void convertTakes (const std::vector<juce::File>& files);
    /** The REC key's menu: Retrospective Record, Save the Last 5 Minutes, Save Takes As, learn. */
    juce::PopupMenu retroMenu() const;
    void showRetroMenu();
    /** Runs a REC menu result; on is the Retrospective Record state when the menu opened. */
    void handleRetroMenu (int result, bool on);
    /** Shows the Retrospective Record state on the REC key. */
    void updateRetroKey();
    /** A finished recording: listed and selected, and cued when nothing plays. */
    void addRecording (const juce::File& file);

    /** Converter, prober and trash of take conversions; tests give their own. */
    Recording::ConversionTools conversionTools = Recording::ConversionTools::standard();
    /** The take recorder; null without a retrospective recorder in the host. */
    std::unique_ptr<Recording::TakeRecorder> takes;
    /** Free bytes of the take's volume (0 unknown); empty: the volume's own. A seam for tests. */
    std::function<int64_t (const juce::File&)> takeFreeBytes;
    /** The date and time a take is named after; empty: the clock's. A seam for tests. */
    std::function<juce::Time()> takeNow;
    /** Shows a message box next to the mouse; a seam for tests. */
    std::function<void (bool warning, const juce::String& title, const juce::String& text)> showBox;
    /** When the waveform last showed the running take's peaks (ms counter, 0 never). */
    juce::uint32 lastWaveRefreshMs = 0;

private:
    // TakeRecorder::Listener
    void takeStatus (const juce::String& text, bool announce) override;
    void takeBox (bool warning, const juce::String& title, const juce::String& text) override;
    void takeRunning (bool on) override;
    void takeWave (bool reset) override;
    void takeFinished (const juce::File& first, const std::vector<juce::File>& files) override;

    Content& content;
};
} // namespace RecorderUi
