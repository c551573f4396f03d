#pragma once

// Puts the strip's program-wide state back around every test: the view
// settings, the strip host (one that shows the fixture's strips, as the strip
// area's host shows its own), the selection and clipboard, the settings the layout reads, the
// language, the look variables, the announcement sink (a recording one) and
// the routing lists' name source (a fake); and closes the menus and modal
// windows a test left open. The strips' channels are in a mixer model that
// loads plug-ins through the plug-in host, as the program's does; a test that
// plays them hands it an engine (mixerModel.playOn), and the channels leave it
// in TearDown, before the test's own members go.

#include "FakeRouteNames.h"

#include "mixer/MixerModel.h"
#include "mixer/RouteNames.h"
#include "platform/A11y.h"
#include "plugins/ui/PluginHostStates.h"
#include "tests/support/MessagePump.h"
#include "ui/controls/GlassPopup.h"
#include "ui/look/LookVariables.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/PresetPartsChooser.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripHost.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

struct StripFixture : ::testing::Test
{
    StripFixture() { mixerModel.loadPluginsThrough (pluginHostLoading(), pluginHostStates()); }

    void SetUp() override { resetStatics(); }

    void TearDown() override
    {
        closeMenusAndModals();
        strips.clear();
        mixerModel.clear();
        resetStatics();
        StripHost::install (nullptr);
        A11y::setSink (nullptr);
    }

    /** Closes the menus, popups and modal dialogs a test left open and waits until their
        windows have gone: a menu left open blocked the next test's clicks (a button under
        another modal component does not take a press). */
    static void closeMenusAndModals()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        testkit::pumpUntil (
            []
            {
                auto& desktop = juce::Desktop::getInstance();
                for (int i = 0; i < desktop.getNumComponents(); ++i)
                    if (desktop.getComponent (i)->getName() == "menu")
                        return false;
                return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0
                       && GlassPopup::current() == nullptr;
            },
            10000);
    }

    void resetStatics()
    {
        themeDefaults.restore();
        uiLanguage.store (0);
        StripView::sectionOrder() = StripView::defaultSectionOrder();
        StripView::sectionShown.fill (true);
        StripView::sectionSizes.fill (0);
        StripView::insertSendsSplit = 10;
        StripView::fadersAsKnobs = false;
        StripHost::install (&stripsHost);
        mixerModel.selection().clear();
        mixerModel.selection().clearAnchor();
        ChannelClipboard::clipboardHoldsChannel = false;
        PresetParts::lastMask = 63;
        panSlider2 = true;
        stripWidth = 100;
        ChannelStrip::bulkApplyDepth = 0;
        StripView::mixerInsertRows = StripView::mixerSendRows = 1;
        StripRouting::lastSourceSignature = juce::String();
        ChannelClipboard::sectionClipboard = juce::var();
        ChannelClipboard::sectionClipboardSection = -1;
        ChannelClipboard::channelClipboard = juce::var();
        capturePluginStateInFull = true;
        deviceOutputCount = 0;
        defaultMasterOut = 10;
        StripRoutingLists::midiInputLister = []
        { return std::vector<StripRoutingLists::MidiPort>(); };
        InsertsSection::warningBox = [this] (const juce::String& title, const juce::String& message)
        { warnings.push_back (title + ": " + message); };
        warnings.clear();
        sink.entries.clear();
        sink.active = true;
        A11y::setSink (&sink);
    }

    /** The default host but for the strips it shows: the fixture's, in the order made. */
    struct StripsHost : StripHost
    {
        explicit StripsHost (StripFixture& f) : fixture (f) {}
        std::vector<ChannelStrip*> shownStrips() override
        {
            std::vector<ChannelStrip*> list;
            for (auto& s : fixture.strips)
                list.push_back (s.get());
            return list;
        }
        StripFixture& fixture;
    };

    ChannelStrip& make (ChannelStrip::ChannelType type = ChannelStrip::Audio, int index = 1, int width = 100, int height = 800)
    {
        auto& s = *strips.emplace_back (std::make_unique<ChannelStrip> (type, index));
        mixerModel.append (s.channelHolder);
        s.place.joinMixer (mixerModel, [this] (const Channel& channel) -> ChannelStrip*
                           {
            for (auto& strip : strips)
                if (&strip->channel() == &channel)
                    return strip.get();
            return nullptr; });
        s.setSize (width, height);
        return s;
    }

    /** A channel of the mixer with no strip (as one scrolled out of a large mixer's view or in a
        folded folder has none): a spread that reached only the channels that have a view would
        leave it behind. Selected with the strips a test links, it is the linked channel a test
        checks for a change that must reach every linked channel. */
    Channel& makeStripless (int type = ChannelStrip::Audio, int index = 9, bool selected = true)
    {
        auto channel = std::make_shared<Channel> (type, index);
        mixerModel.append (channel);
        if (selected)
            mixerModel.selection().add (channel);
        return *channel;
    }

    /** Two linked strips and a linked channel with none. */
    struct LinkedThree
    {
        ChannelStrip& a;
        ChannelStrip& b;
        Channel& alone;
    };
    /** Audio 1 and Audio 2 side by side in parent on the desktop and Audio 9 with no strip, all
        three selected, in a mixer emptied first. */
    LinkedThree linkedWithStripless (juce::Component& parent)
    {
        strips.clear();
        mixerModel.clear();
        mixerModel.selection().clear();
        parent.setSize (200, 800);
        auto& a = make (ChannelStrip::Audio, 1, 100, 800);
        auto& b = make (ChannelStrip::Audio, 2, 100, 800);
        b.setTopLeftPosition (100, 0);
        parent.addAndMakeVisible (a);
        parent.addAndMakeVisible (b);
        parent.addToDesktop (0);
        parent.setVisible (true);
        a.setSelected (true);
        b.setSelected (true);
        return { a, b, makeStripless() };
    }

    /** The mixer model's 30 Hz tick over its list (every channel, with a strip or without), then
        the readouts of the fixture's strips, as the main window's heartbeat runs them. Once the
        list of strips has been taken (the first tick after a strip came), a tick allocates
        nothing of its own. */
    void tickMixer()
    {
        mixerModel.runListTick();
        tickedStrips.clear();
        for (auto& s : strips)
            tickedStrips.push_back (s.get());
        StripSync::syncAll (tickedStrips);
    }

    /** Removes the strip's channel from the mixer (it leaves the engine) and deletes the strip. */
    void forget (ChannelStrip& s)
    {
        mixerModel.remove (s.channel());
        std::erase_if (strips, [&s] (const auto& p)
                       { return p.get() == &s; });
    }

    /** The strips of the mixer's selected channels, in the order selected. */
    std::vector<ChannelStrip*> selected() const
    {
        std::vector<ChannelStrip*> list;
        for (auto* c : mixerModel.selection().channels())
            for (auto& s : strips)
                if (&s->channel() == c)
                    list.push_back (s.get());
        return list;
    }

    /** The strip of the mixer's anchor; null when none. */
    ChannelStrip* anchor() const
    {
        for (auto& s : strips)
            if (&s->channel() == mixerModel.selection().anchor())
                return s.get();
        return nullptr;
    }

    /** The texts announced so far. */
    std::vector<juce::String> announced() const
    {
        std::vector<juce::String> texts;
        for (const auto& e : sink.entries)
            texts.push_back (e.text);
        return texts;
    }

    static juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, std::max (c.getWidth(), 1), std::max (c.getHeight(), 1), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    enum class RowPlacement
    {
        offDesktop,
        onDesktop
    };

    /** Three Audio strips 1..3, 100 x 800 each, side by side in a 300 x 800 parent. */
    void placeRowOfThree (juce::Component& parent, std::array<ChannelStrip*, 3>& row, RowPlacement placement)
    {
        parent.setSize (300, 800);
        for (int i = 0; i < 3; ++i)
        {
            auto& s = make (ChannelStrip::Audio, i + 1, 100, 800);
            s.setTopLeftPosition (i * 100, 0);
            parent.addAndMakeVisible (s);
            row[(size_t) i] = &s;
        }
        if (placement == RowPlacement::onDesktop)
        {
            parent.addToDesktop (0);
            parent.setVisible (true);
        }
    }

    A11y::RecordingSink sink;
    /** The names the program would answer the routing lists with: none unless a test gives some. */
    FakeRouteNames names;
    /** The warning boxes shown, as "title: message". */
    std::vector<juce::String> warnings;
    /** The mixer model the strips' channels are in (their groups are its). */
    MixerModel mixerModel;
    std::vector<std::unique_ptr<ChannelStrip>> strips;
    /** The strips a tick shows, kept from tick to tick. */
    std::vector<ChannelStrip*> tickedStrips;
    StripsHost stripsHost { *this };
};
