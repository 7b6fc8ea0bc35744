#pragma once

#include "engine/input/InputEvent.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A script that cannot be read; the message is "FILE:LINE: reason" (or "FILE: reason").
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Timed input read from a text file, played back through Input::Feed exactly like events from
// the window, so a headless run can walk, look, click and tap.
//
// One event a line, "T verb arguments", T in seconds (non-decreasing from line to line):
//   T key-down KEY          T key-up KEY           KEY: a KeyCode name, any case ("w", "Space")
//   T mouse-down BUTTON     T mouse-up BUTTON      BUTTON: 0/1/2 or left/right/middle
//   T mouse-move DX DY      pointer moved by DX, DY pixels (y down), counts as look motion
//   T mouse-pos X Y         pointer placed at X, Y without any look motion
//   T mouse-wheel DX DY     wheel turned (DY positive away from the user)
//   T touch-down ID X Y     T touch-move ID X Y    T touch-up ID
//   T focus-lost            the window lost focus
//   T screenshot FILE       asks the app for a screenshot (FILE without spaces)
//   T quit                  asks the app to quit; lines after it are not played
// X, Y are pixels from the top-left corner of the window, y down, as the window reports the
// pointer; ID is a finger number 0 and up. Blank lines and lines starting with '#' are skipped.
class InputScript {
public:
    struct Callbacks {
        std::function<void(const std::string& file)> screenshot;
        std::function<void()> quit;
    };

    // Reads and checks a script file; throws ScriptError naming the file and line of the first fault.
    static InputScript Load(const std::string& path);
    // The same from text in memory; `fileName` is used in error messages.
    static InputScript Parse(std::string_view text, std::string_view fileName);

    // Plays every line whose time has come (T <= time, within a microsecond, so frame times that
    // add up to T in float steps still reach it), in file order: input lines are fed to Input,
    // screenshot and quit lines call the callbacks (missing callbacks are skipped). Call it in the
    // input phase before Input::BeginFrame, with the clock the script was written against.
    void Update(double time, const Callbacks& callbacks);

    // Every line played, or a quit line reached.
    bool Finished() const { return _next >= _lines.size(); }
    // Number of event lines in the script.
    std::size_t LineCount() const { return _lines.size(); }
    // Time of the last line; 0 for an empty script.
    double EndTime() const { return _lines.empty() ? 0.0 : _lines.back().time; }
    const std::string& FileName() const { return _fileName; }
    // Plays from the first line again.
    void Rewind() { _next = 0; }

private:
    enum class Action { Feed, Screenshot, Quit };
    struct Line {
        double time = 0;
        Action action = Action::Feed;
        InputEvent event;
        std::string file;
    };

    std::string _fileName;
    std::vector<Line> _lines;
    std::size_t _next = 0;
};

}  // namespace engine
