// Draws the battle panel and each of its popups in Korean, English and Japanese to
// build/<preset>/battle_screens/<screen>_<ko|en|ja>.png, with the shipped art, for looking at them as a
// player would.
#include <functional>
#include <string>

#include "battle/flow/UnitManager.h"
#include "battle/flow/sceneGame.h"
#include "data/DataManager.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/ui/SceneRenderer.h"
#include "i18n/I18NManager.h"
#include "tests/core/FrameFixture.h"
#include "tests/support/ScreenShots.h"

namespace {

// A player some way into the game: several skills, a magic book, an open power, tries left.
void seasonedRecord() {
    GameData& r = DataManager::cur();
    DataManager* data = DataManager::instance();
    r.lv = 29;
    r.coin = 1234567;
    r.ruby = 345;
    r.stageCur = 119;
    r.stageMax = 123;
    r.lvWeapon = 14;
    r.tryCntArena = 3;
    r.tryCntBoss = 2;
    r.heroState = 1;
    r.timeOpenPowerCur = 70;
    r.skillOpenCur = 2;
    r.magicBookType = 1;
    data->setMagicBookLv(1, 3);
    for (int i = 0; i < 6; ++i) data->setSkillLv(i, 6 - i);
}

class BattleScreensTest : public FrameTest {
protected:
    static void shoot(const std::string& name, const char* lang) {
        shootScreen("battle_screens", name, lang);
    }
};

TEST_F(BattleScreensTest, PanelAndPopupsInEveryLanguage) {
    ASSERT_EQ(engine::startPlatformServices(true), "");
    for (const ScreenLanguage& lang : kScreenLanguages) {
        SCOPED_TRACE(lang.code);
        reset();
        engine::prefs().setInt("CurrentLanguage", lang.type);
        ASSERT_NE(mainScene(), nullptr) << ::testing::PrintToString(log.lines());
        tick(30);
        seasonedRecord();
        GameManager::gameType = GameDef::GameType_Normal;
        GameManager::instance()->gameStart();
        sceneManager* mgr = sceneManager::instance();
        mgr->gotoGame();
        sceneGame* g = sceneGame::instance();
        UnitManager* units = UnitManager::instance();
        ASSERT_TRUE(g && units);
        tick(90); // the units walk in
        shoot("battle", lang.code);

        g->showPopupMsgSkillInfo(2);
        tick(12);
        shoot("skill_info", lang.code);
        tick(90);

        g->onClickMenuPause();
        tick(20);
        shoot("pause", lang.code);
        g->onClickPopupPausResume();
        tick();

        DataManager::cur().mpCur = 0;
        units->m_arrMissileList.clear();
        units->m_arrGetCoinList.clear();
        g->onClickRetry();
        g->refreshPopupRetryTime(7.5f);
        tick(20);
        ASSERT_TRUE(g->isRetryPopupOpen());
        shoot("retry", lang.code);
        g->closeRetryPopup();
        DataManager::cur().mpCur = DataManager::cur().mpMax;
        GameManager::isPause = false;

        units->m_rewardCoin = 98765;
        units->m_rewardRuby = 3;
        g->refreshReward();
        g->setShowTreasure();
        tick(12);
        shoot("treasure", lang.code);
        tick(100);
        ASSERT_TRUE(g->isRewardPopupOpen());
        g->setRewardCountText(I18NManager::Format(I18NManager::Get("TRASURE_AUTO_GET"), {"4"}));
        shoot("reward", lang.code);
        g->closeRewardPopup();
        tick();

        g->showDevilMode();
        // Both mode hints, as a player past their level limits with tries left sees them.
        g->objIconArena.get()->setActive(true);
        g->objIconBoss.get()->setActive(true);
        tick(20);
        shoot("devil_hints", lang.code);
    }
}

} // namespace
