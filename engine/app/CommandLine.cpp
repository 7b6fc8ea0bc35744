/*
 * Turns the argument list into a CommandLine and supplies the help text. Parse walks the arguments
 * once from left to right and matches each against the known flags; a flag that takes a value
 * pulls in the next argument, checks it and stores it in the caller's object. The first problem
 * ends the walk with a message, so the caller has to test the returned optional before using the
 * result. Nothing is acted on here: even --help only sets a field.
 */
#include "engine/app/CommandLine.h"

#include "engine/core/LocalClock.h"

#include <charconv>
#include <string>
#include <string_view>

namespace engine {

namespace {
// Accepts the text only when the number uses up all of it: "12x" parses as 12 but leaves the
// pointer at the x, so it fails. Empty text, leading spaces, a leading plus and values too large
// for T fail as well. Callers still have to check their own range.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}
}  // namespace

// Values go straight into out, so after an error it holds whatever the earlier flags set. A flag
// given twice keeps its last value.
std::optional<std::string> CommandLine::Parse(int argc, char** argv, CommandLine& out) {
    // argv[0] is the program's name, so the flags start at 1.
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        // A flag's value is the next argument, unless that is itself a flag.
        const auto value = [&](std::string_view) -> std::optional<std::string_view> {
            // Only a double dash marks a flag, so in "--frames -5" the -5 is taken as the value
            // and gets the range message, not "needs a value".
            if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--")) return std::nullopt;
            // Moving i here makes the loop skip the value; otherwise it would be read again as a
            // flag of its own.
            return std::string_view(argv[++i]);
        };
        const auto missing = [&](std::string_view name) { return std::string(name) + " needs a value"; };
        if (flag == "--help" || flag == "-h") {
            out.help = true;
        } else if (flag == "--headless") {
            out.headless = true;
        } else if (flag == "--dump-state") {
            out.dumpState = true;
        } else if (flag == "--touch-ui") {
            out.touchUi = true;
        } else if (flag == "--frame-stats") {
            out.frameStats = true;
        } else if (flag == "--autoplay") {
            out.autoplay = true;
        } else if (flag == "--autoplay-areas") {
            auto v = value(flag);
            int n = 0;
            // This test has to come before *v, because reading an empty optional is undefined.
            if (!v) return missing(flag);
            if (!ParseNumber(*v, n) || n < 1) return "--autoplay-areas needs a number of areas, 1 or more (got '" + std::string(*v) + "')";
            // Asking for a number of areas switches the demo player on too, so --autoplay need not
            // be given as well.
            out.autoplay = true;
            out.autoplayAreas = n;
        } else if (flag == "--autoplay-shots") {
            auto v = value(flag);
            if (!v) return missing(flag);
            double seconds = 0;
            // The lower bound is written as a negation so that "nan", which parses as a double, is
            // refused: every comparison with NaN is false. "inf" passes that test and is stopped
            // by the upper bound.
            if (!ParseNumber(*v, seconds) || !(seconds >= 0.1) || seconds > 1e6)
                return "--autoplay-shots needs seconds between pictures, 0.1 or more (got '" + std::string(*v) + "')";
            out.autoplay = true;
            out.autoplayShots = seconds;
        } else if (flag == "--headless-fps") {
            auto v = value(flag);
            int n = 0;
            if (!v) return missing(flag);
            // The field keeps its 0 when the flag is absent, which stands for the default rate; 0
            // itself can't be asked for here.
            if (!ParseNumber(*v, n) || n < 10 || n > 240)
                return "--headless-fps needs frames per second from 10 to 240 (got '" + std::string(*v) + "')";
            out.headlessFps = n;
        } else if (flag == "--scene" || flag == "--data-dir" || flag == "--assets" || flag == "--screenshot" ||
                   flag == "--input-script") {
            auto v = value(flag);
            // An empty argument counts as missing, because an empty scene, data folder or asset
            // folder means the flag was not given.
            if (!v || v->empty()) return missing(flag);
            // The last arm takes whatever the tests before it did not match. A flag added to the
            // condition above needs its own arm here, or its value lands in inputScript.
            std::string& target = flag == "--scene"        ? out.scene
                                  : flag == "--data-dir"   ? out.dataDir
                                  : flag == "--assets"     ? out.assetsDir
                                  : flag == "--screenshot" ? out.screenshot
                                                           : out.inputScript;
            target = std::string(*v);
        } else if (flag == "--frames") {
            auto v = value(flag);
            std::int64_t n = 0;
            if (!v) return missing(flag);
            // 0 is a valid count and differs from no flag at all, which leaves the optional empty.
            if (!ParseNumber(*v, n) || n < 0) return "--frames needs a whole number of frames, 0 or more (got '" + std::string(*v) + "')";
            out.frames = n;
        } else if (flag == "--save-every") {
            auto v = value(flag);
            std::int64_t n = 0;
            if (!v) return missing(flag);
            if (!ParseNumber(*v, n) || n < 1) return "--save-every needs a whole number of frames, 1 or more (got '" + std::string(*v) + "')";
            out.saveEvery = n;
        } else if (flag == "--seed") {
            auto v = value(flag);
            std::uint64_t n = 0;
            if (!v) return missing(flag);
            // Parsing into an unsigned type refuses a minus sign, so "-1" is an error and does not
            // wrap round to a huge seed.
            if (!ParseNumber(*v, n)) return "--seed needs a whole number (got '" + std::string(*v) + "')";
            out.seed = n;
        } else if (flag == "--stress-leaves") {
            auto v = value(flag);
            std::int64_t n = 0;
            if (!v) return missing(flag);
            // The limit and the message both use MaxStressLeaves, so they can't drift apart.
            if (!ParseNumber(*v, n) || n < 1 || n > MaxStressLeaves) {
                return "--stress-leaves needs a number of leaves from 1 to " + std::to_string(MaxStressLeaves) + " (got '" +
                       std::string(*v) + "')";
            }
            out.stressLeaves = n;
        } else if (flag == "--width" || flag == "--height") {
            auto v = value(flag);
            int n = 0;
            if (!v) return missing(flag);
            // One check serves both flags; the bounds 16 and 8192 are themselves allowed.
            if (!ParseNumber(*v, n) || n < 16 || n > 8192) {
                return std::string(flag) + " needs a size in pixels from 16 to 8192 (got '" + std::string(*v) + "')";
            }
            (flag == "--width" ? out.width : out.height) = n;
        } else if (flag == "--now") {
            auto v = value(flag);
            if (!v) return missing(flag);
            // The parsed date is used only as a check and then dropped; the text is kept as typed,
            // so whoever reads now has to parse it again.
            if (!LocalDateTime::Parse(*v)) {
                return "--now needs a local date and time as YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS (got '" + std::string(*v) + "')";
            }
            out.now = std::string(*v);
        } else if (flag == "--geoip-url") {
            auto v = value(flag);
            if (!v || v->empty()) return missing(flag);
            out.geoipUrl = std::string(*v);
        } else {
            // There are no positional arguments: a stray word such as "Menu" without --scene
            // before it ends here too.
            return "unknown flag '" + std::string(flag) + "' (see --help)";
        }
    }
    return std::nullopt;
}

// The text is written by hand, apart from the program name. Defaults such as 1280 by 720 and the
// accepted flags are repeated here, so a change to CommandLine's fields or to Parse needs the same
// change in this text.
std::string CommandLine::Help(const std::string& program) {
    return "Usage: " + program + " [flags]\n"
           "Leafyard: clean the yard, leaf by leaf.\n"
           "\n"
           "  --help               show this list and exit\n"
           "  --headless           run without a window, sound or GPU at a fixed 1/30 s per frame\n"
           "  --scene NAME         first scene to load (default: Menu when present, else MainScene)\n"
           "  --frames N           stop after N frames (headless default: 300, or to the end of\n"
           "                       the input script when it runs longer)\n"
           "  --data-dir DIR       folder of the save database (default: $XDG_DATA_HOME/leafyard\n"
           "                       or ~/.local/share/leafyard)\n"
           "  --assets DIR         asset folder to load from (default: the one built with the game)\n"
           "  --dump-state         print the player and leaf-world state as JSON on exit (stdout)\n"
           "  --seed N             seed of the game's random numbers\n"
           "  --screenshot FILE    write the last frame as a PNG on exit\n"
           "  --width W            window or off-screen width in pixels (default 1280)\n"
           "  --height H           window or off-screen height in pixels (default 720)\n"
           "  --input-script FILE  drive the keyboard, mouse and touch from a timed script\n"
           "                       (see the README); a malformed line fails with its number\n"
           "  --touch-ui           show the on-screen touch controls even without a touch screen\n"
           "  --frame-stats        print the number of frames and the median, 95th percentile and\n"
           "                       worst frame time at exit\n"
           "  --autoplay           a demo player plays from the save it finds until every area is\n"
           "                       clear, through the same input as a person (headless: to its end)\n"
           "  --autoplay-areas N   the demo player stops once N areas are clear\n"
           "  --autoplay-shots S   the demo player takes a picture every S seconds of game time,\n"
           "                       named after --screenshot's file (shot-0001.png, ...) or autoplay-0001.png\n"
           "  --headless-fps N     game time a headless frame steps, as 1/N s (default 30; 60 for\n"
           "                       --autoplay, a person's 60 Hz screen)\n"
           "  --save-every N       for crash tests: change the game a little and save it every N\n"
           "                       frames, printing \"saved K\" once save K is on disk\n"
           "  --stress-leaves N    play the yard with N leaves; it is baked once into\n"
           "                       $XDG_CACHE_HOME/leafyard (or ~/.cache/leafyard) and loaded from there\n"
           "  --now DATE           start the game's local clock at DATE (YYYY-MM-DDTHH:MM[:SS]);\n"
           "                       it runs on with real time from there\n"
           "  --geoip-url URL      address of the geo-IP service the ad rules ask for the city\n"
           "                       (https, or http on a loopback address)\n"
           "\n"
           "Exit codes: 0 done, 1 failure at run time, 2 bad flags, scene or asset.\n";
}

}  // namespace engine
