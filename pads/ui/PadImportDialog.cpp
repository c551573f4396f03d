/*
 * Takes the user from a choice of folders to loaded pads. chooseFolder hands the picked folders to
 * showDialog, which gathers one file list with subfolders and one without, wraps both in a Body
 * and opens a modal window; its Import button runs importFiles. The summary line and the import
 * both get their targets from Body::slots, so they follow the same controls. The SamplePads object
 * is held by reference through all of these asynchronous steps and must outlive them.
 */
#include "pads/ui/PadImportDialog.h"

#include "document/RemoteHelpGate.h"
#include "pads/PadPalette.h"
#include "pads/PadSampleLoading.h"
#include "platform/A11y.h"
#include "platform/PlatformPaths.h"
#include "ui/look/DialogUtil.h"
#include "ui/look/text/Translation.h"

#include <algorithm>

namespace
{
constexpr int radioGroup = 1;
constexpr float summaryFontHeight = 14.0f;

// One folder gives its quoted name; any other number gives a count, so three folders read "3
// folders".
juce::String sourceName (const juce::Array<juce::File>& folders)
{
    return folders.size() == 1 ? "\"" + folders.getFirst().getFileName() + "\"" : juce::String (folders.size()) + tr (" folders");
}

void tell (juce::Component* parent, const juce::String& text)
{
    DialogUtil::showMessageBoxNearMouse (juce::MessageBoxOptions()
                                             .withIconType (juce::MessageBoxIconType::InfoIcon)
                                             .withTitle (tr ("Import folder to pads"))
                                             .withMessage (text)
                                             .withButton (tr ("OK"))
                                             .withAssociatedComponent (parent),
                                         nullptr);
}

void setUpToggle (juce::ToggleButton& toggle, const char* text, const char* tooltip, bool on)
{
    toggle.setButtonText (tr (text));
    toggle.setTooltip (tr (tooltip));
    toggle.setToggleState (on, juce::dontSendNotification);
}
} // namespace

namespace PadImport
{
Body::Body (SamplePads& p, juce::Array<juce::File> top, juce::Array<juce::File> all, int startPad)
    : pads (p), topFiles (std::move (top)), allFiles (std::move (all))
{
    setSize (defaultWidth, defaultHeight);
    startLabel.setText (tr ("Start at:"), juce::dontSendNotification);
    // Item ids are the pad index plus 1, because a ComboBox keeps id 0 for "nothing selected". Pad
    // index 17 becomes "Bank B, pad 2" (17 / 16 = 1, 17 % 16 + 1 = 2) with id 18.
    for (int pad = 0; pad < SamplePads::numPads; ++pad)
        startBox.addItem (tr ("Bank ") + juce::String::charToString ((juce::juce_wchar) ('A' + pad / 16)) + tr (", pad ")
                              + juce::String (pad % 16 + 1),
                          pad + 1);
    startBox.setTitle (tr ("Start at:"));
    startBox.setTooltip (tr ("The pad the first file goes to"));
    // An out-of-range start pad is pulled to the nearest valid one: -1 selects the first pad, with
    // id 1.
    startBox.setSelectedId (std::clamp (startPad, 0, SamplePads::numPads - 1) + 1, juce::dontSendNotification);

    setUpToggle (fillEmptyToggle, "Fill empty pads only", "Pads that already have a sample are skipped", true);
    setUpToggle (replaceToggle, "Replace the pads from the start pad", "The samples on these pads are replaced; colour, MIDI and key stay", false);
    setUpToggle (continueToggle, "Continue into the next banks", "Off: only the bank of the start pad", true);
    setUpToggle (subfoldersToggle, "Include subfolders", "Also the files in the folders inside this folder", true);
    // The shared group makes these two exclusive, which is why options() reads only replaceToggle.
    // Their starting states, one on and one off, already obey that.
    fillEmptyToggle.setRadioGroupId (radioGroup);
    replaceToggle.setRadioGroupId (radioGroup);
    fillEmptyToggle.setClickingTogglesState (true);
    replaceToggle.setClickingTogglesState (true);

    summaryLabel.setFont (juce::Font (summaryFontHeight));
    summaryLabel.setJustificationType (juce::Justification::topLeft);
    // A scale of 1 keeps a long summary from being squeezed sideways to fit.
    summaryLabel.setMinimumHorizontalScale (1.0f);

    // The handlers capture a bare this, which holds because the controls are members of the Body
    // and go away with it.
    startBox.onChange = [this]
    { updateSummary(); };
    for (auto* t : { &fillEmptyToggle, &replaceToggle, &continueToggle, &subfoldersToggle })
        t->onClick = [this]
        { updateSummary(); };

    for (auto* c : std::initializer_list<juce::Component*> { &startLabel, &startBox, &fillEmptyToggle, &replaceToggle,
                                                             &continueToggle, &subfoldersToggle, &summaryLabel })
        addAndMakeVisible (c);
    // Comes last because it reads the start box and the toggles. It also announces the text, so
    // the first summary is spoken as soon as the Body is built.
    updateSummary();
}

Body::~Body() = default;

// Stacks the rows from the top and gives the summary whatever is left. At the default height of
// 222 the rows and gaps take 30 + 6 + 4 * 28 + 8 = 156, leaving 66 for the summary. Each slice is
// capped at the remaining height, so in a short component the lower rows shrink to nothing.
void Body::resized()
{
    auto area = getLocalBounds();
    auto top = area.removeFromTop (std::min (area.getHeight(), rowHeight));
    startLabel.setBounds (top.removeFromLeft (std::min (top.getWidth(), labelWidth)));
    startBox.setBounds (top);
    area.removeFromTop (std::min (area.getHeight(), gap));
    for (auto* t : { &fillEmptyToggle, &replaceToggle, &continueToggle, &subfoldersToggle })
    {
        auto row = area.removeFromTop (std::min (area.getHeight(), toggleHeight));
        t->setBounds (row.getX() + toggleX, row.getY(), std::max (0, row.getWidth() - toggleX), row.getHeight());
    }
    area.removeFromTop (std::min (area.getHeight(), summaryGap));
    summaryLabel.setBounds (area);
}

Options Body::options() const
{
    // Subtracting 1 undoes the item id offset from the constructor, so id 18 gives pad index 17.
    return { startBox.getSelectedId() - 1, replaceToggle.getToggleState(), continueToggle.getToggleState() };
}

const juce::Array<juce::File>& Body::filesInForce() const
{
    return subfoldersToggle.getToggleState() ? allFiles : topFiles;
}

// Worked out afresh on each call from the pads and the controls. Each fileIndex refers to the list
// filesInForce() returns for the same toggle state, so the two must be read together.
std::vector<Slot> Body::slots() const
{
    return targetSlots (pads, options(), filesInForce().size());
}

void Body::updateSummary()
{
    const auto text = summaryText (slots(), filesInForce().size());
    summaryLabel.setText (text, juce::dontSendNotification);
    A11y::announce (text, A11y::defaultPriority);
}

int importFiles (Body& body, juce::Component* parent, const std::function<void (int)>& onDone)
{
    // Files, targets and options are read once, before the first load. Loading fills pads, so
    // asking for the slots again inside the loop could give other targets when only empty pads are
    // to be filled.
    const auto files = body.filesInForce();
    const auto slots = body.slots();
    const auto options = body.options();
    int loaded = 0;
    juce::String firstRefusal;
    for (const auto& s : slots)
    {
        juce::String whyNot;
        // A file that fails does not stop the rest. Only the first refusal's text is kept, so the
        // message at the end stays short however many files fail.
        if (loadPadSample (body.pads, (unsigned) s.pad, files[s.fileIndex], &whyNot))
            ++loaded;
        else if (firstRefusal.isEmpty())
            firstRefusal = padSampleRefusal (files[s.fileIndex], whyNot);
    }
    A11y::announce (juce::String (loaded) + tr (" pads imported."), A11y::defaultPriority);
    // Runs even when no file was loaded, and before the failure message is put up.
    if (onDone)
        onDone (options.startPad);
    // Counts failures among the targets only; files that got no pad are not included. With 10
    // slots and 7 loads the message speaks of 3 files.
    if (loaded < (int) slots.size())
        tell (parent, juce::String ((int) slots.size() - loaded) + tr (" file(s) could not be read.") + "\n" + firstRefusal);
    return loaded;
}

std::unique_ptr<juce::AlertWindow> makeWindow (const juce::Array<juce::File>& folders, Body& body, juce::Component* parent)
{
    // The title's count is of allFiles, so it does not change with the subfolders toggle; the
    // summary line does.
    auto window = std::make_unique<juce::AlertWindow> (tr ("Import folder to pads"),
                                                       sourceName (folders) + ": " + juce::String (body.allFiles.size()) + tr (" audio files"),
                                                       juce::MessageBoxIconType::NoIcon,
                                                       parent != nullptr && parent->isShowing() ? parent : nullptr);
    // The window does not take ownership of a custom component, so body must outlive it.
    window->addCustomComponent (&body);
    window->addButton (tr ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->addButton (tr ("Import"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    return window;
}

void showDialog (SamplePads& pads, const juce::Array<juce::File>& folders, int startPad, juce::Component* parent,
                 std::function<void (int)> onDone)
{
    if (folders.isEmpty())
        return;
    auto all = collectAudioFiles (folders, true);
    // One check is enough: when the search with subfolders finds nothing, the one without has
    // nothing to find either. The reverse can happen, with topFiles empty and allFiles not.
    if (all.isEmpty())
    {
        tell (parent, sourceName (folders) + tr (": no audio files."));
        return;
    }
    // The result callback holds a share of the Body, which keeps it alive while the window shows
    // it and while importFiles reads its controls.
    auto body = std::make_shared<Body> (pads, collectAudioFiles (folders, false), std::move (all), startPad);
    auto* window = makeWindow (folders, *body, parent).release();
    DialogUtil::placeNearMouseSoon (*window);
    // The released window now belongs to the modal state: the last argument deletes it when it is
    // dismissed.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create ([body, onDone, safeParent = juce::Component::SafePointer<juce::Component> (parent)] (int result)
                                                                  {
                                                                      // Files are loaded only for result 1, the Import
                                                                      // button, and only while parent exists, so the
                                                                      // caller has to pass a live component.
                                                                      if (result == 1 && safeParent != nullptr)
                                                                          importFiles (*body, safeParent.getComponent(), onDone); }),
                             true);
}

void chooseFolder (std::unique_ptr<juce::FileChooser>& slot, SamplePads& pads, int startPad, juce::Component* parent,
                   std::function<void (int)> onDone)
{
    // Asked before slot is touched, so a refused call leaves the chooser already held there alone.
    if (OrvixLinkHelp::gate().stopsFileDialog())
        return;
    // launchAsync returns at once, so the chooser has to live on in the caller's slot until the
    // user answers.
    slot = std::make_unique<juce::FileChooser> (tr ("Import a folder to the pads"), platform::PlatformPaths::musicRoot(), juce::String(), true);
    slot->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories
                           | juce::FileBrowserComponent::canSelectMultipleItems,
                       [&pads, startPad, onDone, safeParent = juce::Component::SafePointer<juce::Component> (parent)] (const juce::FileChooser& chooser)
                       {
                           // The result list is empty when the user cancels; then, or when the
                           // parent has gone, nothing further happens.
                           if (safeParent == nullptr || chooser.getResults().isEmpty())
                               return;
                           showDialog (pads, chooser.getResults(), startPad, safeParent.getComponent(), onDone);
                       });
}
} // namespace PadImport
