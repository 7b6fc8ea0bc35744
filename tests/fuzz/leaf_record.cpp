// The leaf-world area record reader: any text reads as a record, as none, or is refused with
// an exception; a record it reads writes back to a text that reads back to the same record.

#include "game/leafworld/LeafWorldRecordText.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<game::LeafAreaWorldSaveInfo> record;
    try {
        record = game::LeafWorldRecordText::Read(text);
    } catch (const game::LeafWorldRecordError&) {
        return 0;
    }
    if (!record) return 0;
    const std::string written = game::LeafWorldRecordText::Write(*record);
    std::optional<game::LeafAreaWorldSaveInfo> again;
    try {
        again = game::LeafWorldRecordText::Read(written);
    } catch (const game::LeafWorldRecordError&) {
        fuzzing::Fail("a record read from a text writes back to a text that cannot be read");
    }
    fuzzing::Check(again.has_value() && *again == *record, "a record does not read back equal after writing");
    fuzzing::Check(game::LeafWorldRecordText::Write(*again) == written, "writing a record twice gives two texts");
    return 0;
}
