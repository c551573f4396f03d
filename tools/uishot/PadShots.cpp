// Shots of the pads' views: the folder import dialog for a folder of twenty
// samples, starting at pad A5 with A8 and A9 already loaded, the pad panel
// shown and folded (and folded with a dropped file it could not read, or after
// a kit that loaded without three of its samples), and its waveform trim view.

#include "UiShotRegistry.h"

#include "pads/PadKitFile.h"
#include "pads/PadSampleLoading.h"
#include "pads/ui/PadImportDialog.h"
#include "pads/ui/PadPanel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
/** A folder of count short silent WAVs named "Hit 1.wav" ... in the temporary folder. */
juce::File sampleFolder (int count)
{
    auto folder = uishot::makeShotHome ("uishot-pads").getChildFile ("Drum Hits");
    folder.createDirectory();
    juce::WavAudioFormat wav;
    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    for (int i = 1; i <= count; ++i)
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (folder.getChildFile ("Hit " + juce::String (i) + ".wav")), 48000.0, 1, 16, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, 0, 64);
    }
    return folder;
}

class PadImportShot : public juce::Component
{
public:
    PadImportShot()
    {
        pads.setSlotSample (7, std::make_shared<PadSample>());
        pads.setSlotSample (8, std::make_shared<PadSample>());
        folder = sampleFolder (20);
        const juce::Array<juce::File> folders { folder };
        body = std::make_unique<PadImport::Body> (pads, PadImport::collectAudioFiles (folders, false),
                                                  PadImport::collectAudioFiles (folders, true), 4);
        alert = PadImport::makeWindow (folders, *body, nullptr);
        addAndMakeVisible (*alert);
        setSize (alert->getWidth(), alert->getHeight());
    }

    ~PadImportShot() override
    {
        alert = nullptr;
        body = nullptr;
        folder.getParentDirectory().deleteRecursively();
    }

    void resized() override { alert->setTopLeftPosition (0, 0); }

private:
    SamplePads pads;
    juce::File folder;
    std::unique_ptr<PadImport::Body> body;
    std::unique_ptr<juce::AlertWindow> alert;
};

const uishot::Registration padImport ({ "pad-import-dialog", { 480, 360 }, uishot::Placement::window, []
                                        { return std::make_unique<PadImportShot>(); } });
/** A decaying tone of the given length, as a loaded pad holds it. */
std::shared_ptr<PadSample> toneSample (double seconds, double hz)
{
    auto sample = std::make_shared<PadSample>();
    sample->length = (int32_t) (seconds * 48000.0);
    for (int32_t i = 0; i < sample->length; ++i)
    {
        const double t = (double) i / 48000.0;
        sample->left.push_back ((float) (0.8 * std::exp (-4.0 * t) * std::sin (2.0 * juce::MathConstants<double>::pi * hz * t)));
    }
    sample->right = sample->left;
    return sample;
}

/** The pad panel on bank B: ten loaded pads, B2 and B3 selected, B5 playing, B2 with a key. */
class PadPanelShot : public juce::Component
{
public:
    enum class Said
    {
        nothing,
        droppedFileRefused,
        kitSamplesUnread
    };

    explicit PadPanelShot (bool folded, Said said = Said::nothing)
    {
        const char* names[] = { "Kick", "Snare", "Clap", "Hat closed", "Hat open", "Tom low", "Tom high", "Crash", "Ride", "Applause" };
        for (int i = 0; i < 10; ++i)
        {
            pads.setSlotSample (16 + i, toneSample (0.4 + 0.2 * i, 60.0 + 40.0 * i));
            pads.pads[(size_t) (16 + i)].name = names[i];
        }
        pads.pads[17].key = 'Q';
        pads.pads[17].start.store (0.1f);
        pads.pads[17].end.store (0.8f);
        panel = std::make_unique<PadPanel> (pads);
        panel->listMidiInputs = []
        { return juce::Array<juce::MidiDeviceInfo>(); };
        panel->stopTimer();
        // The view shown without writing the flag file of this machine's user.
        panel->waveFolded = folded;
        panel->foldArrow.collapsed = folded;
        panel->waveEdit.setVisible (! folded);
        panel->setSize (PadPanel::panelWidth, folded ? PadPanel::foldedHeight : PadPanel::shownHeight);
        panel->selectPad (17, {});
        panel->selectPad (18, juce::ModifierKeys::shiftModifier);
        panel->cells[20]->sounding = true;
        panel->cells[20]->level = 0.7f;
        if (said == Said::kitSamplesUnread)
        {
            // A kit moved from another computer without its samples folder, one sample cut short.
            const juce::StringArray refusals { padSampleRefusal (juce::File ("/media/old/Kit Samples/Shaker.wav"), "The file is not there."),
                                               padSampleRefusal (juce::File ("/media/old/Kit Samples/Vox.flac"), "The file is not there."),
                                               padSampleRefusal (juce::File ("/home/user/Kit/Riser.mp3"), "The file is empty.") };
            panel->showRefusal (PadKitFile::unreadSamplesHeadline (refusals), PadKitFile::unreadSamplesText (refusals));
        }
        if (said == Said::droppedFileRefused)
        {
            // A file named like a song that holds none, dropped on an empty pad.
            home = uishot::makeShotHome ("uishot-pad-refused");
            const auto notSong = home.getChildFile ("Interview.mp3");
            notSong.replaceWithText ("notes, not a song");
            panel->loadDroppedFiles (27, { notSong });
        }
        addAndMakeVisible (*panel);
        setSize (panel->getWidth(), panel->getHeight());
    }

    ~PadPanelShot() override
    {
        if (home != juce::File())
            home.deleteRecursively();
    }

    void resized() override { panel->setBounds (getLocalBounds()); }

private:
    SamplePads pads;
    std::unique_ptr<PadPanel> panel;
    juce::File home;
};

/** The waveform trim view with its handles at 0.2 and 0.8. */
class PadWaveShot : public juce::Component
{
public:
    PadWaveShot()
    {
        pads.setSlotSample (0, toneSample (1.5, 110.0));
        pads.pads[0].start.store (0.2f);
        pads.pads[0].end.store (0.8f);
        addAndMakeVisible (view);
        setSize (712, 146);
    }

    void resized() override { view.setBounds (getLocalBounds()); }

private:
    SamplePads pads;
    WaveEdit view { pads };
};

const uishot::Registration padPanel ({ "pad-panel", { 728, 764 }, uishot::Placement::fill, []
                                       { return std::make_unique<PadPanelShot> (false); } });
const uishot::Registration padPanelFolded ({ "pad-panel-folded", { 728, 612 }, uishot::Placement::fill, []
                                             { return std::make_unique<PadPanelShot> (true); } });
const uishot::Registration padPanelRefused ({ "pad-panel-refused", { 728, 612 }, uishot::Placement::fill, []
                                              { return std::make_unique<PadPanelShot> (true, PadPanelShot::Said::droppedFileRefused); } });
const uishot::Registration padPanelKitUnread ({ "pad-panel-kit-unread", { 728, 612 }, uishot::Placement::fill, []
                                                { return std::make_unique<PadPanelShot> (true, PadPanelShot::Said::kitSamplesUnread); } });
const uishot::Registration padWave ({ "pad-wave-edit", { 712, 146 }, uishot::Placement::fill, []
                                      { return std::make_unique<PadWaveShot>(); } });
} // namespace
