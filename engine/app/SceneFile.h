#pragma once

// Scene and template files: JSON descriptions of object hierarchies.
//
//   {"objects": [
//      {"name": "Player", "id": 3, "tag": "Player", "layer": "Player", "active": true,
//       "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//       "components": [{"type": "PlayerManager", "enabled": true, "fields": {...}}],
//       "children": [ ...objects... ]}]}
//
// position, rotation (Euler degrees, or a quaternion [x, y, z, w]) and scale are local. In
// component fields a reference to an object of the same file is {"ref": <id>} (the object,
// its transform or its first component of the field's type; add "index": n for a later one
// of that type), and a reference into a template is {"template": "<path>"}. A template file
// holds one object: {"type": "ObjectTemplate", "object": {...}}.

#include "engine/core/World.h"
#include "engine/json/JsonValue.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// A scene or template file that cannot be used; the message names the file.
struct SceneLoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Builds the objects of a parsed scene or template document into an inert scene, in steps so
// a background load can spread it over frames. Nothing runs until the scene is activated.
class SceneBuilder {
public:
    // `label` names the file in messages.
    SceneBuilder(World& world, SceneId target, std::string label);

    // Takes the object list of a document. Throws SceneLoadError when it is malformed.
    void Begin(const JsonValue& objects);
    // Makes up to `maxObjects` more objects; true once every object exists.
    bool CreateSome(std::size_t maxObjects);
    // Fills component fields of up to `maxComponents` more components (references resolved);
    // true once all are filled. Throws SceneLoadError on a bad field.
    bool FillSome(std::size_t maxComponents);
    // Both steps to the end.
    void BuildAll();
    // Share of the work done, 0..1.
    float Progress() const;
    const std::vector<GameObject*>& Roots() const { return _roots; }
    // Removes everything built so far (a failed load).
    void Abandon();

private:
    struct PendingObject {
        const JsonValue* description;
        std::size_t parent;  // index in _pending, or npos for a root
    };
    struct PendingComponent {
        Component* component;
        const JsonValue* fields;
        std::string path;
    };
    [[noreturn]] void Fail(const std::string& what) const;
    void Flatten(const JsonValue& object, std::size_t parent, const std::string& path);
    const Object* Resolve(const JsonValue& value, const RefTypeInfo& type) const;

    World& _world;
    SceneId _target;
    std::string _label;
    std::vector<PendingObject> _pending;
    std::vector<std::string> _paths;
    std::vector<GameObject*> _made;
    std::vector<GameObject*> _roots;
    std::unordered_map<std::int64_t, GameObject*> _ids;
    std::vector<PendingComponent> _components;
    std::size_t _created = 0;
    std::size_t _filled = 0;
};

// Writes object hierarchies in the scene file form (the authoring tools use it).
class SceneWriter {
public:
    // The document for these roots: {"objects": [...]}.
    static JsonValue Write(const std::vector<GameObject*>& roots);
    // One object as a template document: {"type": "ObjectTemplate", "object": {...}}.
    static JsonValue WriteTemplate(GameObject& root);
};

// Reads a JSON file under assets/ and parses it. Throws SceneLoadError naming the file.
JsonValue ReadJsonAsset(const std::string& filePath);

}  // namespace engine
