// fuzz_face_layout: the face layout loader's checks and the skin painter on
// any text. An accepted document must be an object with a window inside the
// accepted size; every skin of the text, accepted or not, is painted into two
// small targets in every state, turned, so that no layer (paths, cuts,
// shadows, images, texts) may crash, read out of bounds or hang. An accepted
// document is also built into its editor over a small effect: its parts and
// decor are made, ticked and painted, so that no count, size or parameter a
// layout names may crash or stall a paint.

#include "ui/editors/FaceLayout.h"
#include "ui/editors/FaceShapes.h"
#include "ui/editors/FaceSkins.h"
#include "ui/editors/LayoutEditor.h"
#include "ui/look/text/JsonText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void paintEverySkin (const juce::var& skins)
{
    auto* object = skins.getDynamicObject();
    if (object == nullptr)
        return;
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    int painted = 0;
    for (const auto& entry : object->getProperties())
    {
        if (++painted > 8)
            break;
        for (const auto target : { juce::Rectangle<float> (2.0f, 2.0f, 60.0f, 60.0f), { 0.0f, 20.0f, 64.0f, 12.0f } })
        {
            paintSkin (g, entry.value, { true, false, true }, "Mix", target, 135.0f);
            paintSkin (g, entry.value, {}, {}, target, 0.0f);
        }
        if (const auto* layers = entry.value["layers"].getArray())
            for (const auto& layer : *layers)
            {
                const auto bounds = layerBounds (layer, 300.0f, 0.0f);
                if (! bounds.isFinite())
                    fail ("layer bounds not finite");
                layerPath (layer, 0.0f, 12.5f);
            }
    }
}
/** Eight parameters of the ranges layouts bind: percentages, a half range, a choice, a level,
    a switch, a cutoff that reaches 0 and a skewed one. */
class FuzzEffect : public InsertEffect
{
public:
    FuzzEffect() { setParamsToDefaults(); }
    int typeCode() const override { return 106; }
    juce::String name() const override { return "Fuzz"; }
    int numParams() const override { return 8; }
    const ParamInfo* paramInfo (int index) const override { return &table[(size_t) juce::jlimit (0, 7, index)]; }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}

private:
    static inline const ParamInfo table[8] = {
        { "Mix", 0, 100, 30, "%" },
        { "Half", 0, 0.5f, 0, "" },
        { "Mode", 0, 3, 1, "", 0, 0, "", 1, "A|B|C|D" },
        { "Level", -12, 12, 0, "dB" },
        { "Switch", 0, 1, 0, "", 0, 0, "", 1, "Off|On" },
        { "Cutoff", 0, 20000, 1000, "Hz" },
        { "Speed", 0, 2, 1, "", 0, 0, "", 1, "Off|Slow|Fast" },
        { "Depth", 0, 1000, 100, "Hz", 50 },
    };
};

void buildAndPaint (const juce::var& document)
{
    FuzzEffect effect;
    effect.readouts[0] = -6.0f;
    effect.inLevelDb = -20.0f;
    LayoutEditor editor (effect, document);
    editor.stopTimer();
    for (int tick = 0; tick < 3; ++tick)
        editor.timerCallback();
    juce::Image image (juce::Image::ARGB, 128, 128, true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Started once and never shut down: the framework's singletons would otherwise be torn
    // down after the statics they live in.
    static const bool started = []
    {
        juce::initialiseJuce_GUI();
        return true;
    }();
    (void) started;
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    const auto checked = FaceLayout::check (text);
    if (checked.diagnostic.isEmpty())
    {
        if (! checked.document.isObject())
            fail ("accepted a document that is not an object");
        const auto window = checked.document["window"];
        const auto w = FaceLayout::windowWidth (window), h = FaceLayout::windowHeight (window);
        if (w < 1 || w > FaceLayout::maxWidth || h < 1 || h > FaceLayout::maxHeight)
            fail ("accepted window size out of range");
        buildAndPaint (checked.document);
    }
    else if (! checked.document.isVoid())
        fail ("refused a document but kept it");

    paintEverySkin (JsonText::parseShallow (text)["skins"]);
    return 0;
}
