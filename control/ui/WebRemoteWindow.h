#pragma once

// The web remote window: a message box that says whether the remote is on,
// lists the addresses phones reach it under, the PIN and the phones signed
// in, and shows a QR code of a one-time pairing address. While open it
// follows the server four times a second: the message when phones pair or
// are forgotten, and a fresh code once the shown one is spent. Its buttons
// hand their result to the owner, which carries it out and opens the window
// again (WebRemotePairing::applyResult). Message thread.

#include "control/WebRemotePairing.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QrView;

namespace WebRemoteUi
{
inline constexpr int qrSide = 240;
inline constexpr int refreshIntervalMs = 250;

/** The window's box, not yet shown: one custom component (owned by the box) with the message,
    the PIN on a box of its own and a QR view of a new pairing address when the code shows,
    centred above the buttons. */
std::unique_ptr<juce::AlertWindow> build (WebRemote& remote, const juce::StringArray& addresses);

/** Builds the window (a new pairing code when the QR code shows), places it near the
    mouse and shows it modal without blocking; onResult runs once with the button's
    result (0 for Close or Escape). Returns the window, which deletes itself when
    dismissed (tests keep a SafePointer). */
juce::AlertWindow* show (WebRemote& remote, const juce::StringArray& addresses, std::function<void (int)> onResult);

/** The QR view of a box built here, null without a code or for any other box. */
QrView* qrOf (const juce::AlertWindow& box);

/** The message a box built here shows now; empty for any other box. */
juce::String shownMessage (const juce::AlertWindow& box);
} // namespace WebRemoteUi
