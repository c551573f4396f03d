// The QR encoder: the version each text length needs, the format bits, a
// text that does not fit, and symbols that a real reader (zbarimg) decodes
// back to the exact text.

#include "control/QrCode.h"

#include "tests/support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace
{
// The symbol as a binary PGM picture: 4 modules of quiet zone, 8 pixels a module.
juce::File writePicture (const QrCode& qr, const juce::File& folder, const juce::String& name)
{
    constexpr int scale = 8, quiet = 4;
    const int side = (qr.size + 2 * quiet) * scale;
    juce::MemoryOutputStream out;
    out << "P5\n"
        << side << " " << side << "\n255\n";
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px)
        {
            const int x = px / scale - quiet, y = py / scale - quiet;
            const bool dark = x >= 0 && y >= 0 && x < qr.size && y < qr.size && qr.isDark (x, y);
            out.writeByte ((char) (dark ? 0 : 255));
        }
    const auto file = folder.getChildFile (name + ".pgm");
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

// What zbarimg reads from the picture, without its "QR-Code:" prefix and line end.
juce::String decode (const juce::File& picture)
{
    juce::ChildProcess reader;
    if (! reader.start (juce::StringArray { "zbarimg", "--quiet", "--raw", "-Sbinary", picture.getFullPathName() }, juce::ChildProcess::wantStdOut))
        return "<zbarimg did not start>";
    auto text = reader.readAllProcessOutput();
    reader.waitForProcessToFinish (10000);
    return text.trimCharactersAtEnd ("\n");
}

juce::String textOfLength (int n)
{
    juce::String text;
    const char* const sample = "http://192.168.1.23:8787/?pair=0123456789abcdef4a8b-The quick brown fox jumps over the lazy dog 0123456789 ";
    for (int i = 0; i < n; ++i)
        text << juce::String::charToString ((juce::juce_wchar) (juce::uint8) sample[i % (int) std::strlen (sample)]);
    return text;
}
} // namespace

TEST (QrCode, eachLengthTakesTheSmallestVersionAndDecodesBackExactly)
{
    if (juce::File ("/usr/bin/zbarimg").existsAsFile() == false)
        GTEST_SKIP() << "zbarimg is not installed (scripts/packages.txt installs zbar-tools)";
    testkit::TempDataFolder temp;
    const struct
    {
        int bytes, modules;
    } cases[] = { { 1, 21 }, { 14, 21 }, { 15, 25 }, { 55, 33 }, { 100, 41 }, { 130, 49 }, { 180, 53 } };
    for (const auto& c : cases)
    {
        const auto qr = encodeQr (textOfLength (c.bytes));
        ASSERT_TRUE (qr.has_value()) << c.bytes;
        EXPECT_EQ (qr->size, c.modules) << c.bytes << " bytes";
    }
    // Every length reads back (versions 3, 5 and 7 included: 7 is the first with version bits).
    for (int bytes = 1; bytes <= 180; ++bytes)
    {
        const auto text = textOfLength (bytes);
        const auto qr = encodeQr (text);
        ASSERT_TRUE (qr.has_value()) << bytes;
        EXPECT_EQ (decode (writePicture (*qr, temp.root(), juce::String (bytes))), text) << bytes << " bytes";
    }
    // Multi-byte UTF-8 counts in bytes.
    const juce::String accented = juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x82\xac");
    const auto qr = encodeQr (accented);
    ASSERT_TRUE (qr.has_value());
    EXPECT_EQ (decode (writePicture (*qr, temp.root(), "utf8")), accented);
}

TEST (QrCode, emptyTextTooLongTextAndFormatBits)
{
    const auto empty = encodeQr ({});
    ASSERT_TRUE (empty.has_value());
    EXPECT_EQ (empty->size, 21);
    EXPECT_FALSE (encodeQr (textOfLength (181)).has_value());
    EXPECT_TRUE (encodeQr (textOfLength (180)).has_value());

    EXPECT_EQ (QrCode::formatBits (0), 0b101010000010010);
    // Drawn along row 8 from the left (bits 14 down to 9, skipping the timing column) and
    // down column 8 at the bottom: both copies carry the same bits.
    QrCode qr (1);
    qr.drawFormatBits (0);
    const int bits = QrCode::formatBits (0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (qr.isDark (qr.size - 1 - i, 8), ((bits >> i) & 1) != 0) << "bit " << i;
    for (int i = 8; i < 15; ++i)
        EXPECT_EQ (qr.isDark (8, qr.size - 15 + i), ((bits >> i) & 1) != 0) << "bit " << i;
    EXPECT_TRUE (qr.isDark (8, qr.size - 8)) << "the dark module";
}

TEST (QrCode, masksInvertOnlyDataModules)
{
    const auto qr = encodeQr ("mask");
    ASSERT_TRUE (qr.has_value());
    auto masked = *qr;
    masked.applyMask (0);
    for (int y = 0; y < qr->size; ++y)
        for (int x = 0; x < qr->size; ++x)
        {
            const bool flipped = masked.isDark (x, y) != qr->isDark (x, y);
            EXPECT_EQ (flipped, ! qr->isFunction (x, y) && (x + y) % 2 == 0) << x << "," << y;
        }
}
