#pragma once

// effects/eq (library zantu_effects_eq): the equalisers: parametric EQ,
// dynamic EQ, 32-band graphic EQ, console EQ, passive EQ and bass contour.
// Depends on effects/core only. Create functions run on the message thread;
// every effect's process runs on the audio thread (or one audio worker at a
// time), never allocates and takes no lock.
//
// Each create function stores a new effect with every parameter at its default
// in out (ownership passes to the caller; never null) and returns the
// effect's parameter count.

#include "effects/core/InsertEffect.h"
#include "effects/eq/DynEqInfo.h"

#include <memory>

/** Parametric EQ: type code 3, "EQ", 38 parameters. */
int createEqEffect (std::unique_ptr<InsertEffect>& out);

/** Dynamic EQ: type code 35, "Dynamic EQ", 75 parameters (the first 38 are the
    parametric EQ's). Not in the type-code table: only the FX Chain runs it, made
    through the registry's EffectFactory. The effect also implements DynEq::Info
    (reach it with dynamic_cast). */
int createDynEqEffect (std::unique_ptr<InsertEffect>& out);

/** 32-band graphic EQ: type code 33, "EQ 32", 69 parameters. */
int createEq32Effect (std::unique_ptr<InsertEffect>& out);

/** Whether the effect is the parametric EQ made by createEqEffect (not merely one with its code). */
bool isEqEffect (const InsertEffect& effect);

/** Whether the effect is the 32-band EQ made by createEq32Effect. */
bool isEq32Effect (const InsertEffect& effect);

/** Console EQ: type code 72, "Console EQ", 10 parameters. */
int createConsoleEq (std::unique_ptr<InsertEffect>& out);

/** Passive EQ: type code 57, "Passive EQ", 10 parameters. */
int createPassiveEq (std::unique_ptr<InsertEffect>& out);

/** Bass contour: type code 74, "Bass Contour", 7 parameters. */
int createBassContour (std::unique_ptr<InsertEffect>& out);
