/*
 * Turns the channel list and its routing into a processing order, cut into waves of channels that
 * do not wait on each other. collect() must run first: it splits off the masters, stores one
 * decoded Facts record per remaining channel and writes the signature. build() then works from
 * those records alone, using positions in nonMasters as graph node numbers. It gathers who feeds
 * whom, drops key dependencies that alone close a cycle, and sorts the rest by depth. Channels
 * still stuck in a loop are placed after the sorted ones, and the masters come last.
 */
#include "engine/order/ProcessingOrder.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>

namespace
{
// ---- what a routing fact reaches, decoded as the callback decodes it ---------------------
int inputSumBus (int32_t id) noexcept
{
    // Zero stands for "not this kind of source" here and in the three decoders below, so callers
    // test against 0 before they record an edge.
    const auto d = RoutingIds::decodeInput (id);
    return d.kind == RoutingIds::InputKind::sumBus ? d.number : 0;
}

int inputAuxNumber (int32_t id) noexcept
{
    const auto d = RoutingIds::decodeInput (id);
    return d.kind == RoutingIds::InputKind::auxOutput ? d.number : 0;
}

int inputInstrumentNumber (int32_t id) noexcept
{
    const auto d = RoutingIds::decodeInput (id);
    return d.kind == RoutingIds::InputKind::instrumentOutput ? d.number : 0;
}

int sendSumBus (int32_t target) noexcept
{
    const auto d = RoutingIds::decodeSend (target);
    return d.kind == RoutingIds::SendKind::sumBus ? d.number : 0;
}

/** Tarjan's strongly connected components over the nodes in `roots` order,
    following successors in list order. Components come out in emission order,
    members in the order they leave the node stack. */
std::vector<std::vector<int>> stronglyConnected (int numNodes, const std::vector<std::vector<int>>& succ, const std::vector<int>& roots,
                                                 const std::vector<uint8_t>& inGraph)
{
    // -1 in indexOf marks a node not yet visited; low holds the smallest visit index known to be
    // reachable from the node within the open stack.
    std::vector<int> indexOf ((size_t) numNodes, -1), low ((size_t) numNodes, 0);
    std::vector<uint8_t> onStack ((size_t) numNodes, 0);
    std::vector<int> stack;
    std::vector<std::vector<int>> components;
    int counter = 0;

    // Explicit call stack: (node, next successor slot).
    std::vector<std::pair<int, size_t>> calls;
    for (int root : roots)
    {
        if (indexOf[(size_t) root] >= 0)
            continue;
        calls.push_back ({ root, 0 });
        indexOf[(size_t) root] = low[(size_t) root] = counter++;
        stack.push_back (root);
        onStack[(size_t) root] = 1;

        while (! calls.empty())
        {
            // v and next are references into calls, so next is advanced before the push_back
            // below, which may reallocate. Neither may be touched after that push; the loop goes
            // round and binds them afresh.
            auto& [v, next] = calls.back();
            const auto& out = succ[(size_t) v];
            if (next < out.size())
            {
                const int w = out[next++];
                // Lets a caller run this on part of a graph: successors outside the mask are
                // treated as if the edge did not exist.
                if (! inGraph[(size_t) w])
                    continue;
                if (indexOf[(size_t) w] < 0)
                {
                    indexOf[(size_t) w] = low[(size_t) w] = counter++;
                    stack.push_back (w);
                    onStack[(size_t) w] = 1;
                    calls.push_back ({ w, 0 });
                }
                else if (onStack[(size_t) w])
                {
                    // A visited node that has left the stack belongs to a finished component.
                    // Taking its index too would wrongly tie v to that component, hence the
                    // onStack test.
                    low[(size_t) v] = std::min (low[(size_t) v], indexOf[(size_t) w]);
                }
                continue;
            }

            // Copied because pop_back destroys the entry that v refers to.
            const int finished = v;
            calls.pop_back();
            // Nothing below this node reaches further up the stack, so it and all nodes above it
            // on the stack form one component. A component is thus emitted after every other
            // component it can reach, which build() relies on when it walks the list backwards.
            if (low[(size_t) finished] == indexOf[(size_t) finished])
            {
                std::vector<int> component;
                for (;;)
                {
                    const int w = stack.back();
                    stack.pop_back();
                    onStack[(size_t) w] = 0;
                    component.push_back (w);
                    if (w == finished)
                        break;
                }
                components.push_back (std::move (component));
            }
            // Does what the return from a recursive call would do: hands the finished node's low
            // value to its caller.
            if (! calls.empty())
            {
                const int parent = calls.back().first;
                low[(size_t) parent] = std::min (low[(size_t) parent], low[(size_t) finished]);
            }
        }
    }
    return components;
}
} // namespace

//==============================================================================
void ProcessingOrder::appendInsertKeys (const EngineChannel::InsertKeys& k, std::vector<int32_t>& keys)
{
    // An insert slot without an effect adds no keys, whatever codes are still stored in it.
    if (k.effect == nullptr)
        return;
    if (k.hasKeyParam)
    {
        if (k.main > 0)
            keys.push_back (k.main);
        for (const int32_t extra : k.extras)
            if (extra > 0)
                keys.push_back (extra);
    }
    // Inner main codes count only from 2 upwards, while the other key codes count from 1.
    // Duplicates are kept here; build() removes them once codes have become providers.
    for (int j = 0; j < k.numInner; ++j)
        if (const int32_t code = k.innerMain[(size_t) j]; code > 1)
            keys.push_back (code);
    for (int j = 0; j < k.numInner; ++j)
        for (const int32_t code : k.innerExtras[(size_t) j])
            if (code > 0)
                keys.push_back (code);
}

// Takes the snapshot that build() works from. It must be rerun when routing changes, since build()
// does not read the channels' routing itself.
void ProcessingOrder::collect (const std::vector<EngineChannel*>& channels)
{
    nonMasters.clear();
    masters.clear();
    for (auto* c : channels)
        (c->type.load() == RoutingIds::masterChannel ? masters : nonMasters).push_back (c);

    // facts[p] always describes nonMasters[p]; assign also wipes the lists left by an earlier run,
    // which are only appended to below.
    facts.assign (nonMasters.size(), Facts {});
    for (size_t p = 0; p < nonMasters.size(); ++p)
    {
        const auto& c = *nonMasters[p];
        auto& f = facts[p];
        // One read of the routing: the facts, the signature and the hash the audio thread
        // compares against all describe the same values.
        c.readRouting (f.routing);
        f.routingHash = EngineChannel::hashRouting (f.routing);
        f.type = f.routing.type;
        f.index = f.routing.index;
        f.inputId = f.routing.inputId;
        f.outputId = f.routing.outputId;
        // A Group gets its input from the channels routed to it, so its input ids are not decoded
        // and its input fields stay at their defaults. build() finds the members from the output
        // side.
        const bool isGroup = f.type == RoutingIds::groupChannel;
        if (! isGroup)
        {
            f.inSum = inputSumBus (f.inputId);
            f.inAux = inputAuxNumber (f.inputId);
            if (const int i = inputInstrumentNumber (f.inputId); i != 0)
                f.inInstruments.push_back (i);
            // An id decodes to a single kind, so it lands in at most one of the three lists.
            for (const int32_t id : f.routing.extraInputs)
            {
                if (const int s = inputSumBus (id); s != 0)
                    f.extraInSums.push_back (s);
                if (const int a = inputAuxNumber (id); a != 0)
                    f.extraInAux.push_back (a);
                if (const int i = inputInstrumentNumber (id); i != 0)
                    f.inInstruments.push_back (i);
            }
        }
        const auto out = RoutingIds::mainOutputFeed (f.type, f.index, f.outputId);
        f.outSum = out.sumBus;
        f.outGroup = out.group;
        // Unused sends are stored as 0 rather than skipped, so every channel adds the same number
        // of send entries to the signature.
        for (size_t k = 0; k < (size_t) EngineChannel::numSends; ++k)
            f.sendSums[k] = sendSumBus (f.routing.sendTarget[k]);

        for (const auto& k : f.routing.inserts)
            appendInsertKeys (k, f.keys);
        for (const int32_t code : { f.routing.hpfKey, f.routing.lpfKey })
            if (code > 0)
                f.keys.push_back (code);
    }

    // The signature is one flat list of numbers, opened by the channel addresses in the order
    // given, masters included. Adding, removing or reordering channels therefore changes it even
    // when no routing value differs.
    signature.clear();
    for (auto* c : channels)
        signature.push_back ((int64_t) reinterpret_cast<uintptr_t> (c));
    for (size_t p = 0; p < nonMasters.size(); ++p)
    {
        const auto& f = facts[p];
        signature.push_back (f.type);
        signature.push_back (f.index);
        signature.push_back (f.inputId);
        signature.push_back (f.outputId);
        // The lists vary in length, so each kind gets its own offset to keep equal numbers apart:
        // extra Sum 3 becomes 100003 and extra Aux 3 becomes 200003. Widening to 64 bits first
        // keeps the addition from overflowing.
        for (const int32_t id : f.routing.extraOutputs)
            signature.push_back ((int64_t) id + 300000);
        for (int s : f.extraInSums)
            signature.push_back ((int64_t) s + 100000);
        for (int a : f.extraInAux)
            signature.push_back ((int64_t) a + 200000);
        for (int i : f.inInstruments)
            signature.push_back ((int64_t) i + 400000);
        for (int s : f.sendSums)
            signature.push_back (s);
        // -1 and -2 fence the key list. Collected keys are all positive, so neither marker can be
        // mistaken for a key.
        signature.push_back (-1);
        for (int32_t k : f.keys)
            signature.push_back (k);
        signature.push_back (-2);
    }
}

// Rebuilds order, waves, keyLateSets and loopReport from scratch out of the facts that collect()
// left.
void ProcessingOrder::build()
{
    const int n = (int) nonMasters.size();

    // ---- maps ------------------------------------------------------------------------------
    std::map<int, std::vector<int>> sumWriters, groupMembers;
    std::map<std::pair<int, int>, std::vector<int>> byTypeIndex;
    for (int a = 0; a < n; ++a)
    {
        const auto& f = facts[(size_t) a];
        // A channel can enter the same bus twice, for instance through its output and a send. That
        // is harmless, as provider lists are made unique further down.
        if (f.outSum != 0)
            sumWriters[f.outSum].push_back (a);
        for (int s : f.sendSums)
            if (s != 0)
                sumWriters[s].push_back (a);
        if (f.outGroup != 0)
            groupMembers[f.outGroup].push_back (a);
        // The output stage plays no Group or Sum extra output of a Group (nor one above Sum 256).
        for (const int32_t id : f.routing.extraOutputs)
        {
            const auto extra = RoutingIds::extraOutputFeed (f.type, f.index, id);
            if (extra.group != 0)
                groupMembers[extra.group].push_back (a);
            else if (extra.sumBus != 0 && extra.sumBus != f.outSum)
                sumWriters[extra.sumBus].push_back (a);
        }
        // Holds a list because several channels may share a type and index; each of them then
        // counts as a provider.
        byTypeIndex[{ f.type, f.index }].push_back (a);
    }

    // Uses find, not operator[], so asking for a bus or channel that nobody provides adds no edge
    // and leaves the map unchanged.
    auto appendFrom = [] (auto& map, const auto& key, std::vector<int>& into)
    {
        if (auto it = map.find (key); it != map.end())
            into.insert (into.end(), it->second.begin(), it->second.end());
    };

    // ---- providers -------------------------------------------------------------------------
    std::vector<std::vector<int>> hard ((size_t) n), key ((size_t) n);
    bool anyChannelKey = false;
    for (int b = 0; b < n; ++b)
    {
        const auto& f = facts[(size_t) b];
        auto& h = hard[(size_t) b];
        auto& k = key[(size_t) b];
        if (f.type == RoutingIds::groupChannel)
            appendFrom (groupMembers, f.index, h);
        if (f.inSum != 0)
            appendFrom (sumWriters, f.inSum, h);
        for (int s : f.extraInSums)
            appendFrom (sumWriters, s, h);
        if (f.inAux != 0)
            appendFrom (byTypeIndex, std::pair<int, int> { RoutingIds::auxChannel, f.inAux }, h);
        for (int a : f.extraInAux)
            appendFrom (byTypeIndex, std::pair<int, int> { RoutingIds::auxChannel, a }, h);
        // An Aux channel that takes an instrument's extra outputs runs after the instrument.
        for (int i : f.inInstruments)
            appendFrom (byTypeIndex, std::pair<int, int> { RoutingIds::instrumentChannel, i }, h);
        for (int32_t code : f.keys)
        {
            // Codes from 5001 name a Sum bus and count as hard: 5003 waits for the writers of Sum
            // 3. Codes 1 to 4999 pack type and index: 203 gives type 202 / 100 = 2 and index 202 %
            // 100 = 2. 5000 matches neither range and adds nothing.
            if (code >= 5001)
                appendFrom (sumWriters, code - 5000, h);
            else if (code >= 1 && code <= 4999)
            {
                anyChannelKey = true;
                appendFrom (byTypeIndex, std::pair<int, int> { (code - 1) / 100, (code - 1) % 100 }, k);
            }
        }
        // Sorting serves both unique and the binary searches below. b is removed from its own
        // lists because a self edge would keep its indegree above zero, and the channel would be
        // reported as a loop.
        for (auto* list : { &h, &k })
        {
            std::sort (list->begin(), list->end());
            list->erase (std::unique (list->begin(), list->end()), list->end());
            list->erase (std::remove (list->begin(), list->end(), b), list->end());
        }
        // A provider that is also hard stays out of the key list. The two lists are then disjoint,
        // and dropping a key edge really removes the dependency.
        k.erase (std::remove_if (k.begin(), k.end(), [&h] (int a)
                                 { return std::binary_search (h.begin(), h.end(), a); }),
                 k.end());
    }

    // ---- key-only cycles -------------------------------------------------------------------
    keyLateSets.assign ((size_t) n, 0);
    std::vector<std::vector<uint8_t>> keyDropped ((size_t) n);
    for (int b = 0; b < n; ++b)
        keyDropped[(size_t) b].assign (key[(size_t) b].size(), 0);

    std::vector<int> ascending ((size_t) n);
    for (int p = 0; p < n; ++p)
        ascending[(size_t) p] = p;
    const std::vector<uint8_t> everyNode ((size_t) n, 1);

    // Without channel key codes there is no edge that could be dropped, so the whole search is
    // skipped.
    if (anyChannelKey)
    {
        std::vector<std::vector<int>> succ1 ((size_t) n);
        for (int b = 0; b < n; ++b)
        {
            // Successor lists in ascending dependant: b is visited in ascending order.
            std::vector<int> providers = hard[(size_t) b];
            providers.insert (providers.end(), key[(size_t) b].begin(), key[(size_t) b].end());
            for (int a : providers)
                succ1[(size_t) a].push_back (b);
        }
        const auto components = stronglyConnected (n, succ1, ascending, everyNode);

        int32_t setNumber = 1;
        std::vector<uint8_t> member ((size_t) n, 0);
        for (const auto& comp : components)
        {
            // Self edges are gone, so a component of one node contains no cycle.
            if (comp.size() < 2)
                continue;
            for (int m : comp)
                member[(size_t) m] = 1;

            // Tries to order the component by its hard edges alone. If every member can be taken,
            // the cycle exists only because of key edges.
            std::vector<int> indegree ((size_t) n, 0);
            for (int m : comp)
                for (int a : hard[(size_t) m])
                    if (member[(size_t) a])
                        ++indegree[(size_t) m];
            std::deque<int> queue;
            for (int m : comp)
                if (indegree[(size_t) m] == 0)
                    queue.push_back (m);
            size_t taken = 0;
            while (! queue.empty())
            {
                const int a = queue.front();
                queue.pop_front();
                ++taken;
                // Needs the hard lists sorted. The indegree is lowered only for members that wait
                // on a, so each reaches zero once.
                for (int m : comp)
                    if (std::binary_search (hard[(size_t) m].begin(), hard[(size_t) m].end(), a) && --indegree[(size_t) m] == 0)
                        queue.push_back (m);
            }

            // Example: 0 feeds 1 by a hard edge and 0 is keyed from 1. Hard edges alone give 0, 1,
            // so taken is 2, the key edge 1 to 0 is dropped and both get the same set number. If
            // hard edges form a cycle themselves, the keys are kept and the channels go to the
            // loop handling below.
            if (taken == comp.size())
            {
                for (int m : comp)
                {
                    keyLateSets[(size_t) m] = setNumber;
                    const auto& k = key[(size_t) m];
                    // Only keys from inside the component are dropped; a key from outside still
                    // puts its channel first.
                    for (size_t i = 0; i < k.size(); ++i)
                        if (member[(size_t) k[i]])
                            keyDropped[(size_t) m][i] = 1;
                }
                ++setNumber;
            }
            // The flags are shared by all components, so they are cleared before the next one.
            for (int m : comp)
                member[(size_t) m] = 0;
        }
    }

    // ---- final graph, depths and waves -----------------------------------------------------
    std::vector<std::vector<int>> succ2 ((size_t) n);
    std::vector<int> indegree ((size_t) n, 0);
    for (int b = 0; b < n; ++b)
    {
        std::vector<int> providers = hard[(size_t) b];
        const auto& k = key[(size_t) b];
        for (size_t i = 0; i < k.size(); ++i)
            if (! keyDropped[(size_t) b][i])
                providers.push_back (k[i]);
        for (int a : providers)
            succ2[(size_t) a].push_back (b);
        // Each provider has exactly one matching entry in succ2, so the count reaches zero
        // precisely when all providers have been taken.
        indegree[(size_t) b] = (int) providers.size();
    }

    std::vector<int> depth ((size_t) n, 0), taken;
    std::vector<uint8_t> wasTaken ((size_t) n, 0);
    {
        std::deque<int> queue;
        for (int p = 0; p < n; ++p)
            if (indegree[(size_t) p] == 0)
                queue.push_back (p);
        while (! queue.empty())
        {
            const int a = queue.front();
            queue.pop_front();
            taken.push_back (a);
            wasTaken[(size_t) a] = 1;
            for (int b : succ2[(size_t) a])
            {
                // Depth is the longest path from a channel without providers. With edges 0 to 1, 1
                // to 2 and 0 to 2, channel 2 gets depth 2, not 1, and so lands behind both.
                depth[(size_t) b] = std::max (depth[(size_t) b], depth[(size_t) a] + 1);
                if (--indegree[(size_t) b] == 0)
                    queue.push_back (b);
            }
        }
    }
    // The loop below opens a wave whenever the depth changes, so equal depths must sit side by
    // side. The stable sort keeps ties in the order they were taken.
    std::stable_sort (taken.begin(), taken.end(), [&depth] (int x, int y)
                      { return depth[(size_t) x] < depth[(size_t) y]; });

    order.clear();
    waves.clear();
    // Waves are half-open ranges into order: depths 0, 0, 1 give 0 to 2 and 2 to 3. No edge joins
    // two channels of equal depth, so members of a wave do not wait on each other.
    for (size_t i = 0; i < taken.size(); ++i)
    {
        const auto k = (int32_t) order.size();
        order.push_back (nonMasters[(size_t) taken[i]]);
        if (i == 0 || depth[(size_t) taken[i]] != depth[(size_t) taken[i - 1]])
            waves.push_back ({ k, k + 1 });
        else
            waves.back().end = k + 1;
    }

    // ---- routing loops ---------------------------------------------------------------------
    std::vector<int> loop;
    // Catches the channels on a cycle and also those downstream of one, since neither kind ever
    // reaches indegree zero.
    for (int p = 0; p < n; ++p)
        if (! wasTaken[(size_t) p])
            loop.push_back (p);

    // Stays empty when every channel could be sorted; otherwise it describes at most the first
    // six.
    loopReport = {};
    if (! loop.empty())
    {
        juce::String report;
        report << juce::String ((int) loop.size()) << " channels in a loop; first ones: ";
        for (size_t i = 0; i < std::min<size_t> (6, loop.size()); ++i)
        {
            const int p = loop[i];
            const auto& f = facts[(size_t) p];
            report << "[type " << f.type << " idx " << f.index << " in " << f.inputId << " out " << f.outputId << " inBus " << f.inSum
                   << " outBus " << f.outSum << " keys";
            for (int32_t code : f.keys)
                report << " " << code;
            report << " feeds";
            for (int b : succ2[(size_t) p])
                if (! wasTaken[(size_t) b])
                    report << " " << facts[(size_t) b].type << "/" << facts[(size_t) b].index;
            report << "] ";
        }
        loopReport = report;

        std::vector<uint8_t> inLoop ((size_t) n, 0);
        for (int p : loop)
            inLoop[(size_t) p] = 1;
        // Splits the leftovers into real cycles, with two or more members, and single channels
        // that merely wait behind or between cycles.
        const auto components = stronglyConnected (n, succ2, loop, inLoop);
        std::vector<int> componentOf ((size_t) n, -1);
        for (size_t ci = 0; ci < components.size(); ++ci)
            for (int m : components[ci])
                componentOf[(size_t) m] = (int) ci;

        std::vector<int> componentDepth (components.size(), 0);
        int maxDepth = 0;
        // Components come out with successors first, so counting down visits feeders first and
        // componentDepth[ci] is final when it is read. A cycle {1, 2} that feeds 3 keeps depth 0
        // and gives 3 depth 1.
        for (size_t ci = components.size(); ci-- > 0;)
            for (int m : components[ci])
                for (int b : succ2[(size_t) m])
                    if (inLoop[(size_t) b] && componentOf[(size_t) b] != (int) ci)
                    {
                        auto& d = componentDepth[(size_t) componentOf[(size_t) b]];
                        d = std::max (d, componentDepth[ci] + 1);
                        maxDepth = std::max (maxDepth, d);
                    }

        // Passing false extends the last wave, so the first channel of a batch must pass true.
        auto openWave = [this] (int p, bool newWave)
        {
            const auto k = (int32_t) order.size();
            order.push_back (nonMasters[(size_t) p]);
            if (newWave)
                waves.push_back ({ k, k + 1 });
            else
                waves.back().end = k + 1;
        };
        auto isGroup = [this] (int p)
        { return facts[(size_t) p].type == RoutingIds::groupChannel; };

        // Depth starts at 0 again, yet these waves follow all the sorted ones. That is sound
        // because no sorted channel waits on a leftover one.
        for (int d = 0; d <= maxDepth; ++d)
        {
            for (const bool groups : { false, true })
            {
                // Single channels of one depth do not feed each other, so they share a wave: one
                // for the non-groups, then one for the Groups. An empty pass opens none.
                bool opened = false;
                for (size_t ci = components.size(); ci-- > 0;)
                {
                    const auto& comp = components[ci];
                    if (comp.size() != 1 || componentDepth[ci] != d || isGroup (comp[0]) != groups)
                        continue;
                    openWave (comp[0], ! opened);
                    opened = true;
                }
            }
            for (size_t ci = components.size(); ci-- > 0;)
            {
                if (components[ci].size() < 2 || componentDepth[ci] != d)
                    continue;
                // Sorted on a copy, because the search returns members in the order they left its
                // stack.
                auto members = components[ci];
                std::sort (members.begin(), members.end());
                // Members of a cycle depend on each other, so each gets a wave of its own, Groups
                // last. With members 2, 4 and 7, where 4 is a Group, the order is 2, 7, 4.
                for (const bool groups : { false, true })
                    for (int m : members)
                        if (isGroup (m) == groups)
                            openWave (m, true);
            }
        }
    }

    // ---- Masters ---------------------------------------------------------------------------
    nonMasterCount = (int64_t) order.size();
    order.insert (order.end(), masters.begin(), masters.end());
}
