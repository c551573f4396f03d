#pragma once

// JUCE 7.0.5 compatibility: a few JUCE 8 names mapped onto what Debian ships.
// Include this instead of spelling version checks in code.

#include <juce_core/juce_core.h>

#if JUCE_MAJOR_VERSION < 8 && __has_include(<juce_graphics/juce_graphics.h>) && JUCE_MODULE_AVAILABLE_juce_graphics
#include <juce_graphics/juce_graphics.h>

namespace juce
{
/** JUCE 8's font description, reduced to what we use: name, height and style,
    convertible to a 7.0.5 Font wherever a Font is expected. */
class FontOptions
{
public:
    FontOptions() = default;
    explicit FontOptions (float heightIn) : height (heightIn) {}
    FontOptions (const String& nameIn, float heightIn, int styleFlagsIn)
        : name (nameIn), height (heightIn), styleFlags (styleFlagsIn) {}
    FontOptions (float heightIn, int styleFlagsIn) : height (heightIn), styleFlags (styleFlagsIn) {}

    [[nodiscard]] FontOptions withHeight (float h) const
    {
        auto c = *this;
        c.height = h;
        return c;
    }
    [[nodiscard]] FontOptions withName (const String& n) const
    {
        auto c = *this;
        c.name = n;
        return c;
    }
    [[nodiscard]] FontOptions withStyle (const String& s) const
    {
        auto c = *this;
        c.style = s;
        return c;
    }
    [[nodiscard]] FontOptions withKerningFactor (float k) const
    {
        auto c = *this;
        c.kerning = k;
        return c;
    }

    float getHeight() const noexcept { return height; }
    const String& getName() const noexcept { return name; }

    operator Font() const
    {
        Font f = name.isEmpty() ? Font (height, styleFlags) : Font (name, height, styleFlags);
        if (style.isNotEmpty())
            f.setTypefaceStyle (style);
        if (kerning != 0.0f)
            f.setExtraKerningFactor (kerning);
        return f;
    }

private:
    String name;
    String style;
    float height = 15.0f;
    int styleFlags = Font::plain;
    float kerning = 0.0f;
};
} // namespace juce
#endif
