#include "game/leafworld/LeafWorldRecordText.h"

// A save of the shipped yard writes about 38,000 poses (some 4 MB of text) and a start-up
// reads them back, within one frame's time. A document tree would build one node per number
// and a string per key; here each pose is formatted into a stack buffer with std::to_chars and
// appended once, and the reader walks the text once with std::from_chars, building only the
// record's two lists. Floats use the same shortest round-trip form as the engine's JSON
// writer, so either side reads what the other wrote and saving an unchanged area twice gives
// the same text.

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace game {

namespace {

// ---- writing -------------------------------------------------------------------------------

// Writes a float as the engine's JSON writer does: shortest round-trip digits, ".0" added
// when they would read as an integer, null for a value JSON cannot hold.
char* PutFloat(char* at, char* end, float value) {
    if (!std::isfinite(value)) {
        std::memcpy(at, "null", 4);
        return at + 4;
    }
    char* const start = at;
    at = std::to_chars(at, end, value).ptr;
    bool hasPoint = false;
    for (const char* c = start; c < at; ++c) hasPoint = hasPoint || *c == '.' || *c == 'e';
    if (!hasPoint) {
        *at++ = '.';
        *at++ = '0';
    }
    return at;
}

char* PutText(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* PutInt(char* at, char* end, std::int64_t value) { return std::to_chars(at, end, value).ptr; }

void AppendPose(std::string& out, std::int32_t id, const engine::Vector3& p, const engine::Quaternion& q) {
    char buffer[LeafWorldRecordText::MaxPoseBytes];
    char* const end = buffer + sizeof buffer;
    char* at = PutText(buffer, "{\"leafId\":");
    at = PutInt(at, end, id);
    at = PutText(at, ",\"position\":{\"x\":");
    at = PutFloat(at, end, p.x);
    at = PutText(at, ",\"y\":");
    at = PutFloat(at, end, p.y);
    at = PutText(at, ",\"z\":");
    at = PutFloat(at, end, p.z);
    at = PutText(at, "},\"rotation\":{\"x\":");
    at = PutFloat(at, end, q.x);
    at = PutText(at, ",\"y\":");
    at = PutFloat(at, end, q.y);
    at = PutText(at, ",\"z\":");
    at = PutFloat(at, end, q.z);
    at = PutText(at, ",\"w\":");
    at = PutFloat(at, end, q.w);
    at = PutText(at, "}}");
    out.append(buffer, static_cast<std::size_t>(at - buffer));
}

// A pose the reader would refuse is left out of the text (the leaf then loads at its authored
// pose) rather than written as null.
bool IsFinitePose(const engine::Vector3& p, const engine::Quaternion& q) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) && std::isfinite(q.y) &&
           std::isfinite(q.z) && std::isfinite(q.w);
}

void AppendInt(std::string& out, std::int64_t value) {
    char buffer[24];
    out.append(buffer, static_cast<std::size_t>(PutInt(buffer, buffer + sizeof buffer, value) - buffer));
}

void AppendHead(std::string& out, std::int32_t version, LeafArea area, std::int32_t leafCount) {
    out += "{\"version\":";
    AppendInt(out, version);
    out += ",\"leafArea\":";
    AppendInt(out, static_cast<std::int32_t>(area));
    out += ",\"leafCount\":";
    AppendInt(out, leafCount);
    out += ",\"collectedLeafIds\":[";
}

// ---- reading -------------------------------------------------------------------------------

// Unknown members nest no deeper than this before the text is refused.
constexpr int MaxSkipDepth = 256;

class Parser {
public:
    explicit Parser(std::string_view text) : _begin(text.data()), _at(text.data()), _end(text.data() + text.size()) {}

    void SkipSpace() {
        while (_at < _end && (*_at == ' ' || *_at == '\n' || *_at == '\r' || *_at == '\t')) ++_at;
    }
    bool AtEnd() {
        SkipSpace();
        return _at == _end;
    }
    // Consumes `c` after white space when it is next.
    bool Take(char c) {
        SkipSpace();
        if (_at < _end && *_at == c) {
            ++_at;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Take(c)) Fail(std::string("expected '") + c + "'");
    }
    bool TakeNull() {
        SkipSpace();
        if (_end - _at >= 4 && std::memcmp(_at, "null", 4) == 0) {
            _at += 4;
            return true;
        }
        return false;
    }
    // A string without its quotes; keys of the record never need unescaping, so escapes are
    // only stepped over (and such a key simply matches no member).
    std::string_view String() {
        SkipSpace();
        if (_at >= _end || *_at != '"') Fail("expected a string");
        const char* start = ++_at;
        while (_at < _end && *_at != '"') {
            if (*_at == '\\') ++_at;
            ++_at;
        }
        if (_at >= _end) Fail("unterminated string");
        return std::string_view(start, static_cast<std::size_t>(_at++ - start));
    }
    float Float() {
        SkipSpace();
        RefuseNonJsonNumber();
        float value = 0;
        const auto result = std::from_chars(_at, _end, value);
        if (result.ec == std::errc::result_out_of_range) {
            // Below a float's smallest step: read the double and let the conversion round it
            // to zero, as a parser producing floats from doubles would. Beyond its range the
            // value would read as infinity, which no writer can write back: the record is
            // refused instead.
            double wide = 0;
            const auto again = std::from_chars(_at, _end, wide);
            if (again.ec != std::errc() || !std::isfinite(static_cast<float>(wide))) {
                Fail("number beyond the 32-bit float range");
            }
            _at = again.ptr;
            return static_cast<float>(wide);
        }
        if (result.ec != std::errc()) Fail("expected a number");
        _at = result.ptr;
        return value;
    }
    std::int32_t Int() {
        constexpr std::int64_t Min = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t Max = std::numeric_limits<std::int32_t>::max();
        SkipSpace();
        RefuseNonJsonNumber();
        std::int64_t value = 0;
        const auto result = std::from_chars(_at, _end, value);
        if (result.ec == std::errc() && (result.ptr == _end || (*result.ptr != '.' && *result.ptr != 'e' &&
                                                                  *result.ptr != 'E'))) {
            if (value < Min || value > Max) Fail("integer out of range");
            _at = result.ptr;
            return static_cast<std::int32_t>(value);
        }
        // 5.0 is a whole number too; 5.5 is not an id.
        double wide = 0;
        const auto again = std::from_chars(_at, _end, wide);
        if (again.ec != std::errc() || wide != std::floor(wide) || wide < Min || wide > Max) {
            Fail("expected an integer");
        }
        _at = again.ptr;
        return static_cast<std::int32_t>(wide);
    }
    // Steps over any one value, nested at most MaxSkipDepth deep: unknown members are walked
    // recursively, and a stored text of a hundred thousand brackets must not run the stack out.
    void SkipValue(int depth = 0) {
        SkipSpace();
        if (_at >= _end) Fail("expected a value");
        const char c = *_at;
        if (c == '"') {
            String();
        } else if (c == '{' || c == '[') {
            if (depth >= MaxSkipDepth) Fail("nesting deeper than " + std::to_string(MaxSkipDepth) + " levels");
            const char close = c == '{' ? '}' : ']';
            ++_at;
            if (Take(close)) return;
            do {
                if (c == '{') {
                    String();
                    Expect(':');
                }
                SkipValue(depth + 1);
            } while (Take(','));
            Expect(close);
        } else if (TakeWord("true") || TakeWord("false") || TakeNull()) {
        } else {
            RefuseNonJsonNumber();
            double ignored = 0;
            const auto result = std::from_chars(_at, _end, ignored);
            if (result.ec != std::errc()) Fail("unexpected character");
            _at = result.ptr;
        }
    }
    bool PeekString() {
        SkipSpace();
        return _at < _end && *_at == '"';
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw LeafWorldRecordError(what + " at offset " + std::to_string(_at - _begin));
    }

private:
    // from_chars also reads "inf", "nan" and "infinity", which are no JSON numbers.
    void RefuseNonJsonNumber() const {
        if (_at < _end && (*_at == '-' ? _at + 1 < _end && !IsDigit(_at[1]) : !IsDigit(*_at))) Fail("expected a number");
    }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    bool TakeWord(std::string_view word) {
        if (static_cast<std::size_t>(_end - _at) >= word.size() && std::memcmp(_at, word.data(), word.size()) == 0) {
            _at += word.size();
            return true;
        }
        return false;
    }

    const char* _begin;
    const char* _at;
    const char* _end;
};

// Walks the members of an object, calling member(key) positioned at each value; the handler
// consumes the value. Returns false for null.
template <class F>
bool ReadObject(Parser& p, F&& member) {
    if (p.TakeNull()) return false;
    p.Expect('{');
    if (p.Take('}')) return true;
    do {
        const std::string_view key = p.String();
        p.Expect(':');
        member(key);
    } while (p.Take(','));
    p.Expect('}');
    return true;
}

// Walks the elements of an array; null reads as empty.
template <class F>
void ReadArray(Parser& p, F&& element) {
    if (p.TakeNull()) return;
    p.Expect('[');
    if (p.Take(']')) return;
    do {
        element();
    } while (p.Take(','));
    p.Expect(']');
}

// Writers that spell enumerations by name write the area so.
LeafArea ParseAreaName(Parser& p) {
    const std::string_view name = p.String();
    const auto area = engine::ParseEnum<LeafArea>(name);
    if (!area) p.Fail("unknown area '" + std::string(name) + "'");
    return *area;
}

// A number that names no area would apply to nothing, and the next save would overwrite the
// record without a word.
LeafArea ParseAreaNumber(Parser& p) {
    const std::int32_t value = p.Int();
    if (!DescribeEnum(LeafArea{}).NameOf(value)) p.Fail("unknown area " + std::to_string(value));
    return static_cast<LeafArea>(value);
}

void ReadVector(Parser& p, PlayerInfoVector3& v) {
    ReadObject(p, [&](std::string_view key) {
        if (key == "x") v.x = p.Float();
        else if (key == "y") v.y = p.Float();
        else if (key == "z") v.z = p.Float();
        else p.SkipValue();
    });
}

void ReadRotation(Parser& p, PlayerInfoQuaternion& q) {
    ReadObject(p, [&](std::string_view key) {
        if (key == "x") q.x = p.Float();
        else if (key == "y") q.y = p.Float();
        else if (key == "z") q.z = p.Float();
        else if (key == "w") q.w = p.Float();
        else p.SkipValue();
    });
}

}  // namespace

void LeafWorldRecordText::AppendRecordHead(std::string& out, LeafArea area, std::int32_t leafCount) {
    AppendHead(out, 1, area, leafCount);
}

void LeafWorldRecordText::AppendCollectedIds(std::string& out, std::span<const LeafEntity> leaves,
                                             std::span<const std::int32_t> indices) {
    bool first = true;
    for (const std::int32_t index : indices) {
        const LeafEntity& leaf = leaves[static_cast<std::size_t>(index)];
        if (!leaf.isCollected && !leaf.isCollecting) continue;  // a leaf in flight is saved where it goes
        if (!first) out += ',';
        first = false;
        AppendInt(out, leaf.runtimeIndex >= 0 ? leaf.runtimeIndex : index);
    }
}

std::size_t LeafWorldRecordText::AppendPoses(std::string& out, std::span<const LeafEntity> leaves,
                                             std::span<const std::int32_t> indices) {
    bool first = true;
    std::size_t leftOut = 0;
    for (const std::int32_t index : indices) {
        const LeafEntity& leaf = leaves[static_cast<std::size_t>(index)];
        if (!IsFinitePose(leaf.position, leaf.rotation)) {
            ++leftOut;
            continue;
        }
        if (!first) out += ',';
        first = false;
        AppendPose(out, leaf.runtimeIndex >= 0 ? leaf.runtimeIndex : index, leaf.position, leaf.rotation);
    }
    return leftOut;
}

std::size_t LeafWorldRecordText::AppendAreaRecord(std::string& out, LeafArea area, std::span<const LeafEntity> leaves,
                                                  std::span<const std::int32_t> indices) {
    out.reserve(out.size() + 128 + indices.size() * MaxPoseBytes / 2);
    AppendRecordHead(out, area, static_cast<std::int32_t>(indices.size()));
    AppendCollectedIds(out, leaves, indices);
    out += BetweenLists;
    const std::size_t leftOut = AppendPoses(out, leaves, indices);
    out += RecordEnd;
    return leftOut;
}

std::string LeafWorldRecordText::Write(const LeafAreaWorldSaveInfo& record) {
    std::string out;
    out.reserve(128 + record.leafPoses.size() * MaxPoseBytes / 2);
    AppendHead(out, record.version, record.leafArea, record.leafCount);
    for (std::size_t i = 0; i < record.collectedLeafIds.size(); ++i) {
        if (i > 0) out += ',';
        AppendInt(out, record.collectedLeafIds[i]);
    }
    out += BetweenLists;
    bool first = true;
    for (const LeafPoseSaveInfo& pose : record.leafPoses) {
        const engine::Quaternion rotation(pose.rotation.w, pose.rotation.x, pose.rotation.y, pose.rotation.z);
        if (!IsFinitePose(pose.position.ToVector3(), rotation)) continue;
        if (!first) out += ',';
        first = false;
        AppendPose(out, pose.leafId, pose.position.ToVector3(), rotation);
    }
    out += RecordEnd;
    return out;
}

std::optional<LeafAreaWorldSaveInfo> LeafWorldRecordText::Read(std::string_view text) {
    Parser p(text);
    if (p.AtEnd()) return std::nullopt;
    LeafAreaWorldSaveInfo record;
    const bool present = ReadObject(p, [&](std::string_view key) {
        if (key == "version") {
            record.version = p.Int();
        } else if (key == "leafArea") {
            record.leafArea = p.PeekString() ? ParseAreaName(p) : ParseAreaNumber(p);
        } else if (key == "leafCount") {
            record.leafCount = p.Int();
        } else if (key == "collectedLeafIds") {
            record.collectedLeafIds.clear();
            ReadArray(p, [&] { record.collectedLeafIds.push_back(p.Int()); });
        } else if (key == "leafPoses") {
            record.leafPoses.clear();
            ReadArray(p, [&] {
                LeafPoseSaveInfo pose;
                const bool hasPose = ReadObject(p, [&](std::string_view poseKey) {
                    if (poseKey == "leafId") pose.leafId = p.Int();
                    else if (poseKey == "position") ReadVector(p, pose.position);
                    else if (poseKey == "rotation") ReadRotation(p, pose.rotation);
                    else p.SkipValue();
                });
                if (hasPose) record.leafPoses.push_back(pose);
            });
        } else {
            p.SkipValue();
        }
    });
    if (!p.AtEnd()) p.Fail("unexpected text after the record");
    if (!present) return std::nullopt;
    return record;
}

}  // namespace game
