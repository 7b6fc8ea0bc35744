// The input-script parser: any text parses or is refused with a ScriptError naming its line,
// and a script it accepts plays to its end without a fault. (Scripts are written by hand; the
// game has no writer of them.)

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        engine::InputScript script = engine::InputScript::Parse(text, "fuzz.script");
        engine::Input::Reset();
        script.Update(script.EndTime() + 1.0, {});
        fuzzing::Check(script.Finished(), "a script played past its end time is not finished");
        fuzzing::Check(script.EndTime() >= 0.0, "a script ends before it starts");
    } catch (const engine::ScriptError& e) {
        fuzzing::Check(std::string(e.what()).rfind("fuzz.script", 0) == 0, "a script error does not name the file");
    }
    return 0;
}
