/*
 * Runs a strip body against a fake host whose callbacks read and write members of the fixture, so
 * a test can prepare state, act, and look at what was stored. Strips are added to a plain parent
 * first, then makeContent builds the body from host(), and ticks() drives it without a message
 * loop. The zoom and the withSuite switch are read once, when host() runs, so they must be set
 * before makeContent; the other values are looked up at each call.
 */
#pragma once

// A Meter Strip body over strips side by side in a parent, with a host that
// keeps everything the body stores (panel text, layout text, Large flag,
// monitored strip) and a recording announcement sink.

#include "effects/metering/MeterSuiteEffect.h"
#include "platform/A11y.h"
#include "ui/meters/MeterStripContent.h"
#include "ui/strip/ChannelStrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace meterstest
{
struct PanelMixer : ::testing::Test
{
    void SetUp() override { previousSink = A11y::setSink (&sink); }
    void TearDown() override
    {
        // Menus close first, then the body goes, then the strips, because the body's host
        // callbacks hand out raw pointers into that vector.
        juce::PopupMenu::dismissAllActiveMenus();
        content.reset();
        strips.clear();
        A11y::setSink (previousSink);
    }

    ChannelStrip& addStrip (const juce::String& name, int x, int type = ChannelStrip::Audio)
    {
        // The number is taken before the strip is stored, so the first gets 1. The returned
        // reference survives later additions, since only the owning pointers move when the vector
        // grows.
        auto& s = *strips.emplace_back (std::make_unique<ChannelStrip> ((ChannelStrip::ChannelType) type, (int) strips.size() + 1));
        s.setChannelName (name);
        parent.addAndMakeVisible (s);
        s.setTopLeftPosition (x, 0);
        return s;
    }

    MeterStripUi::Host host()
    {
        MeterStripUi::Host h;
        h.strips = [this]
        {
            std::vector<ChannelStrip*> list;
            for (auto& s : strips)
                list.push_back (s.get());
            // Hosts list strips from left to right, not in order of creation: strips added at x 80
            // and then 0 come out second, first. Equal positions keep the order they were added
            // in.
            std::stable_sort (list.begin(), list.end(), [] (auto* a, auto* b)
                              { return a->getX() < b->getX(); });
            return list;
        };
        h.zoom = zoom;
        h.setZoom = [this] (int w)
        { storedZoom = w; };
        h.getSizes = [this]
        { return sizes; };
        h.setSizes = [this] (const juce::String& s)
        { sizes = s; };
        h.getPanelList = [this]
        { return panelText; };
        h.setPanelList = [this] (const juce::String& s)
        {
            panelText = s;
            ++panelWrites;
        };
        h.getLargeShown = [this]
        { return large; };
        h.setLargeShown = [this] (bool on)
        {
            large = on;
            ++largeWrites;
        };
        // Without withSuite these three callbacks stay unset, which gives the body a host that
        // offers no suite at all, not one that returns null.
        if (withSuite)
        {
            h.meterSuite = [this]
            { return suite; };
            h.monitorStrip = [this]
            { return monitored; };
            h.setMonitorStrip = [this] (ChannelStrip* s)
            { monitored = s; };
        }
        return h;
    }

    MeterStripUi::Content& makeContent (int width = 1100, int height = 500)
    {
        content = std::make_unique<MeterStripUi::Content> (host());
        content->setSize (width, height);
        return *content;
    }

    // Needs makeContent first, as content is null until then.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            content->timerCallback();
    }

    bool heard (const juce::String& text) const
    {
        return std::any_of (sink.entries.begin(), sink.entries.end(), [&] (auto& e)
                            { return e.text == text; });
    }

    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
    juce::Component parent;
    std::vector<std::unique_ptr<ChannelStrip>> strips;
    std::unique_ptr<MeterStripUi::Content> content;
    int zoom = 74, storedZoom = 0;
    juce::String sizes, panelText;
    bool large = false, withSuite = false;
    int panelWrites = 0, largeWrites = 0;
    MeterSuiteEffect* suite = nullptr;
    ChannelStrip* monitored = nullptr;
};
} // namespace meterstest
