// Shots of the face layout editors, from the layouts in fixtures/: a board of
// skins painted off and on (gradients, shadows, a cut, a clip, rotation, text
// and an image layer), and the decorated and plain faces of a Halo effect.

#include "effects/registry/EffectRegistry.h"
#include "tools/uishot/UiShotRegistry.h"
#include "ui/editors/FaceLayout.h"
#include "ui/editors/FaceSkins.h"
#include "ui/editors/LayoutEditor.h"
#include "ui/look/text/JsonText.h"
#include "ui/look/text/Translation.h"

namespace
{
// Both components below start here. When the capped read gives no text, an empty string goes
// through the same check, so a caller must be ready for a document with nothing in it: SkinBoard
// then paints just its background, and FaceShot stops before it makes an editor.
juce::var fixture (const juce::String& name)
{
    const auto text = JsonText::readCapped (juce::File (ZANTU_UISHOT_FIXTURES).getChildFile (name), FaceLayout::maxFileBytes);
    return FaceLayout::check (text.value_or (juce::String())).document;
}

class SkinBoard : public juce::Component
{
public:
    // Indexing a var that holds no object gives a void var, so a fixture that did not load leads
    // to the null test in paint, not to a failure here.
    SkinBoard() : skins (fixture ("face-skins.zantumixui")["skins"]) {}

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff24262b));
        auto* object = skins.getDynamicObject();
        if (object == nullptr)
            return;
        const auto& entries = object->getProperties();
        // Three columns and two rows hold six skins; a seventh would get row 2 and land below the
        // bottom edge.
        const int columns = 3;
        const auto cellW = (float) getWidth() / (float) columns, cellH = (float) getHeight() / 2.0f;
        for (int i = 0; i < entries.size(); ++i)
        {
            // At 720 x 360 a cell is 240 x 180, so entry 4 goes to column 1, row 1, at (240, 180),
            // and the 8 px inset leaves 224 x 164 of it.
            auto cell = juce::Rectangle<float> (cellW * (float) (i % columns), cellH * (float) (i / columns), cellW, cellH).reduced (8.0f);
            g.setColour (juce::Colour (0xffb8bcc4));
            g.setFont (12.0f);
            // Taking the name strip off the cell itself moves both halves down, so neither skin
            // covers the name.
            g.drawText (entries.getName (i).toString(), cell.removeFromTop (16.0f), juce::Justification::centredLeft, false);
            const auto wide = entries.getName (i).toString().startsWith ("plate") || entries.getName (i).toString().startsWith ("button");
            for (const bool on : { false, true })
            {
                auto half = on ? cell.withTrimmedLeft (cell.getWidth() / 2.0f) : cell.withTrimmedRight (cell.getWidth() / 2.0f);
                g.setColour (juce::Colour (0xff8a8e96));
                g.setFont (11.0f);
                g.drawText (on ? tr ("On") : tr ("Off"), half.removeFromBottom (14.0f), juce::Justification::centred, false);
                // In the 720 x 360 shot a half is 112 x 134 here, so the side is 104: a plate or
                // button gets 104 x 52, any other skin a 104 square.
                const auto side = std::min (half.getWidth(), half.getHeight()) - 8.0f;
                const auto target = wide ? half.withSizeKeepingCentre (half.getWidth() - 8.0f, side * 0.5f)
                                         : half.withSizeKeepingCentre (side, side);
                paintSkin (g, entries.getValueAt (i), { on, false, false }, tr ("Mix"), target, on ? 120.0f : -60.0f);
            }
        }
    }

private:
    juce::var skins;
};

/** A Halo effect and the face a fixture layout builds for it, its timer stopped. */
class FaceShot : public juce::Component
{
public:
    /** What the effect shows before the picture: nothing, 6 dB of gain reduction on the needle,
        or 30 ticks of a played signal with every animated decor running. */
    enum class Scene
    {
        still,
        reduction,
        signal
    };

    explicit FaceShot (const juce::String& file, Scene scene = Scene::still)
    {
        // The factory fills the pointer passed to it, and a null afterwards ends construction with
        // no editor and no size.
        createInsertEffect (effect, 106);
        if (effect == nullptr)
            return;
        const auto document = fixture (file);
        if (document.isVoid())
            return;
        if (scene == Scene::reduction)
        {
            // Readout and parameters are set before the editor exists, so it is built on an effect
            // that already has them.
            effect->readouts[0] = -6.0f;
            for (const auto* name : { "Freeze", "Pan" })
                if (const auto index = indexOf (name); index >= 0)
                    effect->setParamClamped (index, 1.0f);
        }
        // This first block also prepares the effect, so the editor is built on one that is ready
        // to run.
        if (scene == Scene::signal)
            play();
        editor = std::make_unique<LayoutEditor> (*effect, document);
        // From here the face moves just by the calls made below, which keeps the picture
        // independent of how long the shot takes.
        editor->stopTimer();
        // The stopped timer no longer feeds the meter, so the reading is handed over 200 times; a
        // needle that covers part of the way per call comes close to its end value.
        if (scene == Scene::reduction)
            for (int i = 0; i < 200; ++i)
                editor->meter.setValue (editor->meterValue ? editor->meterValue() : 0.0f);
        if (scene == Scene::signal)
            for (int tick = 0; tick < 30; ++tick)
            {
                // Sound comes before the tick, so the callback finds fresh levels. Thirty ticks of
                // 800 samples are 24000 samples, half a second at 48 kHz.
                play();
                editor->timerCallback();
            }
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
    }
    // The editor was built on a reference to the effect and has to go before it.
    ~FaceShot() override { editor.reset(); }

private:
    // Compares whole names and returns the first match, or -1, which callers test before they set
    // a parameter. The effect must exist.
    int indexOf (const juce::String& name) const
    {
        for (int i = 0; i < effect->numParams(); ++i)
            if (name == effect->paramInfo (i)->name)
                return i;
        return -1;
    }

    /** One 60th of a second of a decaying 220 Hz tone through the effect's metered run. */
    void play()
    {
        // Preparation happens once, on the first call; repeating it per block could reset what
        // earlier blocks built up in the effect.
        if (! prepared)
        {
            effect->prepare (48000.0, 800);
            effect->allocateMeteringBuffers();
            if (const auto shimmer = indexOf ("Shimmer"); shimmer >= 0)
                effect->setParamClamped (shimmer, 2.0f);
            prepared = true;
        }
        std::vector<float> left (800), right (800);
        // The phase is a member and runs on from block to block. One block holds about 3.67
        // periods of 220 Hz, so starting at zero again would put a jump at each block edge.
        for (size_t i = 0; i < left.size(); ++i, ++phase)
            left[i] = right[i] = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) phase / 48000.0f);
        effect->processMetered (left.data(), right.data(), nullptr, nullptr, (int) left.size());
    }

    bool prepared = false;
    int phase = 0;
    std::unique_ptr<InsertEffect> effect;
    std::unique_ptr<LayoutEditor> editor;
};

// The factory is a lambda, so no component is built while the static registrations are set up.
const uishot::Registration skinsShot ({ "face.skins", { 720, 360 }, uishot::Placement::fill, []
                                        { return std::make_unique<SkinBoard>(); } });
const uishot::Registration decoratedShot ({ "face.decorated", { 640, 440 }, uishot::Placement::window, []
                                            { return std::make_unique<FaceShot> ("face-decorated.zantumixui"); } });
const uishot::Registration plainShot ({ "face.plain", { 640, 340 }, uishot::Placement::window, []
                                        { return std::make_unique<FaceShot> ("face-plain.zantumixui"); } });
const uishot::Registration partsShot ({ "face.parts", { 900, 420 }, uishot::Placement::window, []
                                        { return std::make_unique<FaceShot> ("face-parts/Halo.zantumixui", FaceShot::Scene::reduction); } });
const uishot::Registration decorShot ({ "face.decor", { 900, 420 }, uishot::Placement::window, []
                                        { return std::make_unique<FaceShot> ("face-decor/Halo.zantumixui", FaceShot::Scene::signal); } });
} // namespace
