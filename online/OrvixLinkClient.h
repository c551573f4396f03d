#pragma once

// online (library zantu_online): the online client, the program's one owner
// of the networking library's handle. It keeps the snapshot every online
// screen draws from (filled from the library's events), implements the
// screens' actions as calls of the library's C interface, turns member
// volumes into the engine's room gains, and writes "OrvixLink.log".
// Services layer: net/orvixlink, the engine's room bridge, platform and the
// texts; no GUI. Message thread, except the library's three callbacks (any
// library thread) and the two room audio functions (audio thread).

#include "net/orvixlink/orvixlink.h"
#include "online/OrvixLinkAuth.h"
#include "online/OrvixLinkHelpActions.h"
#include "online/OrvixLinkModel.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

/** True while remote help is on, after showing the gate's notice: actions a helper must not
    reach ask it first. */
bool blockedByRemoteHelp();

namespace OrvixLinkDetail
{
/** The customer's end and reset under names of their own: the supporter's have the same
    signatures, and the client implements both. */
class HelpSide : public OrvixLinkHelp::Actions
{
public:
    void end() final { helpEnd(); }
    void reset() final { helpReset(); }
    virtual void helpEnd() = 0;
    virtual void helpReset() = 0;
};

class SupportSide : public OrvixLinkSupport::Actions
{
public:
    void join (const juce::String& code) final { supportJoin (code); }
    void end() final { supportEnd(); }
    void reset() final { supportReset(); }
    virtual void supportJoin (const juce::String& code) = 0;
    virtual void supportEnd() = 0;
    virtual void supportReset() = 0;
};
} // namespace OrvixLinkDetail

class OrvixLinkClient : public OrvixLinkModel::Actions, public OrvixLinkDetail::HelpSide, public OrvixLinkDetail::SupportSide
{
public:
    explicit OrvixLinkClient (std::shared_ptr<OrvixLinkAuth::Session> session = nullptr);
    /** Marks the client gone for posted pumps, then destroys the handle (its threads end). */
    ~OrvixLinkClient() override;

    std::function<void (const orvixlink_event&)> onEvent;
    std::function<void()> onChange;
    std::function<void()> onMirrorStarted;

    /** Takes ownership of the library handle (once, right after it is created). */
    void adopt (orvixlink* handle);
    orvixlink* handle() const noexcept { return libraryHandle; }
    OrvixLinkAuth::Session* session() const noexcept { return signInSession.get(); }

    /** Texts whose characters the library configuration points at while the handle lives. */
    juce::String keyPath, clientVersion, deviceName;
    /** The log file; none: nothing is written. */
    juce::File logFile;
    /** The message thread's millisecond counter (tests move it). */
    std::function<uint32_t()> clock;
    /** Millisecond counter of the last remote-help picture the library took; only the
        remote-session tick reads and writes it. */
    int32_t lastFrameMs = 0;

    void log (const juce::String& message) const;

    // The library's callbacks, the client as user pointer.
    static int tokenFn (void* user, char* buffer, int capacity);
    static void logFn (void* user, const char* line);
    static void wakeFn (void* user);

    /** Drains the library's events into the snapshot, then calls onChange. */
    void pumpEvents();
    void refreshMembers();
    void applyStateJson (const juce::var& message, uint32_t now);
    void clearSession();
    OrvixLinkModel::State& mutableState() noexcept { return snapshot; }

    /** Fills the library configuration: the client's callbacks and texts (which must outlive
        the handle), 48 kHz, both remote help roles; serviceAddress empty: the built-in one (the
        record points at its characters, so it must outlive the record's use too). */
    void fillConfig (orvixlink_config& config, const juce::String& serviceAddress);
    /** "zantumix-duvu/" and the program's version as three numbers (missing or odd parts 0). */
    static juce::String clientVersionFor (const juce::String& appVersion);
    /** The host name without its last ".local", trimmed, at most 40 characters; else "Zantu Mix". */
    static juce::String deviceNameFor (const juce::String& hostName);
    /** The members' slots and display names, at most 16, as the library lists them now. */
    virtual std::vector<std::pair<int, juce::String>> roomPeers();

    static juce::String roomClosingText (int seconds);
    static juce::String refusalText (const juce::String& reason, const juce::String& detail);
    static juce::String linkStateName (int state);
    /** The log line of one event (without the time stamp). */
    static juce::String eventLine (const orvixlink_event& event);

    // Room audio, audio thread; context is the client.
    static void pushRoomAudio (void* context, const float* interleaved, int frames, double sampleRate);
    static bool pullRoomAudio (void* context, int peer, float* interleaved, int frames, double sampleRate);

    // OrvixLinkModel::Actions
    const OrvixLinkModel::State& state() const override { return snapshot; }
    void poll() override;
    void signIn() override;
    void signOut() override;
    void listRooms (const juce::String& query) override;
    void createRoom (const juce::String& json) override;
    void join (const juce::String& roomId, const juce::String& password) override;
    void joinInvite (const juce::String& link) override;
    void leave() override;
    void endRoom() override;
    void setPrivate (bool on) override;
    void setQuality (const juce::String& quality, const juce::String& scope) override;
    void sendMessage (const juce::String& json) override;
    void invite (const juce::String& friendId) override;
    void stillHere() override;
    void mirrorStart (const juce::String& deviceId) override;
    void mirrorRevoke (const juce::String& deviceId) override;
    float memberVolume (const juce::String& member) const override;
    bool memberMuted (const juce::String& member) const override;
    void setMemberVolume (const juce::String& member, bool muted, float volumeDb) override;
    float takePeerLevel (int slot) override;

    // OrvixLinkHelp::Actions
    OrvixLinkHelp::Status helpStatus() override;
    void requestHelp() override;
    void accept() override;
    void decline() override;
    void setPaused (bool paused) override;
    void helpEnd() override;
    void helpReset() override;

    // OrvixLinkSupport::Actions
    OrvixLinkHelp::Status supportStatus() override;
    void withView (const std::function<void (const OrvixLinkSupport::View&)>& callback) override;
    void sendInput (const OrvixLinkSupport::InputEvent& event) override;
    OrvixLinkSupport::Stats stats() override;
    bool windowControl() override;
    OrvixLinkSupport::LinkInfo linkInfo() override;
    void setQuality (int quality) override;
    void closeWindow (int id) override;
    void moveWindow (int id, int x, int y) override;
    void supportJoin (const juce::String& code) override;
    void supportEnd() override;
    void supportReset() override;

    static OrvixLinkHelp::Status statusFrom (const orvixlink_help_status_record& record, int kind);
    static orvixlink_help_input_event packInput (const OrvixLinkSupport::InputEvent& event);

private:
    void pushMemberGains();
    OrvixLinkHelp::Status readStatus (int kind);
    uint32_t now() const;

    std::map<int32_t, OrvixLinkSupport::WindowInfo> windowInfo;
    std::shared_ptr<OrvixLinkAuth::Session> signInSession;
    /** A sign-in started and its answer not yet taken (message thread). The worker's own
        "running" turns false only after its answer is posted, so it cannot tell. */
    bool signInPending = false;
    orvixlink* libraryHandle = nullptr;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    OrvixLinkModel::State snapshot;
    struct Volume
    {
        float db = 0;
        bool muted = false;
    };
    std::map<juce::String, Volume> memberVolumes;

public:
    // Written by the room audio functions, read and reset by the audio summary.
    std::atomic<int64_t> pushCalls { 0 }, pullsWithAudio { 0 };
    std::atomic<int32_t> lastBlockFrames { 0 }, lastRateHz { 0 };
    uint32_t lastAudioSummary = 0, lastTokenCheck = 0;
    bool audioSummaryWritten = false, tokenChecked = false;

private:
    /** Set first thing in the destructor: a refresh still running ends its request. */
    std::atomic<bool> stopping { false };
};
