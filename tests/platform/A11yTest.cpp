#include "platform/A11y.h"

#include <gtest/gtest.h>

TEST (A11y, isInactiveByDefaultAndRecordsWhenASinkIsInstalled)
{
    EXPECT_FALSE (A11y::isActive());
    A11y::announce ("dropped"); // no sink: nothing happens

    A11y::RecordingSink sink;
    auto* previous = A11y::setSink (&sink);
    A11y::announce ("Scene 2 loaded");
    A11y::announce ("Muted", 50);
    A11y::announce ({});
    A11y::setSink (previous);

    ASSERT_EQ (sink.entries.size(), 2u);
    EXPECT_EQ (sink.entries[0].text, "Scene 2 loaded");
    EXPECT_EQ (sink.entries[0].priority, 90);
    EXPECT_EQ (sink.entries[1].priority, 50);
    EXPECT_FALSE (A11y::isActive());
}
