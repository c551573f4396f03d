#pragma once

// The web remote window's side of the server, without a GUI: the addresses
// phones on the local network reach the remote under, the one-time pairing
// code behind the QR code, the window's message text and what each of its
// buttons does to the server. Message thread; the pairing members are read
// and written under the remote's lock.

#include "control/WebRemote.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace WebRemotePairing
{
inline constexpr int codeDigits = 20;
inline constexpr juce::uint32 codeLifetimeMs = 120000;

/** The window's buttons' results. */
enum Result
{
    closeResult = 0,
    toggleResult = 1,
    newPinResult = 2,
    forgetResult = 3,
    newCodeResult = 4
};

/** The machine's interface addresses in the system's order (getifaddrs), IPv4 and IPv6,
    each once, as numeric text. */
juce::StringArray systemInterfaceAddresses();

/** "http://" + address + ":" + port + "/" for each usable IPv4 address of the list: a local
    network address, not 127.0.0.1 and not link-local 169.254.x.x. */
juce::StringArray localAddresses (int port, const juce::StringArray& interfaceAddresses);
/** The same over the machine's own interfaces. */
juce::StringArray localAddresses (int port);

/** 20 lowercase hex digits of a random version-4 UUID from the system's random source
    (the 13th digit is "4"); empty when that source fails. */
juce::String makePairingCode();

/** Where startPairing takes its codes from. */
using CodeSource = juce::String (*)();
/** Puts a fixed source of codes in place of makePairingCode (null: makePairingCode again) and
    returns the previous one. A seam for tests and the picture tool: the program keeps the default. */
CodeSource setPairingCodeSource (CodeSource source);

/** Sets a new pairing code valid for two minutes and returns the pairing address
    firstAddress + "?pair=" + code; empty when no code could be made. */
juce::String startPairing (WebRemote& remote, const juce::String& firstAddress);

/** The window's message for the remote's state and the addresses. */
juce::String messageText (const WebRemote& remote, const juce::StringArray& addresses);

/** The QR code is shown: the remote is on and running and an address exists. */
bool showsCode (const WebRemote& remote, const juce::StringArray& addresses);

/** Carries out a button's result on the server; false for Close and unknown results
    (the window is not opened again). */
bool applyResult (WebRemote& remote, int result);
} // namespace WebRemotePairing
