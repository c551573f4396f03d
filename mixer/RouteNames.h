#pragma once

// The names of routing ids as every routing menu, picker, button and window
// shows them, the kinds of those ids, the application codes and their
// registry, and the channel code that names a channel as a key or sidechain
// source. The names only the program knows (Aux and Master channels, room
// members, Output Router sinks, channel-owned buses, virtual cables) come
// from the current RouteNameSource; without the main window its defaults
// apply. Nothing is cached: every call reads the current state. Message
// thread only.

#include "hardware/capture/AppRegistry.h"
#include "mixer/RouteNameSource.h"

#include <juce_core/juce_core.h>

#include <map>
#include <utility>
#include <vector>

/** Active input and output channels of the open audio device (written by the main window). */
extern int deviceInputCount;
extern int deviceOutputCount;

//==================================================================================================
// Kinds of routing ids. Each returns the number the id carries, or 0 when it is not of that kind.
namespace RouteIds
{
constexpr int noInput = 17;
constexpr int noOutput = 26;
constexpr int pads = 9001;
constexpr int media = 9002;
constexpr int roomBase = 0x58000000;
constexpr int roomEveryone = 0x58000010;
constexpr int appBase = 0x50000000;
constexpr int auxBase = 0x61000000;
constexpr int roomSend = 9400;
constexpr int padsCode = 0x0FFFFFF1;
constexpr int mediaCode = 0x0FFFFFF2;
/** Heading ids of the input list (disabled rows, never routing ids). */
constexpr int roomHeading = 999997, auxHeading = 999998, appHeading = 999999;

int inMonoOf (int id);
int inPairOf (int id);
int inBusOf (int id);
/** Aux channel n of an input id 0x61000001..0x6100FFFF. */
int auxOf (int id);
bool isRoom (int id);
/** An application input: top four bits 5, outside the room range. */
bool isApp (int id);
int inMonoId (int n);
int inPairId (int p);
int inBusId (int n);

int masterOf (int id);
int outGroupOf (int id);
int outMonoOf (int id);
int outPairOf (int id);
int outBusOf (int id);
int sinkOf (int id);
int masterId (int n);
int outGroupId (int g);
int outMonoId (int n);
int outPairId (int p);

int sendBusOf (int id);
int sendPairOf (int id);
int sendBusId (int n);
int sendPairId (int p);

/** The routing id an extra application entry stands for (9001, 9002 or 0x50000000 + code). */
int appEntryToInput (int entry);
} // namespace RouteIds

//==================================================================================================
juce::String inputDisplayName (int id);
juce::String outputDisplayName (int id);
/** Sum bus n (1..999): the user's name or "Bus n" up to 256, above it the owner's name or "Sum n-256". */
juce::String busDisplayName (int n);
/** Device output pair p as a send target: the user's name, the hardware names, else "HW Out 3-4". */
juce::String deviceOutputName (int p);
/** The name of a send target id: its Sum bus's or device output pair's; empty for an id of
    neither. */
juce::String sendTargetDisplayName (int id);
/** What a send chooser shows for a target id it does not offer (or that has no name): a plain
    name of the bus, pair or id with " (n/a)". */
juce::String unlistedSendText (int id);
/** The text a send chooser of a channel of channelType shows for its target id (2 and above):
    the target's name where the chooser offers it (a Master sends to no bus, a Group to no bus
    above 256), else unlistedSendText. */
juce::String sendChoiceText (int channelType, int id);
/** The current source's cableNameHook: the virtual cable device owning the channel, or empty. */
juce::String cableNameOfChannel (bool input, int channel);
/** The channel-owned buses, plus bus when above 256 and not among them, ascending, once each. */
std::vector<int> routeIdList (int bus);

//==================================================================================================
// Applications.

// The registry and its hash are hardware/capture's (AppRegistry.h), shared with the capture pass.

/** The registry's name; " (not running)" after it when it quit; "Application (unknown)" when unknown. */
juce::String appDisplayName (int code);

//==================================================================================================
// Channel codes: type x 100 + index + 1 below index 100, type x 300 + 500 + index from 100 on;
// 5001..5384 are the Sum buses 1..384.
int channelCode (int type, int index);
/** False for codes that name no channel (0 or less, a bus code). */
bool decodeChannelCode (int code, int& type, int& index);
