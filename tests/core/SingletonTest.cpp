/*
 * Checks how managers are told of game start and end, and the small helpers for colours, angles
 * and record streams. Two test managers append to one shared list when called, so its order shows
 * the order of the calls.
 */
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "core/ManagerSingleton.h"
#include "core/Util.h"

namespace {

std::vector<std::string> g_calls;

class FirstManager : public ManagerSingleton<FirstManager> {
public:
    void startGame() override { g_calls.push_back("first start"); }
    void endGame() override { g_calls.push_back("first end"); }
};

// Has no endGame() of its own, so the end call adds nothing to the list for it.
class SecondManager : public ManagerSingleton<SecondManager> {
public:
    void startGame() override { g_calls.push_back("second start"); }
};

TEST_F(FrameTest, ManagersHearStartAndEndInRegistrationOrderUntilDestroyed) {
    // The action lists are static and shared by all managers; entries left from earlier tests
    // would otherwise be called too.
    ManagerSingletonBase::totalStartGameAction.clear();
    ManagerSingletonBase::totalEndGameAction.clear();
    g_calls.clear();
    engine::Node* n = engine::Node::create("Managers");
    auto* first = n->addComponent<FirstManager>();
    n->addComponent<SecondManager>();
    EXPECT_EQ(FirstManager::instance(), first);

    ManagerSingletonBase::callAllStartGame();
    ManagerSingletonBase::callAllEndGame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first start", "second start", "first end"}));

    g_calls.clear();
    // Destroys the component alone; its node and the second manager live on.
    engine::destroy(first);
    engine::world().flushDestroys();
    ManagerSingletonBase::callAllStartGame();
    EXPECT_EQ(g_calls, std::vector<std::string>{"second start"}) << "a destroyed manager is skipped";
    EXPECT_EQ(FirstManager::instance(), nullptr);
    EXPECT_TRUE(log.contains("Singleton null error"));
}

TEST(UtilTest, ColoursTextsAndAngles) {
    EXPECT_EQ(Util::GetColorText("100", "#ffff00ff"), "<color='#ffff00ff'>100</color>");
    const engine::Color c = Util::getCalculatedColor(255, 0, 51);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.b, 0.2f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_FLOAT_EQ(Util::getCalculatedColor(0, 0, 0, 51).a, 0.2f);
    // The depths 5 and -9 are ignored: 3 and 4 give 5.
    EXPECT_FLOAT_EQ(Util::get2dDistance({0, 0, 5}, {3, 4, -9}), 5.0f);

    struct Case {
        engine::Vec2 end;
        float degrees; // about the screen axis, in [0, 360)
    };
    // Zero points up and angles grow anticlockwise, so right is 270, which toEuler() may give as
    // -90; adding 360 before fmod() folds that back.
    for (const Case c : {Case{{0, 1}, 0}, Case{{1, 0}, 270}, Case{{-1, 0}, 90}, Case{{0, -1}, 180}}) {
        const engine::Vec3 e = Util::GetRotFromVectors({0, 0}, c.end).toEuler();
        EXPECT_NEAR(std::fmod(e.z + 360.0f, 360.0f), c.degrees, 0.01f) << c.end.x << "," << c.end.y;
    }
}

TEST(UtilTest, RecordStreamRoundTripAndBadBytes) {
    GameData record{};
    record.stageCur = 321;
    MemoryStream stream = Util::SerializeToStream(record);
    EXPECT_EQ(stream.position, stream.bytes.size());
    // The position stands at the end after writing, yet reading works without a rewind.
    auto back = Util::DeserializeFromStream(stream);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->stageCur, 321);

    // A record cut in half yields nothing at all, not a partly filled one.
    stream.bytes.resize(stream.bytes.size() / 2);
    EXPECT_FALSE(Util::DeserializeFromStream(stream).has_value());
    MemoryStream empty;
    EXPECT_FALSE(Util::DeserializeFromStream(empty).has_value());
}

} // namespace
