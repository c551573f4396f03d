#pragma once

// ui/editors (library zantu_ui_editors): the dedicated effect editors above
// the effect window's factory (the parametric and 32-band EQs, the dynamics
// and metering editors, the DJ FX performance editor, the face layout editors), the knob banks they share, the live displays of
// the generic editor (EffectVisuals.h), and their registration (this header). Views layer: the controls, the look, the
// effects and the FX Chain's editor. Message thread.
//
// The effects whose editors live in libraries above the effect window's
// factory (the parametric and 32-band EQs, the meter, the FX Chain's slot
// editor, the DJ FX performance editor): the program registers them with the
// factory at start-up. Message thread.

#include <utility>
#include <vector>

/** The effects whose editor a face layout builds: type code and layout name. */
std::vector<std::pair<int, const char*>> faceLayoutEditors();

/** Registers every dedicated editor the factory cannot reach by itself and installs the effect
    visualisations behind createVisualFor (EffectVisuals.h); calling it again changes nothing. */
void installDedicatedEffectEditors();
