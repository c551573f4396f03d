#include "net/orvixlink/help/Channel.h"

namespace tamzo::orvixlink::help
{
void Channel::setHandler (Handler h, const void* owner)
{
    const std::lock_guard<std::mutex> guard (mutex);
    handler = std::move (h);
    handlerOwner = owner;
}

void Channel::clearHandler (const void* owner)
{
    const std::lock_guard<std::mutex> guard (mutex);
    if (owner != handlerOwner)
        return;
    handler = nullptr;
    handlerOwner = nullptr;
}

bool Channel::deliver (const std::string& text)
{
    const std::lock_guard<std::mutex> guard (mutex);
    if (! handler)
        return false;
    delivering = std::this_thread::get_id();
    handler (text);
    delivering = {};
    return true;
}
} // namespace tamzo::orvixlink::help
