#pragma once

// The plan of the yard, in metres: x runs east, z north (the street is to the south), y up.
// The fenced yard is 80 m by 60 m around the origin. Its southern strip lies at street level;
// a bank between z = -22 and -18 rises to the terrace (0.6 m) the house, garage, court and
// shed stand on. Every rectangle below is aligned to the terrain's 0.5 m grid, so surfaces
// change exactly on cell edges. One character is about 1 m across and 2.5 m down:
//
//  z=30 +--------------------------------------------------------------------------------+
//       |+-----+              :                                                          |
//       || shed| GongJuPeng   :                 back lawn                                |
//       |+-----+ (the shed's  :                                                          |
//       |         yard)       :                                                          |
//       |.....................:+---------------------+         +------------------+     |
//       |                      |                     +--------+|                  |     |
//       |                      |        house        | garage ||                  |     |
//       |   side lawn          |                     | CheKu  ||   LanQiuChang    |     |
//       |                      +---+   MenLang   +---+        ||   (basketball    |     |
//       |                          +--(porch)----+   +-apron--+|    court)        |     |
//       |.........................bin|steps|      |        |  bin               |     |
//       |                             |     | verge| CheDao |  +------------------+     |
//       |  QianYuan        [bed]      |RuKou|      |(drive- |                           |
//       |  (front lawn)               |(path|      |  way)  |                           |
//       | ~ ~ ~ ~ ~ ~ ~ bank ~ ~ ~ ~ ~|stair|~ ~ ~ |        | ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ |
//       |                             |     |      |        |                           |
//       |                  [bed]      |     |      |        |                           |
// z=-30 +-----------------------------+gate-+------+--gate--+---------------------------+
//      x=-40                                       street                              x=40

#include <algorithm>
#include <cmath>

namespace yardbuilder {

struct YardLayout {
    // A rectangle on the ground plane, x0 <= x1 and z0 <= z1.
    struct Rect {
        float x0, z0, x1, z1;

        constexpr float Width() const { return x1 - x0; }
        constexpr float Depth() const { return z1 - z0; }
        constexpr float CenterX() const { return (x0 + x1) * 0.5f; }
        constexpr float CenterZ() const { return (z0 + z1) * 0.5f; }
        constexpr bool Contains(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
        // Distance from the rectangle's outline outwards; 0 inside.
        float Distance(float x, float z) const {
            const float dx = std::max({x0 - x, 0.0f, x - x1});
            const float dz = std::max({z0 - z, 0.0f, z - z1});
            return std::sqrt(dx * dx + dz * dz);
        }
        constexpr Rect Grown(float by) const { return {x0 - by, z0 - by, x1 + by, z1 + by}; }
    };

    // ---- the ground
    static constexpr Rect Yard{-40, -30, 40, 30};       // inside the fence
    static constexpr Rect Neighbourhood{-65, -70, 65, 55};  // the gardens and houses around
    static constexpr Rect World{-155, -160, 155, 160};  // the terrain mesh, out to the horizon
    static constexpr float CellSize = 0.5f;             // terrain grid inside the yard
    static constexpr float OuterCellSize = 2.5f;        // in the neighbourhood
    static constexpr float FarCellSize = 15.0f;         // beyond it
    static constexpr float Terrace = 0.6f;              // the upper yard
    static constexpr float BankSouth = -22.0f, BankNorth = -18.0f;
    static constexpr float SidewalkSouth = -32.5f;      // the kerb; the street lies beyond
    static constexpr float StreetSouth = -42.5f;
    static constexpr float FarSidewalkSouth = -45.0f;
    static constexpr float StreetHeight = -0.12f;

    // ---- paths and paving
    static constexpr Rect Path{-9.5f, -30, -4.5f, -4.2f};        // entrance path, gate to porch steps
    static constexpr Rect Driveway{5, -30, 12, -4};
    static constexpr Rect Apron{4, -4, 13, 1};                   // concrete in front of the garage
    static constexpr Rect BinPad{14.5f, -2.5f, 16.5f, -0.5f};
    // A second bin west of the porch steps, where the porch, the entrance path and the front
    // lawn meet: the bin by the garage is 20 to 50 m from them.
    static constexpr Rect PorchBinPad{-12.0f, -6.5f, -10.0f, -4.5f};
    static constexpr Rect ShedApron{-38.5f, 19.5f, -30.5f, 22.5f};  // gravel at the shed door

    // Stairs where the path climbs the bank: two treads and a landing, then the path again.
    static constexpr float StairsStart = -21.5f;   // south edge of the first tread
    static constexpr float StairTread = 0.5f;
    static constexpr float StairRise = 0.2f;
    static constexpr float LandingEnd = -18.5f;    // north edge of the landing
    static constexpr Rect StairCut{-9.5f, -21.0f, -4.5f, -19.0f};  // terrain lowered under them
    static constexpr float CheekWallWidth = 0.5f;
    static constexpr float CheekWallSouth = -22.0f, CheekWallNorth = -18.0f, CheekWallTop = 0.85f;

    // ---- buildings
    static constexpr Rect House{-18, 2, 4, 14};
    static constexpr float HouseFloor = 1.05f;     // also the porch deck
    static constexpr float HouseEaves = 4.2f;
    static constexpr float HouseRoofPitch = 28.0f;
    static constexpr Rect Porch{-14, -3.5f, 0, 2};
    static constexpr float PorchStepRise = 0.15f;
    static constexpr float PorchStepTread = 0.35f;
    static constexpr float PorchRoof = 3.55f;      // top of the beam over the posts
    static constexpr Rect Garage{4, 1, 13, 12};
    static constexpr float GarageFloor = 0.7f;
    static constexpr float GarageWall = 0.25f;
    static constexpr float GarageEaves = 3.6f;
    static constexpr float GarageDoorTop = 3.0f;
    static constexpr Rect Shed{-38.5f, 22.5f, -32.5f, 28.5f};
    static constexpr float ShedFloor = 0.75f;
    static constexpr float ShedEaves = 3.2f;
    static constexpr float ShedDoorX0 = -36.5f, ShedDoorX1 = -34.5f, ShedDoorTop = 2.95f;

    // ---- the court
    static constexpr Rect Court{18, -12, 36, 14};
    static constexpr float CourtTop = 0.65f;
    static constexpr float RimHeight = 3.05f;      // above the court

    // ---- raised beds: wooden frames 0.5 m high, soil 0.05 m below the rim (0.45 m above the
    // lawn: more than a step, so the player walks round them)
    static constexpr float BedHeight = 0.5f;
    static constexpr float BedSoilDrop = 0.05f;
    static constexpr Rect Beds[] = {
        {-34, -12, -30, -10.5f},      // front lawn, on the terrace
        {-21, -27, -17.5f, -25.5f},   // front lawn, at street level
        {-17.5f, 0.5f, -14.5f, 1.5f}, // along the house, west of the porch
        {0.5f, 0.5f, 3.5f, 1.5f},     // along the house, east of the porch
    };

    // ---- gates in the south fence
    static constexpr float EntranceGateX0 = -9.5f, EntranceGateX1 = -4.5f;
    static constexpr float DrivewayGateX0 = 5.0f, DrivewayGateX1 = 12.0f;
    static constexpr float FenceHeight = 1.15f;
    static constexpr float FencePanel = 2.5f;      // longest span between posts
    // The fence's colliders reach far above the pickets: no jump from anywhere in the yard clears them.
    static constexpr float FenceColliderTop = 5.0f, FenceColliderBottom = -1.0f;

    // ---- where the player starts: on the path, facing the porch
    static constexpr float StartX = -7.0f, StartZ = -8.5f;
    static constexpr float EyeHeight = 1.6f;
};

}  // namespace yardbuilder
