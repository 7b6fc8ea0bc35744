/*
 * Registers a loader for each configuration asset type, which reads a JSON file into a fresh
 * object through that object's own VisitFields. The loader checks the declared type before it
 * creates anything. Errors in the file are thrown as AssetError with the file's path in front,
 * while unknown fields and empty entries are only logged as warnings.
 */
#include "engine/app/ConfigAssets.h"

#include "engine/core/Log.h"
#include "engine/json/JsonFields.h"

#include <fstream>
#include <sstream>

namespace engine {

namespace {
std::string ReadFile(const std::string& filePath) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) throw AssetError("cannot open " + filePath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

void RegisterConfigAssetType(std::string_view typeName, ConfigAssetFactory factory) {
    const std::string type(typeName);
    // type and factory are captured by value, because the loader runs long after this call has
    // returned and typeName may be gone.
    Assets::RegisterLoader(type, [type, factory](const std::string& path) -> std::shared_ptr<Asset> {
        const std::string filePath = Assets::FilePath(path, ".json");
        const std::string text = ReadFile(filePath);
        JsonValue root;
        try {
            root = Json::Parse(text);
        } catch (const JsonError& e) {
            throw AssetError(filePath + ": " + e.what());
        }
        const JsonValue* declared = root.Find("type");
        if (!declared || !declared->IsString()) throw AssetError(filePath + ": missing \"type\"");
        if (declared->AsString() != type) {
            throw AssetError(filePath + ": is a " + declared->AsString() + ", not a " + type);
        }
        std::shared_ptr<Asset> asset = factory();
        asset->SetPath(path);
        // A file without "fields" is read as an empty object, so it takes the same path through
        // the reader.
        static const JsonValue empty = JsonValue::MakeObject();
        const JsonValue* fields = root.Find("fields");
        if (fields && !fields->IsObject()) throw AssetError(filePath + ": \"fields\" is not an object");
        JsonReadOptions options;
        options.unknownMember = [&](const std::string& member) {
            Log::Warning(filePath + ": unknown field " + member);
        };
        options.emptyEntry = [&](const std::string& entry) { Log::Warning(filePath + ": " + entry + " is empty; skipped"); };
        try {
            JsonFieldReader reader(fields ? *fields : empty, options, "fields");
            asset->VisitFields(reader);
            reader.Finish();
        } catch (const FieldError& e) {
            throw AssetError(filePath + ": " + e.what());
        } catch (const AssetError& e) {
            // An AssetError raised while the fields are read gets this file's path in front, so
            // the message shows which file led to it.
            throw AssetError(filePath + ": " + e.what());
        }
        return asset;
    });
}

}  // namespace engine
