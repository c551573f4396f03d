/*
 * Holds the reader and writer of lyric sheets to fixed texts and to each other. A parsed sheet is
 * flattened to one string per line, so that a whole case compares at once; later tests build
 * sheets in memory, write them with writeLrc and read them back with parseLrc. The text holds no
 * word ends of its own and keeps times to a hundredth, which limits what the comparisons can ask
 * for.
 */
#include "media/lyrics/Lrc.h"

#include <gtest/gtest.h>

using namespace Karaoke;

namespace
{
// One line of the sheet as "start-end: word@start word@start", times to the hundredth.
std::string describe (const Line& line)
{
    // Rounds to two decimals, so 62.5 reads "62.50" and errors far below a hundredth do not fail a
    // case.
    auto t = [] (double s)
    { return juce::String (s, 2); };
    juce::String out = t (line.start) + "-" + t (line.end) + ":";
    for (const auto& w : line.words)
        out << " " << w.text << "@" << t (w.start) << "~" << t (w.end);
    return out.toStdString();
}

std::vector<std::string> describe (const Lyrics& lyrics)
{
    std::vector<std::string> out;
    for (const auto& line : lyrics.lines)
        out.push_back (describe (line));
    return out;
}
} // namespace

TEST (Lrc, ReadsTheEdgeCasesOfTheFormat)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> lines;
    };
    // [01:02.50] is 1 * 60 + 2.5 = 62.50. Text without word tags becomes one word of no length at
    // the line's start, and with neither an end tag nor a next line the line ends 4 s later, here
    // at 66.50. A word tag whose time cannot be read, <xx>, counts as 0.00 and keeps its word,
    // while a line whose own time cannot be read, [1:a], is dropped.
    const Case cases[] = {
        { "", {} },
        { "no tags at all\nnone here", {} },
        { "[01:02.50]", {} },
        { "[01:02.50]Hello world", { "62.50-66.50: Hello world@62.50~62.50" } },
        { "[00:10.00][00:20.00]text", { "10.00-14.00: [00:20.00]text@10.00~10.00" } },
        { "[00:01.00] <xx>zero <00:02.00>two <00:03.00>", { "1.00-3.00: zero@0.00~2.00 two@2.00~3.00" } },
        { "[0:75.5]late", { "75.50-79.50: late@75.50~75.50" } },
        { "[00:12.3.4]odd", { "12.30-16.30: odd@12.30~12.30" } },
        { "[re:Zantu Mix]\n[by:auto]\n[offset:100]\n[-1:00]x\n[1:a]x", {} },
        // A line with no end tag ends where the next one starts.
        { "[00:01.00] <00:01.00>a\r[00:05.00] <00:05.00>b <00:06.00>\r\n",
          { "1.00-5.00: a@1.00~1.00", "5.00-6.00: b@5.00~6.00" } },
        // An end tag before the line start: the line ends with its last word.
        { "[00:05.00] <00:05.00>a <00:07.00>b <00:01.00>", { "5.00-7.00: a@5.00~7.00 b@7.00~7.00" } },
        { "  [00:01.00]  padded  ", { "1.00-5.00: padded@1.00~1.00" } },
        // Several timed words and no end tag: the line still runs on past its last word.
        { "[00:01.00] <00:01.00>one <00:02.00>two <00:03.50>three\n[00:09.00]next",
          { "1.00-9.00: one@1.00~2.00 two@2.00~3.50 three@3.50~3.50", "9.00-13.00: next@9.00~9.00" } },
    };
    for (const auto& c : cases)
    {
        const auto lyrics = parseLrc (c.text);
        EXPECT_EQ (describe (lyrics), c.lines) << c.text;
        // None of these texts holds the partial tag, so even an empty sheet counts as complete.
        EXPECT_TRUE (lyrics.complete) << c.text;
    }
}

TEST (Lrc, WordsOutsideAsciiKeepTheirCharacters)
{
    // The text between the line's time and its first word tag is not a word, which leaves two
    // words here and not three.
    const auto lyrics = parseLrc (juce::String (juce::CharPointer_UTF8 ("[00:01.00]\xc3\xa9t\xc3\xa9 <00:01.00>\xce\xb1 <00:02.00>\xe6\xad\x8c<00:03.00>")));
    ASSERT_EQ (lyrics.lines.size(), 1u);
    ASSERT_EQ (lyrics.lines[0].words.size(), 2u);
    EXPECT_EQ (lyrics.lines[0].words[0].text, juce::String (juce::CharPointer_UTF8 ("\xce\xb1")));
    EXPECT_EQ (lyrics.lines[0].words[1].text, juce::String (juce::CharPointer_UTF8 ("\xe6\xad\x8c")));
    EXPECT_DOUBLE_EQ (lyrics.lines[0].end, 3.0);
}

// A sheet that is not UTF-8 (a stray lead byte cut off at a tag) was cut into strings the
// framework walked past their end; each such byte now reads as U+FFFD.
TEST (Lrc, BytesThatAreNotUtf8ReadAsReplacementCharacters)
{
    const char bytes[] = "[00:01.00]<00:01.00>a\xff<00:02.00>\xc3<00:03.00>";
    const auto lyrics = parseLrc (juce::String::fromUTF8 (bytes, (int) sizeof (bytes) - 1));
    ASSERT_EQ (lyrics.lines.size(), 1u);
    ASSERT_EQ (lyrics.lines[0].words.size(), 2u);
    const juce::String replacement (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));
    EXPECT_EQ (lyrics.lines[0].words[0].text, "a" + replacement);
    // The lone lead byte must not take the "<" after it as its second half, which would spoil the
    // tag that follows.
    EXPECT_EQ (lyrics.lines[0].words[1].text, replacement);
    EXPECT_DOUBLE_EQ (lyrics.lines[0].words[1].start, 2.0);
}

TEST (Lrc, ReadsTitleArtistAndPartialTags)
{
    // A tag may lack its closing bracket, and of two closing brackets one stays in the value.
    auto lyrics = parseLrc ("[TI:Upper]\n[ti:Song]]\n[ar:Some One\n[zantu:partial]\n");
    EXPECT_EQ (lyrics.title, "Song]");
    EXPECT_EQ (lyrics.artist, "Some One");
    EXPECT_FALSE (lyrics.complete);
    const auto text = writeLrc (lyrics);
    EXPECT_TRUE (text.contains ("[by:auto]\n[zantu:partial]\n")) << text;
}

TEST (Lrc, FormatsTagTimes)
{
    // Rounding comes before the split into minutes and seconds: 59.999 s is 6000 hundredths and
    // gives 01:00.00, not 00:60.00. Minutes run on past 99, and a negative time or one that is not
    // a number gives zero.
    const std::pair<double, const char*> cases[] = {
        { -3.0, "00:00.00" },
        { 12.346, "00:12.35" },
        { 6000.0, "100:00.00" },
        { 62.5, "01:02.50" },
        { 59.999, "01:00.00" },
        { 0.005, "00:00.01" },
        { std::nan (""), "00:00.00" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (formatLrcTime (seconds), text) << seconds;

    // A time that cannot be read must leave the caller's value alone, so -1.0 has to survive all
    // these calls.
    double s = -1.0;
    for (const char* bad : { "", ":1", "1:", "a:1", "1:1a", "-1:00", "1 :00", "1:-2" })
        EXPECT_FALSE (parseLrcTime (bad, s)) << bad;
    EXPECT_EQ (s, -1.0);
}

TEST (Lrc, WritesLinesWithWordTags)
{
    Lyrics lyrics;
    // Each word writes its start and the line's end becomes the last tag: 63.1 appears once,
    // although it ends one word and starts the next.
    lyrics.lines.push_back ({ 62.5, 64.0, { { "hello", 62.5, 63.1 }, { "world", 63.1, 64.0 } } });
    EXPECT_EQ (writeLrc (lyrics), "[re:Zantu Mix]\n[by:auto]\n[01:02.50] <01:02.50>hello <01:03.10>world <01:04.00>\n");
}

TEST (Lrc, WrittenSheetsReadBackToTheHundredth)
{
    // The fixed seed gives the same fifty sheets on each run.
    juce::Random random (66);
    for (int round = 0; round < 50; ++round)
    {
        Lyrics in;
        in.title = "Title " + juce::String (round);
        in.artist = round % 2 == 0 ? juce::String() : "Artist";
        in.complete = round % 3 != 0;
        double t = random.nextDouble() * 5.0;
        // The bound is drawn again at each check. It is at least 1, so no sheet is without a line,
        // and at most 6.
        for (int l = 0; l < 1 + random.nextInt (6); ++l)
        {
            Line line;
            line.start = t;
            for (int w = 0; w < 1 + random.nextInt (5); ++w)
            {
                line.words.push_back ({ "w" + juce::String (l) + "-" + juce::String (w) + "'s", t, t });
                // Keeps word starts at least a hundredth apart, the finest step a tag can hold.
                t += 0.01 + random.nextDouble();
            }
            line.end = t;
            t += random.nextDouble() * 3.0;
            in.lines.push_back (line);
        }

        const auto out = parseLrc (writeLrc (in));
        ASSERT_EQ (out.lines.size(), in.lines.size());
        EXPECT_EQ (out.title, in.title);
        EXPECT_EQ (out.artist, in.artist);
        EXPECT_EQ (out.complete, in.complete);
        for (size_t l = 0; l < in.lines.size(); ++l)
        {
            const auto& a = in.lines[l];
            const auto& b = out.lines[l];
            // Half of a hundredth is the most that rounding to a tag may move a time.
            EXPECT_NEAR (b.start, a.start, 0.005);
            EXPECT_NEAR (b.end, a.end, 0.005);
            ASSERT_EQ (b.words.size(), a.words.size());
            for (size_t w = 0; w < a.words.size(); ++w)
            {
                EXPECT_EQ (b.words[w].text, a.words[w].text);
                EXPECT_NEAR (b.words[w].start, a.words[w].start, 0.005);
                // A word read back ends where the next one starts, the last one at the line's end
                // tag. The ends given above equal the starts and never reach the text.
                const double nextStart = w + 1 < a.words.size() ? a.words[w + 1].start : a.end;
                EXPECT_NEAR (b.words[w].end, nextStart, 0.005);
            }
        }
    }
}

TEST (Lrc, TagCharactersInWordsAndBreaksInTagsDoNotBreakTheFile)
{
    // Written as they were, "<" opened a tag that swallowed the word and a line break in the
    // title made a second line of the file.
    Lyrics in;
    in.title = "First\r\nSecond";
    in.artist = "A\nB";
    in.lines.push_back ({ 1.0, 3.0, { { "<3", 1.0, 2.0 }, { "a>b", 2.0, 3.0 } } });
    const auto text = writeLrc (in);
    const auto out = parseLrc (text);
    EXPECT_EQ (out.title, "First Second");
    EXPECT_EQ (out.artist, "A B");
    ASSERT_EQ (out.lines.size(), 1u);
    ASSERT_EQ (out.lines[0].words.size(), 2u);
    // The writer swaps "<" and ">" for the single angle quotes U+2039 and U+203A. The literals are
    // split because a hex escape takes in the hex digits after it: "\xb9" joined to "3" would be
    // one escape.
    EXPECT_EQ (out.lines[0].words[0].text, juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xb9"
                                                                                 "3")));
    EXPECT_EQ (out.lines[0].words[1].text, juce::String (juce::CharPointer_UTF8 ("a\xe2\x80\xba"
                                                                                 "b")));
    EXPECT_NEAR (out.lines[0].words[1].start, 2.0, 0.005);
    EXPECT_NEAR (out.lines[0].end, 3.0, 0.005);
}

TEST (Lrc, JoinsWordsWithSingleSpaces)
{
    EXPECT_EQ (joinWords ({}), "");
    EXPECT_EQ (joinWords ({ { "one", 0, 0 } }), "one");
    EXPECT_EQ (joinWords ({ { "one", 0, 0 }, { "two,", 0, 0 }, { "three", 0, 0 } }), "one two, three");
}
