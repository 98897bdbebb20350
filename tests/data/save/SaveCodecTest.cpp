/*
 * Tests the save text from the bottom up: Base64, then the NRBF byte stream, then a whole GameData
 * record as text. The stream tests use a six-member struct and a hand-built byte vector as the
 * reference. They compare the encoder's output with it, then alter copies of it to see what the
 * decoder accepts and refuses. The offset constants point into that same vector and have to change
 * together with it. The record tests fill records from a seed and compare them bit by bit, since
 * ordinary equality fails on NaN and hides the sign of zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "data/save/Base64.h"
#include "data/save/NrbfCodec.h"
#include "data/save/SaveText.h"
#include "tests/data/save/RecordTestUtil.h"

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(Base64, KnownVectorsRoundTrip) {
    // The rows of growing length end in groups of one, two and three bytes, so two, one and no pad
    // characters all occur. The last row reaches the top of the alphabet: FF FE FD splits into the
    // six-bit values 63, 63, 59 and 61, which are written / / 7 9.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [plain, text] : cases) {
        EXPECT_EQ(base64Encode(bytesOf(plain)), text);
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(base64Decode(text, back)) << text;
        EXPECT_EQ(back, bytesOf(plain)) << text;
    }
    // Every byte value in every position of the last group.
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    // With prefixes of 0 to 256 bytes the length modulo 3 runs through 0, 1 and 2 over and over,
    // so each size of final group is met with many different bytes.
    for (std::size_t n = 0; n <= all.size(); n += 1) {
        const std::vector<std::uint8_t> part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(base64Decode(base64Encode(part), back));
        ASSERT_EQ(back, part);
    }
}

// The decoder takes one spelling per byte string. In Zg== the g is 32, binary 100000, and the four
// low bits that fall under the padding are zero. In Zh== the h is 33, so one of those bits is set;
// a lax decoder would read the same letter f from both.
TEST(Base64, RejectsNonCanonicalText) {
    const std::string_view bad[] = {
        "Zg",       // no padding
        "Zg=",      // short padding
        "Z===",     // three pad characters
        "Zg==Zg==", // padding in the middle
        "Z=g=",     // padding before data
        "Zh==",     // stray bits under the padding
        "Zm9=",     // stray bits under one pad character
        "Zm9v\n",   // line break
        "Zm 9v",    // space
        "Zm9-",     // URL-safe alphabet
        "Zm9_",     "Zm9\x80",
    };
    for (std::string_view text : bad) {
        // Starts non-empty, so the check below proves that a refusal clears the output instead of
        // leaving old bytes or a half-decoded group.
        std::vector<std::uint8_t> out{1, 2, 3};
        EXPECT_FALSE(base64Decode(text, out)) << text;
        EXPECT_TRUE(out.empty());
    }
}

// A small class of our own: the same member kinds as the player record.
struct Mini {
    std::int32_t a = 0;
    std::int64_t b = 0;
    float c = 0;
    double d = 0;
    std::string nickName;
    std::string id;
};

// This is the order of the members in the stream, and the offsets in miniLayout follow the same
// order. A new member has to go into both lists at the same place.
const FieldDesc kMiniFields[] = {{"a", FieldType::Int32},         {"b", FieldType::Int64},
                                 {"c", FieldType::Single},        {"d", FieldType::Double},
                                 {"nickName", FieldType::String}, {"id", FieldType::String}};

// Built once on first use and then shared. The codec receives a Mini as a bare pointer, so an
// offset or type that disagrees with the struct would touch the wrong memory without any compile
// error.
const NrbfLayout& miniLayout() {
    static const NrbfLayout layout("DataManager+GameData",
                                   "ManaVolley, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
                                   kMiniFields,
                                   {offsetof(Mini, a), offsetof(Mini, b), offsetof(Mini, c),
                                    offsetof(Mini, d), offsetof(Mini, nickName), offsetof(Mini, id)});
    return layout;
}

// What the reference serialiser writes for Mini{-5, 7, 1.5f, 2.5, "ab", the same "ab" object}.
std::vector<std::uint8_t> referenceStream() {
    // Header record 0 with root id 1, header id -1 and version 1.0, each number in four bytes, low
    // byte first. Record 0x0C then opens the library entry with id 2, and its name starts with the
    // length byte at offset 22.
    std::vector<std::uint8_t> s = {0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0,
                                   0,    0, 0, 0, 0, 0,    0x0C, 2,    0,    0, 0};
    const std::string_view lib = "ManaVolley, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    // A single length byte is enough below 128, and this name has 65 characters.
    s.push_back(static_cast<std::uint8_t>(lib.size()));
    s.insert(s.end(), lib.begin(), lib.end());
    // Class record 5 carries object id 1, the root id given in the header. The 20 is the length of
    // the class name, and the 6 written after the name counts the members.
    s.insert(s.end(), {0x05, 1, 0, 0, 0, 20});
    const std::string_view cls = "DataManager+GameData";
    s.insert(s.end(), cls.begin(), cls.end());
    s.insert(s.end(), {6, 0, 0, 0});
    for (std::string_view m : {"a", "b", "c", "d", "nickName", "id"}) {
        s.push_back(static_cast<std::uint8_t>(m.size()));
        s.insert(s.end(), m.begin(), m.end());
    }
    // Six kinds come first, 0 for a number and 1 for a text. Then follows one code for each number
    // only: 8 Int32, 9 Int64, 11 Single, 6 Double. The last four bytes refer back to library id 2.
    s.insert(s.end(), {0, 0, 0, 0, 1, 1, 8, 9, 11, 6, 2, 0, 0, 0});
    // Values carry no tags, so only the member list tells where each one ends. -5 is FB FF FF FF,
    // 7 takes eight bytes, and 1.5f is 3FC00000 stored low byte first.
    s.insert(s.end(), {0xFB, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x3F});
    s.insert(s.end(), {0, 0, 0, 0, 0, 0, 0x04, 0x40});
    // nickName is a text record with the new id 3, length 2 and its two bytes. The member id holds
    // only a reference (0x09) to object 3, and 0x0B ends the stream.
    s.insert(s.end(), {0x06, 3, 0, 0, 0, 2, 'a', 'b', 0x09, 3, 0, 0, 0, 0x0B});
    return s;
}

TEST(NrbfCodec, WritesWhatTheReferenceSerialiserWrites) {
    // The two texts are separate std::string objects with equal content, so matching the reference
    // shows that the encoder shares texts by value, not by address.
    const Mini m{-5, 7, 1.5f, 2.5, "ab", "ab"};
    std::vector<std::uint8_t> out;
    nrbfEncode(miniLayout(), &m, out);
    EXPECT_EQ(out, referenceStream());

    Mini back;
    ASSERT_TRUE(nrbfDecode(miniLayout(), referenceStream(), &back));
    EXPECT_EQ(back.a, -5);
    EXPECT_EQ(back.b, 7);
    EXPECT_EQ(back.c, 1.5f);
    EXPECT_EQ(back.d, 2.5);
    EXPECT_EQ(back.nickName, "ab");
    EXPECT_EQ(back.id, "ab");
}

TEST(NrbfCodec, AcceptsNullAndSeparateTexts) {
    auto s = referenceStream();
    // The 14 bytes cut off are the text record (8), the reference (5) and the end byte (1), so the
    // rest stops right after the numbers.
    s.resize(s.size() - 14);
    auto nulls = s;
    nulls.insert(nulls.end(), {0x0A, 0x0A, 0x0B});
    // The non-empty start values show that a null record 0x0A really sets the text to empty rather
    // than skipping it.
    Mini back{1, 1, 1, 1, "x", "y"};
    ASSERT_TRUE(nrbfDecode(miniLayout(), nulls, &back));
    EXPECT_EQ(back.nickName, "");
    EXPECT_EQ(back.id, "");

    auto two = s;
    // Ids 9 and 4 are neither the 3 our writer uses nor in rising order, and the decoder must
    // still take them.
    two.insert(two.end(), {0x06, 9, 0, 0, 0, 1, 'x', 0x06, 4, 0, 0, 0, 0, 0x09, 9, 0, 0, 0});
    two.pop_back(), two.pop_back(), two.pop_back(), two.pop_back(), two.pop_back(); // drop the reference
    two.push_back(0x0B);
    ASSERT_TRUE(nrbfDecode(miniLayout(), two, &back));
    EXPECT_EQ(back.nickName, "x");
    EXPECT_EQ(back.id, "");
}

TEST(NrbfCodec, RefusesEveryTruncationAndTrailingByte) {
    const auto full = referenceStream();
    // Runs from the empty input up to the stream that lacks only its end byte.
    for (std::size_t n = 0; n < full.size(); ++n) {
        const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        Mini back;
        EXPECT_FALSE(nrbfDecode(miniLayout(), cut, &back)) << "accepted the first " << n << " bytes";
    }
    auto longer = full;
    longer.push_back(0x0B);
    Mini back;
    EXPECT_FALSE(nrbfDecode(miniLayout(), longer, &back));
}

// Offsets into referenceStream().
constexpr std::size_t kLibName = 22;
// Each offset builds on the one before: 22 + 1 length byte + 65 name bytes = 88, then 94, 118,
// 138, 152 and 176. The texts add 14 bytes, for a stream of 190.
constexpr std::size_t kClassRecord = kLibName + 1 + 65;
constexpr std::size_t kClassName = kClassRecord + 6;
constexpr std::size_t kMemberNames = kClassName + 20 + 4;
// A length byte plus the name for each member: four times 2 bytes, 9 for nickName, 3 for id.
constexpr std::size_t kTypes = kMemberNames + 2 + 2 + 2 + 2 + 9 + 3;
constexpr std::size_t kValues = kTypes + 6 + 4 + 4;
constexpr std::size_t kTexts = kValues + 24;

TEST(NrbfCodec, RefusesStreamsOfAnotherShape) {
    struct Case {
        const char* what;
        std::size_t at;
        std::vector<std::uint8_t> bytes; // written over the stream at `at`
    };
    // The bytes overwrite and never insert, so the total length stays 190 and the refusal cannot
    // come from a mere change of size.
    const Case cases[] = {
        {"header record type", 0, {0x01}},
        {"major version", 9, {2}},
        {"minor version", 13, {1}},
        {"not a library record", 17, {0x05}},
        {"root is another object", kClassRecord + 1, {7}},
        {"class record type", kClassRecord, {0x04}},
        {"class name", kClassName + 1, {'d'}},
        {"member count", kClassName + 20, {7}},
        {"member name", kMemberNames + 1, {'z'}},
        {"binary type of a number", kTypes, {1}},
        {"binary type of a text", kTypes + 4, {0}},
        {"primitive type", kTypes + 6, {9}},
        {"single as double", kTypes + 8, {6}},
        {"library reference", kTypes + 10, {5}},
        {"text record with the root id", kTexts + 1, {1}},
        {"reference to no text", kTexts + 9, {4}},
        {"null run record", kTexts, {0x0D}},
        {"class record instead of a text", kTexts, {0x05}},
        {"length prefix longer than the input", kTexts + 5, {0x7F}},
        {"invalid UTF-8", kTexts + 6, {0xC0, 0x80}},
        {"lone surrogate", kTexts + 5, {3, 0xED, 0xA0}},
        {"end record missing", kTexts + 13, {0x0A}},
    };
    for (const Case& c : cases) {
        auto s = referenceStream();
        // Guards the copy below, which would write past the end of the vector if an offset were
        // wrong.
        ASSERT_LE(c.at + c.bytes.size(), s.size()) << c.what;
        std::copy(c.bytes.begin(), c.bytes.end(), s.begin() + static_cast<std::ptrdiff_t>(c.at));
        Mini back;
        NrbfError error;
        EXPECT_FALSE(nrbfDecode(miniLayout(), s, &back, &error)) << c.what;
        EXPECT_FALSE(error.what.empty()) << c.what;
    }
}

TEST(NrbfCodec, RefusesOversizedLengthPrefixes) {
    auto s = referenceStream();
    // A five-byte prefix whose value does not fit a 32-bit int, then a six-byte one.
    for (std::vector<std::uint8_t> prefix : {std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x0F},
                                             std::vector<std::uint8_t>{0x80, 0x80, 0x80, 0x80, 0x80, 0x00}}) {
        // Only the one length byte of the library name is replaced. The first prefix gives 28 one
        // bits plus 15 << 28, which is 4294967295 and above the 32-bit limit of 2147483647.
        auto t = s;
        t.erase(t.begin() + kLibName, t.begin() + kLibName + 1);
        t.insert(t.begin() + kLibName, prefix.begin(), prefix.end());
        Mini back;
        EXPECT_FALSE(nrbfDecode(miniLayout(), t, &back));
    }
    // A non-minimal but valid prefix is fine (the reference reader takes it too).
    auto t = s;
    // 65 becomes C1 00: the high bit announces another byte, and that byte adds zero.
    t[kLibName] = 0x80 | 65;
    t.insert(t.begin() + kLibName + 1, 0x00);
    Mini back;
    EXPECT_TRUE(nrbfDecode(miniLayout(), t, &back));
}

TEST(SaveText, FullRecordRoundTripsBitExactly) {
    GameData record;
    fillRecord(record, 7);
    record.lvWeapon = std::numeric_limits<std::int32_t>::min();
    record.dataVersion = std::numeric_limits<std::int32_t>::max();
    record.lastSaveTime = std::numeric_limits<std::int64_t>::min();
    record.coin = -0.0;
    record.ruby = std::numeric_limits<double>::infinity();
    record.expCur = std::numeric_limits<double>::denorm_min();
    record.expMax = std::numeric_limits<double>::quiet_NaN();
    record.timeBoss = -std::numeric_limits<float>::infinity();
    record.timeArena = std::numeric_limits<float>::denorm_min();
    // 16384 is 2 to the 14th, the first length whose prefix needs three groups of seven bits. The
    // id below mixes three-byte and four-byte UTF-8.
    record.nickName = std::string(16384, 'k');
    record.id = "\xED\x95\x9C\xEA\xB8\x80 \xE3\x81\x8B \xF0\x9F\x98\x80";

    const std::string text = encodeSaveText(record);
    GameData back;
    std::string why;
    ASSERT_TRUE(decodeSaveText(text, back, &why)) << why;
    EXPECT_EQ(firstDifference(record, back), "");
    EXPECT_EQ(encodeSaveText(back), text);
}

// The header id (bytes 5..8) and the library name are not checked, as the reference reader does not.
TEST(SaveText, EveryOtherHeaderByteMatters) {
    GameData record;
    fillRecord(record, 5);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(base64Decode(encodeSaveText(record), bytes));
    const std::size_t prefix = gameDataStreamLayout().prefix().size();
    // Byte 22, the length of the name, still matters; only the name's own bytes from 23 on may
    // change.
    const std::size_t nameFirst = 23, nameEnd = nameFirst + kSaveLibraryName.size();
    // Every byte of the records around the member list, and a sample of the member names and types.
    for (std::size_t i = 0; i < prefix; i += (i < 200 || i + 1300 > prefix) ? 1 : 17) {
        auto changed = bytes;
        // Flipping 0x20 turns ASCII into other ASCII, so a changed library name remains valid
        // UTF-8 and stays decodable.
        changed[i] ^= 0x20;
        GameData back;
        const bool accepted = decodeSaveText(base64Encode(changed), back);
        EXPECT_EQ(accepted, (i >= 5 && i < 9) || (i >= nameFirst && i < nameEnd)) << "byte " << i;
    }
}

TEST(SaveText, NewRecordSharesItsEmptyText) {
    const GameData fresh;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(base64Decode(encodeSaveText(fresh), bytes));
    // nickName as a text record, id as a reference to it, among the values.
    const std::vector<std::uint8_t> texts = {0x06, 3, 0, 0, 0, 0, 0x09, 3, 0, 0, 0};
    const auto prefix = gameDataStreamLayout().prefix();
    ASSERT_TRUE(std::equal(prefix.begin(), prefix.end(), bytes.begin()));
    // The search starts behind the prefix, so bytes of the class description cannot satisfy it by
    // chance.
    EXPECT_NE(std::search(bytes.begin() + static_cast<std::ptrdiff_t>(prefix.size()), bytes.end(),
                          texts.begin(), texts.end()),
              bytes.end());
    // The sum has room for one end byte and nothing else, which rules out a second text record.
    EXPECT_EQ(bytes.size(), prefix.size() + gameDataStreamLayout().fixedValueBytes() + texts.size() + 1);
    EXPECT_EQ(bytes.back(), 0x0B);
}

TEST(SaveText, RefusalLeavesTheRecordAlone) {
    GameData record;
    fillRecord(record, 3);
    const GameData before = record;
    std::string text = encodeSaveText(record);
    GameData other;
    fillRecord(other, 4);
    std::string otherText = encodeSaveText(other);
    // Cut inside the texts: the numbers decode before the reader finds the fault.
    otherText.resize(otherText.size() - 8);
    for (const std::string& bad : {std::string("not base64!"), otherText, std::string()}) {
        std::string why;
        EXPECT_FALSE(decodeSaveText(bad, record, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(firstDifference(record, before), "");
    }
    EXPECT_TRUE(decodeSaveText(text, record));
}

} // namespace
