#pragma once

// HelpHost owns the remote-help pieces of one handle: the customer's picture
// sender, the helper's picture receiver and at most one session (customer or
// helper). It is the sessions' help::Channel over the service socket, turns
// their notices into library events, and fills the help records of the C
// interface.
//
// Threads: the C calls (any host thread) take helpMutex for every session
// command, and a session they replace is destroyed after it is released; the
// notice hook runs on the sessions' worker threads and reads the published
// session pointers only. textMutex nests inside helpMutex;
// windowMutex is taken alone.

#include "net/orvixlink/help/Sessions.h"
#include "net/orvixlink/orvixlink.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class HelpHost : public tamzo::orvixlink::help::Channel
{
public:
    using SendFn = std::function<bool (const std::string&)>;
    using EventFn = std::function<void (int kind, std::string text, int number)>;
    using LogFn = std::function<void (const std::string&)>;

    struct SharedWindow
    {
        uint8_t id = 0;
        uint8_t present = 1;
        uint8_t flagA = 0, flagB = 0;
        std::string title;
    };

    HelpHost (uint32_t roles, SendFn send, EventFn event, LogFn log);
    ~HelpHost() override;

    bool send (const std::string& text) override;

    bool customerRole() const { return (roles & 1u) != 0; }
    bool helperRole() const { return (roles & 2u) != 0; }

    /** The combined state 0-9 of a customer (kind 1) or helper (kind 2) session state. */
    static int32_t combinedState (int kind, int32_t state);

    int requestHelp();
    int join (const std::string& code);
    int mirrorStart (const std::string& device);
    int reset();
    int end();
    int accept();
    int decline();
    int setPaused (bool paused);
    int extend();
    int status (orvixlink_help_status_record* out);
    int setWindow (int id, const char* title, int flags);
    int sendFrame (const orvixlink_help_surface* surfaces, int count, int paintMicros);
    /** The helper's session is connected. */
    bool helperConnected();
    int nextInput (orvixlink_help_input_event* out);
    int nextWindowRequest (orvixlink_help_window_request* out);
    int view (orvixlink_help_view_record* out);
    void viewDone();
    int windowInfo (int id, orvixlink_help_window_info_record* out);
    int sendInput (const orvixlink_help_input_event* event);
    int linkInfo (orvixlink_help_link_info_record* out);

    /** Tests: the current sessions (null when none); use under no lock of the host. */
    tamzo::orvixlink::help::CustomerSession* customerForTesting() { return customerNow.load(); }
    tamzo::orvixlink::help::HelperSession* helperForTesting() { return helperNow.load(); }

    /** Tests: where the sessions' messages go instead of the socket (set before the first help
        call), and the links the sessions make instead of real peers. */
    std::function<bool (const std::string&)> sendForTesting;
    tamzo::orvixlink::help::LinkFactory linksForTesting;

    const uint32_t roles;
    tamzo::orvixlink::help::Sender sender { 30, 85, 2 };
    tamzo::orvixlink::help::Receiver receiver;

private:
    /** Sessions taken out under helpMutex, destroyed once it is released (a session's end
        joins its worker and its peer's callbacks). */
    struct Retired
    {
        std::unique_ptr<tamzo::orvixlink::help::CustomerSession> customer;
        std::unique_ptr<tamzo::orvixlink::help::HelperSession> helper;
    };

    void ensureCustomer(); // helpMutex held
    void dropCustomer (Retired& into); // helpMutex held
    void dropHelper (Retired& into); // helpMutex held
    /** The hooks of one session; owner is set to the session once it is made, so its
        notices read only that session (another one may be going on another thread). */
    tamzo::orvixlink::help::Hooks sessionHooks (std::shared_ptr<std::atomic<const void*>> owner);
    tamzo::orvixlink::help::LinkFactory links();
    void noticeChanged (const void* from);
    void noteText (const std::string& text);
    /** Whether the helper's input may reach the customer's host now: a running customer
        session (combined state 7 or 8) that the host has not paused. */
    bool remoteControlOpen();

    SendFn sendFn;
    EventFn eventFn;
    LogFn logFn;
    std::mutex helpMutex;
    std::unique_ptr<tamzo::orvixlink::help::CustomerSession> customer; // helpMutex
    std::unique_ptr<tamzo::orvixlink::help::HelperSession> helper; // helpMutex
    std::atomic<tamzo::orvixlink::help::CustomerSession*> customerNow { nullptr };
    std::atomic<tamzo::orvixlink::help::HelperSession*> helperNow { nullptr };
    std::mutex textMutex;
    std::string lastText; // textMutex
    std::atomic<bool> viewTaken { false };
    std::atomic<bool> extendOpen { false };
    std::atomic<bool> reported { false };
    /** The pause last passed on to the customer session; the helper is never trusted to keep it. */
    std::atomic<bool> pausedPassedOn { false };
    std::mutex windowMutex;
    std::map<int, SharedWindow> windows; // windowMutex
};
