#pragma once

// The WebRTC subset of the help transport: one peer connection carries data channels
// only (one bundled application section, DTLS 1.2 and SCTP with DCEP above the ICE
// agent). Descriptions are exchanged whole (no trickle): the local description is
// complete once gathering has completed.
//
// Threads: callbacks run on the connection's own worker thread, the ICE poll thread
// and the SCTP stack's threads, possibly at the same time. Every public call may come
// from any thread, including from inside a callback. After resetCallbacks() returns no
// callback of that object runs (unless called from one of them, which may finish).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace rtc
{
using binary = std::vector<std::byte>;
using message_variant = std::variant<binary, std::string>;

enum class LogLevel
{
    None,
    Fatal,
    Error,
    Warning,
    Info,
    Debug,
    Verbose
};

using LogCallback = std::function<void (LogLevel level, std::string message)>;

/** Routes the stack's lines of `level` and more severe to `callback` (empty: dropped).
    The callback may run on several threads at once. */
void InitLogger (LogLevel level, LogCallback callback = nullptr);

struct IceServer
{
    enum class Type
    {
        Stun,
        Turn
    };

    enum class RelayType
    {
        TurnUdp,
        TurnTcp,
        TurnTls
    };

    /** Parses "stun:", "turn:" or "turns:" URLs ([user:password@]host[:port]
        [?transport=udp|tcp]); throws std::invalid_argument on anything else. */
    explicit IceServer (const std::string& url);
    IceServer (std::string hostname, uint16_t port, std::string username, std::string password,
               RelayType relayType);

    std::string hostname;
    uint16_t port = 3478;
    Type type = Type::Stun;
    std::string username;
    std::string password;
    RelayType relayType = RelayType::TurnUdp;
};

enum class TransportPolicy
{
    All,
    Relay
};

struct Configuration
{
    std::vector<IceServer> iceServers;
    TransportPolicy iceTransportPolicy = TransportPolicy::All;
    uint16_t portRangeBegin = 1024;
    uint16_t portRangeEnd = 65535;
    /** Off: setting a remote offer answers it, and creating the first channel offers. */
    bool disableAutoNegotiation = false;
    std::optional<size_t> maxMessageSize;
    /** Host candidates on 127.0.0.1 only, remote ones outside 127.0.0.0/8 dropped. */
    bool enableLoopbackOnly = false;
};

class Candidate
{
public:
    enum class Type
    {
        Unknown,
        Host,
        ServerReflexive,
        PeerReflexive,
        Relayed
    };

    enum class TransportType
    {
        Unknown,
        Udp,
        TcpActive,
        TcpPassive,
        TcpSo,
        TcpUnknown
    };

    Candidate() = default;
    /** One "candidate:" attribute, with or without "a="; throws std::invalid_argument. */
    explicit Candidate (const std::string& line);

    Type type() const { return kind; }
    TransportType transportType() const { return transport; }
    std::string address() const { return host; }
    uint16_t port() const { return portNumber; }
    /** The attribute value, "candidate:...". */
    std::string candidate() const { return text; }

private:
    std::string text;
    std::string host;
    uint16_t portNumber = 0;
    Type kind = Type::Unknown;
    TransportType transport = TransportType::Unknown;
};

class Description
{
public:
    enum class Type
    {
        Unknown,
        Offer,
        Answer
    };

    enum class Role
    {
        ActPass,
        Passive,
        Active
    };

    /** Parses SDP; throws std::invalid_argument without "v=" or without a media section. */
    explicit Description (const std::string& sdp, Type type = Type::Unknown);
    Description (const std::string& sdp, const std::string& typeName);

    Type type() const { return descriptionType; }
    std::string typeString() const;
    std::string iceUfrag() const { return ufrag; }
    std::string icePwd() const { return pwd; }
    /** "AB:CD:..." upper case, empty when absent. */
    std::string fingerprint() const { return fingerprintText; }
    Role role() const { return setupRole; }
    std::string mid() const { return midText; }
    uint16_t sctpPort() const { return sctp; }
    std::optional<size_t> maxMessageSize() const { return maxMessage; }
    std::vector<Candidate> candidates() const { return candidateList; }
    bool endOfCandidates() const { return ended; }

    /** The SDP text. */
    std::string generateSdp() const;
    operator std::string() const { return generateSdp(); }

    // Built by the connection for its own side.
    struct Fields
    {
        std::string ufrag, pwd, fingerprint, mid = "0";
        Role role = Role::ActPass;
        uint16_t sctpPort = 5000;
        size_t maxMessageSize = 262144;
        std::vector<Candidate> candidates;
        bool endOfCandidates = true;
        uint64_t sessionId = 0;
    };
    Description (const Fields& fields, Type type);

private:
    void parse (const std::string& sdp);

    Type descriptionType = Type::Unknown;
    std::string ufrag, pwd, fingerprintText, midText;
    Role setupRole = Role::ActPass;
    uint16_t sctp = 5000;
    std::optional<size_t> maxMessage;
    std::vector<Candidate> candidateList;
    bool ended = false;
    uint64_t sessionId = 0;
};

class PeerConnection;

class DataChannel
{
public:
    ~DataChannel();

    std::string label() const;
    std::string protocol() const;
    /** The SCTP stream; even on the DTLS client, odd on the server; empty until known. */
    std::optional<uint16_t> stream() const;
    bool isOpen() const;
    bool isClosed() const;

    /** True when the message was accepted: sent or queued behind earlier ones. False
        when it was not: the channel is not open, the message exceeds the maximum size,
        or there is no association. Never throws. */
    bool send (message_variant data);
    bool send (const std::byte* data, size_t size);
    /** Bytes accepted but not yet handed to the SCTP stack. */
    size_t bufferedAmount() const;
    size_t maxMessageSize() const;

    /** How the channel's messages are sent: the channels this side opens are reliable and
        ordered; a peer's are as its DATA_CHANNEL_OPEN asked. */
    struct Reliability
    {
        enum class Kind
        {
            reliable,
            /** Abandoned after value retransmissions. */
            retransmits,
            /** Abandoned value milliseconds after it was sent. */
            lifetime
        };
        Kind kind = Kind::reliable;
        bool unordered = false;
        uint32_t value = 0;
    };
    Reliability reliability() const;
    /** Resets the stream; both sides see onClosed once. */
    void close();

    void onOpen (std::function<void()> callback);
    void onClosed (std::function<void()> callback);
    void onMessage (std::function<void (message_variant)> callback);
    void resetCallbacks();

    struct Impl;
    explicit DataChannel (std::shared_ptr<Impl> impl);

private:
    std::shared_ptr<Impl> impl;
};

class PeerConnection
{
public:
    enum class State
    {
        New,
        Connecting,
        Connected,
        Disconnected,
        Failed,
        Closed
    };

    enum class IceState
    {
        New,
        Checking,
        Connected,
        Completed,
        Failed,
        Disconnected,
        Closed
    };

    enum class GatheringState
    {
        New,
        InProgress,
        Complete
    };

    enum class SignalingState
    {
        Stable,
        HaveLocalOffer,
        HaveRemoteOffer,
        HaveLocalPranswer,
        HaveRemotePranswer
    };

    explicit PeerConnection (Configuration config = {});
    ~PeerConnection();

    PeerConnection (const PeerConnection&) = delete;
    PeerConnection& operator= (const PeerConnection&) = delete;

    /** Creates a reliable, ordered, in-band negotiated channel; it opens once the
        association is up and the other side acknowledged it. */
    std::shared_ptr<DataChannel> createDataChannel (const std::string& label);

    /** Unknown: an offer in the stable state, an answer after a remote offer. Throws
        std::logic_error when the type does not fit the signalling state. */
    void setLocalDescription (Description::Type type = Description::Type::Unknown);
    /** Throws std::invalid_argument on a description without ICE credentials or a
        fingerprint, std::logic_error when the type does not fit the signalling state. */
    void setRemoteDescription (const Description& description);
    /** Complete (every candidate) once gathering has completed; empty before. */
    std::optional<Description> localDescription() const;
    std::optional<Description> remoteDescription() const;

    bool getSelectedCandidatePair (Candidate* local, Candidate* remote);

    State state() const;
    IceState iceState() const;
    GatheringState gatheringState() const;
    SignalingState signalingState() const;

    void onLocalCandidate (std::function<void (Candidate)> callback);
    void onStateChange (std::function<void (State)> callback);
    void onIceStateChange (std::function<void (IceState)> callback);
    void onGatheringStateChange (std::function<void (GatheringState)> callback);
    void onSignalingStateChange (std::function<void (SignalingState)> callback);
    void onDataChannel (std::function<void (std::shared_ptr<DataChannel>)> callback);
    void resetCallbacks();

    /** Closes every channel and the connection; the state callbacks report it. */
    void close();

    struct Impl;

private:
    std::shared_ptr<Impl> impl;
};
} // namespace rtc
