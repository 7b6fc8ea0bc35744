#include "game/autoplay/YardNavigator.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <queue>

// Probing: a ray from high above each cell's centre finds the ground (the first ground or
// obstacle it meets: an obstacle on top, a roof or a wall, makes the cell unwalkable), then two
// spheres of the body's radius, at knee and chest height above that ground, look for obstacles
// the body would touch there. Steps and raised beds are ground, not obstacles: they are told
// apart by the height difference between neighbouring cells.
//
// Search: A* with the straight-line distance as its estimate, diagonal moves only where both
// side cells are open too (no squeezing past a corner). The path is then pulled tight: from
// each point the farthest later point reachable in a straight walk is taken.

namespace game {

void YardNavigator::Build(const Settings& settings) {
    _settings = settings;
    _cells.assign(static_cast<std::size_t>(std::max(settings.columns, 0)) * static_cast<std::size_t>(std::max(settings.rows, 0)), {});
    std::array<engine::Collider*, 4> touching{};
    for (int r = 0; r < settings.rows; ++r) {
        for (int c = 0; c < settings.columns; ++c) {
            Cell& cell = _cells[static_cast<std::size_t>(c + settings.columns * r)];
            const engine::Vector3 top = settings.origin + engine::Vector3((static_cast<float>(c) + 0.5f) * settings.cellSize,
                                                                          settings.probeTop,
                                                                          (static_cast<float>(r) + 0.5f) * settings.cellSize);
            engine::RaycastHit hit;
            if (!engine::Physics::Raycast(top, {0, -1, 0}, hit, settings.probeTop * 2,
                                          settings.groundMask | settings.obstacleMask)) {
                continue;
            }
            if (hit.collider && (settings.obstacleMask & (1u << static_cast<unsigned>(hit.collider->GetGameObject().GetLayer())))) {
                continue;
            }
            cell.ground = hit.point.y;
            const engine::Vector3 foot{top.x, hit.point.y, top.z};
            const bool blocked =
                engine::Physics::OverlapSphereNonAlloc(foot + engine::Vector3(0, settings.bodyRadius + 0.1f, 0),
                                                       settings.bodyRadius, touching, settings.obstacleMask) > 0 ||
                engine::Physics::OverlapSphereNonAlloc(foot + engine::Vector3(0, 1.4f, 0), settings.bodyRadius, touching,
                                                       settings.obstacleMask) > 0;
            cell.walkable = !blocked;
        }
    }
    _cost.assign(_cells.size(), 0);
    _cameFrom.assign(_cells.size(), -1);
    _visitStamp.assign(_cells.size(), 0);
}

int YardNavigator::CellAt(const engine::Vector3& p) const {
    if (_cells.empty()) return -1;
    const float fc = std::floor((p.x - _settings.origin.x) / _settings.cellSize);
    const float fr = std::floor((p.z - _settings.origin.z) / _settings.cellSize);
    if (!(fc >= 0 && fr >= 0) || fc >= static_cast<float>(_settings.columns) || fr >= static_cast<float>(_settings.rows)) return -1;
    return static_cast<int>(fc) + _settings.columns * static_cast<int>(fr);
}

engine::Vector3 YardNavigator::CellCentre(int cell) const {
    const int c = cell % _settings.columns, r = cell / _settings.columns;
    return _settings.origin + engine::Vector3((static_cast<float>(c) + 0.5f) * _settings.cellSize,
                                              _cells[static_cast<std::size_t>(cell)].ground - _settings.origin.y,
                                              (static_cast<float>(r) + 0.5f) * _settings.cellSize);
}

bool YardNavigator::IsWalkable(int cell) const {
    return cell >= 0 && static_cast<std::size_t>(cell) < _cells.size() && _cells[static_cast<std::size_t>(cell)].walkable;
}

int YardNavigator::NearestWalkable(const engine::Vector3& point, float searchRadius) const {
    const int centre = CellAt(point);
    if (IsWalkable(centre)) return centre;
    const int reach = static_cast<int>(std::ceil(searchRadius / _settings.cellSize));
    const float fc = std::floor((point.x - _settings.origin.x) / _settings.cellSize);
    const float fr = std::floor((point.z - _settings.origin.z) / _settings.cellSize);
    const int pc = static_cast<int>(std::clamp(fc, -1e6f, 1e6f)), pr = static_cast<int>(std::clamp(fr, -1e6f, 1e6f));
    int best = -1;
    float bestDistance = searchRadius * searchRadius;
    for (int r = pr - reach; r <= pr + reach; ++r) {
        for (int c = pc - reach; c <= pc + reach; ++c) {
            if (c < 0 || r < 0 || c >= _settings.columns || r >= _settings.rows) continue;
            const int cell = c + _settings.columns * r;
            if (!IsWalkable(cell)) continue;
            const engine::Vector3 d = CellCentre(cell) - point;
            const float distance = d.x * d.x + d.z * d.z;
            if (distance <= bestDistance) bestDistance = distance, best = cell;
        }
    }
    return best;
}

bool YardNavigator::CanStep(int a, int b) const {
    if (!IsWalkable(a) || !IsWalkable(b)) return false;
    return std::abs(_cells[static_cast<std::size_t>(a)].ground - _cells[static_cast<std::size_t>(b)].ground) <= _settings.maxStep;
}

bool YardNavigator::CanWalkStraight(int fromCell, int toCell) const {
    if (!IsWalkable(fromCell) || !IsWalkable(toCell)) return false;
    const engine::Vector3 a = CellCentre(fromCell), b = CellCentre(toCell);
    const float length = std::hypot(b.x - a.x, b.z - a.z);
    // Samples a quarter cell apart, and beside the line by the body's half width, so the walk
    // keeps clear of a corner it passes close to.
    const int samples = std::max(1, static_cast<int>(std::ceil(length / (_settings.cellSize * 0.25f))));
    const engine::Vector3 side = length > 0 ? engine::Vector3(-(b.z - a.z), 0, b.x - a.x) / length * (_settings.cellSize * 0.5f)
                                            : engine::Vector3(0);
    int previous[3] = {fromCell, fromCell, fromCell};
    for (int i = 1; i <= samples; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(samples);
        const engine::Vector3 p = a + (b - a) * t;
        const engine::Vector3 points[3] = {p, p + side, p - side};
        for (int k = 0; k < 3; ++k) {
            const int cell = CellAt(points[k]);
            if (cell != previous[k] && !CanStep(previous[k], cell)) return false;
            previous[k] = cell;
        }
    }
    return true;
}

bool YardNavigator::FindPath(const engine::Vector3& from, const engine::Vector3& to, std::vector<engine::Vector3>& path) const {
    path.clear();
    const int start = NearestWalkable(from, 2.0f);
    const int goal = NearestWalkable(to, 3.0f);
    if (start < 0 || goal < 0) return false;
    if (++_stamp == 0) {
        std::fill(_visitStamp.begin(), _visitStamp.end(), 0u);
        _stamp = 1;
    }
    const int columns = _settings.columns;
    const auto estimate = [&](int cell) {
        const int dc = std::abs(cell % columns - goal % columns), dr = std::abs(cell / columns - goal / columns);
        return static_cast<float>(std::max(dc, dr)) + 0.41421356f * static_cast<float>(std::min(dc, dr));
    };
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    _visitStamp[static_cast<std::size_t>(start)] = _stamp;
    _cost[static_cast<std::size_t>(start)] = 0;
    _cameFrom[static_cast<std::size_t>(start)] = -1;
    open.push({estimate(start), start});
    // The cell nearest the goal reached so far, the way's end when the goal cannot be reached.
    int closest = start;
    float closestEstimate = estimate(start);
    while (!open.empty()) {
        const auto [priority, cell] = open.top();
        open.pop();
        const float cost = _cost[static_cast<std::size_t>(cell)];
        if (priority > cost + estimate(cell) + 1e-4f) continue;  // an outdated entry
        if (estimate(cell) < closestEstimate) closestEstimate = estimate(cell), closest = cell;
        if (cell == goal) break;
        const int c = cell % columns, r = cell / columns;
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                if (!dc && !dr) continue;
                const int nc = c + dc, nr = r + dr;
                if (nc < 0 || nr < 0 || nc >= columns || nr >= _settings.rows) continue;
                const int next = nc + columns * nr;
                if (!CanStep(cell, next)) continue;
                if (dc && dr && (!CanStep(cell, c + dc + columns * r) || !CanStep(cell, c + columns * (r + dr)))) continue;
                const float stepCost = (dc && dr) ? 1.41421356f : 1.0f;
                const float nextCost = cost + stepCost;
                const auto n = static_cast<std::size_t>(next);
                if (_visitStamp[n] == _stamp && _cost[n] <= nextCost) continue;
                _visitStamp[n] = _stamp;
                _cost[n] = nextCost;
                _cameFrom[n] = cell;
                open.push({nextCost + estimate(next), next});
            }
        }
    }
    std::vector<int> cells;
    for (int cell = closest; cell >= 0; cell = _cameFrom[static_cast<std::size_t>(cell)]) cells.push_back(cell);
    std::reverse(cells.begin(), cells.end());
    // Pulled tight: the farthest cell a straight walk reaches, again and again.
    std::size_t at = 0;
    while (at + 1 < cells.size()) {
        std::size_t far = at + 1;
        // Forty cells (20 m) ahead at most: the pull is quadratic in what it looks at.
        for (std::size_t k = std::min(cells.size() - 1, at + 40); k > at + 1; --k) {
            if (CanWalkStraight(cells[at], cells[k])) {
                far = k;
                break;
            }
        }
        path.push_back(CellCentre(cells[far]));
        at = far;
    }
    if (path.empty()) path.push_back(CellCentre(closest));
    return closest == goal;
}

}  // namespace game
