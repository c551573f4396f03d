// editor_bench: the cost of a dedicated effect editor with its live displays.
//
//     editor_bench [--ticks N] [CODE...]      (under a display: xvfb-run -a editor_bench)
//     editor_bench [--ticks N] --skin FILE NAME
//     editor_bench [--ticks N] --layout DIR/NAME.zantumixui
//
// For each code (default: every code with a registered editor) the effect is
// prepared at 48 kHz (the spectrum at Res High) and fed pink noise with a 1 kHz tone; the editor made by
// the factory then runs N timer ticks (default 300), each after one 512-sample
// block and followed by a full paint of the editor into an image. One line per
// code on stdout: CODE, name, editor size, median and 95th percentile of a
// tick with its paint in microseconds, separated by tabs.
//
// --skin paints the skin NAME of the face layout FILE into 60 x 60 pixels N
// times and prints "skin", the name, its layer count, median and 95th
// percentile in microseconds. --layout builds that layout (read through the
// layout folder, as ZANTUMIX_LAYOUT_DIR would name it) for the effect whose
// editor it is and times N ticks with a full paint: "layout", the name, the
// size, median and 95th percentile.

#include "effects/registry/EffectRegistry.h"
#include "tools/common/ToolStart.h"
#include "ui/controls/EffectEditorFactory.h"
#include "ui/editors/DedicatedEditors.h"
#include "ui/editors/FaceLayout.h"
#include "ui/editors/FaceSkins.h"
#include "ui/look/text/JsonText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
std::vector<float> input (int samples)
{
    // Pink noise (Paul Kellet's filter over a fixed LCG) with a tone at 1 kHz.
    std::vector<float> x ((size_t) samples);
    uint32_t state = 12345u;
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (int i = 0; i < samples; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const float white = (float) (state >> 8) / 8388608.0f - 1.0f;
        b0 = 0.99886f * b0 + white * 0.0555179f;
        b1 = 0.99332f * b1 + white * 0.0750759f;
        b2 = 0.96900f * b2 + white * 0.1538520f;
        b3 = 0.86650f * b3 + white * 0.3104856f;
        b4 = 0.55000f * b4 + white * 0.5329522f;
        b5 = -0.7616f * b5 - white * 0.0168980f;
        const float pink = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362f) * 0.05f;
        b6 = white * 0.115926f;
        x[(size_t) i] = pink + 0.2f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float) i / 48000.0f);
    }
    return x;
}

struct Figures
{
    double median = 0.0, p95 = 0.0;
};

Figures figuresOf (std::vector<double> micros)
{
    std::sort (micros.begin(), micros.end());
    const auto at = [&micros] (double q)
    { return micros.empty() ? 0.0 : micros[std::min (micros.size() - 1, (size_t) (q * (double) micros.size()))]; };
    return { at (0.5), at (0.95) };
}

int runSkin (const juce::String& file, const juce::String& name, int ticks)
{
    const auto text = JsonText::readCapped (juce::File::getCurrentWorkingDirectory().getChildFile (file), FaceLayout::maxFileBytes);
    const auto skin = text.has_value() ? JsonText::parseShallow (*text)["skins"][juce::Identifier (name.isEmpty() ? "-" : name)] : juce::var();
    const auto* layers = skin["layers"].getArray();
    if (layers == nullptr)
    {
        std::fprintf (stderr, "editor_bench: no skin %s with layers in %s\n", name.toRawUTF8(), file.toRawUTF8());
        return 1;
    }
    juce::Image image (juce::Image::ARGB, 60, 60, true);
    std::vector<double> micros;
    for (int t = 0; t < ticks; ++t)
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);
        const auto start = std::chrono::steady_clock::now();
        paintSkin (g, skin, {}, {}, { 0.0f, 0.0f, 60.0f, 60.0f }, (float) (t % 300) - 150.0f);
        micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
    }
    const auto f = figuresOf (micros);
    std::printf ("skin\t%s\t%d\t%.0f\t%.0f\n", name.toRawUTF8(), layers->size(), f.median, f.p95);
    return 0;
}

int runLayout (const juce::String& path, int ticks)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    const auto name = file.getFileNameWithoutExtension();
    int code = -1;
    for (const auto& [layoutCode, layoutName] : faceLayoutEditors())
        if (name == layoutName)
            code = layoutCode;
    std::unique_ptr<InsertEffect> fx;
    if (code >= 0)
        createInsertEffect (fx, code);
    if (fx == nullptr || file.getFileExtension() != ".zantumixui")
    {
        std::fprintf (stderr, "editor_bench: %s names no face layout\n", path.toRawUTF8());
        return 1;
    }
    fx->prepare (48000.0, 512);
    ::setenv ("ZANTUMIX_LAYOUT_DIR", file.getParentDirectory().getFullPathName().toRawUTF8(), 1);
    auto editor = createLayoutEditor (*fx, name);
    auto* timer = dynamic_cast<juce::Timer*> (editor.get());
    if (timer != nullptr)
        timer->stopTimer();
    juce::Image image (juce::Image::ARGB, std::max (1, editor->getWidth()), std::max (1, editor->getHeight()), true);
    std::vector<double> micros;
    for (int t = 0; t < ticks; ++t)
    {
        juce::Graphics g (image);
        const auto start = std::chrono::steady_clock::now();
        if (timer != nullptr)
            timer->timerCallback();
        editor->paintEntireComponent (g, false);
        micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
    }
    const auto f = figuresOf (micros);
    std::printf ("layout\t%s\t%dx%d\t%.0f\t%.0f\n", name.toRawUTF8(), editor->getWidth(), editor->getHeight(), f.median, f.p95);
    editor.reset();
    return 0;
}

void run (int code, int ticks)
{
    std::unique_ptr<InsertEffect> fx;
    createInsertEffect (fx, code);
    if (fx == nullptr)
    {
        std::fprintf (stderr, "editor_bench: no effect of code %d\n", code);
        return;
    }
    fx->prepare (48000.0, 512);
    fx->allocateMeteringBuffers();
    if (code == 14)
        fx->setParamClamped (1, 2.0f); // the spectrum at its largest transform (16384 points)
    auto editor = createEffectEditor (*fx);
    if (editor == nullptr)
    {
        std::fprintf (stderr, "editor_bench: code %d has no editor\n", code);
        return;
    }
    auto* timer = dynamic_cast<juce::Timer*> (editor.get());
    if (timer != nullptr)
        timer->stopTimer();

    const auto signal = input (512 * 64);
    std::vector<float> l (512), r (512);
    juce::Image image (juce::Image::ARGB, std::max (1, editor->getWidth()), std::max (1, editor->getHeight()), true);
    std::vector<double> micros;
    micros.reserve ((size_t) ticks);
    for (int t = 0; t < ticks; ++t)
    {
        const auto at = (size_t) (t % 64) * 512;
        std::copy_n (signal.begin() + (long) at, 512, l.begin());
        std::copy_n (signal.begin() + (long) at, 512, r.begin());
        fx->processMetered (l.data(), r.data(), l.data(), r.data(), 512);
        const auto start = std::chrono::steady_clock::now();
        if (timer != nullptr)
            timer->timerCallback();
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, false);
        }
        micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
    }
    std::sort (micros.begin(), micros.end());
    const auto at = [&micros] (double q)
    { return micros.empty() ? 0.0 : micros[std::min (micros.size() - 1, (size_t) (q * (double) micros.size()))]; };
    std::printf ("%d\t%s\t%dx%d\t%.0f\t%.0f\n", code, fx->name().toRawUTF8(), editor->getWidth(), editor->getHeight(), at (0.5), at (0.95));
    std::fflush (stdout);
    editor.reset();
}
} // namespace

int main (int argc, char** argv)
{
    constexpr const char* usage = "usage: editor_bench [--ticks N] [CODE...] | --skin FILE NAME | --layout DIR/NAME.zantumixui\n";
    if (toolstart::asksForHelp (argc, argv))
    {
        std::fputs (usage, stdout);
        return 0;
    }
    if (! toolstart::hasOwnDisplay ("editor_bench"))
        return 1;
    juce::ScopedJuceInitialiser_GUI gui;
    installDedicatedEffectEditors();
    int ticks = 300;
    std::vector<int> codes;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--ticks" && i + 1 < argc)
            ticks = std::clamp (juce::String (argv[++i]).getIntValue(), 1, 100000);
        else if (arg == "--skin" && i + 2 < argc)
        {
            const juce::String file (argv[i + 1]), name (argv[i + 2]);
            return runSkin (file, name, ticks);
        }
        else if (arg == "--layout" && i + 1 < argc)
            return runLayout (argv[i + 1], ticks);
        else if (arg.containsOnly ("0123456789") && arg.isNotEmpty())
            codes.push_back (arg.getIntValue());
        else
        {
            std::fprintf (stderr, "editor_bench: unknown option or incomplete argument %s\n%s", argv[i], usage);
            return 2;
        }
    }
    if (codes.empty())
        codes = registeredEffectEditorCodes();
    for (int code : codes)
        run (code, ticks);
    return 0;
}
