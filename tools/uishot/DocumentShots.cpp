// Shots of the mixer document's dialogs: the scene import with twelve incoming
// scenes (ten rows show, the list scrolls) and the position picker, and the
// channel import panel with twelve rows (nine show), an Aux nested under its
// instrument and a summary with warnings.

#include "UiShotRegistry.h"

#include "mainwindow/ImportChannelsPanel.h"
#include "mainwindow/ImportScenesDialog.h"
#include "ui/look/text/Translation.h"

namespace
{
/** The alert window with the list and the picker, owning all three as the dialog's handler does. */
class ImportScenesShot : public juce::Component
{
public:
    ImportScenesShot()
    {
        SceneImportRequest request;
        const char* names[] = { "Intro", "Verse", "Chorus", "Bridge", "Solo", "Outro", "Encore", "Soundcheck", "Speech", "Break", "Finale", "Reprise" };
        int channels = 1;
        for (auto* name : names)
        {
            request.labels.add (juce::String (name) + "   (" + juce::String (channels) + (channels == 1 ? tr (" channel)") : tr (" channels)")));
            // Gives varied but repeatable counts between 1 and 17: 1, 4, 13, 6, 2, 7 and so on.
            // Starting at 1 makes the first label use the singular, "Intro   (1 channel)".
            channels = channels * 3 % 17 + 1;
        }
        request.positions = { { 1, tr ("At the top of the list") }, { 2, tr ("After \"") + "Init Scene\"" }, { 3, tr ("At the end of the list") } };
        // This is the number paired with a position's text, not an index: 3 selects "At the end of
        // the list".
        request.selectedPosition = 3;
        list = std::make_unique<ImportScenesList> (request.labels);
        picker = std::make_unique<ImportPositionPicker> (request);
        alert = std::make_unique<juce::AlertWindow> (tr ("Import Scene"), tr ("Choose the scenes to import from \"") + "Festival.zantulite\":",
                                                     juce::MessageBoxIconType::NoIcon);
        // An alert window does not take ownership of custom components, so the list and the picker
        // stay with this class.
        alert->addCustomComponent (list.get());
        alert->addCustomComponent (picker.get());
        alert->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
        alert->addButton (tr ("Import"), 1, juce::KeyPress (juce::KeyPress::returnKey));
        addAndMakeVisible (*alert);
        setSize (alert->getWidth(), alert->getHeight());
    }

    // Only the position is set, because the alert window works out its own size from its text,
    // components and buttons.
    void resized() override { alert->setTopLeftPosition (0, 0); }

private:
    // The alert is declared last and so destroyed first, while the list and the picker it shows
    // are still alive.
    std::unique_ptr<ImportScenesList> list;
    std::unique_ptr<ImportPositionPicker> picker;
    std::unique_ptr<juce::AlertWindow> alert;
};

/** The channel import panel on the dialog's background, three rows ticked. */
class ImportChannelsShot : public juce::Component
{
public:
    ImportChannelsShot()
    {
        // names and kinds are read by the same index. The fourth kind is empty because that row
        // gets its own label below.
        const char* names[] = { "Vocal", "Guitar", "Keys", "Keys Out", "Bass", "Kick", "Snare", "Overheads", "Pads", "Talkback", "Drums", "Reverb" };
        const char* kinds[] = { "Audio", "Audio", "Instrument", "", "Audio", "Audio", "Audio", "Audio", "Instrument", "Audio", "Group", "Aux" };
        std::vector<ImportChannelsPanel::Row> rows;
        // The second value of a row is the index of the row it belongs to, or -1 for none. "Keys
        // Out" carries 2, the index of "Keys", so inserting a name before it means changing that
        // number.
        for (int i = 0; i < 12; ++i)
            rows.push_back (i == 3 ? ImportChannelsPanel::Row { juce::String (names[i]) + tr ("   (output of ") + "Keys)", 2 }
                                   : ImportChannelsPanel::Row { juce::String (names[i]) + "   (" + tr (kinds[i]) + ")", -1 });
        // Builds the summary from the indexes of the ticked rows. With rows 0 and 2 it reads "2
        // channels selected", followed by a line of warning about Vocal because row 0 is among
        // them.
        panel = std::make_unique<ImportChannelsPanel> (rows, [] (const juce::Array<int>& ticked)
                                                       {
            auto text = juce::String (ticked.size()) + (ticked.size() == 1 ? tr (" channel") : tr (" channels")) + tr (" selected");
            if (ticked.contains (0))
                text << "\nVocal" << tr (": OUTPUT to its Group will be None (the Group is not selected)");
            return text; });
        // triggerClick() posts the click instead of running it at once, so the boxes change only
        // when the message loop next runs, after this constructor.
        for (int row : { 0, 2 })
            panel->boxes[row]->triggerClick();
        addAndMakeVisible (*panel);
        // 24 is twice the 12 pixel margin used in resized(); the two have to change together.
        setSize (panel->getWidth() + 24, panel->getHeight() + 24);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::AlertWindow::backgroundColourId)); }
    void resized() override { panel->setBounds (12, 12, panel->getWidth(), panel->getHeight()); }

private:
    std::unique_ptr<ImportChannelsPanel> panel;
};

const uishot::Registration importChannels ({ "import-channels-panel", { 520, 480 }, uishot::Placement::window, []
                                             { return std::unique_ptr<juce::Component> (std::make_unique<ImportChannelsShot>()); } });

const uishot::Registration importScenes ({ "import-scenes-dialog", { 560, 520 }, uishot::Placement::window, []
                                           { return std::unique_ptr<juce::Component> (std::make_unique<ImportScenesShot>()); } });
} // namespace
