#include "common/base/JuceTranslations.h"
#include "tests/support/StrongestContrast.h"
#include "tests/ui/look/LookFixture.h"
#include "ui/look/Themes.h"
#include "ui/look/text/Translation.h"

namespace
{
struct Labels : LookFixture
{
    void SetUp() override
    {
        LookFixture::SetUp();
        lf = std::make_unique<ZantuMixLookAndFeel>();
    }
    void TearDown() override
    {
        lf.reset();
        LookFixture::TearDown();
    }

    juce::Image progress (int w, int h, double p)
    {
        double value = p;
        juce::ProgressBar bar (value);
        return paint (w, h, [&] (juce::Graphics& g)
                      { lf->drawProgressBar (g, bar, w, h, p, {}); });
    }

    std::unique_ptr<ZantuMixLookAndFeel> lf;
};

int maxAlpha (const juce::Image& image)
{
    int a = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            a = std::max (a, (int) image.getPixelAt (x, y).getAlpha());
    return a;
}

bool isBar (juce::Colour c)
{
    return c.getGreen() > 150 && c.getRed() < 80;
}
} // namespace

TEST_F (Labels, disabledLabelsDrawAtHalfAlphaInTheirOwnHeightSemibold)
{
    juce::Label label ({}, "MMMM");
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setSize (100, 24);
    label.setLookAndFeel (lf.get());
    const auto enabled = paint (100, 24, [&] (juce::Graphics& g)
                                { lf->drawLabel (g, label); });
    EXPECT_GT (maxAlpha (enabled), 240);

    juce::Component parent;
    parent.addAndMakeVisible (label);
    parent.setEnabled (false);
    const auto disabled = paint (100, 24, [&] (juce::Graphics& g)
                                 { lf->drawLabel (g, label); });
    EXPECT_NEAR (maxAlpha (disabled), 128, 3);
    parent.removeChildComponent (&label);

    label.setFont (juce::Font (18.0f, juce::Font::bold));
    const auto font = lf->getLabelFont (label);
    EXPECT_FLOAT_EQ (font.getHeight(), 18.0f);
    EXPECT_EQ (font.getTypefaceStyle(), "Semibold");
}

TEST_F (Labels, tooltipSitsAboveTheMouseAndStaysInsideTheArea)
{
    const juce::Rectangle<int> area (0, 0, 800, 600);
    const auto middle = lf->getTooltipBounds ("Solo", { 400, 300 }, area);
    EXPECT_EQ (middle.getBottom(), 300 - 14);
    EXPECT_EQ (middle.getX(), 400 - middle.getWidth() / 2);

    EXPECT_EQ (lf->getTooltipBounds ("Solo", { 400, 2 }, area).getY(), 0); // top edge: pushed down
    EXPECT_EQ (lf->getTooltipBounds ("Solo", { 798, 300 }, area).getRight(), 800); // right edge: pushed left
    EXPECT_EQ (lf->getTooltipBounds ("Solo", { 1, 300 }, area).getX(), 0);

    // A tip wider than the area starts at its left edge and is cut to its width.
    const juce::Rectangle<int> narrow (100, 50, 20, 10);
    const auto cut = lf->getTooltipBounds ("A long tooltip text", { 110, 55 }, narrow);
    EXPECT_EQ (cut.getX(), 100);
    EXPECT_EQ (cut.getY(), 50);
    EXPECT_EQ (cut.getWidth(), 20);
    EXPECT_EQ (cut.getHeight(), 10);
}

TEST_F (Labels, progressBarShowsAFillOfAtLeastItsHeight)
{
    sectionBg = 0xFF000000u;
    accentBlue = 0xFF00FF00u;
    struct Case
    {
        double progress;
        int lastBarPixel; // the bar runs from x = 2.5 to 2.5 + width
    };
    for (const auto& c : { Case { 0.0, 16 }, Case { 0.5, 49 }, Case { 1.0, 96 } })
    {
        const auto image = progress (100, 20, c.progress);
        EXPECT_TRUE (isBar (image.getPixelAt (c.lastBarPixel, 10))) << c.progress;
        EXPECT_FALSE (isBar (image.getPixelAt (c.lastBarPixel + 2, 10))) << c.progress;
    }

    // Corner radius 4 at height 20; at height 5 the bar has no height and does not show.
    EXPECT_EQ (progress (100, 20, 0.5).getPixelAt (0, 0).getAlpha(), 0);
    const auto flat = progress (100, 5, 0.5);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 5; ++y)
            EXPECT_FALSE (isBar (flat.getPixelAt (x, y))) << x << "," << y;

    // Indeterminate (or not a fraction): a quarter-width bar somewhere along the track.
    for (const auto p : { -1.0, 1.5, std::numeric_limits<double>::quiet_NaN() })
    {
        const auto image = progress (105, 20, p);
        int barPixels = 0;
        for (int x = 0; x < 105; ++x)
            barPixels += isBar (image.getPixelAt (x, 10)) ? 1 : 0;
        EXPECT_NEAR (barPixels, 25, 2) << p;
    }
}

TEST_F (Labels, tableHeaderDividesEveryVisibleColumn)
{
    topbarBg = 0xFF000000u;
    separator = 0xFF00FF00u;
    juce::TableHeaderComponent header;
    header.addColumn ("Name", 1, 100);
    header.addColumn ("Hidden", 2, 50);
    header.addColumn ("Type", 3, 80);
    header.addColumn ("Size", 4, 60);
    header.setColumnVisible (2, false);
    header.setSize (300, 24);
    const auto image = paint (300, 24, [&] (juce::Graphics& g)
                              { lf->drawTableHeaderBackground (g, header); });

    for (const auto x : { 99, 179, 239 })
        EXPECT_TRUE (isBar (image.getPixelAt (x, 12))) << x;
    for (const auto x : { 98, 100, 149, 178, 240, 280 })
        EXPECT_FALSE (isBar (image.getPixelAt (x, 12))) << x;
    EXPECT_TRUE (isBar (image.getPixelAt (280, 23))); // the bottom line
    EXPECT_FALSE (isBar (image.getPixelAt (99, 1))); // dividers leave 3 pixels at the top
}

TEST_F (Labels, aSlotChoosersNameReadsOnItsVeilAndItsTintsInEveryTheme)
{
    // A switched-off slot's name (a bypassed effect, a muted send) in its fixed dimmed white
    // stood at 3.2-4.1:1 on the veil in Light, Arctic and Titanium; an open effect's or the
    // selected slot's name was judged against the bare fill and stood at 2.9-4.0:1 on the tint
    // in Studio Teal and Studio Dark.
    juce::LookAndFeel::setDefaultLookAndFeel (lf.get());
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    const struct
    {
        const char* property;
        int value;
    } states[] = { { "slotOff", 1 }, { "slotOff", 2 }, { "fxOpen", 1 }, { "slotSel", 1 } };
    for (const auto& theme : themes)
        for (const auto& state : states)
        {
            applyThemeLook (theme.values);
            lf->installColours();
            juce::ComboBox box;
            box.addItem ("Compressor", 1);
            box.setSelectedId (1, juce::dontSendNotification);
            box.getProperties().set (state.property, state.value);
            box.setSize (92, 20);
            // The text's colour from its label alone, on nothing (its most opaque pixel, made
            // whole); the ground from the box drawn without its label, on the letters' rows.
            auto& label = *box.getChildComponent (0);
            juce::Image ink (juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
            {
                juce::Graphics g (ink);
                label.paintEntireComponent (g, false);
            }
            juce::Colour colour;
            for (int y = 0; y < ink.getHeight(); ++y)
                for (int x = 0; x < ink.getWidth(); ++x)
                    if (ink.getPixelAt (x, y).getAlpha() > colour.getAlpha())
                        colour = ink.getPixelAt (x, y);
            label.setVisible (false);
            const auto ground = render (box);
            for (int y = 6; y <= 14; ++y)
                EXPECT_GE (colourContrast (colour.withAlpha (1.0f), ground.getPixelAt (4, y)), 4.5)
                    << theme.name << ", " << state.property << " " << state.value << ", row " << y << ": " << colour.toString() << " on "
                    << ground.getPixelAt (4, y).toString();
        }
}

TEST_F (Labels, aProgressBarsTextReadsOnTheBarAndOnTheTrackInEveryTheme)
{
    // The text crosses the bar's edge: one colour for all of it left "50%" at 2-4:1 on a light
    // accent (Titanium's cyan) or on a light track.
    std::vector<Theme> themes;
    addBuiltInThemes (themes);
    for (const auto& theme : themes)
    {
        themeDefaults.restore();
        applyThemeLook (theme.values);
        double value = 0.5;
        juce::ProgressBar bar (value);
        const auto image = paint (200, 20, [&] (juce::Graphics& g)
                                  { lf->drawProgressBar (g, bar, 200, 20, 0.5, "50%"); });
        const auto strongest = [&image] (juce::Rectangle<int> area, juce::Colour ground)
        { return testkit::strongestContrast (image, area, ground); };
        // The bar ends near x = 100, where the text's middle lies. On the bar the letters' ink
        // stands well above the rule, as their thin edges show less of it: Light's dark ink on
        // its blue bar, chosen at the rule, read at 4.45:1 as drawn.
        EXPECT_GE (strongest ({ 82, 5, 14, 10 }, image.getPixelAt (30, 10)), 5.3) << "on the bar, theme \"" << theme.name << "\"";
        EXPECT_GE (strongest ({ 104, 5, 14, 10 }, image.getPixelAt (170, 10)), 4.5) << "on the track, theme \"" << theme.name << "\"";
    }
}

// The file chooser's name field leaves its label the room of its whole text, in either language
// and at either zoom: in Indonesian at 125 % the label read "na..." from the dialog's left edge.
TEST_F (Labels, theFileChoosersLabelShowsItsWholeTextBesideTheNameField)
{
    const auto previous = uiLanguage.load();
    for (const int language : { 0, 1 })
        for (const float scale : { 1.0f, 1.25f })
        {
            uiLanguage.store (language);
            installJuceTranslations();
            juce::Desktop::getInstance().setGlobalScaleFactor (scale);
            {
                juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                                    juce::File::getSpecialLocation (juce::File::tempDirectory), nullptr, nullptr);
                browser.setLookAndFeel (lf.get());
                browser.setSize (600, 400);
                const juce::Label* label = nullptr;
                const juce::Component* field = nullptr;
                for (auto* child : browser.getChildren())
                    if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getAttachedComponent() != nullptr)
                    {
                        label = l;
                        field = l->getAttachedComponent();
                    }
                ASSERT_NE (label, nullptr);
                EXPECT_EQ (label->getText(), language == 1 ? "nama file:" : "file:");
                auto& l = const_cast<juce::Label&> (*label);
                const auto textWidth = lf->getLabelFont (l).getStringWidthFloat (label->getText()) + (float) lf->getLabelBorderSize (l).getLeftAndRight();
                EXPECT_GE ((float) label->getWidth(), textWidth) << "language " << language << " at " << scale;
                EXPECT_GE (label->getX(), 8) << "language " << language << " at " << scale;
                EXPECT_EQ (label->getRight(), field->getX());
                EXPECT_GT (field->getWidth(), 300);
                browser.setLookAndFeel (nullptr);
            }
            juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        }
    uiLanguage.store (previous);
    installJuceTranslations();
}
