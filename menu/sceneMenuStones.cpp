// The power stones: three dragon stones in the boss popup bought with ruby, two mana stones in the weapon
// popup that are free but wait 20 minutes between rolls, and three soul stones in the arena popup bought
// with arena points. Rolling a slot replaces whatever it held; every roll is saved at once.
#include <algorithm>
#include <span>
#include <string>

#include "audio/SoundManager.h"
#include "balance/LevelManager.h"
#include "battle/actors/ResourceManager.h"
#include "battle/flow/menuBossInfo.h"
#include "core/GameManager.h"
#include "core/Util.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "engine/ui/Widgets.h"
#include "i18n/I18NManager.h"
#include "menu/MenuText.h"
#include "menu/sceneMenu.h"

namespace {

constexpr float kDragonRate = 1.3f;
constexpr float kManaRate = 1.3f;
constexpr float kSoulRate = 1.45f;

void message(GameDef::PopupMsgType type, const std::string& text, std::function<void()> yes = nullptr) {
    if (sceneManager* mgr = sceneManager::instance()) mgr->showPopupMsg(type, text, std::move(yes));
}

void notice(const std::string& text) {
    if (sceneManager* mgr = sceneManager::instance())
        mgr->showPopupNotice(text, nullptr, sceneMenu::NOTICE_SECONDS);
}

// A Yes/No box whose Yes runs `buy` on the slot pressed, while the menu controller is still there.
void confirm(std::string_view key, sceneMenu* menu, void (sceneMenu::*buy)(int), int slot) {
    engine::Handle<sceneMenu> self(menu);
    message(GameDef::PopupMsgType_YesNo, I18NManager::Get(key), [self, buy, slot] {
        if (sceneMenu* m = self.get()) (m->*buy)(slot);
    });
}

std::string gradeText(int grade) {
    return (grade < 1 ? std::string("?") : std::to_string(grade)) + I18NManager::Get("GRADE");
}

std::string percentLine(std::string_view key, float value) {
    return I18NManager::Get(key) + " : " + MenuText::plain(value) + "%";
}

// One draw from a grade's value range of the level table (bounds truncated to whole numbers).
template <size_t N>
float rollValue(const std::array<float, N>& lo, const std::array<float, N>& hi, int grade) {
    const size_t i = static_cast<size_t>(grade - 1);
    return static_cast<float>(GameManager::range(static_cast<int>(lo[i]), static_cast<int>(hi[i])));
}

// The grade a roll gives, held inside the level table's rows so a damaged bound can never read past them.
int rollGrade(int min, int max, float rate, int rows) {
    return std::clamp(LevelManager::getStoneTypeByAddRate(min, max, rate), 1, rows);
}

void showPicture(const engine::Handle<engine::Image>& image, engine::SpriteRef picture) {
    if (engine::Image* i = image.get()) i->setSprite(std::move(picture));
}

// The labels of one slot: the value lines and the grade when it holds a stone, empty when it does not.
void showSlot(const engine::Handle<engine::Text>& values, const engine::Handle<engine::Text>& grade, int type,
              int g, const std::string& lines) {
    setLabel(values, type > 0 ? lines : "");
    setLabel(grade, type > 0 ? gradeText(g) : "");
}

} // namespace

int sceneMenu::rollStonePicture(int grade) {
    if (grade < 1) return GameManager::range(37, 38);
    if (grade <= 2) return GameManager::range(1, 6);
    if (grade <= 9) return GameManager::range(7, 12);
    if (grade <= 14) return GameManager::range(13, 30);
    if (grade <= 17) return GameManager::range(31, 36);
    return GameManager::range(37, 38);
}

void sceneMenu::bindStoneSlots(engine::LayoutBinder& binder, std::string_view family,
                               std::span<StoneSlot> slots, engine::Handle<engine::Text>& range) {
    const std::string f(family);
    for (size_t i = 0; i < slots.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        binder.bind("textPopup" + f + n, slots[i].values);
        binder.bind("textPopup" + f + "Grade" + n, slots[i].grade);
        binder.bind("imgPopup" + f + n, slots[i].picture);
    }
    binder.bind("textPopup" + f + "Max", range);
}

void sceneMenu::bindDragonStone(engine::LayoutBinder& binder) {
    bindStoneSlots(binder, "WeaponStone", dragonSlots, textPopupWeaponStoneMax);
    binder.bind("textPopupWeaponStonePrice", textPopupWeaponStonePrice);
    bindClick(binder, "onClickPopupWeaponDragonStone", this, &sceneMenu::onClickPopupWeaponDragonStone);
}

void sceneMenu::bindSoulStone(engine::LayoutBinder& binder) {
    bindStoneSlots(binder, "ArenaSoulStone", soulSlots, textPopupArenaSoulStoneMax);
    binder.bind("textPopupArenaSoulStonePrice", textPopupArenaSoulStonePrice);
    binder.bind("textPopupArenaSoulStonePoint", textPopupArenaSoulStonePoint);
    bindClick(binder, "onClickPopupArenaSoulStone", this, &sceneMenu::onClickPopupArenaSoulStone);
}

void sceneMenu::bindManaStone(engine::LayoutBinder& binder) {
    bindStoneSlots(binder, "WeaponManaStone", manaSlots, textPopupWeaponManaStoneMax);
    bindClick(binder, "onClickPopupWeaponManaStone", this, &sceneMenu::onClickPopupWeaponManaStone);
    bindClick(binder, "onClickPopupWeaponManaStoneInfo", this, &sceneMenu::onClickPopupWeaponManaStoneInfo);
}

// ---------------------------------------------------------------------------------------------------------
// Dragon stones

void sceneMenu::refreshPopupWeaponStone() {
    const LevelManager* levels = LevelManager::instance();
    if (!levels) return;
    setLabel(textPopupWeaponStonePrice, Util::GetColorText(MenuText::plain(LevelManager::STONE_GET_PRICE) +
                                                               " " + I18NManager::Get("RUBY"),
                                                           GameDef::DEF_RUBY_COLOR));
    for (int i = 0; i < DRAGON_SLOTS; ++i) {
        const StoneSlot& s = dragonSlots[i];
        showSlot(s.values, s.grade, DataManager::getStoneType(i), DataManager::getStoneGrade(i),
                 percentLine("MAGIC_POWER", DataManager::getStonePower(i)) + "\n" +
                     percentLine("MANA", DataManager::getStoneMana(i)) + "\n" +
                     percentLine("CRITICAL", DataManager::getStoneCritical(i)));
        showPicture(s.picture, ResourceManager::getStone(i));
    }
    const int c = levels->getBossNickName();
    int b = std::max(DataManager::cur().bossMax, 1);
    if (b < c) b = c;
    const std::string grade = I18NManager::Get("GRADE");
    setLabel(textPopupWeaponStoneMax, c == 0 || c == b
                                          ? std::to_string(b) + grade
                                          : std::to_string(c) + grade + "~" +
                                                std::to_string(std::min(b, GameDef::DEF_BOSS_SIZE)) + grade);
}

std::string_view sceneMenu::dragonStoneRefusal(const GameData& cur) {
    if (cur.ruby < LevelManager::STONE_GET_PRICE) return "NOT_ENOUGHT_RUBY";
    if (cur.bossMax <= 0) return "DRAGON_KILL_NEED";
    return {};
}

void sceneMenu::onClickPopupWeaponDragonStone(int i) {
    if (isMenuInputBlocked() || i < 0 || i >= DRAGON_SLOTS) return;
    if (const std::string_view refusal = dragonStoneRefusal(DataManager::cur()); !refusal.empty())
        return message(GameDef::PopupMsgType_Ok, I18NManager::Get(refusal));
    confirm("DRAGON_STONE_GET", this, &sceneMenu::setBuyStone, i);
}

void sceneMenu::setBuyStone(int i) {
    const LevelManager* levels = LevelManager::instance();
    if (!levels || i < 0 || i >= DRAGON_SLOTS) return;
    GameData& cur = DataManager::cur();
    // Checked again: the answer may come after the rubies were spent elsewhere.
    if (!dragonStoneRefusal(cur).empty()) return;
    const int min = levels->getBossNickName();
    const int max = std::min(std::max(cur.bossMax, min), GameDef::DEF_BOSS_SIZE);
    const int g = rollGrade(min, max, kDragonRate, GameDef::DEF_BOSS_SIZE);
    DataManager::setStoneType(i, rollStonePicture(g));
    DataManager::setStoneGrade(i, g);
    cur.ruby -= LevelManager::STONE_GET_PRICE;
    DataManager::setStonePower(i, rollValue(levels->STONE_MIN, levels->STONE_MAX, g));
    DataManager::setStoneMana(i, rollValue(levels->STONE_MIN, levels->STONE_MAX, g));
    DataManager::setStoneCritical(i, rollValue(levels->STONE_MIN, levels->STONE_MAX, g));
    DataManager::saveData(true);
    refreshPopupWeaponStone();
    refreshCoin();
}

// ---------------------------------------------------------------------------------------------------------
// Mana stones

void sceneMenu::refreshPopupWeaponManaStone() {
    const LevelManager* levels = LevelManager::instance();
    if (!levels) return;
    for (int i = 0; i < MANA_SLOTS; ++i) {
        const StoneSlot& s = manaSlots[i];
        showSlot(s.values, s.grade, DataManager::getManaType(i), DataManager::getManaGrade(i),
                 percentLine("REDUCE_MANA", DataManager::getManaMana(i)));
        showPicture(s.picture, ResourceManager::getMana(i));
    }
    const int a = levels->getManaNickName();
    const std::string grade = I18NManager::Get("GRADE");
    setLabel(textPopupWeaponManaStoneMax,
             a > 1 ? "1" + grade + "~" + std::to_string(a) + grade : "1" + grade);
}

std::string_view sceneMenu::manaStoneRefusal(const GameData& cur) {
    if (static_cast<long long>(cur.lv) + 1 < LevelManager::MANA_STONE_LIMIT_LEVEL)
        return "MANA_STONE_START_MIN";
    if (cur.timeManaStone > 0) return "TIME_LIMIT";
    return {};
}

void sceneMenu::onClickPopupWeaponManaStone(int i) {
    if (isMenuInputBlocked() || i < 0 || i >= MANA_SLOTS) return;
    SoundManager::playSFX("click");
    const std::string_view refusal = manaStoneRefusal(DataManager::cur());
    if (refusal.empty()) return confirm("MANA_STONE_GET", this, &sceneMenu::setBuyMana, i);
    // Both refusals are short notices, not messages; the level one names the level.
    notice(refusal == "MANA_STONE_START_MIN"
               ? I18NManager::Format(I18NManager::Get(refusal),
                                     {std::to_string(LevelManager::MANA_STONE_LIMIT_LEVEL)})
               : I18NManager::Get(refusal));
}

void sceneMenu::setBuyMana(int i) {
    const LevelManager* levels = LevelManager::instance();
    if (!levels || i < 0 || i >= MANA_SLOTS) return;
    GameData& cur = DataManager::cur();
    // Checked again, so a second Yes on a stale box cannot skip the cooldown.
    if (!manaStoneRefusal(cur).empty()) return;
    const int g = rollGrade(1, std::max(levels->getManaNickName(), 1), kManaRate, GameDef::DEF_BOSS_SIZE);
    DataManager::setManaType(i, rollStonePicture(g));
    DataManager::setManaGrade(i, g);
    DataManager::setManaMana(i, rollValue(levels->MANA_MIN, levels->MANA_MAX, g));
    cur.timeManaStone = LevelManager::MANA_STONE_LIMIT_TIME;
    DataManager::saveData(true);
    refreshPopupWeaponManaStone();
}

void sceneMenu::onClickPopupWeaponManaStoneInfo() {
    if (isMenuInputBlocked()) return;
    SoundManager::playSFX("click");
    BossInfoPopup* list = m_bossInfo.get();
    if (!list) return;
    refreshPopupManaStoneInfo();
    list->show(); // clears the one-popup flag, so the table opens over the weapon popup
}

void sceneMenu::refreshPopupManaStoneInfo() {
    const LevelManager* levels = LevelManager::instance();
    BossInfoPopup* list = m_bossInfo.get();
    if (!levels || !list) return;
    const std::string grade = I18NManager::Get("GRADE");
    setLabel(list->textPopupBossInfoDesc, I18NManager::Get("MANA_NICK_HELP"));
    setLabel(list->textPopupBossInfoScore,
             "Lv." + std::to_string(static_cast<long long>(DataManager::cur().lv) + 1));
    for (int r = 0; r < BossInfoPopup::ROWS; ++r) {
        setLabel(list->textPopupBossInfoArange[r], std::to_string(r + 1) + grade);
        std::string name = "Lv." + std::to_string(levels->MANA_NICK_MIN[r + 1]) + " ~ ";
        if (r < BossInfoPopup::ROWS - 1) name += "Lv." + std::to_string(levels->MANA_NICK_MAX[r + 1]);
        setLabel(list->textPopupBossInfoName[r], name);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Soul stones

void sceneMenu::refreshPopupSoulStone() {
    const LevelManager* levels = LevelManager::instance();
    if (!levels) return;
    const GameData& cur = DataManager::cur();
    setLabel(
        textPopupArenaSoulStonePrice,
        Util::GetColorText(std::to_string(LevelManager::SOUL_GET_PRICE) + "Point", GameDef::DEF_RUBY_COLOR));
    setLabel(textPopupArenaSoulStonePoint,
             "(" + I18NManager::Get("SOUL_POINT") + ":" + MenuText::plain(cur.arenaPoint) + ")");
    for (int i = 0; i < SOUL_SLOTS; ++i) {
        const StoneSlot& s = soulSlots[i];
        showSlot(s.values, s.grade, DataManager::getSoulType(i), DataManager::getSoulGrade(i),
                 percentLine("GET_GOLD_SPECIAL", DataManager::getSoulCoin(i)) + "\n" +
                     percentLine("GET_RUBY_SPECIAL", DataManager::getSoulRuby(i)) + "\n" +
                     percentLine("LEVEL_UP_CHANCE", DataManager::getSoulLv(i)));
        showPicture(s.picture, ResourceManager::getSoul(i));
    }
    setLabel(textPopupArenaSoulStoneMax, std::to_string(levels->getSoulNickName()) + "~" +
                                             std::to_string(GameDef::DEF_ARENA_SOUL_MAX) +
                                             I18NManager::Get("GRADE"));
}

std::string_view sceneMenu::soulStoneRefusal(const GameData& cur) {
    if (cur.winCntArena <= LevelManager::SOUL_STONE_START_MIN) return "SOUL_STONE_START_MIN";
    if (cur.arenaPoint < LevelManager::SOUL_GET_PRICE) return "SOUL_STONE_NEED";
    return {};
}

void sceneMenu::onClickPopupArenaSoulStone(int i) {
    if (isMenuInputBlocked() || i < 0 || i >= SOUL_SLOTS) return;
    const std::string_view refusal = soulStoneRefusal(DataManager::cur());
    if (refusal.empty()) return confirm("SOUL_STONE_GET", this, &sceneMenu::setBuySoul, i);
    // Each refusal names its number (the wins to pass, the points a roll costs), coin-coloured.
    const int number =
        refusal == "SOUL_STONE_START_MIN" ? LevelManager::SOUL_STONE_START_MIN : LevelManager::SOUL_GET_PRICE;
    message(GameDef::PopupMsgType_Ok,
            I18NManager::Format(I18NManager::Get(refusal),
                                {Util::GetColorText(std::to_string(number), GameDef::DEF_COIN_COLOR)}));
}

void sceneMenu::setBuySoul(int i) {
    const LevelManager* levels = LevelManager::instance();
    if (!levels || i < 0 || i >= SOUL_SLOTS) return;
    GameData& cur = DataManager::cur();
    // Checked again: the answer may come after the points were spent elsewhere.
    if (!soulStoneRefusal(cur).empty()) return;
    const int g = rollGrade(levels->getSoulNickName(), GameDef::DEF_ARENA_SOUL_MAX, kSoulRate,
                            GameDef::DEF_ARENA_SOUL_MAX);
    DataManager::setSoulType(i, rollStonePicture(g));
    DataManager::setSoulGrade(i, g);
    cur.arenaPoint -= LevelManager::SOUL_GET_PRICE;
    DataManager::setSoulCoin(i, rollValue(levels->SOUL_MIN, levels->SOUL_MAX, g));
    DataManager::setSoulRuby(i, rollValue(levels->SOUL_MIN, levels->SOUL_MAX, g));
    DataManager::setSoulLv(i, rollValue(levels->SOUL_MIN, levels->SOUL_MAX, g));
    DataManager::saveData(true);
    refreshPopupSoulStone();
    refreshCoin();
}
