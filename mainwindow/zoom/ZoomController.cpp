// The UI zoom with the window kept on its display, its button's label and
// menu, and the window fitted to the strips.

#include "mainwindow/zoom/ZoomController.h"

#include "mainwindow/mixer/MixerController.h"
#include "platform/A11y.h"
#include "ui/look/DisplayRates.h"
#include "ui/look/WindowZoom.h"
#include "ui/look/ZantuMixLookAndFeel.h"
#include "ui/look/text/Translation.h"
#include "ui/strip/ChannelStrip.h"
#include "ui/strip/StripGlobals.h"

namespace
{
constexpr int menuItemHeight = 30;
// Percentages that double as menu item ids, so none may be 0, the result of a dismissed menu.
constexpr int uiZoomSizes[] = { 80, 90, 100, 110, 125, 150 };

juce::PopupMenu::Options menuOptions (juce::Component& target)
{
    ZantuMixLookAndFeel::beginBigMenuOnDefault();
    return juce::PopupMenu::Options().withTargetComponent (&target).withStandardItemHeight (menuItemHeight);
}

int focusWidthOf (const ChannelStrip& s) { return s.place.focusWidth; }
} // namespace

ZoomController::ZoomController (juce::Component& contentToSize, std::unique_ptr<juce::PropertiesFile>& settingsFile, juce::TextButton& zoomButton, MixerController& mixerToFit,
                                CommandTable& commands)
    : content (contentToSize), appProperties (settingsFile), uiZoomButton (zoomButton), mixer (mixerToFit), commandEntries (commands)
{
    // The commands capture this, so their entries are a member and go with the controller. All
    // three announce the new zoom.
    commandEntries.add ("view.uiZoomIn", [this]
                        { stepUiZoom (1); })
        .add ("view.uiZoomOut", [this]
              { stepUiZoom (-1); })
        .add ("view.uiZoomReset", [this]
              { setUiZoom (100, true); });
}

std::vector<FrameZoom::Display> ZoomController::systemDisplays()
{
    std::vector<FrameZoom::Display> list;
    // The order is the whole area, the area free of taskbars, then the main display flag;
    // fitWindowToScreen relies on the last two.
    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        list.push_back ({ d.totalArea, d.userArea, d.isMain });
    return list;
}

//==================================================================================================
void ZoomController::setUiZoom (int percent, bool announce)
{
    // Limited first, so the label, the scale, the stored setting and the announcement all carry
    // the same value in range.
    uiZoomPercent = juce::jlimit (FrameZoom::minUiZoom, FrameZoom::maxUiZoom, percent);
    uiZoomLabel();
    // The other windows (the pads, open effects) keep their size in the interface's units, so
    // they grow and shrink with the zoom as the strips do.
    WindowZoom::setUiScale ((float) uiZoomPercent / 100.0f, content.findParentComponentOfClass<juce::DocumentWindow>());
    // The new scale rebuilt the display list, and with it the missing refresh rates.
    DisplayRates::fillMissingOnDesktop();
    if (auto* s = settings())
    {
        s->setValue ("uiZoom", uiZoomPercent);
        s->saveIfNeeded();
    }
    // Comes after the scale change, so the window is measured against the displays as they are
    // under the new zoom.
    if (auto* window = content.findParentComponentOfClass<juce::DocumentWindow>())
    {
        // A top-level window's bounds are its place on the desktop.
        const auto bounds = window->getBounds();
        if (const auto placed = FrameZoom::keepOnDisplay (bounds, displaySource()); placed != bounds)
            window->setBounds (placed);
        // The step above looked at the window's own bounds; this one adds the window manager's
        // frame, which could still stick out.
        keepWindowInWorkArea();
    }
    if (announce)
        A11y::announce (tr ("UI Zoom") + " " + juce::String (uiZoomPercent) + " %");
}

void ZoomController::stepUiZoom (int dir)
{
    setUiZoom (FrameZoom::uiZoomStepFrom (uiZoomPercent, dir), true);
}

void ZoomController::uiZoomLabel()
{
    const auto text = "UI " + juce::String (uiZoomPercent) + "%";
    // Set before the early return, so the description is right even when the text has not changed.
    // At 110 the text is "UI 110%" and the description "110 %".
    uiZoomButton.setDescription (juce::String (uiZoomPercent) + " %");
    if (uiZoomButton.getButtonText() == text)
        return;
    uiZoomButton.setButtonText (text);
    uiZoomButton.repaint();
}

void ZoomController::fitWindowToScreen()
{
    auto* window = content.findParentComponentOfClass<juce::DocumentWindow>();
    if (window == nullptr)
        return;
    const auto displays = displaySource();
    const auto main = std::find_if (displays.begin(), displays.end(), [] (const FrameZoom::Display& d)
                                    { return d.isMain; });
    // With no main display listed the window stays as it is.
    if (main == displays.end())
        return;
    int total = 0;
    // A strip with its own focus width counts with that, the others with the common one: were
    // stripWidth 90, focus widths of 0, 0 and 200 would total 380.
    for (auto* s : mixer.strips)
        total += focusWidthOf (*s) > 0 ? focusWidthOf (*s) : stripWidth;
    window->setBounds (FrameZoom::fitToStrips (total, main->user));
    keepWindowInWorkArea();
    // The frame may not be there yet after the new bounds, so the check runs now and again once
    // the window is framed.
    keepWindowInWorkAreaWhenFramed();
}

void ZoomController::keepWindowInWorkArea()
{
    auto* window = content.findParentComponentOfClass<juce::DocumentWindow>();
    if (window == nullptr || ! window->isOnDesktop())
        return;
    const auto borders = WindowFrame::bordersOf (*window);
    // The frame is added before the test and taken off afterwards, since setBounds takes bounds
    // without it. With a 30-unit title bar, a window at y 0 has its outer top at -30; moving that
    // to 0 puts the window at y 30.
    const auto outer = borders.addedTo (window->getBounds());
    const auto kept = FrameZoom::keepOnDisplay (outer, displaySource());
    // Bounds are set only when something moved, so a window already inside gets no needless
    // resize.
    if (kept != outer)
        window->setBounds (borders.subtractedFrom (kept));
}

void ZoomController::keepWindowInWorkAreaWhenFramed()
{
    // Hands over a lookup instead of a pointer, so a content component no longer in a window
    // yields null.
    frameWatch.start ([this]() -> const juce::Component*
                      { return content.findParentComponentOfClass<juce::DocumentWindow>(); },
                      [this]
                      { keepWindowInWorkArea(); });
}

//==================================================================================================
juce::PopupMenu ZoomController::buildUiZoomMenu() const
{
    juce::PopupMenu menu;
    // The id is the percentage itself, so the answer needs no table. A zoom between the listed
    // sizes, such as 105, leaves no item ticked.
    for (int size : uiZoomSizes)
        menu.addItem (size, juce::String (size) + " %", true, size == uiZoomPercent);
    return menu;
}

void ZoomController::showUiZoomMenu()
{
    // The controller lives as long as the content, so the content's pointer says both are there.
    buildUiZoomMenu().showMenuAsync (menuOptions (uiZoomButton), [safe = juce::Component::SafePointer<juce::Component> (&content), this] (int result)
                                     {
                                         // A dismissed menu gives 0, which setUiZoom would
                                         // otherwise raise to the smallest zoom and store.
                                         if (safe != nullptr && result > 0)
                                             setUiZoom (result, true); });
}
