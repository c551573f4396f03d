#include "ui/meters/ShownOnScreen.h"

bool ShownOnScreen::isShowing (const juce::Component& component, juce::uint32 maxAge)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // One cache for the message thread: the views of one window share its answer.
    static ShownOnScreen shared;
    return shared.isShowingAt (component, juce::Time::getMillisecondCounter(), maxAge);
}

bool ShownOnScreen::isShowingAt (const juce::Component& component, juce::uint32 nowMs, juce::uint32 maxAge)
{
    const auto* top = &component;
    for (const auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;
        top = c;
    }
    auto* peer = top->getPeer();
    if (peer == nullptr)
        return false;

    // Keyed by the peer's unique id, never its address: a window closed and another opened at the
    // same address is a different entry. Unsigned differences age correctly across the counter's wrap.
    const auto id = peer->getUniqueID();
    Entry* slot = nullptr;
    for (auto& e : entries)
        if (e.used && e.peerId == id)
        {
            if (nowMs - e.checkedMs < maxAge)
                return ! e.minimised;
            slot = &e;
            break;
        }
    if (slot == nullptr)
    {
        slot = &entries[0];
        for (auto& e : entries)
        {
            if (! e.used)
            {
                slot = &e;
                break;
            }
            if (nowMs - e.checkedMs > nowMs - slot->checkedMs)
                slot = &e;
        }
    }
    *slot = { id, nowMs, peer->isMinimised(), true };
    return ! slot->minimised;
}
