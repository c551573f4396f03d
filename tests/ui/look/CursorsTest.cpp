// The drawn drag cursors: their shapes, and one cursor of each kind shared by every component.

#include "ui/look/Cursors.h"

#include <gtest/gtest.h>

namespace
{
struct Probe
{
    int x, y;
    enum Kind
    {
        clear,
        light,
        dark
    } kind;
};

void expectPixels (const juce::Image& image, std::initializer_list<Probe> probes, const char* name)
{
    ASSERT_EQ (image.getWidth(), 24) << name;
    ASSERT_EQ (image.getHeight(), 24) << name;
    for (const auto& p : probes)
    {
        const auto c = image.getPixelAt (p.x, p.y);
        SCOPED_TRACE (juce::String (name) + " at " + juce::String (p.x) + "," + juce::String (p.y) + ": " + c.toDisplayString (true));
        switch (p.kind)
        {
            case Probe::clear:
                EXPECT_EQ (c.getAlpha(), 0);
                break;
            case Probe::light:
                EXPECT_GT (c.getAlpha(), 200);
                EXPECT_GT (c.getBrightness(), 0.8f);
                break;
            case Probe::dark:
                EXPECT_GT (c.getAlpha(), 150);
                EXPECT_LT (c.getBrightness(), 0.3f);
                break;
        }
    }
}
} // namespace

TEST (Cursors, theHandAndTheCopyingArrowAreWhiteShapesWithADarkOutline)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The palm and a middle finger are filled, the hand's left side and the palm's bottom edge
    // are outlined, the corners are see-through.
    expectPixels (ZantuLook::draggingHandImage(),
                  { { 12, 16, Probe::light }, { 11, 6, Probe::light }, { 5, 16, Probe::dark }, { 12, 21, Probe::dark }, { 0, 0, Probe::clear }, { 23, 0, Probe::clear }, { 0, 23, Probe::clear } },
                  "hand");
    // The arrow's body, its left edge, the plus in its dark box, and clear space beside them.
    expectPixels (ZantuLook::copyingImage(),
                  { { 4, 9, Probe::light }, { 1, 8, Probe::dark }, { 18, 18, Probe::light }, { 14, 20, Probe::dark }, { 22, 2, Probe::clear }, { 2, 22, Probe::clear } },
                  "copy");
}

TEST (Cursors, everyCallGivesTheSameCursorAndNeitherIsAFrameworkStandardOne)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Components compare their cursor with these, so each call must give the same one.
    EXPECT_EQ (ZantuLook::draggingHandCursor(), ZantuLook::draggingHandCursor());
    EXPECT_EQ (ZantuLook::copyingCursor(), ZantuLook::dragCursor (true));
    EXPECT_EQ (ZantuLook::draggingHandCursor(), ZantuLook::dragCursor (false));
    EXPECT_NE (ZantuLook::draggingHandCursor(), ZantuLook::copyingCursor());
    // The framework's own hand and copy cursors are decoded from GIF data on Linux.
    EXPECT_FALSE (ZantuLook::draggingHandCursor() == juce::MouseCursor::DraggingHandCursor);
    EXPECT_FALSE (ZantuLook::copyingCursor() == juce::MouseCursor::CopyingCursor);
    juce::Component c;
    c.setMouseCursor (ZantuLook::draggingHandCursor());
    EXPECT_EQ (c.getMouseCursor(), ZantuLook::draggingHandCursor());
}
