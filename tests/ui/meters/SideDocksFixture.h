/*
 * Lets tests call a widget's mouse and paint code directly, without a window on the desktop.
 * Announcing swaps the A11y sink and foreground query, which are shared state, and puts back what
 * it found; the section order and visibility return to their defaults, not to earlier values. A
 * fixture derived from it that overrides SetUp or TearDown must call these versions too.
 */
#pragma once

// Shared bits of the side dock tests: synthetic mouse events, a recording
// announcement sink that always posts, and the strip section statics put back
// to their defaults around each test.

#include "platform/A11y.h"
#include "ui/strip/ChannelStrip.h"

#include <gtest/gtest.h>

namespace sidedockstest
{
// A negative downAt.x means "pressed where released", so a press left of the component cannot be
// expressed.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                 int clicks = 1, bool dragged = false, juce::Point<int> downAt = { -1, -1 })
{
    const auto p = at.toFloat();
    const auto down = downAt.x < 0 ? p : downAt.toFloat();
    const auto t = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, t, down, t, clicks, dragged);
}

struct Announcing : ::testing::Test
{
    void SetUp() override
    {
        previousSink = A11y::setSink (&sink);
        previousQuery = A11y::setForegroundQuery (nullptr);
        StripView::sectionOrder() = StripView::defaultSectionOrder();
        StripView::sectionShown.fill (true);
    }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        StripView::sectionOrder() = StripView::defaultSectionOrder();
        StripView::sectionShown.fill (true);
        A11y::setForegroundQuery (previousQuery);
        // The sink is a member of the fixture, so A11y must let go of it before the fixture is
        // destroyed.
        A11y::setSink (previousSink);
    }

    juce::String lastAnnouncement() const { return sink.entries.empty() ? juce::String() : sink.entries.back().text; }
    size_t announcements() const { return sink.entries.size(); }

    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
    A11y::ForegroundQuery previousQuery;
};

inline juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}
} // namespace sidedockstest
