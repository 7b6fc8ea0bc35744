// yardbuilder: writes the yard scene (assets/scenes/MainScene.json) with its meshes and
// materials. See YardBuilder.h for what goes into it.

#include "tools/yardbuilder/YardBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#ifndef LEAFYARD_ASSET_DIR
// Used when the build sets no folder of its own; a relative path, so it is looked up from the
// working directory.
#define LEAFYARD_ASSET_DIR "assets"
#endif

namespace {

constexpr const char* Usage =
    "usage: yardbuilder [--out FILE] [--assets DIR] [--player-from FILE] [--no-leaf-manager]\n"
    "                   [--camera X,Y,Z,PITCH,YAW]\n"
    "  --out FILE           the scene written (default <assets>/scenes/MainScene.json)\n"
    "  --assets DIR         asset folder for the meshes and materials (default the repository's)\n"
    "  --player-from FILE   scene whose \"Player\" object is kept (default the scene written)\n"
    "  --no-leaf-manager    leave out the leaf manager and the area polygons' components\n"
    "  --camera X,Y,Z,PITCH,YAW   put the preview camera there (for looking at the yard)\n";

// Wants exactly five numbers with a comma straight after each of the first four. Spaces before a
// number are skipped, but a space before a comma or anything after the fifth number fails, so
// "1,2,3,10,90" passes and "1,2,3,10,90," does not. `pose` is untouched on failure.
bool ParseCamera(const std::string& text, yardbuilder::YardBuilder::CameraPose& pose) {
    float v[5];
    std::istringstream in(text);
    for (int i = 0; i < 5; ++i) {
        if (!(in >> v[i])) return false;
        if (i < 4 && in.get() != ',') return false;
    }
    if (in.peek() != EOF) return false;
    pose.position = {v[0], v[1], v[2]};
    pose.pitch = v[3];
    pose.yaw = v[4];
    return true;
}

}  // namespace

// Exits with 0 on success or --help, 1 when the build fails and 2 for a bad command line, which
// stops before anything is built. A repeated flag overrides its earlier value.
int main(int argc, char** argv) {
    yardbuilder::YardBuilder::Options options;
    const char* env = std::getenv("LEAFYARD_ASSETS");
    // An empty LEAFYARD_ASSETS counts as unset; --assets below overrides both sources.
    options.assetRoot = env && *env ? env : LEAFYARD_ASSET_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        const bool hasValue = i + 1 < argc;
        if (flag == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (flag == "--no-leaf-manager") {
            options.leafWorld = false;
        } else if ((flag == "--out" || flag == "--assets" || flag == "--player-from" || flag == "--camera") && hasValue) {
            // The next argument is taken whatever it looks like, even if it starts with dashes.
            // `flag` views the old argument's characters, so it still names the flag after `i`
            // moves on.
            const std::string value = argv[++i];
            if (flag == "--out") options.sceneFile = value;
            else if (flag == "--assets") options.assetRoot = value;
            else if (flag == "--player-from") options.playerSource = value;
            else {
                yardbuilder::YardBuilder::CameraPose pose;
                if (!ParseCamera(value, pose)) {
                    std::fprintf(stderr, "yardbuilder: --camera wants X,Y,Z,PITCH,YAW, not '%s'\n", value.c_str());
                    return 2;
                }
                options.camera = pose;
            }
        } else {
            // A value flag given last on the line also ends up here, because `hasValue` is false;
            // `i` has not moved, so the message names the flag itself.
            std::fprintf(stderr, "yardbuilder: unknown or incomplete flag '%s'\n%s", argv[i], Usage);
            return 2;
        }
    }
    yardbuilder::YardBuilder builder(options);
    std::string error;
    if (!builder.Run(&error)) {
        std::fprintf(stderr, "yardbuilder: %s\n", error.c_str());
        return 1;
    }
    std::fputs(("yardbuilder: " + builder.Summary()).c_str(), stdout);
    return 0;
}
