/*
 * Turns a byte string into a finished symbol: encodeQrBytes picks the smallest version that fits,
 * builds the data codewords, adds error correction and places the bits, then tries all eight masks
 * on copies. The order matters: the function patterns are drawn first, because the function map
 * tells placement and masking which modules to leave alone. The format bits name the mask, so they
 * are drawn again whenever a mask is applied.
 */
#include "control/QrCode.h"

#include <array>
#include <cstdlib>

namespace
{
// One row per version, indexed by the version number itself, so row 0 is only filler.
struct VersionInfo
{
    // totalCodewords counts data and error correction together; ecPerBlock is the same for each
    // block of a version.
    int totalCodewords, blocks, ecPerBlock;
    std::array<int, 3> alignment; // 0 = none
};

// Level M, versions 1 to 9.
constexpr VersionInfo versions[QrCode::maxVersion + 1] = {
    { 0, 0, 0, { 0, 0, 0 } },
    { 26, 1, 10, { 0, 0, 0 } },
    { 44, 1, 16, { 6, 18, 0 } },
    { 70, 1, 26, { 6, 22, 0 } },
    { 100, 2, 18, { 6, 26, 0 } },
    { 134, 2, 24, { 6, 30, 0 } },
    { 172, 4, 16, { 6, 34, 0 } },
    { 196, 4, 18, { 6, 22, 38 } },
    { 242, 4, 22, { 6, 24, 42 } },
    { 292, 5, 22, { 6, 26, 46 } },
};

// Version 5, for example: 134 - 2 * 24 = 86 data codewords.
int dataCodewords (int version)
{
    const auto& v = versions[version];
    return v.totalCodewords - v.blocks * v.ecPerBlock;
}

// The 12 bits are the 4-bit mode and the 8-bit count. Version 1 has 16 data codewords: (128 - 12)
// / 8 = 14 bytes. Version 9 has 182: 1444 / 8 = 180, which is where maxBytes comes from.
int byteCapacity (int version)
{
    return (dataCodewords (version) * 8 - 12) / 8;
}

// Multiplies in GF(256) modulo 0x11d, taking b from its top bit down. Whenever the shift carries
// into bit 8, the 0x11d cancels it, so product stays below 256: 0x80 times 2 becomes 0x100 ^ 0x11d
// = 0x1d.
uint8_t gfMultiply (uint8_t a, uint8_t b)
{
    int product = 0;
    for (int i = 7; i >= 0; --i)
    {
        product = (product << 1) ^ ((product >> 7) * 0x11d);
        product ^= ((b >> i) & 1) * a;
    }
    return (uint8_t) product;
}

// Multiplies (x + 1)(x + 2)(x + 4)... with one factor per degree. Coefficients run from the
// highest power down and the leading 1 is left out: degree 2 gives { 3, 2 } for x^2 + 3x + 2. The
// degree must be at least 1, since result.back() needs an element.
std::vector<uint8_t> reedSolomonDivisor (int degree)
{
    std::vector<uint8_t> result ((size_t) degree, 0);
    result.back() = 1;
    uint8_t root = 1;
    for (int i = 0; i < degree; ++i)
    {
        // Going upwards, result[j + 1] still holds its old value when it is added to result[j].
        for (size_t j = 0; j < result.size(); ++j)
        {
            result[j] = gfMultiply (result[j], root);
            if (j + 1 < result.size())
                result[j] ^= result[j + 1];
        }
        root = gfMultiply (root, 0x02);
    }
    return result;
}

// Polynomial long division as a shift register: the front is the highest remaining coefficient,
// and the divisor's implied leading 1 cancels it, so it can simply be dropped.
std::vector<uint8_t> reedSolomonRemainder (const std::vector<uint8_t>& data, const std::vector<uint8_t>& divisor)
{
    std::vector<uint8_t> result (divisor.size(), 0);
    for (const auto b : data)
    {
        const uint8_t factor = b ^ result.front();
        result.erase (result.begin());
        result.push_back (0);
        for (size_t i = 0; i < result.size(); ++i)
            result[i] ^= gfMultiply (divisor[i], factor);
    }
    return result;
}

bool maskSelects (int mask, int x, int y)
{
    const int i = y, j = x;
    switch (mask)
    {
        case 0:
            return (i + j) % 2 == 0;
        case 1:
            return i % 2 == 0;
        case 2:
            return j % 3 == 0;
        case 3:
            return (i + j) % 3 == 0;
        case 4:
            return (i / 2 + j / 3) % 2 == 0;
        case 5:
            return (i * j) % 2 + (i * j) % 3 == 0;
        case 6:
            return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        case 7:
            return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
        default:
            return false;
    }
}

// Covers 9 x 9 modules: the 7 x 7 finder plus its light separator at distance 4. With the centre
// three modules from the edge, the separator's outer sides fall outside the symbol and are
// skipped.
void drawFinder (QrCode& qr, int cx, int cy)
{
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
        {
            const int x = cx + dx, y = cy + dy;
            if (x < 0 || y < 0 || x >= qr.size || y >= qr.size)
                continue;
            const int distance = std::max (std::abs (dx), std::abs (dy));
            qr.setFunction (x, y, distance != 2 && distance != 4);
        }
}

void drawAlignment (QrCode& qr, int cx, int cy)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            qr.setFunction (cx + dx, cy + dy, std::max (std::abs (dx), std::abs (dy)) != 1);
}

// Six version bits followed by a 12-bit BCH remainder, drawn twice as mirrored 3 x 6 blocks.
// Version 7 leaves the remainder 0xc94, so bits is 0x7c94. Smaller versions carry no such blocks.
void drawVersionBits (QrCode& qr)
{
    if (qr.version < 7)
        return;
    int remainder = qr.version;
    for (int i = 0; i < 12; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 11) * 0x1f25);
    const long bits = (long) qr.version << 12 | remainder;
    for (int i = 0; i < 18; ++i)
    {
        const bool dark = ((bits >> i) & 1) != 0;
        const int a = qr.size - 11 + i % 3, b = i / 3;
        qr.setFunction (a, b, dark);
        qr.setFunction (b, a, dark);
    }
}

void drawFunctionPatterns (QrCode& qr)
{
    // The timing lines run the full width here; the finders drawn next overwrite their ends.
    for (int i = 0; i < qr.size; ++i)
    {
        qr.setFunction (6, i, i % 2 == 0);
        qr.setFunction (i, 6, i % 2 == 0);
    }
    drawFinder (qr, 3, 3);
    drawFinder (qr, qr.size - 4, 3);
    drawFinder (qr, 3, qr.size - 4);

    const auto& positions = versions[qr.version].alignment;
    // Version 1 has no positions, so nothing is drawn. Version 2 has two, and of the four pairs
    // only (18, 18) misses the finders; version 7 has three, which leaves six patterns.
    int count = 0;
    while (count < 3 && positions[(size_t) count] != 0)
        ++count;
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b)
        {
            const bool overlapsFinder = (a == 0 && b == 0) || (a == 0 && b == count - 1) || (a == count - 1 && b == 0);
            if (! overlapsFinder)
                drawAlignment (qr, positions[(size_t) a], positions[(size_t) b]);
        }
    // Mask 0 is a placeholder: the call reserves the format modules, so that placeCodewords does
    // not put data in them. The real bits replace it once a mask is chosen.
    qr.drawFormatBits (0);
    drawVersionBits (qr);
}

// data must hold exactly dataCodewords (version) bytes. Version 8 splits 154 into blocks of 38,
// 38, 39 and 39; with 4 x 22 correction codewords the result has all 242.
std::vector<uint8_t> withErrorCorrection (const std::vector<uint8_t>& data, int version)
{
    const auto& info = versions[version];
    const int blocks = info.blocks, ec = info.ecPerBlock;
    const int shortBlockData = (int) data.size() / blocks;
    const int longBlocks = (int) data.size() % blocks;
    const auto divisor = reedSolomonDivisor (ec);

    std::vector<std::vector<uint8_t>> dataBlocks, ecBlocks;
    size_t at = 0;
    for (int b = 0; b < blocks; ++b)
    {
        // When the codewords do not divide evenly, the first blocks are the shorter ones.
        const int length = shortBlockData + (b >= blocks - longBlocks ? 1 : 0);
        std::vector<uint8_t> block (data.begin() + (std::ptrdiff_t) at, data.begin() + (std::ptrdiff_t) (at + (size_t) length));
        at += (size_t) length;
        // The remainder has to be taken before the block is moved away on the next line.
        ecBlocks.push_back (reedSolomonRemainder (block, divisor));
        dataBlocks.push_back (std::move (block));
    }

    std::vector<uint8_t> result;
    // Interleaves one codeword from each block in turn. The extra round at i == shortBlockData
    // reaches only the longer blocks.
    for (int i = 0; i <= shortBlockData; ++i)
        for (const auto& block : dataBlocks)
            if (i < (int) block.size())
                result.push_back (block[(size_t) i]);
    for (int i = 0; i < ec; ++i)
        for (const auto& block : ecBlocks)
            result.push_back (block[(size_t) i]);
    return result;
}

// Walks pairs of columns from right to left in a zigzag, filling each pair right module first and
// each codeword from its top bit.
void placeCodewords (QrCode& qr, const std::vector<uint8_t>& codewords)
{
    size_t bit = 0;
    const size_t totalBits = codewords.size() * 8;
    for (int right = qr.size - 1; right >= 1; right -= 2)
    {
        // Column 6 is the vertical timing line, so the pairs after it shift by one: 8 and 7, then
        // 5 and 4.
        if (right == 6)
            right = 5;
        // The size is 4 x version + 17, so the first right + 1 leaves 1 modulo 4 and the walk
        // starts upwards; the direction then alternates, also across the shift at column 6.
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < qr.size; ++step)
            for (int j = 0; j < 2; ++j)
            {
                const int x = right - j;
                const int y = upward ? qr.size - 1 - step : step;
                if (qr.isFunction (x, y))
                    continue;
                // Remainder bits stay light.
                const bool dark = bit < totalBits && ((codewords[bit >> 3] >> (7 - (int) (bit & 7))) & 1) != 0;
                qr.set (x, y, dark);
                ++bit;
            }
    }
}

int runPenalty (const QrCode& qr, bool rows)
{
    int score = 0;
    for (int a = 0; a < qr.size; ++a)
    {
        int run = 0;
        bool colour = false;
        for (int b = 0; b < qr.size; ++b)
        {
            const bool dark = rows ? qr.isDark (b, a) : qr.isDark (a, b);
            if (b > 0 && dark == colour)
                ++run;
            else
            {
                colour = dark;
                run = 1;
            }
            // A run of 7 scores 3 + 1 + 1 = 5.
            if (run == 5)
                score += 3;
            else if (run > 5)
                ++score;
        }
    }
    return score;
}
} // namespace

// An out-of-range version is clamped. Members initialise in declaration order, so version must
// stay declared before size, and size before the rows. The largest side is 53 modules, which fits
// one uint64_t per row.
QrCode::QrCode (int versionNumber)
    : version (juce::jlimit (minVersion, maxVersion, versionNumber)),
      size (4 * version + 17),
      modules ((size_t) size, 0),
      function ((size_t) size, 0)
{
}

void QrCode::set (int x, int y, bool dark) noexcept
{
    if (x < 0 || y < 0 || x >= size || y >= size)
        return;
    auto& row = modules[(size_t) y];
    row = dark ? row | (uint64_t { 1 } << x) : row & ~(uint64_t { 1 } << x);
}

void QrCode::setFunction (int x, int y, bool dark) noexcept
{
    if (x < 0 || y < 0 || x >= size || y >= size)
        return;
    set (x, y, dark);
    function[(size_t) y] |= uint64_t { 1 } << x;
}

// Being an XOR, the same mask applied twice restores the symbol.
void QrCode::applyMask (int mask) noexcept
{
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (! isFunction (x, y) && maskSelects (mask, x, y))
                modules[(size_t) y] ^= uint64_t { 1 } << x;
}

// Five data bits, a 10-bit BCH remainder and a fixed XOR, which keeps the bits from being all
// light. Mask 0 gives 0x5412; mask 1 has the remainder 0x137 and gives 0x537 ^ 0x5412 = 0x5125.
int QrCode::formatBits (int mask) noexcept
{
    const int data = (0 << 3) | (mask & 7); // level M is 00
    int remainder = data;
    for (int i = 0; i < 10; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    return ((data << 10) | remainder) ^ 0x5412;
}

void QrCode::drawFormatBits (int mask) noexcept
{
    const int bits = formatBits (mask);
    const auto bitAt = [bits] (int i)
    { return ((bits >> i) & 1) != 0; };
    for (int i = 0; i <= 5; ++i)
        setFunction (8, i, bitAt (i));
    // The jump from row 5 to row 7, like the one from column 7 to column 5 below, steps over the
    // timing lines.
    setFunction (8, 7, bitAt (6));
    setFunction (8, 8, bitAt (7));
    setFunction (7, 8, bitAt (8));
    for (int i = 9; i < 15; ++i)
        setFunction (14 - i, 8, bitAt (i));

    // The second copy is split: bits 0 to 7 beside the top right finder, bits 8 to 14 beside the
    // bottom left one.
    for (int i = 0; i < 8; ++i)
        setFunction (size - 1 - i, 8, bitAt (i));
    for (int i = 8; i < 15; ++i)
        setFunction (8, size - 15 + i, bitAt (i));
    setFunction (8, size - 8, true);
}

int QrCode::penalty() const noexcept
{
    int score = runPenalty (*this, true) + runPenalty (*this, false);
    // Squares overlap, so a plain 3 x 3 area counts four times, for 12 points.
    for (int y = 0; y + 1 < size; ++y)
        for (int x = 0; x + 1 < size; ++x)
        {
            const bool c = isDark (x, y);
            if (c == isDark (x + 1, y) && c == isDark (x, y + 1) && c == isDark (x + 1, y + 1))
                score += 3;
        }
    int dark = 0;
    for (const auto row : modules)
        dark += __builtin_popcountll (row);
    const int total = size * size;
    // The distance from half dark in steps of 5 %, rounded up: 250 dark of 441 gives 590 / 441, so
    // k = 2 and 20 points.
    const int k = (std::abs (20 * dark - 10 * total) + total - 1) / total;
    return score + 10 * k;
}

std::optional<QrCode> encodeQrBytes (const std::vector<uint8_t>& bytes)
{
    // 14 bytes still fit version 1; 15 need version 2.
    int version = QrCode::minVersion;
    while (version <= QrCode::maxVersion && byteCapacity (version) < (int) bytes.size())
        ++version;
    if (version > QrCode::maxVersion)
        return std::nullopt;

    // The bit stream: byte mode, the count, the bytes, the terminator and the pad bytes.
    std::vector<bool> bits;
    const auto append = [&bits] (int value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bits.push_back (((value >> i) & 1) != 0);
    };
    append (0x4, 4);
    append ((int) bytes.size(), 8);
    for (const auto b : bytes)
        append (b, 8);
    const size_t capacity = (size_t) dataCodewords (version) * 8;
    // The 12 header bits and whole bytes leave at least four bits free: 14 bytes in version 1 use
    // 124 of 128, and the terminator fills the rest.
    append (0, (int) std::min<size_t> (4, capacity - bits.size()));
    append (0, (int) ((8 - bits.size() % 8) % 8));
    // The XOR flips pad between 0xec and 0x11.
    for (int pad = 0xec; bits.size() < capacity; pad ^= 0xec ^ 0x11)
        append (pad, 8);

    std::vector<uint8_t> data (bits.size() / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            data[i >> 3] |= (uint8_t) (0x80 >> (i & 7));

    QrCode qr (version);
    drawFunctionPatterns (qr);
    placeCodewords (qr, withErrorCorrection (data, version));

    int best = 0, bestPenalty = 0;
    for (int mask = 0; mask < 8; ++mask)
    {
        // Each trial starts from the unmasked symbol, and its format bits are drawn before scoring
        // because they count in the penalty. On a tie the lower mask number stays.
        auto trial = qr;
        trial.applyMask (mask);
        trial.drawFormatBits (mask);
        const int p = trial.penalty();
        if (mask == 0 || p < bestPenalty)
        {
            best = mask;
            bestPenalty = p;
        }
    }
    qr.applyMask (best);
    qr.drawFormatBits (best);
    return qr;
}

// An empty text still gives a version 1 symbol, with a count of 0.
std::optional<QrCode> encodeQr (const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    const auto n = text.getNumBytesAsUTF8();
    return encodeQrBytes (std::vector<uint8_t> (utf8, utf8 + n));
}
