#pragma once

// mainwindow/heartbeat: the steps of the main window's tick
// (HeartbeatController.h) that other parts of the window perform, one small
// interface for each part. The part that does the work implements its
// interface; the heartbeat's test stands in for all of them to see the order
// and the phases of a tick. Message thread.

#include <juce_core/juce_core.h>

#include <functional>

class AppCaptureManager;

namespace HeartbeatSteps
{
/** The tempo controller's steps. */
class Tempo
{
public:
    virtual ~Tempo() = default;

    /** The transposer link follows the strips' insert slots. */
    virtual void syncTransposeLink() = 0;
    /** The tempo readout shows the program's tempo once it moved from what it shows. */
    virtual void followTempo (float tempo, bool automatic) = 0;
    /** The key buttons show the transposer link's key. */
    virtual void updateTransposeDisplay() = 0;
};

/** The learn host carries out one learned value (0..127; pressed on an on edge). */
class Learned
{
public:
    virtual ~Learned() = default;
    virtual void applyLearnedValue (const juce::String& target, int value, bool pressed) = 0;
};

/** The strip area scrolls the strips while a strip drag nears its left or right edge. */
class StripDrag
{
public:
    virtual ~StripDrag() = default;
    virtual void edgeScrollDuringDrag() = 0;
};

/** The toolbar's window buttons show which windows are open. */
class WindowButtons
{
public:
    virtual ~WindowButtons() = default;
    virtual void updateWindowToggles() = 0;
};

/** The retrospective recorder's indicators follow Retrospective Record. */
class RecIndicators
{
public:
    virtual ~RecIndicators() = default;
    virtual void updateRecIndicators() = 0;
};

/** The web remote's state while someone listens, and its list of controls. */
class Remote
{
public:
    virtual ~Remote() = default;
    virtual void publishState (juce::uint32 tickCount, const std::function<juce::uint32()>& msCounter) = 0;
};

/** The mixer document's undo change check and the window title. */
class Document
{
public:
    virtual ~Document() = default;
    virtual void tickDocument() = 0;
};

/** The MIDI router's routes made again from the learned maps. */
class MidiRoutes
{
public:
    virtual ~MidiRoutes() = default;
    virtual void rebuildMidiRoutes() = 0;
};

/** The strip sections bar follows the strips. */
class Rail
{
public:
    virtual ~Rail() = default;
    virtual void pollStripRail() = 0;
};

/** Retired pad samples freed and the kit stored once it changed. */
class Pads
{
public:
    virtual ~Pads() = default;
    virtual void tidyPads() = 0;
};

/** A sound server's buffer size changed outside is followed. */
class ServerBuffer
{
public:
    virtual ~ServerBuffer() = default;
    virtual void followServerBuffer() = 0;
};

/** The setup's audio diagnostics offer, and the application capture the capture pass
    synchronises (null without one). */
class Setup
{
public:
    virtual ~Setup() = default;
    virtual void offerAudioDiagnostics() = 0;
    virtual AppCaptureManager* appCapture() = 0;
};
} // namespace HeartbeatSteps
