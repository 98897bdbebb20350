// Round trips through the runtime's own BinaryFormatter (Mono), run by the harness in interop/.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "data/GameDataLayout.h"
#include "data/save/Base64.h"
#include "data/save/NrbfCodec.h"
#include "data/save/SaveDump.h"
#include "data/save/SaveText.h"
#include "engine/core/DataDir.h"
#include "tests/data/save/ProcessUtil.h"
#include "tests/data/save/RecordTestUtil.h"

namespace {

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& p, std::string_view data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

class Interop : public ::testing::Test {
protected:
    void SetUp() override {
        // Missing Mono is a failure, not a skip: the interop guarantee must be checked on every run.
        ASSERT_TRUE(std::filesystem::exists(MV_MONO))
            << "Mono runtime not found (" << MV_MONO << "); install mono-runtime and mono-mcs";
        ASSERT_TRUE(std::filesystem::exists(MV_SAVE_HARNESS))
            << "interop harness not built: " << MV_SAVE_HARNESS;
    }
    int harness(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {MV_MONO, MV_SAVE_HARNESS};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProgram(argv);
    }
    std::filesystem::path file(const std::string& name) const { return m_dir.path() / name; }

    engine::TempDir m_dir;
};

// Records whose values find faults in either side: extreme integers, negative zero, subnormals,
// infinities, NaN, huge doubles, texts of every length-prefix boundary, several scripts, a shared text.
std::vector<GameData> probeRecords() {
    std::vector<GameData> records(5);
    fillRecord(records[1], 11);
    fillRecord(records[2], 12);
    fillRecord(records[3], 13);
    fillRecord(records[4], 14);

    GameData& a = records[1];
    a.lvWeapon = std::numeric_limits<std::int32_t>::min();
    a.dataVersion = std::numeric_limits<std::int32_t>::max();
    a.lastSaveTime = std::numeric_limits<std::int64_t>::min();
    a.coin = -0.0;
    a.ruby = std::numeric_limits<double>::max();
    a.expCur = std::numeric_limits<double>::denorm_min();
    a.expMax = -std::numeric_limits<double>::infinity();
    a.mpMax = std::numeric_limits<double>::quiet_NaN();
    a.mpCur = 1e300;
    a.timeBoss = -0.0f;
    a.timeArena = std::numeric_limits<float>::denorm_min();
    a.timeHero = std::numeric_limits<float>::infinity();
    a.timeAdLimit = std::numeric_limits<float>::max();
    a.magicBookTime = 0.1f;
    a.nickName = "";
    a.id = "";

    GameData& b = records[2];
    b.lastSaveTime = std::numeric_limits<std::int64_t>::max();
    b.achievementPlayTime = 0.1;
    b.nickName = "\xEB\xA7\x88\xEB\x82\x98\xEB\xB0\xB0\xEA\xB5\xAC"; // Korean
    b.id =
        "\xE3\x83\x9E\xE3\x83\x8A\xE3\x83\x90\xE3\x83\xAC\xE3\x83\xBC \xF0\x9F\x8F\x90"; // Japanese, 4-byte

    GameData& c = records[3];
    c.nickName = std::string(127, 'a');
    c.id = std::string(128, 'b');

    GameData& d = records[4];
    d.nickName = std::string(16383, 'c');
    d.id = std::string(16384, 'd');

    GameData& e = records[0]; // a new record: both texts empty, written as one shared text
    e.nickName.clear();
    e.id.clear();
    records.push_back(records[2]);
    records.back().id = records.back().nickName; // the two members holding one text
    return records;
}

std::string expectedListing(const GameData& r) {
    // Our writer writes equal texts once, so the other side sees one shared object.
    return dumpRecord(r) + (r.nickName == r.id ? "shared=1\n" : "");
}

TEST_F(Interop, OurTextDeserialisesThereWithEveryFieldEqual) {
    int n = 0;
    for (const GameData& r : probeRecords()) {
        ++n;
        const auto text = file("ours" + std::to_string(n) + ".txt");
        const auto listing = file("theirs" + std::to_string(n) + ".listing");
        writeFile(text, encodeSaveText(r));
        ASSERT_EQ(harness({"read", text.string(), listing.string()}), 0) << "record " << n;
        EXPECT_EQ(readFile(listing), expectedListing(r)) << "record " << n;
    }
}

TEST_F(Interop, TheirTextDecodesHereWithEveryFieldEqual) {
    int n = 0;
    for (const GameData& r : probeRecords()) {
        ++n;
        const auto listing = file("in" + std::to_string(n) + ".listing");
        const auto text = file("theirs" + std::to_string(n) + ".txt");
        writeFile(listing, expectedListing(r));
        ASSERT_EQ(harness({"write", listing.string(), text.string()}), 0) << "record " << n;
        GameData back;
        std::string why;
        ASSERT_TRUE(decodeSaveText(readFile(text), back, &why)) << "record " << n << ": " << why;
        EXPECT_EQ(firstDifference(r, back), "") << "record " << n;
    }
}

// The formatter itself would quietly take a stream with a renamed member; the harness must not, or the
// round trips above would prove nothing about the layout.
TEST_F(Interop, HarnessRefusesAStreamOfAnotherLayout) {
    const auto fields = gameDataLayout();
    std::vector<FieldDesc> renamed(fields.begin(), fields.end());
    renamed[500].name = "devilSaveTypeX";
    std::vector<FieldDesc> swapped(fields.begin(), fields.end());
    std::swap(swapped[10], swapped[11]);
    const GameData sample;
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < fields.size(); ++i)
        offsets.push_back(static_cast<std::size_t>(static_cast<const char*>(fieldAddress(sample, i)) -
                                                   reinterpret_cast<const char*>(&sample)));
    int n = 0;
    for (const auto& layoutFields : {renamed, swapped}) {
        const NrbfLayout layout(kSaveClassName, kSaveLibraryName, layoutFields, offsets);
        std::vector<std::uint8_t> bytes;
        nrbfEncode(layout, &sample, bytes);
        const auto text = file("other" + std::to_string(++n) + ".txt");
        writeFile(text, base64Encode(bytes));
        EXPECT_NE(harness({"read", text.string(), file("other.listing").string()}), 0) << "layout " << n;
    }
}

} // namespace
