// Draws the menu panel, each of its popups and the failed-save notice in Korean, English and Japanese to
// build/<preset>/menu_screens/<screen>_<ko|en|ja>.png, for looking at them as a player would.
#include <functional>

#include "MenuFixture.h"
#include "core/sceneManager.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/ui/SceneRenderer.h"
#include "tests/support/ScreenShots.h"

namespace {

// A player some way into the game, so every line of every popup has something to show.
void seasonedRecord() {
    // The current positions stay at or below the best ones. A stageCur of 120 is also a multiple
    // of 5, so the dungeon popup keeps it when it opens.
    GameData& r = DataManager::cur();
    DataManager* data = DataManager::instance();
    r.lv = 29;
    r.coin = 1234567;
    r.ruby = 345;
    r.stageMax = 123;
    r.stageCur = 120;
    r.bossMax = 7;
    r.bossCur = 3;
    r.winCntBoss = 42;
    r.tryCntBoss = 1;
    // A running timer gives the popup a countdown to draw: 1234 s reads (20:34).
    r.timeBoss = 1234;
    r.heroMax = 7;
    r.heroCur = 3;
    // Hero 3 is below heroMax, so it counts as beaten and its own retry timer is the one shown:
    // 5000 s reads 01:23:20.
    data->setHeroLimitTime(3, 5000);
    r.arenaMax = 4;
    r.arenaCur = 2;
    r.winCntArena = 321;
    r.tryCntArena = 2;
    r.timeArena = 600;
    r.timeAdLimit = 300;
    r.timeManaStone = 700;
    r.lvWeapon = 5;
    // Only skills 0 and 1 are given a level. The skill_locked screen selects skill 2 and relies on
    // it being left alone here.
    data->setSkillLv(0, 5);
    data->setSkillLv(1, 1);
}

class MenuScreensTest : public MenuTest {
protected:
    static void shoot(const std::string& name, const char* lang) { shootScreen("menu_screens", name, lang); }
    // Runs `screens` once per language, each time on a fresh main scene opened on the menu in it.
    void inEveryLanguage(const std::function<void(const ScreenLanguage&)>& screens) {
        ASSERT_EQ(engine::startPlatformServices(true), "");
        for (const ScreenLanguage& lang : kScreenLanguages) {
            SCOPED_TRACE(lang.code);
            reset();
            openMenu(lang.type);
            screens(lang);
            if (HasFatalFailure()) return;
        }
    }
};

TEST_F(MenuScreensTest, PanelAndPopupsInEveryLanguage) {
    inEveryLanguage([&](const ScreenLanguage& lang) {
        seasonedRecord();
        sceneMenu* m = menu();
        m->refresh();
        tick(10);
        shoot("panel", lang.code);

        struct Screen {
            const char* name;
            std::function<void()> open;
            std::function<engine::Node*()> node;
        };
        const Screen screens[] = {
            {"dungeon", [m] { m->onClickMenuDugeon(); }, [m] { return m->m_dugeon->menuDugeon.get(); }},
            {"boss", [m] { m->onClickMenuBoss(); }, [m] { return m->m_boss->menuBoss.get(); }},
            {"bossinfo", [m] { m->m_boss->onClickPopupBossNickInfo(); },
             [m] { return m->m_bossInfo->menuBossInfo.get(); }},
            {"hero", [m] { m->onClickMenuHero(); }, [m] { return m->m_hero->menuHero.get(); }},
            {"arena", [m] { m->onClickMenuArena(); }, [m] { return m->m_arena->menuArena.get(); }},
            {"arenainfo", [m] { m->m_arena->onClickPopupArenaInfo(); },
             [m] { return m->m_bossInfo->menuBossInfo.get(); }},
            {"weapon", [m] { m->onClickMenuWeapon(); }, [m] { return m->menuWeapon.get(); }},
            {"skill", [m] { m->onClickMenuSkill(); }, [m] { return m->menuSkill.get(); }},
            {"skill_locked", [m] { m->onClickMenuPopupSkillByNum(2); }, [m] { return m->menuSkill.get(); }},
            {"setup", [m] { m->onClickMenuSetup(); }, [m] { return m->menuSetup.get(); }},
        };
        for (const Screen& s : screens) {
            s.open();
            tick(30);
            ASSERT_TRUE(s.node() && s.node()->activeSelf()) << s.name;
            shoot(s.name, lang.code);
            // The information list closes back onto its mode popup; everything else closes fully.
            if (std::string(s.name).find("info") != std::string::npos) {
                m->closePopup(s.node());
                m->closePopup(std::string(s.name) == "bossinfo" ? m->m_boss->menuBoss.get()
                                                                : m->m_arena->menuArena.get());
            } else if (std::string(s.name) != "boss" && std::string(s.name) != "arena" &&
                       std::string(s.name) != "skill") {
                m->closePopup(s.node());
            }
            tick();
        }
    });
}

// Every stone slot filled, with the top grades and numbers longer than the level table gives, so the
// widest lines show; then a refusal over the arena popup and the mana grade table over the weapon popup.
TEST_F(MenuScreensTest, StoneSectionsFilledInEveryLanguage) {
    inEveryLanguage([&](const ScreenLanguage& lang) {
        seasonedRecord();
        GameData& r = DataManager::cur();
        r.lv = 12344;
        r.winCntArena = 150;
        for (int i = 0; i < sceneMenu::DRAGON_SLOTS; ++i) {
            DataManager::setStoneType(i, 36 + i);
            DataManager::setStoneGrade(i, 18 + i);
            DataManager::setStonePower(i, 12345);
            DataManager::setStoneMana(i, 50);
            DataManager::setStoneCritical(i, 9999);
        }
        for (int i = 0; i < sceneMenu::SOUL_SLOTS; ++i) {
            DataManager::setSoulType(i, 31 + 3 * i);
            DataManager::setSoulGrade(i, 15 + 2 * i);
            DataManager::setSoulCoin(i, 32);
            DataManager::setSoulRuby(i, 12345);
            DataManager::setSoulLv(i, 999);
        }
        for (int i = 0; i < sceneMenu::MANA_SLOTS; ++i) {
            DataManager::setManaType(i, 13 + 17 * i);
            DataManager::setManaGrade(i, 9 + i);
            DataManager::setManaMana(i, 1234);
        }
        sceneMenu* m = menu();
        m->refresh();

        m->onClickMenuBoss();
        tick(30);
        shoot("boss_stones", lang.code);
        m->closePopup(m->m_boss->menuBoss.get());
        tick();

        m->onClickMenuArena();
        tick(30);
        shoot("arena_stones", lang.code);
        m->onClickPopupArenaSoulStone(0);
        tick(30);
        ASSERT_TRUE(messageShowing());
        shoot("arena_stones_refused", lang.code);
        mgr()->onClickPopupMsgNo();
        m->closePopup(m->m_arena->menuArena.get());
        tick();

        m->onClickMenuWeapon();
        tick(30);
        shoot("weapon_stones", lang.code);
        m->onClickPopupWeaponManaStoneInfo();
        tick(30);
        ASSERT_TRUE(m->m_bossInfo->isShowing());
        shoot("manainfo", lang.code);
        m->closePopup(m->m_bossInfo->menuBossInfo.get());
        m->closePopup(m->menuWeapon.get());
        tick();
    });
}

// The notice a failing save shows, over the menu: the long data path must stay inside it.
TEST_F(MenuScreensTest, SaveFailedNoticeInEveryLanguage) {
    const auto full = engine::KeyValueStore::unavailable(
        "/home/player-with-a-long-name/.local/share/mana-volley/saves/prefs.sqlite",
        engine::StoreProblem::DiskFull, "test");
    engine::LogCapture quiet;
    inEveryLanguage([&](const ScreenLanguage& lang) {
        engine::KeyValueStore* previous = engine::detail::setPrefsOverride(full.get());
        EXPECT_FALSE(DataManager::saveData(true));
        engine::detail::setPrefsOverride(previous);
        tick(30);
        ASSERT_TRUE(mgr()->popupNotice->activeSelf());
        EXPECT_NE(mgr()->textNotice->text().find(full->file().string()), std::string::npos);
        shoot("save_failed", lang.code);
    });
}

} // namespace
