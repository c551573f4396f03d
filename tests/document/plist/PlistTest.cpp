// The property-list codec: the exact document it writes, what reads back, and
// the inputs it refuses.

#include "document/plist/Plist.h"
#include "tests/support/TempDataFolder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (auto& [name, value] : properties)
        o->setProperty (name, value);
    return juce::var (o);
}

juce::String wrap (const juce::String& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}
} // namespace

TEST (Plist, writesTheDocumentLayoutExactly)
{
    juce::Array<juce::var> items { 1, juce::var ("two") };
    const auto value = object ({ { "name", "Vocal" },
                                 { "gain", 0.5 },
                                 { "on", true },
                                 { "empty", juce::var (juce::Array<juce::var>()) },
                                 { "items", items },
                                 { "none", juce::var() },
                                 { "nested", object ({ { "n", (juce::int64) -7 } }) } });

    const juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "\n"
                                  "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                  "<plist version=\"1.0\">\n"
                                  "  <dict>\n"
                                  "    <key>name</key>\n"
                                  "    <string>Vocal</string>\n"
                                  "    <key>gain</key>\n"
                                  "    <real>0.5</real>\n"
                                  "    <key>on</key>\n"
                                  "    <true/>\n"
                                  "    <key>empty</key>\n"
                                  "    <array/>\n"
                                  "    <key>items</key>\n"
                                  "    <array>\n"
                                  "      <integer>1</integer>\n"
                                  "      <string>two</string>\n"
                                  "    </array>\n"
                                  "    <key>nested</key>\n"
                                  "    <dict>\n"
                                  "      <key>n</key>\n"
                                  "      <integer>-7</integer>\n"
                                  "    </dict>\n"
                                  "  </dict>\n"
                                  "</plist>\n";
    EXPECT_EQ (plistDocumentText (value), expected);
}

TEST (Plist, roundTripsEveryKindThroughAFile)
{
    testkit::TempDataFolder temp;
    const auto file = temp.root().getChildFile ("new/folder/preset.plist");
    const auto value = object ({ { "text", juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 & <b> ^` \"q\"\nline\r\nCR\r")) },
                                 { "empty", "" },
                                 { "int32", 42 },
                                 { "int64", (juce::int64) 1 << 40 },
                                 { "real", 121.95874786376953 },
                                 { "no", false },
                                 { "list", juce::var (juce::Array<juce::var>()) },
                                 { "gone", juce::var() } });

    ASSERT_TRUE (writePlistFile (file, value)); // the missing folders are created
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("caf&#233; &amp; &lt;b&gt; &#94;&#96; &quot;q&quot;\nline&#13;\nCR&#13;"));
    EXPECT_TRUE (text.contains ("<string></string>"));

    const auto back = readPlistFile (file);
    ASSERT_TRUE (back.isObject());
    EXPECT_EQ (back["text"].toString(), value["text"].toString());
    EXPECT_TRUE (back["empty"].isString());
    EXPECT_EQ (back["empty"].toString(), "");
    EXPECT_TRUE (back["int32"].isInt64());
    EXPECT_EQ ((juce::int64) back["int32"], 42);
    EXPECT_EQ ((juce::int64) back["int64"], (juce::int64) 1 << 40);
    EXPECT_EQ ((double) back["real"], 121.95874786376953);
    EXPECT_TRUE (back["no"].isBool());
    EXPECT_FALSE ((bool) back["no"]);
    ASSERT_NE (back["list"].getArray(), nullptr);
    EXPECT_TRUE (back["list"].getArray()->isEmpty());
    EXPECT_FALSE (back.getDynamicObject()->hasProperty ("gone"));
    EXPECT_EQ (temp.root().getChildFile ("new/folder").getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (Plist, realsUseTheShortestExactDigits)
{
    const std::pair<double, const char*> cases[] = {
        { 20000.0, "20000" },
        { 0.1, "0.1" },
        { 121.95874786376953, "121.95874786376953" },
        { 3.3306690738754696e-15, "3.3306690738754696e-15" },
        { -2.5, "-2.5" },
    };
    for (auto& [value, text] : cases)
    {
        EXPECT_EQ (formatPlistReal (value), text);
        EXPECT_EQ (formatPlistReal (value).getDoubleValue(), value);
    }
    EXPECT_EQ (formatPlistReal (121.95874786376953).removeCharacters ("-.").length(), 17);
}

TEST (Plist, negativeZeroSurvivesAWriteAndARead)
{
    // Pins the sign of a zero read back: "-0" read as 0 made the second write differ.
    for (const char* written : { "-0", "-.0", "-0.0e5" })
    {
        SCOPED_TRACE (written);
        const auto first = readPlistText (wrap (juce::String ("<dict><key>x</key><real>") + written + "</real></dict>"));
        ASSERT_TRUE (first["x"].isDouble());
        EXPECT_TRUE (std::signbit ((double) first["x"]));
        const auto text = plistDocumentText (first);
        EXPECT_TRUE (text.contains ("<real>-0</real>")) << text;
        EXPECT_EQ (plistDocumentText (readPlistText (text)), text);
    }
    EXPECT_FALSE (std::signbit ((double) readPlistText (wrap ("<dict><key>x</key><real>0</real></dict>"))["x"]));
}

TEST (Plist, subnormalRealsSurviveAReadAndAWrite)
{
    // Pins the reading of reals below the normal range: they read as zero (and -0), so a
    // document lost them at its next write.
    const struct
    {
        const char* written;
        double value;
    } cases[] = {
        { "1e-310", 1e-310 },
        { "-1.5e-320", -1.5e-320 },
        { "4.9406564584124654e-324", 4.9406564584124654e-324 }, // the smallest
        { "2.2250738585072009e-308", 2.2250738585072009e-308 }, // the largest
        { "+2.5e-315", 2.5e-315 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.written);
        const auto first = readPlistText (wrap (juce::String ("<dict><key>x</key><real>") + c.written + "</real></dict>"));
        ASSERT_TRUE (first["x"].isDouble());
        EXPECT_EQ ((double) first["x"], c.value);
        EXPECT_EQ (std::fpclassify ((double) first["x"]), FP_SUBNORMAL);
        const auto text = plistDocumentText (first);
        const auto second = readPlistText (text);
        EXPECT_EQ ((double) second["x"], c.value) << text;
        EXPECT_EQ (plistDocumentText (second), text);
    }
    // Below the smallest subnormal a real still reads as before: zero, with its sign.
    EXPECT_TRUE (std::signbit ((double) readPlistText (wrap ("<dict><key>x</key><real>-1e-400</real></dict>"))["x"]));
}

TEST (Plist, realsPastTheRangeOfADoubleReadAsTheirInfinityOrZero)
{
    // Pins the reader of out-of-range reals: the framework's reader overflowed its exponent
    // counter (undefined behaviour; "1E4294967297" read as 10).
    const std::string ones (400, '1'), zeros (400, '0');
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        std::string written;
        double value;
    } cases[] = {
        { "1E99999999999", inf },
        { "-1E99999999999", -inf },
        { "1E4294967297", inf },
        { "1e2147483648", inf },
        { "2.5E+999999999999999999999999", inf },
        { "1E-4294967297", 0.0 },
        { "-7e-99999999999", -0.0 },
        { ones, inf },
        { "-" + ones + "." + ones, -inf },
        { ones + "E-99999999999", 0.0 },
        { "0." + zeros + "1", 0.0 },
        { "1" + zeros + "E-400", 1.0 },
        { "0." + zeros + "25E402", 25.0 },
        { "1" + zeros + "." + zeros + "e-1000", 0.0 },
        { "inf", inf },
        { "-INF", -inf },
        { "+infinity", inf },
        { "3.5e", 3.5 },
        { "-2e+x", -2.0 },
        { "6.25junk", 6.25 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.written.substr (0, 40));
        const auto first = readPlistText (wrap (juce::String ("<dict><key>x</key><real>") + c.written + "</real></dict>"));
        ASSERT_TRUE (first["x"].isDouble());
        const double value = first["x"];
        EXPECT_EQ (value, c.value);
        EXPECT_EQ (std::signbit (value), std::signbit (c.value));
        const auto text = plistDocumentText (first);
        EXPECT_EQ ((double) readPlistText (text)["x"], c.value) << text;
        EXPECT_EQ (plistDocumentText (readPlistText (text)), text);
    }
    const auto notANumber = readPlistText (wrap ("<dict><key>x</key><real>nan</real></dict>"));
    EXPECT_TRUE (std::isnan ((double) notANumber["x"]));
    EXPECT_TRUE (plistDocumentText (notANumber).contains ("<real>nan</real>"));
}

TEST (Plist, aRealWithoutANumberReadsAsAZeroOfItsSign)
{
    // A sign alone, or a word that only begins like "inf" or "nan", holds no number: it reads
    // as a zero that keeps its sign, and writes back as that zero.
    const struct
    {
        const char* written;
        double value;
    } cases[] = {
        { "-", -0.0 },
        { "+", 0.0 },
        { "inx", 0.0 },
        { "nab", 0.0 },
        { "-inx", -0.0 },
        { "-nab", -0.0 },
        { "in", 0.0 },
        { "na", 0.0 },
        { "-i", -0.0 },
        { "x1", 0.0 },
        { "-.", -0.0 },
        { "--1", -0.0 },
        { "-e5", -0.0 },
        { "INX", 0.0 },
        { "NaB", 0.0 },
        { "", 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.written);
        const auto first = readPlistText (wrap (juce::String ("<dict><key>x</key><real>") + c.written + "</real></dict>"));
        ASSERT_TRUE (first["x"].isDouble());
        const double value = first["x"];
        EXPECT_EQ (value, c.value);
        EXPECT_FALSE (std::isnan (value));
        EXPECT_EQ (std::signbit (value), std::signbit (c.value));
        const auto text = plistDocumentText (first);
        EXPECT_TRUE (text.contains (std::signbit (c.value) ? "<real>-0</real>" : "<real>0</real>")) << text;
    }
    // The words themselves, in any case and with a sign, still read.
    EXPECT_TRUE (std::isnan ((double) readPlistText (wrap ("<dict><key>x</key><real>NaN</real></dict>"))["x"]));
    EXPECT_EQ ((double) readPlistText (wrap ("<dict><key>x</key><real>-Inf</real></dict>"))["x"], -std::numeric_limits<double>::infinity());
}

TEST (Plist, aLargeDictKeepsTheOrderOfFirstAppearanceAndTheLastValue)
{
    // Keys read in the order they first appear, each with the value given last; names differ
    // by letter case and by characters past ASCII; keys are trimmed; a value with no key is
    // skipped. The same rules over a dict of many keys, each given twice (the second time in
    // the reverse order, with another value), and an array as long written in order.
    const struct
    {
        const char* body;
        const char* names;
        const char* values;
    } cases[] = {
        { "<key>a</key><integer>1</integer><key>b</key><integer>2</integer><key>a</key><integer>3</integer><key>c</key><integer>4</integer>"
          "<key>b</key><integer>5</integer>",
          "a b c", "3 5 4" },
        { "<key>b</key><integer>1</integer><key>a</key><integer>2</integer>", "b a", "1 2" },
        { "<key>A</key><integer>1</integer><key>a</key><integer>2</integer><key> A </key><integer>3</integer>", "A a", "3 2" },
        { "<integer>9</integer><key>z</key><integer>1</integer><integer>8</integer><key>y</key><key>z</key><integer>2</integer>", "z", "2" },
        { "<key>\xc3\xa9</key><integer>1</integer><key>e</key><integer>2</integer><key>\xc3\xa9</key><integer>3</integer>", "\xc3\xa9 e", "3 2" },
        { "<key>k</key><integer>1</integer><key>k</key><integer>2</integer><key>k</key><integer>3</integer>", "k", "3" },
    };
    for (const auto& c : cases)
    {
        const auto v = readPlistText (wrap (juce::String ("<dict>") + juce::String (juce::CharPointer_UTF8 (c.body)) + "</dict>"));
        ASSERT_TRUE (v.isObject()) << c.body;
        juce::StringArray names, values;
        for (const auto& property : v.getDynamicObject()->getProperties())
        {
            names.add (property.name.toString());
            values.add (property.value.toString());
        }
        EXPECT_EQ (names.joinIntoString (" "), juce::String (juce::CharPointer_UTF8 (c.names))) << c.body;
        EXPECT_EQ (values.joinIntoString (" "), c.values) << c.body;
    }

    constexpr int keys = 20000;
    juce::MemoryOutputStream body;
    body << "<dict>";
    for (int i = 0; i < keys; ++i)
        body << "<key>key" << i << "</key><integer>" << i << "</integer>";
    for (int i = keys; --i >= 0;)
        if (i % 3 == 0)
            body << "<key>key" << i << "</key><string>again " << i << "</string>";
    body << "</dict>";
    const auto many = readPlistText (wrap (body.toString()));
    ASSERT_TRUE (many.isObject());
    const auto& properties = many.getDynamicObject()->getProperties();
    ASSERT_EQ (properties.size(), keys);
    for (int i = 0; i < keys; ++i)
    {
        ASSERT_EQ (properties.getName (i).toString(), "key" + juce::String (i));
        if (i % 3 == 0)
            ASSERT_EQ (properties.getValueAt (i).toString(), "again " + juce::String (i));
        else
            ASSERT_EQ ((juce::int64) properties.getValueAt (i), i);
    }
    EXPECT_TRUE (many.getDynamicObject()->hasProperty ("key19999"));

    // Written back, the large dict and an array as long keep their order.
    juce::Array<juce::var> items;
    for (int i = 0; i < keys; ++i)
        items.add (i % 2 == 0 ? juce::var (i) : juce::var (juce::String (i)));
    const auto both = object ({ { "many", many }, { "items", items } });
    const auto again = readPlistText (plistDocumentText (both));
    ASSERT_TRUE (again.isObject());
    EXPECT_EQ (juce::JSON::toString (again, true), juce::JSON::toString (both, true));
}

TEST (Plist, readsLeniently)
{
    // Root names in any case, whitespace around keys, a value with no key
    // before it skipped, a repeated key keeps the later value in the first place.
    const auto v = readPlistText (wrap ("<DICT><key> a </key><integer> 12abc</integer><string>lost</string>"
                                        "<key>b</key><real>2.5</real><key>a</key><integer>7</integer>"
                                        "<key>c</key><array><integer>x</integer><date>1</date></array>"
                                        "<key>d</key><Integer>3</Integer></DICT>")
                                      .replace ("<plist version=\"1.0\">", "<PLIST>")
                                      .replace ("</plist>", "</PLIST>"));
    ASSERT_TRUE (v.isObject());
    auto& props = v.getDynamicObject()->getProperties();
    ASSERT_EQ (props.size(), 4);
    EXPECT_EQ (props.getName (0).toString(), "a");
    EXPECT_EQ ((juce::int64) v["a"], 7);
    EXPECT_EQ ((double) v["b"], 2.5);
    ASSERT_NE (v["c"].getArray(), nullptr);
    ASSERT_EQ (v["c"].size(), 2);
    EXPECT_EQ ((juce::int64) v["c"][0], 0); // no digits give 0
    EXPECT_TRUE (v["c"][1].isVoid()); // unknown kinds read as void
    EXPECT_TRUE (v["d"].isVoid()); // names inside the tree are exact
}

TEST (Plist, refusesWhatIsNotAPropertyListObject)
{
    testkit::TempDataFolder temp;
    const auto root = temp.root();

    // Writing: only plain objects.
    EXPECT_FALSE (writePlistFile (root.getChildFile ("a.plist"), juce::var (juce::Array<juce::var> { 1 })));
    EXPECT_FALSE (writePlistFile (root.getChildFile ("b.plist"), juce::var ("text")));
    EXPECT_FALSE (root.getChildFile ("a.plist").exists());

    // A write that cannot be moved into place leaves what was there and no
    // temporary file behind (a folder stands at the target's path).
    auto blocked = root.getChildFile ("blocked.plist");
    blocked.getChildFile ("inside").createDirectory();
    EXPECT_FALSE (writePlistFile (blocked, object ({ { "v", 2 } })));
    EXPECT_TRUE (blocked.getChildFile ("inside").isDirectory());
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFiles), 0);

    // Reading: void for every kind of failure.
    const std::pair<const char*, const char*> bad[] = {
        { "broken.plist", "<plist><dict><key>a</key>" },
        { "wrongroot.plist", "<?xml version=\"1.0\"?><root><dict/></root>" },
        { "nodict.plist", "<plist><array/></plist>" },
        { "empty.plist", "" },
    };
    for (auto& [name, text] : bad)
    {
        auto f = root.getChildFile (name);
        f.replaceWithText (text);
        EXPECT_TRUE (readPlistFile (f).isVoid()) << name;
    }
    EXPECT_TRUE (readPlistFile (root.getChildFile ("missing.plist")).isVoid());
    EXPECT_TRUE (readPlistFile (root).isVoid());
    EXPECT_TRUE (readPlistFile (juce::File()).isVoid());

    // Other children before the root dict are skipped.
    EXPECT_EQ ((juce::int64) readPlistText (wrap ("<string>x</string><dict><key>k</key><integer>5</integer></dict>"))["k"], 5);
}

TEST (Plist, aDocumentCutShortAnywhereReadsAsNothing)
{
    // A file cut off in the middle of a write: whatever the framework's parser makes of
    // the rest (it closes open elements at a cut closing tag such as "</i"), no prefix of
    // a document reads as a shorter one. Both kinds of cut are among the prefixes: those
    // ending inside a tag and those ending just after one, with elements left open.
    const auto text = plistDocumentText (object ({ { "name", "Vocal" }, { "gain", 1.5 }, { "on", true }, { "list", juce::var (juce::Array<juce::var> { 1, 2 }) } }));
    ASSERT_TRUE (readPlistText (text).isObject());
    const int end = text.lastIndexOf ("</plist>") + 8;
    ASSERT_GT (end, 8);
    int cutInsideATag = 0, cutAfterATag = 0;
    for (int n = 1; n < end; ++n)
    {
        const auto prefix = text.substring (0, n);
        EXPECT_TRUE (readPlistText (prefix).isVoid()) << "cut after " << n << " characters: ..." << prefix.getLastCharacters (20);
        (prefix.trimEnd().endsWithChar ('>') ? cutAfterATag : cutInsideATag)++;
    }
    EXPECT_GT (cutInsideATag, 0);
    EXPECT_GT (cutAfterATag, 0);

    // Damage the parser notes but reads past, keeping the rest of a document whole in shape.
    for (const char* damaged : { "<string>a &bogus; b</string>", "<string>&#xZZ;</string>" })
        EXPECT_TRUE (readPlistText (wrap (juce::String ("<dict><key>k</key>") + damaged + "</dict>")).isVoid()) << damaged;
    EXPECT_TRUE (readPlistText (wrap ("<dict><key>k</key><string>a &amp; b</string></dict>")).isObject());
}

TEST (Plist, aDoctypeNamingOutsideFilesIsNeverFollowed)
{
    // An external DTD or entity naming /dev/zero (endless) or a real file must not be
    // opened: the text is parsed as it is, and the read returns at once.
    testkit::TempDataFolder temp;
    auto secret = temp.root().getChildFile ("secret.txt");
    secret.replaceWithText ("private");
    const juce::String doc = "<?xml version=\"1.0\"?>\n"
                             "<!DOCTYPE plist SYSTEM \"/dev/zero\" [\n"
                             "  <!ENTITY zero SYSTEM \"/dev/zero\">\n"
                             "  <!ENTITY leak SYSTEM \""
                             + secret.getFullPathName()
                             + "\">\n"
                               "  <!ENTITY % p SYSTEM \"/dev/zero\"> %p;\n"
                               "]>\n"
                               "<plist version=\"1.0\"><dict><key>a</key><string>[&zero;][&leak;]</string><key>b</key><integer>4</integer></dict></plist>";
    auto file = temp.root().getChildFile ("doctype.plist");
    file.replaceWithText (doc);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto v = readPlistFile (file);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0);
    if (v.isObject())
    {
        EXPECT_FALSE (v["a"].toString().contains ("private"));
        EXPECT_EQ ((juce::int64) v["b"], 4);
    }
}
