/*
 * Answers questions about nested stacks by following the numbers kept in the channels' links.
 * stackNumberOf gives the next stack up, headOf turns that number into a channel, and
 * enclosingStacks repeats the two to build the chain that the membership and depth queries read.
 * Only the channel pointers are stored, so answers follow the links as they are at each call, and
 * the channels must outlive the object. dissolve rewrites links member by member, so later members
 * are judged by what earlier ones have become.
 */
#include "mixer/ChannelStacks.h"

#include "mixer/MixerModel.h"

#include <algorithm>

namespace
{
/** The Aux channel type (ChannelModel::Identity::type). */
constexpr int auxType = 2;

int inputOf (const Channel& c)
{
    return c.settings().inputId;
}

int outputOf (const Channel& c)
{
    return c.settings().outputId;
}

/** The Sum bus a send destination id stands for, 0 for none. */
int sendBus (int id)
{
    // The two ranges join without overlap: 2 to 9 are buses 1 to 8, and 6009 to 6999 are buses 9
    // to 999.
    if (id >= 2 && id <= 9)
        return id - 1;
    if (id >= 6009 && id <= 6999)
        return id - 6000;
    return 0;
}

bool holds (const std::vector<const Channel*>& list, const Channel* c)
{
    return std::find (list.begin(), list.end(), c) != list.end();
}
} // namespace

ChannelStacks::ChannelStacks (const MixerModel& mixer)
{
    list.reserve (mixer.all().size());
    for (const auto& c : mixer.all())
        list.push_back (c.get());
}

int ChannelStacks::sumBusOfInput (int id)
{
    if (id >= 13 && id <= 16)
        return id - 12;
    if (id >= 5005 && id <= 5999)
        return id - 5000;
    return 0;
}

int ChannelStacks::sumBusInput (int bus)
{
    // The inverse of sumBusOfInput for buses 1 to 999: bus 4 gives 16, bus 5 gives 5005. The range
    // is not checked.
    return bus < 5 ? 12 + bus : 5000 + bus;
}

int ChannelStacks::stackNumberOf (const Channel& c)
{
    return c.links().stackHead ? c.links().stackParent : c.links().stackOf;
}

void ChannelStacks::setStackNumber (Channel& c, int n)
{
    // On a head, stackOf is the bus it heads; writing the parent there would change which stack it
    // leads.
    if (c.links().stackHead)
        c.setLink (&ChannelModel::Links::stackParent, n);
    else
        c.setLink (&ChannelModel::Links::stackOf, n);
}

Channel* ChannelStacks::headOf (int n) const
{
    if (n < 1)
        return nullptr;
    // The flags alone are not enough: a head whose input was switched to another bus no longer
    // counts.
    for (auto* c : list)
        if (c->links().stackHead && c->links().stackOf == n && c->identity().type == auxType && sumBusOfInput (inputOf (*c)) == n)
            return c;
    return nullptr;
}

std::vector<Channel*> ChannelStacks::enclosingStacks (const Channel& channel) const
{
    std::vector<Channel*> chain;
    if (channel.links().stackHead)
        chain.push_back (const_cast<Channel*> (&channel));
    int n = stackNumberOf (channel);
    // The step limit ends the walk when parents form a loop, in which case heads repeat in the
    // chain. A number without a valid head ends it early.
    for (int step = 0; step < maxStackLevels && n > 0; ++step)
    {
        auto* head = headOf (n);
        if (head == nullptr)
            break;
        chain.push_back (head);
        n = head->links().stackParent;
    }
    return chain;
}

bool ChannelStacks::isInStack (const Channel& channel, const Channel& head) const
{
    if (! head.links().stackHead)
        return false;
    const auto chain = enclosingStacks (channel);
    // A head comes first in its own chain and is skipped, so it does not count as inside its own
    // stack.
    const auto from = ! chain.empty() && chain.front() == &channel ? chain.begin() + 1 : chain.begin();
    return std::find (from, chain.end(), &head) != chain.end();
}

int ChannelStacks::stackDepth (const Channel& channel) const
{
    const auto chain = enclosingStacks (channel);
    // A head nested in one stack has a chain of two, itself and its parent, which gives depth 1.
    return (int) chain.size() - (channel.links().stackHead && ! chain.empty() && chain.front() == &channel ? 1 : 0);
}

std::vector<Channel*> ChannelStacks::channelsIn (const Channel& head) const
{
    std::vector<Channel*> inside;
    if (head.links().stackHead)
        for (auto* c : list)
            if (c != &head && isInStack (*c, head))
                inside.push_back (c);
    return inside;
}

void ChannelStacks::dissolve (const Channel& head, const std::vector<const Channel*>& removed, const Route& route) const
{
    if (! head.links().stackHead || head.links().stackOf < 1)
        return;
    const int bus = head.links().stackOf;
    for (auto* r : list)
    {
        if (r == &head || stackNumberOf (*r) != bus)
            continue;
        // For example, a member without an earlier output leaves a head that outputs to 7258. If
        // the head of 258 is in removed and outputs to 7300, the member ends up at 7300.
        int b = r->links().stackPrevOut > 0 ? r->links().stackPrevOut : outputOf (head);
        // Up through the heads that go away with this one.
        for (int step = 0;; ++step)
        {
            if (b < sumBusOutput (firstStackBus) || b > 7999)
                break;
            auto* h = headOf (b - 7000);
            if (h == nullptr || (h != &head && ! holds (removed, h)))
                break;
            // Outputs that lead round in a circle would never end the loop; after maxStackLevels
            // heads the member gets output 1.
            if (step == maxStackLevels)
            {
                b = 1;
                break;
            }
            b = outputOf (*h);
        }
        // Cleared before the member may join another stack below, so that the new number is not
        // wiped.
        setStackNumber (*r, 0);
        r->setLink (&ChannelModel::Links::stackPrevOut, 0);
        route (*r, b);
        // isInStack keeps a member that is itself a head from joining a stack nested inside its
        // own, which would close a loop.
        if (b > 7000 && b <= 7999)
            if (auto* h = headOf (b - 7000); h != nullptr && h != &head && h != r && ! holds (removed, h) && ! isInStack (*h, *r))
                setStackNumber (*r, b - 7000);
    }
}

bool ChannelStacks::sumBusInUse (int bus) const
{
    const int input = sumBusInput (bus);
    for (auto* c : list)
    {
        if (inputOf (*c) == input || outputOf (*c) == sumBusOutput (bus))
            return true;
        for (auto id : c->settings().outputExtra)
            if (id == sumBusOutput (bus))
                return true;
        for (int k = 0; k < ChannelSettings::numSends; ++k)
            if (sendBus (c->model().send (k).target) == bus)
                return true;
    }
    return false;
}

int ChannelStacks::firstFreeStackBus() const
{
    // Nothing is reserved: the same bus is returned until a channel uses it.
    for (int b = firstStackBus; b <= lastStackBus; ++b)
        if (! sumBusInUse (b))
            return b;
    return 0;
}

std::vector<std::pair<int, juce::String>> ChannelStacks::folderList() const
{
    std::vector<std::pair<int, juce::String>> heads;
    // Goes by the links alone, so a number listed here can still give null from headOf.
    for (auto* c : list)
        if (c->links().stackHead && c->links().stackOf > 0)
            heads.emplace_back (c->links().stackOf, c->identity().name);
    return heads;
}
