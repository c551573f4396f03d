#pragma once

// The help messages both sessions exchange with the service: building the texts they
// send, reading members leniently (a wrong type reads as empty, 0 or false), the end
// reasons with their words and user texts, and the session time limit the service
// announces. Pure functions.

#include "net/orvixlink/core/Json.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tamzo::orvixlink::help
{
/** End reasons, the same on both sides and in the library's status record. */
enum EndReason : int
{
    notEnded = 0,
    endedHere = 1,
    endedThere = 2,
    declined = 3,
    noAnswer = 4,
    codeExpired = 5,
    connectionLost = 6,
    serviceUnreachable = 7,
    noWayToConnect = 8,
    neverConnected = 9,
    refused = 10,
    timeLimit = 11,
    revoked = 12,
    notSameNetwork = 13,
    localNetworkBlocked = 14
};

struct SessionLimit
{
    int limitSeconds = 0;
    bool ending = false;
    int endsInSeconds = 0;
    /** Steady-clock milliseconds of the announcement. */
    int64_t announcedAt = 0;
};

/** An object with "type" and one string member per pair. */
std::string message (const std::string& type, const std::vector<std::pair<std::string, std::string>>& members = {});
/** A "helpSig" with "data" holding "kind" and "sdp". */
std::string signalMessage (const std::string& kind, const std::string& sdp);
/** The member's text; empty when missing or not a string. */
std::string textMember (const json::Value& object, const std::string& key);
/** The member truncated to an int; 0 when missing, not a number or out of range. */
int numberMember (const json::Value& object, const std::string& key);
/** True only for the JSON value true. */
bool flagMember (const json::Value& object, const std::string& key);

/** 13 for "not_same_network", 14 for "local_network_blocked", else 0. */
int reasonCode (const std::string& text);
/** The word of 13 or 14; empty for every other code. */
std::string reasonName (int code);
/** The user text of 13 and 14 (14 as found here, or as the other side reported it). */
std::string reasonDetail (int code, bool thisDevice, const std::string& otherName);
/** The end reason of an "ended" event's word; the helper's side takes "declined" and "busy"
    as a decline. */
int endedReasonFor (const std::string& text, bool helperSide);

/** Applies a "accepted", "limit" or "extended" event; other states change nothing. */
void applyLimit (SessionLimit& limit, const std::string& state, int64_t nowMs, int limitValue, int secondsValue);

/** The code without leading and trailing blanks, tabs, carriage returns and line feeds. */
std::string trimCode (const std::string& code);
} // namespace tamzo::orvixlink::help
