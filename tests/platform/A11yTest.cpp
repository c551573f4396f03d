#include "platform/A11y.h"

#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

namespace
{
bool inFront = true;
bool frontQuery() { return inFront; }

// Installs a recording sink, the fake clock and a foreground query for one test.
struct A11yFixture : ::testing::Test
{
    void SetUp() override
    {
        testkit::FakeClock::reset();
        previousClock = A11y::setClock (&testkit::FakeClock::nowTicks);
        previousQuery = A11y::setForegroundQuery (&frontQuery);
        inFront = true;
        previousSink = A11y::setSink (&sink);
    }
    void TearDown() override
    {
        A11y::setSink (previousSink);
        A11y::setForegroundQuery (previousQuery);
        A11y::setClock (previousClock);
    }

    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
    A11y::TickSource previousClock = nullptr;
    A11y::ForegroundQuery previousQuery = nullptr;
};
} // namespace

TEST (A11y, isInactiveWithoutASink)
{
    EXPECT_FALSE (A11y::isActive());
    A11y::announce ("dropped"); // no sink: nothing happens
}

TEST_F (A11yFixture, postsAtMediumPriorityAndDropsEmptyTexts)
{
    A11y::announce ("Scene 2 loaded");
    A11y::announce ("Muted", 90);
    A11y::announce ({});

    ASSERT_EQ (sink.entries.size(), 2u);
    EXPECT_EQ (sink.entries[0].text, "Scene 2 loaded");
    EXPECT_EQ (sink.entries[0].priority, 50);
    EXPECT_EQ (sink.entries[1].priority, 90);
}

TEST_F (A11yFixture, postsOnlyWhileTheProgramIsInFront)
{
    inFront = false;
    A11y::announce ("behind");
    inFront = true;
    A11y::announce ("in front");

    ASSERT_EQ (sink.entries.size(), 1u);
    EXPECT_EQ (sink.entries[0].text, "in front");
}

TEST_F (A11yFixture, readsTheScreenReaderStateAtMostEveryTwoSeconds)
{
    EXPECT_TRUE (A11y::isActive());
    EXPECT_EQ (sink.stateReads, 1);

    // The reader stops: the cached answer holds for 2000 ms, then it is asked again.
    sink.active = false;
    testkit::FakeClock::advanceMillis (2000.0);
    A11y::announce ("still cached");
    EXPECT_EQ (sink.stateReads, 1);
    testkit::FakeClock::advanceMillis (1.0);
    A11y::announce ("read again");
    EXPECT_EQ (sink.stateReads, 2);

    ASSERT_EQ (sink.entries.size(), 1u);
    EXPECT_EQ (sink.entries[0].text, "still cached");

    // A new sink is asked at once, whatever the cache held.
    A11y::RecordingSink other;
    A11y::setSink (&other);
    EXPECT_TRUE (A11y::isActive());
    EXPECT_EQ (other.stateReads, 1);
    A11y::setSink (&sink);
}
