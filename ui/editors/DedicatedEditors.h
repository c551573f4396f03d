#pragma once

// ui/editors (library zantu_ui_editors): the dedicated effect editors above
// the effect window's factory (the parametric and 32-band EQs, the meter, the
// DJ FX performance editor), the knob banks they share, and their
// registration (this header). Views layer: the controls, the look, the
// effects and the FX Chain's editor. Message thread.
//
// The effects whose editors live in libraries above the effect window's
// factory (the parametric and 32-band EQs, the meter, the FX Chain's slot
// editor, the DJ FX performance editor): the program registers them with the
// factory at start-up. Message thread.

/** Registers every dedicated editor the factory cannot reach by itself; calling it again changes nothing. */
void installDedicatedEffectEditors();
