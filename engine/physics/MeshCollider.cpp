/*
 * Describes a triangle mesh as a collider shape, recomputing the cached local bounds only when the
 * mesh's version differs from the remembered one.
 */
#include "engine/physics/MeshCollider.h"

namespace engine {

void MeshCollider::SetSharedMesh(AssetRef<Mesh> mesh) {
    _sharedMesh = std::move(mesh);
    // The cache remembers a version but not which mesh it came from, so swapping meshes has to
    // reset it.
    _boundsVersion = 0;
    ShapeChanged();
}

void MeshCollider::VisitFields(FieldVisitor& v) {
    Visit(v, "sharedMesh", _sharedMesh);
    Collider::VisitFields(v);
    if (v.IsReading()) _boundsVersion = 0;
}

Collider::Shape MeshCollider::DescribeShape() const {
    Shape shape;
    shape.kind = Shape::Kind::Mesh;
    shape.center = Center();
    // Without a mesh, the shape keeps its null pointer and version 0.
    if (const Mesh* mesh = _sharedMesh.Get()) {
        if (_boundsVersion != mesh->Version()) {
            _bounds = mesh->GetBounds();
            _boundsVersion = mesh->Version();
        }
        shape.mesh = mesh;
        shape.meshVersion = mesh->Version();
        shape.meshBounds = _bounds;
    }
    return shape;
}

}  // namespace engine
