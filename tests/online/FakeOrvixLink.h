#pragma once

// A stand-in for the networking library behind the same C header: it records
// every call with its arguments, hands out scripted events, fills the records
// the tests set and plays or takes audio. Handles are counted, and any call
// on a handle that was destroyed is counted too. Any thread (one lock).

#include "net/orvixlink/orvixlink.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace FakeOrvixLink
{
struct Call
{
    std::string name;
    std::vector<std::string> args; ///< "<null>" for a null text
};

void reset();
std::vector<Call> calls();
/** The calls with this name, in order. */
std::vector<Call> callsNamed (const std::string& name);
void clearCalls();

void queueEvent (int kind, int peer, int value, const std::string& text, const void* payload = nullptr, size_t payloadBytes = 0);
void setPeers (std::vector<orvixlink_peer> peers);
void setDevices (std::vector<orvixlink_device> devices, int total);
/** Kind-by-kind status answers (kind 1 customer, 2 helper); none: orvixlink_help_status says 0. */
void setHelpStatus (const orvixlink_help_status_record& record);
void clearHelpStatus();
void setView (const orvixlink_help_view_record& record, int result);
void setWindowInfo (int id, const orvixlink_help_window_info_record& record);
void setLinkInfo (const orvixlink_help_link_info_record& record, int result);
void setHelperStats (const orvixlink_help_helper_stats_record& record, int result);
void setMirrorAccepted (bool accepted);
void setCreateFails (bool fails);

/** The last configuration orvixlink_create saw, with copies of its texts. */
struct SeenConfig
{
    orvixlink_config config {};
    std::string keyPath, userAgent, deviceName, serviceAddress;
    bool seen = false;
};
SeenConfig lastConfig();

/** Fills the pulled block of a peer; returns whether it holds audio (empty: silence). */
void setPull (std::function<int (int peer, float* out, int frames, double rate)> fn);
/** Last pushed samples (copied). */
std::vector<float> lastPush();
/** The last packed input event sent. */
orvixlink_help_input_event lastInput();

int liveHandles();
/** Calls made on a handle after it was destroyed. */
int callsAfterDestroy();
} // namespace FakeOrvixLink
