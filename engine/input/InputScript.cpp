/*
 * Reads a text script of timed input and replays it into Input. Load fetches a file's text and
 * hands it to Parse, which splits each line into words, matches them against the verb table and
 * stores one Line per event; a mistake throws ScriptError, so the caller gets no half-read script.
 * Update then moves a cursor forward over the stored lines and acts on those that are due. It
 * queues events through Input::Feed, so they count for a frame only if Update runs before that
 * frame's Input::BeginFrame.
 */
#include "engine/input/InputScript.h"

#include "engine/input/Input.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

// Scripts are checked whole when loaded, so a typo on line 90 fails the run at start-up with the
// line named instead of half-way through a recording. Lines are kept as ready-made events, which
// keeps playback to a comparison and a Feed per line.

namespace engine {

namespace {

// Tolerance on line times: frame times are float steps summed into a double, so ten frames of
// 0.1 s may land a hair short of 1.0.
constexpr double TimeTolerance = 1e-6;
// Most words on one line ("T touch-down ID X Y" has five).
constexpr std::size_t MaxWords = 8;

// The items are views into the line given to Split, so that text must outlive them. Entries from
// count onwards are empty.
struct Words {
    std::array<std::string_view, MaxWords> items{};
    std::size_t count = 0;
    // Set when a ninth word turns up; count then stays at MaxWords.
    bool tooMany = false;
};

// Cuts a line at whitespace. A carriage return counts as whitespace, so "0.5 key-down W\r" gives
// three words. There is no quoting, so a screenshot's file name cannot contain spaces.
Words Split(std::string_view line) {
    Words w;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // Blanks at the end of the line lead here; without this check they would add an empty
        // word.
        if (i == line.size()) break;
        std::size_t end = i;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        // Tested only once another word has been found, so a line of exactly eight words is not
        // flagged.
        if (w.count == MaxWords) {
            w.tooMany = true;
            break;
        }
        w.items[w.count++] = line.substr(i, end - i);
        i = end;
    }
    return w;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Converts the words of one line and knows where that line is, so each failure names its file and
// line. It keeps only a view of the file name, which must outlive the reader.
class LineReader {
public:
    LineReader(std::string_view fileName, int lineNumber) : _fileName(fileName), _lineNumber(lineNumber) {}

    // Being noreturn lets callers carry on without a branch of their own: Key dereferences its
    // result right after the check, and Button ends without a return.
    [[noreturn]] void Fail(const std::string& reason) const {
        throw ScriptError(std::string(_fileName) + ":" + std::to_string(_lineNumber) + ": " + reason);
    }

    double Number(std::string_view word, const char* what) const {
        double value = 0;
        const char* begin = word.data();
        const char* end = word.data() + word.size();
        // from_chars takes a minus sign but not a plus, so "+5" has its plus skipped here.
        if (!word.empty() && *begin == '+') ++begin;
        auto [ptr, ec] = std::from_chars(begin, end, value);
        // The ptr test refuses trailing text such as "1.5s". from_chars also reads "inf" and
        // "nan"; a NaN time would slip through the order checks in Parse, as comparisons with it
        // are false.
        if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
            Fail("bad " + std::string(what) + " '" + std::string(word) + "'");
        }
        return value;
    }

    // Unlike Number this takes no leading plus. A value too large for 64 bits is reported through
    // ec and fails as well.
    std::int64_t FingerId(std::string_view word) const {
        std::int64_t value = 0;
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc() || ptr != word.data() + word.size() || value < 0) {
            Fail("bad finger id '" + std::string(word) + "' (a whole number, 0 or more)");
        }
        return value;
    }

    KeyCode Key(std::string_view word) const {
        const auto key = ParseKeyCode(word);
        if (!key) Fail("unknown key '" + std::string(word) + "'");
        return *key;
    }

    // Ignores case and returns the button numbers that InputEvent::MouseButtonDown and
    // MouseButtonUp take.
    int Button(std::string_view word) const {
        const std::string name = Lower(word);
        if (name == "0" || name == "left") return 0;
        if (name == "1" || name == "right") return 1;
        if (name == "2" || name == "middle") return 2;
        Fail("bad mouse button '" + std::string(word) + "' (0, 1, 2, left, right or middle)");
    }

private:
    std::string_view _fileName;
    int _lineNumber;
};

// Arguments each verb takes after the time and the verb itself.
struct Verb {
    const char* name;
    std::size_t arguments;
    // Shown after the verb's name when the argument count is wrong.
    const char* usage;
};
// Each row needs a matching branch in Parse, whose last else means quit: a verb added only here
// would end the run. Keep the array size equal to the number of rows, since a spare entry would
// have a null name that the lookup compares with.
constexpr std::array<Verb, 17> Verbs{{
    {"key-down", 1, "KEY"},
    {"key-up", 1, "KEY"},
    {"mouse-move", 2, "DX DY"},
    {"mouse-pos", 2, "X Y"},
    {"mouse-down", 1, "BUTTON"},
    {"mouse-up", 1, "BUTTON"},
    {"mouse-wheel", 2, "DX DY"},
    {"touch-down", 3, "ID X Y"},
    {"touch-move", 3, "ID X Y"},
    {"touch-up", 1, "ID"},
    {"focus-lost", 0, ""},
    {"pad-added", 0, ""},
    {"pad-removed", 0, ""},
    {"pad-button", 2, "BUTTON down|up"},
    {"pad-axis", 2, "AXIS VALUE"},
    {"screenshot", 1, "FILE"},
    {"quit", 0, ""},
}};

}  // namespace

InputScript InputScript::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError(path + ": cannot open the input script");
    std::ostringstream text;
    // An empty file inserts nothing, so Parse gets an empty string and returns a script without
    // lines.
    text << in.rdbuf();
    return Parse(text.str(), path);
}

// The text need only live through this call, because the stored lines hold their own copies of
// what they keep.
InputScript InputScript::Parse(std::string_view text, std::string_view fileName) {
    InputScript script;
    script._fileName = std::string(fileName);
    int lineNumber = 0;
    double lastTime = 0;
    std::string_view lastTimeText = "0";
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view raw = text.substr(0, newline);
        // The last line may lack a newline; npos + 1 would wrap to 0 and read the same text for
        // ever.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        ++lineNumber;
        const Words words = Split(raw);
        // A # starts a comment only as the line's first visible character; after an event it would
        // count as an argument. Skipped lines still advance lineNumber.
        if (words.count == 0 || words.items[0].front() == '#') continue;

        const LineReader reader(fileName, lineNumber);
        Line line;
        line.time = reader.Number(words.items[0], "time");
        if (line.time < 0) reader.Fail("time " + std::string(words.items[0]) + " is negative");
        // Equal times are allowed and keep their file order. Update relies on this order to stop
        // at the first line not yet due.
        if (line.time < lastTime) {
            reader.Fail("time " + std::string(words.items[0]) + " is earlier than the line before (" +
                        std::string(lastTimeText) + ")");
        }
        lastTime = line.time;
        lastTimeText = words.items[0];
        if (words.count < 2) reader.Fail("missing the event after the time");

        const std::string_view verbName = words.items[1];
        const Verb* verb = nullptr;
        for (const Verb& v : Verbs) {
            if (verbName == v.name) verb = &v;
        }
        if (!verb) reader.Fail("unknown event '" + std::string(verbName) + "'");
        // Cannot wrap below zero, since lines with fewer than two words have already failed.
        const std::size_t given = words.count - 2;
        if (words.tooMany || given != verb->arguments) {
            std::string usage = std::string(verb->name) + (verb->arguments ? " " : "") + verb->usage;
            reader.Fail((words.tooMany || given > verb->arguments ? "too many arguments" : "missing arguments") +
                        std::string("; expected: T ") + usage);
        }

        // Counts from the word after the verb; the argument check above keeps it in range. For
        // "1.5 touch-down 0 100 200", arg(0) is "0" and point(1) gives (100, 200).
        const auto arg = [&](std::size_t i) { return words.items[2 + i]; };
        const auto point = [&](std::size_t i, const char* what) {
            return Vector2{static_cast<float>(reader.Number(arg(i), what)), static_cast<float>(reader.Number(arg(i + 1), what))};
        };
        const std::string_view v = verb->name;
        if (v == "key-down") line.event = InputEvent::KeyDown(reader.Key(arg(0)));
        else if (v == "key-up") line.event = InputEvent::KeyUp(reader.Key(arg(0)));
        else if (v == "mouse-move") line.event = InputEvent::MouseMotion(point(0, "distance"));
        else if (v == "mouse-pos") line.event = InputEvent::MousePlace(point(0, "coordinate"));
        else if (v == "mouse-down") line.event = InputEvent::MouseButtonDown(reader.Button(arg(0)));
        else if (v == "mouse-up") line.event = InputEvent::MouseButtonUp(reader.Button(arg(0)));
        else if (v == "mouse-wheel") line.event = InputEvent::MouseWheel(point(0, "distance"));
        else if (v == "touch-down") line.event = InputEvent::TouchDown(reader.FingerId(arg(0)), point(1, "coordinate"));
        else if (v == "touch-move") line.event = InputEvent::TouchMove(reader.FingerId(arg(0)), point(1, "coordinate"));
        else if (v == "touch-up") line.event = InputEvent::TouchUp(reader.FingerId(arg(0)));
        else if (v == "focus-lost") line.event = InputEvent::FocusLostEvent();
        else if (v == "pad-added") line.event = InputEvent::PadAddedEvent();
        else if (v == "pad-removed") line.event = InputEvent::PadRemovedEvent();
        else if (v == "pad-button") {
            const auto button = ParsePadButton(arg(0));
            if (!button) reader.Fail("unknown pad button '" + std::string(arg(0)) + "'");
            if (arg(1) != "down" && arg(1) != "up") reader.Fail("pad-button wants down or up, not '" + std::string(arg(1)) + "'");
            line.event = arg(1) == "down" ? InputEvent::PadDown(*button) : InputEvent::PadUp(*button);
        } else if (v == "pad-axis") {
            const auto axis = ParsePadAxis(arg(0));
            if (!axis) reader.Fail("unknown pad axis '" + std::string(arg(0)) + "'");
            const double value = reader.Number(arg(1), "axis value");
            if (value < -1 || value > 1) reader.Fail("axis value " + std::string(arg(1)) + " is outside -1..1");
            line.event = InputEvent::PadAxisMoved(*axis, static_cast<float>(value));
        }
        else if (v == "screenshot") {
            line.action = Action::Screenshot;
            line.file = std::string(arg(0));
        } else {
            line.action = Action::Quit;
        }
        script._lines.push_back(std::move(line));
    }
    return script;
}

// Runs every line due by now, in file order, so a long frame catches up in one call. With time at
// 0.9999999, a line at 1.0 still runs, as the tolerance lifts the limit to 1.0000009.
void InputScript::Update(double time, const Callbacks& callbacks) {
    while (_next < _lines.size() && _lines[_next].time <= time + TimeTolerance) {
        // The cursor moves on before the line is acted on, so a callback that throws does not make
        // the line run again.
        const Line& line = _lines[_next++];
        switch (line.action) {
            case Action::Feed: Input::Feed(line.event); break;
            case Action::Screenshot:
                if (callbacks.screenshot) callbacks.screenshot(line.file);
                break;
            case Action::Quit:
                // Ends the script before the callback runs, so lines after quit are not played
                // even if Update is called again.
                _next = _lines.size();
                if (callbacks.quit) callbacks.quit();
                return;
        }
    }
}

}  // namespace engine
