#pragma once

// A main window with the default channels (Audio 1-4, Inst 1, Aux 1, Group 1,
// Master) and a recording screen-reader sink.

#include "MainFixture.h"

#include "mainwindow/StripLayout.h"
#include "platform/A11y.h"
#include "ui/strip/StripGlobals.h"

#include <algorithm>
#include <set>

struct ChannelsFixture : MainFixture
{
    void SetUp() override
    {
        MainFixture::SetUp();
        previousSink = A11y::setSink (&sink);
        rebuild();
    }

    /** A new window; announcements count as heard whether or not the test process is in front. */
    void rebuild()
    {
        main.reset();
        main = std::make_unique<MainComponent>();
        A11y::setForegroundQuery (nullptr);
        StripSelection::clearSelection (main->mixer.channels);
        sink.entries.clear();
    }

    void TearDown() override
    {
        MainFixture::TearDown();
        A11y::setSink (previousSink);
    }

    ChannelStrip& at (int i) { return *main->mixer.strips[i]; }
    int positionOf (const ChannelStrip& s) const { return main->mixer.strips.indexOf (const_cast<ChannelStrip*> (&s)); }
    ChannelStrip* find (const juce::String& name) const
    {
        for (auto* s : main->mixer.strips)
            if (s->channel().identity().name == name)
                return s;
        return nullptr;
    }
    void selectOnly (std::initializer_list<ChannelStrip*> list)
    {
        StripSelection::clearSelection (main->mixer.channels);
        for (auto* s : list)
            s->setSelected (true);
    }
    bool heard (const juce::String& text) const
    {
        return std::any_of (sink.entries.begin(), sink.entries.end(), [&text] (const A11y::RecordingSink::Entry& e)
                            { return e.text == text; });
    }
    /** The strip named so in the newest undo snapshot, void when it holds none. */
    juce::var undoStrip (const juce::String& name) const
    {
        if (main->document->undoSnapshots.empty())
            return {};
        if (const auto* list = main->document->undoSnapshots.back()["strips"].getArray())
            for (auto& strip : *list)
                if (strip["name"].toString() == name)
                    return strip;
        return {};
    }
    /** Makes head (an Aux strip) read Sum bus `bus` and head a stack of the members. */
    static void stack (ChannelStrip& head, int bus, std::initializer_list<ChannelStrip*> members)
    {
        head.channel().setLink (&ChannelModel::Links::stackHead, true);
        head.channel().setLink (&ChannelModel::Links::stackOf, bus);
        listInputSources (head, StripLayout::sumBusInput (bus), -1);
        for (auto* m : members)
        {
            StripLayout::setStackNumber (*m, bus);
            m->setOutputId (StripLayout::sumBusOutput (bus));
        }
    }
    juce::StringArray names() const
    {
        juce::StringArray list;
        for (auto* s : main->mixer.strips)
            list.add (s->channel().identity().name);
        return list;
    }

    A11y::RecordingSink sink;
    A11y::Sink* previousSink = nullptr;
};
