#pragma once

// The effects whose editors live in libraries above the effect window's
// factory (the parametric EQ, the meter, the FX Chain's slot editor, the DJ FX
// performance editor): the program registers them with the factory at
// start-up. Message thread.

/** Registers every dedicated editor the factory cannot reach by itself; calling it again changes nothing. */
void installDedicatedEffectEditors();
