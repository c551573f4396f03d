/*
 * Runs loading and saving of kits as chains of asynchronous steps. loadKit opens a chooser whose
 * callback calls loadChosenKit; saveKit opens one whose callback calls askAndSave, and the answer
 * to that question starts the save. Each function returns before the user has answered, so the
 * caller's slot must keep the chooser alive and the SamplePads object, captured by reference, must
 * outlive the whole chain.
 */
#include "pads/ui/PadKitChoosers.h"

#include "common/base/DataFolders.h"
#include "document/RemoteHelpGate.h"
#include "pads/PadKitFile.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

namespace
{
// These are the message box's result numbers, so they depend on the order in which askAndSave adds
// its buttons. Reordering the buttons means changing these values too.
enum SaveAnswer
{
    cancel = 0,
    kitAndSamples = 1,
    kitOnly = 2
};

void warn (juce::Component* view, const juce::String& title, const juce::String& message)
{
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                                             .withTitle (title)
                                             .withMessage (message)
                                             .withButton (tr ("OK"))
                                             .withAssociatedComponent (view),
                                         nullptr);
}

// Both choosers ask this before they assign slot, so a refused call does not destroy a chooser
// that is already there.
bool chooserStopped()
{
    return OrvixLinkHelp::gate().stopsFileDialog();
}
} // namespace

std::unique_ptr<juce::FileChooser> makeKitSaveChooser (const juce::File& initial)
{
    return std::make_unique<juce::FileChooser> (tr ("Save sample pad kit"), initial, PadKitFile::pattern, true);
}

namespace PadKitUi
{
juce::String saveQuestion (const juce::File& kitFile)
{
    // For a kit file named "Drums" the text speaks of a folder "Drums Samples". The wording
    // describes what saveKitFile does, so the two have to be kept in step.
    return tr ("Also save the sample files (WAV / AIFF)?\n\nA folder \"") + kitFile.getFileNameWithoutExtension()
           + tr (" Samples\" is made next to the kit and the samples are copied into it, so the kit works wherever the two are kept together.");
}

// Returns false only when the kit itself cannot be loaded, and then onLoaded does not run. Samples
// that could not be read still count as success: they reach onLoaded as refusals, and no warning
// is shown here.
bool loadChosenKit (SamplePads& pads, const juce::File& file, juce::Component* view, const KitLoaded& onLoaded)
{
    juce::String error;
    juce::StringArray refusals;
    if (! loadKitFile (pads, file, error, &refusals))
    {
        warn (view, tr ("Load kit"), error);
        return false;
    }
    if (onLoaded)
        onLoaded (refusals);
    return true;
}

void loadKit (std::unique_ptr<juce::FileChooser>& slot, SamplePads& pads, juce::Component& view, KitLoaded onLoaded)
{
    if (chooserStopped())
        return;
    // Assigning slot destroys the chooser it held before, so a slot serves one chooser at a time.
    slot = std::make_unique<juce::FileChooser> (tr ("Load sample pad kit"), samplePadsFolder(), PadKitFile::pattern, true);
    slot->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                       [&pads, onLoaded, safe = juce::Component::SafePointer<juce::Component> (&view)] (const juce::FileChooser& chooser)
                       {
                           // Cancelling gives an empty result list. That and a view that has gone
                           // both end the load quietly.
                           if (safe == nullptr || chooser.getResults().isEmpty())
                               return;
                           loadChosenKit (pads, chooser.getResults().getFirst(), safe.getComponent(), onLoaded);
                       });
}

void saveKit (std::unique_ptr<juce::FileChooser>& slot, SamplePads& pads, juce::Component& view)
{
    if (chooserStopped())
        return;
    // Only a suggested name and starting folder; the user may pick any other file.
    slot = makeKitSaveChooser (samplePadsFolder().getChildFile ("Kit.zantumixkit"));
    slot->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                           | juce::FileBrowserComponent::warnAboutOverwriting,
                       [&pads, safe = juce::Component::SafePointer<juce::Component> (&view)] (const juce::FileChooser& chooser)
                       {
                           if (safe == nullptr || chooser.getResults().isEmpty())
                               return;
                           askAndSave (pads, chooser.getResults().getFirst(), *safe);
                       });
}

void askAndSave (SamplePads& pads, const juce::File& chosen, juce::Component& view)
{
    if (chosen == juce::File())
        return;
    // Any extension the user typed is replaced before the question is built, so the folder name in
    // the question and the file that is saved come from the same path.
    const auto kitFile = chosen.withFileExtension (PadKitFile::extension);
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle (tr ("Save kit"))
                       .withMessage (saveQuestion (kitFile))
                       .withButton (tr ("Kit and samples"))
                       .withButton (tr ("Kit only"))
                       .withButton (tr ("Cancel"))
                       .withAssociatedComponent (&view);
    // The framework gives three buttons the results 1, 2 and 0 (Escape too), in this order.
    DialogUtil::showMessageBoxNearMouse (
        options,
        [&pads, kitFile, safe = juce::Component::SafePointer<juce::Component> (&view)] (int answer)
        {
            // Cancel, Escape and any result other than the two save answers write nothing.
            if (safe == nullptr || (answer != kitAndSamples && answer != kitOnly))
                return;
            juce::String error;
            // Only the first button passes true here, which asks for the samples to be copied as
            // well.
            if (! saveKitFile (pads, kitFile, answer == kitAndSamples, error))
                warn (safe.getComponent(), tr ("Save kit"), error);
        });
}
} // namespace PadKitUi
