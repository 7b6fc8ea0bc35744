// The stored player record reader: any text either reads as a record or is refused with an
// exception (never a crash), and a record it reads writes back to a text that reads back to
// the same record.

#include "engine/core/Log.h"
#include "game/player/PlayerManager.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetEcho(false);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<game::PlayerInfo> info;
    try {
        info = game::PlayerManager::DeserializePlayerInfo(text);
    } catch (const std::exception&) {
        return 0;
    }
    if (!info) return 0;
    const std::string written = game::PlayerManager::SerializePlayerInfo(*info);
    std::optional<game::PlayerInfo> again;
    try {
        again = game::PlayerManager::DeserializePlayerInfo(written);
    } catch (const std::exception&) {
        fuzzing::Fail("a record read from a text writes back to a text that cannot be read");
    }
    fuzzing::Check(again.has_value() && *again == *info, "a record does not read back equal after writing");
    fuzzing::Check(game::PlayerManager::SerializePlayerInfo(*again) == written, "writing a record twice gives two texts");
    engine::Log::Clear();
    return 0;
}
