/*
 * Builds game objects from JSON descriptions and writes them back. SceneBuilder works in stages
 * that must run in order: Begin flattens the tree into a list, CreateSome makes the objects with
 * their poses and components, and FillSome reads the component fields. Fields come last because a
 * reference may point to an object further down the file. CreateSome and FillSome take a limit, so
 * a caller can spread a load over several calls. SceneWriter numbers the objects first and then
 * writes them, with references as those numbers. Problems in the input are thrown as
 * SceneLoadError with the place in the document.
 */
#include "engine/app/SceneFile.h"

#include "engine/app/ObjectTemplate.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/json/JsonFields.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_set>

namespace engine {

namespace {
// Marks a root in the parent index; as the largest std::size_t it can't be the index of a real
// entry.
constexpr std::size_t NoParent = static_cast<std::size_t>(-1);

// Used only to warn about misspelt keys. A new key read in CreateSome has to be added here too, or
// each use of it logs a warning.
const std::unordered_set<std::string_view>& ObjectKeys() {
    static const std::unordered_set<std::string_view> keys{"name",  "id",       "tag",        "layer",   "active",
                                                           "position", "rotation", "scale", "components", "children"};
    return keys;
}
}  // namespace

JsonValue ReadJsonAsset(const std::string& filePath) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) throw SceneLoadError(filePath + ": file not found");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return Json::Parse(text.str());
    } catch (const JsonError& e) {
        throw SceneLoadError(filePath + ": " + e.what());
    }
}

// ---- building -----------------------------------------------------------------------------

SceneBuilder::SceneBuilder(World& world, SceneId target, std::string label)
    : _world(world), _target(target), _label(std::move(label)) {}

// Does not return. The checks in this class rely on that: the code after a Fail uses the pointer
// or value just tested without an else.
void SceneBuilder::Fail(const std::string& what) const { throw SceneLoadError(_label + ": " + what); }

void SceneBuilder::Begin(const JsonValue& objects) {
    if (!objects.IsArray()) Fail("\"objects\" must be an array");
    for (std::size_t i = 0; i < objects.AsArray().size(); ++i) {
        Flatten(objects.AsArray()[i], NoParent, "objects[" + std::to_string(i) + "]");
    }
}

// Adds an object and then its children, depth first, so a parent's index is always lower than its
// children's and CreateSome finds the parent already made. The path, such as
// "objects[0].children[2]", is used in messages.
void SceneBuilder::Flatten(const JsonValue& object, std::size_t parent, const std::string& path) {
    if (!object.IsObject()) Fail(path + ": an object description must be a JSON object");
    const std::size_t index = _pending.size();
    // Only a pointer to the description is stored, so the JSON passed to Begin has to stay alive
    // and unchanged until FillSome is done.
    _pending.push_back({&object, parent});
    _paths.push_back(path);
    for (const auto& [key, value] : object.AsObject()) {
        if (!ObjectKeys().contains(key)) Log::Warning(_label + ": " + path + ": unknown key \"" + key + "\"");
    }
    if (const JsonValue* children = object.Find("children")) {
        if (!children->IsArray()) Fail(path + ".children: must be an array");
        for (std::size_t i = 0; i < children->AsArray().size(); ++i) {
            Flatten(children->AsArray()[i], index, path + ".children[" + std::to_string(i) + "]");
        }
    }
}

// Makes up to maxObjects more objects, going on from where the last call stopped, and returns true
// once all are made. _pending, _paths and _made share one index, so exactly one entry has to be
// added to _made for each object.
bool SceneBuilder::CreateSome(std::size_t maxObjects) {
    for (std::size_t n = 0; n < maxObjects && _created < _pending.size(); ++n, ++_created) {
        const PendingObject& p = _pending[_created];
        const JsonValue& d = *p.description;
        const std::string& path = _paths[_created];
        const auto text = [&](const char* key, std::string fallback) {
            const JsonValue* v = d.Find(key);
            if (!v) return fallback;
            if (!v->IsString()) Fail(path + "." + key + ": expected a string");
            return v->AsString();
        };
        // Only a root is given the target scene; a child is created under its parent's transform.
        GameObject* g = p.parent == NoParent
                            ? _world.CreateGameObjectInScene(text("name", "GameObject"), _target)
                            : _world.CreateGameObject(text("name", "GameObject"), &_made[p.parent]->GetTransform());
        _made.push_back(g);
        // Recorded before the checks below can throw, so Abandon also finds a root that is only
        // half set up.
        if (p.parent == NoParent) _roots.push_back(g);
        g->SetTag(text("tag", "Untagged"));
        if (const JsonValue* id = d.Find("id")) {
            if (!id->IsInteger()) Fail(path + ".id: expected an integer");
            // Ids are shared by the whole build, children included, so two objects under different
            // roots can't use the same one either.
            if (!_ids.emplace(id->AsInteger(), g).second) Fail(path + ".id: " + std::to_string(id->AsInteger()) + " is used twice");
        }
        if (const JsonValue* layer = d.Find("layer")) {
            if (layer->IsInteger()) {
                if (layer->AsInteger() < 0 || layer->AsInteger() >= Layers::Count) Fail(path + ".layer: out of range 0..31");
                g->SetLayer(static_cast<int>(layer->AsInteger()));
            } else if (layer->IsString()) {
                const int number = Layers::NameToLayer(layer->AsString());
                if (number < 0) Fail(path + ".layer: unknown layer \"" + layer->AsString() + "\"");
                g->SetLayer(number);
            } else {
                Fail(path + ".layer: expected a layer name or number");
            }
        }
        // The pose is read through the same field reader as component fields.
        struct Pose {
            Vector3 position{0, 0, 0};
            Vector3 scale{1, 1, 1};
            void VisitFields(FieldVisitor& v) {
                Visit(v, "position", position);
                Visit(v, "scale", scale);
            }
        } pose;
        // Only position and scale are read here; if they are absent, the defaults 0 and 1 stay.
        // Rotation is handled below because it has two forms.
        try {
            JsonFieldReader reader(d, {}, path);
            pose.VisitFields(reader);
        } catch (const FieldError& e) {
            Fail(e.what());
        }
        Transform& t = g->GetTransform();
        t.SetLocalPosition(pose.position);
        t.SetLocalScale(pose.scale);
        if (const JsonValue* r = d.Find("rotation")) {
            if (!r->IsArray() || (r->Size() != 3 && r->Size() != 4)) Fail(path + ".rotation: expected [x, y, z] degrees or [x, y, z, w]");
            float f[4] = {0, 0, 0, 1};
            for (std::size_t i = 0; i < r->Size(); ++i) {
                if (!r->AsArray()[i].IsNumber()) Fail(path + ".rotation: expected numbers");
                f[i] = r->AsArray()[i].AsFloat();
                // Read as infinity, it would turn the object's whole pose into NaN.
                if (!std::isfinite(f[i])) Fail(path + ".rotation: number is beyond the 32-bit float range");
            }
            if (r->Size() == 4 && !(f[0] * f[0] + f[1] * f[1] + f[2] * f[2] + f[3] * f[3] > 0)) {
                Fail(path + ".rotation: a quaternion of length 0 is no rotation");
            }
            // Three numbers are Euler angles in degrees. Four are x, y, z, w in the file, while
            // the Quaternion constructor takes w first, hence f[3] in front.
            t.SetLocalRotation(r->Size() == 3 ? math::Euler(f[0], f[1], f[2]) : Quaternion(f[3], f[0], f[1], f[2]));
        }
        if (const JsonValue* active = d.Find("active")) {
            if (!active->IsBool()) Fail(path + ".active: expected true or false");
            g->SetActive(active->AsBool());
        }
        if (const JsonValue* components = d.Find("components")) {
            if (!components->IsArray()) Fail(path + ".components: must be an array");
            for (std::size_t i = 0; i < components->AsArray().size(); ++i) {
                const JsonValue& c = components->AsArray()[i];
                const std::string cpath = path + ".components[" + std::to_string(i) + "]";
                const JsonValue* type = c.Find("type");
                if (!type || !type->IsString()) Fail(cpath + ": missing \"type\"");
                if (type->AsString() == "Transform") Fail(cpath + ": every object has a transform already");
                Component* component = g->AddComponent(type->AsString());
                if (!component) Fail(cpath + ": unknown component type \"" + type->AsString() + "\"");
                if (const JsonValue* enabled = c.Find("enabled")) {
                    if (!enabled->IsBool()) Fail(cpath + ".enabled: expected true or false");
                    component->SetEnabled(enabled->AsBool());
                }
                const JsonValue* fields = c.Find("fields");
                if (fields && !fields->IsObject()) Fail(cpath + ".fields: must be an object");
                // The fields are only queued, as they may refer to objects not made yet. The
                // pointer is null when the component has none.
                _components.push_back({component, fields, cpath + ".fields"});
            }
        }
    }
    return _created == _pending.size();
}

// Finds what a reference points to: first the object, by id within this build or as the root of a
// template, then the object itself, its transform or one of its components, as the field's type
// asks. If both keys are given, "ref" wins. The errors carry no file name; FillSome adds the label
// when it catches them.
const Object* SceneBuilder::Resolve(const JsonValue& value, const RefTypeInfo& type) const {
    if (!value.IsObject()) throw FieldError("a reference is {\"ref\": id} or {\"template\": path}");
    GameObject* target = nullptr;
    if (const JsonValue* ref = value.Find("ref")) {
        if (!ref->IsInteger()) throw FieldError("\"ref\" must be an object id");
        // Finds later objects as well, provided that CreateSome has returned true before the
        // fields are filled.
        auto it = _ids.find(ref->AsInteger());
        if (it == _ids.end()) throw FieldError("no object with id " + std::to_string(ref->AsInteger()));
        target = it->second;
    } else if (const JsonValue* path = value.Find("template")) {
        if (!path->IsString()) throw FieldError("\"template\" must be an asset path");
        auto tmpl = Assets::Load<ObjectTemplate>(path->AsString());
        if (!tmpl->Root()) {
            // Loaded by an earlier world that is gone: read it again into this one.
            Assets::Evict(path->AsString());
            tmpl = Assets::Load<ObjectTemplate>(path->AsString());
        }
        target = tmpl->Root();
        if (!target) throw FieldError("template " + path->AsString() + " has no object");
    } else {
        throw FieldError("a reference is {\"ref\": id} or {\"template\": path}");
    }
    switch (type.kind) {
        case RefTypeInfo::Kind::GameObject: return target;
        case RefTypeInfo::Kind::Transform: return &target->GetTransform();
        case RefTypeInfo::Kind::Component: {
            std::int64_t wanted = 0;
            if (const JsonValue* index = value.Find("index")) {
                if (!index->IsInteger() || index->AsInteger() < 0) throw FieldError("\"index\" must be 0 or more");
                wanted = index->AsInteger();
            }
            for (const auto& c : target->Components()) {
                // The count goes down only for components the type accepts, because && skips the
                // right side otherwise. With components A, B, A and index 1, the first A lowers
                // wanted to 0, B is passed over and the second A is returned.
                if (type.accepts(c.get()) && wanted-- == 0) return c.get();
            }
            throw FieldError("object '" + target->GetName() + "' has no " + std::string(type.typeName));
        }
    }
    return nullptr;
}

// Reads the fields of up to maxComponents more components and returns true once all are filled. It
// must not start before CreateSome is finished, or references to objects still to come fail.
bool SceneBuilder::FillSome(std::size_t maxComponents) {
    static const JsonValue empty = JsonValue::MakeObject();
    JsonReadOptions options;
    options.resolveRef = [this](const JsonValue& v, const RefTypeInfo& t) { return Resolve(v, t); };
    options.unknownMember = [this](const std::string& member) {
        Log::Warning(_label + ": unknown field " + member);
    };
    for (std::size_t n = 0; n < maxComponents && _filled < _components.size(); ++n, ++_filled) {
        PendingComponent& p = _components[_filled];
        try {
            // A component without fields is still visited, with an empty object, so it is treated
            // like the others.
            JsonFieldReader reader(p.fields ? *p.fields : empty, options, p.path);
            p.component->VisitFields(reader);
            reader.Finish();
        } catch (const FieldError& e) {
            // Both kinds of error become SceneLoadError, the type that the template loader catches
            // to clean up with Abandon.
            Fail(e.what());
        } catch (const AssetError& e) {
            Fail(e.what());
        }
    }
    return _filled == _components.size();
}

// Finishes all the objects before the first field is read. The 1024 is only a batch size here,
// since each loop runs to the end.
void SceneBuilder::BuildAll() {
    while (!CreateSome(1024)) {
    }
    while (!FillSome(1024)) {
    }
}

// The total grows while CreateSome queues components, so the value can go down: 1 of 2 objects
// made with no components gives 0.5, and both made with 6 components queued gives 2 / 8 = 0.25. An
// empty build counts as done.
float SceneBuilder::Progress() const {
    const std::size_t total = _pending.size() + _components.size();
    if (total == 0) return _pending.empty() ? 1.0f : 0.0f;
    return static_cast<float>(_created + _filled) / static_cast<float>(total);
}

// Destroys what was built so far, starting from the roots, and drops the pointers to it. The ids
// and the counters are not reset, so the builder can't be used for another build.
void SceneBuilder::Abandon() {
    for (GameObject* root : _roots) _world.DestroyImmediate(*root);
    _roots.clear();
    _made.clear();
    _components.clear();
}

// ---- writing ------------------------------------------------------------------------------

namespace {

// The number given to each object being written. It has to be complete before the first reference
// is encoded.
struct WriteContext {
    std::unordered_map<const GameObject*, std::int64_t> ids;
};

// References in the file name objects, so a component is traced back to the object it sits on. A
// null target gives null, as both casts then fail.
GameObject* OwnerOf(const Object* target) {
    if (auto* g = dynamic_cast<const GameObject*>(target)) return const_cast<GameObject*>(g);
    if (auto* c = dynamic_cast<const Component*>(target)) return &c->GetGameObject();
    return nullptr;
}

// The counterpart of Resolve: it has to write the forms that Resolve reads. Returns JSON null for
// no target and for an object that can't be named in the file.
JsonValue EncodeRef(const WriteContext& context, const Object* target, const RefTypeInfo& type) {
    GameObject* owner = OwnerOf(target);
    if (!owner) return nullptr;
    JsonValue ref = JsonValue::MakeObject();
    if (auto it = context.ids.find(owner); it != context.ids.end()) {
        ref.Add("ref", it->second);
    } else if (owner->IsTemplate() && !owner->Parent() && !ObjectTemplate::PathOf(*owner).empty()) {
        ref.Add("template", ObjectTemplate::PathOf(*owner));
    } else {
        Log::Warning("A reference to '" + owner->GetName() + "' points outside what is written; written as none");
        return nullptr;
    }
    if (type.kind == RefTypeInfo::Kind::Component) {
        // Counts the accepted components before the target, the same way Resolve counts down: for
        // A, B, A and the second A, the index is 1. An index of 0 is left out, as Resolve starts
        // from 0 without one.
        std::int64_t index = 0;
        for (const auto& c : owner->Components()) {
            if (c.get() == target) break;
            if (type.accepts(c.get())) ++index;
        }
        if (index > 0) ref.Add("index", index);
    }
    return ref;
}

void AssignIds(GameObject& g, WriteContext& context) {
    // The size is read before the insertion, so the ids run 1, 2, 3 and so on, parents before
    // children. Ids from a file the objects were loaded from are not kept.
    context.ids.emplace(&g, static_cast<std::int64_t>(context.ids.size() + 1));
    for (Transform* child : g.GetTransform().Children()) AssignIds(child->GetGameObject(), context);
}

// Leaves out values equal to the defaults that CreateSome falls back to, such as the tag
// "Untagged" or scale 1. If a default changes in one place it has to change in the other, or an
// omitted value reads back differently.
JsonValue WriteObject(GameObject& g, const WriteContext& context) {
    JsonValue o = JsonValue::MakeObject();
    o.Add("name", g.GetName());
    o.Add("id", context.ids.at(&g));
    if (g.GetTag() != "Untagged") o.Add("tag", g.GetTag());
    if (g.GetLayer() != 0) {
        const std::string& layerName = Layers::Name(g.GetLayer());
        // A layer without a name is written as its number; CreateSome accepts either form.
        o.Add("layer", layerName.empty() ? JsonValue(g.GetLayer()) : JsonValue(layerName));
    }
    if (!g.IsActiveSelf()) o.Add("active", false);
    const Transform& t = g.GetTransform();
    const Vector3 p = t.LocalPosition();
    const Vector3 e = t.LocalEulerAngles();
    const Vector3 s = t.LocalScale();
    if (p != Vector3{0, 0, 0}) o.Add("position", JsonValue::Array{p.x, p.y, p.z});
    // The quaternion decides whether there is a rotation to write, but the value goes out as three
    // Euler angles, which CreateSome tells from a quaternion by the array's length.
    if (t.LocalRotation() != Quaternion{1, 0, 0, 0}) o.Add("rotation", JsonValue::Array{e.x, e.y, e.z});
    if (s != Vector3{1, 1, 1}) o.Add("scale", JsonValue::Array{s.x, s.y, s.z});

    JsonWriteOptions options;
    options.enums = EnumStyle::Name;
    options.encodeRef = [&](const Object* target, const RefTypeInfo& type) { return EncodeRef(context, target, type); };
    JsonValue components = JsonValue::MakeArray();
    for (const auto& c : g.Components()) {
        // The pose is already written above, and CreateSome refuses a component of type
        // "Transform".
        if (c.get() == &g.GetTransform()) continue;
        JsonValue entry = JsonValue::MakeObject();
        entry.Add("type", std::string(c->TypeName()));
        if (!c->IsEnabled()) entry.Add("enabled", false);
        JsonFieldWriter writer(options);
        c->VisitFields(writer);
        if (writer.Result().Size() > 0) entry.Add("fields", std::move(writer.Result()));
        components.Push(std::move(entry));
    }
    if (components.Size() > 0) o.Add("components", std::move(components));
    if (t.ChildCount() > 0) {
        JsonValue children = JsonValue::MakeArray();
        // The recursion visits the same tree as AssignIds, so the lookup of each child's id
        // succeeds.
        for (Transform* child : t.Children()) children.Push(WriteObject(child->GetGameObject(), context));
        o.Add("children", std::move(children));
    }
    return o;
}

}  // namespace

JsonValue SceneWriter::Write(const std::vector<GameObject*>& roots) {
    WriteContext context;
    // All roots are numbered before any is written, so the first root can refer to an object under
    // the last.
    for (GameObject* root : roots) AssignIds(*root, context);
    JsonValue objects = JsonValue::MakeArray();
    for (GameObject* root : roots) objects.Push(WriteObject(*root, context));
    JsonValue document = JsonValue::MakeObject();
    document.Add("objects", std::move(objects));
    return document;
}

// Writes the form that ObjectTemplate's loader reads: the matching "type" and one object under
// "object". Only this tree gets ids, so a reference out of it becomes a template path or null.
JsonValue SceneWriter::WriteTemplate(GameObject& root) {
    WriteContext context;
    AssignIds(root, context);
    JsonValue document = JsonValue::MakeObject();
    document.Add("type", "ObjectTemplate");
    document.Add("object", WriteObject(root, context));
    return document;
}

}  // namespace engine
