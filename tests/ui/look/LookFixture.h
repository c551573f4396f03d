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

    /** The pixel as ARGB, unpremultiplied. */
    static juce::uint32 argb (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }
};
