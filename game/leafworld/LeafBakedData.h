#pragma once

#include "engine/core/Asset.h"
#include "game/leafworld/BakedLeafRecord.h"
#include "game/leafworld/LeafGridData.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The baked leaves and leaf grid of a scene, kept beside the scene file as a compact binary
// sidecar (assets/scenes/<Name>.leaves.bin) that a leaf world names by its asset path
// ("scenes/<Name>.leaves"). The layout is described in LeafBakedData.cpp. A sidecar that is
// truncated, corrupt or of another version fails to load with an AssetError naming the file,
// so the scene that uses it fails to load like a scene with any other broken asset.
class LeafBakedData final : public engine::Asset {
    ENGINE_ASSET(LeafBakedData)

public:
    // What follows the asset path in the file name.
    static constexpr std::string_view FileExtension = ".bin";
    static constexpr std::uint32_t FormatVersion = 1;
    static constexpr std::size_t HeaderBytes = 96;
    static constexpr std::size_t CellRecordBytes = 68;
    static constexpr std::size_t ChecksumBytes = 8;
    // Bounds on what a header may promise, so a damaged count cannot ask for terabytes.
    static constexpr std::uint32_t MaxLeafCount = 1u << 26;
    static constexpr std::uint32_t MaxCellCount = 1u << 22;
    static constexpr std::int32_t MaxHeightSampleAxis = 64;

    // The authored leaves, in authored order.
    std::span<const BakedLeafRecord> Leaves() const { return {_leaves.get(), _leafCount}; }
    // Replaces the leaves (the baker, tests).
    void SetLeaves(std::span<const BakedLeafRecord> leaves);
    // The baked grid; cleared (invalid) when none was baked.
    LeafGridData grid;

    // Reads a sidecar file. Throws engine::AssetError naming the file when it is missing,
    // truncated, corrupt or of another version.
    static std::shared_ptr<LeafBakedData> ReadFile(const std::string& filePath);
    // Writes a sidecar file (folders made as needed). Throws std::runtime_error naming the
    // file when it cannot be written.
    static void WriteFile(const std::string& filePath, std::span<const BakedLeafRecord> leaves, const LeafGridData& grid);
    // The file's bytes, as WriteFile writes them.
    static std::vector<unsigned char> Encode(std::span<const BakedLeafRecord> leaves, const LeafGridData& grid);
    // The checksum the file ends with, over `bytes`.
    static std::uint64_t Checksum(std::span<const unsigned char> bytes);

    // Registers the loader: asset path P reads assets/P.bin.
    static void RegisterLoader();

private:
    std::unique_ptr<BakedLeafRecord[]> _leaves;
    std::size_t _leafCount = 0;
};

}  // namespace game
