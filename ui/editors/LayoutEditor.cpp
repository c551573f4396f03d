#include "ui/editors/LayoutEditor.h"

#include "ui/editors/FaceLayout.h"
#include "ui/editors/FaceValues.h"

namespace
{
namespace Key
{
const juce::Identifier window ("window"), premium ("premium"), slots ("slots"), blackBezel ("blackBezel"), skins ("skins"),
    parts ("parts"), decor ("decor"), under ("under"), type ("type"), skin ("skin");
}

juce::var windowOf (const juce::var& document) { return document.getProperty (Key::window, {}); }
} // namespace

LayoutEditor::LayoutEditor (InsertEffect& fx, const juce::var& document)
    : FaceEditor (fx, FaceLayout::windowWidth (windowOf (document)), FaceLayout::windowHeight (windowOf (document)),
                  FaceValues::colour (windowOf (document), "top", 0xff34373d), FaceValues::colour (windowOf (document), "bottom", 0xff1b1d21),
                  FaceValues::colour (windowOf (document), "ink", 0xfff3eee2), FaceValues::flag (windowOf (document), "dark", true))
{
    const auto window = windowOf (document);
    if (FaceValues::flag (window, Key::premium, true))
    {
        premium = true;
        slots = FaceValues::flag (window, Key::slots, false);
        meter.blackBezel = FaceValues::flag (window, Key::blackBezel, true);
        meter.repaint();
    }

    skins = document.getProperty (Key::skins, {});

    if (const auto* entries = document.getProperty (Key::parts, {}).getArray())
        for (const auto& part : *entries)
            addPart (part);

    if (const auto* entries = document.getProperty (Key::decor, {}).getArray())
        for (const auto& entry : *entries)
        {
            const auto before = decor.size();
            addDecor (entry);
            if (FaceValues::flag (entry, Key::under, false))
                for (auto i = before; i < decor.size(); ++i)
                    decor[i].under = true;
        }

    paintOver = [this] (juce::Graphics& g)
    {
        for (auto& item : decor)
            if (item.paint && ! item.under)
                item.paint (g);
    };
    paintUnder = [this] (juce::Graphics& g)
    {
        for (auto& item : decor)
            if (item.paint && item.under)
                item.paint (g);
    };
    onTick = [this]
    {
        for (auto& item : decor)
            if (item.tick)
                item.tick();
    };

    refresh();

    if (meterValue && juce::SystemStats::getEnvironmentVariable ("REVODAD_SNAP", {}).isNotEmpty())
        for (int i = 0; i < 200; ++i)
            meter.setValue (meterValue());

    startTimerHz (timerHz);
}

LayoutEditor::~LayoutEditor()
{
    stopTimer();
    problems.clear();
    while (! extras.empty())
        extras.pop_back();
    skins = juce::var();
    decor.clear();
}

void LayoutEditor::addPart (const juce::var& part)
{
    problems.add ("unknown part type " + FaceValues::text (part, Key::type));
}

void LayoutEditor::addDecor (const juce::var& entry)
{
    problems.add ("unknown decor type " + FaceValues::text (entry, Key::type));
}

juce::var skinFor (const LayoutEditor& editor, const juce::var& entry)
{
    const auto name = FaceValues::text (entry, Key::skin);
    if (name.isEmpty() || editor.skins.getDynamicObject() == nullptr)
        return {};
    return editor.skins.getDynamicObject()->getProperty (juce::Identifier (name));
}
