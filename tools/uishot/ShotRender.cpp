// Draws a shot into a picture (uishot, trdump --missing).

#include "tools/uishot/UiShotRegistry.h"

#include "plugins/OutOfProcessScanner.h"
#include "plugins/PluginHost.h"
#include "ui/controls/ListRebuildQueue.h"
#include "ui/look/LookVariables.h"

void prepareX11ForShots();

namespace uishot
{
juce::Image renderShot (const Shot& shot, juce::Point<int> size, bool growToFit, float scale)
{
    return renderShot (shot, size, growToFit, scale, {});
}

juce::Image renderShot (const Shot& shot, juce::Point<int> size, bool growToFit, float scale, const ContextMaker& makeContext,
                        const PaintedComponent& afterPainting)
{
    auto component = shot.make();
    if (component == nullptr)
        throw ShotFailure ("it made no component to draw");
    if (shot.placement == Placement::fill)
        component->setSize (size.x, size.y);

    // Let asynchronous set-up (layout updates, posted calls) run before drawing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    // The strips' choice lists are rebuilt a few at a time by a timer; a busy machine would draw
    // some still waiting (an output "(n/a)", a bus by its number), so the rest are rebuilt now.
    if (auto* queue = ListRebuildQueue::getInstanceWithoutCreating())
        for (int tick = 0; tick < 1000 && queue->queuedCount() > 0; ++tick)
            queue->timerCallback();

    // Without a size asked for, a window shot larger than the picture grows the picture (20 px
    // margins), so it is never cut.
    if (growToFit && shot.placement == Placement::window)
        size = { std::max (size.x, std::min (component->getWidth() + 40, 8192)),
                 std::max (size.y, std::min (component->getHeight() + 40, 8192)) };

    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) size.x * scale), juce::roundToInt ((float) size.y * scale), true);
    auto context = makeContext ? makeContext (image) : std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (image);
    juce::Graphics g (*context);
    g.fillAll (juce::Colour (bodyBg));
    auto toPicture = juce::AffineTransform::scale (scale);
    if (makeContext && shot.placement == Placement::window)
    {
        const auto bounds = component->getLocalBounds();
        const juce::Point<int> origin { juce::roundToInt ((float) ((size.x - bounds.getWidth()) / 2) * scale),
                                        juce::roundToInt ((float) ((size.y - bounds.getHeight()) / 2) * scale) };
        g.setOrigin (origin);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (bounds);
        component->paintEntireComponent (g, true);
        toPicture = toPicture.translated (origin.toFloat());
    }
    else if (shot.placement == Placement::fill)
    {
        g.addTransform (juce::AffineTransform::scale (scale));
        component->paintEntireComponent (g, true);
    }
    else
    {
        const auto bounds = component->getLocalBounds();
        const auto x = (size.x - bounds.getWidth()) / 2;
        const auto y = (size.y - bounds.getHeight()) / 2;
        g.drawImageAt (component->createComponentSnapshot (bounds, true, scale), juce::roundToInt ((float) x * scale),
                       juce::roundToInt ((float) y * scale));
        toPicture = toPicture.translated (juce::Point<int> (x, y).toFloat() * scale);
    }
    if (afterPainting)
        afterPainting (*component, toPicture);
    return image;
}

bool serveScansIfAsked (const juce::String& commandLine, const char* stateFolderName)
{
    if (! PluginScanning::isScannerCommandLine (commandLine))
        return false;
    prepareX11ForShots();
    juce::ScopedJuceInitialiser_GUI juce;
    const auto addFormats = [stateFolderName] (juce::AudioPluginFormatManager& formats)
    { PluginHost::addStandardFormats (formats, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (stateFolderName)); };
    if (PluginScanning::startScannerChildIfAsked (commandLine, addFormats))
        juce::MessageManager::getInstance()->runDispatchLoop();
    return true;
}
} // namespace uishot
