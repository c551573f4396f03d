#pragma once

// Puts every program-wide value of the look back after a test: the look
// variables, the menu style and backdrop hook, and the default look and feel.

#include "ui/look/LookVariables.h"
#include "ui/look/ZantuMixLookAndFeel.h"

#include <gtest/gtest.h>

struct LookFixture : ::testing::Test
{
    void SetUp() override
    {
        themeDefaults.restore();
        menuStyle = 2;
        menuBackdropHook = nullptr;
    }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        themeDefaults.restore();
        menuStyle = 2;
        menuBackdropHook = nullptr;
    }

    /** Renders a component into an image of its size. */
    static juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, std::max (c.getWidth(), 1), std::max (c.getHeight(), 1), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    /** Renders a painting function into an image. */
    template <typename Fn>
    static juce::Image paint (int w, int h, Fn&& fn, juce::Colour background = juce::Colours::transparentBlack)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (background);
        fn (g);
        return image;
    }

    /** The weakest contrast a text's colour has on what lies under it: the text's colour taken
        from its strongest pixel against the picture drawn without the text, judged against every
        pixel the text changed. */
    static double weakestUnderText (const juce::Image& withText, const juce::Image& without)
    {
        juce::Colour ink;
        double strongest = 1.0;
        for (int y = 0; y < withText.getHeight(); ++y)
            for (int x = 0; x < withText.getWidth(); ++x)
                if (const auto c = colourContrast (withText.getPixelAt (x, y), without.getPixelAt (x, y)); c > strongest)
                {
                    strongest = c;
                    ink = withText.getPixelAt (x, y);
                }
        double weakest = 21.0;
        for (int y = 0; y < withText.getHeight(); ++y)
            for (int x = 0; x < withText.getWidth(); ++x)
                if (withText.getPixelAt (x, y) != without.getPixelAt (x, y))
                    weakest = std::min (weakest, colourContrast (ink, without.getPixelAt (x, y)));
        return weakest;
    }

    /** The most any text colour could reach on every pixel a text changed (white's or black's
        weakest contrast there, whichever is higher): a ground shaded across mid grey leaves no
        colour at 4.5:1. */
    static double bestPossibleUnderText (const juce::Image& withText, const juce::Image& without)
    {
        double white = 21.0, black = 21.0;
        for (int y = 0; y < withText.getHeight(); ++y)
            for (int x = 0; x < withText.getWidth(); ++x)
                if (withText.getPixelAt (x, y) != without.getPixelAt (x, y))
                {
                    white = std::min (white, colourContrast (juce::Colours::white, without.getPixelAt (x, y)));
                    black = std::min (black, colourContrast (juce::Colours::black, without.getPixelAt (x, y)));
                }
        return std::max (white, black);
    }

    /** The pixel as ARGB, unpremultiplied. */
    static juce::uint32 argb (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }
};
