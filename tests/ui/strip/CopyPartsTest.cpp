// The parts chooser of the Copy Channel and save-preset dialogs: texts, the
// All box, the spoken count, the layout, and the copy dialog remembering the
// last choice (an empty one included) without touching the clipboard.

#include "StripFixture.h"

#include "tests/support/MessagePump.h"
#include "tests/support/TempDataFolder.h"
#include "ui/strip/PresetPartsChooser.h"
#include "ui/strip/StripInternals.h"

namespace
{
struct CopyParts : StripFixture
{
    void TearDown() override
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        while (manager->getNumModalComponents() > 0)
        {
            manager->getModalComponent (0)->exitModalState (0);
            testkit::pumpFor (10);
        }
        StripFixture::TearDown();
    }

    static juce::AlertWindow* dialog()
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        return manager->getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (0)) : nullptr;
    }

    static PresetParts::Chooser* chooserIn (juce::Component& c)
    {
        if (auto* chooser = dynamic_cast<PresetParts::Chooser*> (&c))
            return chooser;
        for (auto* child : c.getChildren())
            if (auto* chooser = chooserIn (*child))
                return chooser;
        return nullptr;
    }

    static void click (juce::Button& b)
    {
        b.triggerClick();
        testkit::pumpFor (20);
    }
};
} // namespace

TEST_F (CopyParts, theTwoFormsOfferTheirPartsUnderAnAllBoxLaidOutInColumns)
{
    struct Case
    {
        bool forCopy;
        const char* texts;
        int width, height, columns;
    };
    const Case cases[] = {
        { true, "Name|Mix|I / O|INSERT|SEND|Meter", 300, 2 * 24 + 30, 3 },
        { false, "Fader / pan / mute|Input / Output|INSERT|SEND|Meter", 330, 3 * 24 + 30, 2 },
    };
    for (const auto& c : cases)
    {
        PresetParts::Chooser chooser (c.forCopy, 63);
        juce::StringArray texts;
        for (int i = 0; i < 6; ++i)
            if (chooser.offers (i))
                texts.add (chooser.partToggles[(size_t) i]->getButtonText());
        EXPECT_EQ (texts.joinIntoString ("|"), c.texts);
        EXPECT_EQ (chooser.getWidth(), c.width);
        EXPECT_EQ (chooser.getHeight(), c.height);
        EXPECT_TRUE (chooser.allToggle.getToggleState()); // a fresh program ticks everything
        EXPECT_EQ (chooser.partToggles[1]->getTitle(), "Fader, pan, mute, solo");
        EXPECT_EQ (chooser.allToggle.getDescription(), "Tick or untick every part");

        chooser.resized();
        EXPECT_EQ (chooser.allToggle.getBounds(), juce::Rectangle<int> (0, 0, c.width, 24));
        // The fourth offered box starts the second row.
        int k = 0;
        for (int i = 0; i < 6; ++i)
            if (chooser.offers (i) && k++ == c.columns)
            {
                EXPECT_EQ (chooser.partToggles[(size_t) i]->getBounds(), juce::Rectangle<int> (0, 26 + 24, c.width / c.columns, 24));
            }
        EXPECT_EQ (chooser.partToggles[0]->isVisible(), c.forCopy);
    }

    // Squeezed below a row: the All box takes the height and the parts start under it.
    PresetParts::Chooser flat (true, 63);
    flat.setSize (300, 10);
    EXPECT_EQ (flat.allToggle.getHeight(), 10);
    EXPECT_EQ (flat.partToggles[0]->getY(), 10);
}

TEST_F (CopyParts, aTickFollowsIntoTheAllBoxAndIsCountedAloud)
{
    PresetParts::Chooser copy (true, 63);
    click (*copy.partToggles[3]);
    EXPECT_FALSE (copy.allToggle.getToggleState());
    click (*copy.partToggles[3]);
    EXPECT_TRUE (copy.allToggle.getToggleState());
    EXPECT_EQ (announced(), (std::vector<juce::String> { "5 of 6 selected", "6 of 6 selected" }));

    // In the save form the All box governs the five offered parts; the name stays chosen.
    PresetParts::Chooser save (false, 0);
    EXPECT_FALSE (save.allToggle.getToggleState());
    click (save.allToggle);
    EXPECT_EQ (save.resultMask(), 63u);
    click (save.allToggle);
    EXPECT_EQ (save.resultMask(), 1u);
    EXPECT_EQ (announced().back(), "0 of 5 selected");
}

TEST_F (CopyParts, theCopyDialogRemembersItsChoiceAndAnEmptyOneCopiesNothing)
{
    testkit::TempDataFolder temp;
    auto& s = make();
    s.setChannelName ("Vocals");

    StripSelection::showCopyPartsDialog (s);
    ASSERT_NE (dialog(), nullptr);
    EXPECT_EQ (dialog()->getName(), "Copy Channel");
    auto* chooser = chooserIn (*dialog());
    ASSERT_NE (chooser, nullptr);
    click (*chooser->partToggles[5]); // no meter source
    dialog()->exitModalState (1);
    testkit::pumpFor (20);
    EXPECT_EQ (PresetParts::lastMask, 31u);
    ASSERT_TRUE (ChannelClipboard::clipboardHoldsChannel);
    EXPECT_FALSE (ChannelClipboard::channelClipboard.hasProperty ("meterSrc"));
    const auto copied = juce::JSON::toString (ChannelClipboard::channelClipboard);

    // Everything unticked: remembered, and the clipboard keeps the last copy.
    StripSelection::showCopyPartsDialog (s);
    chooser = chooserIn (*dialog());
    EXPECT_FALSE (chooser->isTicked (5)); // opens with the last choice
    click (chooser->allToggle); // all on
    click (chooser->allToggle); // all off
    dialog()->exitModalState (1);
    testkit::pumpFor (20);
    EXPECT_EQ (PresetParts::lastMask, 0u);
    EXPECT_EQ (juce::JSON::toString (ChannelClipboard::channelClipboard), copied);

    // A save dialog opened now ticks nothing but still chooses the name part it hides, so
    // the next copy dialog ticks "Name".
    StripInternals::of (s).presetDialogs.finishSavePreset ("Lead", PresetParts::Chooser (false, PresetParts::lastMask).resultMask());
    EXPECT_EQ (PresetParts::lastMask, 1u);
    StripSelection::showCopyPartsDialog (s);
    chooser = chooserIn (*dialog());
    EXPECT_TRUE (chooser->isTicked (0));
    EXPECT_FALSE (chooser->isTicked (1));
    dialog()->exitModalState (0); // cancelled: nothing remembered
    testkit::pumpFor (20);
    EXPECT_EQ (PresetParts::lastMask, 1u);
}

TEST_F (CopyParts, returnInTheCopyDialogCopies)
{
    // Cancel, the leftmost button, held the focus and took Return: nothing was copied.
    testkit::TempDataFolder temp;
    auto& s = make();
    ChannelClipboard::clipboardHoldsChannel = false;
    StripSelection::showCopyPartsDialog (s);
    auto* window = dialog();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (testkit::pumpUntil ([window]
                                     { return window->getPeer() != nullptr && window->hasKeyboardFocus (true); }));
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (testkit::pumpUntil ([]
                                     { return ChannelClipboard::clipboardHoldsChannel; }));
    EXPECT_EQ (dialog(), nullptr);
}
