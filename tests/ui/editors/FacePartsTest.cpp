// Face layout parts: binding by name or index, braced texts and automatic
// marks; the problems that reject a layout; the refresh cycle; switch and
// choice buttons; knob and fader geometry at their pixels; and edits made
// through every kind of control reaching a real Halo through the effect
// window's frame, with its undo.

#include "tests/support/MessagePump.h"
#include "tests/ui/editors/FacePartsKit.h"
#include "ui/controls/EffectTexts.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/look/text/Translation.h"

using namespace facetest;

namespace
{
// Switches the global interface language for one scope and puts the previous one back in the
// destructor, which also runs when a fatal check leaves the test early. Later tests therefore see
// the language they expect.
struct Language
{
    explicit Language (int language) : previous (uiLanguage.exchange (language)) {}
    ~Language() { uiLanguage = previous; }
    int previous;
};

// The mean of the three channels on a scale of 0 to 255, not the 0 to 1 value of
// juce::Colour::getBrightness.
int brightness (juce::Colour c) { return (c.getRed() + c.getGreen() + c.getBlue()) / 3; }
} // namespace

TEST (FaceParts, parametersBindByNameOrIndexAndNothingElse)
{
    TableEffect fx;
    auto editor = built (fx, layout());
    // Names match without regard to case but only as a whole, so "Mixer" does not find "Mix".
    // Numbers lose their fraction and must then lie in 0 to 11; 1e300 must be turned down although
    // it does not fit an int. A boolean does not pass as 0 or 1.
    const struct
    {
        const char* json;
        int index;
    } cases[] = { { "\"mix\"", TableEffect::mix }, { "\"LEVEL\"", TableEffect::level }, { "3", 3 }, { "3.9", 3 }, { "11", 11 }, { "12", -1 }, { "-1", -1 }, { "1e300", -1 }, { "true", -1 }, { "\"\"", -1 }, { "null", -1 }, { "[1]", -1 }, { "\"Mixer\"", -1 } };
    // The value goes through the JSON parser inside an object, so that it arrives with the type a
    // layout file would give it: whole number, fraction, boolean, null or array.
    for (const auto& c : cases)
        EXPECT_EQ (editor->resolveParam (json (juce::String ("{\"p\":") + c.json + "}")["p"]), c.index) << c.json;
}

TEST (FaceParts, onlyBracedSegmentsAreTranslated)
{
    Language indonesian (1);
    // Makes sure that the dictionary knows the word. Without this, an unbraced "Size" staying
    // "Size" would prove nothing.
    ASSERT_EQ (tr ("Size"), "Ukuran");
    EXPECT_EQ (LayoutEditor::translateBraced ("Size"), "Size");
    EXPECT_EQ (LayoutEditor::translateBraced ("{Size}"), "Ukuran");
    EXPECT_EQ (LayoutEditor::translateBraced ("A {Size} B {Size}"), "A Ukuran B Ukuran");
    // An opening brace without a closing one stays in the text as written, and a pair completed
    // before it is still translated.
    EXPECT_EQ (LayoutEditor::translateBraced ("{Size"), "{Size");
    EXPECT_EQ (LayoutEditor::translateBraced ("{Size} and {Size"), "Ukuran and {Size");
}

TEST (FaceParts, automaticMarksReplaceAFewMarksOnANearLinearKnob)
{
    TableEffect fx;
    auto editor = built (fx, withParts (R"([
        {"type":"knob","param":"Level","cx":100,"cy":100,"ringR":54,"marks":[[0,"zero"],[5,"five"]]},
        {"type":"knob","param":"Level","cx":300,"cy":100,"ringR":54,"marks":[[-12,"a"],[0,"b"],[6,"c"],[12,"d"]]},
        {"type":"knob","param":"Mode","cx":400,"cy":100,"ringR":54},
        {"type":"knob","param":"Level","cx":500,"cy":100,"ringR":0,"marks":[[1,"x"]]}])"));
    ASSERT_EQ (editor->knobSpecs.size(), 4u);
    juce::StringArray texts;
    std::vector<float> values;
    for (const auto& mark : editor->knobSpecs[0].marks)
    {
        texts.add (mark.text);
        values.push_back (mark.pos);
    }
    // Level runs from -12 to 12 dB, so the two marks of the layout give way to nine at steps of 3.
    // Numbers above zero carry a plus sign, and the texts "zero" and "five" are gone.
    EXPECT_EQ (texts.joinIntoString (" "), "-12 -9 -6 -3 0 +3 +6 +9 +12");
    EXPECT_EQ (values, (std::vector<float> { -12, -9, -6, -3, 0, 3, 6, 9, 12 }));
    EXPECT_EQ (editor->knobSpecs[1].marks.size(), 4u); // four own marks are kept
    EXPECT_EQ (editor->knobSpecs[1].marks[2].text, "c");
    EXPECT_TRUE (editor->knobSpecs[2].marks.empty()); // a choice parameter gets none
    EXPECT_EQ (editor->knobSpecs[3].marks.size(), 1u); // no ring: the marks stay as written
}

TEST (FaceParts, aBadEntryRejectsTheLayoutWithItsExactProblem)
{
    TableEffect fx;
    // The texts are compared in full, including the gaps where a name is missing. The entry
    // without type or parameter reports the parameter, so that is looked at before the type. Type
    // names are case-sensitive: "Text" is not "text".
    const struct
    {
        const char* parts;
        const char* decor;
        const char* problem;
    } cases[] = {
        { R"([{"type":"knob","param":12}])", "[]", "unknown parameter 12 in a knob" },
        { R"([{"type":"knob","param":true}])", "[]", "unknown parameter true in a knob" },
        { R"([{}])", "[]", "unknown parameter  in a " },
        { R"([{"type":"dial","param":0}])", "[]", "unknown part type dial" },
        { R"([{"type":"knob","param":0,"kind":"chrome"}])", "[]", "unknown knob kind chrome" },
        { R"([{"type":"button","param":0,"kind":"pad"}])", "[]", "unknown button kind pad" },
        { R"([{"type":"meter","source":"rms"}])", "[]", "unknown meter source rms" },
        { R"([{"type":"meter","source":"tube","param":"none"}])", "[]", "unknown meter source tube" },
        { "[]", R"([{"type":"Text"}])", "unknown decor type Text" },
        { "[]", R"([7])", "unknown decor type " },
        { "[]", R"([{"type":"drumHit","attack":"Attack"}])", "drumHit needs the parameters attack and sustain" },
        { "[]", R"([{"type":"filterResponse","cutoff":"Cutoff","slope":"Slope"}])", "filterResponse needs cutoff, resonance and slope" },
        { "[]", R"([{"type":"resonanceSpectrum"}])", "resonanceSpectrum needs the parameter depth" },
        { "[]", R"([{"type":"tapeReels","speed":"nope"}])", "tapeReels needs the parameter speed" },
        { "[]", R"([{"type":"rotor"}])", "rotor needs the parameter speed" },
    };
    for (const auto& c : cases)
    {
        // built has already checked the document's form without a complaint, so these problems
        // arise while the editor binds its parts and decor.
        auto editor = built (fx, withParts (c.parts, c.decor));
        EXPECT_EQ (editor->problems.joinIntoString ("; "), c.problem) << c.parts << c.decor;
        // A rejected layout leaves no controls or decor behind.
        EXPECT_TRUE (editor->knobs.empty() && editor->buttons.empty() && editor->decor.empty()) << c.parts << c.decor;
    }
}

TEST (FaceParts, oneBadPartAmongTwentyGivesTheGenericEditorAndALogLine)
{
    auto fx = editortest::makePrepared (106);
    juce::StringArray parts;
    // Indices 0 to 19 all exist in the Halo, so the inserted "Foo" is the single reason for the
    // layout to fail.
    for (int i = 0; i < 20; ++i)
        parts.add ("{\"type\":\"knob\",\"param\":" + juce::String (i) + ",\"cx\":" + juce::String (40 + 30 * i) + ",\"cy\":80}");
    parts.insert (7, R"({"type":"knob","param":"Foo"})");
    LayoutFolder folder;
    // The file has to be in the folder before createLayoutEditor is called, which picks the layout
    // up by the effect's layout name.
    folder.write ("Halo", withParts ("[" + parts.joinIntoString (",") + "]"));
    RecordingLogger log;
    auto editor = createLayoutEditor (*fx, "Halo");
    // One unknown parameter costs the whole face: the user gets the generic editor rather than a
    // face with a control missing. The log line is then the only trace of the reason.
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (editor.get()), nullptr);
    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].contains ("unknown parameter Foo in a knob")) << log.lines[0];

    // Without the bad part the same layout builds its twenty knobs.
    parts.remove (7);
    // The same file is overwritten and the next editor shows the new text, so the layout is read
    // again for each editor.
    folder.write ("Halo", withParts ("[" + parts.joinIntoString (",") + "]"));
    auto good = createLayoutEditor (*fx, "Halo");
    auto* face = dynamic_cast<LayoutEditor*> (good.get());
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->knobs.size(), 20u);
}

TEST (FaceParts, anUnderEntryMarksOnlyItsOwnItems)
{
    TableEffect fx;
    auto editor = built (fx, withParts (R"([{"type":"fader","param":"Mix"}])",
                                        R"([{"type":"text","under":true},{"type":"rect"},{"type":"line","under":false}])"));
    // A fader puts a decor item of its own in front, which shifts the indices of the layout's
    // entries by one. The flag set on the first entry must reach neither that item nor the entries
    // after it.
    ASSERT_EQ (editor->decor.size(), 4u); // the fader's tick, then the three entries
    EXPECT_FALSE (editor->decor[0].under);
    EXPECT_TRUE (editor->decor[1].under);
    EXPECT_FALSE (editor->decor[2].under);
    EXPECT_FALSE (editor->decor[3].under);
}

TEST (FaceParts, theFaceFollowsOutsideChangesOnItsRefreshCycle)
{
    TableEffect fx;
    auto editor = built (fx, withParts (R"([
        {"type":"knob","param":"Mix","cx":100,"cy":100},
        {"type":"knob","param":"Level","cx":300,"cy":100,"showParam":"Switch","showValue":0},
        {"type":"knob","param":"Depth","cx":300,"cy":100,"showParam":"Switch","showValue":1},
        {"type":"fader","param":"Resonance","x":400,"y":20}])"));
    // These references are taken once and used through all the ticks, so a refresh has to update
    // the controls in place and not build new ones. In extras a fader is followed by its value
    // label.
    auto& mixKnob = *editor->knobs[0];
    auto& fader = dynamic_cast<LayoutFader&> (*editor->extras[0]);
    auto& faderLabel = dynamic_cast<juce::Label&> (*editor->extras[1]);
    // Two knobs share one place, and the Switch parameter decides which is shown: the one whose
    // showValue equals its value. The value label has to follow its knob, or two readings would
    // overlap.
    EXPECT_TRUE (editor->knobs[1]->isVisible() && editor->valueLabels[1]->isVisible());
    EXPECT_FALSE (editor->knobs[2]->isVisible() || editor->valueLabels[2]->isVisible());

    fx.set (TableEffect::mix, 80.0f);
    fx.set (TableEffect::toggleParam, 1.0f);
    editor->timerCallback();
    // The pair swaps within one tick.
    EXPECT_FALSE (editor->knobs[1]->isVisible() || editor->valueLabels[1]->isVisible());
    EXPECT_TRUE (editor->knobs[2]->isVisible() && editor->valueLabels[2]->isVisible());
    // Together with the tick above this makes fourteen, one short of the fifteenth, on which the
    // knobs are refreshed. Mix is already 80 in the effect while the knob still shows its default
    // of 50.
    for (int tick = 2; tick < 15; ++tick)
        editor->timerCallback();
    EXPECT_EQ (mixKnob.getValue(), 50.0) << "the knob moved before its refresh";
    editor->timerCallback();
    EXPECT_EQ (mixKnob.getValue(), 80.0);
    EXPECT_EQ (editor->valueLabels[0]->getText(), EffectUi::formatParamValue (TableEffect::table[0], 80.0));

    // A fader follows on every tick, but not while its mouse button is down; its label always does.
    fx.set (TableEffect::resonance, 30.0f);
    editor->timerCallback();
    EXPECT_EQ (fader.getValue(), 30.0);
    // Stands in for a held mouse button. Without this guard a tick would pull the cap away from
    // under the user's hand.
    fader.dragging = true;
    fx.set (TableEffect::resonance, 70.0f);
    editor->timerCallback();
    EXPECT_EQ (fader.getValue(), 30.0);
    EXPECT_EQ (faderLabel.getText(), EffectUi::formatParamValue (TableEffect::table[TableEffect::resonance], 70.0));
    fader.dragging = false;
    editor->timerCallback();
    EXPECT_EQ (fader.getValue(), 70.0);
}

TEST (FaceButtons, switchesAndChoicesWriteClampedValuesAndRelightAtOnce)
{
    editortest::Announcements announcements;
    TableEffect fx;
    auto editor = built (fx, withParts (R"([
        {"type":"button","param":"Switch","title":"Freeze"},
        {"type":"button","param":"Half","title":"Half"},
        {"type":"button","param":"Mode","value":0,"title":"A"},
        {"type":"button","param":"Mode","value":1,"title":"B"},
        {"type":"button","param":"Mode","value":2},
        {"type":"button","param":"Mode","value":7,"title":"Seven"}])"));
    auto& buttons = editor->buttons;
    ASSERT_EQ (buttons.size(), 6u);

    // A switch goes to its maximum from below the middle of its range and to its minimum
    // otherwise: for Switch 0.3 becomes 1 and 0.5 becomes 0. Half has a maximum of 0.5, so it has
    // to flip to 0.5 and not to 1.
    const struct
    {
        int button, param;
        float before, after;
    } writes[] = { { 0, TableEffect::toggleParam, 0.3f, 1.0f }, { 0, TableEffect::toggleParam, 0.5f, 0.0f }, { 1, TableEffect::half, 0.0f, 0.5f }, { 1, TableEffect::half, 0.5f, 0.0f }, { 5, TableEffect::mode, 0.0f, 3.0f } };
    for (const auto& w : writes)
    {
        // Sets the starting value behind the editor's back, with no refresh in between, so the
        // click has to work from the value in the effect.
        fx.set (w.param, w.before);
        // Calls the handler straight, so the write has happened when it returns and no message
        // loop is needed.
        buttons[(size_t) w.button]->onClick();
        EXPECT_EQ (fx.getParam (w.param), w.after) << w.button << " from " << w.before;
    }
    EXPECT_FALSE (buttons[5]->getToggleState()); // 7 was stored as 3, which is not 7

    // The three choices of one parameter relight in the same click.
    buttons[3]->onClick();
    EXPECT_EQ (fx.getParam (TableEffect::mode), 1.0f);
    EXPECT_FALSE (buttons[2]->getToggleState());
    EXPECT_TRUE (buttons[3]->getToggleState());
    EXPECT_FALSE (buttons[4]->getToggleState());
    buttons[4]->onClick();
    EXPECT_FALSE (buttons[3]->getToggleState());
    EXPECT_TRUE (buttons[4]->getToggleState());

    // The clicks above have announced their titles too, so the list is emptied to count from here.
    announcements.sink.entries.clear();
    fx.set (TableEffect::toggleParam, 0.0f);
    buttons[0]->onClick();
    buttons[4]->onClick(); // no title: nothing
    // Second click on the same switch: the first took it from 0 to 1 and was announced as on, this
    // one takes it back and must be announced as off.
    buttons[0]->onClick();
    ASSERT_EQ (announcements.sink.entries.size(), 2u);
    EXPECT_EQ (announcements.sink.entries[0].text, "Freeze" + tr (" on"));
    EXPECT_EQ (announcements.sink.entries[0].priority, 50);
    EXPECT_EQ (announcements.sink.entries[1].text, "Freeze" + tr (" off"));

    // Switches carry their parameter's name for learning; choices do not.
    EXPECT_EQ (editor->clicker.pathOf (*buttons[0]), "Switch");
    EXPECT_EQ (editor->clicker.pathOf (*buttons[1]), "Half");
    EXPECT_EQ (editor->clicker.pathOf (*buttons[2]), "");
}

TEST (FaceKnobs, pointAtTheirEndsAndEveryBuiltInKindDrawsItsPointer)
{
    TableEffect fx;
    for (const auto* kind : { "bakelite", "silver", "smooth", "black" })
    {
        auto editor = built (fx, withParts ("[{\"type\":\"knob\",\"param\":\"Mix\",\"cx\":50,\"cy\":50,\"size\":80,\"kind\":\"" + juce::String (kind) + "\"}]"));
        auto& knob = *editor->knobs[0];
        // The full range sweeps 300 degrees, from lower left over the top to lower right, with 0
        // degrees pointing straight up.
        EXPECT_FLOAT_EQ (knob.angleOf (0.0), -150.0f);
        EXPECT_FLOAT_EQ (knob.angleOf (100.0), 150.0f);

        // The pointer at -150 degrees (lower left) is there at the minimum and gone at the maximum.
        const auto r = 80.0f / 2.0f - 3.0f;
        // The component is 80 wide, so its centre is (40, 40) and r is 37. The direction for -150
        // degrees is (-0.5, 0.866) with y growing downwards; 0.7 * 37 = 25.9 along it gives about
        // (27.05, 62.43), which is pixel (27, 62).
        const auto probe = juce::Point<float> (40.0f, 40.0f) + juce::Point<float> (-0.5f, 0.8660254f) * (0.7f * r);
        auto shot = [&] (double value)
        {
            // No notification, so the knob is only drawn at the value and the effect keeps its
            // own.
            knob.setValue (value, juce::dontSendNotification);
            return editortest::render (knob).getPixelAt (juce::roundToInt (probe.x), juce::roundToInt (probe.y));
        };
        const auto atMin = shot (0.0), atMax = shot (100.0);
        // The silver knob has a dark pointer on a light body, so the comparison turns round. The
        // margin of 80 out of 255 keeps shading of the body from passing for a pointer.
        const auto pointerIsDark = juce::String (kind) == "silver";
        if (pointerIsDark)
            EXPECT_LT (brightness (atMin), brightness (atMax) - 80) << kind;
        else
            EXPECT_GT (brightness (atMin), brightness (atMax) + 80) << kind;
    }
}

TEST (LayoutFader, tracksCapMarksAndLabelSitWhereTheyShould)
{
    TableEffect fx;
    auto editor = built (fx, withParts (R"([
        {"type":"fader","param":"Mix","x":100,"y":50},
        {"type":"fader","param":"Mix","x":200,"y":50,"marks":[[50,"half"]]},
        {"type":"fader","param":"Mix","x":300,"y":50,"valueY":300},
        {"type":"fader","param":"Mix","x":400,"y":50,"capW":40,"orientation":"Horizontal"}])"));
    // extras holds a fader and its label in turn, so fader i is entry 2i and its label entry 2i +
    // 1. The cast to a reference throws if that order changes, which fails the test at once.
    auto fader = [&] (int i) -> LayoutFader&
    { return dynamic_cast<LayoutFader&> (*editor->extras[(size_t) (2 * i)]); };
    auto label = [&] (int i) -> juce::Component&
    { return *editor->extras[(size_t) (2 * i + 1)]; };

    EXPECT_EQ (fader (0).getBounds(), juce::Rectangle<int> (100, 50, 60, 180));
    // The label is 92 wide and centred on the fader: 100 + 30 - 46 = 84. It starts 2 below the
    // fader's end: 50 + 180 + 2 = 232.
    EXPECT_EQ (label (0).getBounds(), juce::Rectangle<int> (84, 232, 92, 14));
    // valueY gives the middle of the label, not its top: 300 - 14 / 2 = 293.
    EXPECT_EQ (label (2).getBounds(), juce::Rectangle<int> (284, 293, 92, 14));
    EXPECT_TRUE (fader (3).vertical); // only "horizontal" in small letters turns it

    // Track from y 10 to 170 at x 30, the cap 34 x 22.
    fader (0).setValue (0.0, juce::dontSendNotification);
    auto image = editortest::render (fader (0));
    EXPECT_EQ (image.getPixelAt (30, 11).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (30, 168).getAlpha(), 255);
    EXPECT_LT (image.getPixelAt (30, 8).getAlpha(), 60);
    EXPECT_EQ (fader (0).capBounds().getWidth(), 34.0f);
    EXPECT_EQ (fader (0).capBounds().getHeight(), 22.0f);
    // At the minimum the cap's centre stops 3 pixels short of the track's end at 170.
    EXPECT_FLOAT_EQ (fader (0).capBounds().getCentreY(), 167.0f);
    EXPECT_EQ (fader (3).capBounds().getWidth(), 40.0f);

    // With marks: the track moves to x 19.2 and the tick starts at x 30.7, at the mark's height.
    auto& marked = fader (1);
    EXPECT_FLOAT_EQ (marked.trackCentre(), 19.2f);
    // Moves the cap to the top first. At 50 it would cover the tick that the pixels below look
    // for.
    marked.setValue (100.0, juce::dontSendNotification);
    image = editortest::render (marked);
    // 50 is the middle of the range and so lies halfway down the fader: 180 / 2 = 90.
    const auto tickY = (int) std::trunc (marked.positionOf (50.0));
    EXPECT_EQ (tickY, 90);
    // The pixel on the tick is nearly opaque, the one two rows higher nearly clear, and the one
    // left of the tick's start clearly weaker. Together they pin down its height, its thickness
    // and where it begins.
    EXPECT_GT (image.getPixelAt (33, tickY).getAlpha(), 200);
    EXPECT_LT (image.getPixelAt (33, tickY - 2).getAlpha(), 60);
    EXPECT_LT (image.getPixelAt (29, tickY).getAlpha(), 130);
}

TEST (FaceEdits, everyControlReachesTheHaloAndTheFrameUndoesIt)
{
    // The editors have to be installed, and the fixture layout written, before the frame is made,
    // because the frame builds its editor for the effect right then.
    installDedicatedEffectEditors();
    auto fx = editortest::makePrepared (106);
    LayoutFolder folder;
    folder.write ("Halo", fixtureText ("halo-edits.zantumixui"));
    editortest::Framed framed (*fx);
    auto* editor = dynamic_cast<LayoutEditor*> (framed.editor());
    ASSERT_NE (editor, nullptr);
    // The ticks further down are made by hand, so a running timer must not refresh the face in
    // between.
    editor->stopTimer();
    framed.settle();
    // Looked up by name, so the test does not depend on the order of the Halo's parameters.
    const auto mix = editor->resolveParam ("Mix"), out = editor->resolveParam ("Out"), freeze = editor->resolveParam ("Freeze"),
               shimmer = editor->resolveParam ("Shimmer");
    auto& knob = *editor->knobs[0];
    auto& fader = dynamic_cast<LayoutFader&> (*editor->extras[0]);
    const auto centre = knob.getLocalBounds().getCentre().toFloat();

    const float mixAtStart = fx->getParam (mix);
    // Up and to the right raises the value. Each edit is also compared with the control's own
    // value, so that the control and the effect cannot drift apart.
    editortest::drag (knob, centre, { centre + juce::Point<float> (10.0f, -10.0f), centre + juce::Point<float> (30.0f, -30.0f) });
    EXPECT_GT (fx->getParam (mix), mixAtStart);
    EXPECT_EQ (fx->getParam (mix), (float) knob.getValue());
    const auto afterDrag = fx->getParam (mix);
    knob.mouseWheelMove (editortest::mouse (knob, centre), editortest::wheel (1.0f));
    EXPECT_NE (fx->getParam (mix), afterDrag);
    EXPECT_EQ (fx->getParam (mix), (float) knob.getValue());
    // A typed value has to arrive exactly and reach the label without waiting for a tick. The
    // accessibility check near the end relies on this 42.
    knob.applyTypedValue (42.0);
    EXPECT_EQ (fx->getParam (mix), 42.0f);
    EXPECT_EQ (editor->valueLabels[0]->getText(), EffectUi::formatParamValue (*fx->paramInfo (mix), 42.0));

    const auto faderCentre = fader.getLocalBounds().getCentre().toFloat();
    editortest::drag (fader, faderCentre, { faderCentre + juce::Point<float> (20.0f, -20.0f) });
    EXPECT_GT (fx->getParam (out), 0.0f);
    EXPECT_EQ (fx->getParam (out), (float) fader.getValue());

    auto& freezeButton = *editor->buttons[0];
    freezeButton.triggerClick();
    // The click is posted as a message, so the test pumps the queue until the effect has changed
    // or the limit runs out, instead of trusting a fixed wait.
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return fx->getParam (freeze) == 1.0f; },
                                     10000));
    EXPECT_TRUE (freezeButton.getToggleState());
    editor->buttons[3]->triggerClick();
    EXPECT_TRUE (testkit::pumpUntil ([&]
                                     { return fx->getParam (shimmer) == 2.0f; },
                                     10000));

    // The frame's undo takes the last edit back; the face shows it after its refresh.
    framed.settle();
    // The argument picks the direction: false undoes, true redoes. Shimmer goes back from 2 to the
    // 1 it had before the click, while the earlier edits of Mix, Out and Freeze stay.
    framed.frame.stepUndo (false);
    EXPECT_EQ (fx->getParam (shimmer), 1.0f);
    // Undo changes the effect and not the buttons. Their lights follow on the next refresh, which
    // is at most ticksPerRefresh ticks away.
    for (int tick = 0; tick < FaceEditor::ticksPerRefresh; ++tick)
        editor->timerCallback();
    EXPECT_TRUE (editor->buttons[2]->getToggleState());
    EXPECT_FALSE (editor->buttons[3]->getToggleState());
    framed.frame.stepUndo (true);
    EXPECT_EQ (fx->getParam (shimmer), 2.0f);
    for (int tick = 0; tick < FaceEditor::ticksPerRefresh; ++tick)
        editor->timerCallback();
    EXPECT_TRUE (editor->buttons[3]->getToggleState());

    // The screen reader reads and sets the knob, and hears the lit state of a switch.
    auto knobHandler = knob.createAccessibilityHandler();
    ASSERT_NE (knobHandler->getValueInterface(), nullptr);
    EXPECT_DOUBLE_EQ (knobHandler->getValueInterface()->getCurrentValue(), 42.0);
    // The value set through the accessibility interface has to take the same way to the effect as
    // a drag does, not just move the knob on the screen.
    knobHandler->getValueInterface()->setValue (30.0);
    EXPECT_EQ (fx->getParam (mix), 30.0f);
    auto buttonHandler = freezeButton.createAccessibilityHandler();
    EXPECT_TRUE (buttonHandler->getCurrentState().isChecked());
    // Freeze changes in the effect without a click. The handler made before the change has to
    // report the new state, so it must read the button each time it is asked.
    fx->setParamClamped (freeze, 0.0f);
    editor->refresh();
    EXPECT_FALSE (buttonHandler->getCurrentState().isChecked());
}
