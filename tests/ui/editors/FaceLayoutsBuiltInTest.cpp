// The seven compiled-in face layouts against the real effects: each builds a
// layout editor without a problem or a log line, at the window values of its
// row, with the knobs, switches, choice buttons and meter of its row bound by
// name; the decor is of the listed kinds. The console EQ's knob skin turns
// with exactly one layer, and the Halo's rings follow a played chord. The
// generator writes the same text on every run, equal to the committed files.

#include "tests/ui/editors/EditorTestKit.h"
#include "tests/ui/editors/FaceTestKit.h"
#include "tools/resourcegen/FaceLayouts.h"
#include "ui/editors/DedicatedEditors.h"

#include <gtest/gtest.h>

#include <set>

using namespace editortest;

namespace
{
// The values are compared in the order the layout lists its buttons, so { 0, 1 } and { 1, 0 } are
// different expectations.
struct Choice
{
    const char* param;
    std::vector<int> values;
};

// What one layout must turn into. The table below fills it by position, so a field added or moved
// here has to be added or moved in each row as well.
struct Row
{
    const char* name;
    int code;
    int w, h;
    juce::uint32 top, bottom, ink;
    bool blackBezel;
    // Compared as ordered lists: the names must stand in the order in which the editor built its
    // knobs and its switch buttons.
    std::vector<const char*> knobs, switches;
    std::vector<Choice> choices;
    // Null means that the editor must have no meter reading at all; otherwise this is the source
    // name written in the meter part.
    const char* meter;
    // A set, so a kind counts once however many decor entries use it, and their order does not
    // matter.
    std::set<juce::String> decorKinds;
    bool skinnedButtons;
};

// The code picks the real effect through makePrepared and the name picks the layout, so the two
// must belong together: the knob names are looked up in that effect's own parameter table.
const Row rows[] = {
    { "PassiveEq", 57, 1000, 490, 0xff3b4a43, 0xff2a362f, 0xffece6d2, false, { "Low Freq", "Low Boost", "Low Atten", "High Freq", "High Boost", "Bandwidth", "Atten Freq", "High Atten", "Output" }, { "EQ In" }, {}, nullptr, { "rect", "text" }, false },
    { "ConsoleEq", 72, 900, 412, 0xffaa1818, 0xff000000, 0xffffffff, false, { "Input Gain", "High Pass", "Low", "Low Freq", "Mid", "Mid Freq", "High", "Drive", "Output" }, { "EQ In" }, {}, nullptr, { "text", "skinPlate" }, true },
    { "PlateReverb", 73, 1000, 310, 0xff3a3d42, 0xff25272b, 0xffeceef2, false, { "Decay", "Damping", "Pre-Delay", "Low Cut", "Width", "Mix" }, {}, {}, nullptr, { "roundRect", "line", "ellipse", "text" }, false },
    { "BassContour", 74, 1000, 330, 0xff222224, 0xff111112, 0xfff0d9a8, true, { "Level", "Drive", "Tune", "Mix" }, { "AutoTrace", "Phase", "Solo" }, {}, "gr0", { "text" }, true },
    { "WideChorus", 80, 704, 280, 0xff25272b, 0xff101113, 0xffe8e9ec, true, { "Width", "Mix" }, {}, { { "Mode", { 0, 1, 2, 3, 4, 5, 6, 7 } } }, nullptr, { "text" }, true },
    { "DigitalHall", 81, 700, 472, 0xff2e507c, 0xff0b1123, 0xffe9edf6, true, { "Reverb Time", "Bass Time", "Crossover", "Treble Decay", "Depth", "Pre-Delay", "Mix" }, {}, { { "Program", { 0, 1, 2 } } }, nullptr, { "text", "skinPlate" }, true },
    { "Halo", 106, 1040, 629, 0xff1c1c1f, 0xff111113, 0xffe8e8ea, true, { "Size", "Decay", "Pre-Delay", "Bloom", "Bloom Release", "Fade", "Shimmer Amount", "Low Cut", "High Cut", "Tilt", "Pan Rate", "Pan Note", "Pan Depth", "Pan Wave", "Tremolo Rate", "Tremolo Note", "Tremolo Depth", "Width", "Mix", "Out" }, { "Freeze", "Pan", "Tremolo" }, { { "Shimmer", { 0, 1, 2, 3 } }, { "Pan Sync", { 0, 1 } }, { "Tremolo Sync", { 0, 1 } } }, nullptr, { "haloRings", "text", "skinPlate" }, true },
};

// Reads the name as UTF-8 because the plain char constructor of juce::String expects ASCII. The
// index must be a valid parameter, since the result of paramInfo is dereferenced unchecked.
juce::String nameOf (const InsertEffect& fx, int param) { return juce::String (juce::CharPointer_UTF8 (fx.paramInfo (param)->name)); }

// Builds the editor while a recording logger is alive and hands its lines out through log. They
// are copied before returning because the logger ends with this function; whatever is logged later
// does not reach log.
std::unique_ptr<juce::Component> builtIn (InsertEffect& fx, const char* name, juce::StringArray& log)
{
    facetest::RecordingLogger logger;
    auto editor = createLayoutEditor (fx, name);
    log = logger.lines;
    return editor;
}
} // namespace

TEST (FaceLayoutsBuiltIn, everyLayoutBuildsItsRowOfControlsAgainstTheRealEffect)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto fx = makePrepared (row.code);
        // A fatal check ends the whole test, not just this row, so the rows after a failing one
        // are not looked at. It has to be fatal because the effect is dereferenced next.
        ASSERT_NE (fx, nullptr);
        juce::StringArray log;
        auto component = builtIn (*fx, row.name, log);
        auto* editor = dynamic_cast<LayoutEditor*> (component.get());
        ASSERT_NE (editor, nullptr) << log.joinIntoString ("\n");
        EXPECT_TRUE (editor->problems.isEmpty()) << editor->problems.joinIntoString ("; ");
        EXPECT_TRUE (log.isEmpty()) << log.joinIntoString ("\n");
        // From here on no timer tick can change the editor while its state is compared.
        editor->stopTimer();

        EXPECT_EQ (editor->getWidth(), row.w);
        EXPECT_EQ (editor->getHeight(), row.h);
        EXPECT_EQ (editor->top, row.top);
        EXPECT_EQ (editor->bottom, row.bottom);
        EXPECT_EQ (editor->ink, row.ink);
        EXPECT_TRUE (editor->dark);
        EXPECT_TRUE (editor->premium);
        EXPECT_FALSE (editor->slots);
        EXPECT_EQ (editor->meter.blackBezel, row.blackBezel);

        std::vector<juce::String> knobs;
        for (const auto& spec : editor->knobSpecs)
            knobs.push_back (nameOf (*fx, spec.param));
        // The row's char pointers are turned into strings first; comparing the pointers themselves
        // would compare addresses instead of names.
        EXPECT_EQ (knobs, std::vector<juce::String> (row.knobs.begin(), row.knobs.end()));

        std::vector<juce::String> switches;
        std::map<juce::String, std::vector<int>> choices;
        // buttonSpecs and buttons run in parallel: entry i of one describes entry i of the other.
        // Switches and choices share the two lists and are sorted apart here by the sign of the
        // value.
        for (size_t i = 0; i < editor->buttonSpecs.size(); ++i)
        {
            const auto& spec = editor->buttonSpecs[i];
            const auto name = nameOf (*fx, spec.param);
            // A negative value marks a switch, which flips its parameter. Zero and above is the
            // fixed value that a choice button writes, so 0 must count as a choice.
            if (spec.value < 0)
            {
                switches.push_back (name);
                EXPECT_EQ (editor->clicker.pathOf (*editor->buttons[i]), name);
            }
            else
            {
                const auto& info = *fx->paramInfo (spec.param);
                // A choice value has to be one the parameter can hold. One beyond the range would
                // be stored clamped, and its button would then not light, as value 7 on a range of
                // 0 to 3 shows in the parts test.
                EXPECT_GE (info.step, 1.0f) << name;
                EXPECT_LE ((float) spec.value, info.max) << name;
                EXPECT_GE ((float) spec.value, info.min) << name;
                choices[name].push_back (spec.value);
            }
            EXPECT_EQ (editor->buttons[i]->skinPainter != nullptr, row.skinnedButtons) << name;
        }
        EXPECT_EQ (switches, std::vector<juce::String> (row.switches.begin(), row.switches.end()));
        std::map<juce::String, std::vector<int>> expectedChoices;
        for (const auto& c : row.choices)
            expectedChoices[c.param] = c.values;
        // The map orders parameters by name, so only the order of the values within one parameter
        // matters. A row without choices expects an empty map, which also catches a choice button
        // nobody listed.
        EXPECT_EQ (choices, expectedChoices);

        // meterValue converts to true once a source is bound. This covers a layout without a meter
        // part, for which the loop over the parts below compares nothing.
        EXPECT_EQ ((bool) editor->meterValue, row.meter != nullptr);
        const auto document = FaceLayouts::document (row.name);
        std::set<juce::String> kinds;
        for (const auto& entry : *document["decor"].getArray())
            kinds.insert (entry["type"].toString());
        EXPECT_EQ (kinds, row.decorKinds);
        for (const auto& part : *document["parts"].getArray())
        {
            if (part["type"] == "meter")
            {
                EXPECT_EQ (part["source"].toString(), juce::String (row.meter));
            }
        }
    }
}

// Clicks through the Halo's buttons in layout order on one effect, so each click starts from what
// the earlier ones left behind. That is why the value before the click is read afresh for each
// button.
TEST (FaceLayoutsBuiltIn, aChoiceButtonWritesItsValueAndASwitchFlips)
{
    auto fx = makePrepared (106);
    juce::StringArray log;
    auto component = builtIn (*fx, "Halo", log);
    auto* editor = dynamic_cast<LayoutEditor*> (component.get());
    ASSERT_NE (editor, nullptr);
    editor->stopTimer();
    for (size_t i = 0; i < editor->buttonSpecs.size(); ++i)
    {
        const auto& spec = editor->buttonSpecs[i];
        const auto before = fx->getParam (spec.param);
        editor->buttons[i]->triggerClick();
        // triggerClick only posts a message, so the loop has to run briefly before the parameter
        // shows the click.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        if (spec.value >= 0)
            EXPECT_EQ (fx->getParam (spec.param), (float) spec.value) << nameOf (*fx, spec.param);
        else
            EXPECT_EQ (fx->getParam (spec.param), before < 0.5f ? 1.0f : 0.0f) << nameOf (*fx, spec.param);
    }
}

TEST (FaceLayoutsBuiltIn, theConsoleKnobSkinTurnsWithOneLayerAndItsOwnKnobsUseIt)
{
    const auto skin = FaceLayouts::document ("ConsoleEq")["skins"]["knobZantuMixsmooth19"];
    ASSERT_TRUE (skin.isObject());
    EXPECT_EQ (skin["type"].toString(), "knob");
    int rotating = 0;
    // A layer without a rotate entry yields an empty var, which converts to false and adds nothing
    // to the count.
    for (const auto& layer : *skin["layers"].getArray())
        rotating += (bool) layer["rotate"] ? 1 : 0;
    EXPECT_EQ (rotating, 1);

    auto fx = makePrepared (72);
    juce::StringArray log;
    auto component = builtIn (*fx, "ConsoleEq", log);
    auto* editor = dynamic_cast<LayoutEditor*> (component.get());
    ASSERT_NE (editor, nullptr);
    for (auto& knob : editor->knobs)
        EXPECT_TRUE (knob->skinPainter != nullptr);

    // The pointer is the only thing that moves: two angles differ near the rim's top only.
    const auto at = [&skin] (float angle)
    {
        // The image is cleared to transparent and has the size of the skin's bounds, so pixel
        // positions are skin positions and nothing but the skin contributes colour.
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        paintSkin (g, skin, {}, {}, { 0.0f, 0.0f, 100.0f, 100.0f }, angle);
        return image;
    };
    const auto up = at (0.0f), right = at (90.0f);
    // The centre is (50, 50) and angles run clockwise from the top. At 0 degrees the pointer
    // covers the pixel 30 above the centre, at 90 degrees the one 30 to its right; the pixel 10
    // below the centre is touched by neither.
    EXPECT_NE (up.getPixelAt (50, 20), right.getPixelAt (50, 20));
    EXPECT_NE (up.getPixelAt (80, 50), right.getPixelAt (80, 50));
    EXPECT_EQ (up.getPixelAt (50, 60), right.getPixelAt (50, 60));
}

TEST (FaceLayoutsBuiltIn, theHaloRingsCoreGrowsWithAPlayedChord)
{
    auto fx = makePrepared (106);
    juce::StringArray log;
    auto component = builtIn (*fx, "Halo", log);
    auto* editor = dynamic_cast<LayoutEditor*> (component.get());
    ASSERT_NE (editor, nullptr);
    editor->stopTimer();
    // Holds the decor array for the loop below, because getArray returns a pointer into the var
    // and not a copy.
    const auto ring = FaceLayouts::document ("Halo")["decor"];
    juce::var rings;
    for (const auto& entry : *ring.getArray())
        if (entry["type"] == "haloRings")
            rings = entry;
    ASSERT_TRUE (rings.isObject());
    const int cx = rings["cx"], cy = rings["cy"];

    // Sixty ticks without audio bring the rings to rest, so the later difference comes from the
    // chord and not from the start-up state.
    for (int i = 0; i < 60; ++i)
        editor->timerCallback();
    const auto quiet = render (*editor).getPixelAt (cx + 11, cy).getBrightness();

    // 512 * 60 = 30720 samples, which is 0.64 seconds at 48 kHz: exactly the sixty blocks fed
    // below.
    std::vector<float> chord (512 * 60);
    const auto a = testkit::sine (220.0, 48000.0, (int) chord.size(), 0.25f), c = testkit::sine (277.18, 48000.0, (int) chord.size(), 0.25f),
               e = testkit::sine (329.63, 48000.0, (int) chord.size(), 0.25f);
    for (size_t i = 0; i < chord.size(); ++i)
        chord[i] = a[i] + c[i] + e[i];
    // One block of audio, then one tick, so that the face follows the effect's readout as it rises
    // instead of seeing just its last value.
    for (int i = 0; i < 60; ++i)
    {
        feed (*fx, std::vector<float> (chord.begin() + i * 512, chord.begin() + (i + 1) * 512));
        editor->timerCallback();
    }
    // Checks the effect's own readout before the picture, so a failure tells whether the sound or
    // the drawing did not react.
    EXPECT_GT (fx->readouts[1].load(), 0.1f);
    const auto played = render (*editor).getPixelAt (cx + 11, cy).getBrightness();
    EXPECT_GT (played, quiet + 0.1f);
}

TEST (FaceLayoutsBuiltIn, theGeneratorWritesTheSameTextEveryTimeAndTheCommittedFilesMatch)
{
    const juce::File resources (ZANTU_COMMON_RESOURCES);
    EXPECT_EQ (FaceLayouts::names().size(), 7);
    for (const auto& name : FaceLayouts::names())
    {
        SCOPED_TRACE (name);
        // Two separate calls are compared, which would expose text that depends on anything
        // changing between runs of the generator.
        const auto first = FaceLayouts::text (name), second = FaceLayouts::text (name);
        EXPECT_EQ (first, second);
        // A missing file loads as an empty string and so fails here like a changed one. After a
        // change to the generator the files have to be written again.
        EXPECT_EQ (resources.getChildFile (name + ".zantumixui").loadFileAsString(), first);
        EXPECT_EQ (FaceLayout::layoutText (name), first);
    }
}
