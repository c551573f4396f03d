// Shots of the main window's strip area and docks: the strips with a folded
// stack, a folder and a selected strip; a strip drag with its drop marker and
// picture; nested stacks, a folder holding a VCA and an instrument's Aux strips,
// open and folded; and the dock dividers open, folded and focused. The windows
// are built in a temporary home on the offline device.

#include "effects/core/InsertEffect.h"
#include "effects/registry/EffectRegistry.h"
#include "mainwindow/MainComponent.h"
#include "mainwindow/PadDockDivider.h"
#include "tools/uishot/MainWindowShot.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/LookVariables.h"
#include "ui/strip/StripGlobals.h"
#include "ui/strip/StripInternals.h"

#include <cstdlib>

namespace
{
using uishot::Placement;

/** A main window in a temporary home on the offline device; the set-up runs once it has its size. */
class StripAreaShot : public juce::Component
{
public:
    explicit StripAreaShot (bool dragging) : drag (dragging)
    {
        home = uishot::makeShotHome ("uishot-strips");
        setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("ZANTU_AUDIO_DEVICES", "offline", 1);
        uishot::saveLookForMainWindow();
        main = std::make_unique<MainComponent>();
        addAndMakeVisible (*main);
    }

    ~StripAreaShot() override
    {
        main.reset();
        home.deleteRecursively();
    }

    void resized() override
    {
        main->setBounds (getLocalBounds());
        if (! prepared)
            prepare();
    }

private:
    void prepare()
    {
        prepared = true;
        auto& strips = main->mixer.strips;
        // Audio 2 and Audio 3 summed into a stack, folded; Aux 1 heads a folder holding Group 1.
        StripSelection::clearSelection (main->mixer.channels);
        strips[1]->setSelected (true);
        strips[2]->setSelected (true);
        StripInternals::of (*strips[1]).hooks.onSumSelected();
        for (auto* s : strips)
            if (s->channel().links().stackHead)
                StripInternals::of (*s).hooks.onToggleStackCollapsed();
        StripSelection::clearSelection (main->mixer.channels);
        for (auto* s : strips)
            if (s->channel().identity().type == ChannelStrip::Group)
                s->setSelected (true);
        main->mixer.putSelectedInFolderOrVca (true);
        StripSelection::clearSelection (main->mixer.channels);
        strips[0]->setSelected (true);
        main->layoutStrips (true);
        if (! drag)
            return;
        auto* grabbed = strips[0];
        StripInternals::of (*grabbed).hooks.onStripDragStart (grabbed);
        StripInternals::of (*grabbed).hooks.onStripDragMove (grabbed, main->stripContainer.localPointToGlobal (juce::Point<int> (470, 200)));
        main->stripsControl.stripDragGrabX = 40;
    }

    bool drag, prepared = false;
    juce::File home;
    std::unique_ptr<MainComponent> main;
};

/** Stacks, a folder and instrument Aux strips made through the window's own commands: a stack
    (Audio 1, Audio 2) inside another with Audio 3, a folder holding a VCA over Audio 4, and Inst 1
    with Aux strips on its outputs 3/4 and 5/6; folded, the outer stack and the instrument fold. */
class StructureShot : public juce::Component
{
public:
    explicit StructureShot (bool foldedView) : folded (foldedView)
    {
        home = uishot::makeShotHome ("uishot-structure");
        setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("ZANTU_AUDIO_DEVICES", "offline", 1);
        uishot::saveLookForMainWindow();
        main = std::make_unique<MainComponent>();
        addAndMakeVisible (*main);
    }

    ~StructureShot() override
    {
        main.reset();
        stripWidth = savedWidth;
        home.deleteRecursively();
    }

    void resized() override
    {
        main->setBounds (getLocalBounds());
        if (! prepared)
            prepare();
    }

private:
    ChannelStrip* named (const juce::String& name) const
    {
        for (auto* s : main->mixer.strips)
            if (s->channel().identity().name == name)
                return s;
        return nullptr;
    }

    void selectOnly (std::initializer_list<const char*> names)
    {
        StripSelection::clearSelection (main->mixer.channels);
        for (auto* n : names)
            if (auto* s = named (n))
                s->setSelected (true);
    }

    void prepare()
    {
        prepared = true;
        stripWidth = 72;
        selectOnly ({ "Audio 1", "Audio 2" });
        main->mixer.makeStack();
        selectOnly ({ "Sum 1", "Audio 3" });
        main->mixer.makeStack();
        selectOnly ({ "Audio 4" });
        main->mixer.putSelectedInFolderOrVca (false);
        selectOnly ({ "VCA 1" });
        main->mixer.putSelectedInFolderOrVca (true);
        if (auto* inst = named ("Inst 1"))
        {
            std::unique_ptr<InsertEffect> instrument;
            createInsertEffect (instrument, 5);
            inst->channel().setInsertEffect (0, std::move (instrument));
            main->mixer.createAuxForVstiOutputs (inst, 3, true);
            main->mixer.createAuxForVstiOutputs (inst, 5, true);
            if (folded)
                main->mixer.toggleInstrumentFold (inst);
        }
        if (folded)
            if (auto* outer = named ("Sum 2"))
                main->mixer.toggleStackFold (outer);
        selectOnly ({ "Audio 3" });
        main->layoutStrips (true);
    }

    bool folded, prepared = false;
    int savedWidth = stripWidth;
    juce::File home;
    std::unique_ptr<MainComponent> main;
};

/** The dividers in their states, each beside a strip of panel colour. */
class DividerBoard : public juce::Component
{
public:
    DividerBoard()
    {
        PadDockDivider::focusQuery = [this] (const PadDockDivider& d)
        { return &d == &focused; };
        folded.folded = foldedLeft.folded = true;
        foldedLeft.panelOnLeft = true;
        for (auto* d : { &open, &folded, &foldedLeft, &focused })
            addAndMakeVisible (d);
        for (auto* l : { &openLabel, &foldedLabel, &foldedLeftLabel, &focusedLabel })
        {
            l->setColour (juce::Label::textColourId, juce::Colour (textDim));
            l->setJustificationType (juce::Justification::centredTop);
            addAndMakeVisible (l);
        }
    }

    ~DividerBoard() override
    {
        PadDockDivider::focusQuery = [] (const PadDockDivider& d)
        { return d.hasKeyboardFocus (false); };
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (bodyBg)); }

    void resized() override
    {
        auto r = getLocalBounds().reduced (16);
        const int cell = r.getWidth() / 4;
        PadDockDivider* dividers[] = { &open, &folded, &foldedLeft, &focused };
        juce::Label* labels[] = { &openLabel, &foldedLabel, &foldedLeftLabel, &focusedLabel };
        for (int i = 0; i < 4; ++i)
        {
            auto c = r.removeFromLeft (cell);
            labels[i]->setBounds (c.removeFromTop (20));
            const int width = dividers[i]->folded ? 12 : 6;
            dividers[i]->setBounds (c.withSizeKeepingCentre (width, c.getHeight()));
        }
    }

private:
    PadDockDivider open, folded, foldedLeft, focused;
    juce::Label openLabel { {}, "open" }, foldedLabel { {}, "folded (right panel)" }, foldedLeftLabel { {}, "folded (left panel)" },
        focusedLabel { {}, "open, focused" };
};

const uishot::Registration stripArea ({ "strip-area", { 1400, 800 }, Placement::fill, []
                                        { return std::make_unique<StripAreaShot> (false); } });

const uishot::Registration stripDrag ({ "strip-drag", { 1400, 800 }, Placement::fill, []
                                        { return std::make_unique<StripAreaShot> (true); } });

const uishot::Registration stripsStacks ({ "strips-stacks", { 1200, 700 }, Placement::fill, []
                                           { return std::make_unique<StructureShot> (false); } });

const uishot::Registration stripsFolded ({ "strips-folded", { 1200, 700 }, Placement::fill, []
                                           { return std::make_unique<StructureShot> (true); } });

const uishot::Registration dockDividers ({ "dock-dividers", { 640, 300 }, Placement::fill, []
                                           { return std::make_unique<DividerBoard>(); } });
} // namespace
