#include "game/ui/NumberFormat.h"

#include "engine/core/StringFormat.h"

#include <cctype>

// The HUD only ever needs a handful of picture formats, so this reads the picture once per
// call instead of keeping a parsed form: a label is formatted a few times a second at most.
// Scientific notation, percent scaling and sections (";") are not offered; such characters are
// written as they stand.

namespace game {

namespace {

bool IsPlaceholder(char c) { return c == '0' || c == '#'; }

struct Picture {
    std::string_view prefix;
    std::string_view suffix;
    int minWholeDigits = 0;   // zeros before the point
    int minDecimals = 0;      // zeros after the point
    int maxDecimals = 0;      // zeros and hashes after the point
    bool grouped = false;
};

// "F2" / "N0" and the like; false for anything else.
bool ReadStandard(std::string_view format, Picture& picture) {
    if (format.size() < 2 || format.size() > 3) return false;
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(format[0])));
    if (kind != 'F' && kind != 'N') return false;
    int digits = 0;
    for (std::size_t i = 1; i < format.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(format[i]))) return false;
        digits = digits * 10 + (format[i] - '0');
    }
    picture.minWholeDigits = 1;
    picture.minDecimals = picture.maxDecimals = digits;
    picture.grouped = kind == 'N';
    return true;
}

Picture ReadPicture(std::string_view format) {
    Picture picture;
    if (ReadStandard(format, picture)) return picture;
    std::size_t first = format.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (IsPlaceholder(format[i])) {
            if (first == format.size()) first = i;
            last = i;
        }
    }
    if (first == format.size()) {
        // No digit places at all: the number goes after the text, whole.
        picture.prefix = format;
        picture.minWholeDigits = 1;
        return picture;
    }
    picture.prefix = format.substr(0, first);
    picture.suffix = format.substr(last + 1);
    const std::string_view body = format.substr(first, last + 1 - first);
    const std::size_t point = body.find('.');
    const std::string_view whole = body.substr(0, point);
    for (char c : whole) {
        if (c == '0') ++picture.minWholeDigits;
        if (c == ',') picture.grouped = true;
    }
    if (point != std::string_view::npos) {
        for (char c : body.substr(point + 1)) {
            if (c == '0') {
                ++picture.minDecimals;
                ++picture.maxDecimals;
            } else if (c == '#') {
                ++picture.maxDecimals;
            }
        }
    }
    return picture;
}

}  // namespace

std::string NumberFormat::Format(double value, std::string_view format) {
    std::string out;
    AppendTo(out, value, format);
    return out;
}

void NumberFormat::AppendTo(std::string& out, double value, std::string_view format) {
    if (format.empty()) {
        out += engine::UpToDecimals(value, 7);
        return;
    }
    const Picture picture = ReadPicture(format);
    // FixedDecimals never writes "-0.00", and trimming zeros below keeps the value, so a minus
    // sign here always belongs to a number that shows as non-zero.
    std::string digits = engine::FixedDecimals(value, picture.maxDecimals);
    bool negative = false;
    if (!digits.empty() && digits[0] == '-') {
        negative = true;
        digits.erase(0, 1);
    }
    // Optional decimals ("#") go when they are zeros, then the point when nothing follows it.
    std::size_t point = digits.find('.');
    if (point != std::string::npos) {
        std::size_t keep = digits.size();
        while (keep > point + 1 + static_cast<std::size_t>(picture.minDecimals) && digits[keep - 1] == '0') --keep;
        if (keep == point + 1) keep = point;
        digits.resize(keep);
    }
    point = digits.find('.');
    std::string_view whole(digits.data(), point == std::string::npos ? digits.size() : point);
    const std::string_view fraction = point == std::string::npos ? std::string_view{} : std::string_view(digits).substr(point);
    // A zero whole part shows only when the picture asks for a digit there ("#.##" → ".5").
    if (whole == "0" && picture.minWholeDigits == 0) whole = {};

    out += picture.prefix;
    if (negative) out += '-';
    const int padding = picture.minWholeDigits - static_cast<int>(whole.size());
    const int wholeCount = static_cast<int>(whole.size()) + (padding > 0 ? padding : 0);
    for (int i = 0; i < wholeCount; ++i) {
        out += i < padding ? '0' : whole[static_cast<std::size_t>(i - (padding > 0 ? padding : 0))];
        const int remaining = wholeCount - 1 - i;
        if (picture.grouped && remaining > 0 && remaining % 3 == 0) out += ',';
    }
    out += fraction;
    out += picture.suffix;
}

}  // namespace game
