/*
 * Keeps one effect's settings in globals that copy overwrites and paste reads without emptying, so
 * one copy can be pasted many times.
 */
#include "ui/controls/EffectClipboard.h"

namespace EffectClipboard
{
int typeCode = 0;
std::vector<float> values;
juce::String state;

void copy (const InsertEffect& effect)
{
    typeCode = effect.typeCode();
    values.clear();
    // Paste refuses while state holds text, so a built-in copy must empty it.
    state = {};
    const int n = effect.numParams();
    values.reserve ((size_t) n);
    for (int i = 0; i < n; ++i)
        values.push_back (effect.getParam (i));
}

bool paste (InsertEffect& effect)
{
    if (typeCode != effect.typeCode() || (int) values.size() != effect.numParams() || state.isNotEmpty())
        return false;
    const int key = effect.keyParamIndex();
    for (int i = 0; i < effect.numParams(); ++i)
        if (i != key)
            effect.setParamClamped (i, values[(size_t) i]);
    return true;
}
} // namespace EffectClipboard
