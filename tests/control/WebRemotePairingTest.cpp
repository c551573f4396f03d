// The web remote window's server side: which interface addresses are listed,
// the message for each state, what New PIN, New code and Turn on do to a real
// server on 127.0.0.1, and the pairing address the QR code carries.

#include "control/WebRemotePairing.h"

#include "RemoteClient.h"
#include "control/QrCode.h"
#include "ui/look/text/Translation.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

using remotetest::RemoteFixture;

// Checks the WebRemotePairing functions against either a bare WebRemote with fields set by hand or
// a RemoteFixture whose server answers requests. The address functions work on plain lists;
// messageText and showsCode turn the remote's state and such a list into what the window shows.
// startPairing and applyResult change the remote, and the tests read the effect back through
// /api/auth replies, the stored tokens, the PIN or isRunning. With the fixture's server up,
// enabled and pin are touched under remote.lock.
TEST (WebRemotePairing, onlyLocalNetworkIpv4AddressesAreListed)
{
    const juce::StringArray interfaces { "127.0.0.1", "10.1.2.3", "::1", "fe80::1", "172.15.0.1", "172.16.0.9", "172.31.255.1",
                                         "172.32.0.1", "192.168.0.7", "169.254.3.4", "8.8.8.8", "192.169.0.1", "10.1.2.3" };
    EXPECT_EQ (WebRemotePairing::localAddresses (8787, interfaces),
               juce::StringArray ({ "http://10.1.2.3:8787/", "http://172.16.0.9:8787/", "http://172.31.255.1:8787/", "http://192.168.0.7:8787/" }));
    EXPECT_TRUE (WebRemotePairing::localAddresses (8787, {}).isEmpty());
    // The machine's own list holds at least its loopback addresses, each once.
    const auto own = WebRemotePairing::systemInterfaceAddresses();
    EXPECT_TRUE (own.contains ("127.0.0.1"));
    // removeDuplicates edits the array in place, so it runs on a copy; equal sizes then mean that
    // nothing was repeated.
    auto unique = own;
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), own.size());
}

TEST (WebRemotePairing, messageTextsFollowTheState)
{
    // uiLanguage is global to the process and the expected texts are those of language 0, so the
    // old value is kept and put back at the end.
    const auto before = uiLanguage.load();
    uiLanguage.store (0);
    WebRemote remote;
    remote.pin = "135790";
    remote.tokens = { "a", "b" };
    const juce::StringArray two { "http://192.168.0.7:8787/", "http://10.0.0.2:8787/" };

    EXPECT_EQ (WebRemotePairing::messageText (remote, two),
               "Web Remote is OFF\n\nTurn it on to control Mute, Solo, bypass, Ducking and scenes from a phone on the same network. Only devices "
               "of your own network can connect and they need the PIN.");
    EXPECT_FALSE (WebRemotePairing::showsCode (remote, two));

    remote.enabled = true; // on, but the listener is not running: a busy port
    EXPECT_EQ (WebRemotePairing::messageText (remote, two),
               "Web Remote is ON\n\nThe port is busy: the Remote could not start.\n\nOpen this address in the browser of the phone (the same "
               "Wi-Fi):\nhttp://192.168.0.7:8787/\nhttp://10.0.0.2:8787/\nTablet mirror: http://192.168.0.7:8787/mirror\n\nOr scan the QR "
               "code with the phone (it works for 2 minutes, once).\n\nPIN: 135790\nPhones signed in: 2");
    EXPECT_FALSE (WebRemotePairing::showsCode (remote, two)) << "no code while the port is busy";
    uiLanguage.store (before);
}

TEST (WebRemotePairing, runningServerNoAddressNewPinAndCodes)
{
    RemoteFixture f;
    {
        const juce::ScopedLock sl (f.remote.lock);
        f.remote.enabled = true;
    }
    const auto before = uiLanguage.load();
    uiLanguage.store (0);
    // One unbroken substring from heading to PIN also proves that no busy notice stands between
    // them while the listener runs.
    EXPECT_TRUE (WebRemotePairing::messageText (f.remote, {}).contains ("Web Remote is ON\n\nOpen this address in the browser of the phone (the same Wi-Fi):\n(no network address found)\n\nPIN: 424242"));
    EXPECT_FALSE (WebRemotePairing::messageText (f.remote, {}).contains ("Tablet mirror"));
    EXPECT_FALSE (WebRemotePairing::showsCode (f.remote, {}));
    EXPECT_TRUE (WebRemotePairing::showsCode (f.remote, { "http://192.168.0.7:8787/" }));
    // Restored before the first ASSERT, which would leave the test early on failure.
    uiLanguage.store (before);

    // Each window with the QR code makes a new code; the one before no longer signs in.
    const auto first = WebRemotePairing::startPairing (f.remote, "http://192.168.0.7:8787/");
    ASSERT_TRUE (first.startsWith ("http://192.168.0.7:8787/?pair="));
    const auto firstCode = first.fromFirstOccurrenceOf ("?pair=", false, false);
    EXPECT_EQ (firstCode.length(), 20);
    EXPECT_TRUE (firstCode.containsOnly ("0123456789abcdef"));
    // The digit at index 12 is fixed, as in a version 4 UUID written without dashes, so at most 19
    // of the 20 digits vary.
    EXPECT_EQ (firstCode[12], '4');
    // The address is 24 characters, "?pair=" 6 and the code 20, so the QR encoder has to take 50.
    EXPECT_TRUE (encodeQr (first).has_value());
    EXPECT_TRUE (WebRemotePairing::applyResult (f.remote, WebRemotePairing::newCodeResult));
    const auto secondCode = WebRemotePairing::startPairing (f.remote, "http://192.168.0.7:8787/").fromFirstOccurrenceOf ("?pair=", false, false);
    EXPECT_NE (secondCode, firstCode);
    // The old code goes first, while the new one is still unused: its 403 comes from being
    // replaced, and the 200 after it shows that a refused try does not use up the current code.
    EXPECT_EQ (f.post ("/api/auth", "{\"code\":\"" + firstCode.toStdString() + "\"}").status, 403);
    EXPECT_EQ (f.post ("/api/auth", "{\"code\":\"" + secondCode.toStdString() + "\"}").status, 200);
    // One stored token here gives meaning to the count of zero after New PIN.
    ASSERT_EQ (f.tokens().size(), 1);

    // New PIN: another six digits, and the phones are forgotten.
    juce::String oldPin;
    {
        const juce::ScopedLock sl (f.remote.lock);
        oldPin = f.remote.pin;
    }
    EXPECT_TRUE (WebRemotePairing::applyResult (f.remote, WebRemotePairing::newPinResult));
    EXPECT_EQ (f.tokens().size(), 0);
    {
        const juce::ScopedLock sl (f.remote.lock);
        EXPECT_EQ (f.remote.pin.length(), 6);
        EXPECT_TRUE (f.remote.pin.containsOnly ("0123456789"));
        EXPECT_NE (f.remote.pin, oldPin);
    }

    // Close ends the code the window showed: it no longer signs a phone in.
    const auto shown = WebRemotePairing::startPairing (f.remote, "http://192.168.0.7:8787/");
    const auto shownCode = shown.fromFirstOccurrenceOf ("?pair=", false, false);
    // A missing "?pair=" would give an empty code, whose refusal below would say nothing about
    // closing.
    ASSERT_EQ (shownCode.length(), 20);
    EXPECT_FALSE (WebRemotePairing::applyResult (f.remote, WebRemotePairing::closeResult));
    EXPECT_EQ (f.post ("/api/auth", "{\"code\":\"" + shownCode.toStdString() + "\"}").status, 403);

    // Turn off, then on again.
    EXPECT_TRUE (WebRemotePairing::applyResult (f.remote, WebRemotePairing::toggleResult));
    EXPECT_FALSE (f.remote.isRunning());
    EXPECT_TRUE (WebRemotePairing::applyResult (f.remote, WebRemotePairing::toggleResult));
    EXPECT_TRUE (f.remote.isRunning());
}

TEST (WebRemotePairing, turnOnAtABusyPortLeavesTheWishOnAndTheListenerClosed)
{
    // Declared before the remote, so the folder outlives it and the settings file inside.
    testkit::TempDataFolder home;
    // Hold a port with a listener of our own.
    const int holder = ::socket (AF_INET, SOCK_STREAM, 0);
    ASSERT_GE (holder, 0);
    // The zeroed port lets the system choose a free one, which getsockname reads back below.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ASSERT_EQ (::bind (holder, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (::listen (holder, 1), 0);
    socklen_t length = sizeof (address);
    ASSERT_EQ (::getsockname (holder, reinterpret_cast<sockaddr*> (&address), &length), 0);

    WebRemote remote;
    remote.settingsFileOverride = home.root().getChildFile ("webremote.json");
    remote.bindAddress = "127.0.0.1";
    // sin_port is in network byte order; ntohs gives the host's number, so the remote tries
    // exactly the address and port already held.
    remote.port = ntohs (address.sin_port);
    EXPECT_TRUE (WebRemotePairing::applyResult (remote, WebRemotePairing::toggleResult));
    // enabled holds the user's wish and isRunning the outcome; messageText needs both to report a
    // busy port.
    EXPECT_TRUE (remote.enabled);
    EXPECT_FALSE (remote.isRunning());
    EXPECT_TRUE (WebRemotePairing::messageText (remote, { "http://10.0.0.2:8787/" }).contains ("The port is busy"));
    ::close (holder);
}
