// Stacks on the Sum buses 257-384 and the repairs made before channels are
// deleted.

#include "ChannelsFixture.h"
#include "ui/strip/StripInternals.h"

using Stacks = ChannelsFixture;

namespace
{
int modalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}
} // namespace

TEST_F (Stacks, summingTwoChannelsMakesAHeadOnTheFirstFreeBusInTheirPlace)
{
    auto& a = at (1);
    auto& b = at (3);
    a.setExtraOutputs ({ 9302, 6, 0, 0, 0, 0, 0 });
    selectOnly ({ &b, &a });
    StripInternals::of (a).hooks.onSumSelected();

    EXPECT_EQ (names(), juce::StringArray ({ "Audio 1", "Sum 1", "Audio 2", "Audio 4", "Audio 3", "Inst 1", "Aux 1", "Group 1", "Master" }));
    auto& head = at (1);
    EXPECT_TRUE (head.channel().links().stackHead);
    EXPECT_EQ (head.channel().links().stackOf, 257);
    EXPECT_EQ (head.channel().engine().inputId.load(), 5257);
    EXPECT_EQ (head.outputIds()[0], RoutingIds::masterOneOutput);
    for (auto* m : { &a, &b })
    {
        EXPECT_EQ (m->channel().links().stackOf, 257);
        EXPECT_EQ (m->channel().links().stackPrevOut, RoutingIds::masterOneOutput);
        EXPECT_EQ (m->outputIds()[0], 7257);
        EXPECT_EQ (m->outputIds()[1], 0) << "extra outputs are cleared";
        EXPECT_TRUE (main->mixer.isInStack (m, &head));
    }
    EXPECT_EQ (main->mixer.selectionStrips(), std::vector<ChannelStrip*> { &head });
    EXPECT_TRUE (heard ("Stack Sum 1 made with 2 channels"));

    // Two members of that stack make a stack inside it, on the next free bus.
    selectOnly ({ &a, &b });
    StripInternals::of (a).hooks.onSumSelected();
    auto& inner = at (2);
    EXPECT_EQ (inner.channel().identity().name, "Sum 2");
    EXPECT_EQ (inner.channel().links().stackOf, 258);
    EXPECT_EQ (inner.channel().links().stackParent, 257);
    EXPECT_EQ (inner.outputIds()[0], 7257);
    EXPECT_EQ (a.channel().links().stackOf, 258);
    EXPECT_EQ (a.channel().links().stackPrevOut, 7257);
    EXPECT_EQ (main->mixer.stackDepth (&inner), 1);
    EXPECT_TRUE (main->mixer.isInStack (&a, &head)) << "through the nested stack";
    EXPECT_TRUE (heard ("Stack Sum 2 made with 2 channels, inside stack Sum 1"));

    // Folding the outer stack hides the inner one and its members.
    StripInternals::of (head).hooks.onToggleStackCollapsed();
    EXPECT_TRUE (heard ("Stack Sum 1 collapsed"));
    for (auto* s : { &inner, &a, &b })
        EXPECT_FALSE (s->isVisible());
    EXPECT_TRUE (head.isVisible());
}

TEST_F (Stacks, refusalsAreAnnouncedAndShownNearTheMouse)
{
    selectOnly ({ &at (0), &at (6) }); // a Group is no candidate
    StripInternals::of (at (0)).hooks.onSumSelected();
    EXPECT_TRUE (heard ("Select at least two channels to sum"));
    EXPECT_EQ (modalCount(), 1);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    runMessages (10);

    // Every stack bus in use: extra outputs and sends of a row of channels cover 257..384.
    int bus = 257;
    while (bus <= 384)
    {
        auto* s = main->mixer.stripFor (main->mixer.addChannel (ChannelStrip::Audio));
        std::array<int, 7> extra {};
        for (auto& id : extra)
            if (bus <= 384)
                id = 7000 + bus++;
        s->setExtraOutputs (extra);
        for (int k = 4; k < 8; ++k)
            if (bus <= 384)
                s->setHiddenSend (k, { 6000 + bus++ });
    }
    const int count = main->mixer.strips.size();
    selectOnly ({ &at (0), &at (1) });
    StripInternals::of (at (0)).hooks.onSumSelected();
    EXPECT_TRUE (heard ("No free Sum bus left"));
    EXPECT_EQ (modalCount(), 1);
    EXPECT_EQ (main->mixer.strips.size(), count);
    EXPECT_EQ (at (0).channel().links().stackOf, 0);
}

TEST_F (Stacks, removingAStackRestoresTheOutputsAndOnAPlainStripDoesNothing)
{
    at (0).setOutputId (4); // Group 3
    selectOnly ({ &at (0), &at (1) });
    StripInternals::of (at (0)).hooks.onSumSelected();
    auto& head = at (0);
    ASSERT_TRUE (head.channel().links().stackHead);
    EXPECT_EQ (head.outputIds()[0], 4) << "the head takes the first member's output";

    StripInternals::of (at (2)).hooks.onDissolveStack(); // Audio 2 heads nothing
    EXPECT_EQ (main->mixer.strips.size(), 9);
    EXPECT_EQ (at (2).channel().links().stackOf, 257);

    juce::Component::SafePointer<ChannelStrip> gone (&head);
    StripInternals::of (head).hooks.onDissolveStack();
    EXPECT_EQ (main->mixer.strips.size(), 8);
    EXPECT_EQ (find ("Audio 1")->outputIds()[0], 4);
    EXPECT_EQ (find ("Audio 2")->outputIds()[0], RoutingIds::masterOneOutput);
    EXPECT_EQ (find ("Audio 2")->channel().links().stackOf, 0);
    EXPECT_TRUE (heard ("Stack Sum 1 removed"));
    EXPECT_NE (gone, nullptr);
    runMessages (20);
    EXPECT_EQ (gone, nullptr);
}

TEST_F (Stacks, deletionRepairsStacksFoldersAndGroupOutputs)
{
    // Group 3 with a channel on it plus Master 2 and device output 1, and one only on it.
    StripInternals::of (at (0)).hooks.onCreateGroup (3);
    auto* group3 = find ("Group 3");
    ASSERT_NE (group3, nullptr);
    at (0).setOutputId (4);
    at (0).setExtraOutputs ({ 9302, 6, 0, 0, 0, 0, 0 });
    at (1).setOutputId (4);

    // VCA folders 3 > 4 > 5 on Aux 1, Inst 1 and Audio 4; Audio 3 is in folder 5.
    auto folder = [] (ChannelStrip& s, int num, int of)
    {
        s.channel().setLink (&ChannelModel::Links::vcaHead, true);
        s.channel().setLink (&ChannelModel::Links::vcaFolder, true);
        s.channel().setLink (&ChannelModel::Links::vcaNum, num);
        s.channel().setLink (&ChannelModel::Links::vcaOf, of);
    };
    folder (*find ("Aux 1"), 3, 0);
    folder (*find ("Inst 1"), 4, 3);
    folder (*find ("Audio 4"), 5, 4);
    find ("Audio 3")->channel().setLink (&ChannelModel::Links::vcaOf, 5);

    main->mixer.repairBeforeDeleting ({ group3, find ("Audio 4"), find ("Inst 1") });

    EXPECT_EQ (at (0).outputIds()[0], 9302);
    EXPECT_EQ (at (0).outputIds()[1], 6);
    EXPECT_EQ (at (0).outputIds()[2], 0);
    EXPECT_EQ (at (1).outputIds()[0], RoutingIds::masterOneOutput);
    EXPECT_EQ (find ("Audio 3")->channel().links().vcaOf, 3);
}

TEST_F (Stacks, aDeletedStackInsideAnotherDeletedOneDissolvesFirst)
{
    auto& a = at (0);
    auto& b = at (1);
    selectOnly ({ &a, &b });
    StripInternals::of (a).hooks.onSumSelected();
    auto* outer = find ("Sum 1");
    selectOnly ({ &a, &b });
    StripInternals::of (a).hooks.onSumSelected();
    auto* inner = find ("Sum 2");
    ASSERT_EQ (a.channel().links().stackPrevOut, 7257);

    // Outer first in the list: the inner one must still be dissolved first, so its members
    // go back to the outer stack and from there to the outer head's output.
    main->mixer.repairBeforeDeleting ({ outer, inner });
    for (auto* m : { &a, &b })
    {
        EXPECT_EQ (m->outputIds()[0], RoutingIds::masterOneOutput);
        EXPECT_EQ (m->channel().links().stackOf, 0);
    }
}

TEST_F (Stacks, deleteAsksRefusesTheFirstMasterAndRemovesTheRestLater)
{
    auto modalBox = []
    { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); };
    selectOnly ({ &at (0), &at (7) });
    main->mixer.deleteSelectedChannel();
    ASSERT_NE (modalBox(), nullptr);
    EXPECT_EQ (modalBox()->getName(), "Cannot Delete");
    modalBox()->exitModalState (0);
    runMessages (10);
    EXPECT_EQ (main->mixer.strips.size(), 8);

    // One strip: its name in the question; Cancel leaves everything as it was.
    juce::Component::SafePointer<ChannelStrip> gone (&at (0));
    selectOnly ({ &at (0) });
    EXPECT_EQ (MixerController::deleteQuestion (main->mixer.deletionCandidates()), "Delete channel \"Audio 1\"?");
    main->mixer.deleteSelectedChannel();
    ASSERT_NE (modalBox(), nullptr);
    modalBox()->exitModalState (0);
    runMessages (10);
    EXPECT_EQ (main->mixer.strips.size(), 8);
    EXPECT_TRUE (at (0).selected);

    // OK: the strip is hidden first and deleted a moment later (the order is what counts; how
    // long the moment lasts on a busy machine does not).
    struct Order : juce::ComponentListener
    {
        std::vector<juce::String> events;
        void componentVisibilityChanged (juce::Component& c) override
        {
            if (! c.isVisible())
                events.push_back ("hidden");
        }
        void componentBeingDeleted (juce::Component& c) override
        {
            events.push_back (c.isVisible() ? "deleted while shown" : "deleted");
            c.removeComponentListener (this);
        }
    } order;
    gone->addComponentListener (&order);
    main->mixer.deleteSelectedChannel();
    ASSERT_NE (modalBox(), nullptr);
    modalBox()->exitModalState (1);
    const bool deleted = testkit::pumpUntil ([&]
                                             { return gone == nullptr; },
                                             5000);
    if (gone != nullptr)
        gone->removeComponentListener (&order);
    ASSERT_TRUE (deleted) << "the strip was never deleted";
    EXPECT_EQ (order.events, (std::vector<juce::String> { "hidden", "deleted" }));
    EXPECT_EQ (main->mixer.strips.size(), 7);
}
