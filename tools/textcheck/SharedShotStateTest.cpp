// A run over many shots in one process starts each from the state the process had before the
// first, so that a shot draws the same pixels in a full run as drawn alone (uishot NAME).

#include "tools/uishot/UiShotRegistry.h"

#include "ui/look/ZantuMixLookAndFeel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
juce::Image draw (const char* name)
{
    const auto* shot = uishot::findShot (name);
    EXPECT_NE (shot, nullptr) << name;
    return shot != nullptr ? uishot::renderShot (*shot, shot->defaultSize, false) : juce::Image();
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}
} // namespace

TEST (SharedShotState, aShotDrawnAfterOneThatChangedTheStripsViewDrawsAsItDoesAlone)
{
    ZantuMixLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const auto shared = uishot::SharedState::capture();
    const auto alone = draw ("strip.master");

    // The knobs shot turns the faders into knobs for every strip and leaves them so.
    draw ("strip.knobs");
    const auto carried = draw ("strip.master");
    EXPECT_GT (differingPixels (alone, carried), 0);

    draw ("strip.knobs");
    shared.restore();
    EXPECT_EQ (differingPixels (alone, draw ("strip.master")), 0);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (SharedShotState, aShotsHomeIsNewAndTheUsersAlone)
{
    const auto first = uishot::makeShotHome ("uishot-test"), second = uishot::makeShotHome ("uishot-test");
    ASSERT_TRUE (first.isDirectory() && second.isDirectory());
    EXPECT_NE (first, second);
    struct stat info
    {
    };
    ASSERT_EQ (stat (first.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    first.deleteRecursively();
    second.deleteRecursively();
}
