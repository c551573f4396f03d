/*
 * Keeps the two receivers of a room channel behind one recursive lock and calls them while holding
 * it. Once a setter has returned on another thread, the receiver it replaced is no longer running
 * and is not called again.
 */
#include "net/orvixlink/signalling/SignallingChannel.h"

#include <utility>

namespace tamzo::orvixlink
{
void SignallingChannel::setOnMessage (MessageReceiver receiver)
{
    MessageReceiver old;
    {
        const std::lock_guard<std::recursive_mutex> guard (receiverLock);
        old = std::exchange (onMessage, std::move (receiver));
    }
    // The old receiver's captures are released outside the lock.
}

void SignallingChannel::setOnState (StateReceiver receiver)
{
    StateReceiver old;
    {
        const std::lock_guard<std::recursive_mutex> guard (receiverLock);
        old = std::exchange (onState, std::move (receiver));
    }
}

bool SignallingChannel::deliverMessage (const std::string& text)
{
    const std::lock_guard<std::recursive_mutex> guard (receiverLock);
    if (! onMessage)
        return false;
    onMessage (text);
    return true;
}

void SignallingChannel::deliverState (TransportListener::Signalling state, const std::string& detail)
{
    const std::lock_guard<std::recursive_mutex> guard (receiverLock);
    if (onState)
        onState ((int) state, detail);
}

// The answer may be out of date as soon as it is returned; deliverMessage tests again under the
// lock, and its result is the one to rely on.
bool SignallingChannel::hasMessageReceiver()
{
    const std::lock_guard<std::recursive_mutex> guard (receiverLock);
    return (bool) onMessage;
}
} // namespace tamzo::orvixlink
