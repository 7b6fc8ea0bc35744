#pragma once

#include "game/leafworld/LeafAreaWorldSaveInfo.h"
#include "game/leafworld/LeafEntity.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace game {

// Text that is not a readable leaf-world record; the message says where and why.
struct LeafWorldRecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The stored text of a leaf-world area record, written and read without a document tree: a
// save of the whole yard writes tens of thousands of poses, and a start-up reads them back.
// The text is the same, byte for byte, as the engine's field writer makes of a
// LeafAreaWorldSaveInfo (compact, members in declaration order, floats in shortest form with
// a decimal point), and the reader accepts anything that writer or any JSON writer makes of
// such a record: members in any order, white space, unknown members, null lists.
class LeafWorldRecordText {
public:
    LeafWorldRecordText() = delete;

    // Bytes a pose takes at most in the text, for reserving.
    static constexpr std::size_t MaxPoseBytes = 192;

    // Appends the record of the leaves `indices` of `leaves` (all of area `area`, ascending):
    // every pose, and the ids of the collected ones. A pose that is not finite is left out;
    // returns how many were.
    static std::size_t AppendAreaRecord(std::string& out, LeafArea area, std::span<const LeafEntity> leaves,
                                 std::span<const std::int32_t> indices);
    // The record of an area in parts, so that the poses of a large area can be written in pieces
    // (on several threads) and joined: the head up to the opening of the collected ids, the ids
    // of `indices` (the collected ones, joined by commas), the text between the two lists, the
    // poses of `indices` (joined by commas; returns how many were left out) and the end.
    // Joining the parts of consecutive pieces with a comma between non-empty ones gives the
    // text AppendAreaRecord writes.
    static void AppendRecordHead(std::string& out, LeafArea area, std::int32_t leafCount);
    static void AppendCollectedIds(std::string& out, std::span<const LeafEntity> leaves, std::span<const std::int32_t> indices);
    static constexpr std::string_view BetweenLists = "],\"leafPoses\":[";
    static std::size_t AppendPoses(std::string& out, std::span<const LeafEntity> leaves, std::span<const std::int32_t> indices);
    static constexpr std::string_view RecordEnd = "]}";
    // The text of a record (poses that are not finite left out).
    static std::string Write(const LeafAreaWorldSaveInfo& record);
    // The record of a text; none for the text null or an empty text. Throws
    // LeafWorldRecordError for anything else that is not such a record.
    static std::optional<LeafAreaWorldSaveInfo> Read(std::string_view text);
};

}  // namespace game
