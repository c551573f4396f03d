#pragma once

// A StripHost for the strip tests, installed while it lives: it counts and
// records the view, pan style and selection callbacks, shows the bubble of
// the knobs a test lists (all others: the default), and answers the Output
// Router from a table of sink device names, with a "Use on this channel" menu
// per sink and actions and edits it records and finishes at once. It shows the
// strips of the host it replaced, and puts that host back when it goes.

#include "ui/strip/StripHost.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

struct FakeStripHost : StripHost
{
    FakeStripHost() : replaced (current()) { install (this); }
    ~FakeStripHost() override
    {
        if (&current() == this)
            install (&replaced);
    }

    std::vector<ChannelStrip*> shownStrips() override { return replaced.shownStrips(); }

    void onSectionOrderChanged() override { ++orderChanges; }
    void onSectionVisibilityChanged() override { ++visibilityChanges; }
    void onSectionSizeChanged (int slot, int extra) override { sizeChanges.emplace_back (slot, extra); }
    void onInsertSendsSplitChanged (int split) override { splitChanges.push_back (split); }
    void onFadersAsKnobsChanged (bool knobs) override { knobModes.push_back (knobs); }
    void panStyleHook() override { ++panStyleChanges; }
    void onSelectionChanged() override { ++selectionChanges; }

    bool knobShowsBubble (const SendLevelKnob& knob) override
    {
        if (bubbleKnobs.empty())
            return StripHost::knobShowsBubble (knob);
        return std::find (bubbleKnobs.begin(), bubbleKnobs.end(), &knob) != bubbleKnobs.end();
    }

    bool hasRouterSinks() override { return true; }
    juce::PopupMenu routerSinkMenuHook (int sink, int used) override
    {
        juce::PopupMenu menu;
        menu.addItem (3000000 + sink * 1000 + 5, "Use on this channel", true, used == 1);
        return menu;
    }
    void routerSinkActionHook (int sink, int action, std::function<void()> done) override
    {
        sinkActions.emplace_back (sink, action);
        done();
    }
    void routerSinkEditHook (int sink, std::function<void()> done) override
    {
        sinkEdits.push_back (sink);
        done();
    }

    StripHost& replaced;
    int orderChanges = 0, visibilityChanges = 0, panStyleChanges = 0, selectionChanges = 0;
    std::vector<std::pair<int, int>> sizeChanges;
    std::vector<int> splitChanges;
    std::vector<bool> knobModes;
    /** The knobs that show their bubble; empty: the default rule. */
    std::vector<const SendLevelKnob*> bubbleKnobs;
    std::vector<std::pair<int, int>> sinkActions;
    std::vector<int> sinkEdits;
};
