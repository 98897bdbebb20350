#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameDataLayout.h"

// The binary object stream our saves use: a header, one library record, one class record with member
// names and types, the member values (texts as string records, member references or nulls) and the end
// record. NrbfLayout describes one class: its name, its members in saved order and where each member's
// value lives inside a record object (byte offsets). The bytes that describe the class are built once.
class NrbfLayout {
public:
    NrbfLayout(std::string_view className, std::string_view libraryName, std::span<const FieldDesc> fields,
               std::vector<std::size_t> offsets);

    std::span<const FieldDesc> fields() const { return m_fields; }
    std::size_t offset(std::size_t i) const { return m_offsets[i]; }
    // Header, library, class record and library reference: everything our writer puts before the values.
    std::span<const std::uint8_t> prefix() const { return m_prefix; }
    // Class name, member count, names, member type bytes and primitive types, as a reader must find them.
    std::span<const std::uint8_t> classBody() const { return m_classBody; }
    std::size_t fixedValueBytes() const { return m_fixedValueBytes; }
    std::size_t stringCount() const { return m_stringCount; }
    // Where the values go: consecutive numbers that are also consecutive in the record form one run;
    // a run of size 0 is a text member.
    struct Run {
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::span<const Run> runs() const { return m_runs; }

private:
    std::vector<FieldDesc> m_fields;
    std::vector<std::size_t> m_offsets;
    std::vector<std::uint8_t> m_classBody;
    std::vector<std::uint8_t> m_prefix;
    std::vector<Run> m_runs;
    std::size_t m_fixedValueBytes = 0;
    std::size_t m_stringCount = 0;
};

// Appends the stream for record (an object laid out as layout says) to out, replacing its contents.
// Equal texts are written once and referenced after, as the reference serialiser does for a shared text.
void nrbfEncode(const NrbfLayout& layout, const void* record, std::vector<std::uint8_t>& out);

// Why a stream was refused; empty when it was accepted.
struct NrbfError {
    std::size_t at = 0;
    std::string what;
};

// Strict reader: accepts exactly one stream of this layout and nothing else. Writes the values into
// record only as it reads them, so on failure record may hold a mix: decode into a scratch record.
// A null text decodes as the empty text. Returns false and fills error (when given) on refusal.
bool nrbfDecode(const NrbfLayout& layout, std::span<const std::uint8_t> bytes, void* record,
                NrbfError* error = nullptr);

// The same reader for a stream whose first `known` bytes are already known to equal layout.prefix() (our
// own writer's header, checked by the caller in another form); rest is the stream from byte `known` on.
bool nrbfDecodeAfterPrefix(const NrbfLayout& layout, std::size_t known, std::span<const std::uint8_t> rest,
                           void* record, NrbfError* error = nullptr);

// Writes the 7-bit length prefix and the bytes of a text.
void nrbfAppendLengthPrefixed(std::vector<std::uint8_t>& out, std::string_view text);
// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool isValidUtf8(std::string_view bytes);
