#pragma once

// The catalogue of actions a computer key can start: the 54 rows of the key
// command table, then the window rows (once the main window exists), one play
// row per sample pad, and the channel, slot and master actions that work on
// the selected channels. keyTextFor answers which key an action has now.
//
// Row texts stay valid until the next rebuild; the catalogue is rebuilt only
// when the main window appears, so rows taken after that live to the end of
// the run. Message thread only, no locks.

#include "control/KeyCommandTable.h"

#include <deque>
#include <string>
#include <vector>

struct LearnAction
{
    const char* id;
    const char* category;
    const char* name;
    const char* defaultKey; // empty: none
    bool nameTranslated = false; // built rows: the name was made in the interface language
};

namespace LearnActions
{
/** The rows, in order; walk them only after rebuild(). */
extern std::vector<LearnAction> catalogue;

/** Set once by the main window after it has installed its learn host. */
extern bool mainWindowReady;

/** Brings the catalogue up to date: one comparison when nothing changed. */
void rebuild();

/** The key text an action has now: the pad's or the learned action's key for "pad.N" and
    "learn:ID" (as the learn host answers: LearnHost::padKeyHook, learnedListHook), else the user's override, else the catalogue's default; empty for none. */
juce::String keyTextFor (const juce::String& id);

/** The pad index of a "pad.N" id (N counts from 1), read bounded: digits beyond the int range
    saturate, so an overlong number gives an index outside 0..63, never undefined behaviour. */
int padIndexFromId (const juce::String& id);

namespace detail
{
/** Makes the next rebuild start afresh (tests build the catalogue in several languages). */
void forgetBuild();
} // namespace detail
} // namespace LearnActions
