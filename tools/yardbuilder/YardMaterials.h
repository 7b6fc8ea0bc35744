/*
 * Ties each surface of the yard to a fixed asset path and to the settings stored under that path.
 * Code that places a surface needs only the path constant; the settings come from the table
 * returned by All, and WriteAll turns that table into files. All members are static, so no object
 * of the class is needed. The constants can be used before or without writing the files.
 */
#pragma once

#include <string>
#include <vector>

namespace yardbuilder {

// The yard's palette: one material asset per surface (assets/materials/yard/<name>.json),
// warm and readable, most of them tinting a texture of scripts/make-textures. The names here
// are the asset paths the meshes and renderers use.
class YardMaterials {
public:
    // One row of the table. The two pointers are not owned: the table fills them with string
    // literals, so a row added from other code must point at text that lives just as long.
    struct Entry {
        const char* path;       // "materials/yard/<name>"
        // Red, green, blue, alpha, in the order they are written to the file. White, as on the
        // court and the bark, adds no tint to the texture.
        float color[4];
        const char* texture;    // "" for a plain colour
        // 0 means no cutoff, and the field is then left out of the file.
        float alphaCutoff;
        bool twoSided;
    };

    // Paths carry no extension; WriteAll appends ".json" below the asset root. Changing a string
    // therefore moves the asset to a new file, and the old file stays behind, because WriteAll
    // deletes nothing.
    static constexpr const char* LawnFront = "materials/yard/lawn_front";
    static constexpr const char* LawnVerge = "materials/yard/lawn_verge";
    static constexpr const char* LawnBack = "materials/yard/lawn_back";
    static constexpr const char* LawnSide = "materials/yard/lawn_side";
    static constexpr const char* LawnShed = "materials/yard/lawn_shed";
    static constexpr const char* LawnOutside = "materials/yard/lawn_outside";
    static constexpr const char* Paving = "materials/yard/paving";
    static constexpr const char* Concrete = "materials/yard/concrete";
    static constexpr const char* Asphalt = "materials/yard/asphalt";
    static constexpr const char* Gravel = "materials/yard/gravel";
    static constexpr const char* Stone = "materials/yard/stone";
    static constexpr const char* Brick = "materials/yard/brick";
    static constexpr const char* Siding = "materials/yard/siding";
    static constexpr const char* SidingBlue = "materials/yard/siding_blue";
    static constexpr const char* SidingYellow = "materials/yard/siding_yellow";
    static constexpr const char* Roof = "materials/yard/roof";
    static constexpr const char* ShedRoof = "materials/yard/shed_roof";
    static constexpr const char* Trim = "materials/yard/trim";
    static constexpr const char* Glass = "materials/yard/glass";
    static constexpr const char* FrontDoor = "materials/yard/front_door";
    static constexpr const char* GarageDoor = "materials/yard/garage_door";
    static constexpr const char* Deck = "materials/yard/deck";
    static constexpr const char* ShedWood = "materials/yard/shed_wood";
    static constexpr const char* BedWood = "materials/yard/bed_wood";
    static constexpr const char* Soil = "materials/yard/soil";
    static constexpr const char* FencePaint = "materials/yard/fence_paint";
    // The one surface whose gaps come from the texture's alpha, so it is also the one drawn from
    // both sides.
    static constexpr const char* FencePickets = "materials/yard/fence_pickets";
    static constexpr const char* GateMetal = "materials/yard/gate_metal";
    static constexpr const char* Court = "materials/yard/court";
    static constexpr const char* PoleMetal = "materials/yard/pole_metal";
    static constexpr const char* Backboard = "materials/yard/backboard";
    static constexpr const char* Rim = "materials/yard/rim";
    static constexpr const char* Bark = "materials/yard/bark";
    static constexpr const char* CanopyOrange = "materials/yard/canopy_orange";
    static constexpr const char* CanopyRed = "materials/yard/canopy_red";
    static constexpr const char* CanopyYellow = "materials/yard/canopy_yellow";
    static constexpr const char* CanopyGreen = "materials/yard/canopy_green";
    static constexpr const char* Shrub = "materials/yard/shrub";
    static constexpr const char* FlowersOrange = "materials/yard/flowers_orange";
    static constexpr const char* FlowersPurple = "materials/yard/flowers_purple";
    static constexpr const char* BinBody = "materials/yard/bin_body";
    static constexpr const char* BinLid = "materials/yard/bin_lid";
    static constexpr const char* Rubber = "materials/yard/rubber";
    static constexpr const char* Workbench = "materials/yard/workbench";

    // Every material of the yard with its settings.
    static const std::vector<Entry>& All();
    // Writes every material under `assetRoot`; false with a message on failure.
    static bool WriteAll(const std::string& assetRoot, std::string* error);
};

}  // namespace yardbuilder
