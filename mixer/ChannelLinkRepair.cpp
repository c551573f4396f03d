/*
 * Finds links between channels whose other end no longer holds and clears them through
 * Channel::setLink. The VCA, stack and instrument rules run in that order, and each reports
 * whether it wrote anything. The VCA and instrument rules need one scan of the list, because what
 * they clear is not what they test on other channels. The stack rule repeats its scan until one
 * changes nothing. No state is kept between calls: the links on the listed channels are both input
 * and result.
 */
#include "mixer/ChannelLinkRepair.h"

#include "mixer/Channel.h"
#include "mixer/ChannelRouting.h"
#include "mixer/ChannelStacks.h"
#include "mixer/ChannelType.h"
#include "mixer/InstrumentOutputs.h"

#include <algorithm>

bool ChannelLinkRepair::repair (const std::vector<Channel*>& list)
{
    // The VCAs first: a stack's repair never makes or takes a VCA head.
    bool changed = dropHeadlessVcaMembers (list);
    // The call stands left of the || so that it runs even when changed is already true; the other
    // way round, short-circuiting would skip the later rules.
    changed = repairStacks (list) || changed;
    changed = clearEmptyInstrumentFolds (list) || changed;
    return changed;
}

bool ChannelLinkRepair::dropHeadlessVcaMembers (const std::vector<Channel*>& list)
{
    bool changed = false;
    for (auto* c : list)
    {
        const int of = c->links().vcaOf;
        if (of <= 0)
            continue;
        // A channel does not count as its own head: a VCA head with vcaNum 3 and vcaOf 3 is
        // cleared to 0 unless another channel also heads 3.
        const bool headed = std::any_of (list.begin(), list.end(), [c, of] (const Channel* h)
                                         { return h != c && h->links().vcaHead && h->links().vcaNum == of; });
        if (! headed)
        {
            c->setLink (&ChannelModel::Links::vcaOf, 0);
            changed = true;
        }
    }
    return changed;
}

bool ChannelLinkRepair::repairStacks (const std::vector<Channel*>& list)
{
    bool changed = false;
    while (stackPass (list))
        changed = true;
    return changed;
}

bool ChannelLinkRepair::stackPass (const std::vector<Channel*>& list)
{
    const ChannelStacks stacks (list);
    bool changed = false;
    // Members whose head is gone or who output elsewhere leave.
    for (auto* c : list)
    {
        const int n = ChannelStacks::stackNumberOf (*c);
        if (n < 1)
            continue;
        const auto* head = stacks.headOf (n);
        // Only the first output decides membership. A channel whose first output is another bus
        // leaves, even if a further output still reaches the stack's bus.
        if (head == nullptr || head == c || ChannelRouting::outputIds (*c)[0] != ChannelStacks::sumBusOutput (n))
        {
            ChannelStacks::setStackNumber (*c, 0);
            c->setLink (&ChannelModel::Links::stackPrevOut, 0);
            changed = true;
        }
    }
    // A head that finds itself up its own chain leaves its parent.
    for (auto* h : list)
    {
        if (! h->links().stackHead || h->links().stackParent < 1)
            continue;
        int n = h->links().stackParent;
        // The step limit ends the walk when the parents form a loop that h is not part of, such as
        // h inside B while B and C name each other. That loop is broken when B or C takes its own
        // turn as h.
        for (int step = 0; step < ChannelStacks::maxStackLevels && n > 0; ++step)
        {
            const auto* up = stacks.headOf (n);
            if (up == nullptr)
                break;
            if (up == h)
            {
                h->setLink (&ChannelModel::Links::stackParent, 0);
                h->setLink (&ChannelModel::Links::stackPrevOut, 0);
                changed = true;
                break;
            }
            n = up->links().stackParent;
        }
    }
    // Heads without members, and second heads of a stack, become members of their parent.
    for (auto* s : list)
    {
        if (! s->links().stackHead)
            continue;
        const int bus = s->links().stackOf;
        // A head carries its own bus in stackOf, so a head with bus 0 or less counts as having no
        // members.
        const bool hasMember = bus >= 1 && std::any_of (list.begin(), list.end(), [s, bus] (const Channel* o)
                                                        { return o != s && ChannelStacks::stackNumberOf (*o) == bus; });
        if (hasMember && stacks.headOf (bus) == s)
            continue;
        s->setLink (&ChannelModel::Links::stackHead, false);
        s->setLink (&ChannelModel::Links::stackCollapsed, false);
        // The parent must be copied before it is cleared below. The head of stack 5 inside stack 2
        // ends with stackOf 2 and stackParent 0; a head with no parent ends in no stack.
        s->setLink (&ChannelModel::Links::stackOf, s->links().stackParent);
        s->setLink (&ChannelModel::Links::stackParent, 0);
        changed = true;
    }
    return changed;
}

bool ChannelLinkRepair::clearEmptyInstrumentFolds (const std::vector<Channel*>& list)
{
    bool changed = false;
    for (auto* inst : list)
    {
        if (inst->identity().type != ChannelTypes::Instrument || ! inst->links().vstiCollapsed)
            continue;
        // Only the fold flag depends on this search, so an instrument that is not folded is
        // skipped above without looking at the Aux inputs.
        const int index = inst->identity().index;
        const bool read = std::any_of (list.begin(), list.end(), [index] (const Channel* a)
                                       { return a->identity().type == ChannelTypes::Aux
                                                && InstrumentOutputs::instrumentOfInput (ChannelRouting::mainInput (*a)) == index; });
        if (! read)
        {
            inst->setLink (&ChannelModel::Links::vstiCollapsed, false);
            changed = true;
        }
    }
    return changed;
}
