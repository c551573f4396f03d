/*
 * Works out and applies the links that tie channels into VCAs, folders and stacks, and toggles
 * their folds. The planning functions only read the mixer and return a plan or a list of channels;
 * the others write links on the channels they are given. Membership is stored as a number, not a
 * pointer: a channel's vcaOf matches its head's vcaNum, and 0 means no head. planVca has to run
 * before makeVcaHead, which takes the numbers and members from its plan. Member lists and blocks
 * are gathered by walking the mixer, so they come out in mixer order.
 */
#include "mixer/ChannelLinkEdits.h"

#include "mixer/ChannelType.h"
#include "mixer/MixerModel.h"

#include <algorithm>
#include <array>
#include <set>

namespace
{
bool holds (const std::vector<Channel*>& list, const Channel* c)
{
    return std::find (list.begin(), list.end(), c) != list.end();
}

/** The VCA heads above the channel, folders too, nearest first. */
std::vector<Channel*> headsAbove (const MixerModel& mixer, const Channel& c)
{
    // The array has a fixed size, and only the first n entries are filled; the rest stay null and
    // are cut off.
    std::array<Channel*, MixerModel::maxVcaDepth> heads {};
    const int n = mixer.vcaHeadsAbove (c, heads);
    return std::vector<Channel*> (heads.begin(), heads.begin() + n);
}
} // namespace

//==================================================================================================
ChannelLinkEdits::VcaPlan ChannelLinkEdits::planVca (const MixerModel& mixer, bool folder)
{
    VcaPlan plan;
    const auto& chosen = mixer.selection();
    for (const auto& c : mixer.all())
    {
        if (! chosen.contains (*c) || c->identity().type == ChannelTypes::Master)
            continue;
        const auto masters = headsAbove (mixer, *c);
        // A channel below a chosen head is left out, as it comes along through that head. With
        // head 2 and its channels A and B all selected, only the head becomes a member, and A and
        // B keep their link to 2.
        if (std::none_of (masters.begin(), masters.end(), [&chosen] (Channel* m)
                          { return chosen.contains (*m); }))
            plan.members.push_back (c.get());
    }
    for (const auto& c : mixer.all())
        if (c->links().vcaHead)
        {
            // The new number ends above every number in use, folders and plain VCAs alike: heads 1
            // and 4 lead to at least 5. The ordinal counts only heads of the requested kind.
            plan.number = std::max (plan.number, c->links().vcaNum + 1);
            if (c->links().vcaFolder == folder)
                ++plan.ordinal;
        }
    // The steps below read the first member. An empty plan still carries its number and ordinal.
    if (plan.members.empty())
        return plan;

    const int v = plan.members.front()->links().vcaOf;
    const bool agree = std::all_of (plan.members.begin(), plan.members.end(), [v] (Channel* c)
                                    { return c->links().vcaOf == v; });
    if (folder && ! agree)
    {
        // Compared as sets, so the order in which the heads are found makes no difference.
        auto followed = [&mixer] (const Channel& c)
        {
            const auto heads = mixer.followedVcas (c);
            return std::set<Channel*> (heads.begin(), heads.end());
        };
        const auto first = followed (*plan.members.front());
        plan.followsDifferentVcas = std::any_of (plan.members.begin(), plan.members.end(), [&] (Channel* c)
                                                 { return followed (*c) != first; });
    }
    const auto* firstHead = mixer.vcaHeadOf (*plan.members.front());
    // When all members hang under 3, a new folder goes under 3 as well, but a new plain VCA does
    // so only if head 3 is a folder. In the other cases, disagreement included, the new head sits
    // at the top with 0.
    plan.outer = agree && (folder || (firstHead != nullptr && firstHead->links().vcaHead && firstHead->links().vcaFolder)) ? v : 0;
    return plan;
}

void ChannelLinkEdits::makeVcaHead (Channel& head, const VcaPlan& plan, bool folder)
{
    head.setLink (&ChannelModel::Links::vcaHead, true);
    head.setLink (&ChannelModel::Links::vcaNum, plan.number);
    head.setLink (&ChannelModel::Links::vcaFolder, folder);
    head.setLink (&ChannelModel::Links::vcaOf, plan.outer);
    for (auto* c : plan.members)
        if (c != &head)
            c->setLink (&ChannelModel::Links::vcaOf, plan.number);
}

// Gathers the members and everything below them at any depth the mixer reports, leaving out the
// head itself.
std::vector<Channel*> ChannelLinkEdits::vcaBlock (const MixerModel& mixer, const Channel& head, const std::vector<Channel*>& members)
{
    std::vector<Channel*> moving;
    for (const auto& c : mixer.all())
    {
        if (c.get() == &head)
            continue;
        const auto masters = headsAbove (mixer, *c);
        const bool underMember = std::any_of (masters.begin(), masters.end(), [&members] (Channel* m)
                                              { return holds (members, m); });
        if (holds (members, c.get()) || underMember)
            moving.push_back (c.get());
    }
    return moving;
}

void ChannelLinkEdits::leaveVca (const MixerModel& mixer, Channel& channel)
{
    if (channel.links().vcaHead)
    {
        // A head hands its direct channels to its own master: if head 5 is under 2, channels with
        // vcaOf 5 change to 2, and under no master they change to 0. The head's own links stay as
        // they are.
        for (const auto& other : mixer.all())
            if (other.get() != &channel && other->links().vcaOf == channel.links().vcaNum)
                other->setLink (&ChannelModel::Links::vcaOf, channel.links().vcaOf);
        return;
    }
    channel.setLink (&ChannelModel::Links::vcaOf, 0);
}

bool ChannelLinkEdits::leaveFolder (const MixerModel& mixer, Channel& channel)
{
    if (const auto* direct = mixer.vcaHeadOf (channel); direct != nullptr && direct->links().vcaHead && direct->links().vcaFolder)
    {
        // Directly inside a folder, the channel moves up one level, to whatever the folder itself
        // belongs to, or 0 at the top.
        channel.setLink (&ChannelModel::Links::vcaOf, direct->links().vcaOf);
        return true;
    }
    // Otherwise the channel leaves its plain VCA but stays in the nearest folder above: in VCA 4
    // inside folder 2 it goes to 2. With no folder above it ends at 0. The false result tells the
    // caller that no folder was left directly.
    int target = 0;
    for (auto* head : headsAbove (mixer, channel))
        if (head->links().vcaFolder)
        {
            target = head->links().vcaNum;
            break;
        }
    channel.setLink (&ChannelModel::Links::vcaOf, target);
    return false;
}

//==================================================================================================
bool ChannelLinkEdits::mayJoinStack (const Channel& c)
{
    const int type = c.identity().type;
    return type == ChannelTypes::Audio || type == ChannelTypes::Instrument || type == ChannelTypes::Aux;
}

std::vector<Channel*> ChannelLinkEdits::stackMembers (const MixerModel& mixer)
{
    const auto stacks = mixer.stacks();
    std::vector<Channel*> candidates;
    for (const auto& c : mixer.all())
        if (mixer.selection().contains (*c) && mayJoinStack (*c))
            candidates.push_back (c.get());
    std::vector<Channel*> members;
    // A candidate inside another candidate's stack is dropped, since it moves with that stack's
    // head. The check against itself keeps a head from ruling itself out.
    for (auto* c : candidates)
        if (std::none_of (candidates.begin(), candidates.end(), [&] (Channel* other)
                          { return other != c && other->links().stackHead && stacks.isInStack (*c, *other); }))
            members.push_back (c);
    return members;
}

Channel* ChannelLinkEdits::commonStack (const MixerModel& mixer, const std::vector<Channel*>& members)
{
    if (members.empty())
        return nullptr;
    const int v = ChannelStacks::stackNumberOf (*members.front());
    // Numbers below 1 mean no stack, so members that all share 0 have no common stack.
    if (v < 1 || std::any_of (members.begin(), members.end(), [v] (Channel* m)
                              { return ChannelStacks::stackNumberOf (*m) != v; }))
        return nullptr;
    Channel* parent = nullptr;
    // The number alone is not enough: the parent must be an Aux marked as a head whose input is
    // that stack's sum bus. The walk does not stop at a match, so the last one counts, and null
    // comes back if none fits.
    for (const auto& c : mixer.all())
        if (c->identity().type == ChannelTypes::Aux && c->links().stackHead && c->links().stackOf == v
            && c->engine().inputId.load() == ChannelStacks::sumBusInput (v))
            parent = c.get();
    return parent;
}

std::vector<Channel*> ChannelLinkEdits::stackBlock (const MixerModel& mixer, const std::vector<Channel*>& members)
{
    const auto stacks = mixer.stacks();
    std::vector<const Channel*> moving (members.begin(), members.end());
    for (auto* m : members)
        for (auto* c : stacks.channelsIn (*m))
            moving.push_back (c);
    std::vector<Channel*> block;
    // Walking the mixer restores its order and yields each channel once, even if it was gathered
    // both as a member and as part of another member's stack.
    for (const auto& c : mixer.all())
        if (std::find (moving.begin(), moving.end(), c.get()) != moving.end())
            block.push_back (c.get());
    return block;
}

void ChannelLinkEdits::makeStackHead (Channel& head, int bus, const Channel* parent)
{
    head.setLink (&ChannelModel::Links::stackHead, true);
    head.setLink (&ChannelModel::Links::stackOf, bus);
    // Without a parent, the parent and previous output links keep their present values.
    if (parent != nullptr)
    {
        head.setLink (&ChannelModel::Links::stackParent, parent->links().stackOf);
        head.setLink (&ChannelModel::Links::stackPrevOut, 0);
    }
}

void ChannelLinkEdits::rememberOutputs (const std::vector<Channel*>& members)
{
    // Stores the output in force at the time of the call, so this must run before the members are
    // routed elsewhere.
    for (auto* m : members)
        m->setLink (&ChannelModel::Links::stackPrevOut, m->settings().outputId);
}

void ChannelLinkEdits::joinStack (const std::vector<Channel*>& members, int bus)
{
    for (auto* m : members)
        ChannelStacks::setStackNumber (*m, bus);
}

//==================================================================================================
bool ChannelLinkEdits::toggleFold (Channel& c, Fold fold)
{
    switch (fold)
    {
        case Fold::vca:
            if (! c.links().vcaHead)
                return false;
            c.setLink (&ChannelModel::Links::vcaCollapsed, ! c.links().vcaCollapsed);
            return true;
        case Fold::stack:
            if (! c.links().stackHead)
                return false;
            c.setLink (&ChannelModel::Links::stackCollapsed, ! c.links().stackCollapsed);
            return true;
        // Unlike the two cases above, this one has no head check, so it toggles on whichever
        // channel is given and reports a change.
        case Fold::instrumentOutputs:
            c.setLink (&ChannelModel::Links::vstiCollapsed, ! c.links().vstiCollapsed);
            return true;
    }
    return false;
}
