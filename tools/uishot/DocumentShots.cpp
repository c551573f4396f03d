// Shots of the mixer document's dialogs: the scene import with twelve incoming
// scenes (ten rows show, the list scrolls) and the position picker.

#include "UiShotRegistry.h"

#include "ui/look/Translation.h"
#include "ui/main/ImportScenesDialog.h"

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
            channels = channels * 3 % 17 + 1;
        }
        request.positions = { { 1, tr ("At the top of the list") }, { 2, tr ("After \"") + "Init Scene\"" }, { 3, tr ("At the end of the list") } };
        request.selectedPosition = 3;
        list = std::make_unique<ImportScenesList> (request.labels);
        picker = std::make_unique<ImportPositionPicker> (request);
        alert = std::make_unique<juce::AlertWindow> (tr ("Import Scene"), tr ("Choose the scenes to import from \"") + "Festival.zantulite\":",
                                                     juce::MessageBoxIconType::NoIcon);
        alert->addCustomComponent (list.get());
        alert->addCustomComponent (picker.get());
        alert->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
        alert->addButton (tr ("Import"), 1, juce::KeyPress (juce::KeyPress::returnKey));
        addAndMakeVisible (*alert);
        setSize (alert->getWidth(), alert->getHeight());
    }

    void resized() override { alert->setTopLeftPosition (0, 0); }

private:
    std::unique_ptr<ImportScenesList> list;
    std::unique_ptr<ImportPositionPicker> picker;
    std::unique_ptr<juce::AlertWindow> alert;
};

const uishot::Registration importScenes ({ "import-scenes-dialog", { 560, 520 }, uishot::Placement::window, []
                                           { return std::unique_ptr<juce::Component> (std::make_unique<ImportScenesShot>()); } });
} // namespace
