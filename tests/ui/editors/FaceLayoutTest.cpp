// The face layout loader: which documents are accepted and which refused (and
// what the caller then gets), the window's defaults, and the override folder
// with the files that must never block, crash or exhaust the loader.

#include "tests/ui/editors/FaceTestKit.h"
#include "ui/controls/GenericEffectEditor.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/editors/FaceValues.h"

#include <sys/stat.h>

using namespace facetest;

namespace
{
std::unique_ptr<InsertEffect> halo() { return editortest::makePrepared (106); }

/** The editor a layout text builds through the override folder, with the lines it logged. */
struct Built
{
    std::unique_ptr<juce::Component> editor;
    juce::StringArray log;
    // Null when the layout was refused and the generic editor took its place.
    LayoutEditor* layoutEditor() const { return dynamic_cast<LayoutEditor*> (editor.get()); }
};

// Writes the text as the override, then installs the logger, so the log covers just the editor's
// creation. Folder and logger are gone when this returns; the editor must not depend on either.
Built build (InsertEffect& fx, const juce::String& text)
{
    LayoutFolder folder;
    folder.write ("Halo", text);
    RecordingLogger logger;
    Built built;
    built.editor = createLayoutEditor (fx, "Halo");
    built.log = logger.lines;
    return built;
}
} // namespace

TEST (FaceLayoutLoading, documentsAreAcceptedOrRefusedByFormatVersionAndWindow)
{
    struct Case
    {
        const char* text;
        const char* diagnostic; // empty: accepted
    };
    // Versions from 1 up to but not including 2 are accepted, and "window" must be an object. The
    // size may be at most 8000 by 4000. A width of 0.5 is refused, and a height given as the text
    // "8000" is read as a number, so it is refused too.
    const Case cases[] = {
        { R"({"format":"zantumixui","version":1,"window":{}})", "" },
        { R"({"format":"zantumixui","version":1.5,"window":{}})", "" },
        { R"({"format":"zantumixui","version":1.9,"window":{}})", "" },
        { R"({"format":"zantumixui","version":0.9,"window":{}})", "not a zantumixui layout (version 1)" },
        { R"({"format":"zantumixui","version":2,"window":{}})", "not a zantumixui layout (version 1)" },
        { R"({"format":"zantumixui","window":{}})", "not a zantumixui layout (version 1)" },
        { R"({"format":"zantumixui","version":null,"window":{}})", "not a zantumixui layout (version 1)" },
        { R"({"format":"Zantumixui","version":1,"window":{}})", "not a zantumixui layout (version 1)" },
        { R"({"format":"zantumixui","version":1})", "not a zantumixui layout (version 1)" },
        { R"({"format":"zantumixui","version":1,"window":[]})", "not a zantumixui layout (version 1)" },
        { R"([{"format":"zantumixui","version":1,"window":{}}])", "not a zantumixui layout (version 1)" },
        { R"("zantumixui")", "not a zantumixui layout (version 1)" },
        { R"({"format":"zantumixui","version":1,"window":{"w":0}})", "window size out of range" },
        { R"({"format":"zantumixui","version":1,"window":{"w":-5}})", "window size out of range" },
        { R"({"format":"zantumixui","version":1,"window":{"w":100000}})", "window size out of range" },
        { R"({"format":"zantumixui","version":1,"window":{"w":1e300}})", "window size out of range" },
        { R"({"format":"zantumixui","version":1,"window":{"h":4001}})", "window size out of range" },
        { R"({"format":"zantumixui","version":1,"window":{"w":0.5}})", "window size out of range" },
        { R"({"format":"zantumixui","version":1,"window":{"w":"nan","h":"8000"}})", "window size out of range" },
        { R"({"format":"zantumixui","version":1,"window":{"w":8000,"h":4000}})", "" },
        // The framework's number reader would take the character after the sign as a digit.
        { R"({"format":"zantumixui","version":1,"window":{"w":-})", "invalid JSON: a minus sign without a number" },
    };
    for (const auto& c : cases)
    {
        const auto checked = FaceLayout::check (c.text);
        EXPECT_EQ (checked.diagnostic, juce::String (c.diagnostic)) << c.text;
        // The document is void exactly when there is a diagnostic, so a caller can test either
        // one.
        EXPECT_EQ (checked.document.isVoid(), juce::String (c.diagnostic).isNotEmpty()) << c.text;
    }
    // Just the prefix is compared, because the rest of the message comes from the parser.
    EXPECT_TRUE (FaceLayout::check (R"({"format":"zantumixui",)").diagnostic.startsWith ("invalid JSON: ")) << "broken JSON";
    EXPECT_TRUE (FaceLayout::check ("").diagnostic.isNotEmpty());
}

TEST (FaceLayoutLoading, aRefusedLayoutGivesTheGenericEditorAndOneLogLine)
{
    auto fx = halo();
    // The four texts fail at different stages: version, window size, JSON syntax, and a part
    // naming an unknown parameter. The last one passes FaceLayout::check and is refused when the
    // editor is built.
    for (const auto* text : { R"({"format":"zantumixui","version":2,"window":{}})", R"({"format":"zantumixui","version":1,"window":{"w":100000}})",
                              "{ broken", R"({"format":"zantumixui","version":1,"window":{},"parts":[{"type":"knob","param":"Nope"}]})" })
    {
        const auto built = build (*fx, text);
        ASSERT_NE (built.editor, nullptr) << text;
        EXPECT_NE (dynamic_cast<GenericEffectEditor*> (built.editor.get()), nullptr) << text;
        EXPECT_GT (built.editor->getWidth(), 0) << text;
        // Exactly one line, so a refusal is neither silent nor reported twice.
        ASSERT_EQ (built.log.size(), 1) << text;
        EXPECT_TRUE (built.log[0].startsWith ("face layout \"Halo\" rejected: ")) << built.log[0];
    }
    // Every problem of the parts and decor is named, joined in order.
    const auto built = build (*fx, layout ("{}", R"("parts":[{"type":"dial","param":0}],"decor":[{"type":"glow"}])"));
    ASSERT_EQ (built.log.size(), 1);
    // One wrong part does not stop the reading: the decor is still examined, and both problems end
    // up in the same line, separated by "; ".
    EXPECT_EQ (built.log[0], "face layout \"Halo\" rejected: unknown part type dial; unknown decor type glow");
}

TEST (FaceLayoutLoading, anEmptyWindowTakesEveryDefault)
{
    auto fx = halo();
    // The layout has an empty window, so the values below come from the loader's defaults.
    const auto built = build (*fx, layout());
    auto* editor = built.layoutEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (built.log.isEmpty());
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 400);
    EXPECT_EQ (editor->top, 0xff34373du);
    EXPECT_EQ (editor->bottom, 0xff1b1d21u);
    EXPECT_EQ (editor->ink, 0xfff3eee2u);
    EXPECT_TRUE (editor->dark);
    EXPECT_TRUE (editor->premium);
    EXPECT_FALSE (editor->slots);
    EXPECT_TRUE (editor->meter.blackBezel);
    EXPECT_TRUE (editor->isTimerRunning());
    // The interval is in whole milliseconds, hence the integer division.
    EXPECT_EQ (editor->getTimerInterval(), 1000 / FaceEditor::timerHz);

    // "nan" reads as missing: the default size, not a refusal.
    const auto nan = build (*fx, layout (R"({"w":"nan","h":null})"));
    ASSERT_NE (nan.layoutEditor(), nullptr);
    EXPECT_EQ (nan.editor->getWidth(), 600);
    EXPECT_EQ (nan.editor->getHeight(), 400);

    const auto plain = build (*fx, layout (R"({"premium":false,"slots":true,"blackBezel":true,"w":320.9,"h":"200","dark":0,"top":"#ff-11-22-33"})"));
    auto* plainEditor = plain.layoutEditor();
    ASSERT_NE (plainEditor, nullptr);
    EXPECT_FALSE (plainEditor->premium);
    // Slots and the black bezel were both requested, but they belong to the decorated face and are
    // dropped when "premium" is false.
    EXPECT_FALSE (plainEditor->slots);
    EXPECT_FALSE (plainEditor->meter.blackBezel);
    EXPECT_FALSE (plainEditor->dark);
    // Fractions are cut, not rounded: 320.9 gives 320.
    EXPECT_EQ (plainEditor->getWidth(), 320);
    EXPECT_EQ (plainEditor->getHeight(), 200);
    // Characters that are not hex digits are skipped, so "#ff-11-22-33" reads as ff112233.
    EXPECT_EQ (plainEditor->top, 0xff112233u);
}

TEST (FaceLayoutLoading, valuesReadThroughOneCheckedReader)
{
    // The values mix wrong types and extreme sizes, which a hand-written layout can contain.
    const auto o = json (R"({"big":1e300,"neg":-1e300,"text":"12.5","flag":"true","zero":0,"nul":null,"arr":[1,2],
                              "long":"0x12345678abcdef01","num":12345678,"odd":"zz80ff00gg"})");
    // The number is limited to the range before it becomes an integer, so 1e300 gives 64 and
    // -1e300 gives 0. Null and a missing key both give the default of 7.
    EXPECT_EQ (FaceValues::integer (o, "big", 7, 0, 64), 64);
    EXPECT_EQ (FaceValues::integer (o, "neg", 7, 0, 64), 0);
    EXPECT_EQ (FaceValues::integer (o, "nul", 7, 0, 64), 7);
    EXPECT_EQ (FaceValues::integer (o, "missing", 7, 0, 64), 7);
    EXPECT_FLOAT_EQ (FaceValues::real (o, "text", 0.0f), 12.5f);
    // An array is present but is no number, so it reads as 0 and not as the default of 3.
    EXPECT_FLOAT_EQ (FaceValues::real (o, "arr", 3.0f), 0.0f);
    EXPECT_TRUE (FaceValues::flag (o, "flag", false));
    // A zero that is present overrides the default of true, while the null in the next check
    // leaves that default standing.
    EXPECT_FALSE (FaceValues::flag (o, "zero", true));
    EXPECT_TRUE (FaceValues::flag (o, "nul", true));
    // Of more than eight hex digits the last eight count, so the long text gives abcdef01.
    EXPECT_EQ (FaceValues::colour (o, "long", 0), 0xabcdef01u);
    // A JSON number is taken by its decimal digits, which are then read as hex: 12345678 becomes
    // 0x12345678, not its numeric value.
    EXPECT_EQ (FaceValues::colour (o, "num", 0), 0x12345678u);
    // Without the letters that are no hex digits, 80ff00 remains. Six digits leave the alpha byte
    // at 0; no opaque alpha is added.
    EXPECT_EQ (FaceValues::colour (o, "odd", 0), 0x80ff00u);
    EXPECT_EQ (FaceValues::colour (o, "missing", 0xff010203), 0xff010203u);
}

TEST (FaceLayoutLoading, theOverrideFolderWinsAndAnEditShowsAtTheNextOpening)
{
    auto fx = halo();
    LayoutFolder folder;
    folder.write ("Halo", layout (R"({"w":321,"h":123})"));
    RecordingLogger logger;
    auto first = createLayoutEditor (*fx, "Halo");
    ASSERT_NE (dynamic_cast<LayoutEditor*> (first.get()), nullptr);
    EXPECT_EQ (first->getWidth(), 321);

    folder.write ("Halo", layout (R"({"w":444,"h":123})"));
    // The open editor keeps the layout it was built from; the changed file is read when the next
    // editor is created.
    EXPECT_EQ (first->getWidth(), 321);
    auto second = createLayoutEditor (*fx, "Halo");
    EXPECT_EQ (second->getWidth(), 444);
    EXPECT_TRUE (logger.lines.isEmpty());
}

TEST (FaceLayoutLoading, filesThatAreNotSmallRegularFilesAreSkippedWithoutBlocking)
{
    LayoutFolder folder;
    // Taken before anything is placed in the folder, this is the text that the skipped files below
    // must fall back to.
    const auto builtIn = FaceLayout::layoutText ("Halo"); // no file of the name: compiled in
    ASSERT_TRUE (builtIn.contains ("zantumixui"));

    // A directory of the layout's name: the compiled-in layout, silently.
    {
        // A directory counts as no override at all, so unlike the unreadable files further down it
        // leaves no log line.
        ASSERT_TRUE (folder.file ("Halo").createDirectory());
        RecordingLogger logger;
        EXPECT_EQ (FaceLayout::layoutText ("Halo"), builtIn);
        EXPECT_TRUE (logger.lines.isEmpty());
        folder.file ("Halo").deleteRecursively();
    }
    // A whole layout followed by a NUL and more: read as text it ended at the NUL and passed.
    {
        // The explicit length of 10 keeps the NUL and the nine characters after it; without it the
        // string would end before its first character.
        const auto bytes = layout (R"({"w":222})").toStdString() + std::string ("\0 trailing", 10);
        ASSERT_TRUE (folder.file ("Halo").replaceWithData (bytes.data(), bytes.size()));
        RecordingLogger logger;
        EXPECT_EQ (FaceLayout::layoutText ("Halo"), builtIn);
        // An override that exists but is skipped is reported once, so the user can tell why it has
        // no effect.
        EXPECT_EQ (logger.lines.size(), 1);
        folder.file ("Halo").deleteFile();
    }
    // A pipe would block a plain read forever; a 50 MB file is over the cap.
    {
        // Opening a pipe for reading waits for a writer, and none ever comes here. The loader
        // therefore has to look at the file type before it opens the file.
        ASSERT_EQ (::mkfifo (folder.file ("Halo").getFullPathName().toRawUTF8(), 0600), 0);
        RecordingLogger logger;
        EXPECT_EQ (FaceLayout::layoutText ("Halo"), builtIn);
        EXPECT_EQ (logger.lines.size(), 1);
        folder.file ("Halo").deleteFile();
    }
    {
        {
            // The inner scope closes the stream, so the last byte is written out before the loader
            // looks at the size.
            juce::FileOutputStream out (folder.file ("Halo"));
            ASSERT_TRUE (out.openedOk());
            // Seeking to one byte before the end and writing a single byte gives a file of exactly
            // 50 * 1024 * 1024 bytes without producing the rest.
            ASSERT_TRUE (out.setPosition (50 * 1024 * 1024 - 1));
            out.writeByte (' ');
        }
        RecordingLogger logger;
        EXPECT_EQ (FaceLayout::layoutText ("Halo"), builtIn);
        EXPECT_EQ (logger.lines.size(), 1);
        folder.file ("Halo").deleteFile();
    }
    // A link to a good layout is followed.
    {
        const auto target = folder.folder.getChildFile ("real.json");
        ASSERT_TRUE (target.replaceWithText (layout (R"({"w":222})")));
        // The link is created under the layout's name and points at the target, which has a
        // different name, so the text can be found only by following it.
        ASSERT_TRUE (target.createSymbolicLink (folder.file ("Halo"), true));
        EXPECT_EQ (FaceLayout::layoutText ("Halo"), layout (R"({"w":222})"));
    }
}

TEST (FaceLayoutLoading, deepNestingAndRandomBytesAreRefused)
{
    auto fx = halo();
    // The brackets are balanced, so depth is the reason for refusal. A parser that recurses once
    // per bracket could exhaust the stack at 200000 levels.
    const auto nested = juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000);
    const auto deep = build (*fx, nested);
    // The file was readable text, so its content is judged and refused, and the generic editor
    // appears. The random bytes below take another path.
    EXPECT_NE (dynamic_cast<GenericEffectEditor*> (deep.editor.get()), nullptr);
    ASSERT_EQ (deep.log.size(), 1);
    EXPECT_TRUE (deep.log[0].contains ("invalid JSON: ")) << deep.log[0];

    // A lead byte at the very end once made the nesting count read past the text.
    const char truncated[] = { '{', '"', 'w', '"', ':', '{', (char) 0xff };
    // The byte count is passed explicitly because the array has no terminating NUL. The lone 0xff
    // can never occur in UTF-8, so the text is refused before any parsing.
    EXPECT_EQ (FaceLayout::check (juce::String::fromUTF8 (truncated, (int) sizeof (truncated))).diagnostic, "invalid JSON: the text is not UTF-8");

    // The fixed seed produces the same bytes on each run, so a failure can be repeated.
    juce::Random random (81);
    juce::MemoryBlock bytes (4096);
    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = (char) random.nextInt (256);
    LayoutFolder folder;
    ASSERT_TRUE (folder.file ("Halo").replaceWithData (bytes.getData(), bytes.getSize()));
    // Bytes that are no whole text are skipped as a file that cannot be read is (a text cut at
    // their first NUL could read as a shorter layout): the compiled-in layout serves, said once.
    RecordingLogger logger;
    auto editor = createLayoutEditor (*fx, "Halo");
    // Not the generic editor: a skipped file falls back to the compiled-in layout, whereas a
    // readable but refused one does not.
    EXPECT_EQ (dynamic_cast<GenericEffectEditor*> (editor.get()), nullptr);
    ASSERT_EQ (logger.lines.size(), 1);
    EXPECT_TRUE (logger.lines[0].contains ("skipped")) << logger.lines[0];
}

TEST (FaceLayoutLoading, theFactoryGivesEachLayoutCodeItsLayout)
{
    // Registers the dedicated editors first, since the test goes through the general
    // createEffectEditor and does not name a layout itself.
    installDedicatedEffectEditors();
    LayoutFolder folder;
    // The width carries the code, so each layout can be recognised by its size: code 106 gets a
    // window 406 wide. All files are written before the first editor opens, so a mix-up between
    // two layouts would show as a wrong width.
    for (const auto& [code, name] : faceLayoutEditors())
        folder.write (name, layout ("{\"w\":" + juce::String (300 + code) + "}"));
    for (const auto& [code, name] : faceLayoutEditors())
    {
        // The effect lives in the loop body and is declared before its editor, so the editor is
        // destroyed first.
        auto fx = editortest::makePrepared (code);
        ASSERT_NE (fx, nullptr) << code;
        auto editor = createEffectEditor (*fx);
        ASSERT_NE (dynamic_cast<LayoutEditor*> (editor.get()), nullptr) << name;
        // A match proves that the factory chose the layout written for this very code, not merely
        // some layout editor.
        EXPECT_EQ (editor->getWidth(), 300 + code) << name;
    }
}
