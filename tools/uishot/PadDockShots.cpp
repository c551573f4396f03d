// Shots of the pad listing and the pad window: the docked listing with a
// recording running, two rows selected and one playing; the same listing
// below 170 px; pads being moved with the overlay over row 8; the pad window's
// grid at scale 1 and its listing mode.

#include "UiShotRegistry.h"

#include "pads/ui/PadWindow.h"

namespace
{
// Registers five shots drawn by two components, both of which put the same twelve-pad kit into a
// SamplePads of their own. The scene passed to the dock's component picks its size and state; the
// pad window's component shows the panel in a scaling host. The constructors stop the view's timer
// and set the state by hand, so the pictures do not depend on when they are taken. The pads must
// outlive the view built on them.
void fillKit (SamplePads& pads)
{
    const char* names[] = { "Intro sting", "Applause", "Airhorn", "Drum roll", "Laugh track", "Rimshot", "Crowd cheer", "Whoosh", "Bell",
                            "Outro", "Boo", "Sad trombone" };
    for (int i = 0; i < 12; ++i)
    {
        // One sample object per pad, at a constant level of 0.2. The length is set by hand and
        // must match the 4800 values in both channels.
        auto sample = std::make_shared<PadSample>();
        sample->left.assign (4800, 0.2f);
        sample->right = sample->left;
        sample->length = 4800;
        pads.setSlotSample (i, sample);
        pads.pads[(size_t) i].name = names[i];
    }
    pads.pads[3].colour = 5;
    pads.pads[1].key = 'A';
}

class PadDockShot : public juce::Component
{
public:
    enum class Scene
    {
        recording,
        narrow,
        moving,
        window
    };

    explicit PadDockShot (Scene scene)
    {
        fillKit (pads);
        dock = std::make_unique<PadDock> (
            pads, [] {}, [] {}, [] {});
        // From here the dock ticks only when the constructor calls timerCallback() itself.
        dock->stopTimer();
        dock->setInWindow (scene == Scene::window);
        addAndMakeVisible (*dock);
        // These sizes repeat the ones in the registrations below, so change both together. 169 is
        // one pixel under the 170 px limit.
        const auto size = scene == Scene::narrow ? juce::Point<int> (169, 600) : scene == Scene::window ? juce::Point<int> (300, 520)
                                                                                                        : juce::Point<int> (300, 700);
        setSize (size.x, size.y);
        dock->setBounds (getLocalBounds());
        // The narrow scene takes the same state as the recording one, so the two shots differ in
        // size alone.
        if (scene == Scene::recording || scene == Scene::narrow)
        {
            pads.recSourceChoice = 102;
            pads.recState.store (SamplePads::recRecording);
            pads.recWritten.store (153600);
            // Without a notification the button looks pressed but its click handler does not run.
            dock->recordButton.setToggleState (true, juce::dontSendNotification);
            dock->selectOnly (4);
            // Shift extends the selection from pad 4 to pad 5, which gives the two selected rows.
            dock->selectPad (5, juce::ModifierKeys::shiftModifier);
            pads.pads[1].playing.store (1);
            pads.pads[1].peak.store (0.6f);
            pads.masterGain = -3.5f;
            // The tick and the refresh come after all the writes above, so that the dock shows the
            // finished state.
            dock->timerCallback();
            dock->refresh();
        }
        if (scene == Scene::moving)
        {
            dock->selectOnly (1);
            dock->selectPad (2, juce::ModifierKeys::shiftModifier);
            // y is 38 * 8 + 12 = 316, twelve pixels into row 8 counted from 0. The point is turned
            // into a screen position, so the dock must have its bounds by now. No drop follows,
            // which leaves the move in progress for the picture.
            dock->dragMove (dock->content.localPointToGlobal (juce::Point<int> (60, 38 * 8 + 12)));
        }
    }

    ~PadDockShot() override
    {
        // The dock goes first, while the pads it was built on still exist. Only then is the
        // recording state, which was set by hand, put back to idle.
        dock = nullptr;
        pads.recState.store (SamplePads::recIdle);
    }

    void resized() override
    {
        if (dock != nullptr)
            dock->setBounds (getLocalBounds());
    }

private:
    SamplePads pads;
    std::unique_ptr<PadDock> dock;
};

/** The pad window's content at scale 1: the pad panel in its scaling host. */
class PadWindowShot : public juce::Component
{
public:
    PadWindowShot()
    {
        fillKit (pads);
        auto panel = std::make_unique<PadPanel> (pads);
        // An empty list keeps the MIDI devices of this machine out of the picture.
        panel->listMidiInputs = []
        { return juce::Array<juce::MidiDeviceInfo>(); };
        panel->stopTimer();
        // The fold is set field by field: the flag, the arrow, the hidden waveform and the folded
        // height below have to agree.
        panel->waveFolded = true;
        panel->foldArrow.collapsed = true;
        panel->waveEdit.setVisible (false);
        panel->setSize (PadPanel::panelWidth, PadPanel::foldedHeight);
        host = std::make_unique<ScalingHost> (std::move (panel));
        // The base size equals the size this component gives itself, so the host scales by 1.
        host->baseWidth = PadPanel::panelWidth;
        host->baseHeight = PadPanel::foldedHeight;
        addAndMakeVisible (*host);
        setSize (PadPanel::panelWidth, PadPanel::foldedHeight);
    }

    // Needs no null check, because the constructor calls setSize() only once the host exists.
    void resized() override { host->setBounds (getLocalBounds()); }

private:
    // Declared before the host so that it is destroyed after the panel that was built on it.
    SamplePads pads;
    std::unique_ptr<ScalingHost> host;
};

const uishot::Registration padDock ({ "pad-dock", { 300, 700 }, uishot::Placement::fill, []
                                      { return std::make_unique<PadDockShot> (PadDockShot::Scene::recording); } });
const uishot::Registration padDockNarrow ({ "pad-dock-narrow", { 169, 600 }, uishot::Placement::fill, []
                                            { return std::make_unique<PadDockShot> (PadDockShot::Scene::narrow); } });
const uishot::Registration padDockMove ({ "pad-dock-move", { 300, 700 }, uishot::Placement::fill, []
                                          { return std::make_unique<PadDockShot> (PadDockShot::Scene::moving); } });
const uishot::Registration padWindowGrid ({ "pad-window", { 728, 612 }, uishot::Placement::fill, []
                                            { return std::make_unique<PadWindowShot>(); } });
// The listing mode is the dock in its window scene, not a PadWindowShot.
const uishot::Registration padWindowList ({ "pad-window-list", { 300, 520 }, uishot::Placement::fill, []
                                            { return std::make_unique<PadDockShot> (PadDockShot::Scene::window); } });
} // namespace
