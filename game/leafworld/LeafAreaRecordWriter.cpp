#include "game/leafworld/LeafAreaRecordWriter.h"

#include "game/leafworld/LeafWorldRecordText.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <pthread.h>

// A save of the million-leaf yard formats seven million floats, about 40 ns each on one core
// of the machines measured: 0.3 s on one thread. The areas are independent, and so are the
// leaves within one, so the work is cut into pieces that any thread takes in turn from a
// shared counter; once all are done the calling thread joins each area's pieces. Joining
// copies the text once more (about 10 GB/s), which is what lets the pieces be written without
// knowing where they land. Every buffer is allocated on the calling thread: what a helping
// thread allocates stays in its own heap once freed, and the game's memory would grow with
// each save.

namespace game {

namespace {

// An index of a collected leaf in the record's list: at most ten digits and a comma.
constexpr std::size_t MaxIdBytes = 11;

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

// Threads that help with the pieces, started when first needed and kept waiting between saves:
// starting and joining seven threads for each save cost 0.3-0.4 ms, a twentieth of a save of
// the shipped yard. They are never destroyed (detached, gone with the process), so nothing
// waits for them at exit, not even a process forked from this one, which has none of them: a
// job waits only for the threads that took part in it.
//
// A fork copies the locks as they are at that instant: one held by a helper that has just
// woken, or by a save running on another thread, would stay held for good in the child, and
// its first save would wait forever. So a fork waits until no save runs and no helper holds
// the lock, and the child starts over with a set of its own (no threads yet, fresh locks),
// leaving the copied one untouched.
class HelperThreads {
public:
    static HelperThreads& Instance() { return *Current(); }

    // Runs `work` on the calling thread and on up to `helpers` of these threads at once (fewer
    // when the system refuses to start more), and returns when every one that took part is done.
    void Run(std::size_t helpers, const std::function<void()>& work) {
        const std::lock_guard oneJobAtATime(_runMutex);
        {
            const std::lock_guard lock(_mutex);
            while (_count < helpers && Start()) ++_count;
            _job = &work;
            _seats = std::min(helpers, _count);
            ++_generation;
        }
        _wake.notify_all();
        work();
        std::unique_lock lock(_mutex);
        _job = nullptr;  // a thread waking only now stays out of it
        _done.wait(lock, [this] { return _running == 0; });
    }

private:
    static HelperThreads*& Current() {
        static HelperThreads* threads = [] {
            pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
            return new HelperThreads;
        }();
        return threads;
    }
    static void BeforeFork() {
        HelperThreads& t = Instance();
        t._runMutex.lock();
        t._mutex.lock();
    }
    static void AfterForkInParent() {
        HelperThreads& t = Instance();
        t._mutex.unlock();
        t._runMutex.unlock();
    }
    static void AfterForkInChild() { Current() = new HelperThreads; }

    bool Start() {
        try {
            std::thread([this, seen = _generation] { Loop(seen); }).detach();
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    void Loop(std::uint64_t seen) {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [&] { return _generation != seen; });
            seen = _generation;
            if (!_job || _seats == 0) continue;
            --_seats;
            ++_running;
            const std::function<void()>* job = _job;
            lock.unlock();
            (*job)();
            lock.lock();
            if (--_running == 0) _done.notify_all();
        }
    }

    std::mutex _runMutex;
    std::mutex _mutex;
    std::condition_variable _wake;  // a new job
    std::condition_variable _done;  // the last helper of a job finished
    std::size_t _count = 0;         // threads started
    const std::function<void()>* _job = nullptr;
    std::size_t _seats = 0;         // helpers the job still takes
    std::size_t _running = 0;       // helpers working on it
    std::uint64_t _generation = 0;  // jobs posted
};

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
            // The buffers are taken here, on the calling thread, so that the helping threads
            // allocate nothing: memory they allocated would stay with their own heaps.
            piece.poses.reserve(piece.leafIndices.size() * LeafWorldRecordText::MaxPoseBytes);
            piece.collectedIds.reserve(piece.leafIndices.size() * MaxIdBytes);
            pieces.push_back(std::move(piece));
        }
    }
    firstPiece[areas.size()] = pieces.size();

    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const std::function<void()> work = [&] {
        try {
            for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < pieces.size();
                 i = next.fetch_add(1, std::memory_order_relaxed)) {
                Piece& piece = pieces[i];
                LeafWorldRecordText::AppendCollectedIds(piece.collectedIds, leaves, piece.leafIndices);
                piece.leftOut = LeafWorldRecordText::AppendPoses(piece.poses, leaves, piece.leafIndices);
            }
        } catch (...) {
            next.store(pieces.size(), std::memory_order_relaxed);  // the others stop at their next piece
            const std::lock_guard lock(failureMutex);
            if (!failure) failure = std::current_exception();
        }
    };

    // Waking a thread and handing it its first piece takes some tens of microseconds: one
    // helps per LeavesPerThread leaves at most, so a save of a small area is not slowed down.
    std::size_t leafCount = 0;
    for (const Area& area : areas) leafCount += area.leafIndices.size();
    const int wanted = threads > 0 ? threads : DefaultThreads();
    const std::size_t helpers = std::min({static_cast<std::size_t>(std::max(wanted, 1) - 1),
                                          pieces.size() > 0 ? pieces.size() - 1 : 0, leafCount / LeavesPerThread});
    if (helpers > 0) {
        HelperThreads::Instance().Run(helpers, work);
    } else {
        work();
    }
    if (failure) std::rethrow_exception(failure);
    // The texts the store keeps are joined here, on the calling thread, for the same reason.
    for (std::size_t a = 0; a < areas.size(); ++a) {
        Join(written[a], areas[a].area, areas[a].leafIndices.size(),
             std::span<Piece>(pieces).subspan(firstPiece[a], firstPiece[a + 1] - firstPiece[a]));
    }
    return written;
}

}  // namespace game
