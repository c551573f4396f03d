#pragma once

// Test kit of the face layout editors: JSON written inline as layouts and
// layers, a temporary layout folder named by ZANTUMIX_LAYOUT_DIR for a test's
// life, a logger that records the lines the loader writes, and pixel probes
// of a skin painted into an image. Message thread.

#include "tests/ui/editors/EditorTestKit.h"
#include "ui/editors/FaceLayout.h"
#include "ui/editors/FaceSkins.h"
#include "ui/editors/LayoutEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace facetest
{
inline juce::var json (const juce::String& text)
{
    juce::var v;
    const auto result = juce::JSON::parse (text, v);
    EXPECT_TRUE (result.wasOk()) << text << ": " << result.getErrorMessage();
    return v;
}

/** A layout document with the window and optional further top-level keys. */
inline juce::String layout (const juce::String& window = "{}", const juce::String& more = {})
{
    return "{\"format\":\"zantumixui\",\"version\":1,\"window\":" + window + (more.isEmpty() ? juce::String() : "," + more) + "}";
}

/** ZANTUMIX_LAYOUT_DIR names a fresh folder for the object's life. */
struct LayoutFolder
{
    LayoutFolder()
    {
        folder = juce::File::createTempFile ("face-layouts");
        folder.createDirectory();
        if (const char* old = std::getenv ("ZANTUMIX_LAYOUT_DIR"))
            previous = old;
        ::setenv ("ZANTUMIX_LAYOUT_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~LayoutFolder()
    {
        if (previous.isNotEmpty())
            ::setenv ("ZANTUMIX_LAYOUT_DIR", previous.toRawUTF8(), 1);
        else
            ::unsetenv ("ZANTUMIX_LAYOUT_DIR");
        folder.deleteRecursively();
    }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name + ".zantumixui"); }
    void write (const juce::String& name, const juce::String& text) const { ASSERT_TRUE (file (name).replaceWithText (text)); }

    juce::File folder;
    juce::String previous;
};

/** Records every line written to the log while installed. */
struct RecordingLogger : juce::Logger
{
    RecordingLogger() { juce::Logger::setCurrentLogger (this); }
    ~RecordingLogger() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

/** A skin of the given layers painted into a w x h image (optionally at an offset in a larger one). */
inline juce::Image paintedSkin (const juce::String& layers, int w, int h, SkinState state = {}, const juce::String& label = {}, float angle = 0.0f)
{
    juce::Image image (juce::Image::ARGB, std::max (1, w), std::max (1, h), true);
    juce::Graphics g (image);
    paintSkin (g, json ("{\"layers\":" + layers + "}"), state, label, { 0.0f, 0.0f, (float) w, (float) h }, angle);
    return image;
}

inline juce::Colour at (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }
inline int alphaAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }

/** The bounding columns of the pixels with alpha above half in row y (-1, -1 when none). */
inline std::pair<int, int> coveredColumns (const juce::Image& image, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        if (alphaAt (image, x, y) > 128)
        {
            if (first < 0)
                first = x;
            last = x;
        }
    return { first, last };
}
} // namespace facetest
