#pragma once

// A QR Code symbol for a short text: one byte-mode segment, error-correction
// level M, versions 1 to 9 (up to 180 bytes), the mask with the lowest
// penalty. The web remote window shows its pairing address with it. Any
// thread; no state.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

struct QrCode
{
    static constexpr int minVersion = 1, maxVersion = 9;
    static constexpr int maxBytes = 180;

    int version = 1;
    /** 4 x version + 17 modules per side. */
    int size = 21;
    /** One row per y, top first; bit x (from the least significant) set = dark. */
    std::vector<uint64_t> modules;
    /** The finder, separator, timing, alignment, format, version and dark modules. */
    std::vector<uint64_t> function;

    explicit QrCode (int versionNumber);

    bool isDark (int x, int y) const noexcept { return ((modules[(size_t) y] >> x) & 1u) != 0; }
    void set (int x, int y, bool dark) noexcept;
    void setFunction (int x, int y, bool dark) noexcept;
    bool isFunction (int x, int y) const noexcept { return ((function[(size_t) y] >> x) & 1u) != 0; }

    /** Inverts every non-function module the mask's condition (0..7) selects. */
    void applyMask (int mask) noexcept;
    /** Both copies of the 15 format bits for level M and the mask, and the dark module. */
    void drawFormatBits (int mask) noexcept;
    /** The 15 format bits for level M and the mask, most significant first as drawn. */
    static int formatBits (int mask) noexcept;
    /** The symbol's penalty: runs of five or more, 2 x 2 blocks and the dark/light balance. */
    int penalty() const noexcept;
};

/** The symbol of the text's UTF-8 bytes; nothing when they are more than 180. */
std::optional<QrCode> encodeQr (const juce::String& text);
/** The same for raw bytes. */
std::optional<QrCode> encodeQrBytes (const std::vector<uint8_t>& bytes);
