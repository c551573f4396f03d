#pragma once

// Kit of the face part and decor tests: a small effect whose twelve
// parameters cover the ranges the parts care about (a half-range switch, a
// choice, a symmetric level, a cutoff that may reach 0), and a layout editor
// built straight from a text with its timer stopped. Message thread.

#include "tests/ui/editors/FaceTestKit.h"
#include "ui/editors/LayoutFader.h"

#include <array>

namespace facetest
{
class TableEffect : public InsertEffect
{
public:
    enum Index
    {
        mix,
        half,
        mode,
        level,
        toggleParam,
        attack,
        sustain,
        cutoff,
        resonance,
        slope,
        speed,
        depth
    };

    TableEffect() { setParamsToDefaults(); }
    int typeCode() const override { return 9999; }
    juce::String name() const override { return "Table"; }
    int numParams() const override { return (int) table.size(); }
    const ParamInfo* paramInfo (int index) const override { return &table[(size_t) index]; }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}

    void set (int index, float value) { params[(size_t) index].store (value); }

    static inline const std::array<ParamInfo, 12> table { {
        { "Mix", 0, 100, 50, "%" },
        { "Half", 0, 0.5f, 0, "" },
        { "Mode", 0, 3, 0, "", 0, 0, "", 1, "A|B|C|D" },
        { "Level", -12, 12, 0, "dB", 0, 1, "", 0.1f },
        { "Switch", 0, 1, 0, "", 0, 0, "", 1, "Off|On" },
        { "Attack", -24, 24, 0, "dB" },
        { "Sustain", -24, 24, 0, "dB" },
        { "Cutoff", 0, 20000, 1000, "Hz" },
        { "Resonance", 0, 100, 0, "%" },
        { "Slope", 0, 3, 0, "", 0, 0, "", 1, "6|12|18|24" },
        { "Speed", 0, 2, 0, "", 0, 0, "", 1, "Off|Slow|Fast" },
        { "Depth", 0, 100, 0, "%" },
    } };
};

/** A layout editor of the text for the effect, its timer stopped (the document must pass the checks). */
inline std::unique_ptr<LayoutEditor> built (InsertEffect& fx, const juce::String& text)
{
    const auto checked = FaceLayout::check (text);
    EXPECT_TRUE (checked.diagnostic.isEmpty()) << checked.diagnostic;
    auto editor = std::make_unique<LayoutEditor> (fx, checked.document);
    editor->stopTimer();
    return editor;
}

/** A layout of the window {"w":600,"h":300} with the parts and the decor given as JSON arrays. */
inline juce::String withParts (const juce::String& parts, const juce::String& decor = "[]", const juce::String& window = R"({"w":600,"h":300})")
{
    return layout (window, "\"parts\":" + parts + ",\"decor\":" + decor);
}

/** A text file of the fixture folder tests/ui/editors/layouts. */
inline juce::String fixtureText (const juce::String& name)
{
    return juce::File (ZANTU_FACE_LAYOUTS).getChildFile (name).loadFileAsString();
}
} // namespace facetest
