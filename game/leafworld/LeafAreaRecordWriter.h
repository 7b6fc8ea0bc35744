#pragma once

#include "game/leafworld/LeafEntity.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace game {

// Writes the record texts of several areas at once on worker threads: each area's leaves are
// cut into pieces of a few thousand, the pieces are formatted in parallel (formatting the
// floats is nearly all of a save's own work) and each area's pieces are joined as soon as its
// last one is done. The texts are the same, byte for byte, as LeafWorldRecordText::
// AppendAreaRecord writes one area after the other. The helping threads are started once and
// wait between calls; the leaves must not change while a call runs (the caller waits for it).
class LeafAreaRecordWriter {
public:
    LeafAreaRecordWriter() = delete;

    // One area to write: its leaves (indices into the leaf array, ascending).
    struct Area {
        LeafArea area = LeafArea::MenLang;
        std::span<const std::int32_t> leafIndices;
    };
    // The text of one area, and how many of its poses were left out for not being finite.
    struct Written {
        std::string text;
        std::size_t leftOut = 0;
    };

    // Leaves per piece: about 130 KB of text, so even the shipped yard's few areas spread over
    // every thread and no thread is left with a long last piece.
    static constexpr std::size_t PieceLeaves = 1024;
    // A thread is started for this many leaves at most (about 0.5 ms of formatting), when the
    // threads asked for are not fewer.
    static constexpr std::size_t LeavesPerThread = 2048;
    // More threads than this gain little: joining the pieces and the store's write remain.
    static constexpr int MaxThreads = 8;

    // The threads a call uses when asked for none in particular: one per hardware thread, at
    // most MaxThreads.
    static int DefaultThreads();

    // The texts of `areas`, in their order. `threads` counts the calling thread, which works
    // too (1: everything on the calling thread; 0: DefaultThreads()); fewer are started for
    // fewer leaves or pieces, or when the system refuses one. An allocation that fails on a
    // worker is thrown here, once every thread has stopped.
    static std::vector<Written> Write(std::span<const Area> areas, std::span<const LeafEntity> leaves, int threads = 0,
                                      std::size_t pieceLeaves = PieceLeaves);
};

}  // namespace game
