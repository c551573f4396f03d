// Session descriptions of one bundled application section, candidate lines and
// server URLs. The parser reads what other stacks write (session-level defaults,
// several fingerprints, the older "DTLS/SCTP 5000" form) and skips lines it does not
// know; it throws only when the text is not a description at all.

#include "net/orvixlink/rtc/Rtc.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace rtc
{
namespace
{
// True when text begins with prefix; an empty prefix matches any text.
bool startsWith (const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 leaves one place to match, the start, so a long line is
    // not scanned to its end.
    return text.rfind (prefix, 0) == 0;
}

std::string lower (std::string text)
{
    // tolower is undefined for negative values, and a plain char may be negative for bytes above
    // 127, hence the cast to unsigned char first.
    for (auto& c : text)
        c = (char) std::tolower ((unsigned char) c);
    return text;
}

// Reads plain decimal digits and nothing else: a sign, a space or an empty text is refused. On
// failure out keeps its old value, so callers can leave a setting untouched by ignoring the
// result.
bool parseNumber (const std::string& text, uint64_t limit, uint64_t& out)
{
    // Nineteen digits are at most 9999999999999999999, which still fits in 64 bits, so the sum
    // below cannot wrap before it is compared with the limit.
    if (text.empty() || text.size() > 19)
        return false;
    uint64_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (uint64_t) (c - '0');
    }
    if (value > limit)
        return false;
    out = value;
    return true;
}

// Runs of spaces or tabs count as one separator and leave no empty words, so callers can address
// fields by index after checking the size.
std::vector<std::string> splitWords (const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in (text);
    std::string word;
    while (in >> word)
        words.push_back (word);
    return words;
}
} // namespace

// ---------------------------------------------------------------------------------

IceServer::IceServer (const std::string& url)
{
    std::string rest;
    bool secure = false;
    const auto colon = url.find (':');
    if (colon == std::string::npos)
        throw std::invalid_argument ("ice server url without a scheme");
    const auto scheme = lower (url.substr (0, colon));
    if (scheme == "stun")
        type = Type::Stun;
    else if (scheme == "stuns")
        type = Type::Stun, secure = true;
    else if (scheme == "turn")
        type = Type::Turn;
    else if (scheme == "turns")
        type = Type::Turn, secure = true;
    else
        throw std::invalid_argument ("ice server url of an unknown scheme");
    rest = url.substr (colon + 1);
    if (startsWith (rest, "//"))
        rest = rest.substr (2);

    std::string transport;
    if (const auto query = rest.find ('?'); query != std::string::npos)
    {
        const auto parameters = rest.substr (query + 1);
        rest = rest.substr (0, query);
        if (! startsWith (parameters, "transport="))
            throw std::invalid_argument ("ice server url with an unknown parameter");
        // 10 is the length of "transport=". The rest of the query is taken as one value, so a
        // second parameter after it fails the comparison below.
        transport = lower (parameters.substr (10));
        if (transport != "udp" && transport != "tcp")
            throw std::invalid_argument ("ice server url with an unknown transport");
    }

    // The last '@' ends the credentials, so a user name or password may contain one itself.
    if (const auto at = rest.rfind ('@'); at != std::string::npos)
    {
        const auto credentials = rest.substr (0, at);
        rest = rest.substr (at + 1);
        // The first colon separates the two, so a password may hold further colons. Without a
        // colon the whole text is the user name and the password is not set.
        const auto split = credentials.find (':');
        username = credentials.substr (0, split);
        if (split != std::string::npos)
            password = credentials.substr (split + 1);
    }

    std::string portText;
    // An IPv6 address has colons of its own, so it comes in brackets and the port is looked for
    // only after the closing one. "[::1]:3478" gives host "::1" and port text "3478".
    if (startsWith (rest, "["))
    {
        const auto close = rest.find (']');
        if (close == std::string::npos)
            throw std::invalid_argument ("ice server url with an open bracket");
        hostname = rest.substr (1, close - 1);
        const auto after = rest.substr (close + 1);
        if (! after.empty())
        {
            if (after[0] != ':')
                throw std::invalid_argument ("ice server url with text after the address");
            portText = after.substr (1);
        }
    }
    else if (const auto split = rest.find (':'); split != std::string::npos)
    {
        // Outside brackets the first colon starts the port, so an IPv6 address without brackets
        // does not get through: its head is taken as the host and the remainder fails as a host or
        // port.
        hostname = rest.substr (0, split);
        portText = rest.substr (split + 1);
    }
    else
        hostname = rest;

    if (hostname.empty())
        throw std::invalid_argument ("ice server url without a host");
    // A colon can reach this check only from the bracketed form, since the other branch has
    // already split on it.
    for (char c : hostname)
        if (! (std::isalnum ((unsigned char) c) || c == '.' || c == '-' || c == ':' || c == '_'))
            throw std::invalid_argument ("ice server url with a bad host");

    // The secure scheme is tested first, so "turns:" gives TurnTls whatever transport the query
    // names. The relay type is filled in for STUN urls too.
    if (secure)
        relayType = RelayType::TurnTls;
    else if (transport == "tcp")
        relayType = RelayType::TurnTcp;
    else
        relayType = RelayType::TurnUdp;

    // The scheme picks the default port, and a number in the url replaces it. A url that ends in a
    // bare colon has empty port text and keeps the default.
    port = secure ? 5349 : 3478;
    if (! portText.empty())
    {
        uint64_t value = 0;
        // Port 0 is refused here along with anything above 65535, while Candidate below accepts 0.
        if (! parseNumber (portText, 65535, value) || value == 0)
            throw std::invalid_argument ("ice server url with a bad port");
        port = (uint16_t) value;
    }
}

// Takes the parts as given, with none of the host and port checks of the url constructor, and is
// always a TURN server.
IceServer::IceServer (std::string host, uint16_t portNumber, std::string user, std::string pass,
                      RelayType relay)
    : hostname (std::move (host)),
      port (portNumber),
      type (Type::Turn),
      username (std::move (user)),
      password (std::move (pass)),
      relayType (relay)
{
}

// ---------------------------------------------------------------------------------

Candidate::Candidate (const std::string& line)
{
    // Accepts the line with or without "a=" and with its line ending, so it can come from a whole
    // description or alone from signalling. The trimmed form is what text keeps. Throws
    // std::invalid_argument on anything it cannot read.
    text = line;
    if (startsWith (text, "a="))
        text = text.substr (2);
    while (! text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (! startsWith (text, "candidate:"))
        throw std::invalid_argument ("not a candidate line");
    // 10 is the length of "candidate:". For "candidate:1 1 UDP 2130706431 peer.local 54321 typ
    // host" the words are: 2 the protocol, 4 the host, 5 the port, 6 "typ" and 7 the type. Eight
    // words are the minimum, which makes the fixed indexes below valid.
    const auto words = splitWords (text.substr (10));
    if (words.size() < 8 || words[6] != "typ")
        throw std::invalid_argument ("candidate line too short");
    uint64_t value = 0;
    if (! parseNumber (words[5], 65535, value))
        throw std::invalid_argument ("candidate with a bad port");
    portNumber = (uint16_t) value;
    // The host is stored unchecked and may be a name rather than a numeric address.
    host = words[4];

    const auto protocol = lower (words[2]);
    if (protocol == "udp")
        transport = TransportType::Udp;
    else if (protocol == "tcp")
    {
        transport = TransportType::TcpUnknown;
        // What follows the type is read as name and value pairs, hence the step of two from word
        // 8. The bound on i + 1 ignores a last name without a value.
        for (size_t i = 8; i + 1 < words.size(); i += 2)
            if (words[i] == "tcptype")
            {
                // This local kind hides the member of the same name, which is set further down
                // from the candidate type.
                const auto kind = lower (words[i + 1]);
                transport = kind == "active"    ? TransportType::TcpActive
                            : kind == "passive" ? TransportType::TcpPassive
                            : kind == "so"      ? TransportType::TcpSo
                                                : TransportType::TcpUnknown;
            }
    }

    const auto& typeName = words[7];
    // An unfamiliar type is kept as Unknown instead of throwing, so the candidate stays in the
    // list.
    kind = typeName == "host"    ? Type::Host
           : typeName == "srflx" ? Type::ServerReflexive
           : typeName == "prflx" ? Type::PeerReflexive
           : typeName == "relay" ? Type::Relayed
                                 : Type::Unknown;
}

// ---------------------------------------------------------------------------------

Description::Description (const std::string& sdp, Type type) : descriptionType (type)
{
    parse (sdp);
}

// A type name other than "offer" or "answer", compared with case, gives Type::Unknown; the text is
// parsed all the same.
Description::Description (const std::string& sdp, const std::string& typeName)
    : descriptionType (typeName == "offer"    ? Type::Offer
                       : typeName == "answer" ? Type::Answer
                                              : Type::Unknown)
{
    parse (sdp);
}

// Copies the fields without checking them; parse and its defaults, such as the mid of "0", do not
// apply here.
Description::Description (const Fields& fields, Type type)
    : descriptionType (type),
      ufrag (fields.ufrag),
      pwd (fields.pwd),
      fingerprintText (fields.fingerprint),
      midText (fields.mid),
      setupRole (fields.role),
      sctp (fields.sctpPort),
      maxMessage (fields.maxMessageSize),
      candidateList (fields.candidates),
      ended (fields.endOfCandidates),
      sessionId (fields.sessionId)
{
}

// The type is not part of the text from generateSdp, so it has to travel beside it.
std::string Description::typeString() const
{
    switch (descriptionType)
    {
        case Type::Offer:
            return "offer";
        case Type::Answer:
            return "answer";
        case Type::Unknown:
            break;
    }
    return "unknown";
}

// Walks the lines once, collecting session and media values apart, and merges them after the loop.
// The members are written as lines are met, so a throw at the end leaves them half filled; as only
// constructors call this here, no such object survives.
void Description::parse (const std::string& sdp)
{
    std::vector<std::string> lines;
    {
        std::istringstream in (sdp);
        std::string line;
        while (std::getline (in, line))
        {
            // getline stops at '\n', so CRLF text leaves a '\r' that would otherwise end up inside
            // the values.
            if (! line.empty() && line.back() == '\r')
                line.pop_back();
            if (! line.empty())
                lines.push_back (line);
        }
    }
    if (lines.empty() || ! startsWith (lines.front(), "v="))
        throw std::invalid_argument ("session description without a version line");

    // Session-level values are defaults for the application section.
    std::string sessionUfrag, sessionPwd, sessionFingerprint, sessionSetup;
    std::string mediaUfrag, mediaPwd, mediaFingerprint, mediaSetup;
    // Only the first application section is read. The next "m=" line moves to done, which is never
    // left, so later sections cannot overwrite its values. Sections of other kinds before it are
    // skipped.
    enum class Section
    {
        session,
        application,
        other,
        done
    } section = Section::session;
    bool sawApplication = false;

    auto readFingerprint = [] (const std::string& value, std::string& out)
    {
        const auto words = splitWords (value);
        // The first sha-256 fingerprint wins, and other hashes are passed over. It is stored in
        // upper case because Dtls::fingerprintOf writes upper-case hex and the two are compared as
        // plain strings.
        if (words.size() == 2 && lower (words[0]) == "sha-256" && out.empty())
        {
            out = words[1];
            for (auto& c : out)
                c = (char) std::toupper ((unsigned char) c);
        }
    };

    for (const auto& line : lines)
    {
        if (startsWith (line, "m="))
        {
            if (section == Section::application)
                section = Section::done;
            else if (section != Section::done)
            {
                const auto words = splitWords (line.substr (2));
                const bool application = ! words.empty() && words[0] == "application";
                section = application ? Section::application : Section::other;
                if (application)
                {
                    sawApplication = true;
                    // The older form names the SCTP port as the format.
                    if (words.size() >= 4 && words[2] == "DTLS/SCTP")
                    {
                        uint64_t value = 0;
                        if (parseNumber (words[3], 65535, value))
                            sctp = (uint16_t) value;
                    }
                }
            }
            continue;
        }
        if (section == Section::other || section == Section::done || ! startsWith (line, "a="))
            continue;

        const auto attribute = line.substr (2);
        const auto colon = attribute.find (':');
        const auto name = attribute.substr (0, colon);
        // A flag attribute such as "end-of-candidates" has no colon and gets an empty value.
        const auto value = colon == std::string::npos ? std::string() : attribute.substr (colon + 1);
        const bool inMedia = section == Section::application;

        if (name == "ice-ufrag")
            (inMedia ? mediaUfrag : sessionUfrag) = value;
        else if (name == "ice-pwd")
            (inMedia ? mediaPwd : sessionPwd) = value;
        else if (name == "fingerprint")
            readFingerprint (value, inMedia ? mediaFingerprint : sessionFingerprint);
        else if (name == "setup")
            (inMedia ? mediaSetup : sessionSetup) = lower (value);
        else if (! inMedia)
            continue;
        else if (name == "mid")
            midText = value;
        else if (name == "sctp-port" || name == "sctpmap")
        {
            uint64_t number = 0;
            // "sctp-port:5000" and "sctpmap:5000 webrtc-datachannel 1024" both carry the port as
            // their first word.
            const auto words = splitWords (value);
            if (! words.empty() && parseNumber (words[0], 65535, number))
                sctp = (uint16_t) number;
        }
        else if (name == "max-message-size")
        {
            uint64_t number = 0;
            // The limit is 2 to the power of 40; a larger or malformed size leaves maxMessage as
            // it was.
            if (parseNumber (value, (uint64_t) 1 << 40, number))
                maxMessage = (size_t) number;
        }
        else if (name == "candidate")
        {
            // One unreadable candidate is dropped alone, so the other candidates and the rest of
            // the description still count.
            try
            {
                candidateList.emplace_back (attribute);
            }
            catch (const std::invalid_argument&)
            {
                // A candidate form this stack does not read.
            }
        }
        else if (name == "end-of-candidates")
            ended = true;
    }

    if (! sawApplication)
        throw std::invalid_argument ("session description without an application section");

    // Each value falls back on its own, so a section may bring its own ufrag and still use the
    // session's fingerprint. This has to wait until all lines are read.
    ufrag = mediaUfrag.empty() ? sessionUfrag : mediaUfrag;
    pwd = mediaPwd.empty() ? sessionPwd : mediaPwd;
    fingerprintText = mediaFingerprint.empty() ? sessionFingerprint : mediaFingerprint;
    const auto setup = mediaSetup.empty() ? sessionSetup : mediaSetup;
    // A missing or unfamiliar setup value becomes ActPass.
    setupRole = setup == "active"    ? Role::Active
                : setup == "passive" ? Role::Passive
                                     : Role::ActPass;
    if (midText.empty())
        midText.assign (1, '0');
}

// Writes a form that parse reads back, except for the session id, because parse skips the "o="
// line. The values go out as they are, without escaping or checks.
std::string Description::generateSdp() const
{
    std::ostringstream out;
    out << "v=0\r\n"
        << "o=- " << sessionId << " 0 IN IP4 127.0.0.1\r\n"
        << "s=-\r\n"
        << "t=0 0\r\n"
        << "a=group:BUNDLE " << midText << "\r\n"
        << "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n"
        << "c=IN IP4 0.0.0.0\r\n"
        << "a=mid:" << midText << "\r\n"
        << "a=ice-ufrag:" << ufrag << "\r\n"
        << "a=ice-pwd:" << pwd << "\r\n"
        << "a=fingerprint:sha-256 " << fingerprintText << "\r\n"
        << "a=setup:"
        << (setupRole == Role::Active ? "active" : setupRole == Role::Passive ? "passive"
                                                                              : "actpass")
        << "\r\n"
        << "a=sctp-port:" << sctp << "\r\n";
    // The size line is left out when no size is set, so the reader can tell "not stated" from a
    // number.
    if (maxMessage)
        out << "a=max-message-size:" << *maxMessage << "\r\n";
    for (const auto& candidate : candidateList)
        out << "a=" << candidate.candidate() << "\r\n";
    if (ended)
        out << "a=end-of-candidates\r\n";
    return out.str();
}
} // namespace rtc
