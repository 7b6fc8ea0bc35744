#pragma once

#include "engine/core/Math.h"
#include "engine/json/JsonValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace yardbuilder {

// One object of the scene file being written, with its children: the same keys the scene
// loader reads (name, id, tag, layer, active, position, rotation in Euler degrees, scale,
// components, children). Only what differs from the loader's defaults is written. An object
// can also stand for a description copied through verbatim (the player, which the yard keeps).
class SceneObject {
public:
    SceneObject(std::string name, std::int64_t id);
    // An object written exactly as `description` says, apart from keys set afterwards with
    // SetPosition (its children and ids included).
    static std::unique_ptr<SceneObject> Verbatim(engine::JsonValue description);

    const std::string& Name() const { return _name; }
    std::int64_t Id() const { return _id; }
    // {"ref": id}, for component fields that point at this object.
    engine::JsonValue Ref() const;

    SceneObject& SetTag(std::string tag);
    SceneObject& SetLayer(std::string layer);
    SceneObject& SetActive(bool active);
    SceneObject& SetPosition(const engine::Vector3& position);
    SceneObject& SetRotation(const engine::Vector3& eulerDegrees);
    SceneObject& SetScale(const engine::Vector3& scale);

    // Adds a component; `fields` is a JSON object (or null for none).
    SceneObject& AddComponent(const std::string& type, engine::JsonValue fields = nullptr);
    SceneObject& AddChild(std::unique_ptr<SceneObject> child);
    // Removes the direct child named `name` and hands it over (none when there is none); its
    // id and whatever points at it stay as they were.
    std::unique_ptr<SceneObject> TakeChild(const std::string& name);
    // The fields of the first component of `type` (made an object when it had none), or none.
    engine::JsonValue* ComponentFields(const std::string& type);
    // The first direct child with this name, or none.
    SceneObject* FindChild(const std::string& name) const;

    engine::JsonValue ToJson() const;

    // Numbers as written: rounded to the millimetre (or 1/1000 degree), never "-0".
    static engine::JsonValue Number(float value);
    static engine::JsonValue Vector(const engine::Vector3& v);
    static engine::JsonValue Vector(const engine::Vector2& v);

private:
    std::string _name;
    std::int64_t _id = 0;
    std::string _tag;
    std::string _layer;
    bool _active = true;
    engine::Vector3 _position{0, 0, 0};
    engine::Vector3 _rotation{0, 0, 0};
    engine::Vector3 _scale{1, 1, 1};
    engine::JsonValue _components = engine::JsonValue::MakeArray();
    std::vector<std::unique_ptr<SceneObject>> _children;
    engine::JsonValue _verbatim;  // null unless copied through
    bool _positionSet = false;
};

}  // namespace yardbuilder
