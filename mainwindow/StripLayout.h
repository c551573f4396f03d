#pragma once

// The structure of the strip list: stacks, VCA links, folders and the Aux
// strips of instrument outputs, and the geometry of the strip area. Each
// function works on the strips in display order (the main window's list), so
// it runs headless on strips of an offline engine; the main window calls them
// from layoutStrips and its channel commands. The stacks' questions are the
// channels' (mixer/ChannelStacks.h), asked here of the strips' channels; the
// layout reads the links and never mends them (mixer/ChannelLinkRepair.h).
// Message thread.

#include "mixer/InstrumentOutputs.h"
#include "ui/strip/ChannelStrip.h"

#include <set>
#include <vector>

namespace StripLayout
{
using List = std::vector<ChannelStrip*>;

/** Chains of nested stacks are followed this far. */
constexpr int maxStackLevels = 384;
/** The Sum buses stacks take. */
constexpr int firstStackBus = 257, lastStackBus = 384;
/** Instrument outputs as input ids: base + instrument index x 128 + output, +64 for a pair. */
constexpr int instrumentOutputBase = InstrumentOutputs::outputBase;
/** Outputs an Aux strip can take (the instrument's main pair is 1/2). */
constexpr int firstExtraOutput = InstrumentOutputs::firstOutput, lastExtraOutput = InstrumentOutputs::lastOutput;
/** The container's height when there are no strips. */
constexpr int emptyHeight = 880;
/** What the fader section gives up on a short screen, below its usual minimum of 150. */
constexpr int faderGive = 54;

//==================================================================================================
// Routing ids.

/** The main input and output ids of the strip's channel (ChannelRouting::mainInput, outputIds). */
int inputIdOf (const ChannelStrip& s);
int outputIdOf (const ChannelStrip& s);
/** Selects the output id in the strip's routing lists (adding a bus they do not show yet) and
    makes it the channel's main output; the input is left as it is. */
void routeOutput (ChannelStrip& s, int id);
/** The Sum bus an input id names (13-16: buses 1-4; 5005-5999: 5-999), else 0. */
int sumBusOfInput (int id);
/** The input id of Sum bus n. */
int sumBusInput (int bus);
/** The output id of Sum bus n. */
constexpr int sumBusOutput (int bus) { return 7000 + bus; }

//==================================================================================================
// Stacks.

/** A head's parent stack, any other strip's own stack; 0 = none. */
int stackNumberOf (const ChannelStrip& s);
void setStackNumber (ChannelStrip& s, int n);
/** The first strip heading stack n: stackHead, stackOf n, an Aux strip reading Sum bus n. */
ChannelStrip* headOf (const List& strips, int n);
/** The strip itself when it heads a stack, then the head of its stack, that head's parent head
    and so on (at most 384 heads besides the strip). */
List enclosingStacks (const List& strips, ChannelStrip* s);
/** Whether head heads the strip's stack or one of the next 383 up its chain. */
bool isInStack (const List& strips, const ChannelStrip* s, const ChannelStrip* head);
/** How many stacks enclose the strip (0 when it is in none). */
int stackDepth (const List& strips, const ChannelStrip* s);
/** Gives the direct members of the head's stack their outputs back (their output before they
    joined, else the head's, passed up through heads that go too); a member whose output is
    another remaining stack's bus joins that stack. The caller lays out afterwards. */
void dissolveStack (const List& strips, ChannelStrip* head, const List& removed);

/** The full layout's steps before the geometry: relink the VCAs, group the instrument outputs,
    fold, and write the stack levels and descriptions. It reads the channels and writes only
    the strips: the links it finds broken are the model's to mend (MixerModel::repairLinks),
    which the window asks for before it lays out. */
void relinkAndFold (const List& strips);

//==================================================================================================
// VCAs and folders.

/** Rebuilds vcaMaster, vcaMembers, vcaMemberCount and vcaGroupRole (runs: 1 on a top head, 2
    on the strips after it that follow it, 3 on the last), the neighbours the strips draw; a
    vcaOf that names no head links nothing. A strip whose VCA look changed lays its sections
    out again. */
void relinkVcas (const List& strips);
/** The VCA masters of the strip that are not folders. */
std::set<ChannelStrip*> followedVcas (const ChannelStrip& s);

//==================================================================================================
// Instrument outputs.

/** The input id of an instrument output (or of the pair starting there). */
int instrumentOutputId (int instrumentIndex, int output, bool stereo);
/** The instrument index an input id belongs to, 0 when it is no instrument output. */
int instrumentOfInput (int id);
/** The first Aux strip reading exactly that output or pair, or null. */
ChannelStrip* findAuxForVstiOutput (const List& strips, int instrumentIndex, int output, bool stereo);
/** Whether an Aux strip reads the output: mono, as the pair starting there, or (from output 4)
    as the pair starting one below. */
bool hasAuxForVstiOutput (const List& strips, int instrumentIndex, int output);
/** "Keys 5" for an output, "Keys 5-6" for the pair starting at 5. */
juce::String vstiOutputName (const juce::String& instrumentName, int output, bool stereo);
/** Counts each instrument's Aux strips and marks them with its index (roles 1, 2, 3). */
void groupInstrumentOutputs (const List& strips);

//==================================================================================================
// Adding channels.

/** 1 + the highest number among the strips of the type (1 when there is none). */
int nextNumber (const List& strips, int type);
/** Where a new strip of the type goes: a Master at the end; another type after the last
    selected strip, or before it when that is a Master; with none selected at the end, or
    before a trailing Master. */
int placementFor (const List& strips, int type);
/** Where a strip goes that the program adds on its own rather than where the user asked: at
    the end, before a trailing Master, whatever is selected. */
int placementAtEnd (const List& strips);
/** A new Master's output: the first free stereo pair from the one after the lowest used
    (wrapping), else the first free mono output, else pair 1 (10). */
int freeMasterOutput (const List& otherMasters, int deviceOutputs);

//==================================================================================================
// Folding, descriptions and geometry.

/** Strips under a collapsed stack head, VCA master or instrument are made invisible and
    deselected; the others are visible unless hidden. Strips being removed are left alone. */
void applyFolds (const List& strips);
/** Each strip's stack brackets (outermost first) and its stack description. */
void describeStacks (const List& strips);
/** The height the shown sections need at strip width w. */
int minimumHeight (int w);
/** The lowest the strips go before the container scrolls: minimumHeight with the icon row and the
    latency line folded and the fader section given down by faderGive, so that on a short screen (a 768-pixel one at
    125 % UI zoom) the names and fader boxes stay in view. */
int squeezedHeight (int w);
/** A strip's width: its focused width when set, else the common width. */
int widthOf (const ChannelStrip& s);

struct Geometry
{
    int width = 0, height = 0;
    bool verticalBar = false, horizontalBar = false;
};
/** The container's size for a viewport of the given size and scroll bar thickness. */
Geometry containerSize (const List& strips, int viewWidth, int viewHeight, int barThickness);
/** Places the visible strips side by side at the full height and renews their position titles. */
void placeStrips (const List& strips, int height);
} // namespace StripLayout
