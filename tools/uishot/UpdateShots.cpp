// Shots of the software update's boxes as the update flow shows them.

#include "tools/uishot/UiShotRegistry.h"
#include "ui/look/DialogUtil.h"
#include "update/ui/OtaFlow.h"

namespace
{
using uishot::Placement;

// Builds the alert window from the options and hands it to the caller, who owns it; the assertion
// checks for null in debug builds only.
std::unique_ptr<juce::Component> boxShot (const juce::MessageBoxOptions& options)
{
    auto box = DialogUtil::createAlertWindow (options);
    jassert (box != nullptr);
    return box;
}

std::unique_ptr<juce::Component> offerShot()
{
    // Fixed sample values, filled in by hand, keep the picture the same from run to run.
    Ota::Release release;
    release.ok = true;
    release.version = "2.6.0";
    release.size = 50647859;
    release.notes = "Faster meters, a new pad window and many small fixes.";
    return boxShot (OtaFlow::offerBox (release, nullptr));
}

std::unique_ptr<juce::Component> whenShot() { return boxShot (OtaFlow::whenQuestion ("2.6.0", nullptr)); }

std::unique_ptr<juce::Component> refusalShot() { return boxShot (OtaFlow::refusalBox (nullptr)); }

// With window placement the box keeps its own size, so the sizes here set the picture around it,
// not the box.
const uishot::Registration offer ({ "update.offer", { 560, 300 }, Placement::window, offerShot });
const uishot::Registration when ({ "update.when", { 600, 260 }, Placement::window, whenShot });
const uishot::Registration refusal ({ "update.refusal", { 560, 280 }, Placement::window, refusalShot });
} // namespace
