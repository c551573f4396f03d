#include "tests/support/MessagePump.h"
#include "tests/ui/strip/StripFixture.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
struct EditorsTest : StripFixture
{
    void SetUp() override
    {
        StripFixture::SetUp();
        placeRowOfThree (parent, row, RowPlacement::onDesktop);
    }

    void TearDown() override
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        testkit::pumpFor (30);
        StripFixture::TearDown();
    }

    /** Types into the open name editor and presses a key; the editor reports keys on a later turn. */
    void typeName (ChannelStrip& s, const juce::String& text, int keyCode)
    {
        ASSERT_NE (s.nameEditor, nullptr);
        s.nameEditor->setText (text, juce::dontSendNotification);
        s.nameEditor->keyPressed (juce::KeyPress (keyCode));
        testkit::pumpUntil ([&]
                            { return s.nameEditor == nullptr; });
        EXPECT_EQ (s.nameEditor, nullptr);
    }

    static juce::ColourSelector* selectorOf (ChannelStrip& s)
    {
        auto* box = s.colourCallOut.box.getComponent();
        if (box == nullptr)
            return nullptr;
        for (auto* child : box->getChildren())
            if (auto* selector = dynamic_cast<juce::ColourSelector*> (child))
                return selector;
        return nullptr;
    }

    juce::Component parent;
    std::array<ChannelStrip*, 3> row {};
};
} // namespace

TEST_F (EditorsTest, theNameEditorOpensOnceAndKeepsTheNameUnlessANewOneIsConfirmed)
{
    auto& s = *row[0];
    s.name = "Vocal";
    s.showNameEditor();
    ASSERT_NE (s.nameEditor, nullptr);
    auto* first = s.nameEditor.get();
    EXPECT_EQ (first->getText(), "Vocal");
    EXPECT_EQ (first->getBounds(), s.nameArea.reduced (2));
    EXPECT_EQ (first->getTitle(), "Rename Vocal");
    EXPECT_FALSE (s.nameProxy->isVisible());
    s.showNameEditor(); // no second editor
    EXPECT_EQ (s.nameEditor.get(), first);

    struct Case
    {
        const char* typed;
        int keyCode;
        const char* name;
    };
    for (const auto& c : { Case { "Lead", juce::KeyPress::escapeKey, "Vocal" }, Case { "   ", juce::KeyPress::returnKey, "Vocal" },
                           Case { "  Lead Vox ", juce::KeyPress::returnKey, "Lead Vox" } })
    {
        if (s.nameEditor == nullptr)
            s.showNameEditor();
        typeName (s, c.typed, c.keyCode);
        EXPECT_EQ (s.name, c.name) << '"' << c.typed << '"';
        EXPECT_TRUE (s.nameProxy->isVisible());
    }
}

TEST_F (EditorsTest, theColourCallOutPointsAtTheStripBottomAndAppliesToTheSelection)
{
    auto& s = *row[0];
    s.setSize (100, 20);
    EXPECT_EQ (s.colourCallOutArea(), s.getScreenBounds());
    s.setSize (100, 800);
    EXPECT_EQ (s.colourCallOutArea(), s.getScreenBounds().withTop (s.getScreenBounds().getBottom() - 24));

    for (auto* strip : { row[0], row[1] })
        strip->setSelected (true);
    s.showColourPicker();
    auto* selector = selectorOf (s);
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getName(), "Channel Colour");
    EXPECT_EQ (selector->getCurrentColour().getARGB(), s.colour);
    selector->setCurrentColour (juce::Colour (0xff3080c0), juce::dontSendNotification);
    selector->sendSynchronousChangeMessage();
    EXPECT_EQ (row[0]->colour, 0xff3080c0u);
    EXPECT_EQ (row[1]->colour, 0xff3080c0u);
    EXPECT_NE (row[2]->colour, 0xff3080c0u);

    // An unselected strip while others are selected: only itself.
    row[2]->showColourPicker();
    auto* other = selectorOf (*row[2]);
    ASSERT_NE (other, nullptr);
    other->setCurrentColour (juce::Colour (0xff20a040), juce::dontSendNotification);
    other->sendSynchronousChangeMessage();
    EXPECT_EQ (row[2]->colour, 0xff20a040u);
    EXPECT_EQ (row[0]->colour, 0xff3080c0u);
}

TEST_F (EditorsTest, aStripDeletedWithItsCallOutOpenIsNeverWritten)
{
    auto* s = row[2];
    s->showColourPicker();
    juce::Component::SafePointer<juce::ColourSelector> selector (selectorOf (*s));
    juce::Component::SafePointer<juce::CallOutBox> box (s->colourCallOut.box.getComponent());
    ASSERT_NE (selector.getComponent(), nullptr);

    strips.pop_back(); // scene recall, undo or the web remote removes the strip
    row[2] = nullptr;

    // The box is still there until its dismissal runs; a change now touches no freed strip.
    ASSERT_NE (selector.getComponent(), nullptr);
    selector->setCurrentColour (juce::Colours::red, juce::dontSendNotification);
    selector->sendSynchronousChangeMessage();
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return box.getComponent() == nullptr; }));
}
