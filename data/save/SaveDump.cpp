/*
 * Lists a record as text by walking the layout table, fetching each field's address and formatting
 * it by its declared type. The table alone decides the names and order of the lines, so a field
 * that is not in it does not appear.
 */
#include "data/save/SaveDump.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "data/GameDataLayout.h"

std::string dumpRecord(const GameData& record) {
    const auto fields = gameDataLayout();
    std::string out;
    out.reserve(fields.size() * 32);
    // Large enough for the longest number: a 64-bit decimal takes up to 20 characters with its
    // sign, a 64-bit hex value 18, plus the terminator.
    char buf[32];
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out.append(fields[i].name);
        out.push_back('=');
        const void* p = fieldAddress(record, i);
        switch (fields[i].type) {
        case FieldType::Int32:
            std::snprintf(buf, sizeof buf, "%" PRId32, *static_cast<const std::int32_t*>(p));
            out.append(buf);
            break;
        case FieldType::Int64:
            std::snprintf(buf, sizeof buf, "%" PRId64, *static_cast<const std::int64_t*>(p));
            out.append(buf);
            break;
        case FieldType::Single: {
            std::uint32_t bits = 0;
            // Copies the bits instead of converting the value, so 1.0f is listed as 0x3f800000.
            std::memcpy(&bits, p, 4);
            std::snprintf(buf, sizeof buf, "0x%08" PRIx32, bits);
            out.append(buf);
            break;
        }
        case FieldType::Double: {
            std::uint64_t bits = 0;
            std::memcpy(&bits, p, 8);
            std::snprintf(buf, sizeof buf, "0x%016" PRIx64, bits);
            out.append(buf);
            break;
        }
        case FieldType::String: {
            out.append("s:");
            // Unsigned, because a negative char would be widened and print as ffffffc3 instead of
            // c3. An empty text is listed as just "s:".
            for (unsigned char c : *static_cast<const std::string*>(p)) {
                std::snprintf(buf, sizeof buf, "%02x", c);
                out.append(buf);
            }
            break;
        }
        }
        out.push_back('\n');
    }
    return out;
}
