// Face layout decor: the alpha rule, rules that cannot hang a paint, under
// items on the plain face, the filter and resonance curves measured, the
// curves' repaints on change only, the led's decay, the rotor's rates and a
// drum hit whose sample count cannot run away.

#include "ui/editors/FaceDecor.h"
#include "tests/ui/editors/FacePartsKit.h"

#include <chrono>

using namespace facetest;

namespace
{
// Paints the decor items alone, in list order, onto a transparent image. Without a face behind
// them, a pixel with non-zero alpha can come only from decor.
juce::Image paintedDecor (LayoutEditor& editor, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    for (auto& item : editor.decor)
        if (item.paint)
            item.paint (g);
    return image;
}

// Counts rows with any alpha at all in column x, so a rule one pixel high counts as one row.
int litRows (const juce::Image& image, int x)
{
    int rows = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        rows += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return rows;
}

/** The topmost painted row in column x, or -1. */
int topAt (const juce::Image& image, int x)
{
    // The threshold of 100 skips faint antialiased pixels, so the row found is where the curve is
    // solidly drawn.
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getAlpha() > 100)
            return y;
    return -1;
}
} // namespace

TEST (FaceDecor, alphaValuesRoundAndClampToAByte)
{
    // Alpha is scaled by 255 and rounded: 0.25 gives 63.75, so 64, and 0.5 gives 127.5, so 128.
    // Values outside 0 to 1 are clamped. The text "nan" counts as no alpha, which leaves the
    // colour's own 0x80.
    const struct
    {
        const char* alpha;
        int byte;
    } cases[] = { { "1.5", 255 }, { "-0.2", 0 }, { "0.25", 64 }, { "0.5", 128 }, { "\"nan\"", 0x80 } };
    for (const auto& c : cases)
    {
        const auto entry = json (juce::String ("{\"colour\":\"80102030\",\"alpha\":") + c.alpha + "}");
        const auto argb = FaceDecor::colourWithAlpha (entry, "colour", "alpha");
        EXPECT_EQ ((int) (argb >> 24), c.byte) << c.alpha;
        // The alpha entry replaces the top byte alone; the lower three bytes must come through
        // unchanged.
        EXPECT_EQ (argb & 0xffffffu, 0x102030u) << c.alpha;
    }
}

TEST (FaceDecor, rulesDrawAtLeastOneAndAtMostTheCap)
{
    TableEffect fx;
    // The first case draws rows 5, 9 and 13. A count of 0 or -3 still draws one rule, a rule whose
    // "from" lies beyond its "to" draws none, and a count of 1e9 stops at maxCount.
    const struct
    {
        const char* entry;
        int rows;
    } cases[] = {
        { R"({"type":"hline","at":5,"dAt":4,"n":3,"from":0,"to":10,"colour":"ffffffff"})", 3 },
        { R"({"type":"hline","at":5,"n":0,"from":0,"to":10,"colour":"ffffffff"})", 1 },
        { R"({"type":"hline","at":5,"n":-3,"from":0,"to":10,"colour":"ffffffff"})", 1 },
        { R"({"type":"hline","at":5,"n":4,"dAt":2,"from":120,"to":50,"colour":"ffffffff"})", 0 },
        { R"({"type":"hline","at":0,"dAt":1,"n":1e9,"from":0,"to":10,"colour":"ffffffff"})", LayoutEditor::maxCount },
    };
    for (const auto& c : cases)
    {
        auto editor = built (fx, withParts ("[]", juce::String ("[") + c.entry + "]"));
        const auto started = std::chrono::steady_clock::now();
        // The image is 40 rows taller than the cap, so rules drawn past maxCount would be counted
        // and fail the comparison.
        const auto image = paintedDecor (*editor, 8, LayoutEditor::maxCount + 40);
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5)) << c.entry;
        EXPECT_EQ (litRows (image, 3), c.rows) << c.entry;
    }
    // A vertical rule draws columns the same way.
    auto editor = built (fx, withParts ("[]", R"([{"type":"vline","at":2,"dAt":3,"n":2,"from":0,"to":6,"colour":"ffffffff"}])"));
    // The two columns are x = 2 and x = 2 + 3 = 5; x = 3 lies between them and must stay blank.
    const auto image = paintedDecor (*editor, 10, 10);
    EXPECT_GT (image.getPixelAt (2, 3).getAlpha(), 200);
    EXPECT_GT (image.getPixelAt (5, 3).getAlpha(), 200);
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0);
}

TEST (FaceDecor, underItemsAreAbsentInThePlainStyle)
{
    TableEffect fx;
    const auto decor = R"([{"type":"rect","x":100,"y":100,"w":20,"h":20,"colour":"ffff0000","under":true}])";
    for (const bool premium : { true, false })
    {
        auto editor = built (fx, withParts ("[]", decor, premium ? R"({"w":300,"h":300})" : R"({"w":300,"h":300,"premium":false})"));
        // The probe is the middle of the 20 pixel square that starts at 100, away from its edges.
        // This goes through a full render, because the face decides whether "under" items are
        // painted.
        const auto pixel = editortest::render (*editor).getPixelAt (110, 110);
        EXPECT_EQ (pixel == juce::Colour (0xffff0000), premium);
    }
}

TEST (FaceDecor, theFilterResponseIsThreeDecibelsDownAndRingsAtFullResonance)
{
    // The arguments are frequency, cutoff, resonance and slope. At the cutoff one pole halves the
    // power, and 10 * log10(1/2) is -3.0103 dB.
    EXPECT_NEAR (FaceDecor::filterResponseLevelDb (1000.0, 1000.0, 0.0, 0.0f), -3.0103, 0.001);
    EXPECT_NEAR (FaceDecor::filterResponseLevelDb (1000.0, 1000.0, 100.0, 0.0f), -3.0103, 0.001); // one pole ignores resonance
    // At a thousandth of the cutoff, full resonance still lowers the level: the expected ratio is
    // about 0.483, or -6.3 dB.
    EXPECT_NEAR (FaceDecor::filterResponseLevelDb (20.0, 20000.0, 100.0, 1.0f), 20.0 * std::log10 (1.84864 / 3.8288), 0.01);
    // Four poles roll off four times as fast as one; 2.5 rounds up to four poles, -1 to one.
    EXPECT_NEAR (FaceDecor::filterResponseLevelDb (1000.0, 100.0, 0.0, 2.5f), 4.0 * FaceDecor::filterResponseLevelDb (1000.0, 100.0, 0.0, 0.0f), 0.01);
    // One pole at ten times its cutoff gives -10 * log10(1 + 100) = -20.043 dB; the four-pole case
    // above is four times that, about -80.2 dB.
    EXPECT_NEAR (FaceDecor::filterResponseLevelDb (1000.0, 100.0, 0.0, -1.0f), -20.043, 0.01);
    // A cutoff of 0 (or below) is taken as 1 Hz: finite levels, never NaN.
    for (const auto cutoff : { 0.0, -50.0 })
        EXPECT_TRUE (std::isfinite (FaceDecor::filterResponseLevelDb (100.0, cutoff, 50.0, 3.0f))) << cutoff;

    // Drawn with the cutoff parameter at 0, the curve stays inside its box.
    TableEffect fx;
    fx.set (TableEffect::cutoff, 0.0f);
    auto editor = built (fx, withParts ("[]", R"([{"type":"filterResponse","cutoff":"Cutoff","resonance":"Resonance","slope":"Slope",
                                                   "x":0,"y":0,"w":300,"h":120,"accent":"ffffffff"}])"));
    const auto image = paintedDecor (*editor, 300, 140);
    // Column 150 must hold some of the curve, while row 130, ten rows below the 120 high box, must
    // stay empty even though the image extends that far.
    EXPECT_EQ (litRows (image, 150) > 0, true);
    EXPECT_EQ (image.getPixelAt (150, 130).getAlpha(), 0);
}

TEST (FaceDecor, resonancePeaksAtFullDepthAreAFifthOfThoseAtNone)
{
    TableEffect fx;
    const auto decor = R"([{"type":"resonanceSpectrum","depth":"Depth","x":0,"y":0,"h":100,"colour":"ffffffff"}])";
    // Sets the depth, builds a new editor and measures from the bottom of the 100 high box up to
    // the curve. A blank column gives 101 at either depth, so the difference would be 0 and the
    // check below would fail.
    auto heightAt = [&] (float depth, int column)
    {
        fx.set (TableEffect::depth, depth);
        auto editor = built (fx, withParts ("[]", decor));
        return 100 - topAt (paintedDecor (*editor, 920, 100), column);
    };
    for (const int peak : { 55, 120, 180 })
    {
        // Maps a point index to its pixel column: the curve starts at x = 8 with 3.9 pixels a
        // point, so point 120 falls at 8 + 468 = 476.
        const auto column = juce::roundToInt (8.0f + 3.9f * (float) peak);
        const auto at0 = heightAt (0.0f, column), at100 = heightAt (100.0f, column);
        // A peak of 21 pixels shrinks to a fifth, 4.2, so the two heights differ by 16.8. The 1.5
        // allows for whole-pixel measuring.
        EXPECT_NEAR (at0 - at100, 21.0 - 4.2, 1.5) << peak;
    }
}

TEST (FaceDecor, curvesRepaintOnTheFirstTickAndThenOnlyOnChange)
{
    TableEffect fx;
    auto editor = built (fx, withParts ("[]", R"([{"type":"drumHit","attack":"Attack","sustain":"Sustain","mode":"Mode"},
                                                  {"type":"filterResponse","cutoff":"Cutoff","resonance":"Resonance","slope":"Slope"}])"));
    auto& hit = editor->decor[0];
    auto& filter = editor->decor[1];
    // Each item appears twice, so its second case starts after it has already ticked. That is why
    // the first three ticks may cost one repaint or none.
    const struct
    {
        DecorItem* item;
        int param;
    } cases[] = { { &hit, TableEffect::attack }, { &hit, TableEffect::mode }, { &filter, TableEffect::cutoff }, { &filter, TableEffect::slope } };
    for (const auto& c : cases)
    {
        const auto before = editor->decorRepaints;
        c.item->tick();
        c.item->tick();
        c.item->tick();
        EXPECT_LE (editor->decorRepaints - before, 1) << c.param; // at most the first tick's repaint
        // Adding 1 to the current value guarantees a change whatever the default is. The next tick
        // must repaint once, and the one after that must find nothing new.
        fx.set (c.param, fx.getParam (c.param) + 1.0f);
        const auto unchanged = editor->decorRepaints;
        c.item->tick();
        EXPECT_EQ (editor->decorRepaints, unchanged + 1) << c.param;
        c.item->tick();
        EXPECT_EQ (editor->decorRepaints, unchanged + 1) << c.param;
    }
    // A fresh editor pins the first tick to exactly one repaint, which the shared items above
    // cannot show. This item also names no "mode" and must still tick.
    auto fresh = built (fx, withParts ("[]", R"([{"type":"drumHit","attack":"Attack","sustain":"Sustain"}])"));
    fresh->decor[0].tick();
    EXPECT_EQ (fresh->decorRepaints, 1);
}

TEST (FaceDecor, aDrumHitOfAnyCountPaintsQuicklyOrNotAtAll)
{
    TableEffect fx;
    // Counts of 0 and -5 leave the item blank, while 1e9 must still draw a curve within the time
    // limit. Column 20 lies inside the 200 wide item, so a drawn curve has to light it.
    for (const auto* n : { "0", "-5", "1e9" })
    {
        auto editor = built (fx, withParts ("[]", juce::String (R"([{"type":"drumHit","attack":"Attack","sustain":"Sustain","x":0,"baseY":50,"width":200,"n":)") + n + "}]"));
        const auto started = std::chrono::steady_clock::now();
        const auto image = paintedDecor (*editor, 220, 100);
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5)) << n;
        EXPECT_EQ (litRows (image, 20) > 0, juce::String (n) == "1e9") << n;
    }
}

TEST (FaceDecor, theLedDecaysAndKeepsAFaintGlow)
{
    // ledStep updates the brightness in place and returns whether the change was large enough to
    // need a repaint.
    float brightness = 0.0f;
    EXPECT_TRUE (FaceDecor::ledStep (brightness, -49.9f)); // any level above -50 dB lights a dark lamp
    EXPECT_GT (brightness, 0.0f);
    EXPECT_TRUE (FaceDecor::ledStep (brightness, -10.0f));
    EXPECT_EQ (brightness, 1.0f);
    int steps = 0;
    // The lamp fades until a step becomes too small to report. The limit of 1000 ends the loop if
    // the fade never settles.
    while (FaceDecor::ledStep (brightness, -100.0f) && steps < 1000)
        ++steps;
    // A step removes 0.14 of the brightness and counts while it exceeds 0.02, so the last one
    // starts above 0.02 / 0.14 = 0.1429. It leaves 0.86 of that, just under 0.123 at the least, so
    // the lamp rests between 0.12 and 0.143.
    EXPECT_GT (brightness, 0.12f);
    EXPECT_LT (brightness, 0.02f / 0.14f); // the last step that was still larger than 0.02
    EXPECT_FALSE (FaceDecor::ledStep (brightness, -100.0f));
    // A NaN level must neither light the lamp nor ask for a repaint.
    EXPECT_FALSE (FaceDecor::ledStep (brightness, std::nanf ("")));

    // Through the item: the effect's input level drives it and the tick repaints its square.
    TableEffect fx;
    // This is the level that gave full brightness above, so a single tick is enough to light the
    // item.
    fx.inLevelDb = -10.0f;
    auto editor = built (fx, withParts ("[]", R"([{"type":"led","cx":20,"cy":20,"colour":"ffffffff"}])"));
    editor->decor[0].tick();
    EXPECT_EQ (editor->decorRepaints, 1);
    EXPECT_GT (paintedDecor (*editor, 40, 40).getPixelAt (20, 20).getBrightness(), 0.9f);
}

TEST (FaceDecor, rotorsTurnByTheirRatesAndBadRatesFallBack)
{
    // Exactly three rates are accepted; a list of two or four falls back as a whole to 0, 1 and 7
    // instead of being filled up or cut.
    const struct
    {
        const char* entry;
        std::array<float, 3> rates;
    } cases[] = { { "{}", { 0.0f, 1.0f, 7.0f } },
                  { R"({"rates":[2,3,4]})", { 2.0f, 3.0f, 4.0f } },
                  { R"({"rates":[2,3]})", { 0.0f, 1.0f, 7.0f } },
                  { R"({"rates":[2,3,4,5]})", { 0.0f, 1.0f, 7.0f } } };
    for (const auto& c : cases)
        EXPECT_EQ (FaceDecor::rotorRates (json (c.entry)), c.rates) << c.entry;
    // Parameter values are rounded and then kept between 0 and the last index: 1.5 becomes 2, and
    // -1 becomes 0.
    EXPECT_EQ (FaceDecor::choiceIndex (1.5f, 2), 2);
    EXPECT_EQ (FaceDecor::choiceIndex (-1.0f, 2), 0);

    // At speed 2 a plain three-armed rotor turns 7 degrees a tick: after 9 ticks an arm points at 63.
    TableEffect fx;
    fx.set (TableEffect::speed, 2.0f);
    auto editor = built (fx, withParts ("[]", R"([{"type":"rotor","speed":"Speed","cx":100,"cy":100,"radius":80,"style":"plain"}])"));
    // Looks for a bright pixel 50 out from the centre, with 0 degrees pointing up and angles
    // growing clockwise. So 0 degrees probes (100, 50), and 63 degrees probes (145, 77).
    auto armAt = [&] (float degrees)
    {
        const auto image = paintedDecor (*editor, 200, 200);
        const auto a = juce::degreesToRadians (degrees);
        return image.getPixelAt (juce::roundToInt (100.0f + 50.0f * std::sin (a)), juce::roundToInt (100.0f - 50.0f * std::cos (a))).getBrightness() > 0.6f;
    };
    EXPECT_TRUE (armAt (0.0f));
    for (int tick = 0; tick < 9; ++tick)
        editor->decor[0].tick();
    // The arms stand 120 degrees apart, so after 63 degrees of turning they point at 63, 183 and
    // 303 and leave the top empty.
    EXPECT_FALSE (armAt (0.0f));
    EXPECT_TRUE (armAt (63.0f));
    // One repaint per tick while the rotor turns.
    EXPECT_EQ (editor->decorRepaints, 9);
}

TEST (FaceDecor, aLayoutOfHostileCountsAndSizesBuildsTicksAndPaintsQuickly)
{
    TableEffect fx;
    // Live levels give the meters and lamps of the layout something to draw.
    fx.readouts[0] = -6.0f;
    fx.inLevelDb = -20.0f;
    auto editor = built (fx, fixtureText ("hostile.zantumixui"));
    // The unknown parameter is recorded as a problem, yet the editor still exists and must survive
    // ticking and painting.
    EXPECT_EQ (editor->problems.joinIntoString ("; "), "unknown parameter 1.0e300 in a fader");
    const auto started = std::chrono::steady_clock::now();
    // Calling the callback directly makes the number of ticks exact and needs no message loop.
    for (int tick = 0; tick < 3; ++tick)
        editor->timerCallback();
    const auto image = editortest::render (*editor);
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (10));
    EXPECT_EQ (image.getWidth(), 300);
}

TEST (FaceDecor, aLayoutOfTooManyEntriesUsesTheFirstAndSaysSo)
{
    // Both lists exceed their caps, 600 parts against 512 and 3000 decor entries against 2048, so
    // one build has to report both.
    TableEffect fx;
    juce::StringArray parts, decor;
    for (int i = 0; i < 600; ++i)
        parts.add (R"({"type":"knob","param":0,"x":10,"y":10,"size":40})");
    for (int i = 0; i < 3000; ++i)
        decor.add (R"({"kind":"hline","x":0,"y":10,"w":100,"n":10000})");
    auto editor = built (fx, withParts ("[" + parts.joinIntoString (",") + "]", "[" + decor.joinIntoString (",") + "]"));
    // The search matches a whole entry of the list, so the message must agree word for word,
    // including the counts.
    EXPECT_TRUE (editor->problems.contains ("too many parts (600): the first 512 are used")) << editor->problems.joinIntoString ("; ");
    EXPECT_TRUE (editor->problems.contains ("too many decor entries (3000): the first 2048 are used")) << editor->problems.joinIntoString ("; ");
    EXPECT_LE (editor->decor.size(), (size_t) LayoutEditor::maxDecorEntries);
}
