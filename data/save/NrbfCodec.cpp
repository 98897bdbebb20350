#include "data/save/NrbfCodec.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the saved stream is little-endian");

namespace {

// Record type bytes.
constexpr std::uint8_t kHeader = 0x00;
constexpr std::uint8_t kClassWithMembersAndTypes = 0x05;
constexpr std::uint8_t kObjectString = 0x06;
constexpr std::uint8_t kMemberReference = 0x09;
constexpr std::uint8_t kObjectNull = 0x0A;
constexpr std::uint8_t kMessageEnd = 0x0B;
constexpr std::uint8_t kLibrary = 0x0C;

// Member type bytes and primitive type bytes.
constexpr std::uint8_t kBinaryPrimitive = 0;
constexpr std::uint8_t kBinaryString = 1;
constexpr std::uint8_t kPrimDouble = 6;
constexpr std::uint8_t kPrimInt32 = 8;
constexpr std::uint8_t kPrimInt64 = 9;
constexpr std::uint8_t kPrimSingle = 11;

// The ids our writer uses; a reader accepts any consistent ids.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kFirstStringId = 3;

std::size_t valueSize(FieldType t) {
    switch (t) {
    case FieldType::Int32:
    case FieldType::Single: return 4;
    case FieldType::Int64:
    case FieldType::Double: return 8;
    case FieldType::String: return 0;
    }
    return 0;
}

void appendInt32(std::vector<std::uint8_t>& out, std::int32_t v) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

void appendLength(std::vector<std::uint8_t>& out, std::size_t n) {
    auto v = static_cast<std::uint32_t>(n);
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// Bounds-checked cursor over the input; every read fails instead of passing the end.
class Cursor {
public:
    // base: where bytes start inside the whole stream, for error positions.
    explicit Cursor(std::span<const std::uint8_t> bytes, std::size_t base = 0)
        : m_data(bytes.data()), m_size(bytes.size()), m_base(base) {}

    std::size_t pos() const { return m_base + m_pos; }
    std::size_t left() const { return m_size - m_pos; }
    const std::uint8_t* here() const { return m_data + m_pos; }
    bool byte(std::uint8_t& v) {
        if (m_pos >= m_size) {
            return false;
        }
        v = m_data[m_pos++];
        return true;
    }
    bool int32(std::int32_t& v) {
        if (left() < 4) {
            return false;
        }
        std::memcpy(&v, m_data + m_pos, 4);
        m_pos += 4;
        return true;
    }
    bool skip(std::size_t n) {
        if (left() < n) {
            return false;
        }
        m_pos += n;
        return true;
    }
    // A 7-bit encoded length: at most five bytes, a value that fits a non-negative 32-bit int.
    bool length(std::size_t& n) {
        std::uint32_t v = 0;
        for (int i = 0; i < 5; ++i) {
            std::uint8_t b = 0;
            if (!byte(b)) {
                return false;
            }
            if (i == 4 && b > 0x07) {
                return false;
            }
            v |= std::uint32_t{b & 0x7Fu} << (7 * i);
            if ((b & 0x80) == 0) {
                n = v;
                return true;
            }
        }
        return false;
    }
    // A length-prefixed text; the length is checked against what is left before anything is taken.
    bool text(std::string_view& s) {
        std::size_t n = 0;
        if (!length(n) || n > left()) {
            return false;
        }
        s = std::string_view(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_base;
    std::size_t m_pos = 0;
};

bool fail(NrbfError* error, std::size_t at, std::string what) {
    if (error) {
        error->at = at;
        error->what = std::move(what);
    }
    return false;
}

} // namespace

void nrbfAppendLengthPrefixed(std::vector<std::uint8_t>& out, std::string_view text) {
    appendLength(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

bool isValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (n - i < len) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

NrbfLayout::NrbfLayout(std::string_view className, std::string_view libraryName,
                       std::span<const FieldDesc> fields, std::vector<std::size_t> offsets)
    : m_fields(fields.begin(), fields.end()), m_offsets(std::move(offsets)) {
    m_offsets.resize(m_fields.size(), 0);
    nrbfAppendLengthPrefixed(m_classBody, className);
    appendInt32(m_classBody, static_cast<std::int32_t>(m_fields.size()));
    for (const FieldDesc& f : m_fields) {
        nrbfAppendLengthPrefixed(m_classBody, f.name);
    }
    for (const FieldDesc& f : m_fields) {
        m_classBody.push_back(f.type == FieldType::String ? kBinaryString : kBinaryPrimitive);
    }
    for (const FieldDesc& f : m_fields) {
        switch (f.type) {
        case FieldType::Int32: m_classBody.push_back(kPrimInt32); break;
        case FieldType::Int64: m_classBody.push_back(kPrimInt64); break;
        case FieldType::Single: m_classBody.push_back(kPrimSingle); break;
        case FieldType::Double: m_classBody.push_back(kPrimDouble); break;
        case FieldType::String: break;
        }
        m_fixedValueBytes += valueSize(f.type);
        m_stringCount += f.type == FieldType::String ? 1 : 0;
    }

    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const auto size = static_cast<std::uint32_t>(valueSize(m_fields[i].type));
        const auto offset = static_cast<std::uint32_t>(m_offsets[i]);
        if (size != 0 && !m_runs.empty() && m_runs.back().size != 0 &&
            m_runs.back().offset + m_runs.back().size == offset)
            m_runs.back().size += size;
        else
            m_runs.push_back({offset, size});
    }

    m_prefix.push_back(kHeader);
    appendInt32(m_prefix, kRootId);
    appendInt32(m_prefix, -1);
    appendInt32(m_prefix, 1);
    appendInt32(m_prefix, 0);
    m_prefix.push_back(kLibrary);
    appendInt32(m_prefix, kLibraryId);
    nrbfAppendLengthPrefixed(m_prefix, libraryName);
    m_prefix.push_back(kClassWithMembersAndTypes);
    appendInt32(m_prefix, kRootId);
    m_prefix.insert(m_prefix.end(), m_classBody.begin(), m_classBody.end());
    appendInt32(m_prefix, kLibraryId);
}

void nrbfEncode(const NrbfLayout& layout, const void* record, std::vector<std::uint8_t>& out) {
    const auto* base = static_cast<const std::uint8_t*>(record);
    const auto prefix = layout.prefix();
    // Room for the prefix, every number and the end record; texts grow the stream as they come.
    out.resize(prefix.size() + layout.fixedValueBytes() + 1);
    std::memcpy(out.data(), prefix.data(), prefix.size());
    std::size_t at = prefix.size();
    std::vector<std::pair<const std::string*, std::int32_t>> written;
    written.reserve(layout.stringCount());
    std::int32_t nextId = kFirstStringId;
    for (const NrbfLayout::Run& run : layout.runs()) {
        const std::uint8_t* src = base + run.offset;
        if (run.size != 0) {
            std::memcpy(out.data() + at, src, run.size);
            at += run.size;
            continue;
        }
        const auto& s = *reinterpret_cast<const std::string*>(src);
        std::int32_t ref = 0;
        for (const auto& [prev, id] : written)
            if (ref == 0 && *prev == s) ref = id;
        std::vector<std::uint8_t> record(5);
        if (ref != 0) {
            record[0] = kMemberReference;
            std::memcpy(record.data() + 1, &ref, 4);
        } else {
            record[0] = kObjectString;
            std::memcpy(record.data() + 1, &nextId, 4);
            written.emplace_back(&s, nextId++);
            nrbfAppendLengthPrefixed(record, s);
        }
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), record.begin(), record.end());
        at += record.size();
    }
    out[at] = kMessageEnd;
}

namespace {

// The member values, the end record and nothing after it. Numbers are copied in the layout's merged runs.
bool decodeValues(const NrbfLayout& layout, Cursor& in, std::int32_t rootId, std::int32_t libraryId,
                  void* record, NrbfError* error) {
    auto* base = static_cast<std::uint8_t*>(record);
    struct Seen {
        std::int32_t id;
        std::string_view value;
    };
    std::vector<Seen> seen;
    seen.reserve(layout.stringCount());
    std::uint8_t type = 0;
    for (const NrbfLayout::Run& run : layout.runs()) {
        std::uint8_t* dst = base + run.offset;
        if (run.size != 0) {
            if (in.left() < run.size) return fail(error, in.pos(), "stream ends inside the values");
            std::memcpy(dst, in.here(), run.size);
            in.skip(run.size);
            continue;
        }
        auto& s = *reinterpret_cast<std::string*>(dst);
        const std::size_t at = in.pos();
        if (!in.byte(type)) return fail(error, at, "stream ends inside the values");
        if (type == kObjectNull) {
            s.clear();
        } else if (type == kObjectString) {
            std::int32_t id = 0;
            std::string_view value;
            if (!in.int32(id) || !in.text(value)) return fail(error, at, "text record is cut short");
            if (id == 0 || id == rootId || id == libraryId)
                return fail(error, at, "text record has a bad object id");
            for (const Seen& k : seen)
                if (k.id == id) return fail(error, at, "text record repeats an object id");
            if (!isValidUtf8(value)) return fail(error, at, "text is not valid UTF-8");
            seen.push_back({id, value});
            s.assign(value);
        } else if (type == kMemberReference) {
            std::int32_t ref = 0;
            if (!in.int32(ref)) return fail(error, at, "member reference is cut short");
            const Seen* target = nullptr;
            for (const Seen& k : seen)
                if (k.id == ref) target = &k;
            if (!target) return fail(error, at, "member reference to no earlier text");
            s.assign(target->value);
        } else {
            return fail(error, at, "text member holds an unexpected record");
        }
    }
    if (!in.byte(type) || type != kMessageEnd) {
        return fail(error, in.pos(), "no end record after the values");
    }
    if (in.left() != 0) {
        return fail(error, in.pos(), "bytes after the end record");
    }
    return true;
}

} // namespace

bool nrbfDecode(const NrbfLayout& layout, std::span<const std::uint8_t> bytes, void* record,
                NrbfError* error) {
    Cursor in(bytes);
    std::uint8_t type = 0;
    std::int32_t rootId = 0;
    std::int32_t headerId = 0;
    std::int32_t major = 0;
    std::int32_t minor = 0;
    if (!in.byte(type) || type != kHeader || !in.int32(rootId) || !in.int32(headerId) || !in.int32(major) ||
        !in.int32(minor)) {
        return fail(error, in.pos(), "no stream header");
    }
    if (major != 1 || minor != 0) {
        return fail(error, in.pos(), "unknown stream version");
    }
    if (rootId == 0) {
        return fail(error, in.pos(), "stream has no root object");
    }

    std::int32_t libraryId = 0;
    std::string_view libraryName;
    if (!in.byte(type) || type != kLibrary || !in.int32(libraryId) || !in.text(libraryName)) {
        return fail(error, in.pos(), "no library record");
    }
    if (libraryId == 0 || libraryId == rootId) {
        return fail(error, in.pos(), "bad library id");
    }

    std::int32_t objectId = 0;
    if (!in.byte(type) || type != kClassWithMembersAndTypes || !in.int32(objectId)) {
        return fail(error, in.pos(), "no class record");
    }
    if (objectId != rootId) {
        return fail(error, in.pos(), "class record is not the root object");
    }
    const auto body = layout.classBody();
    if (in.left() < body.size() || std::memcmp(in.here(), body.data(), body.size()) != 0) {
        // Find where it differs, for the message only.
        const std::size_t n = std::min(in.left(), body.size());
        std::size_t k = 0;
        while (k < n && in.here()[k] == body[k]) {
            ++k;
        }
        return fail(error, in.pos() + k,
                    "class name, member names or member types differ from the record layout");
    }
    in.skip(body.size());
    std::int32_t libraryRef = 0;
    if (!in.int32(libraryRef) || libraryRef != libraryId) {
        return fail(error, in.pos(), "class record names an unknown library");
    }

    return decodeValues(layout, in, rootId, libraryId, record, error);
}

bool nrbfDecodeAfterPrefix(const NrbfLayout& layout, std::size_t known, std::span<const std::uint8_t> rest,
                           void* record, NrbfError* error) {
    const auto prefix = layout.prefix();
    if (known > prefix.size()) return fail(error, 0, "bad prefix length");
    const std::size_t left = prefix.size() - known;
    if (rest.size() < left || std::memcmp(rest.data(), prefix.data() + known, left) != 0)
        return fail(error, known, "stream differs from the record layout");
    Cursor in(rest.subspan(left), prefix.size());
    return decodeValues(layout, in, kRootId, kLibraryId, record, error);
}
