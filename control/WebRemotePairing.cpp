/*
 * Turns the remote's state into what its window shows, and the window's button results into
 * changes on the server. Interface addresses are filtered into base URLs, and the first of these
 * becomes the pairing address that carries a fresh one-time code. Remote fields such as the PIN,
 * the tokens and the code are touched only inside short scopes of the remote's lock, while calls
 * that start, stop, save or end sessions come after the scope has closed. The source of codes is
 * the one piece of state kept here.
 */
#include "control/WebRemotePairing.h"

#include "ui/look/text/Translation.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace WebRemotePairing
{
juce::StringArray systemInterfaceAddresses()
{
    juce::StringArray list;
    ifaddrs* interfaces = nullptr;
    // On failure there is no list to free, and callers get an empty array, which hides the QR
    // code.
    if (getifaddrs (&interfaces) != 0)
        return list;
    for (auto* i = interfaces; i != nullptr; i = i->ifa_next)
    {
        // getifaddrs may list an interface without an address, so this test must come before the
        // family is read.
        if (i->ifa_addr == nullptr)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        const int family = i->ifa_addr->sa_family;
        const void* address = nullptr;
        if (family == AF_INET)
            address = &reinterpret_cast<const sockaddr_in*> (i->ifa_addr)->sin_addr;
        else if (family == AF_INET6)
            address = &reinterpret_cast<const sockaddr_in6*> (i->ifa_addr)->sin6_addr;
        // Families other than IPv4 and IPv6 leave the pointer null and are skipped here.
        if (address != nullptr && inet_ntop (family, address, text, sizeof (text)) != nullptr)
            list.addIfNotAlreadyThere (text);
    }
    freeifaddrs (interfaces);
    return list;
}

juce::StringArray localAddresses (int port, const juce::StringArray& interfaceAddresses)
{
    juce::StringArray list;
    for (const auto& address : interfaceAddresses)
    {
        const bool ipv4 = address.containsOnly ("0123456789.");
        if (! ipv4 || ! WebRemote::isUsableLanAddress (address) || address == "127.0.0.1" || address.startsWith ("169.254."))
            continue;
        list.addIfNotAlreadyThere ("http://" + address + ":" + juce::String (port) + "/");
    }
    return list;
}

juce::StringArray localAddresses (int port)
{
    return localAddresses (port, systemInterfaceAddresses());
}

juce::String makePairingCode()
{
    return WebRemote::makePairCode().substring (0, codeDigits);
}

namespace
{
// Never null, since the setter swaps null for the default, so startPairing calls it unchecked.
CodeSource codeSource = makePairingCode;
} // namespace

CodeSource setPairingCodeSource (CodeSource source)
{
    const auto previous = codeSource;
    codeSource = source != nullptr ? source : makePairingCode;
    return previous;
}

juce::String startPairing (WebRemote& remote, const juce::String& firstAddress)
{
    const auto code = codeSource();
    // Leaving here keeps any earlier code and its expiry untouched.
    if (code.length() != codeDigits)
        return {};
    {
        // Code and expiry change under one lock, so a reader holding it never pairs a new code
        // with an old deadline. With the clock at 5000 the expiry is 125000.
        const juce::ScopedLock sl (remote.lock);
        remote.pairCode = code;
        remote.pairCodeExpiry = remote.clock() + codeLifetimeMs;
    }
    return firstAddress + "?pair=" + code;
}

bool showsCode (const WebRemote& remote, const juce::StringArray& addresses)
{
    bool enabled = false;
    {
        const juce::ScopedLock sl (remote.lock);
        enabled = remote.enabled;
    }
    return enabled && remote.isRunning() && ! addresses.isEmpty();
}

juce::String messageText (const WebRemote& remote, const juce::StringArray& addresses)
{
    bool enabled = false;
    juce::String pin;
    int phones = 0;
    {
        // One lock scope for all three values, so the PIN and the phone count belong to the same
        // moment.
        const juce::ScopedLock sl (remote.lock);
        enabled = remote.enabled;
        pin = remote.pin;
        phones = remote.tokens.size();
    }
    juce::String text;
    if (! enabled)
        return tr ("Web Remote is OFF") + "\n\n"
               + tr ("Turn it on to control Mute, Solo, bypass, Ducking and scenes from a phone on the same network. Only devices of your own "
                     "network can connect and they need the PIN.");

    text << tr ("Web Remote is ON") << "\n\n";
    if (! remote.isRunning())
        text << tr ("The port is busy: the Remote could not start.") << "\n\n";
    text << tr ("Open this address in the browser of the phone (the same Wi-Fi):") << "\n";
    if (addresses.isEmpty())
        text << tr ("(no network address found)") << "\n";
    for (const auto& address : addresses)
        text << address << "\n";
    if (! addresses.isEmpty())
    {
        text << tr ("Tablet mirror: ") << addresses[0] << "mirror\n";
        text << "\n"
             << tr ("Or scan the QR code with the phone (it works for 2 minutes, once).") << "\n";
    }
    // Said while it lasts, and afterwards, so that the user learns someone was guessing.
    if (const auto pause = remote.pairingPause(); pause.pausedNow)
        text << "\n"
             << tr ("Pairing is paused for a minute because of wrong PINs.") << "\n";
    else if (pause.lastBegan != juce::Time())
        text << "\n"
             << tr ("Pairing was paused because of wrong PINs. Last pause: ") << pause.lastBegan.formatted ("%H:%M") << "\n";
    // The window finds the PIN by looking for a line that starts with this same translated prefix,
    // so it must stay at the start of its own line.
    text << "\n"
         << tr ("PIN: ") << pin << "\n"
         << tr ("Phones signed in: ") << juce::String (phones);
    return text;
}

bool applyResult (WebRemote& remote, int result)
{
    switch (result)
    {
        case toggleResult:
        {
            bool wasOn = false;
            {
                const juce::ScopedLock sl (remote.lock);
                wasOn = remote.enabled;
                remote.enabled = ! wasOn;
            }
            remote.saveSettings();
            // A start that fails (a busy port) leaves the wish on and the listener closed.
            if (wasOn)
                remote.stop();
            else
                remote.start();
            return true;
        }
        case newPinResult:
        {
            juce::String old;
            {
                const juce::ScopedLock sl (remote.lock);
                old = remote.pin;
            }
            // A new PIN differs from the old one; with none made (no random source) the PIN and
            // the signed-in phones stay as they were.
            juce::String pin;
            // Tries again on an empty or repeated PIN, at most eight times, so a failing random
            // source cannot loop forever.
            for (int attempt = 0; attempt < 8 && (pin.isEmpty() || pin == old); ++attempt)
                pin = WebRemote::makePin();
            if (pin.isEmpty() || pin == old)
                return false;
            {
                // The PIN changes and the tokens go together, so nobody holding the lock sees the
                // new PIN beside phones signed in with the old one.
                const juce::ScopedLock sl (remote.lock);
                remote.pin = pin;
                remote.tokens.clear();
            }
        }
            // Comes after the tokens are cleared, because open sessions are judged by whether
            // their token is still valid.
            remote.endInvalidSessions();
            remote.saveSettings();
            return true;
        case forgetResult:
        {
            const juce::ScopedLock sl (remote.lock);
            remote.tokens.clear();
        }
            remote.endInvalidSessions();
            remote.saveSettings();
            return true;
        // Nothing changes here: true opens the window again, and building it calls startPairing,
        // which replaces the code.
        case newCodeResult:
            return true;
        case closeResult:
        {
            // The code shown in the window signs in while the window is open, not after.
            const juce::ScopedLock sl (remote.lock);
            remote.pairCode.clear();
            remote.pairCodeExpiry = 0;
            return false;
        }
        default:
            return false;
    }
}
} // namespace WebRemotePairing
