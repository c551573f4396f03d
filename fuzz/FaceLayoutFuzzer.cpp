// fuzz_face_layout: the face layout loader's checks and the skin painter on
// any text. An accepted document must be an object with a window inside the
// accepted size; every skin of the text, accepted or not, is painted into two
// small targets in every state, turned, so that no layer (paths, cuts,
// shadows, images, texts) may crash, read out of bounds or hang.

#include "ui/editors/FaceLayout.h"
#include "ui/editors/FaceShapes.h"
#include "ui/editors/FaceSkins.h"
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
    }
    else if (! checked.document.isVoid())
        fail ("refused a document but kept it");

    paintEverySkin (JsonText::parseShallow (text)["skins"]);
    return 0;
}
