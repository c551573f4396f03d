/*
 * Checks the alert windows that the application's look builds and paints, from the order, keys and
 * marks of the buttons to the legibility of the text in each built-in theme. Some tests build a
 * window directly through the look and inspect its buttons and properties, or paint it into an
 * image and sample pixels. Others go through JUCE's asynchronous message box, which asks the
 * default look for its window, so they install the look as the default first. Those also have to
 * pump messages between showing the box, answering it and reading the result. The language, the
 * theme colours and the default look are shared by the whole process.
 */
#include "tests/support/MessagePump.h"
#include "tests/ui/look/LookFixture.h"
#include "ui/look/Themes.h"
#include "ui/look/text/Translation.h"

namespace
{
struct Alerts : LookFixture
{
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the look lives entirely within
        // the state that the base prepares.
        LookFixture::SetUp();
        lf = std::make_unique<ZantuMixLookAndFeel>();
    }
    void TearDown() override
    {
        lf.reset();
        LookFixture::TearDown();
    }

    std::unique_ptr<juce::AlertWindow> create (const juce::String& title, const juce::String& message, juce::StringArray buttons)
    {
        // Counted before the padding, because the look takes three button texts whatever the
        // number in use. With "OK" and "Cancel" the count stays 2 and the third text is empty.
        const auto count = buttons.size();
        while (buttons.size() < 3)
            buttons.add ({});
        return std::unique_ptr<juce::AlertWindow> (lf->createAlertWindow (title, message, buttons[0], buttons[1], buttons[2], juce::MessageBoxIconType::QuestionIcon, count, nullptr));
    }

    std::unique_ptr<ZantuMixLookAndFeel> lf;
};

// The window's text buttons, left to right.
std::vector<juce::TextButton*> buttonsOf (juce::AlertWindow& alert)
{
    // The pointers belong to the alert and are valid only while it lives. Children that are not
    // text buttons are left out.
    std::vector<juce::TextButton*> out;
    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            out.push_back (b);
    // Sorted by position because children are listed in stacking order, which need not match their
    // order on the screen.
    std::sort (out.begin(), out.end(), [] (auto* a, auto* b)
               { return a->getX() < b->getX(); });
    return out;
}

const juce::KeyPress escape (juce::KeyPress::escapeKey);
const juce::KeyPress enter (juce::KeyPress::returnKey);
juce::KeyPress letter (char c)
{
    // The key code is the character itself, with no modifiers and no text character.
    return juce::KeyPress (c, 0, 0);
}
} // namespace

TEST_F (Alerts, buttonsGetOrderResultsKeysAndMarks)
{
    struct Expect
    {
        const char* text;
        // The number the message box answers with, which the button carries as its command ID.
        int result;
        std::vector<juce::KeyPress> keys;
        // Keys that must not trigger this button, mostly because another button has them or
        // because they would be ambiguous.
        std::vector<juce::KeyPress> notKeys;
        bool isDefault;
        // In these cases a red button is never the default one as well, so a destructive choice
        // gets no default mark even where Return triggers it.
        bool isRed;
    };
    struct Case
    {
        // The last option answers 0 and the ones before it count from 1, so "Yes", "No", "Cancel"
        // give 1, 2 and 0. On the screen the order is reversed, with the last option leftmost.
        juce::StringArray options; // b0, b1, b2 as the message box gives them
        std::vector<Expect> leftToRight;
        bool dangerous;
    };
    // A lone button takes both Escape and Return. "Replace" and "Rename" share a letter, so only
    // the first option gets it. With three buttons Return is no button's shortcut, though "Yes"
    // still bears the default mark. " Reset" shows that a leading space does not hide a
    // destructive word, and that the red mark goes by the text and not by the place: here it is
    // the last option and answers 0.
    const Case cases[] = {
        { { "OK" }, { { "OK", 0, { escape, enter }, {}, true, false } }, false },
        { { "OK", "Cancel" }, { { "Cancel", 0, { escape, letter ('c') }, { enter }, false, false }, { "OK", 1, { enter, letter ('o') }, {}, true, false } }, false },
        { { "Replace", "Rename" }, { { "Rename", 0, { escape }, { letter ('r') }, false, false }, { "Replace", 1, { enter, letter ('r') }, {}, true, false } }, false },
        { { "Yes", "No", "Cancel" }, { { "Cancel", 0, { escape }, { enter }, false, false }, { "No", 2, { letter ('n') }, { enter }, false, false }, { "Yes", 1, { letter ('y') }, { enter }, true, false } }, false },
        { { "Delete channel", "Cancel" }, { { "Cancel", 0, { escape }, {}, false, false }, { "Delete channel", 1, { enter }, {}, false, true } }, true },
        { { "Remove", "Keep" }, { { "Keep", 0, { escape }, {}, false, false }, { "Remove", 1, { enter }, {}, false, true } }, true },
        { { "Cancel", " Reset" }, { { " Reset", 0, { escape }, {}, false, true }, { "Cancel", 1, { enter }, {}, true, false } }, true },
    };
    for (const auto& c : cases)
    {
        auto alert = create ("Title", "Message", c.options);
        const auto buttons = buttonsOf (*alert);
        // Stops the test on a mismatch, since the expectations are indexed by button below.
        ASSERT_EQ (buttons.size(), c.leftToRight.size()) << c.options.joinIntoString ("/");
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            const auto& e = c.leftToRight[i];
            auto* b = buttons[i];
            SCOPED_TRACE (e.text);
            EXPECT_EQ (b->getButtonText(), e.text);
            EXPECT_EQ (b->getCommandID(), e.result);
            for (const auto& k : e.keys)
                EXPECT_TRUE (b->isRegisteredForShortcut (k)) << k.getTextDescription();
            for (const auto& k : e.notKeys)
                EXPECT_FALSE (b->isRegisteredForShortcut (k)) << k.getTextDescription();
            EXPECT_EQ (b->getProperties().contains ("alertDefault"), e.isDefault);
            EXPECT_EQ (b->getProperties().contains ("alertRed"), e.isRed);
            EXPECT_EQ (b->getTooltip(), b->getButtonText());
        }
        EXPECT_EQ ((bool) alert->getProperties()["zantuAlertDanger"], c.dangerous);
        EXPECT_TRUE ((bool) alert->getProperties()["zantuAlertBar"]);
    }

    // No options means a count of 0 with three empty texts, which must not turn into blank
    // buttons.
    auto none = create ("Title", "Message", {});
    EXPECT_TRUE (buttonsOf (*none).empty());
}

TEST_F (Alerts, translatedDestructiveWordsMarkTheButtonRed)
{
    // The language is changed only while the words are looked up and the window is built. It is
    // put back before the first assertion, because a failed one leaves the test at once and would
    // leave the language changed for later tests.
    uiLanguage.store (1);
    const auto word = tr ("Delete");
    // The extra letter makes the label longer than the translated word, so the match has to find
    // the word within the label.
    auto alert = create ("Title", "Message", { word + " x", tr ("Cancel") });
    uiLanguage.store (0);
    ASSERT_NE (word, "Delete") << "the Indonesian table should translate Delete";
    const auto buttons = buttonsOf (*alert);
    ASSERT_EQ (buttons.size(), 2u);
    // The first option stands rightmost of the two, so the destructive button is at index 1.
    EXPECT_TRUE (buttons[1]->getProperties().contains ("alertRed"));
    EXPECT_FALSE (buttons[0]->getProperties().contains ("alertRed"));
}

TEST_F (Alerts, windowIsSizedForItsTextWithRoomForTheBar)
{
    EXPECT_EQ (ZantuLook::alertTextWidth (200), 200);
    EXPECT_EQ (ZantuLook::alertTextWidth (400), 340);

    for (const auto& message : { juce::String(), juce::String ("A longer message that will wrap over a couple of lines in the window, so the text is taller.") })
    {
        auto alert = create ("Remove the channel?", message, { "OK", "Cancel" });
        juce::TextLayout layout;
        // The same text is laid out again at the width the window uses, so its height, rounded up,
        // is the one the window was sized from. A text 40 pixels high gives a window of 30 + 40 +
        // 92 = 162, with the buttons starting at 114 and 48 pixels left from there to the bottom
        // edge.
        layout.createLayout (ZantuLook::alertText (*lf, "Remove the channel?", message, juce::Colours::white), (float) ZantuLook::alertTextWidth (alert->getWidth()));
        const auto th = (int) std::ceil (layout.getHeight());
        EXPECT_EQ (alert->getHeight(), 30 + th + 92);
        for (auto* b : buttonsOf (*alert))
            EXPECT_EQ (b->getY(), th + 74);
        EXPECT_EQ (alert->getTitle(), "Remove the channel?");
        EXPECT_EQ (alert->getDescription(), message);
        // An empty message leaves the title alone, without the two line breaks.
        EXPECT_EQ (ZantuLook::alertText (*lf, "T", message, juce::Colours::white).getText(), message.isEmpty() ? "T" : "T\n\n" + message);
    }
}

TEST_F (Alerts, paintingShowsTheBarOrTheBareIcon)
{
    // A pure green that nothing else in the bar is expected to show, so the pixels of the name can
    // be told by high green and low red.
    textDim = 0xFF00FF00u;
    auto made = create ("Title", "Message", { "OK", "Cancel" });
    const auto barred = paint (made->getWidth(), made->getHeight(), [&] (juce::Graphics& g)
                               {
        // The layout is left empty, so no message text is drawn that could be mistaken for the
        // name.
        juce::TextLayout layout;
        lf->drawAlertBox (g, *made, { 10, 10, made->getWidth() - 20, 40 }, layout); });
    EXPECT_EQ (barred.getPixelAt (made->getWidth() / 2, 27).getARGB(), 0xFF0C0D0Fu); // the bar's bottom line (T = 28)
    int nameInk = 0;
    // Only rows 4 to 23 are searched, which keeps the count above the bar's bottom line at row 27.
    for (int x = 0; x < made->getWidth(); ++x)
        for (int y = 4; y < 24; ++y)
            if (barred.getPixelAt (x, y).getGreen() > 150 && barred.getPixelAt (x, y).getRed() < 120)
                ++nameInk;
    EXPECT_GT (nameInk, 10); // the application's name in textDim

    // A dialog's own alert window: no bar, a round "!" at (20, 18) with a dark glyph.
    juce::AlertWindow bare ("Careful", "Something happened.", juce::MessageBoxIconType::WarningIcon);
    // This window is constructed directly and not through createAlertWindow, so it lacks the
    // "zantuAlertBar" property that the built ones carry.
    bare.setSize (400, 160);
    juce::TextLayout layout;
    const auto image = paint (400, 160, [&] (juce::Graphics& g)
                              { lf->drawAlertBox (g, bare, { 10, 10, 380, 100 }, layout); });
    EXPECT_NE (image.getPixelAt (200, 27).getARGB(), 0xFF0C0D0Fu);
    const auto disc = image.getPixelAt (26, 38); // inside the disc, left of the glyph
    EXPECT_GT (disc.getRed(), 200);
    EXPECT_GT (disc.getGreen(), 140);
    EXPECT_LT (disc.getBlue(), 120);
    int darkGlyph = 0;
    // A box of 12 by 24 pixels inside the disc, around the glyph; more than 10 dark pixels are
    // asked for, so a stray edge pixel is not enough.
    for (int y = 26; y < 50; ++y)
        for (int x = 34; x < 46; ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.2f)
                ++darkGlyph;
    EXPECT_GT (darkGlyph, 10);
    // The disc's top edge is at y = 18: grey panel just above it, yellow just inside.
    const auto above = image.getPixelAt (40, 16);
    const auto inside = image.getPixelAt (40, 20);
    // Grey has nearly equal red and blue, while yellow has far more red than blue, so the
    // difference tells the two apart whatever their brightness.
    EXPECT_LT (std::abs (above.getRed() - above.getBlue()), 20);
    EXPECT_GT (inside.getRed() - inside.getBlue(), 80);

    // With "zantuAlertDanger" the glyph becomes a white cross on red.
    bare.getProperties().set ("zantuAlertDanger", true);
    // The same window painted again with only the property changed, so the new colour can come
    // from nothing else.
    const auto danger = paint (400, 160, [&] (juce::Graphics& g)
                               { lf->drawAlertBox (g, bare, { 10, 10, 380, 100 }, layout); });
    const auto red = danger.getPixelAt (26, 38);
    EXPECT_GT (red.getRed(), 180);
    EXPECT_LT (red.getGreen(), 90);
}

TEST_F (Alerts, returnAnswersWithTheFirstOptionAndEscapeWithCancel)
{
    // Pins the Delete Channel question: the leftmost button (Cancel) held the focus and took
    // Return, so Return cancelled where the window promised the first option.
    juce::LookAndFeel::setDefaultLookAndFeel (lf.get());
    // Return must give 1, the result of the first option "Delete", and Escape 0, that of the last
    // option "Cancel".
    for (const auto& [key, expected] : { std::pair { enter, 1 }, std::pair { escape, 0 } })
    {
        // No button answers -1, so it stands for "not answered yet". The callback writes to this
        // variable by reference, so it has to outlive the box.
        int answer = -1;
        juce::AlertWindow::showAsync (juce::MessageBoxOptions().withTitle ("Delete Channel").withMessage ("Delete channel \"Audio 4\"?").withButton ("Delete").withButton ("Cancel"),
                                      [&answer] (int result)
                                      { answer = result; });
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        ASSERT_NE (alert, nullptr);
        // The key is sent through the window's peer and goes to the focused component, so both
        // must exist first; they appear only once messages have run.
        ASSERT_TRUE (testkit::pumpUntil ([alert]
                                         { return alert->getPeer() != nullptr && alert->hasKeyboardFocus (true); }));
        // The focus has to be on the first option although "Cancel" stands to its left.
        auto* focused = dynamic_cast<juce::TextButton*> (juce::Component::getCurrentlyFocusedComponent());
        ASSERT_NE (focused, nullptr);
        EXPECT_EQ (focused->getButtonText(), "Delete");

        alert->getPeer()->handleKeyPress (key);
        EXPECT_TRUE (testkit::pumpUntil ([&answer]
                                         { return answer != -1; }));
        EXPECT_EQ (answer, expected) << key.getTextDescription();
        // Lets the dismissed window be deleted, so that the next round does not find it as the
        // front modal component.
        testkit::pumpFor (20);
    }
    // The default is cleared before TearDown destroys the look it points to.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST_F (Alerts, aMessageBoxShownByTheFrameworkIsBuiltHereAndAnswersWithItsResult)
{
    juce::LookAndFeel::setDefaultLookAndFeel (lf.get());
    int answer = -1;
    juce::AlertWindow::showAsync (juce::MessageBoxOptions().withTitle ("Remove the channel?").withMessage ("It has effects.").withButton ("OK").withButton ("Cancel"),
                                  [&answer] (int result)
                                  { answer = result; });
    // The box is shown asynchronously, so messages run before the window is looked up.
    testkit::pumpFor (20);

    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE ((bool) alert->getProperties()["zantuAlertBar"]);
    const auto buttons = buttonsOf (*alert);
    ASSERT_EQ (buttons.size(), 2u);
    EXPECT_EQ (buttons[0]->getButtonText(), "Cancel");
    EXPECT_EQ (buttons[1]->getButtonText(), "OK");

    // The click is only posted, and the answer comes later through the callback, hence the wait
    // that follows.
    buttons[1]->triggerClick();
    EXPECT_TRUE (testkit::pumpUntil ([&answer]
                                     { return answer != -1; }));
    EXPECT_EQ (answer, 1);
    testkit::pumpFor (20);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST_F (Alerts, theTextReadsOnTheGlassWhereItSitsInEveryTheme)
{
    // Alerts are drawn on a glass panel; their text in the theme's text colour stood at 3.7:1 on
    // Titanium's mid-grey steel in the framework's own layout (an alert with a list or a chooser
    // in it: the scene import, the web remote), where white reaches 4.0:1.
    juce::LookAndFeel::setDefaultLookAndFeel (lf.get()); // as the program has it
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        // The theme's values have to be applied before installColours, which sets up the look's
        // colours for the theme; the other way round the windows would be checked in the previous
        // theme's colours.
        applyThemeLook (theme.values);
        lf->installColours();
        const auto title = juce::String ("Import Scene"), message = juce::String ("Choose the scenes to import from \"Festival.zantulite\":");

        // Drawn here: the title and message, centred above the buttons.
        auto made = create (title, message, { "OK", "Cancel" });
        // The same window with blanks for its text, so that the two pictures differ only where
        // letters are. It is resized to match because shorter text makes a lower window, and the
        // pictures are compared point by point.
        auto blank = create (" ", " ", { "OK", "Cancel" });
        blank->setSize (made->getWidth(), made->getHeight());
        const auto drawn = [&] (juce::AlertWindow& alert)
        {
            return paint (alert.getWidth(), alert.getHeight(), [&] (juce::Graphics& g)
                          {
                              juce::TextLayout none;
                              lf->drawAlertBox (g, alert, { 10, 10, alert.getWidth() - 20, 40 }, none); });
        };
        EXPECT_GE (weakestUnderText (drawn (*made), drawn (*blank)), 4.5) << theme.name << ", drawn here";

        // The framework's layout, in an alert holding a component of its own.
        juce::AlertWindow holding (title, message, juce::MessageBoxIconType::NoIcon);
        juce::Component extra;
        // The window does not own a custom component. This one is declared after the window and so
        // destroyed before it, which is why it is removed at the end of the round.
        extra.setSize (200, 40);
        holding.addCustomComponent (&extra);
        // Set after the component is added, because adding one makes the window lay itself out
        // again and change its size.
        holding.setSize (400, 200);
        juce::AttributedString text;
        text.append (title + "\n\n" + message, juce::Font (14.0f), holding.findColour (juce::AlertWindow::textColourId));
        juce::TextLayout layout, none;
        // The width equals that of the text area passed to drawAlertBox below, so the lines break
        // as they would on the screen.
        layout.createLayout (text, 360.0f);
        const auto withText = paint (400, 200, [&] (juce::Graphics& g)
                                     { lf->drawAlertBox (g, holding, { 20, 10, 360, 80 }, layout); });
        // The same window with an empty layout gives the background to compare with. The limit is
        // 4.5 unless no colour could reach it: where the best possible is 4.0 the text must reach
        // 3.9, and where it is 7 the limit stays 4.5.
        const auto without = paint (400, 200, [&] (juce::Graphics& g)
                                    { lf->drawAlertBox (g, holding, { 20, 10, 360, 80 }, none); });
        // Titanium's brushed sheen lightens the panel's top so that no colour reaches 4.5:1 on
        // all of this text's band: there it takes the colour that comes nearest.
        EXPECT_GE (weakestUnderText (withText, without), std::min (4.5, bestPossibleUnderText (withText, without) - 0.1))
            << theme.name << ", the framework's layout";
        holding.removeCustomComponent (0);
    }
}
