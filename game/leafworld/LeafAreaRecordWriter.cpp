#include "game/leafworld/LeafAreaRecordWriter.h"

#include "game/leafworld/LeafWorldRecordText.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

// A save of the million-leaf yard formats seven million floats, about 40 ns each on one core
// of the machines measured: 0.3 s on one thread. The areas are independent, and so are the
// leaves within one, so the work is cut into pieces that any thread takes in turn from a
// shared counter; the pieces of an area are joined by whichever thread finishes its last
// piece, while the others go on with the pieces left. Joining copies the text once more
// (about 10 GB/s), which is what lets the pieces be written without knowing where they land.

namespace game {

namespace {

struct Piece {
    std::size_t area = 0;
    std::span<const std::int32_t> leafIndices;
    std::string collectedIds;
    std::string poses;
    std::size_t leftOut = 0;
};

// Appends `part` after what came before it in the same list, with the comma between them when
// both have elements.
void AppendListPart(std::string& out, bool& listHasElements, const std::string& part) {
    if (part.empty()) return;
    if (listHasElements) out += ',';
    out += part;
    listHasElements = true;
}

void Join(LeafAreaRecordWriter::Written& written, LeafArea area, std::size_t leafCount, std::span<Piece> pieces) {
    std::size_t bytes = 64 + LeafWorldRecordText::BetweenLists.size() + LeafWorldRecordText::RecordEnd.size();
    for (const Piece& piece : pieces) bytes += piece.collectedIds.size() + piece.poses.size() + 2;
    std::string& text = written.text;
    text.reserve(bytes);
    LeafWorldRecordText::AppendRecordHead(text, area, static_cast<std::int32_t>(leafCount));
    bool hasElements = false;
    for (Piece& piece : pieces) {
        AppendListPart(text, hasElements, piece.collectedIds);
        std::string().swap(piece.collectedIds);
    }
    text += LeafWorldRecordText::BetweenLists;
    hasElements = false;
    for (Piece& piece : pieces) {
        AppendListPart(text, hasElements, piece.poses);
        std::string().swap(piece.poses);
        written.leftOut += piece.leftOut;
    }
    text += LeafWorldRecordText::RecordEnd;
}

}  // namespace

int LeafAreaRecordWriter::DefaultThreads() {
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(hardware), 1, MaxThreads);
}

std::vector<LeafAreaRecordWriter::Written> LeafAreaRecordWriter::Write(std::span<const Area> areas,
                                                                       std::span<const LeafEntity> leaves, int threads,
                                                                       std::size_t pieceLeaves) {
    pieceLeaves = std::max<std::size_t>(pieceLeaves, 1);
    std::vector<Written> written(areas.size());
    std::vector<Piece> pieces;
    std::vector<std::size_t> firstPiece(areas.size() + 1, 0);
    for (std::size_t a = 0; a < areas.size(); ++a) {
        firstPiece[a] = pieces.size();
        const std::span<const std::int32_t> indices = areas[a].leafIndices;
        for (std::size_t begin = 0; begin < indices.size(); begin += pieceLeaves) {
            Piece piece;
            piece.area = a;
            piece.leafIndices = indices.subspan(begin, std::min(pieceLeaves, indices.size() - begin));
            pieces.push_back(std::move(piece));
        }
    }
    firstPiece[areas.size()] = pieces.size();
    // Pieces still to be formatted, per area; an area without leaves is joined right away.
    const auto remaining = std::make_unique<std::atomic<std::size_t>[]>(areas.size());
    for (std::size_t a = 0; a < areas.size(); ++a) {
        remaining[a].store(firstPiece[a + 1] - firstPiece[a], std::memory_order_relaxed);
        if (firstPiece[a + 1] == firstPiece[a]) Join(written[a], areas[a].area, 0, {});
    }

    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < pieces.size();
                 i = next.fetch_add(1, std::memory_order_relaxed)) {
                Piece& piece = pieces[i];
                piece.poses.reserve(piece.leafIndices.size() * LeafWorldRecordText::MaxPoseBytes);
                LeafWorldRecordText::AppendCollectedIds(piece.collectedIds, leaves, piece.leafIndices);
                piece.leftOut = LeafWorldRecordText::AppendPoses(piece.poses, leaves, piece.leafIndices);
                // The thread that finishes an area's last piece sees every other piece of it
                // (acquire-release on the count) and joins them.
                if (remaining[piece.area].fetch_sub(1, std::memory_order_acq_rel) == 1) {
                    const std::size_t a = piece.area;
                    Join(written[a], areas[a].area, areas[a].leafIndices.size(),
                         std::span<Piece>(pieces).subspan(firstPiece[a], firstPiece[a + 1] - firstPiece[a]));
                }
            }
        } catch (...) {
            next.store(pieces.size(), std::memory_order_relaxed);  // the others stop at their next piece
            const std::lock_guard lock(failureMutex);
            if (!failure) failure = std::current_exception();
        }
    };

    // A thread takes some tens of microseconds to start and join: one is started per
    // LeavesPerThread leaves at most, so a save of a small area is not slowed down by them.
    std::size_t leafCount = 0;
    for (const Area& area : areas) leafCount += area.leafIndices.size();
    const int wanted = threads > 0 ? threads : DefaultThreads();
    const std::size_t helpers = std::min({static_cast<std::size_t>(std::max(wanted, 1) - 1),
                                          pieces.size() > 0 ? pieces.size() - 1 : 0, leafCount / LeavesPerThread});
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ones running (and this one) do the rest
        }
    }
    work();
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
    return written;
}

}  // namespace game
