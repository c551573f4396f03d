// The strip list's structure, headless on strips of an offline engine: stack
// repairs, folds and descriptions, VCA links, dissolving a stack, and the
// container's geometry.

#include "mainwindow/StripLayout.h"
#include "engine/core/AudioEngine.h"
#include "mixer/MixerModel.h"
#include "ui/strip/StripGlobals.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{
using StripLayout::List;

// Holds a strip list without a main window. The strips live in owned, their channels also in
// model, and parent shows them. Members are destroyed in reverse order, so the strips go before
// the parent, the model and the engine they depend on.
struct StripList : ::testing::Test
{
    // The strip width, pan style, fader style and section settings are global and keep what an
    // earlier test left in them. The heights and positions checked below depend on them, so each
    // test starts from the same values.
    void SetUp() override
    {
        model.playOn (engine);
        stripWidth = 100;
        panSlider2 = true;
        StripView::fadersAsKnobs = false;
        StripView::sectionShown.fill (true);
        StripView::sectionSizes.fill (0);
    }

    // The strips go first, so none is left showing a channel that the model has already dropped.
    void TearDown() override
    {
        owned.clear();
        model.clear();
    }

    // Numbers count per type: after two Audio strips and one Aux, the next Audio gets 3. The
    // returned reference stays good while more strips are added, because the vector moves only the
    // pointers, but it ends with forgetAll.
    ChannelStrip& add (ChannelStrip::ChannelType type, const juce::String& name = {})
    {
        int number = 1;
        for (auto& s : owned)
            if (s->channel().identity().type == type)
                ++number;
        owned.push_back (std::make_unique<ChannelStrip> (type, number));
        auto& s = *owned.back();
        // The repairs work on the model's channels, so a strip that is not appended here would
        // never have its links mended.
        model.append (s.channelHolder);
        parent.addAndMakeVisible (s);
        if (name.isNotEmpty())
            s.setChannelName (name);
        return s;
    }

    // The pointers are in order of creation, which these tests treat as the display order from
    // left to right. The list owns nothing and does not grow with later calls of add, so it has to
    // be taken again after them.
    List list() const
    {
        List l;
        for (auto& s : owned)
            l.push_back (s.get());
        return l;
    }

    /** An Aux strip heading stack `bus` inside stack `parent` (0: top level). */
    ChannelStrip& head (const juce::String& name, int bus, int parent = 0)
    {
        auto& h = add (ChannelStrip::Aux, name);
        h.channel().setLink (&ChannelModel::Links::stackHead, true);
        h.channel().setLink (&ChannelModel::Links::stackOf, bus);
        h.channel().setLink (&ChannelModel::Links::stackParent, parent);
        // A head listens to its own bus and sends to its parent's. Stack 258 inside 257 plays bus
        // 258 and sends to 7257; at the top level the output is 1. The repairs compare outputs
        // with links, so both must agree from the start.
        listInputSources (h, StripLayout::sumBusInput (bus), parent > 0 ? StripLayout::sumBusOutput (parent) : 1);
        return h;
    }

    // The output has to match the stack number, or the repairs would take the strip out of the
    // stack. No head is required here, which lets a test make an orphan.
    ChannelStrip& member (int bus, const juce::String& name = {})
    {
        auto& m = add (ChannelStrip::Audio, name);
        m.channel().setLink (&ChannelModel::Links::stackOf, bus);
        m.setOutputId (StripLayout::sumBusOutput (bus));
        return m;
    }

    /** The model mends the links, then the layout reads them, as the window's full layout does. */
    void relinkAndFold (const List& strips)
    {
        model.repairLinks();
        StripLayout::relinkAndFold (strips);
    }

    /** Starts a new list: the strips go and so do their channels. */
    void forgetAll()
    {
        // Ends the references handed out so far; each block of a test must make its own strips
        // after this.
        owned.clear();
        model.clear();
    }

    // Declared first and therefore destroyed last, after the model that plays on it.
    AudioEngine engine;
    /** The strips' channels, playing on the engine (the strips are not told of the model). */
    MixerModel model;
    juce::Component parent;
    std::vector<std::unique_ptr<ChannelStrip>> owned;
};

/** The stack and VCA fields of every strip, to compare two layouts. */
juce::String linkState (const List& strips)
{
    // Writes out what the repairs and the fold pass may change: links, folds, visibility,
    // selection, description and main output. Equal texts before and after a pass mean that the
    // pass changed none of these.
    juce::String text;
    for (auto* s : strips)
        text << (int) s->channel().links().stackHead << s->channel().links().stackOf << "/" << s->channel().links().stackParent << "/" << s->channel().links().stackPrevOut << (int) s->channel().links().stackCollapsed << " "
             << s->channel().links().vcaOf << (int) s->isVisible() << (int) s->selected << s->place.stackDescription << s->outputIds()[0] << "|";
    return text;
}
} // namespace

//==================================================================================================
TEST_F (StripList, repairsMendBrokenStackLinks)
{
    // A member whose head is gone leaves the stack but keeps its output.
    {
        auto& orphan = member (300);
        orphan.channel().setLink (&ChannelModel::Links::stackPrevOut, 9);
        model.repairLinks();
        EXPECT_EQ (orphan.channel().links().stackOf, 0);
        EXPECT_EQ (orphan.channel().links().stackPrevOut, 0);
        // 7300 is the bus output of stack 300. Only the membership and the remembered previous
        // output are cleared; the routing is left as it was.
        EXPECT_EQ (orphan.outputIds()[0], 7300);
        forgetAll();
    }
    // A member routed elsewhere leaves; its head, left without members, becomes plain.
    {
        auto& h = head ("Drums", 257);
        h.channel().setLink (&ChannelModel::Links::stackCollapsed, true);
        auto& m = member (257);
        // Output 1 contradicts the link to stack 257, whose output would be 7257, and the routing
        // wins.
        m.setOutputId (1);
        model.repairLinks();
        EXPECT_EQ (m.channel().links().stackOf, 0);
        // The head lost its only member a moment ago, so it cannot stay a head. The fold flag goes
        // with it, since there is nothing left to fold.
        EXPECT_FALSE (h.channel().links().stackHead);
        EXPECT_FALSE (h.channel().links().stackCollapsed);
        forgetAll();
    }
    // Of two heads of stack 258 the later one joins its former parent, stack 257.
    {
        head ("Band", 257);
        auto& first = head ("Drums", 258, 257);
        auto& second = head ("Drums again", 258, 257);
        member (258);
        model.repairLinks();
        EXPECT_TRUE (first.channel().links().stackHead);
        EXPECT_FALSE (second.channel().links().stackHead);
        // The field changes its meaning here. For a head stackOf is the stack it leads and
        // stackParent the one around it; for a member stackOf is the stack it sits in. Losing its
        // head role, the strip moves 257 from stackParent to stackOf.
        EXPECT_EQ (second.channel().links().stackOf, 257);
        EXPECT_EQ (second.channel().links().stackParent, 0);
        forgetAll();
    }
    // A cycle (260 in 261 in 260) is broken at the first head that meets itself.
    {
        auto& a = head ("A", 260, 261);
        auto& b = head ("B", 261, 260);
        member (260);
        member (261);
        model.repairLinks();
        // One of the two may remain nested in the other, giving depths 0 and 1, but never both
        // ways round. The test leaves open which link is cut.
        EXPECT_LE (StripLayout::stackDepth (list(), &a) + StripLayout::stackDepth (list(), &b), 1);
        EXPECT_FALSE (StripLayout::isInStack (list(), &a, &a));
        EXPECT_FALSE (StripLayout::isInStack (list(), &b, &b));
    }
}

TEST_F (StripList, aRandomListMeetsEveryInvariantAfterOneFullLayout)
{
    // A fixed seed makes a failure repeatable. The distribution may still turn it into other
    // numbers under a different standard library.
    std::mt19937 random (20261227);
    auto pick = [&random] (int lo, int hi)
    { return std::uniform_int_distribution<int> (lo, hi) (random); };
    for (int i = 0; i < 60; ++i)
    {
        auto& s = add (pick (0, 2) == 0 ? ChannelStrip::Audio : ChannelStrip::Aux);
        // Only six stack numbers for 60 strips, so several heads claim the same stack and parents
        // form cycles.
        const int bus = pick (257, 262);
        // Two thirds of the strips are Aux and two thirds of those become heads: 4 in 9, or about
        // 27 of 60 before the repairs.
        if (s.channel().identity().type == ChannelStrip::Aux && pick (0, 2) > 0)
        {
            s.channel().setLink (&ChannelModel::Links::stackHead, true);
            s.channel().setLink (&ChannelModel::Links::stackOf, bus);
            // Half of the heads get a parent, which may be missing, part of a cycle or even the
            // head's own stack.
            s.channel().setLink (&ChannelModel::Links::stackParent, pick (0, 1) ? pick (257, 262) : 0);
            s.channel().setLink (&ChannelModel::Links::stackCollapsed, pick (0, 3) == 0);
            // One head in five listens to input 17 and not to the bus of its stack.
            listInputSources (s, pick (0, 4) > 0 ? StripLayout::sumBusInput (bus) : 17, -1);
        }
        else
        {
            s.channel().setLink (&ChannelModel::Links::stackOf, pick (0, 1) ? bus : 0);
        }
        // Mostly consistent links, with every kind of fault among them.
        const int n = StripLayout::stackNumberOf (s);
        // Three in four strips that sit in a stack are routed to it. The rest, and all strips
        // outside stacks, go to a random bus or to output 1 with equal chance.
        s.setOutputId (n > 0 && pick (0, 3) > 0 ? StripLayout::sumBusOutput (n) : pick (0, 1) ? StripLayout::sumBusOutput (pick (257, 262))
                                                                                              : 1);
        s.channel().setLink (&ChannelModel::Links::stackPrevOut, pick (0, 1) ? 1 : 0);
        s.channel().setLink (&ChannelModel::Links::vcaHead, pick (0, 5) == 0);
        s.channel().setLink (&ChannelModel::Links::vcaNum, s.channel().links().vcaHead ? pick (1, 4) : 0);
        // Heads use numbers 1 to 4 but links go up to 5, so a link to 5 never has a head.
        s.channel().setLink (&ChannelModel::Links::vcaOf, pick (0, 2) == 0 ? pick (1, 5) : 0);
        s.channel().setLink (&ChannelModel::Links::vcaCollapsed, s.channel().links().vcaHead && pick (0, 2) == 0);
        s.channel().setIdentityField (&ChannelModel::Identity::hidden, pick (0, 9) == 0);
        s.setSelected (pick (0, 2) == 0);
    }
    const auto strips = list();
    // A single pass has to settle everything; the checks below allow for no second one.
    relinkAndFold (strips);

    for (auto* s : strips)
    {
        SCOPED_TRACE (s->channel().identity().name);
        // A strip in a stack needs a head other than itself, and its main output must go to that
        // stack's bus. This covers nested heads too.
        if (const int n = StripLayout::stackNumberOf (*s); n >= 1)
        {
            auto* h = StripLayout::headOf (strips, n);
            ASSERT_NE (h, nullptr);
            EXPECT_NE (h, s);
            EXPECT_EQ (s->outputIds()[0], StripLayout::sumBusOutput (n));
        }
        if (s->channel().links().stackHead)
        {
            // Looking up the number gives back this very strip, so of several heads claiming a
            // stack only one can have survived.
            EXPECT_EQ (StripLayout::headOf (strips, s->channel().links().stackOf), s);
            // A head needs at least one other strip directly in its stack, be it a member or a
            // nested head.
            EXPECT_TRUE (std::any_of (strips.begin(), strips.end(), [s] (ChannelStrip* o)
                                      { return o != s && StripLayout::stackNumberOf (*o) == s->channel().links().stackOf; }));
            EXPECT_FALSE (StripLayout::isInStack (strips, s, s));
        }
        // A link that is still set must have been resolved to a strip; one without a head should
        // have been cleared to 0.
        if (s->channel().links().vcaOf > 0)
        {
            EXPECT_NE (s->place.vcaMaster.getComponent(), nullptr);
        }
        bool folded = false;
        for (auto* e : StripLayout::enclosingStacks (strips, s))
            folded = folded || (e != s && e->channel().links().stackCollapsed);
        // A fold anywhere up the chain of VCA masters hides the strip, not only one at its direct
        // master.
        for (auto* m : s->place.collectVcaMasters())
            folded = folded || m->channel().links().vcaCollapsed;
        // Visibility is fully determined by the folds and the hidden flag, so the test checks both
        // directions.
        EXPECT_EQ (s->isVisible(), ! folded && ! s->channel().identity().hidden);
        if (folded)
        {
            // A selected strip inside a fold would be changed by edits without being seen. The
            // hidden flag alone is not checked here.
            EXPECT_FALSE (s->selected);
        }
        ASSERT_EQ (s->place.stackLevels.size(), StripLayout::enclosingStacks (strips, s).size());
    }

    const auto heads = std::count_if (strips.begin(), strips.end(), [] (ChannelStrip* s)
                                      { return s->channel().links().stackHead; });
    const auto nested = std::count_if (strips.begin(), strips.end(), [] (ChannelStrip* s)
                                       { return s->channel().links().stackHead && s->channel().links().stackParent > 0; });
    // Without these two counts the loop above could pass with nothing to check, had the repairs
    // removed every stack.
    EXPECT_GT (heads, 1) << "the seed leaves stacks to check";
    EXPECT_GT (nested, 0);
    const auto once = linkState (strips);
    // Running the pass again must change nothing. If one repair created a fault that only the next
    // pass mends, the two texts would differ.
    relinkAndFold (strips);
    EXPECT_EQ (linkState (strips), once);
}

//==================================================================================================
TEST_F (StripList, stacksAreDescribedAndFoldedFromTheOutside)
{
    auto& band = head ("Band", 258);
    auto& drums = head ("Drums", 257, 258);
    auto& kick = member (257, "Kick");
    member (257, "Snare");
    member (257, "Hats");
    auto& keys = member (258, "Keys");
    auto& inst = add (ChannelStrip::Instrument, "Synth");
    auto& outAux = add (ChannelStrip::Aux, "Synth 3");
    // Feeds the Aux from output 3 of the instrument, which is what ties the two strips together
    // for the count and the fold below.
    listInputSources (outAux, StripLayout::instrumentOutputId (inst.channel().identity().index, 3, false), 1);
    const auto strips = list();
    relinkAndFold (strips);

    EXPECT_EQ (drums.place.stackDescription, "Stack Drums, 3 channels, inside stack Band");
    EXPECT_EQ (kick.place.stackDescription, "In stack Drums, inside stack Band");
    // Only direct members count: Drums and Keys make 2, and the three strips inside Drums are not
    // added.
    EXPECT_EQ (band.place.stackDescription, "Stack Band, 2 channels");
    EXPECT_EQ (keys.place.stackDescription, "In stack Band");
    ASSERT_EQ (kick.place.stackLevels.size(), 2u);
    EXPECT_EQ (kick.place.stackLevels[0].stackId, 258); // outermost first
    EXPECT_EQ (kick.place.stackLevels[1].stackId, 257);
    // The levels of a head end with its own stack, so level 0 is Band and level 1 is Drums, which
    // begins at this strip.
    EXPECT_TRUE (drums.place.stackLevels[1].opens);
    EXPECT_EQ (inst.place.extraOutAuxCount, 1);
    EXPECT_EQ (outAux.place.outsGroupRole, 3);

    // Folding the outer stack hides the inner head and its members, not the outer head; a
    // folded selected strip is deselected; a hidden strip stays hidden when unfolded.
    kick.setSelected (true);
    keys.channel().setIdentityField (&ChannelModel::Identity::hidden, true);
    // Setting the flags moves nothing yet; the strips are hidden by the next pass.
    band.channel().setLink (&ChannelModel::Links::stackCollapsed, true);
    inst.channel().setLink (&ChannelModel::Links::vstiCollapsed, true);
    relinkAndFold (strips);
    EXPECT_TRUE (band.isVisible());
    EXPECT_FALSE (drums.isVisible());
    EXPECT_FALSE (kick.isVisible());
    EXPECT_FALSE (kick.selected);
    // The Aux belongs to no stack and is hidden by the fold of the instrument's outputs, while the
    // instrument itself stays.
    EXPECT_FALSE (outAux.isVisible());
    EXPECT_TRUE (inst.isVisible());
    EXPECT_EQ (band.place.stackDescription, "Stack Band, 2 channels, collapsed");
    EXPECT_TRUE (band.place.stackLevels[0].closes) << "the head is the last visible strip of its folded stack";

    band.channel().setLink (&ChannelModel::Links::stackCollapsed, false);
    inst.channel().setLink (&ChannelModel::Links::vstiCollapsed, false);
    relinkAndFold (strips);
    EXPECT_TRUE (kick.isVisible());
    // Keys keeps its own hidden flag, so opening the stack around it does not bring it back.
    EXPECT_FALSE (keys.isVisible());
    EXPECT_TRUE (outAux.isVisible());
    EXPECT_EQ (StripLayout::stackDepth (strips, &kick), 2);
    // The depth counts only stacks around the strip. Drums has depth 1, although its list of
    // levels, which includes its own stack, has two entries.
    EXPECT_EQ (StripLayout::stackDepth (strips, &drums), 1);
    EXPECT_EQ (StripLayout::stackDepth (strips, &inst), 0);
    // Keys sits in Band beside Drums, and sharing the outer stack does not make it part of the
    // inner one.
    EXPECT_FALSE (StripLayout::isInStack (strips, &keys, &drums));
}

TEST_F (StripList, threeNestedStacksGiveAMemberThreeLevels)
{
    head ("C", 259);
    head ("B", 258, 259);
    head ("A", 257, 258);
    auto& m = member (257);
    relinkAndFold (list());
    ASSERT_EQ (m.place.stackLevels.size(), 3u);
    EXPECT_EQ (m.place.stackLevels[0].stackId, 259);
    EXPECT_EQ (m.place.stackLevels[2].stackId, 257);
    // The text runs from the inside out, A, B, C, while stackLevels runs from the outside in,
    // starting with 259.
    EXPECT_EQ (m.place.stackDescription, "In stack A, inside stack B, inside stack C");
}

//==================================================================================================
TEST_F (StripList, vcaLinksGoToTheLaterHeadAndRunsAreMarked)
{
    auto& early = add (ChannelStrip::Aux, "VCA early");
    auto& follower = add (ChannelStrip::Audio);
    auto& late = add (ChannelStrip::Aux, "VCA late");
    auto& second = add (ChannelStrip::Audio);
    auto& third = add (ChannelStrip::Audio);
    auto& dangling = add (ChannelStrip::Audio);
    early.channel().setLink (&ChannelModel::Links::vcaHead, true);
    late.channel().setLink (&ChannelModel::Links::vcaHead, true);
    early.channel().setLink (&ChannelModel::Links::vcaNum, 4);
    // Both heads claim number 4, and the follower stands between them, so neither the nearest head
    // nor the one before it would be a safe rule to assume.
    late.channel().setLink (&ChannelModel::Links::vcaNum, 4);
    follower.channel().setLink (&ChannelModel::Links::vcaOf, 4);
    second.channel().setLink (&ChannelModel::Links::vcaOf, 4);
    third.channel().setLink (&ChannelModel::Links::vcaOf, 4);
    dangling.channel().setLink (&ChannelModel::Links::vcaOf, 9);
    model.repairLinks();
    StripLayout::relinkVcas (list());

    // The later head gets all followers of number 4, even the one standing to its left; the early
    // head is left with none.
    EXPECT_EQ (follower.place.vcaMaster.getComponent(), &late);
    EXPECT_EQ (late.place.vcaMemberCount, 3);
    EXPECT_EQ (early.place.vcaMemberCount, 0);
    // Number 9 has no head in the list, so the link is cleared and the strip takes part in no run.
    EXPECT_EQ (dangling.channel().links().vcaOf, 0);
    // Runs: each top head is 1; the strips right after the late head that follow it 2, the last 3.
    EXPECT_EQ (early.place.vcaGroupRole, 1);
    EXPECT_EQ (follower.place.vcaGroupRole, 0) << "follows the late head but does not stand after it";
    EXPECT_EQ (late.place.vcaGroupRole, 1);
    EXPECT_EQ (second.place.vcaGroupRole, 2);
    EXPECT_EQ (third.place.vcaGroupRole, 3);
    EXPECT_EQ (dangling.place.vcaGroupRole, 0);

    late.channel().setLink (&ChannelModel::Links::vcaFolder, true);
    // A folder only groups strips and is not followed like a plain VCA. The flag is read at the
    // call, so no new relink is needed between these checks.
    EXPECT_TRUE (StripLayout::followedVcas (follower).empty());
    late.channel().setLink (&ChannelModel::Links::vcaFolder, false);
    EXPECT_EQ (StripLayout::followedVcas (follower), std::set<ChannelStrip*> { &late });
}

TEST_F (StripList, dissolvingAStackGivesTheMembersTheirOutputsBack)
{
    // Drums (257) sits in Band (258). Its members: one came from Band's bus, one from Master 2,
    // one from Group's bus 259 whose head goes in the same removal.
    add (ChannelStrip::Master);
    // Output 9302 leads to Master 2, so a second Master must exist for that routing to mean
    // anything.
    add (ChannelStrip::Master);
    auto& band = head ("Band", 258);
    auto& drums = head ("Drums", 257, 258);
    auto& group = head ("Bus", 259);
    // Replaces the output 1 that head gives a top-level stack, so a strip taking over this output
    // can be recognised by 9302.
    group.setOutputId (9302);
    auto& fromBand = member (257);
    fromBand.channel().setLink (&ChannelModel::Links::stackPrevOut, StripLayout::sumBusOutput (258));
    auto& fromMaster = member (257);
    fromMaster.channel().setLink (&ChannelModel::Links::stackPrevOut, 9302);
    auto& fromGone = member (257);
    fromGone.channel().setLink (&ChannelModel::Links::stackPrevOut, StripLayout::sumBusOutput (259));
    auto& plain = member (257);
    // Without a member of its own, the head of 259 would become a plain strip in the repairs,
    // before the stack is dissolved.
    member (259);
    const auto strips = list();
    relinkAndFold (strips);

    // The set names all strips leaving together. Group is among them, so its bus 259 is no valid
    // place to return to.
    StripLayout::dissolveStack (strips, &drums, { &drums, &group });
    EXPECT_EQ (fromBand.outputIds()[0], 7258);
    EXPECT_EQ (fromBand.channel().links().stackOf, 258) << "rejoins the outer stack";
    EXPECT_EQ (fromMaster.outputIds()[0], 9302);
    EXPECT_EQ (fromMaster.channel().links().stackOf, 0);
    // The remembered output is bus 259, but its head leaves as well, so the strip follows one step
    // further to that head's own output, Master 2.
    EXPECT_EQ (fromGone.outputIds()[0], 9302) << "takes the removed head's output";
    EXPECT_EQ (fromGone.channel().links().stackOf, 0);
    // With 0 as its remembered output, the strip takes what Drums sent to: 7258, the bus of Band.
    // That routing also makes it a member of Band.
    EXPECT_EQ (plain.outputIds()[0], 7258) << "no output of its own: the head's";
    EXPECT_EQ (plain.channel().links().stackOf, 258);
    for (auto* s : { &fromBand, &fromMaster, &fromGone, &plain })
        EXPECT_EQ (s->channel().links().stackPrevOut, 0);

    StripLayout::dissolveStack (strips, &fromMaster, {}); // not a head: nothing
    EXPECT_EQ (fromMaster.outputIds()[0], 9302);
    EXPECT_TRUE (band.channel().links().stackHead);
}

//==================================================================================================
TEST_F (StripList, theContainerFitsTheViewAndTheShownSections)
{
    // No strips: 880 high, or the viewport's height when larger.
    EXPECT_EQ (StripLayout::containerSize ({}, 800, 600, 10).height, 880);
    EXPECT_EQ (StripLayout::containerSize ({}, 800, 1000, 10).height, 1000);

    const struct
    {
        int width;
        bool knobs, knobPan;
        int hMin;
    } rows[] = {
        { 100, false, false, 598 }, // every section, slider pan and fader
        { 60, false, false, 595 }, // narrow: no latency line, a taller input, the icon still
        { 52, false, false, 572 }, // too narrow for the icon row
        { 100, true, true, 598 - 54 + 16 }, // knob fader, knob pan
    };
    for (const auto& row : rows)
    {
        // Both settings are global and feed into the height, so they are set for each row and put
        // back after the loop.
        StripView::fadersAsKnobs = row.knobs;
        panSlider2 = ! row.knobPan;
        EXPECT_EQ (StripLayout::minimumHeight (row.width), row.hMin) << row.width;
    }
    StripView::fadersAsKnobs = false;
    panSlider2 = true;

    // A vertical bar is kept free only when the sections need more than the whole view, squeezed
    // as far as they go: the icon row and the latency line folded and the fader section given down.
    EXPECT_EQ (StripLayout::squeezedHeight (100), 598 - 23 - 25 - StripLayout::faderGive);
    EXPECT_EQ (StripLayout::squeezedHeight (52), 572 - StripLayout::faderGive) << "no icon row to fold";
    auto& a = add (ChannelStrip::Audio);
    // Its own width overrides the general 100 px, so the two strips need 100 + 180 = 280.
    add (ChannelStrip::Audio).place.focusWidth = 180;
    const int hMin = StripLayout::squeezedHeight (100);
    // Exactly the squeezed height still fits without a bar; the next case is one pixel lower and
    // needs it, which takes 10 px off the width of 1000.
    auto fits = StripLayout::containerSize (list(), 1000, hMin, 10);
    EXPECT_FALSE (fits.verticalBar);
    EXPECT_EQ (fits.width, 1000);
    EXPECT_EQ (fits.height, hMin);
    auto tall = StripLayout::containerSize (list(), 1000, hMin - 1, 10);
    EXPECT_TRUE (tall.verticalBar);
    EXPECT_EQ (tall.width, 990);
    // The strips need 280 px and the view has 250, so a horizontal bar takes 10 px off the height.
    // The remaining hMin + 90 is still enough for the sections.
    auto wide = StripLayout::containerSize (list(), 250, hMin + 100, 10);
    EXPECT_TRUE (wide.horizontalBar);
    EXPECT_EQ (wide.width, 280);
    EXPECT_EQ (wide.height, hMin + 90);

    // Strips are laid side by side at their own widths and the given height, so the second starts
    // at 100. Their numbers start at 1.
    StripLayout::placeStrips (list(), 700);
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 0, 100, 700));
    EXPECT_EQ (owned[1]->getBounds(), juce::Rectangle<int> (100, 0, 180, 700));
    EXPECT_EQ (owned[1]->place.stripNumber, 2);
    EXPECT_EQ (owned[1]->place.stripCount, 2);
}
