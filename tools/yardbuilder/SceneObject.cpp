/*
 * Holds a tree of scene objects in memory and turns it into the JSON of a scene file. Setters and
 * AddComponent fill an object in, AddChild hands it the ownership of its children, and ToJson
 * walks down the tree to build the output. An object made by Verbatim takes another path: ToJson
 * copies its stored description and changes only the position, so components and children added to
 * it later are not written.
 */
#include "tools/yardbuilder/SceneObject.h"

#include <cmath>

namespace yardbuilder {

using engine::JsonValue;

SceneObject::SceneObject(std::string name, std::int64_t id) : _name(std::move(name)), _id(id) {}

std::unique_ptr<SceneObject> SceneObject::Verbatim(JsonValue description) {
    // These pointers reach into the description, so name and id are copied out before it is moved
    // below. Without a string name or an integer id, "GameObject" and 0 stand in.
    const JsonValue* name = description.Find("name");
    const JsonValue* id = description.Find("id");
    auto object = std::make_unique<SceneObject>(name && name->IsString() ? name->AsString() : "GameObject",
                                                id && id->IsInteger() ? id->AsInteger() : 0);
    object->_verbatim = std::move(description);
    return object;
}

// Holds just the id, so it can be taken before the object is moved into its parent.
JsonValue SceneObject::Ref() const {
    JsonValue ref = JsonValue::MakeObject();
    ref.Add("ref", _id);
    return ref;
}

SceneObject& SceneObject::SetTag(std::string tag) {
    _tag = std::move(tag);
    return *this;
}

SceneObject& SceneObject::SetLayer(std::string layer) {
    _layer = std::move(layer);
    return *this;
}

SceneObject& SceneObject::SetActive(bool active) {
    _active = active;
    return *this;
}

SceneObject& SceneObject::SetPosition(const engine::Vector3& position) {
    _position = position;
    _positionSet = true;
    return *this;
}

SceneObject& SceneObject::SetRotation(const engine::Vector3& eulerDegrees) {
    _rotation = eulerDegrees;
    return *this;
}

SceneObject& SceneObject::SetScale(const engine::Vector3& scale) {
    _scale = scale;
    return *this;
}

SceneObject& SceneObject::AddComponent(const std::string& type, JsonValue fields) {
    JsonValue entry = JsonValue::MakeObject();
    entry.Add("type", type);
    // Anything but an object is dropped, leaving an entry with only its type; ComponentFields adds
    // the fields on demand.
    if (fields.IsObject()) entry.Add("fields", std::move(fields));
    _components.Push(std::move(entry));
    return *this;
}

SceneObject& SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
    _children.push_back(std::move(child));
    // Returns the child, not this object as the setters do, so a chained call goes on with the
    // child.
    return *_children.back();
}

SceneObject* SceneObject::FindChild(const std::string& name) const {
    for (const auto& child : _children) {
        if (child->Name() == name) return child.get();
    }
    return nullptr;
}

std::unique_ptr<SceneObject> SceneObject::TakeChild(const std::string& name) {
    for (auto it = _children.begin(); it != _children.end(); ++it) {
        if ((*it)->Name() != name) continue;
        std::unique_ptr<SceneObject> child = std::move(*it);
        _children.erase(it);
        return child;
    }
    return nullptr;
}

JsonValue* SceneObject::ComponentFields(const std::string& type) {
    for (std::size_t i = 0; i < _components.Size(); ++i) {
        JsonValue& entry = _components.AsArray()[i];
        const JsonValue* name = entry.Find("type");
        if (!name || !name->IsString() || name->AsString() != type) continue;
        if (JsonValue* fields = entry.Find("fields")) return fields;
        entry.Add("fields", JsonValue::MakeObject());
        return entry.Find("fields");
    }
    return nullptr;
}

JsonValue SceneObject::Number(float value) {
    // 0.2f widens to about 0.200000003, becomes 200 after scaling and rounding, and is written as
    // 0.2.
    const double rounded = std::round(static_cast<double>(value) * 1000.0) / 1000.0;
    // Whole values become integers, which also turns -0.0004, rounded to -0, into 0. The bound
    // keeps the cast in range.
    if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e9) return JsonValue(static_cast<std::int64_t>(rounded));
    return JsonValue(rounded);
}

JsonValue SceneObject::Vector(const engine::Vector3& v) { return JsonValue::Array{Number(v.x), Number(v.y), Number(v.z)}; }

JsonValue SceneObject::Vector(const engine::Vector2& v) { return JsonValue::Array{Number(v.x), Number(v.y)}; }

JsonValue SceneObject::ToJson() const {
    if (!_verbatim.IsNull()) {
        JsonValue copy = _verbatim;
        // The flag, not the value, decides here, so a position set to zero still replaces the
        // description's own.
        if (_positionSet) {
            if (JsonValue* p = copy.Find("position")) *p = Vector(_position);
            else copy.Add("position", Vector(_position));
        }
        return copy;
    }
    JsonValue o = JsonValue::MakeObject();
    o.Add("name", _name);
    o.Add("id", _id);
    if (!_tag.empty()) o.Add("tag", _tag);
    if (!_layer.empty()) o.Add("layer", _layer);
    if (!_active) o.Add("active", false);
    // Compared before rounding, so 0.0001 still writes the key, as zeros.
    if (_position != engine::Vector3{0, 0, 0}) o.Add("position", Vector(_position));
    if (_rotation != engine::Vector3{0, 0, 0}) o.Add("rotation", Vector(_rotation));
    if (_scale != engine::Vector3{1, 1, 1}) o.Add("scale", Vector(_scale));
    if (_components.Size() > 0) o.Add("components", _components);
    if (!_children.empty()) {
        JsonValue children = JsonValue::MakeArray();
        for (const auto& child : _children) children.Push(child->ToJson());
        o.Add("children", std::move(children));
    }
    return o;
}

}  // namespace yardbuilder
