// Draws a shot into a picture (uishot, trdump --missing).

#include "tools/uishot/UiShotRegistry.h"

#include "plugins/OutOfProcessScanner.h"
#include "plugins/PluginHost.h"
#include "ui/look/LookVariables.h"

void prepareX11ForShots();

namespace uishot
{
juce::Image renderShot (const Shot& shot, juce::Point<int> size, bool growToFit)
{
    auto component = shot.make();
    if (shot.placement == Placement::fill)
        component->setSize (size.x, size.y);

    // Let asynchronous set-up (layout updates, posted calls) run before drawing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

    // Without a size asked for, a window shot larger than the picture grows the picture (20 px
    // margins), so it is never cut.
    if (growToFit && shot.placement == Placement::window)
        size = { std::max (size.x, std::min (component->getWidth() + 40, 8192)),
                 std::max (size.y, std::min (component->getHeight() + 40, 8192)) };

    juce::Image image (juce::Image::ARGB, size.x, size.y, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (bodyBg));
    if (shot.placement == Placement::fill)
    {
        component->paintEntireComponent (g, true);
    }
    else
    {
        const auto bounds = component->getLocalBounds();
        const auto x = (size.x - bounds.getWidth()) / 2;
        const auto y = (size.y - bounds.getHeight()) / 2;
        g.drawImageAt (component->createComponentSnapshot (bounds, true, 1.0f), x, y);
    }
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
