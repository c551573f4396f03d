// The strip menu as it opens in the main window: a stack head of two Audio
// channels is selected and its menu stands at the strip's bottom band, with
// the stack, folder and VCA commands below the channel commands.

#include "tools/uishot/MainWindowShot.h"
#include "tools/uishot/ShotWindows.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/strip/StripInternals.h"

namespace
{
using uishot::Placement;

constexpr int shotWidth = 1000, shotHeight = 700;

std::unique_ptr<juce::Component> stripMenuShot()
{
    uishot::MainWindowShot window (false);
    window.setSize (shotWidth, shotHeight);
    auto& main = *window.main;
    StripSelection::clearSelection (main.mixer.channels);
    main.mixer.strips[0]->setSelected (true);
    main.mixer.strips[1]->setSelected (true);
    StripInternals::of (*main.mixer.strips[0]).hooks.onSumSelected();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // The stack is the shot's set-up, not a step to undo: whether the document's change check
    // has found it by the time the picture is taken depends on the machine's load, so the
    // history starts again from it and the Undo key shows nothing to undo.
    main.document->resetUndoHistory();
    main.widgets.undoButton.setEnabled (false);
    ChannelStrip* head = nullptr;
    for (auto* s : main.mixer.strips)
        if (s->channel().links().stackHead)
            head = s;
    if (head == nullptr)
        return {};

    const auto band = StripInternals::of (*head).identity.colourCallOutArea();
    const auto shown = uishot::pictureOfNewWindowShownBy ([head, band]
                                                          { StripInternals::of (*head).stripMenu.showStripMenu (band); });
    const auto& menuImage = shown.image;
    auto menuAt = shown.screenPosition;
    uishot::closeMenus();

    const auto windowImage = uishot::snapshotOf (window);
    // The window is not on the screen, so its top left stands for the screen's origin; a menu
    // the screen's edge pushed aside is drawn where it opened.
    menuAt.x = std::clamp (menuAt.x, 0, std::max (0, shotWidth - uishot::sizeOf (menuImage).x));
    menuAt.y = std::clamp (menuAt.y, 0, std::max (0, shotHeight - uishot::sizeOf (menuImage).y));
    auto picture = std::make_unique<uishot::Painted> ([windowImage, menuImage, menuAt] (juce::Graphics& g, uishot::Painted&)
                                                      {
                                                          uishot::drawSnapshot (g, windowImage);
                                                          uishot::drawSnapshot (g, menuImage, menuAt); });
    picture->setSize (shotWidth, shotHeight);
    return picture;
}

const uishot::Registration stripMenu ({ "strip-menu", { shotWidth, shotHeight }, Placement::fill, stripMenuShot });
} // namespace
