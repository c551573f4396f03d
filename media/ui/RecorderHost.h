#pragma once

// RecorderUi::Host: everything the Media window needs from the mixer, as one
// record of engine pointers and callbacks that the main window fills and the
// window copies. An empty callback means "not available here", never an
// error: the window falls back (see each field). Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class AudioEngine;

namespace RecorderUi
{
/** A source or channel the host offers: the name shown and its code. */
struct SourceOption
{
    juce::String label;
    int id = 0;
};

struct Host
{
    /** The engine: its retrospective ring, its media input and its take taps. */
    AudioEngine* retroRecorder = nullptr;
    AudioEngine* mediaInput = nullptr;
    std::function<juce::File()> playerFolder;
    std::function<std::vector<SourceOption>()> retroSources;
    std::function<int()> retroSource;
    std::function<void (int)> setRetroSource;
    std::function<void()> holdRetroRing;
    std::function<void()> releaseRetroRing;
    std::function<bool()> retroUsesPlayer;
    std::function<void (juce::Component*)> showOutputsMenu;
    /** 0 = no limit. */
    std::function<double()> maxRecordSeconds;
    std::function<juce::String()> outputsSummary;
    std::function<bool()> retroRecordOn;
    std::function<void (bool)> setRetroRecord;
    std::function<void()> saveRetroLast;
    AudioEngine* armRecorder = nullptr;
    std::function<std::vector<SourceOption>()> armedChannels;
    std::function<bool()> recordMultitrack;
    std::function<bool()> playerPinned;
    std::function<void (bool)> setPlayerPinned;
    /** Puts the pinned video's body into the right sidebar; nullptr takes it out. */
    std::function<void (juce::Component*)> pinVideo;
    /** How late the player is heard, in seconds; 0 while the media input is not playing. */
    std::function<double()> outputDelaySeconds;
    /** Stores the player volume in dB. */
    std::function<void (double)> savePlayerVolume;
};
} // namespace RecorderUi
