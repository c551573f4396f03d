/*
 * Hosts the editor of one kind's inner effect and carries edits made there over to the chain's
 * model. rebuildEditor creates the editor and takes a snapshot of the parameter values;
 * syncToModel later compares the effect with that snapshot and routes each difference to the
 * matching model setter. The editor keeps its built size and is fitted to the panel by a
 * transform.
 */
#include "effects/fxchain/ui/EffectPanels.h"

#include "effects/fxchain/StripParamLayout.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/controls/EffectTexts.h"

#include <cmath>

namespace ChannelStrip
{
RealPanel::RealPanel (int k, Model& m) : kind (k), model (m) {}

RealPanel::~RealPanel() = default;

void RealPanel::rebuildEditor()
{
    editor.reset();
    InsertEffect* e = model.kindEffect (kind);
    builtForDynamicEq = kind == kindEq && model.isDynamicEq();
    if (e == nullptr)
    {
        lastValues.clear();
        return;
    }
    model.wireInnerKey (*e);
    editor = createEffectEditor (*e);
    if (editor != nullptr)
    {
        addAndMakeVisible (*editor);
        naturalWidth = editor->getWidth();
        naturalHeight = editor->getHeight();
    }
    lastValues.resize ((size_t) e->numParams());
    for (int i = 0; i < e->numParams(); ++i)
        lastValues[(size_t) i] = e->getParam (i);
    resized();
}

void RealPanel::resized()
{
    if (editor == nullptr || naturalWidth <= 0)
        return;
    editor->setBounds (0, 0, naturalWidth, naturalHeight);
    // A 600 px editor in a 300 px panel is drawn at 0.5; the guard above keeps the division from
    // meeting a zero width.
    const float s = (float) getWidth() / (float) naturalWidth;
    editor->setTransform (juce::AffineTransform::scale (s));
}

int RealPanel::heightFor (int width, int nw, int nh)
{
    if (nw <= 0)
        return 40;
    // Rounds up so the last pixel row is not cut: 600 x 401 at width 500 gives 334.2, so 335.
    return (int) std::ceil ((float) width * (float) nh / (float) nw);
}

int RealPanel::heightForWidth (int width) const { return heightFor (width, naturalWidth, naturalHeight); }

juce::uint32 RealPanel::accentColour() const { return EffectUi::categoryColour (kindName (kind)); }

void RealPanel::syncToModel()
{
    if (! model.isKindCreated (kind))
        return;
    InsertEffect* e = model.kindEffect (kind);
    // A different parameter count means the snapshot belongs to another effect, so nothing is
    // copied until rebuildEditor has run.
    if (e == nullptr || (size_t) e->numParams() != lastValues.size())
        return;
    int toolbar = -1;
    for (int i = 0; i < e->numParams(); ++i)
        if (juce::String (e->paramInfo (i)->name) == "Toolbar")
        {
            toolbar = i;
            break;
        }
    const int keyParam = e->keyParamIndex();
    for (int i = 0; i < e->numParams(); ++i)
    {
        const float v = e->getParam (i);
        if (v == lastValues[(size_t) i])
            continue;
        lastValues[(size_t) i] = v;
        if (i == keyParam)
        {
            // lround has no usable result for NaN or infinity.
            if (std::isfinite (v))
                model.setKindKeySource (kind, (int) std::lround (v));
        }
        else if (i == toolbar)
            model.setKindToolbarSwitch (kind, v >= 0.5f);
        else if (kind == kindEq && i >= 38)
        {
            // Parameters 38 to 73 are bands 0 to 35, so 50 becomes 12.
            if (i <= 73)
                model.setEqBandParamValue (i - 38, v);
        }
        else
        {
            const float mirrored = model.kindParamValue (kind, i);
            // Skips values the model already holds, such as changes that came from it; written
            // this way, NaN counts as different.
            if (! (mirrored == v))
                model.setKindParamValue (kind, i, v);
        }
    }
}
} // namespace ChannelStrip
