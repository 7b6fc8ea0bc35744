// The baked-leaf sidecar reader: any bytes read as leaves and a grid or are refused with an
// AssetError naming the file; what it reads encodes back to bytes that read back the same.
// The input's last eight bytes are replaced by the checksum of the rest, so the fuzzer gets
// past the checksum and into the records behind it.

#include "engine/core/Asset.h"
#include "game/leafworld/LeafBakedData.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string ScratchFile() {
    static const std::string path = "/tmp/leafyard-fuzz-sidecar-" + std::to_string(::getpid()) + ".bin";
    return path;
}

void Write(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                 static_cast<std::streamsize>(bytes.size()));
}

bool SameLeaves(const game::LeafBakedData& a, const game::LeafBakedData& b) {
    return a.Leaves().size() == b.Leaves().size() &&
           std::memcmp(a.Leaves().data(), b.Leaves().data(), a.Leaves().size_bytes()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    constexpr std::size_t sum = game::LeafBakedData::ChecksumBytes;
    if (bytes.size() >= sum) {
        const std::uint64_t checksum = game::LeafBakedData::Checksum({bytes.data(), bytes.size() - sum});
        std::memcpy(bytes.data() + bytes.size() - sum, &checksum, sum);
    }
    const std::string path = ScratchFile();
    Write(path, bytes);
    std::shared_ptr<game::LeafBakedData> read;
    try {
        read = game::LeafBakedData::ReadFile(path);
    } catch (const engine::AssetError& e) {
        fuzzing::Check(std::string(e.what()).find(path) != std::string::npos, "a refusal does not name the file");
        return 0;
    }
    Write(path, game::LeafBakedData::Encode(read->Leaves(), read->grid));
    std::shared_ptr<game::LeafBakedData> again;
    try {
        again = game::LeafBakedData::ReadFile(path);
    } catch (const engine::AssetError&) {
        fuzzing::Fail("a sidecar read from bytes encodes back to bytes that cannot be read");
    }
    fuzzing::Check(SameLeaves(*read, *again), "the leaves do not read back equal after encoding");
    fuzzing::Check(read->grid.cells.size() == again->grid.cells.size() && read->grid.columns == again->grid.columns &&
                       read->grid.rows == again->grid.rows,
                   "the grid does not read back equal after encoding");
    return 0;
}
