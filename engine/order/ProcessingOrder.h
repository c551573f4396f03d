#pragma once

// The processing-order builder behind AudioEngine::updateOrder: routing facts
// and key lists of every non-Master channel, the routing signature, the
// dependency graph (hard edges through Sum buses, Group buses, Aux
// outputs and instrument outputs; key edges through sidechain keys), key-only cycles turned into
// key-late sets, Kahn depths into waves, and routing loops placed last with
// their report.
//
// Message thread only. collect() reads the channel records (atomic loads) and
// the effects' key settings; build() works on what collect() gathered. Neither
// touches the engine: AudioEngine::updateOrder decides what to exchange.

#include "engine/core/AudioEngine.h"

#include <cstdint>
#include <vector>

class ProcessingOrder
{
public:
    /** What one non-Master channel's routing contributes to the order. */
    struct Facts
    {
        int32_t type = 0, index = 0, inputId = 0, outputId = 0;
        int inSum = 0; // Sum bus read by the main input
        int inAux = 0; // Aux number read by the main input
        int outSum = 0; // Sum bus written by the main output
        int outGroup = 0; // Group fed by the main output
        std::vector<int> extraInSums, extraInAux;
        std::vector<int> inInstruments; // Instrument channels whose extra outputs the inputs take
        std::array<int, EngineChannel::numSends> sendSums {};
        std::vector<int32_t> keys;
        EngineChannel::Routing routing; // read once; every fact above comes from it
        uint64_t routingHash = 0; // EngineChannel::hashRouting (routing)
    };

    /** Snapshot, routing facts, key lists and signature of the channel list. */
    void collect (const std::vector<EngineChannel*>& channels);

    /** The signature of the last collect(). */
    const std::vector<int64_t>& getSignature() const noexcept { return signature; }

    /** Builds order, waves, key-late sets and the loop report from the last collect(). */
    void build();

    // ---- results of build() ----------------------------------------------------------------
    std::vector<EngineChannel*> order; // non-Masters wave by wave, then the Masters
    std::vector<AudioEngine::Wave> waves;
    int64_t nonMasterCount = 0;
    juce::String loopReport;
    /** Set number (0 none) of each snapshot non-Master, by snapshot position. */
    std::vector<int32_t> keyLateSets;

    std::vector<EngineChannel*> nonMasters, masters;
    std::vector<Facts> facts;

    /** The key codes one insert reads (its routing's key settings), in the order the
        order builder reads them. */
    static void appendInsertKeys (const EngineChannel::InsertKeys& keys, std::vector<int32_t>& into);

private:
    std::vector<int64_t> signature;
};
