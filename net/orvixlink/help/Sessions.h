#pragma once

// The two sides of one remote-help session, as the library's help host
// drives them. This is their first form: each installs its receive handler in
// the channel and keeps the messages it is handed, runs its commands on its
// own worker, and stays idle (state 0); the full state machines fill these
// classes later. A session that is neither idle nor ended sends its end
// message when it is destroyed.

#include "net/orvixlink/core/SerialWorker.h"
#include "net/orvixlink/help/Channel.h"
#include "net/orvixlink/help/Sender.h"

#include <mutex>
#include <string>
#include <vector>

namespace tamzo::orvixlink::help
{
struct CustomerStatus
{
    int32_t state = 0; // 0 idle, 1-7, 7 ended
    std::string code;
    std::string otherName;
    int32_t endReason = 0;
    std::string reasonText;
    std::string extraText;
    std::string explanation;
    int32_t number = 0;
    bool flag = false;
    int32_t firstTimerLeft = 0, secondTimerLeft = 0, thirdTimerLeft = 0, sinceStart = 0;
    int32_t extraNumber = 0;
    bool extraFlag = false;
    std::string extraText2;
    bool extendOpen = false;
    int32_t extendLeft = 0;
};

struct HelperStatus
{
    int32_t state = 0; // 0 idle, 1-6, 6 ended
    int32_t endReason = 0;
    std::string otherName;
    std::string reasonText;
    std::string extraText;
    std::string explanation;
    int32_t secondTimerLeft = 0, thirdTimerLeft = 0, sinceStart = 0;
    int32_t extraNumber = 0;
    bool extendOpen = false;
    int32_t extendLeft = 0;
    bool extraFlag = false;
    std::string extraText2;
};

/** What the two sessions share: the channel, the handler, the worker and the status lock. */
class SessionBase
{
public:
    SessionBase (Channel& channel, Hooks hooks, Options options);
    virtual ~SessionBase();
    SessionBase (const SessionBase&) = delete;
    SessionBase& operator= (const SessionBase&) = delete;

    /** The receive handler: one whole "help" or "helpSig" message (the channel's mutex held). */
    void incoming (const std::string& text);
    /** The messages handed to incoming, in order, each with whether the channel's mutex was
        held for it. */
    std::vector<std::pair<std::string, bool>> received();

protected:
    void sendType (const std::string& type, const std::string& field = {}, const std::string& value = {});
    /** Stops the worker and removes the handler; sends the end message when endIt. */
    void finish (bool endIt);
    void changed();

    Channel& channel;
    Hooks hooks;
    Options options;
    std::mutex statusLock;
    SerialWorker worker;

private:
    std::mutex receivedLock;
    std::vector<std::pair<std::string, bool>> messages; // receivedLock
};

class CustomerSession : public SessionBase
{
public:
    CustomerSession (Channel& channel, Sender& sender, Hooks hooks, Options options);
    ~CustomerSession() override;

    void open();
    void accept();
    void decline();
    void setPaused (bool paused);
    void extend();
    void end();
    CustomerStatus status();
    /** Tests: the session takes this snapshot on its worker and reports the change. */
    void setStatusForTesting (CustomerStatus s);

private:
    [[maybe_unused]] Sender& sender; // the picture link's, once it is made
    CustomerStatus current; // statusLock
};

class HelperSession : public SessionBase
{
public:
    HelperSession (Channel& channel, Receiver& receiver, Hooks hooks, Options options);
    ~HelperSession() override;

    void join (const std::string& code);
    void mirrorStart (const std::string& deviceId);
    void end();
    void reset();
    HelperStatus status();
    void setStatusForTesting (HelperStatus s);

private:
    [[maybe_unused]] Receiver& receiver; // the picture link's, once it is made
    HelperStatus current; // statusLock
};
} // namespace tamzo::orvixlink::help
