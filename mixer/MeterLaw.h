#pragma once

// The strip's fader and meter laws, kept apart from the strip component so
// the document, the meters and the web remote read levels the same way
// without a GUI. Pure functions; any thread.

/** The meter law: a level in dB to a bar height 0..1 (0 dB and above give 1; NaN gives 0). */
double dbToMeterPosition (double levelDb);

/** The fader law: a level in dB (clamped to -96..+6) to the fader position 0..1, and back. */
double faderDbToPosition (double levelDb);
double faderPositionToDb (double position);
