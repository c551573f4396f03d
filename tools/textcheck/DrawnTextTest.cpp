#include "tools/textcheck/DrawnText.h"

#include "ui/editors/EffectVisuals.h"
#include "ui/look/ProgressSweepClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{
/** Draws its text into a box wider than itself, as a paint that forgets its own width would. */
struct PastItsEdge : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colours::white);
        g.setFont (14.0f);
        g.drawText ("Past the edge of its box", 0, 0, 300, getHeight(), juce::Justification::centredLeft, false);
    }
};

/** A list scrolled so its second row is half in view, and a component that paints past itself. */
struct Board : juce::Component
{
    Board()
    {
        content.setSize (200, 200);
        row.setText ("Scrolled row", juce::dontSendNotification);
        row.setBounds (0, 35, 200, 30);
        content.addAndMakeVisible (row);
        view.setViewedComponent (&content, false);
        view.setScrollBarsShown (false, false);
        view.setBounds (0, 0, 200, 50);
        addAndMakeVisible (view);
        edge.setBounds (0, 60, 60, 30);
        addAndMakeVisible (edge);
        setSize (200, 100);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    juce::Viewport view;
    juce::Component content;
    juce::Label row;
    PastItsEdge edge;
};

/** The runs of the call that drew that text. */
std::vector<const textcheck::DrawnRun*> runsOf (const std::vector<textcheck::DrawnRun>& runs, const juce::String& callText)
{
    std::vector<const textcheck::DrawnRun*> found;
    for (const auto& run : runs)
        if (run.callText == callText)
            found.push_back (&run);
    return found;
}
} // namespace

// A text only partly in view in a scrolled list is whole in its own component: hidden, which
// the fit check leaves alone; a text drawn past its own component's bounds is cut.
TEST (DrawnText, aRowHalfScrolledOutOfItsListIsHiddenAndATextPaintedPastItsComponentIsCut)
{
    const uishot::Shot shot { "drawn-text-test", { 200, 100 }, uishot::Placement::fill, []
                              { return std::make_unique<Board>(); } };
    const auto runs = textcheck::recordShot (shot, 1.0f);

    const auto row = runsOf (runs, "Scrolled row");
    ASSERT_FALSE (row.empty());
    EXPECT_TRUE (row.front()->hidden);
    EXPECT_EQ (textcheck::fitFindingOf (row), nullptr);

    const auto edge = runsOf (runs, "Past the edge of its box");
    ASSERT_FALSE (edge.empty());
    EXPECT_FALSE (edge.front()->hidden);
    ASSERT_NE (textcheck::fitFindingOf (edge), nullptr);
    EXPECT_STREQ (textcheck::fitFindingOf (edge), "cut");
}

namespace
{
/** An enabled key, a disabled one, and a label inside a disabled panel beside one that is not. */
struct Keys : juce::Component
{
    Keys()
    {
        for (auto* key : { &enabledKey, &disabledKey })
            addAndMakeVisible (key);
        enabledKey.setButtonText ("Enabled key");
        disabledKey.setButtonText ("Disabled key");
        disabledKey.setEnabled (false);
        enabledKey.setBounds (0, 0, 120, 30);
        disabledKey.setBounds (0, 40, 120, 30);
        for (auto* label : { &inDisabled, &inEnabled })
        {
            label->setColour (juce::Label::textColourId, juce::Colours::white);
            label->setBounds (0, 0, 120, 30);
        }
        inDisabled.setText ("Inside a disabled panel", juce::dontSendNotification);
        inEnabled.setText ("Inside an enabled panel", juce::dontSendNotification);
        disabledPanel.addAndMakeVisible (inDisabled);
        enabledPanel.addAndMakeVisible (inEnabled);
        disabledPanel.setEnabled (false);
        disabledPanel.setBounds (130, 0, 120, 30);
        enabledPanel.setBounds (130, 40, 120, 30);
        addAndMakeVisible (disabledPanel);
        addAndMakeVisible (enabledPanel);
        setSize (260, 80);
    }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (14.0f);
        // Drawn by the board itself, enabled, in the gap between its children.
        g.drawText ("Board caption", 0, 72, 120, 8, juce::Justification::centredLeft, false);
    }

    juce::TextButton enabledKey, disabledKey;
    juce::Component disabledPanel, enabledPanel;
    juce::Label inDisabled, inEnabled;
};

/** Texts half faded three ways on black: by the colour's alpha, by the context's opacity, and
    by both (the opacity replaces the colour's alpha, as the renderers do). */
struct Faded : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        g.setFont (14.0f);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawText ("By its alpha", 0, 0, 200, 20, juce::Justification::centredLeft, false);
        g.setColour (juce::Colours::white);
        g.setOpacity (0.5f);
        g.drawText ("By the opacity", 0, 20, 200, 20, juce::Justification::centredLeft, false);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.setOpacity (0.5f);
        g.drawText ("By both", 0, 40, 200, 20, juce::Justification::centredLeft, false);
    }
};

/** "50%" drawn twice in one box, each time clipped to one half (to read on two grounds), beside
    "Half only" drawn once, clipped to its left half. */
struct Halves : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (14.0f);
        for (const auto half : { juce::Rectangle<int> (0, 0, 100, 20), juce::Rectangle<int> (100, 0, 100, 20) })
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (half);
            g.drawText ("50%", 0, 0, 200, 20, juce::Justification::centred, false);
        }
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (0, 20, 100, 20);
        g.drawText ("Half only", 0, 20, 200, 20, juce::Justification::centred, false);
    }
};
} // namespace

// A text drawn in parts, each clipped to its own ground, is shown whole; clipped once, it is cut.
TEST (DrawnText, aTextDrawnInTwoClippedHalvesIsWholeAndOneHalfAloneIsCut)
{
    const uishot::Shot shot { "drawn-text-halves-test", { 200, 40 }, uishot::Placement::fill, []
                              { return std::make_unique<Halves>(); } };
    const auto runs = textcheck::recordShot (shot, 1.0f);
    const auto both = runsOf (runs, "50%");
    ASSERT_FALSE (both.empty());
    EXPECT_EQ (textcheck::fitFindingOf (both), nullptr);
    const auto half = runsOf (runs, "Half only");
    ASSERT_FALSE (half.empty());
    ASSERT_NE (textcheck::fitFindingOf (half), nullptr);
    EXPECT_STREQ (textcheck::fitFindingOf (half), "cut");
}

namespace
{
/** Texts that end in "..." three ways: whole ("Open..." is its own text), cut by the framework's
    drawText, and cut by the look before a key draws it; beside a text cut without one. */
struct Shortened : juce::Component
{
    Shortened()
    {
        key.setLookAndFeel (&look);
        key.setButtonText ("Store the mixer into this scene and keep it");
        key.setBounds (0, 60, 90, 24);
        addAndMakeVisible (key);
        setSize (200, 90);
    }
    ~Shortened() override { key.setLookAndFeel (nullptr); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (14.0f);
        g.drawText ("Open...", 0, 0, 200, 20, juce::Justification::centredLeft, true);
        g.drawText ("Recording needs an input chosen", 0, 20, 80, 20, juce::Justification::centredLeft, true);
        g.drawText ("Cut without a sign of it", 0, 40, 80, 20, juce::Justification::centredLeft, false);
    }

    ZantuMixLookAndFeel look;
    juce::TextButton key;
};
} // namespace

// A text that lost characters is cut whether or not "..." stands in their place, and whether the
// framework or the look put it there. (Every text shortened with "..." once counted as fitting.)
TEST (DrawnText, aTextShortenedWithAnEllipsisDoesNotFitAndOneWholeWithItsOwnDoes)
{
    const uishot::Shot shot { "drawn-text-shortened-test", { 200, 90 }, uishot::Placement::fill, []
                              { return std::make_unique<Shortened>(); } };
    const auto runs = textcheck::recordShot (shot, 1.0f);

    struct Case
    {
        const char* text;
        const char* finding;
    };
    for (const auto& c : { Case { "Open...", nullptr }, Case { "Recording needs an input chosen", "shortened" },
                           Case { "Cut without a sign of it", "cut" } })
    {
        const auto drawn = runsOf (runs, c.text);
        ASSERT_FALSE (drawn.empty()) << c.text;
        const auto* finding = textcheck::fitFindingOf (drawn);
        EXPECT_EQ (juce::String (finding == nullptr ? "fits" : finding), juce::String (c.finding == nullptr ? "fits" : c.finding)) << c.text;
    }

    std::vector<const textcheck::DrawnRun*> key;
    for (const auto& run : runs)
        if (run.shortenedFrom == "Store the mixer into this scene and keep it")
            key.push_back (&run);
    ASSERT_FALSE (key.empty()) << "the key's text was not shortened by the look, or not drawn";
    EXPECT_TRUE (key.front()->callText.endsWith ("...")) << key.front()->callText;
    ASSERT_NE (textcheck::fitFindingOf (key), nullptr);
    EXPECT_STREQ (textcheck::fitFindingOf (key), "shortened");

    // A shorter form the look chose in place of the text, without "...", reads as the text.
    textcheck::DrawnRun shortForm;
    shortForm.callId = 2;
    shortForm.call = textcheck::TextCall::fittedText;
    shortForm.callText = shortForm.text = "Nihil";
    shortForm.shortenedFrom = "Tidak ada";
    EXPECT_EQ (textcheck::fitFindingOf ({ &shortForm }), nullptr);

    // "..." may stand for exactly three characters: the text is no shorter, and still cut.
    textcheck::DrawnRun sameLength;
    sameLength.callId = 1;
    sameLength.call = textcheck::TextCall::text;
    sameLength.callText = "Citra - Podcast - Standar";
    sameLength.text = "Citra - Podcast - Stan...";
    sameLength.ellipsis = true;
    ASSERT_NE (textcheck::fitFindingOf ({ &sameLength }), nullptr);
    EXPECT_STREQ (textcheck::fitFindingOf ({ &sameLength }), "shortened");
}

// A text's colour is taken as the renderer paints it: a translucent colour's alpha counts once.
TEST (DrawnText, aFadedTextIsJudgedInTheColourItIsPainted)
{
    const uishot::Shot shot { "drawn-text-faded-test", { 200, 60 }, uishot::Placement::fill, []
                              { return std::make_unique<Faded>(); } };
    const auto runs = textcheck::recordShot (shot, 1.0f);
    for (const auto* text : { "By its alpha", "By the opacity", "By both" })
    {
        SCOPED_TRACE (text);
        const auto found = runsOf (runs, text);
        ASSERT_FALSE (found.empty());
        for (const auto* run : found)
        {
            ASSERT_TRUE (run->colourKnown);
            EXPECT_NEAR (run->colour.getRed(), 128, 2);
        }
    }
}

// The text of an inactive control is exempt from the contrast rule: a run drawn by a disabled
// component, or by one inside a disabled component, says so; every other run does not.
TEST (DrawnText, aTextDrawnByOrInsideADisabledComponentIsMarkedDisabled)
{
    const uishot::Shot shot { "drawn-text-disabled-test", { 260, 80 }, uishot::Placement::window, []
                              { return std::make_unique<Keys>(); } };
    const auto runs = textcheck::recordShot (shot, 1.0f);

    const struct
    {
        const char* text;
        bool disabled;
    } cases[] = { { "Enabled key", false }, { "Disabled key", true }, { "Inside a disabled panel", true }, { "Inside an enabled panel", false }, { "Board caption", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto found = runsOf (runs, c.text);
        ASSERT_FALSE (found.empty());
        for (const auto* run : found)
            EXPECT_EQ (run->disabled, c.disabled);
    }
}

namespace
{
constexpr juce::uint32 groundArgb = 0xffd9dade, inkArgb = 0xff404247;

/** The same grey text four ways on one light ground: plainly; under a dark veil painted after
    it; inside a child painted at a fifth of its opacity; and inside a child that paints through
    a cached picture of itself. */
struct Veiled : juce::Component
{
    struct Caption : juce::Component
    {
        explicit Caption (juce::String t) : text (std::move (t)) {}
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colour (inkArgb));
            g.setFont (14.0f);
            g.drawText (text, getLocalBounds(), juce::Justification::centredLeft, false);
        }
        juce::String text;
    };

    Veiled()
    {
        faded.setAlpha (0.2f);
        cached.setBufferedToImage (true);
        for (auto* c : { &faded, &cached })
            addAndMakeVisible (c);
        faded.setBounds (0, 40, 200, 20);
        cached.setBounds (0, 60, 200, 20);
        setSize (200, 80);
    }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (groundArgb));
        g.setColour (juce::Colour (inkArgb));
        g.setFont (14.0f);
        g.drawText ("Plain text", 0, 0, 200, 20, juce::Justification::centredLeft, false);
        g.drawText ("Under a veil", 0, 20, 200, 20, juce::Justification::centredLeft, false);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillRect (0, 20, 200, 20);
    }

    Caption faded { "Faded child" }, cached { "Cached child" };
};
} // namespace

// A text's contrast is what the finished picture shows: a veil painted over it and the opacity
// of the component that drew it count; a text drawn into a component's cached picture is
// recorded where that picture lands. (The recorder once read only the colours as drawn, skipped
// texts under an opacity and never saw a cached picture's texts.)
TEST (DrawnText, aTextIsJudgedAsTheFinishedPictureShowsItThroughVeilsOpacitiesAndCaches)
{
    const uishot::Shot shot { "drawn-text-veiled-test", { 200, 80 }, uishot::Placement::fill, []
                              { return std::make_unique<Veiled>(); } };
    textcheck::RecordingStats stats;
    const auto runs = textcheck::recordShot (shot, 1.0f, &stats);
    const auto asDrawn = textcheck::contrastRatio (juce::Colour (inkArgb), juce::Colour (groundArgb));

    const struct
    {
        const char* text;
        double least, most;
    } cases[] = { { "Plain text", asDrawn * 0.97, asDrawn * 1.03 }, { "Under a veil", 1.0, 2.0 }, { "Faded child", 1.0, 1.6 }, { "Cached child", asDrawn * 0.97, asDrawn * 1.03 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto found = runsOf (runs, c.text);
        ASSERT_FALSE (found.empty());
        const auto judged = textcheck::judgedContrastOf (*found.front());
        EXPECT_GE (judged, c.least);
        EXPECT_LE (judged, c.most);
    }
    EXPECT_EQ (stats.textCalls, 4);
}

namespace
{
/** A chooser's name with a value bubble drawn over it, as a strip shows a send's level while
    its knob turns; and a label with a line of another text run across it. */
struct Bubbled : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (groundArgb));
        g.setColour (juce::Colour (inkArgb));
        g.setFont (14.0f);
        g.drawText ("Bus 1", 10, 0, 90, 20, juce::Justification::centredLeft, false);
        g.setColour (juce::Colour (0xff8a8c92));
        g.fillRect (0, 0, 100, 20);
        g.setColour (juce::Colours::black);
        g.drawText ("6.0 dB", 0, 0, 100, 20, juce::Justification::centred, false);

        g.setColour (juce::Colour (inkArgb));
        g.drawText ("Veiled name", 0, 20, 200, 20, juce::Justification::centredLeft, false);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillRect (0, 20, 200, 20);
    }
};
} // namespace

// A text another text's plate is drawn over is not seen: the bubble holds what the picture
// shows there, and the name is judged as drawn (it was reported at 1.4-2.0:1, the bubble's own
// glyphs read as its ink). A veil with no text of its own over a text still counts.
TEST (DrawnText, aTextUnderAnotherTextsPlateIsJudgedAsDrawnAndOneUnderAVeilAsShown)
{
    const uishot::Shot shot { "drawn-text-bubble-test", { 200, 40 }, uishot::Placement::fill, []
                              { return std::make_unique<Bubbled>(); } };
    const auto runs = textcheck::recordShot (shot, 1.0f);
    const auto asDrawn = textcheck::contrastRatio (juce::Colour (inkArgb), juce::Colour (groundArgb));
    const auto name = runsOf (runs, "Bus 1"), bubble = runsOf (runs, "6.0 dB"), veiled = runsOf (runs, "Veiled name");
    ASSERT_FALSE (name.empty());
    ASSERT_FALSE (bubble.empty());
    ASSERT_FALSE (veiled.empty());
    EXPECT_NEAR (*textcheck::judgedContrastOf (*name.front()), asDrawn, asDrawn * 0.03);
    EXPECT_FALSE (bubble.front()->underText);
    EXPECT_LT (*textcheck::judgedContrastOf (*veiled.front()), 2.0);
}

// An exception that hides nothing fails with its line: a stale entry says something untrue of
// a window and would hide the fault coming back. (The lists once held entries that matched no
// text in any theme, and nothing said so.) An entry kept only somewhere is judged only there.
TEST (DrawnText, anExceptionThatMatchesNothingIsReportedWithItsLine)
{
    const juce::TemporaryFile file;
    ASSERT_TRUE (file.getFile().replaceWithText ("# comment\n"
                                                 "shot.a\tUsed\tused somewhere\n"
                                                 "shot.a\tStale\tno finding needs it\n"
                                                 "shot.b*\tOnly Light\tLight\tkept in one theme\n"
                                                 "shot.c\tNot drawn\tits shot is not drawn in this run\n"));
    const textcheck::ExceptionList list (file.getFile());
    ASSERT_TRUE (list.ok);
    EXPECT_TRUE (list.covers ("shot.a", "Used", { "Plovi" }));
    EXPECT_FALSE (list.covers ("shot.b2", "Only Light", { "Plovi" }));

    std::ostringstream inPlovi;
    EXPECT_EQ (list.reportUnused (inPlovi, { "shot.a", "shot.b2" }, { "Plovi" }), 1);
    EXPECT_NE (inPlovi.str().find (":3: matches nothing\tshot.a\\tStale"), std::string::npos) << inPlovi.str();

    std::ostringstream inLight;
    EXPECT_EQ (list.reportUnused (inLight, { "shot.a", "shot.b2" }, { "Light" }), 2);
    EXPECT_NE (inLight.str().find (":4: matches nothing"), std::string::npos) << inLight.str();

    const juce::TemporaryFile bad;
    ASSERT_TRUE (bad.getFile().replaceWithText ("shot.a\tNo reason\t \n"));
    EXPECT_FALSE (textcheck::ExceptionList (bad.getFile()).ok);
}

// A fit entry kept for a language or a zoom is stale only where that is drawn: a run of English
// alone leaves an Indonesian entry be, a run that draws Indonesian and needs it not reports it.
TEST (DrawnText, aFitExceptionForOneLanguageThatMatchesNothingFailsOnlyWhereThatLanguageIsDrawn)
{
    const juce::TemporaryFile file;
    ASSERT_TRUE (file.getFile().replaceWithText ("media-window-small\t04 Paper Moon\tid\tthe title column shows the whole title in its tooltip\n"
                                                 "media-window-small\tPLAYLIST\tid 125\tkept at one zoom\n"));
    const textcheck::ExceptionList list (file.getFile());
    ASSERT_TRUE (list.ok);
    const std::vector<juce::String> shots { "media-window-small" };

    std::ostringstream english;
    EXPECT_EQ (list.reportUnused (english, shots, { "en", "100", "en 100", "en", "125", "en 125" }), 0) << english.str();

    std::ostringstream indonesian100;
    EXPECT_EQ (list.reportUnused (indonesian100, shots, { "id", "100", "id 100" }), 1);
    EXPECT_NE (indonesian100.str().find (":1: matches nothing\tmedia-window-small\\t04 Paper Moon"), std::string::npos) << indonesian100.str();

    EXPECT_TRUE (list.covers ("media-window-small", "PLAYLIST", { "id", "125", "id 125" }));
    std::ostringstream indonesian125;
    EXPECT_EQ (list.reportUnused (indonesian125, shots, { "id", "125", "id 125" }), 1) << indonesian125.str();
}

// A drawing's places are its theme, language and zoom: an entry kept in some themes and one
// language holds only where both are drawn, and is stale only in a drawing where it holds (a
// text kept in English is not stale in an Indonesian drawing, which shows another text).
// Given the translation, an entry's English text names the text an Indonesian drawing shows.
TEST (DrawnText, anExceptionHoldsWhereItsThemeAndItsLanguageAreBothDrawn)
{
    const juce::TemporaryFile file;
    ASSERT_TRUE (file.getFile().replaceWithText ("menu\tKunci\tLight, Arctic, id\tthe hint, a disabled item\n"
                                                 "menu\tKey\tLight, Arctic, en\tthe hint, a disabled item\n"
                                                 "menu\tPaste\tLight\ta disabled item\n"));
    const auto placesOf = [] (juce::String theme, juce::String language, juce::String zoom)
    { return juce::StringArray { theme, language, zoom, language + " " + zoom }; };
    const struct
    {
        const char* text;
        juce::StringArray places;
        bool covered;
    } cases[] {
        { "Kunci", placesOf ("Light", "id", "125"), true },
        { "Kunci", placesOf ("Arctic", "id", "100"), true },
        { "Kunci", placesOf ("Light", "en", "100"), false },
        { "Kunci", placesOf ("Plovi", "id", "100"), false },
        { "Key", placesOf ("Arctic", "en", "125"), true },
        { "Key", placesOf ("Arctic", "id", "125"), false },
    };
    for (const auto& c : cases)
    {
        const textcheck::ExceptionList list (file.getFile());
        EXPECT_EQ (list.covers ("menu", c.text, c.places), c.covered) << c.text << " in " << c.places.joinIntoString (", ");
    }

    // Each entry needed in its own drawing: none is stale over both languages, and the English
    // one is not stale in an Indonesian drawing alone.
    const auto indonesian = [] (const juce::String& text)
    { return text == "Paste" ? juce::String ("Tempel") : text; };
    const textcheck::ExceptionList list (file.getFile());
    EXPECT_TRUE (list.covers ("menu", "Kunci", placesOf ("Light", "id", "100"), indonesian));
    EXPECT_TRUE (list.covers ("menu", "Tempel", placesOf ("Light", "id", "100"), indonesian));
    EXPECT_FALSE (list.covers ("menu", "Tempel", placesOf ("Light", "en", "100")));
    std::ostringstream inIndonesian;
    EXPECT_EQ (list.reportUnusedOver (inIndonesian, { "menu" }, { placesOf ("Light", "id", "100") }), 0) << inIndonesian.str();
    std::ostringstream overBoth;
    EXPECT_EQ (list.reportUnusedOver (overBoth, { "menu" }, { placesOf ("Light", "id", "100"), placesOf ("Light", "en", "100") }), 1);
    EXPECT_NE (overBoth.str().find (":2: matches nothing"), std::string::npos) << overBoth.str();
}

// A shot that takes a window's picture while it is made (as the menu and dialog shots do) has
// that picture's texts recorded where the picture is drawn, and a text the picture covers later
// is judged as drawn, not as the cover shows it. (Every menu shot once recorded no text.)
TEST (DrawnText, aSnapshotTakenWhileTheShotIsMadeIsRecordedWhereItIsDrawn)
{
    const uishot::Shot shot { "drawn-text-snapshot-test", { 200, 80 }, uishot::Placement::fill, []
                              {
                                  Veiled::Caption window ("In a snapshot");
                                  window.setBounds (0, 0, 120, 20);
                                  auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
                                  auto board = std::make_unique<uishot::Painted> ([image] (juce::Graphics& g, uishot::Painted&)
                                                                                  {
                                                                                     g.fillAll (juce::Colour (groundArgb));
                                                                                     g.setColour (juce::Colour (inkArgb));
                                                                                     g.setFont (14.0f);
                                                                                     g.drawText ("Under the menu", 0, 40, 200, 20, juce::Justification::centredLeft, false);
                                                                                     g.drawImageAt (image, 0, 0);
                                                                                     g.drawImageAt (image, 0, 40); });
                                  return board;
                              } };
    const auto runs = textcheck::recordShot (shot, 1.0f);
    const auto asDrawn = textcheck::contrastRatio (juce::Colour (inkArgb), juce::Colour (groundArgb));
    const auto inSnapshot = runsOf (runs, "In a snapshot");
    ASSERT_EQ (inSnapshot.size(), 2u);
    for (const auto* run : inSnapshot)
        EXPECT_EQ (run->drawnOn, textcheck::DrawnOn::image);
    const auto covered = runsOf (runs, "Under the menu");
    ASSERT_FALSE (covered.empty());
    EXPECT_TRUE (covered.front()->underImage);
    EXPECT_NEAR (*textcheck::judgedContrastOf (*covered.front()), asDrawn, 0.01);
}

namespace
{
constexpr juce::uint32 lightGreyArgb = 0xffc8c9cd;

/** A key that paints a light grey face, a rim and a triangle in the centre, as a transport key
    does. */
struct TriangleKey : juce::Button
{
    TriangleKey (const juce::String& name, juce::Colour iconColour, bool withIcon = true) : juce::Button (name), icon (iconColour), drawsIcon (withIcon)
    {
        setTitle (name);
    }
    void paintButton (juce::Graphics& g, bool, bool) override
    {
        const auto area = getLocalBounds().toFloat().reduced (1.0f);
        g.setColour (juce::Colour (lightGreyArgb));
        g.fillRoundedRectangle (area, 5.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (area, 5.0f, 1.0f);
        // A faint sheen over the upper half: part of the face, not of the icon.
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.fillRoundedRectangle (area.withHeight (area.getHeight() * 0.45f).reduced (3.0f, 1.0f), 4.0f);
        if (! drawsIcon)
            return;
        juce::Path triangle;
        const auto c = area.getCentre();
        triangle.addTriangle (c.x - 6.0f, c.y - 7.0f, c.x - 6.0f, c.y + 7.0f, c.x + 7.0f, c.y);
        g.setColour (icon);
        g.fillPath (triangle);
    }
    juce::Colour icon;
    bool drawsIcon;
};

/** A white and a dark icon on light grey keys, a disabled key's white icon, a key with no icon
    over a rule of the board, and the same white triangle painted on light grey by the board
    (no key). */
struct IconKeys : juce::Component
{
    IconKeys()
    {
        disabled.setEnabled (false);
        int x = 0;
        for (auto* key : { &white, &dark, &disabled, &blank })
        {
            key->setBounds (x, 0, 40, 30);
            addAndMakeVisible (key);
            x += 50;
        }
        setSize (250, 30);
    }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (lightGreyArgb));
        juce::Path triangle;
        triangle.addTriangle (220.0f, 8.0f, 220.0f, 22.0f, 233.0f, 15.0f);
        g.setColour (juce::Colours::white);
        g.fillPath (triangle);
        // A rule of the board that runs under the blank key, painted before the key.
        g.setColour (juce::Colour (0xffd8d9dd));
        g.fillRect (155.0f, 15.0f, 20.0f, 1.0f);
    }
    TriangleKey blank { "Blank key", juce::Colours::white, false };
    TriangleKey white { "White play", juce::Colours::white }, dark { "Dark play", juce::Colour (0xff202124) }, disabled { "Disabled play", juce::Colours::white };
};

const textcheck::DrawnIcon* iconOf (const textcheck::RecordingStats& stats, const juce::String& key)
{
    for (const auto& icon : stats.icons)
        if (icon.key == key)
            return &icon;
    return nullptr;
}
} // namespace

// A key's icon is found by how it is painted (a shape well inside a key, not its face, rim or
// sheen, nor a rule of its holder painted under it) and judged on the finished picture: a white triangle on light grey stands at about
// 1.6:1, below the 3:1 an icon needs. (The tools once judged texts alone, and the Light theme's
// transport keys showed white icons on light grey unreported.)
TEST (DrawnShapes, aKeysIconIsJudgedOnTheFinishedPicture)
{
    const uishot::Shot shot { "drawn-icon-test", { 250, 30 }, uishot::Placement::window, []
                              { return std::make_unique<IconKeys>(); } };
    textcheck::RecordingStats stats;
    stats.withShapes = true;
    textcheck::recordShot (shot, 1.0f, &stats);

    const auto whiteOnGrey = textcheck::contrastRatio (juce::Colours::white, juce::Colour (lightGreyArgb));
    const auto* white = iconOf (stats, "White play");
    ASSERT_NE (white, nullptr);
    EXPECT_FALSE (white->disabled);
    ASSERT_TRUE (textcheck::judgedContrastOf (*white).has_value());
    EXPECT_NEAR (*textcheck::judgedContrastOf (*white), whiteOnGrey, 0.25);
    EXPECT_LT (*textcheck::judgedContrastOf (*white), 3.0);

    const auto* dark = iconOf (stats, "Dark play");
    ASSERT_NE (dark, nullptr);
    EXPECT_GT (textcheck::judgedContrastOf (*dark).value_or (0.0), 7.0);

    const auto* disabled = iconOf (stats, "Disabled play");
    ASSERT_NE (disabled, nullptr);
    EXPECT_TRUE (disabled->disabled);

    // A rule painted under a key before the key's face is its holder's, not the key's icon; the
    // triangle outside any key is no key's icon.
    EXPECT_EQ (iconOf (stats, "Blank key"), nullptr);
    EXPECT_EQ (stats.icons.size(), 3u);
}

namespace
{
/** A switch as the MIDI page draws one: a knob on a dark track that is narrower than the key,
    on a board of nearly the track's grey. */
struct SwitchKey : juce::Button
{
    SwitchKey() : juce::Button ("Port switch") {}
    void paintButton (juce::Graphics& g, bool, bool) override
    {
        g.setColour (juce::Colour (0xff393a3d));
        g.fillRoundedRectangle (8.0f, 6.0f, 34.0f, 18.0f, 9.0f);
        g.setColour (juce::Colour (0xff909098));
        g.fillEllipse (11.0f, 9.0f, 12.0f, 12.0f);
    }
};

struct SwitchBoard : juce::Component
{
    SwitchBoard()
    {
        key.setBounds (0, 0, 50, 30);
        addAndMakeVisible (key);
        setSize (50, 30);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff4b5056)); }
    SwitchKey key;
};
} // namespace

// A knob is judged against the track it lies on, not against the board around the track: here
// at about 3.7:1 on the track and 2.5:1 on the board. (The tools once took the track for a part
// of the same icon and read the knob against the board, failing an off switch that reads.)
TEST (DrawnShapes, aSwitchsKnobIsJudgedOnTheTrackUnderIt)
{
    const uishot::Shot shot { "drawn-switch-test", { 50, 30 }, uishot::Placement::window, []
                              { return std::make_unique<SwitchBoard>(); } };
    textcheck::RecordingStats stats;
    stats.withShapes = true;
    textcheck::recordShot (shot, 1.0f, &stats);
    const auto* knob = iconOf (stats, "Port switch");
    ASSERT_NE (knob, nullptr);
    const auto onTrack = textcheck::contrastRatio (juce::Colour (0xff909098), juce::Colour (0xff393a3d));
    EXPECT_NEAR (textcheck::judgedContrastOf (*knob).value_or (0.0), onTrack, 0.3);
}

namespace
{
/** Labels on a light ground: one a line runs through; one on a plate painted over the line;
    one beside the line's end; one half on a darker band; one drawn over another text; one over
    its own shadow; one struck through; a row scrolled half out of its framed view; a small
    caption a 3 px bar runs through; a caption an opaque patch painted after it half hides; one
    an opaque patch hides whole. */
struct Overprints : juce::Component
{
    Overprints() { setSize (240, 180); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (groundArgb));
        g.setFont (14.0f);
        const auto text = [&g] (const juce::String& t, int x, int y, juce::Colour colour = juce::Colour (inkArgb))
        {
            g.setColour (colour);
            g.drawText (t, x, y, 110, 20, juce::Justification::centredLeft, false);
        };
        // A curve-like line through the first label, painted before it.
        g.setColour (juce::Colour (0xff2060c0));
        g.drawLine (0.0f, 4.0f, 110.0f, 16.0f, 1.5f);
        text ("Crossed label", 4, 0);
        // The same line under a plate of the ground's colour: the plate hides it.
        g.setColour (juce::Colour (0xff2060c0));
        g.drawLine (0.0f, 24.0f, 110.0f, 36.0f, 1.5f);
        g.setColour (juce::Colour (groundArgb));
        g.fillRect (2, 20, 100, 20);
        text ("Plated label", 4, 20);
        // A line that ends before the label starts.
        g.setColour (juce::Colour (0xff2060c0));
        g.drawLine (120.0f, 10.0f, 124.0f, 10.0f, 1.5f);
        text ("Clear label", 128, 0);
        // A darker band under the lower half of a label: a ground that ends inside it.
        g.setColour (juce::Colour (0xffb0b2b8));
        g.fillRect (120, 30, 110, 10);
        text ("Two grounds", 128, 20);
        // One text over another.
        text ("Under text", 4, 50);
        text ("Over text", 20, 54);
        // A text over its own shadow, one pixel off.
        text ("Shadowed", 128, 50, juce::Colours::white);
        text ("Shadowed", 129, 51);
        // A line painted after a label, over it.
        text ("Struck label", 4, 90);
        g.setColour (juce::Colour (0xffc03020));
        g.drawLine (2.0f, 100.0f, 100.0f, 100.0f, 1.0f);
        // A row scrolled half out of the bottom of a framed view, the frame drawn on the
        // view's last pixel row.
        {
            juce::Graphics::ScopedSaveState inView (g);
            g.reduceClipRegion (120, 80, 110, 46);
            text ("Scrolled row", 128, 116);
            g.setColour (juce::Colour (0xff2060c0));
            g.drawLine (120.0f, 125.5f, 230.0f, 125.5f, 1.0f);
        }
        // A bar a third of a 9 px caption's height through its capitals.
        g.setFont (9.0f);
        g.setColour (juce::Colour (inkArgb));
        g.drawText ("BARRED CAPTION", 4, 141, 110, 9, juce::Justification::centredLeft, false);
        g.setColour (juce::Colour (0xff2060c0));
        g.fillRect (0, 144, 110, 3);
        g.setFont (14.0f);
        // A patch over the right half of a caption, painted after it: "HPF" reads "HI".
        text ("HPF", 128, 140);
        g.setColour (juce::Colour (0xff8a8c92));
        g.fillRect (141, 140, 99, 20);
        // Painted over whole: not seen, so not crossed.
        text ("Hidden whole", 4, 160);
        g.setColour (juce::Colour (0xff8a8c92));
        g.fillRect (0, 160, 120, 20);
        // A rule in the ground's own colour painted through a caption after it: it stands out
        // nowhere, yet erases a band of every letter.
        text ("ERASED BAND", 128, 160);
        g.setColour (juce::Colour (groundArgb));
        g.fillRect (124, 169, 110, 2);
    }
};
} // namespace

// A text another text or a line runs through is found, whichever was painted first, and so is
// a bar thicker than a thin line with the glyphs on both sides of it, and a text an opaque patch
// or a rule in its ground's colour painted after it hides in part; a line hidden under the label's own plate, a line that stops
// short, a ground that ends inside the text, a text's own shadow and a text painted over whole
// are not crossings. (The tools once saw the Multiband window's crossover lines through their
// labels and the VU dials' piled scale numbers as fine, took a 3 px bar through a 9 px caption
// for the edge of a ground, and let a caption half hidden by a later patch pass.)
TEST (DrawnShapes, aTextCrossedByALineOrAnotherTextIsFound)
{
    const uishot::Shot shot { "drawn-crossing-test", { 240, 180 }, uishot::Placement::fill, []
                              { return std::make_unique<Overprints>(); } };
    textcheck::RecordingStats stats;
    stats.withShapes = true;
    const auto runs = textcheck::recordShot (shot, 1.0f, &stats);
    const auto crossings = textcheck::crossingsOf (runs, stats.shapes);
    const auto crossedBy = [&] (const juce::String& text) -> std::optional<juce::String>
    {
        for (const auto& c : crossings)
            if (runs[c.run].callText == text)
                return c.byRun ? runs[*c.byRun].callText : juce::String (c.coveredInPart ? "(covered in part)" : "(a line)");
        return std::nullopt;
    };

    const struct
    {
        const char* text;
        const char* crossedBy; // null: not crossed
    } cases[] = { { "Crossed label", "(a line)" }, { "Plated label", nullptr }, { "Clear label", nullptr }, { "Two grounds", nullptr }, { "Under text", "Over text" }, { "Shadowed", nullptr }, { "Struck label", "(a line)" }, { "Scrolled row", nullptr }, { "BARRED CAPTION", "(a line)" }, { "HPF", "(covered in part)" }, { "Hidden whole", nullptr }, { "ERASED BAND", "(covered in part)" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ASSERT_FALSE (runsOf (runs, c.text).empty());
        const auto found = crossedBy (c.text);
        if (c.crossedBy == nullptr)
            EXPECT_FALSE (found.has_value()) << *found;
        else
        {
            ASSERT_TRUE (found.has_value());
            EXPECT_EQ (*found, c.crossedBy);
        }
    }
}

namespace
{
/** At a UI zoom: a plain text; a child of an odd width painting through its cached picture,
    which the framework makes at the zoom's scale and draws back at a little off 1 / scale; and
    a window's snapshot taken at the zoom's scale and drawn at 1 / scale, as a shot of a menu
    draws it. */
struct Zoomed : juce::Component
{
    explicit Zoomed (float scale)
    {
        cached.setBufferedToImage (true);
        addAndMakeVisible (cached);
        cached.setBounds (0, 20, 197, 20);
        Veiled::Caption window ("In a snapshot");
        window.setBounds (0, 0, 150, 20);
        snapshot = window.createComponentSnapshot (window.getLocalBounds(), true, scale);
        setSize (200, 60);
    }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (groundArgb));
        g.setColour (juce::Colour (inkArgb));
        g.setFont (14.0f);
        g.drawText ("Plain text", 0, 0, 200, 20, juce::Justification::centredLeft, false);
        g.drawImageTransformed (snapshot, juce::AffineTransform::scale (150.0f / (float) snapshot.getWidth()).translated (0.0f, 40.0f));
    }

    Veiled::Caption cached { "Cached child" };
    juce::Image snapshot;
};
} // namespace

// At 125 and 150 % a text in a picture made at the zoom's scale and drawn back scaled reads as
// the plain text beside it: its glyphs are found where the resampled picture put them. (The
// recorder once painted them again sharp where they land, missed the picture's own softening,
// and found the strips' scales and the menus' items at 2.5-3.5:1 at 125 % where they stand at
// 4.4:1 and more, as at 100 %.)
TEST (DrawnText, aTextInAPictureDrawnScaledIsJudgedAsThePlainTextBesideIt)
{
    for (const float scale : { 1.25f, 1.5f })
    {
        SCOPED_TRACE (scale);
        const uishot::Shot shot { "drawn-text-zoomed-test", { 200, 60 }, uishot::Placement::fill, [scale]
                                  { return std::make_unique<Zoomed> (scale); } };
        juce::Desktop::getInstance().setGlobalScaleFactor (scale);
        const auto runs = textcheck::recordShot (shot, scale);
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        const auto plain = runsOf (runs, "Plain text");
        ASSERT_FALSE (plain.empty());
        const auto asPlain = *textcheck::judgedContrastOf (*plain.front());
        for (const auto* text : { "Cached child", "In a snapshot" })
        {
            SCOPED_TRACE (text);
            const auto found = runsOf (runs, text);
            ASSERT_FALSE (found.empty());
            EXPECT_EQ (found.front()->drawnOn, textcheck::DrawnOn::image);
            EXPECT_NEAR (*textcheck::judgedContrastOf (*found.front()), asPlain, asPlain * 0.05);
        }
    }
}

// A small text's ground is what lies under it, not the ink of a larger text above whose
// descenders reach into its cell. (At 125 % the CPU meter's "XR 0" under its bold load figure
// was judged at 4.34:1 on a face it stands on at 4.57:1.)
TEST (DrawnText, aTextsGroundLeavesOutTheInkOfATextDrawnBeforeIt)
{
    const uishot::Shot shot { "drawn-text-ground-test", { 200, 40 }, uishot::Placement::fill, []
                              {
                                  auto board = std::make_unique<uishot::Painted> ([] (juce::Graphics& g, uishot::Painted&)
                                                                                  {
                                                                                      g.fillAll (juce::Colour (groundArgb));
                                                                                      g.setColour (juce::Colours::black);
                                                                                      g.setFont (juce::Font (24.0f, juce::Font::bold));
                                                                                      g.drawText ("gjpqy gjpqy", 0, 0, 200, 24, juce::Justification::centredLeft, false);
                                                                                      g.setColour (juce::Colour (inkArgb));
                                                                                      g.setFont (10.0f);
                                                                                      g.drawText ("XR 0 below", 0, 22, 200, 12, juce::Justification::centredLeft, false); });
                                  board->setSize (200, 40);
                                  return board;
                              } };
    const auto runs = textcheck::recordShot (shot, 1.0f);
    const auto small = runsOf (runs, "XR 0 below");
    ASSERT_FALSE (small.empty());
    const auto onItsGround = textcheck::contrastRatio (juce::Colour (inkArgb), juce::Colour (groundArgb));
    EXPECT_NEAR (*textcheck::judgedContrastOf (*small.front(), textcheck::Judging::asDrawn), onItsGround, onItsGround * 0.01);
}

namespace
{
/** Two strips that paint through cached pictures of themselves, as the mixer's strips do; the
    window draws a marker across the first after its children and a rule under the second
    before them. */
struct MarkedStrips : juce::Component
{
    MarkedStrips()
    {
        for (auto* strip : { &marked, &ruled })
        {
            strip->setBufferedToImage (true);
            addAndMakeVisible (strip);
        }
        marked.setBounds (0, 0, 200, 20);
        ruled.setBounds (0, 20, 200, 20);
        setSize (200, 40);
    }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (groundArgb));
        g.setColour (juce::Colour (0xff2060c0));
        g.drawLine (0.0f, 30.0f, 200.0f, 30.0f, 1.5f);
    }
    void paintOverChildren (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xffc03020));
        g.drawLine (0.0f, 10.0f, 200.0f, 10.0f, 1.5f);
    }

    struct Strip : juce::Component
    {
        explicit Strip (juce::String t) : text (std::move (t)) { setOpaque (true); }
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (groundArgb));
            g.setColour (juce::Colour (inkArgb));
            g.setFont (14.0f);
            g.drawText (text, getLocalBounds(), juce::Justification::centredLeft, false);
        }
        juce::String text;
    };
    Strip marked { "Marked strip" }, ruled { "Ruled strip" };
};
} // namespace

// A line the window draws over a strip's cached picture (a drag mark, a marker) crosses the
// strip's texts as one drawn in the strip would; one the window drew before the picture landed
// lies under it. (Lines were once checked only against texts of their own surface.)
TEST (DrawnShapes, aLineTheWindowDrawsOverACachedPictureCrossesItsTexts)
{
    const uishot::Shot shot { "drawn-crossing-surfaces-test", { 200, 40 }, uishot::Placement::fill, []
                              { return std::make_unique<MarkedStrips>(); } };
    textcheck::RecordingStats stats;
    stats.withShapes = true;
    const auto runs = textcheck::recordShot (shot, 1.0f, &stats);
    const auto crossings = textcheck::crossingsOf (runs, stats.shapes);
    const auto crossed = [&] (const juce::String& text)
    {
        return std::any_of (crossings.begin(), crossings.end(), [&] (const textcheck::Crossing& c)
                            { return runs[c.run].callText == text && ! c.byRun; });
    };
    for (const auto* text : { "Marked strip", "Ruled strip" })
    {
        const auto found = runsOf (runs, text);
        ASSERT_FALSE (found.empty()) << text;
        EXPECT_EQ (found.front()->drawnOn, textcheck::DrawnOn::image) << text;
    }
    EXPECT_TRUE (crossed ("Marked strip"));
    EXPECT_FALSE (crossed ("Ruled strip"));
}

namespace
{
/** The same grey text on a light ground three ways: plainly; under a veil of its ground's
    colour dense enough to hide it (a bypassed slot's veil at 0xf4); and under an opaque patch
    (a readout drawn over it). */
struct Vanished : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (groundArgb));
        g.setColour (juce::Colour (inkArgb));
        g.setFont (14.0f);
        g.drawText ("Plain text", 0, 0, 200, 20, juce::Justification::centredLeft, false);
        g.drawText ("Under a dense veil", 0, 20, 200, 20, juce::Justification::centredLeft, false);
        g.drawText ("Painted over", 0, 40, 200, 20, juce::Justification::centredLeft, false);
        g.setColour (juce::Colour (groundArgb).withAlpha ((juce::uint8) 0xf4));
        g.fillRect (0, 20, 200, 20);
        g.setColour (juce::Colour (groundArgb));
        g.fillRect (0, 40, 200, 20);
    }
};
} // namespace

// A text the finished picture shows at 1.1:1 or less under nothing opaque cannot be read and is
// judged so; one an opaque patch covers is not seen and is judged as drawn. (A heavier veil
// over the FX Chain's bypassed slot once hid the Compressor panel's 25 texts and none was
// reported: every text at 1.1:1 or less was judged at its drawn colour.)
TEST (DrawnText, aTextAVeilHidesIsJudgedAsShownAndOneAPatchCoversAsDrawn)
{
    const uishot::Shot shot { "drawn-text-vanished-test", { 200, 60 }, uishot::Placement::fill, []
                              { return std::make_unique<Vanished>(); } };
    const auto runs = textcheck::recordShot (shot, 1.0f);
    const auto asDrawn = textcheck::contrastRatio (juce::Colour (inkArgb), juce::Colour (groundArgb));
    const struct
    {
        const char* text;
        bool paintedOver;
        double least, most;
    } cases[] = { { "Plain text", false, asDrawn * 0.97, asDrawn * 1.03 }, { "Under a dense veil", false, 1.0, 1.15 }, { "Painted over", true, asDrawn * 0.97, asDrawn * 1.03 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto found = runsOf (runs, c.text);
        ASSERT_FALSE (found.empty());
        EXPECT_EQ (found.front()->paintedOver, c.paintedOver);
        const auto judged = textcheck::judgedContrastOf (*found.front());
        ASSERT_TRUE (judged.has_value());
        EXPECT_GE (*judged, c.least);
        EXPECT_LE (*judged, c.most);
    }
}

// Large text is 24 px high and more, or bold from 18.66 px; small text needs 4.5:1 bold or not.
// (Every bold text once needed only 3:1, so the master strip's 9 px bold "STEREO" at 3.4:1
// passed.)
TEST (DrawnText, smallBoldTextNeedsTheContrastOfAnyOtherSmallText)
{
    constexpr juce::uint32 captionArgb = 0xff707379; // 3.4:1 on the light ground
    const uishot::Shot shot { "drawn-text-bold-test", { 200, 40 }, uishot::Placement::fill, []
                              {
                                  auto board = std::make_unique<uishot::Painted> ([] (juce::Graphics& g, uishot::Painted&)
                                                                                  {
                                                                                      g.fillAll (juce::Colour (groundArgb));
                                                                                      g.setColour (juce::Colour (captionArgb));
                                                                                      g.setFont (juce::Font (9.0f, juce::Font::bold));
                                                                                      g.drawText ("STEREO", 0, 0, 200, 12, juce::Justification::centredLeft, false); });
                                  board->setSize (200, 40);
                                  return board;
                              } };
    const auto runs = textcheck::recordShot (shot, 1.0f);
    const auto caption = runsOf (runs, "STEREO");
    ASSERT_FALSE (caption.empty());
    ASSERT_TRUE (caption.front()->bold);
    const auto judged = textcheck::judgedContrastOf (*caption.front());
    ASSERT_TRUE (judged.has_value());
    EXPECT_GT (*judged, 3.0);
    EXPECT_LT (*judged, textcheck::neededContrastOf (*caption.front()));

    const struct
    {
        float heightPx;
        bool bold;
        double needed;
    } cases[] = { { 9.0f, true, 4.5 }, { 18.5f, true, 4.5 }, { 18.66f, true, 3.0 }, { 23.9f, false, 4.5 }, { 24.0f, false, 3.0 } };
    for (const auto& c : cases)
    {
        textcheck::DrawnRun run;
        run.heightPx = c.heightPx;
        run.bold = c.bold;
        EXPECT_EQ (textcheck::neededContrastOf (run), c.needed) << c.heightPx << (c.bold ? " px bold" : " px");
    }
}

// A text whose colours pass but whose picture's strokes show lighter ink says so apart from one
// a veil or a colour fails. (The tools printed both alike, so a thin face read as a colour rule
// to mend.)
TEST (DrawnText, aTextBelowOnlyByItsStrokesInkIsToldApartFromOneItsColoursFail)
{
    const auto ground = juce::Colour (groundArgb);
    const auto runOf = [&] (juce::Colour colour, juce::Colour shownColour, juce::Colour shownGround)
    {
        textcheck::DrawnRun run;
        run.colourKnown = run.shown = true;
        run.colour = colour;
        run.background = ground;
        run.shownColour = shownColour;
        run.shownBackground = shownGround;
        return run;
    };
    const auto passing = juce::Colour (0xff55585e), faint = juce::Colour (0xff75787e);
    ASSERT_GE (textcheck::contrastRatio (passing, ground), 4.5);
    ASSERT_LT (textcheck::contrastRatio (faint, ground), 4.5);
    EXPECT_TRUE (textcheck::belowOnlyByItsStrokes (runOf (passing, faint, ground), 4.5));
    EXPECT_FALSE (textcheck::belowOnlyByItsStrokes (runOf (faint, faint, ground), 4.5)) << "its colour fails";
    EXPECT_FALSE (textcheck::belowOnlyByItsStrokes (runOf (passing, faint, juce::Colour (0xffeff0f2)), 4.5)) << "a veil changed its ground";
    auto faded = runOf (passing, faint, ground);
    faded.drawnOn = textcheck::DrawnOn::layer;
    EXPECT_FALSE (textcheck::belowOnlyByItsStrokes (faded, 4.5)) << "its component's opacity faded it";
    EXPECT_FALSE (textcheck::belowOnlyByItsStrokes (runOf (juce::Colours::black, faint, ground), 4.5)) << "most of its contrast is gone";
}

namespace
{
/** One text squeezed into three quarters of its width, one into nine tenths. */
struct Squeezed : juce::Component
{
    static constexpr const char* most = "Squeezed to three quarters";
    static constexpr const char* little = "Squeezed a little only";
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        const juce::Font font (14.0f);
        g.setFont (font);
        g.drawFittedText (most, 0, 0, (int) std::floor (0.75f * font.getStringWidthFloat (most)), 20, juce::Justification::centredLeft, 1, 0.5f);
        g.drawFittedText (little, 0, 20, (int) std::ceil (0.9f * font.getStringWidthFloat (little)), 20, juce::Justification::centredLeft, 1, 0.5f);
    }
};
} // namespace

// A text narrowed below 0.8 of its width to fit does not fit; one narrowed a little does.
// (A limit loosened to 0.7 once passed every test.)
TEST (DrawnText, aTextSqueezedBelowEightTenthsOfItsWidthDoesNotFit)
{
    const uishot::Shot shot { "drawn-text-squeezed-test", { 300, 40 }, uishot::Placement::fill, []
                              { return std::make_unique<Squeezed>(); } };
    const auto runs = textcheck::recordShot (shot, 1.0f);
    const auto most = runsOf (runs, Squeezed::most), little = runsOf (runs, Squeezed::little);
    ASSERT_FALSE (most.empty());
    ASSERT_FALSE (little.empty());
    EXPECT_LT (most.front()->horizontalScale, 0.8f);
    EXPECT_GT (most.front()->horizontalScale, 0.7f);
    const auto* finding = textcheck::fitFindingOf (most);
    EXPECT_EQ (juce::String (finding == nullptr ? "fits" : finding), "squeezed");
    EXPECT_EQ (textcheck::fitFindingOf (little), nullptr);
}

namespace
{
/** On black: a text given a colour without its alpha byte, one faded to 0.04, one at 0.2 (faint,
    but there), and a glow at 0.03 under the same text drawn whole a pixel off; below them an
    alert window, whose title and message the framework paints again, transparent, for screen
    readers. */
struct Invisible : juce::Component
{
    Invisible()
    {
        alert.setBounds (0, 80, 300, 120);
        addAndMakeVisible (alert);
        setSize (300, 200);
    }
    juce::AlertWindow alert { "Alert title", "Alert message", juce::MessageBoxIconType::NoIcon };
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        g.setFont (14.0f);
        const auto text = [&g] (const char* t, juce::Colour colour, int x, int y)
        {
            g.setColour (colour);
            g.drawText (t, x, y, 200, 20, juce::Justification::centredLeft, false);
        };
        text ("Without its alpha byte", juce::Colour (0xffffff), 0, 0);
        text ("Faded to nothing", juce::Colours::white.withAlpha (0.04f), 0, 20);
        text ("Faint but there", juce::Colours::white.withAlpha (0.2f), 0, 40);
        text ("Glowing", juce::Colours::white.withAlpha (0.03f), 1, 61);
        text ("Glowing", juce::Colours::white, 0, 60);
    }
};
} // namespace

// A text the program asks to draw at an alpha under 0.05 is recorded, and is a finding of its own
// unless a copy of it that can be seen stands on it (a glow). (The recorder once dropped such
// glyphs before a run was made: a colour given without its alpha byte vanished from the picture
// and contrastdump said nothing.)
TEST (DrawnText, aTextPaintedAtAnAlphaNobodySeesIsDrawnInvisible)
{
    const uishot::Shot shot { "drawn-text-invisible-test", { 300, 200 }, uishot::Placement::fill, []
                              { return std::make_unique<Invisible>(); } };
    const auto runs = textcheck::recordShot (shot, 1.0f);
    const auto isFinding = [&runs] (const textcheck::DrawnRun* run)
    { return textcheck::isDrawnInvisible (runs, (size_t) (run - runs.data())); };
    const auto forScreenReaders = runsOf (runs, "Alert title. Alert message");
    ASSERT_FALSE (forScreenReaders.empty());
    EXPECT_TRUE (forScreenReaders.front()->invisible);
    EXPECT_FALSE (isFinding (forScreenReaders.front())) << "the alert's copy for screen readers";
    const struct
    {
        const char* text;
        bool invisible, finding;
    } cases[] = { { "Without its alpha byte", true, true }, { "Faded to nothing", true, true }, { "Faint but there", false, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto found = runsOf (runs, c.text);
        ASSERT_FALSE (found.empty());
        EXPECT_EQ (found.front()->invisible, c.invisible);
        EXPECT_EQ (isFinding (found.front()), c.finding);
    }
    const auto glow = runsOf (runs, "Glowing");
    ASSERT_EQ (glow.size(), 2u);
    EXPECT_TRUE (glow.front()->invisible);
    EXPECT_FALSE (isFinding (glow.front())) << "a glow under the text it lights";
    EXPECT_FALSE (isFinding (glow.back()));
    EXPECT_NEAR (runsOf (runs, "Faded to nothing").front()->alpha, 0.04f, 0.005f);
}

namespace
{
/** The same text drawn narrowed by a transform three ways: its width alone to three quarters,
    the whole text to three quarters (a zoom), and turned on its side; and turned on its side and
    then flattened on the screen, across (its height to three quarters) or along (its width). A
    turn puts a text's axes off the transform's diagonal, which then reads nothing of them. */
struct Transformed : juce::Component
{
    static constexpr const char* narrowed = "Narrowed by a transform";
    static constexpr const char* zoomed = "Zoomed by a transform";
    static constexpr const char* turned = "Turned by a transform";
    static constexpr const char* turnedLowered = "Turned and lowered";
    static constexpr const char* turnedNarrowed = "Turned and narrowed";
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (14.0f);
        const auto drawWith = [&g] (const char* text, const juce::AffineTransform& t)
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (t);
            g.drawText (text, 0, 0, 200, 20, juce::Justification::centredLeft, false);
        };
        drawWith (narrowed, juce::AffineTransform::scale (0.75f, 1.0f));
        drawWith (zoomed, juce::AffineTransform::scale (0.75f).translated (0.0f, 30.0f));
        drawWith (turned, juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi).translated (280.0f, 0.0f));
        const auto turn = juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi);
        drawWith (turnedLowered, turn.scaled (0.75f, 1.0f).translated (320.0f, 0.0f));
        drawWith (turnedNarrowed, turn.scaled (1.0f, 0.75f).translated (360.0f, 0.0f));
    }
};
} // namespace

// A squeeze by the graphics' transform narrows a text as the font's horizontal scale does; a
// zoom or a turn that keeps its proportions does not, nor a turned text made lower. (The fit check
// once read only the font's scale, so a paint that squeezed its text by a transform passed.)
TEST (DrawnText, aTextSqueezedByATransformDoesNotFitAndOneZoomedOrTurnedDoes)
{
    const uishot::Shot shot { "drawn-text-transformed-test", { 400, 200 }, uishot::Placement::fill, []
                              { return std::make_unique<Transformed>(); } };
    const auto runs = textcheck::recordShot (shot, 1.0f);
    const struct
    {
        const char* text;
        const char* finding;
    } cases[] = { { Transformed::narrowed, "squeezed" }, { Transformed::zoomed, "fits" }, { Transformed::turned, "fits" }, { Transformed::turnedLowered, "fits" }, { Transformed::turnedNarrowed, "squeezed" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto found = runsOf (runs, c.text);
        ASSERT_FALSE (found.empty());
        const auto* finding = textcheck::fitFindingOf (found);
        EXPECT_EQ (juce::String (finding == nullptr ? "fits" : finding), c.finding);
    }
    EXPECT_NEAR (runsOf (runs, Transformed::narrowed).front()->horizontalScale, 0.75f, 0.01f);
}

// The tools draw a shot's moving pictures (a modulation display's LFO, the indeterminate
// progress sweep) at the same fixed moment uishot does, so a visual they judge is the one its
// shot shows. (contrastdump and fitdump once drew them at the system clock's moment.)
TEST (ShotProcess, theMovingPicturesStandAtTheShotsMoment)
{
    uishot::prepareShotProcess();
    const auto visuals = setEffectVisualClock (nullptr);
    const auto sweep = setProgressSweepClock (nullptr);
    ASSERT_NE (visuals, nullptr);
    ASSERT_NE (sweep, nullptr);
    EXPECT_EQ (visuals(), uishot::shotClockMs());
    EXPECT_EQ (sweep(), uishot::shotClockMs());
    setEffectVisualClock (visuals);
    setProgressSweepClock (sweep);
}

// A shot in Indonesian shows the framework's own texts as the program shows them: the plug-in
// list's columns once read "Name / Manufacturer / Description" and the file chooser's label
// "file:" in every tool that draws shots, so fitdump never measured the Indonesian ones.
TEST (DrawnText, anIndonesianShotDrawsTheFrameworksOwnTextsInIndonesian)
{
    const uishot::Shot shot { "drawn-text-framework-test", { 500, 300 }, uishot::Placement::fill, []
                              {
                                  return std::make_unique<juce::FileBrowserComponent> (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                                                                       juce::File::getSpecialLocation (juce::File::tempDirectory), nullptr, nullptr);
                              } };
    uishot::useLanguage (1);
    const auto runs = textcheck::recordShot (shot, 1.0f);
    uishot::useLanguage (0);
    EXPECT_TRUE (runsOf (runs, "file:").empty());
    EXPECT_FALSE (runsOf (runs, "nama file:").empty());
}
