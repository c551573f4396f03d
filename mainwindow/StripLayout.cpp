/*
 * Derives the structure of the strip list from the channels' links and writes it into the strips:
 * their place fields, visibility, descriptions and bounds. Stack questions go to a ChannelStacks
 * built from the strips' channels, and the channels it answers with are mapped back to strips by
 * address. relinkAndFold runs the structural steps in their required order. containerSize and
 * placeStrips count only visible strips, so they belong after it. The remaining functions route
 * outputs and choose numbers, places and outputs for new channels.
 */
#include "mainwindow/StripLayout.h"
#include "ui/strip/StripListQueue.h"

#include "mixer/ChannelRouting.h"
#include "mixer/ChannelStacks.h"
#include "mixer/MixerModel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>
#include <map>

namespace StripLayout
{
namespace
{
juce::String channelCount (int n)
{
    return juce::String (n) + (n == 1 ? tr (" channel") : tr (" channels"));
}

/** Repaints a strip whose routing changed and renews the source lists (queued in a batch). */
void routingChanged (ChannelStrip& s)
{
    s.repaint();
    if (ChannelStrip::bulkApplyDepth > 0)
        StripListQueue::queueListRebuild (&s, false);
    else
        StripListQueue::refreshSourceListsIfChanged (&s);
}

/** The channels of the strips, in their order. */
std::vector<Channel*> channelsOf (const List& strips)
{
    std::vector<Channel*> channels;
    channels.reserve (strips.size());
    for (auto* s : strips)
        channels.push_back (&s->channel());
    return channels;
}

// Built anew for each question, so no answer outlives a change to the list or its order.
ChannelStacks stacksOf (const List& strips)
{
    return ChannelStacks (channelsOf (strips));
}

/** The strip of the list that shows the channel; null for none. */
ChannelStrip* stripOf (const List& strips, const Channel* channel)
{
    if (channel == nullptr)
        return nullptr;
    const auto found = std::find_if (strips.begin(), strips.end(), [channel] (const ChannelStrip* s)
                                     { return &s->channel() == channel; });
    return found != strips.end() ? *found : nullptr;
}
} // namespace

void routeOutput (ChannelStrip& s, int id)
{
    // Ids below 2, zero and negative ones included, all become 1.
    const int out = id < 2 ? 1 : id;
    s.refreshRoutingChoices (-1, out, ChannelStrip::bulkApplyDepth > 0);
    if (s.shownOutputChoice() != out)
        s.setOutputId (out); // a bus the lists do not show yet
    // The channel takes what the strip's lists settled on, so the choice has to be made in the
    // strip before this line.
    s.channel().setOutput (s.outputIds()[0]);
    routingChanged (s);
}

//==================================================================================================
int inputIdOf (const ChannelStrip& s)
{
    return ChannelRouting::mainInput (s.channel());
}

int outputIdOf (const ChannelStrip& s)
{
    return ChannelRouting::outputIds (s.channel())[0];
}

int sumBusOfInput (int id)
{
    return ChannelStacks::sumBusOfInput (id);
}

int sumBusInput (int bus)
{
    return ChannelStacks::sumBusInput (bus);
}

//==================================================================================================
int stackNumberOf (const ChannelStrip& s)
{
    return ChannelStacks::stackNumberOf (s.channel());
}

void setStackNumber (ChannelStrip& s, int n)
{
    ChannelStacks::setStackNumber (s.channel(), n);
}

ChannelStrip* headOf (const List& strips, int n)
{
    return stripOf (strips, stacksOf (strips).headOf (n));
}

List enclosingStacks (const List& strips, ChannelStrip* s)
{
    List chain;
    // The strip itself is used directly when it heads a stack, so it need not be in the list; the
    // other heads are looked up there.
    if (s != nullptr)
        for (auto* head : stacksOf (strips).enclosingStacks (s->channel()))
            chain.push_back (head == &s->channel() ? s : stripOf (strips, head));
    return chain;
}

bool isInStack (const List& strips, const ChannelStrip* s, const ChannelStrip* head)
{
    return s != nullptr && head != nullptr && stacksOf (strips).isInStack (s->channel(), head->channel());
}

int stackDepth (const List& strips, const ChannelStrip* s)
{
    return s != nullptr ? stacksOf (strips).stackDepth (s->channel()) : 0;
}

void dissolveStack (const List& strips, ChannelStrip* head, const List& removed)
{
    if (head == nullptr)
        return;
    std::vector<const Channel*> going;
    for (auto* r : removed)
        going.push_back (&r->channel());
    // ChannelStacks decides which members change and to which output; the callback only carries
    // each decision through routeOutput, which keeps the strip's lists and the channel in step. A
    // member with no strip in the list is passed over.
    stacksOf (strips).dissolve (head->channel(), going, [&strips] (Channel& member, int output)
                                {
                                    if (auto* r = stripOf (strips, &member))
                                        routeOutput (*r, output); });
}

void relinkAndFold (const List& strips)
{
    // The order matters: applyFolds reads the VCA masters and the group owners set by the first
    // two steps, and describeStacks needs the visibility the folds leave to find where each stack
    // bracket ends.
    relinkVcas (strips);
    groupInstrumentOutputs (strips);
    applyFolds (strips);
    describeStacks (strips);
}

//==================================================================================================
void relinkVcas (const List& strips)
{
    // Every link is cleared before the first is made. A master can stand after its members in the
    // list, so clearing it on its own turn in the linking loop would drop members already added.
    for (auto* s : strips)
    {
        s->place.vcaMaster = nullptr;
        s->place.vcaMembers.clear();
    }
    for (auto* s : strips)
    {
        if (s->channel().links().vcaOf <= 0)
            continue;
        // The head is the mixer model's answer; a strip made alone looks among the strips listed.
        ChannelStrip* master = nullptr;
        // With a mixer its answer is final: when it names no head, the strip stays unlinked and
        // the list is not searched by number.
        if (auto* mixer = s->place.mixer)
        {
            if (const auto* head = mixer->vcaHeadOf (s->channel()); head != nullptr && s->place.stripFor != nullptr)
                master = s->place.stripFor (*head);
        }
        else
        {
            // Heads numbered 2 at positions 3 and 7 give a strip with vcaOf 2 the one at 7. A head
            // is never linked to itself.
            for (auto* h : strips)
                if (h != s && h->channel().links().vcaHead && h->channel().links().vcaNum == s->channel().links().vcaOf)
                    master = h; // the last one in display order
        }
        if (master == nullptr)
            continue; // the model's repair lets the member go
        s->place.vcaMaster = master;
        master->place.vcaMembers.emplace_back (s);
    }
    // Member counts are final only now that every strip has been linked. The roles start from 0 so
    // that a strip that left a run loses its old mark.
    for (auto* s : strips)
    {
        s->place.vcaGroupRole = 0;
        s->place.vcaMemberCount = s->channel().links().vcaHead ? (int) s->place.vcaMembers.size() : 0;
    }
    // A run starts at a head that follows no other VCA and lasts while the next strips have that
    // head among their masters. For H, a, b, x, c, where a, b and c follow H but x does not, the
    // roles are 1, 2, 3, 0, 0: the break at x leaves c out. A nested head gets its role as a
    // member and starts no run of its own.
    for (size_t i = 0; i < strips.size(); ++i)
    {
        auto* h = strips[i];
        if (! h->channel().links().vcaHead || h->channel().links().vcaOf > 0)
            continue;
        h->place.vcaGroupRole = 1;
        ChannelStrip* last = nullptr;
        for (size_t j = i + 1; j < strips.size(); ++j)
        {
            const auto masters = strips[j]->place.collectVcaMasters();
            if (std::find (masters.begin(), masters.end(), h) == masters.end())
                break;
            strips[j]->place.vcaGroupRole = 2;
            last = strips[j];
        }
        // The last follower was marked 2 in the loop and is raised to 3 here; a head with no
        // follower right after it keeps role 1 alone.
        if (last != nullptr)
            last->place.vcaGroupRole = 3;
    }
    for (auto* s : strips)
    {
        // The look packs three facts into bits: heads a VCA (1), follows one (2), heads a folder
        // (4). A folder head inside another VCA gives 7. Comparing it with the stored value spares
        // unchanged strips a new layout of their sections.
        const int look = (s->channel().links().vcaHead ? 1 : 0) | (s->place.vcaMaster != nullptr ? 2 : 0) | (s->channel().links().vcaHead && s->channel().links().vcaFolder ? 4 : 0);
        if (look != s->place.vcaLook)
        {
            s->place.vcaLook = look;
            s->resized();
            s->repaint();
        }
    }
}

std::set<ChannelStrip*> followedVcas (const ChannelStrip& s)
{
    std::set<ChannelStrip*> plain;
    for (auto* m : s.place.collectVcaMasters())
        if (! m->channel().links().vcaFolder)
            plain.insert (m);
    return plain;
}

//==================================================================================================
int instrumentOutputId (int instrumentIndex, int output, bool stereo)
{
    return InstrumentOutputs::outputId (instrumentIndex, output, stereo);
}

int instrumentOfInput (int id)
{
    return InstrumentOutputs::instrumentOfInput (id);
}

ChannelStrip* findAuxForVstiOutput (const List& strips, int instrumentIndex, int output, bool stereo)
{
    const int id = instrumentOutputId (instrumentIndex, output, stereo);
    for (auto* s : strips)
        if (s->channel().identity().type == ChannelTypes::Aux && inputIdOf (*s) == id)
            return s;
    return nullptr;
}

bool hasAuxForVstiOutput (const List& strips, int instrumentIndex, int output)
{
    // Output 6 is also taken by an Aux on the pair 5-6, hence the look one below. The check starts
    // at output 4 because a pair starting at 2 would reach into the instrument's main pair 1/2.
    return findAuxForVstiOutput (strips, instrumentIndex, output, false) != nullptr
           || findAuxForVstiOutput (strips, instrumentIndex, output, true) != nullptr
           || (output >= 4 && findAuxForVstiOutput (strips, instrumentIndex, output - 1, true) != nullptr);
}

juce::String vstiOutputName (const juce::String& instrumentName, int output, bool stereo)
{
    return instrumentName + " " + juce::String (output) + (stereo ? "-" + juce::String (output + 1) : juce::String());
}

void groupInstrumentOutputs (const List& strips)
{
    // Marks from the last run are wiped first, since an Aux moved to another input would otherwise
    // keep its old owner and go on folding with that instrument.
    for (auto* s : strips)
    {
        s->place.extraOutAuxCount = 0;
        s->place.outsGroupRole = 0;
        s->place.outsGroupOwner = 0;
    }
    for (auto* inst : strips)
    {
        if (inst->channel().identity().type != ChannelTypes::Instrument)
            continue;
        // The Aux strips are gathered from the whole list, so they need not stand next to the
        // instrument or after it.
        List auxes;
        for (auto* s : strips)
            if (s->channel().identity().type == ChannelTypes::Aux && instrumentOfInput (inputIdOf (*s)) == inst->channel().identity().index)
                auxes.push_back (s);
        if (auxes.empty())
            continue;
        inst->place.extraOutAuxCount = (int) auxes.size();
        inst->place.outsGroupRole = 1;
        // The owner index is what applyFolds later uses to find the collapsed instrument. The last
        // Aux in list order gets role 3, and so does a single one.
        for (auto* a : auxes)
        {
            a->place.outsGroupOwner = inst->channel().identity().index;
            a->place.outsGroupRole = a == auxes.back() ? 3 : 2;
        }
    }
}

//==================================================================================================
int nextNumber (const List& strips, int type)
{
    // Gaps are not filled: numbers 1, 2 and 5 give 6.
    int highest = 0;
    for (auto* s : strips)
        if (s->channel().identity().type == type)
            highest = std::max (highest, s->channel().identity().index);
    return highest + 1;
}

int placementFor (const List& strips, int type)
{
    const int n = (int) strips.size();
    if (type == ChannelTypes::Master)
        return n;
    // Searching from the end makes the last selected strip count: with positions 1 and 3 selected
    // the new strip goes to 4, or to 3 when the strip there is a Master.
    for (int i = n; --i >= 0;)
        if (strips[(size_t) i]->selected)
            return strips[(size_t) i]->channel().identity().type == ChannelTypes::Master ? i : i + 1;
    return placementAtEnd (strips);
}

int placementAtEnd (const List& strips)
{
    const int n = (int) strips.size();
    return n > 0 && strips.back()->channel().identity().type == ChannelTypes::Master ? n - 1 : n;
}

int freeMasterOutput (const List& otherMasters, int deviceOutputs)
{
    std::set<int> used;
    for (auto* m : otherMasters)
        used.insert (outputIdOf (*m));
    // Pairs are counted from 0: the first four have ids 10 to 13, and the fifth (k = 4) has 4005.
    auto pairId = [] (int k)
    { return k < 4 ? 10 + k : 4001 + k; };
    if (deviceOutputs >= 2)
    {
        const int pairs = deviceOutputs / 2;
        // Held as k + 1, so 0 can mean that no pair is used, and the value is also the index of
        // the pair after the lowest used one. With 8 outputs and only id 11 used (k = 1) it is 2,
        // and the search begins at id 12. With only id 13 used it is 4, which wraps to the first
        // pair, id 10.
        int lowestUsed = 0;
        for (int k = 0; k < pairs && lowestUsed == 0; ++k)
            if (used.count (pairId (k)) > 0)
                lowestUsed = k + 1;
        for (int j = 0; j < pairs; ++j)
            if (const int id = pairId ((lowestUsed + j) % pairs); used.count (id) == 0)
                return id;
    }
    // Reached when no pair is free or the device has fewer than two outputs. Mono outputs 1 to 4
    // have ids 6 to 9, and output 5 has 3005.
    for (int m = 1; m <= deviceOutputs; ++m)
        if (const int id = m <= 4 ? 5 + m : 3000 + m; used.count (id) == 0)
            return id;
    return 10;
}

//==================================================================================================
void applyFolds (const List& strips)
{
    for (auto* s : strips)
    {
        if (s->channel().engine().removing.load())
            continue;
        bool folded = false;
        // A collapsed stack hides what is inside it but not its own head, which appears in its own
        // chain and is therefore left out. Any collapsed head further up is enough to fold the
        // strip.
        for (auto* head : enclosingStacks (strips, s))
            folded = folded || (head != s && head->channel().links().stackCollapsed);
        for (auto* m : s->place.collectVcaMasters())
            folded = folded || m->channel().links().vcaCollapsed;
        if (s->place.outsGroupOwner >= 1)
            for (auto* inst : strips)
                folded = folded || (inst->channel().identity().type == ChannelTypes::Instrument && inst->channel().identity().index == s->place.outsGroupOwner && inst->channel().links().vstiCollapsed);
        // A folded strip is also deselected, so the selection holds no strip that a fold has
        // hidden. Unfolding makes it visible again but does not select it.
        if (folded)
        {
            if (s->isVisible())
                s->setVisible (false);
            if (s->selected)
                s->setSelected (false);
        }
        else
        {
            s->setVisible (! s->channel().identity().hidden);
        }
        s->repaint();
    }
}

void describeStacks (const List& strips)
{
    std::map<const ChannelStrip*, const ChannelStrip*> lastVisible;
    std::map<const ChannelStrip*, int> members;
    // The strips are visited in display order and later ones overwrite earlier ones, which leaves
    // each head with the last visible strip of its stack.
    for (auto* v : strips)
        if (v->isVisible())
            for (auto* e : enclosingStacks (strips, v))
                lastVisible[e] = v;
    // Folded and hidden strips count too, so a collapsed stack still reports its full size. A
    // nested head counts towards its parent stack, since its stack number is the parent's.
    for (auto* s : strips)
        if (const int n = stackNumberOf (*s); n >= 1)
            if (auto* head = headOf (strips, n))
                ++members[head];

    for (auto* s : strips)
    {
        const auto chain = enclosingStacks (strips, s);
        s->place.stackLevels.clear();
        // The chain runs from the innermost stack outwards and is reversed for the brackets. Each
        // level holds the stack number, whether this strip is its head, and whether the bracket
        // ends here.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            s->place.stackLevels.push_back ({ (*it)->channel().links().stackOf, *it == s, lastVisible[*it] == s });

        juce::String d;
        if (s->channel().links().stackHead)
            d << "Stack " << s->channel().identity().name << ", " << channelCount (members[s]) << (s->channel().links().stackCollapsed ? tr (", collapsed") : juce::String());
        // Here the chain keeps its innermost-first order, so a strip two levels deep reads "In
        // stack A, inside stack B", with A the nearer one.
        for (auto* head : chain)
            if (head != s)
                d << (d.isEmpty() ? tr ("In stack ") : tr (", inside stack ")) << head->channel().identity().name;
        if (s->channel().links().vcaHead && s->channel().links().vcaFolder)
            d << (d.isEmpty() ? "" : ", ") << tr ("Folder ") << s->channel().identity().name << ", " << channelCount (s->place.vcaMemberCount)
              << (s->channel().links().vcaCollapsed ? tr (", collapsed") : juce::String());
        if (auto* m = s->place.vcaMaster.getComponent(); m != nullptr && m->channel().links().vcaHead && m->channel().links().vcaFolder)
            d << (d.isEmpty() ? "" : ", ") << tr ("In folder ") << m->channel().identity().name;
        s->describeStack (d);
    }
}

int minimumHeight (int w)
{
    const auto& shown = StripView::sectionShown;
    const auto& size = StripView::sectionSizes;
    // Section ids: 0 Input, 1 Preset, 2 Filter, 3 Insert, 4 Sends, 5 Latency, 6 Output, 7 Pan,
    // 8 Icon, 9 Fader, 10 M / S / Safe; size slots: 0 Pan, 1 Icon, 2 Fader, 3 Preset, 4 Input, 5 Filter.
    int h = shown[5] && w >= 72 ? 63 : 38;
    if (shown[10])
        h += 49;
    // The lower limits keep a section from shrinking away, whatever its stored size: Preset stays
    // at 19 or more (49 - 30), and so do Input (3 + 16) and Filter (53 - 34).
    if (shown[1])
        h += 49 + std::max (size[3], -30);
    if (shown[0])
        h += 3 + std::max ((w >= 72 ? 40 : 62) + size[4], 16);
    if (shown[2])
        h += 53 + std::max (size[5], -34);
    h += shown[3] && shown[4] ? 86 : (shown[3] || shown[4] ? 43 : 0);
    if (shown[6])
        h += 39;
    if (shown[7])
    {
        // Pan is capped instead: with size 0 and no slider, 65 is cut to 56 and the section adds
        // 59; with the slider it adds 43.
        const int base = panSlider2 ? 40 : 65, cap = panSlider2 ? 40 : 56;
        h += 3 + std::min (base + size[0], cap);
    }
    // The icon row adds 23 at most (28 - 5), and nothing on a strip narrower than 58.
    if (shown[8] && w >= 58)
        h += 28 + std::min (size[1], -5);
    if (shown[9])
        h += StripView::fadersAsKnobs ? 96 : 150;
    return h;
}

int squeezedHeight (int w)
{
    // Each amount taken off must match what minimumHeight added under the same condition, so a
    // change to the icon or latency figures there has to be repeated here. The 25 for the latency
    // line is its 63 less the 38 that remains without it.
    const auto& shown = StripView::sectionShown;
    int h = minimumHeight (w);
    // The icon row folds away, as on a narrow strip.
    if (shown[8] && w >= 58)
        h -= 28 + std::min (StripView::sectionSizes[1], -5);
    // With knobs in place of faders, neither the fader section nor the latency line gives anything
    // up.
    if (shown[9] && ! StripView::fadersAsKnobs)
    {
        h -= faderGive;
        // and the latency line folds away too (the strip does so below its fader's floor).
        if (shown[5] && w >= 72)
            h -= 25;
    }
    return h;
}

int widthOf (const ChannelStrip& s)
{
    return s.place.focusWidth > 0 ? s.place.focusWidth : stripWidth;
}

Geometry containerSize (const List& strips, int viewWidth, int viewHeight, int barThickness)
{
    int sum = 0;
    for (auto* s : strips)
        if (s->isVisible())
            sum += widthOf (*s);
    const int hMin = strips.empty() ? emptyHeight : squeezedHeight (stripWidth);
    Geometry g;
    g.verticalBar = hMin > viewHeight;
    // The vertical bar takes its thickness from the width before the horizontal bar is decided. In
    // a view 1000 wide with a 12 px bar, strips totalling 990 fit alone but not in the 988 left
    // beside the bar, so both bars appear.
    const int b = g.verticalBar ? barThickness : 0;
    g.horizontalBar = sum > viewWidth - b;
    const int a = g.horizontalBar ? barThickness : 0;
    // The container fills at least the room left in the view, so the empty space beside a few
    // strips still belongs to it and receives presses there.
    g.width = std::max (viewWidth - b, sum);
    g.height = std::max (viewHeight - a, hMin);
    return g;
}

void placeStrips (const List& strips, int height)
{
    // The total is counted first because placeInRow needs it along with each strip's position.
    // Positions start at 1 and skip invisible strips, which also keep their old bounds.
    int count = 0;
    for (auto* s : strips)
        if (s->isVisible())
            ++count;
    int x = 0, k = 0;
    for (auto* s : strips)
    {
        if (! s->isVisible())
            continue;
        const int w = widthOf (*s);
        s->setBounds (x, 0, w, height);
        x += w;
        s->placeInRow (++k, count);
    }
}
} // namespace StripLayout
