/*
 * A test builds rows with the two helpers at the end and hands them to the constructor, which
 * takes the table over. A row's position is its parameter index from then on. Nothing reorders or
 * resizes the table later, so indices and row pointers hold while the effect lives.
 */
#pragma once

// A configurable insert effect for editor tests: its own parameter table,
// type code, name and meter layout; it passes audio unchanged.

#include "effects/core/InsertEffect.h"

#include <vector>

namespace controltest
{
class FakeEffect : public InsertEffect
{
public:
    FakeEffect (int code, juce::String effectName, std::vector<ParamInfo> table, int meters = 0)
        : codeValue (code), nameValue (std::move (effectName)), infos (std::move (table)), meterMode (meters)
    {
        // Needs the finished table: virtual calls made from the base constructor would not reach
        // this class yet.
        setParamsToDefaults();
    }

    int typeCode() const override { return codeValue; }
    juce::String name() const override { return nameValue; }
    int numParams() const override { return (int) infos.size(); }
    // The index must lie from 0 to numParams() - 1.
    const ParamInfo* paramInfo (int index) const override { return &infos[(size_t) index]; }
    void prepare (double, int) override {}
    void reset() override {}
    void process (float*, float*, int) override {}
    int visualMode() const override { return meterMode; }
    int extraKeySourceCount() const override { return capacity; }
    int keyParamIndex() const override
    {
        // The first key source wins; a table without one gives -1.
        for (size_t i = 0; i < infos.size(); ++i)
            if (infos[i].isKeySource())
                return (int) i;
        return -1;
    }

    int capacity = 2;

private:
    int codeValue;
    juce::String nameValue;
    std::vector<ParamInfo> infos;
    int meterMode;
};

inline ParamInfo choiceParam (const char* name, float min, float max, const char* choices, const char* section = "MAIN")
{
    ParamInfo p;
    p.name = name;
    p.min = min;
    p.max = max;
    // Choices count in whole numbers: three of them run from 0 to 2.
    p.step = 1.0f;
    p.choices = choices;
    p.section = section;
    return p;
}

inline ParamInfo knobParam (const char* name, float min, float max, const char* section = "MAIN")
{
    ParamInfo p;
    p.name = name;
    p.min = min;
    p.max = max;
    p.section = section;
    return p;
}
} // namespace controltest
