#pragma once

// The pads' views under a display: a temporary home, a parent window on the
// desktop, sound files, and the modal boxes the views open.

#include "engine/media/SamplePads.h"
#include "tests/pads/PadTestFiles.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <optional>

struct PadUiFixture : ::testing::Test
{
    testkit::TempDataFolder home;
    SamplePads pads;
    std::unique_ptr<juce::Component> parent = std::make_unique<juce::Component>();

    PadUiFixture()
    {
        parent->setBounds (100, 100, 400, 300);
        parent->addToDesktop (0);
        parent->setVisible (true);
    }

    ~PadUiFixture() override
    {
        closeBoxes();
        parent.reset();
    }

    juce::File tone (const juce::String& path, float value = 0.5f)
    {
        return padtest::toneFile (home.root().getChildFile (path), value);
    }

    /** The modal alert window on top, once it is there. */
    static juce::AlertWindow* modalBox()
    {
        testkit::pumpUntil ([]
                            { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr; },
                            2000);
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    /** The message a box shows (its accessible description is the title, ". " and the message). */
    static juce::String messageOf (const juce::AlertWindow& box)
    {
        return box.getDescription().fromFirstOccurrenceOf (box.getName() + ". ", false, false);
    }

    /** Closes every modal box with the result and lets its callback run. */
    static void answer (juce::AlertWindow& box, int result)
    {
        box.exitModalState (result);
        testkit::pumpPostedCalls();
        testkit::pumpPostedCalls();
    }

    /** A mouse event on c at a point, pressed down at downAt (the same point when not given). */
    static juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = { juce::ModifierKeys::leftButtonModifier },
                                     std::optional<juce::Point<float>> downAt = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                                 downAt.value_or (at), now, 1, false);
    }

    /** A sample of frames frames at 48 kHz, every frame value, published into the pad. */
    const PadSample* giveSample (int pad, int frames = 48000, float value = 0.5f, const juce::String& name = "Kick")
    {
        auto sample = std::make_shared<PadSample>();
        sample->left.assign ((size_t) frames, value);
        sample->right = sample->left;
        sample->length = frames;
        sample->sampleRate = 48000.0;
        pads.setSlotSample (pad, sample);
        pads.pads[(size_t) pad].name = name;
        return sample.get();
    }

    /** The component painted alone into an image of its size. */
    static juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, std::max (c.getWidth(), 1), std::max (c.getHeight(), 1), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    static float brightness (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getPerceivedBrightness(); }

    static void closeBoxes()
    {
        for (int guard = 0; guard < 10; ++guard)
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            if (modal == nullptr)
                break;
            modal->exitModalState (0);
            testkit::pumpPostedCalls();
        }
    }
};
