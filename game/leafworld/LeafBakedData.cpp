#include "game/leafworld/LeafBakedData.h"

// The sidecar, all numbers little-endian, no padding anywhere:
//
//   header, 96 bytes
//     0   char[8]  magic "LYLEAVES"
//     8   u32      format version (1)
//     12  u32      header size (96)
//     16  u32      leaf count L
//     20  u32      leaf record size (36)
//     24  u32      cell count C (0 when no grid was baked; else columns × rows)
//     28  u32      cell record size (68)
//     32  u32      height sample count S (the sum of n² over the cells)
//     36  i32      columns
//     40  i32      rows
//     44  f32      cell size
//     48  f32 × 3  grid origin
//     60  f32 × 3  grid world bounds, minimum corner
//     72  f32 × 3  grid world bounds, maximum corner
//     84  u32 × 3  reserved, 0
//   L leaf records, 36 bytes each, in authored order
//     position x y z, rotation x y z w, scale (f32 each), leaf type (u16), leaf area (i16)
//   C cell records, 68 bytes each, in cell order (column + columns × row)
//     index, column, row (i32), bounds min x y z, max x y z, min height, max height, centre
//     height, average normal x y z (f32), samples per axis n (i32), flags (u32, bit 0: ground)
//   S height samples (f32; NaN marks a missing one), n² per cell in cell order
//   u64 checksum of every byte before it
//
// Trade-offs: the leaf records are the in-memory records, so a million of them are read with
// one fread straight into their final array, with no per-leaf work and no allocation per
// leaf; only the few thousand cells are decoded one by one. The checksum is the four-lane
// multiply-rotate construction of xxHash64, which runs at memory speed (a few milliseconds
// for a million leaves), where a byte-at-a-time hash would cost more than the read itself.
// The size the header promises is checked against the file before anything is allocated, so
// a damaged count is reported as such instead of as a failed allocation.

#include "engine/core/Log.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace game {

namespace {

constexpr char Magic[8] = {'L', 'Y', 'L', 'E', 'A', 'V', 'E', 'S'};
constexpr std::uint32_t FlagHasGround = 1u;

constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t P2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t P3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t P4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t P5 = 0x27D4EB2F165667C5ULL;

std::uint64_t Round(std::uint64_t acc, std::uint64_t input) {
    acc += input * P2;
    acc = std::rotl(acc, 31);
    return acc * P1;
}

std::uint64_t Merge(std::uint64_t h, std::uint64_t lane) {
    h ^= Round(0, lane);
    return h * P1 + P4;
}

std::uint64_t LoadWord(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The checksum fed in pieces (the sidecar is read section by section into its final homes).
class Checksummer {
public:
    void Update(const void* data, std::size_t size) {
        if (size == 0) return;  // an empty block may come without storage
        const auto* p = static_cast<const unsigned char*>(data);
        _total += size;
        if (_pending > 0) {
            const std::size_t take = std::min(size, Stripe - _pending);
            std::memcpy(_buffer + _pending, p, take);
            _pending += take;
            p += take;
            size -= take;
            if (_pending < Stripe) return;
            Consume(_buffer);
            _pending = 0;
        }
        while (size >= Stripe) {
            Consume(p);
            p += Stripe;
            size -= Stripe;
        }
        std::memcpy(_buffer, p, size);
        _pending = size;
    }

    std::uint64_t Finish() const {
        std::uint64_t h;
        if (_total >= Stripe) {
            h = std::rotl(_lanes[0], 1) + std::rotl(_lanes[1], 7) + std::rotl(_lanes[2], 12) + std::rotl(_lanes[3], 18);
            for (const std::uint64_t lane : _lanes) h = Merge(h, lane);
        } else {
            h = P5;
        }
        h += _total;
        const unsigned char* p = _buffer;
        std::size_t left = _pending;
        for (; left >= 8; p += 8, left -= 8) {
            h ^= Round(0, LoadWord(p));
            h = std::rotl(h, 27) * P1 + P4;
        }
        for (; left > 0; ++p, --left) {
            h ^= static_cast<std::uint64_t>(*p) * P5;
            h = std::rotl(h, 11) * P1;
        }
        h ^= h >> 33;
        h *= P2;
        h ^= h >> 29;
        h *= P3;
        h ^= h >> 32;
        return h;
    }

private:
    static constexpr std::size_t Stripe = 32;
    void Consume(const unsigned char* p) {
        for (int lane = 0; lane < 4; ++lane) _lanes[lane] = Round(_lanes[lane], LoadWord(p + 8 * lane));
    }

    std::uint64_t _lanes[4] = {P1 + P2, P2, 0, 0 - P1};
    unsigned char _buffer[Stripe] = {};
    std::size_t _pending = 0;
    std::uint64_t _total = 0;
};

// ---- little-endian fields ------------------------------------------------------------------

class Writer {
public:
    explicit Writer(std::vector<unsigned char>& out) : _out(out) {}
    template <class T>
    void Put(T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const unsigned char*>(&value);
        _out.insert(_out.end(), p, p + sizeof value);
    }
    void PutVector(const engine::Vector3& v) {
        Put(v.x);
        Put(v.y);
        Put(v.z);
    }
    void PutBytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        _out.insert(_out.end(), p, p + size);
    }

private:
    std::vector<unsigned char>& _out;
};

class Reader {
public:
    explicit Reader(const unsigned char* data) : _at(data) {}
    template <class T>
    T Get() {
        T value;
        std::memcpy(&value, _at, sizeof value);
        _at += sizeof value;
        return value;
    }
    engine::Vector3 GetVector() {
        const float x = Get<float>();
        const float y = Get<float>();
        const float z = Get<float>();
        return {x, y, z};
    }

private:
    const unsigned char* _at;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

[[noreturn]] void Refuse(const std::string& filePath, const std::string& why) {
    throw engine::AssetError(filePath + ": " + why);
}

void ReadExactly(std::FILE* file, void* into, std::size_t size, const std::string& filePath) {
    if (size > 0 && std::fread(into, 1, size, file) != size) Refuse(filePath, "truncated: the file ended early");
}

}  // namespace

void LeafBakedData::SetLeaves(std::span<const BakedLeafRecord> leaves) {
    _leaves = std::make_unique_for_overwrite<BakedLeafRecord[]>(leaves.size());
    if (!leaves.empty()) std::memcpy(_leaves.get(), leaves.data(), leaves.size_bytes());
    _leafCount = leaves.size();
}

std::uint64_t LeafBakedData::Checksum(std::span<const unsigned char> bytes) {
    Checksummer sum;
    sum.Update(bytes.data(), bytes.size());
    return sum.Finish();
}

std::vector<unsigned char> LeafBakedData::Encode(std::span<const BakedLeafRecord> leaves, const LeafGridData& grid) {
    const bool hasGrid = grid.IsValid();
    // A cell whose samples do not make its n × n is written without samples: it reads back
    // with n 0, which samples as its centre height, as the incomplete cell would have.
    const auto writtenAxis = [](const LeafGridCellData& cell) -> std::int32_t {
        const auto n = static_cast<std::size_t>(std::max(cell.heightSampleAxis, 0));
        return n * n == cell.heightSamples.size() ? cell.heightSampleAxis : 0;
    };
    std::size_t sampleCount = 0;
    if (hasGrid) {
        for (const LeafGridCellData& cell : grid.cells) {
            const auto n = static_cast<std::size_t>(writtenAxis(cell));
            sampleCount += n * n;
        }
    }
    const std::size_t cellCount = hasGrid ? grid.cells.size() : 0;
    std::vector<unsigned char> bytes;
    bytes.reserve(HeaderBytes + leaves.size_bytes() + cellCount * CellRecordBytes + sampleCount * 4 + ChecksumBytes);
    Writer w(bytes);
    w.PutBytes(Magic, sizeof Magic);
    w.Put<std::uint32_t>(FormatVersion);
    w.Put<std::uint32_t>(HeaderBytes);
    w.Put<std::uint32_t>(static_cast<std::uint32_t>(leaves.size()));
    w.Put<std::uint32_t>(sizeof(BakedLeafRecord));
    w.Put<std::uint32_t>(static_cast<std::uint32_t>(cellCount));
    w.Put<std::uint32_t>(CellRecordBytes);
    w.Put<std::uint32_t>(static_cast<std::uint32_t>(sampleCount));
    w.Put<std::int32_t>(hasGrid ? grid.columns : 0);
    w.Put<std::int32_t>(hasGrid ? grid.rows : 0);
    w.Put<float>(hasGrid ? grid.cellSize : 0.0f);
    w.PutVector(hasGrid ? grid.origin : engine::Vector3(0));
    w.PutVector(hasGrid ? grid.worldBounds.Min() : engine::Vector3(0));
    w.PutVector(hasGrid ? grid.worldBounds.Max() : engine::Vector3(0));
    for (int i = 0; i < 3; ++i) w.Put<std::uint32_t>(0);
    w.PutBytes(leaves.data(), leaves.size_bytes());
    if (hasGrid) {
        for (const LeafGridCellData& cell : grid.cells) {
            w.Put<std::int32_t>(cell.index);
            w.Put<std::int32_t>(cell.x);
            w.Put<std::int32_t>(cell.z);
            w.PutVector(cell.bounds.Min());
            w.PutVector(cell.bounds.Max());
            w.Put<float>(cell.minHeight);
            w.Put<float>(cell.maxHeight);
            w.Put<float>(cell.centerHeight);
            w.PutVector(cell.averageNormal);
            w.Put<std::int32_t>(writtenAxis(cell));
            w.Put<std::uint32_t>(cell.hasGround ? FlagHasGround : 0u);
        }
        for (const LeafGridCellData& cell : grid.cells) {
            if (writtenAxis(cell) > 0) w.PutBytes(cell.heightSamples.data(), cell.heightSamples.size() * sizeof(float));
        }
    }
    w.Put<std::uint64_t>(Checksum(bytes));
    return bytes;
}

void LeafBakedData::WriteFile(const std::string& filePath, std::span<const BakedLeafRecord> leaves,
                              const LeafGridData& grid) {
    const std::vector<unsigned char> bytes = Encode(leaves, grid);
    const std::filesystem::path path(filePath);
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Written aside and moved into place, so a reader never sees half a file.
    const std::string temporary = filePath + ".tmp";
    {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
        if (!file) throw std::runtime_error(filePath + ": cannot be written");
        if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0) {
            throw std::runtime_error(filePath + ": writing failed");
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) throw std::runtime_error(filePath + ": cannot be put in place (" + ec.message() + ")");
}

std::shared_ptr<LeafBakedData> LeafBakedData::ReadFile(const std::string& filePath) {
    std::error_code ec;
    const std::uintmax_t fileSize = std::filesystem::file_size(filePath, ec);
    if (ec) Refuse(filePath, "file not found");
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(filePath.c_str(), "rb"));
    if (!file) Refuse(filePath, "cannot be opened");
    if (fileSize < HeaderBytes) Refuse(filePath, "truncated: " + std::to_string(fileSize) + " bytes, not even a header");

    unsigned char header[HeaderBytes];
    ReadExactly(file.get(), header, HeaderBytes, filePath);
    if (std::memcmp(header, Magic, sizeof Magic) != 0) Refuse(filePath, "not a leaf sidecar (wrong magic)");
    Reader r(header + sizeof Magic);
    const auto version = r.Get<std::uint32_t>();
    if (version != FormatVersion) {
        Refuse(filePath, "format version " + std::to_string(version) + ", this build reads " + std::to_string(FormatVersion));
    }
    const auto headerSize = r.Get<std::uint32_t>();
    const auto leafCount = r.Get<std::uint32_t>();
    const auto leafRecordSize = r.Get<std::uint32_t>();
    const auto cellCount = r.Get<std::uint32_t>();
    const auto cellRecordSize = r.Get<std::uint32_t>();
    const auto sampleCount = r.Get<std::uint32_t>();
    const auto columns = r.Get<std::int32_t>();
    const auto rows = r.Get<std::int32_t>();
    const auto cellSize = r.Get<float>();
    const engine::Vector3 origin = r.GetVector();
    const engine::Vector3 boundsMin = r.GetVector();
    const engine::Vector3 boundsMax = r.GetVector();
    if (headerSize != HeaderBytes || leafRecordSize != sizeof(BakedLeafRecord) || cellRecordSize != CellRecordBytes) {
        Refuse(filePath, "corrupt header (record sizes)");
    }
    if (leafCount > MaxLeafCount || cellCount > MaxCellCount ||
        static_cast<std::uint64_t>(sampleCount) >
            static_cast<std::uint64_t>(cellCount) * MaxHeightSampleAxis * MaxHeightSampleAxis) {
        Refuse(filePath, "corrupt header (counts)");
    }
    const bool hasGrid = cellCount > 0;
    if (hasGrid ? (columns < 1 || rows < 1 || static_cast<std::uint64_t>(columns) * static_cast<std::uint64_t>(rows) != cellCount ||
                   !(cellSize > 0))
                : (columns != 0 || rows != 0 || sampleCount != 0)) {
        Refuse(filePath, "corrupt header (grid of " + std::to_string(columns) + " x " + std::to_string(rows) + " for " +
                             std::to_string(cellCount) + " cells)");
    }
    const std::uint64_t expected = HeaderBytes + static_cast<std::uint64_t>(leafCount) * sizeof(BakedLeafRecord) +
                                   static_cast<std::uint64_t>(cellCount) * CellRecordBytes +
                                   static_cast<std::uint64_t>(sampleCount) * sizeof(float) + ChecksumBytes;
    if (fileSize < expected) {
        Refuse(filePath, "truncated: " + std::to_string(fileSize) + " bytes, the header promises " + std::to_string(expected));
    }
    if (fileSize > expected) {
        Refuse(filePath, "corrupt: " + std::to_string(fileSize) + " bytes, the header promises " + std::to_string(expected));
    }

    auto data = std::make_shared<LeafBakedData>();
    Checksummer sum;
    sum.Update(header, HeaderBytes);
    data->_leaves = std::make_unique_for_overwrite<BakedLeafRecord[]>(leafCount);
    data->_leafCount = leafCount;
    ReadExactly(file.get(), data->_leaves.get(), data->Leaves().size_bytes(), filePath);
    sum.Update(data->_leaves.get(), data->Leaves().size_bytes());
    std::vector<unsigned char> cellBytes(static_cast<std::size_t>(cellCount) * CellRecordBytes);
    ReadExactly(file.get(), cellBytes.data(), cellBytes.size(), filePath);
    sum.Update(cellBytes.data(), cellBytes.size());
    std::vector<float> samples(sampleCount);
    ReadExactly(file.get(), samples.data(), samples.size() * sizeof(float), filePath);
    sum.Update(samples.data(), samples.size() * sizeof(float));
    std::uint64_t stored = 0;
    ReadExactly(file.get(), &stored, sizeof stored, filePath);
    if (stored != sum.Finish()) Refuse(filePath, "corrupt: checksum mismatch");

    LeafGridData& grid = data->grid;
    grid.Clear();
    if (!hasGrid) return data;
    grid.origin = origin;
    grid.cellSize = cellSize;
    grid.columns = columns;
    grid.rows = rows;
    grid.worldBounds = engine::Bounds::FromMinMax(boundsMin, boundsMax);
    grid.cells.resize(cellCount);
    std::size_t nextSample = 0;
    for (std::uint32_t i = 0; i < cellCount; ++i) {
        Reader c(cellBytes.data() + static_cast<std::size_t>(i) * CellRecordBytes);
        LeafGridCellData& cell = grid.cells[i];
        cell.index = c.Get<std::int32_t>();
        cell.x = c.Get<std::int32_t>();
        cell.z = c.Get<std::int32_t>();
        const engine::Vector3 lo = c.GetVector();
        const engine::Vector3 hi = c.GetVector();
        cell.bounds = engine::Bounds::FromMinMax(lo, hi);
        cell.minHeight = c.Get<float>();
        cell.maxHeight = c.Get<float>();
        cell.centerHeight = c.Get<float>();
        cell.averageNormal = c.GetVector();
        cell.heightSampleAxis = c.Get<std::int32_t>();
        cell.hasGround = (c.Get<std::uint32_t>() & FlagHasGround) != 0;
        const auto column = static_cast<std::int32_t>(i % static_cast<std::uint32_t>(columns));
        const auto row = static_cast<std::int32_t>(i / static_cast<std::uint32_t>(columns));
        if (cell.index != static_cast<std::int32_t>(i) || cell.x != column || cell.z != row ||
            cell.heightSampleAxis < 0 || cell.heightSampleAxis > MaxHeightSampleAxis) {
            Refuse(filePath, "corrupt: cell " + std::to_string(i) + " is out of place");
        }
        const auto n = static_cast<std::size_t>(cell.heightSampleAxis);
        if (nextSample + n * n > samples.size()) Refuse(filePath, "corrupt: cell " + std::to_string(i) + " has too many samples");
        cell.heightSamples.assign(samples.begin() + static_cast<std::ptrdiff_t>(nextSample),
                                  samples.begin() + static_cast<std::ptrdiff_t>(nextSample + n * n));
        nextSample += n * n;
    }
    if (nextSample != samples.size()) Refuse(filePath, "corrupt: height samples left over");
    return data;
}

void LeafBakedData::RegisterLoader() {
    engine::Assets::RegisterLoader(StaticAssetTypeName(), [](const std::string& path) -> std::shared_ptr<engine::Asset> {
        return ReadFile(engine::Assets::FilePath(path, FileExtension));
    });
}

}  // namespace game
