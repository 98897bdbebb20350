/*
 * Expands the field table three ways: into the constructor's New values, a compile-time count of
 * saved fields, and a run-time layout of names, types and byte offsets. The layout is built once,
 * on first request, by measuring a sample record. Its lists run parallel in saved order, so an
 * index into gameDataLayout() is also the index fieldAddress() takes; index 9, for example, is
 * "lvSkill1", that is lvSkill[0].
 */
#include "data/GameData.h"

#include <climits>
#include <string>
#include <type_traits>
#include <vector>

#include "data/GameDataLayout.h"

// Swallows the A rows: array elements are reached through their S/SK rows, so handling A too would
// count them twice.
#define MV_GD_NOTHING(...)

GameData::GameData() {
#define MV_GD_NEW_F(type, member, newValue, initValue) member = newValue;
#define MV_GD_NEW_K(type, member, newValue) member = newValue;
// Serves both S and SK rows; the trailing dots absorb the Init value that only S carries, so its
// names need not be known here.
#define MV_GD_NEW_S(member, first, count, prefix, suffix, newValue, ...)                                     \
    for (int i = first; i < (first) + (count); ++i) member[i] = newValue;
    MV_GAMEDATA_FIELDS(MV_GD_NEW_F, MV_GD_NEW_K, MV_GD_NOTHING, MV_GD_NEW_S, MV_GD_NEW_S)
#undef MV_GD_NEW_F
#undef MV_GD_NEW_K
#undef MV_GD_NEW_S
}

namespace {

#define MV_GD_COUNT_ONE(...) +1
// A run adds its element count: devilBoxType's two rows give 30 + 20 = 50.
#define MV_GD_COUNT_RUN(member, first, count, ...) +(count)
constexpr std::size_t kTableCount =
    0 MV_GAMEDATA_FIELDS(MV_GD_COUNT_ONE, MV_GD_COUNT_ONE, MV_GD_NOTHING, MV_GD_COUNT_RUN, MV_GD_COUNT_RUN);
#undef MV_GD_COUNT_ONE
#undef MV_GD_COUNT_RUN
static_assert(kTableCount == kGameDataFieldCount, "the field table must list every saved field");

template <class T> constexpr FieldType fieldTypeOf() {
    if constexpr (std::is_same_v<T, std::int32_t>)
        return FieldType::Int32;
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return FieldType::Int64;
    else if constexpr (std::is_same_v<T, float>)
        return FieldType::Single;
    else if constexpr (std::is_same_v<T, double>)
        return FieldType::Double;
    else {
        static_assert(std::is_same_v<T, std::string>, "a record field has one of the five saved types");
        return FieldType::String;
    }
}

// The layout as built once from the field table: names, descriptions and byte offsets into a record.
struct Layout {
    std::vector<std::string> names;
    std::vector<FieldDesc> descs;
    std::vector<std::ptrdiff_t> offsets;
};

// Drops one trailing underscore, so "auto_" becomes "auto".
std::string savedName(std::string_view member) {
    if (!member.empty() && member.back() == '_') member.remove_suffix(1);
    return std::string(member);
}

Layout buildLayout() {
    Layout l;
    std::vector<FieldType> types;
    const GameData sample;
    const auto* base = reinterpret_cast<const char*>(&sample);
    auto add = [&](std::string name, FieldType type, const void* address) {
        l.names.push_back(std::move(name));
        types.push_back(type);
        l.offsets.push_back(static_cast<const char*>(address) - base);
    };
#define MV_GD_LAYOUT_F(type, member, ...)                                                                    \
    static_assert(fieldTypeOf<decltype(GameData::member)>() == FieldType::type);                             \
    add(savedName(#member), FieldType::type, &sample.member);
// Names are 1-based while indexes start at 0: devilBoxType[30] becomes "devilBox31Type".
#define MV_GD_LAYOUT_S(member, first, count, prefix, suffix, ...)                                            \
    for (int i = first; i < (first) + (count); ++i) {                                                        \
        using Element = std::remove_cvref_t<decltype(sample.member[0])>;                                     \
        add(prefix + std::to_string(i + 1) + suffix, fieldTypeOf<Element>(), &sample.member[i]);             \
    }
    MV_GAMEDATA_FIELDS(MV_GD_LAYOUT_F, MV_GD_LAYOUT_F, MV_GD_NOTHING, MV_GD_LAYOUT_S, MV_GD_LAYOUT_S)
#undef MV_GD_LAYOUT_F
#undef MV_GD_LAYOUT_S
    l.descs.reserve(l.names.size());
    // Runs after the last name is added, since a growing vector moves its strings.
    for (std::size_t i = 0; i < l.names.size(); ++i) l.descs.push_back({l.names[i], types[i]});
    return l;
}

const Layout& layout() {
    static const Layout built = buildLayout();
    return built;
}

} // namespace

std::span<const FieldDesc> gameDataLayout() {
    return layout().descs;
}

// Gives nullptr past the last field; otherwise the caller must access the address as the type
// listed at that index.
void* fieldAddress(GameData& record, std::size_t index) {
    const Layout& l = layout();
    if (index >= l.offsets.size()) return nullptr;
    return reinterpret_cast<char*>(&record) + l.offsets[index];
}

const void* fieldAddress(const GameData& record, std::size_t index) {
    // The cast is only for address arithmetic; nothing is written, and const returns with the
    // result.
    return fieldAddress(const_cast<GameData&>(record), index);
}
