/*
 * Turns UTF-8 bytes into code points in one pass: the lead byte sets the length, each continuation
 * byte adds six bits, and the result is checked before it is kept. Each turn of the loop consumes
 * at least one byte, so broken input can't stall it.
 */
#include "engine/ui/Utf8.h"

namespace engine {

void Utf8::Decode(std::string_view text, std::vector<char32_t>& out) {
    out.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t code = 0;
        char32_t smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
            // Lowest code allowed at this length: C0 80 decodes to 0, below 0x80, and is rejected
            // as overlong.
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
            smallest = 0x10000;
        } else {
            out.push_back(Replacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= size || (bytes[j] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // For E2 82 AC the code grows from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (bytes[j] & 0x3F);
        }
        if (!ok || code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(Replacement);
            // Resume at the first byte that did not belong to the broken sequence.
            i = ok ? j : (j > i + 1 ? j : i + 1);
            continue;
        }
        out.push_back(code);
        i = j;
    }
}

}  // namespace engine
