#include "app/SimPolicy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "balance/LevelManager.h"
#include "battle/flow/UnitManager.h"
#include "battle/flow/sceneGame.h"
#include "core/GameManager.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Widgets.h"
#include "menu/sceneMenu.h"

namespace {

constexpr std::string_view kBattle = "CanvasBattle/PanelGame/";
constexpr std::string_view kBattlePopups = "CanvasBattle/PanelGame/CanvasBattlePopups/";
constexpr std::string_view kMenu = "CanvasPanels/PanelMenu/MenuContent/";
constexpr std::string_view kMsg = "CanvasPopups/PopupMsg/Panel/";
// Ticks a popup takes to open or close before its buttons take a tap.
constexpr int kPopupTicks = 30;
// Ticks a fade into a battle takes, with some to spare.
constexpr int kFadeTicks = 90;
// Ticks before a mode the game refused (no tries, cool-down) is tried again: five game minutes.
constexpr int64_t kModeRetryTicks = 5 * 60 * 60;
// Where the hero's staff stands: the nearest threat is the unit closest to it.
constexpr engine::Vec3 kStaff{0, -3, 0};
// Least game ticks between two trips from a normal stage back to the menu: two minutes.
constexpr int64_t kMenuVisitTicks = 2 * 60 * 60;
// Game ticks without a kill after which a side battle counts as lost: three minutes.
constexpr int64_t kStuckTicks = 3 * 60 * 60;
// A held finger follows its target once it has moved this many pixels.
constexpr float kFollowPixels = 6;

struct ModePaths {
    const char* menuButton;
    const char* popup;
};
constexpr ModePaths kModes[] = {
    {"Modes/ButtonBoss", "CanvasMenuBoss/MenuBoss/Panel/"},
    {"Modes/ButtonArena", "CanvasMenuArena/MenuArena/Panel/"},
    {"Modes/ButtonHero", "CanvasMenuHero/MenuHero/Panel/"},
};
constexpr const char* kMenuPopups[] = {
    "CanvasMenuWeapon/MenuWeapon/Panel/", "CanvasMenuSkill/MenuSkill/Panel/",
    "CanvasMenuDugeon/MenuDugeon/Panel/", "CanvasMenuBoss/MenuBoss/Panel/",
    "CanvasMenuArena/MenuArena/Panel/",   "CanvasMenuHero/MenuHero/Panel/",
};

// The popup each stone family sits in, the menu button that opens it and the section of its slots.
struct StonePaths {
    const char* menuButton;
    const char* popup;
    const char* section;
};
constexpr StonePaths kStones[] = {
    {"Modes/ButtonBoss", "CanvasMenuBoss/MenuBoss/Panel/", "DragonStone/Slot"},
    {"Tiles/ButtonWeapon", "CanvasMenuWeapon/MenuWeapon/Panel/", "ManaStone/Slot"},
    {"Modes/ButtonArena", "CanvasMenuArena/MenuArena/Panel/", "SoulStone/Slot"},
};

// The two pieces joined, in one of a few kept buffers (nothing allocated once they have grown, and the
// policy joins a dozen paths a tick); the text stays valid until four more joins.
std::string_view path(std::string_view a, std::string_view b) {
    static std::string joined[4];
    static unsigned next = 0;
    std::string& s = joined[next++ % 4];
    s.assign(a);
    s.append(b);
    return s;
}

// The node at a path under the main scene, looked up once and kept while it lives (the policy asks for
// the same few dozen every tick).
struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

engine::Node* nodeAt(std::string_view relative) {
    static std::unordered_map<std::string, engine::Handle<engine::Node>, PathHash, std::equal_to<>> cache;
    auto it = cache.find(relative);
    if (it != cache.end() && it->second.isLive()) return it->second.get();
    engine::Node* n = engine::findNode("sceneGame/" + std::string(relative));
    if (n) cache[std::string(relative)] = engine::Handle<engine::Node>(n);
    return n;
}

engine::Node* shownNode(std::string_view relative) {
    engine::Node* n = nodeAt(relative);
    return n && n->activeInHierarchy() ? n : nullptr;
}

bool shown(std::string_view relative) {
    return shownNode(relative) != nullptr;
}

bool shown(const engine::Handle<engine::Node>& node) {
    const engine::Node* n = node.get();
    return n && n->activeInHierarchy();
}

// Reference pixels (720x1280, y down) to pixels of the screen now set, through the same letterbox the
// event system undoes.
engine::Point2 toScreen(engine::Point2 reference) {
    const float w = float(engine::Screen::width() > 0 ? engine::Screen::width() : engine::kReferenceWidth);
    const float h = float(engine::Screen::height() > 0 ? engine::Screen::height() : engine::kReferenceHeight);
    const float scale = std::min(w / engine::kReferenceWidth, h / engine::kReferenceHeight);
    return {reference.x * scale + (w - engine::kReferenceWidth * scale) * 0.5f,
            reference.y * scale + (h - engine::kReferenceHeight * scale) * 0.5f};
}

std::optional<engine::Point2> centreOf(const engine::Node* node) {
    static std::vector<engine::UiElement> elements;
    engine::layoutCanvases(engine::EventSystem::camera(), engine::kReferenceWidth, engine::kReferenceHeight,
                           elements);
    for (const engine::UiElement& e : elements)
        if (e.node == node) return e.toTarget.apply({e.rect.x + e.rect.w * 0.5f, e.rect.y + e.rect.h * 0.5f});
    return std::nullopt;
}

// Missile damage of the chosen skill with the record changed by `change` (undone right after).
template <class Change, class Undo> double damageWith(int skill, Change change, Undo undo) {
    change();
    const double d = LevelManager::instance()->getMissileDamage(skill);
    undo();
    return d;
}

// Hits one shot of each skill lands on a lone unit that outlives it (a boss, the last unit of a stage),
// as a headless battle measures them (SimShotHitsTest): one for the plain shot and the single bursts
// (skills 0, 3, 8), two for the line burst of skill 1, and many for the shots that keep striking while
// they fly or stand: the bouncing shot with its trail of bursts (2), the sparks (4), the lingering
// lightning (5), the homing sparks (6), the strikes along the flight (7) and the strikes for four seconds
// (9). A skill's power is per hit, so a shot deals its damage times these hits.
constexpr double kShotHits[GameDef::DEF_SKILL_SIZE] = {1, 2, 6.75, 1, 16.75, 9.4, 51, 13, 1, 27};

// Hits a second of held fire lands: the shot's hits over the battle's interval between two manual shots
// (longer for skills 4, 6, 7 and 9). Auto fire's period is the same for every skill.
double hitsPerSecond(int skill) {
    const bool slow = skill == 4 || skill == 6 || skill == 7 || skill == 9;
    return kShotHits[skill] / (slow ? GameDef::DEF_FIRE_TERM_LIMIT_L : GameDef::DEF_FIRE_TERM_LIMIT);
}

// What a second of held fire with a skill at a level is worth, in skill power (the player's own power
// multiplies every skill alike).
double worthOf(const LevelManager& levels, int skill, int lv) {
    return hitsPerSecond(skill) * levels.getSkillPower(skill, lv);
}

// How much better the coins of a path of levels of skill n do than the same coins spent on the fired
// skill s, at the best point of the path from where n overtakes s to ten levels past it: what n's fire is
// then worth beyond s's now, over what s's fire would be worth beyond now (its levels bought whole from
// the same coins, the last one in part). Zero when n does not overtake s within the levels looked at.
double pathAdvantage(const LevelManager& levels, int n, int fromN, int s, int fromS) {
    // A skill opened late starts hundreds of levels behind the fired one: the path may run as many levels
    // as the fired skill has, and 400 more.
    constexpr int kLevels = 400, kPast = 10;
    const int last = fromN + std::max(kLevels, fromS - fromN + kLevels);
    const double now = worthOf(levels, s, fromS);
    double coins = 0, spent = 0, best = 0;
    int fired = fromS, overtaken = -1;
    for (int l = fromN; l < last && (overtaken < 0 || l <= overtaken + kPast); ++l) {
        coins += levels.getSkillUpgradePrice(n, l);
        if (!std::isfinite(coins)) break;
        while (fired < fromS + 4 * kLevels && spent + levels.getSkillUpgradePrice(s, fired) <= coins)
            spent += levels.getSkillUpgradePrice(s, fired++);
        const double ahead = worthOf(levels, n, l + 1) - now;
        if (ahead <= 0) continue;
        if (overtaken < 0) overtaken = l;
        const double part = (coins - spent) / levels.getSkillUpgradePrice(s, fired);
        const double whole = worthOf(levels, s, fired);
        const double then = whole + part * (worthOf(levels, s, fired + 1) - whole) - now;
        if (then <= 0) return std::numeric_limits<double>::infinity();
        best = std::max(best, ahead / then);
    }
    return best;
}

} // namespace

bool SimPolicy::gameReady() {
    static engine::Handle<sceneManager> scenes;
    static engine::Handle<UnitManager> units;
    static engine::Handle<sceneGame> game;
    static engine::Handle<LevelManager> levels;
    static int countdown = 0;
    if (scenes.isLive() && units.isLive() && game.isLive() && levels.isLive()) return DataManager::hasCur();
    if (countdown-- > 0) return false;
    countdown = 60;
    scenes = engine::Handle<sceneManager>(engine::findFirstLive<sceneManager>());
    units = engine::Handle<UnitManager>(engine::findFirstLive<UnitManager>());
    game = engine::Handle<sceneGame>(engine::findFirstLive<sceneGame>());
    levels = engine::Handle<LevelManager>(engine::findFirstLive<LevelManager>());
    return scenes.isLive() && units.isLive() && game.isLive() && levels.isLive() && DataManager::hasCur();
}

double SimPolicy::shotHits(int skill) {
    return skill >= 0 && skill < GameDef::DEF_SKILL_SIZE ? kShotHits[skill] : 0;
}

double SimPolicy::fireWorth(int skill, int lv) {
    const LevelManager* levels = LevelManager::instance();
    return levels && skill >= 0 && skill < GameDef::DEF_SKILL_SIZE ? ::worthOf(*levels, skill, lv) : 0;
}

int SimPolicy::highestLearned() {
    const DataManager* data = DataManager::instance();
    if (!data) return 0;
    for (int s = GameDef::DEF_SKILL_SIZE - 1; s > 0; --s)
        if (data->getSkillLv(s) > 0) return s;
    return 0;
}

int SimPolicy::chosenSkill() {
    const DataManager* data = DataManager::instance();
    const LevelManager* levels = LevelManager::instance();
    if (!data || !levels || !DataManager::hasCur()) return 0;
    const GameData& cur = DataManager::cur();
    // Decided again only when a skill level or the mana bar changes (asked every tick in battle).
    static int seenLv[GameDef::DEF_SKILL_SIZE] = {};
    static double seenMp = -1;
    static int chosen = 0;
    bool same = seenMp == cur.mpMax;
    for (int s = 0; s < GameDef::DEF_SKILL_SIZE; ++s) {
        const int lv = data->getSkillLv(s);
        same = same && seenLv[s] == lv;
        seenLv[s] = lv;
    }
    seenMp = cur.mpMax;
    if (same) return chosen;
    // The learned skill whose shot is worth most on a crowd, among those a full bar can pay for; on a tie
    // the newer one.
    chosen = 0;
    double best = worthOf(*levels, 0, std::max(data->getSkillLv(0), 1));
    for (int s = 1; s < GameDef::DEF_SKILL_SIZE; ++s) {
        const int lv = data->getSkillLv(s);
        if (lv <= 0 || levels->getMPBySkill(s, lv) > cur.mpMax) continue;
        const double worth = worthOf(*levels, s, lv);
        if (worth >= best) {
            best = worth;
            chosen = s;
        }
    }
    return chosen;
}

double SimPolicy::refillPrice() {
    const LevelManager* levels = LevelManager::instance();
    return levels ? levels->getRubySpentByRetry(GameManager::gameType) : 0;
}

std::optional<SimPolicy::Choice> SimPolicy::bestUpgrade() {
    LevelManager* levels = LevelManager::instance();
    DataManager* data = DataManager::instance();
    if (!levels || !data || !DataManager::hasCur()) return std::nullopt;
    GameData& cur = DataManager::cur();
    const int s = chosenSkill();
    // The next skill costs rubies only: opened as soon as it is affordable (it is fired once it is the
    // better shot, raised before that while its levels are cheap).
    for (int n = highestLearned() + 1; n < GameDef::DEF_SKILL_SIZE; ++n) {
        Choice open;
        open.kind = Choice::Kind::SkillOpen;
        open.skill = n;
        open.rubyPrice = levels->getSkillOpenPrice(n);
        if (canAfford(open)) return open;
        break;
    }
    const double base = levels->getMissileDamage(s) * hitsPerSecond(s);
    std::optional<Choice> best;
    // Coins can be saved up for the best buy; rubies the staff also wants cannot be earned by waiting in
    // the same way, so a buy the rubies do not cover is passed over.
    auto consider = [&](Choice c, double gain, double coins) {
        c.gainPerCoin = gain / std::max(coins, 1.0);
        if (!std::isfinite(c.gainPerCoin) || c.gainPerCoin <= 0) return;
        if (c.kind == Choice::Kind::Weapon ? cur.ruby <= c.rubyPrice : cur.ruby < c.rubyPrice) return;
        if (!best || c.gainPerCoin > best->gainPerCoin) best = c;
    };
    const int g = cur.lvWeapon;
    if (g < GameDef::DEF_WEAPON_SIZE - 1) {
        Choice w;
        w.coinPrice = levels->getWeaponUpgradeNeedCoinByLv(g);
        w.rubyPrice = levels->getWeaponUpgradeNeedRubyByLv(g);
        const double d = damageWith(
            s, [&] { cur.lvWeapon = g + 1; }, [&] { cur.lvWeapon = g; });
        consider(w, d * hitsPerSecond(s) - base, w.coinPrice);
    }
    const int lv = data->getSkillLv(s);
    if (lv > 0) {
        Choice r;
        r.kind = Choice::Kind::SkillRaise;
        r.skill = s;
        r.coinPrice = levels->getSkillUpgradePrice(s, lv);
        const double d = damageWith(
            s, [&] { data->setSkillLv(s, lv + 1); }, [&] { data->setSkillLv(s, lv); });
        consider(r, d * hitsPerSecond(s) - base, r.coinPrice);
    }
    // A weaker learned skill competes through its path of levels: when the coins of that path do better
    // on it than on the fired skill (see pathAdvantage), its next level is the buy, at the fired skill's
    // own gain per coin times that advantage. The advantage depends on the two skills' levels only and
    // is kept until one of them changes (the menu asks for the best buy every tick).
    struct Path {
        int fired = -1, firedLv = -1, lv = -1;
        double advantage = 0;
    };
    static Path paths[GameDef::DEF_SKILL_SIZE];
    for (int n = 0; n < GameDef::DEF_SKILL_SIZE && lv > 0; ++n) {
        const int from = data->getSkillLv(n);
        if (n == s || from <= 0) continue;
        Path& p = paths[n];
        if (p.fired != s || p.firedLv != lv || p.lv != from)
            p = {s, lv, from, pathAdvantage(*levels, n, from, s, lv)};
        if (p.advantage <= 1 || levels->getMPBySkill(n, from) > cur.mpMax) continue;
        const double firedStep = (worthOf(*levels, s, lv + 1) - worthOf(*levels, s, lv)) /
                                 levels->getSkillUpgradePrice(s, lv) * base / worthOf(*levels, s, lv);
        Choice r;
        r.kind = Choice::Kind::SkillRaise;
        r.skill = n;
        r.coinPrice = levels->getSkillUpgradePrice(n, from);
        consider(r, std::min(p.advantage, 1e300) * firedStep, 1.0);
    }
    return best;
}

std::optional<SimPolicy::StoneChoice> SimPolicy::nextStone() {
    const LevelManager* levels = LevelManager::instance();
    const DataManager* data = DataManager::instance();
    if (!levels || !data || !DataManager::hasCur()) return std::nullopt;
    const GameData& cur = DataManager::cur();
    using Family = StoneChoice::Family;
    // The slot with nothing in it, else the one with the smallest value; its value too.
    auto weakest = [](int slots, auto type, auto value) {
        std::pair<int, double> w{0, 1e300};
        for (int i = 0; i < slots; ++i) {
            const double v = type(i) > 0 ? value(i) : -1;
            if (v < w.second) w = {i, v};
        }
        return w;
    };

    // A roll the menu allows, and rubies left for a reserve (below).
    if (sceneMenu::dragonStoneRefusal(cur).empty()) {
        const auto [slot, power] = weakest(3, DataManager::getStoneType,
                                           [](int i) { return double(DataManager::getStonePower(i)); });
        const int nick = levels->getBossNickName();
        const int top = std::clamp(std::max(cur.bossMax, nick), 1, GameDef::DEF_BOSS_SIZE);
        double reserve = levels->getRubySpentByRetry(GameDef::GameType_Normal);
        if (cur.lvWeapon < GameDef::DEF_WEAPON_SIZE - 1)
            reserve += levels->getWeaponUpgradeNeedRubyByLv(cur.lvWeapon);
        if (power >= 0) {
            // A reroll waits for the next skill's price on top, and stops once no roll can beat the slot.
            if (const int n = highestLearned() + 1; n < GameDef::DEF_SKILL_SIZE)
                reserve += levels->getSkillOpenPrice(n);
            if (power >= int(levels->STONE_MAX[top - 1])) reserve = 1e300;
        }
        if (cur.ruby >= LevelManager::STONE_GET_PRICE + reserve) return StoneChoice{Family::Dragon, slot};
    }
    if (sceneMenu::manaStoneRefusal(cur).empty()) {
        const auto [slot, mana] =
            weakest(2, DataManager::getManaType, [](int i) { return double(DataManager::getManaMana(i)); });
        (void)mana;
        return StoneChoice{Family::Mana, slot};
    }
    if (sceneMenu::soulStoneRefusal(cur).empty()) {
        const auto [slot, sum] = weakest(3, DataManager::getSoulType, [](int i) {
            return double(DataManager::getSoulCoin(i)) + DataManager::getSoulRuby(i) +
                   DataManager::getSoulLv(i);
        });
        if (sum < 3.0 * int(levels->SOUL_MAX[GameDef::DEF_ARENA_SOUL_MAX - 1]))
            return StoneChoice{Family::Soul, slot};
    }
    return std::nullopt;
}

bool SimPolicy::canAfford(const Choice& c) {
    const GameData& cur = DataManager::cur();
    // The staff wants more than its prices (a balance equal to them is refused); skills take the price.
    if (c.kind == Choice::Kind::Weapon) return cur.coin > c.coinPrice && cur.ruby > c.rubyPrice;
    return cur.coin >= c.coinPrice && cur.ruby >= c.rubyPrice;
}

bool SimPolicy::levelReached(int mode) {
    // The level each mode's popup recommends: the player waits for it.
    const LevelManager* levels = LevelManager::instance();
    if (!levels) return false;
    const int need = mode == kBoss    ? levels->BOSS_LEVEL_LIMIT
                     : mode == kArena ? levels->ARENA_LEVEL_LIMIT
                                      : levels->HERO_LEVEL_LIMIT;
    return DataManager::cur().lv >= need;
}

bool SimPolicy::wantsMenu() const {
    if (m_now < m_nextMenuVisit) return false;
    if (const std::optional<Choice> best = bestUpgrade(); best && canAfford(*best)) return true;
    for (int m = 0; m < kModeCount; ++m)
        if (m_now >= m_modeRetryAt[m] && levelReached(m)) return true;
    return wantedStone().has_value();
}

bool SimPolicy::tapStoneSlot() {
    const std::optional<StoneChoice> want = wantedStone();
    if (!want || want->family != m_stoneFamily) return false;
    const StonePaths& p = kStones[int(m_stoneFamily)];
    return tap(path(p.popup, path(p.section, std::to_string(want->slot + 1))));
}

void SimPolicy::press(engine::InputEvent::Type type, engine::Point2 screen) {
    engine::InputEvent e;
    e.type = type;
    e.position = {screen.x, screen.y};
    engine::Input::queue(e);
}

bool SimPolicy::tap(std::string_view relative) {
    engine::Node* node = shownNode(relative);
    if (!node) return false;
    auto* control = node->getComponent<engine::Selectable>();
    if (!control) return false;
    const std::optional<engine::Point2> centre = centreOf(node);
    if (!centre) return false;
    const engine::Point2 at = toScreen(*centre);
    if (engine::EventSystem::controlAt(at) != control) return false;
    releaseHold();
    press(engine::InputEvent::Type::PointerDown, at);
    engine::InputEvent up;
    up.type = engine::InputEvent::Type::PointerUp;
    up.position = {at.x, at.y};
    m_next.push_back(up);
    return true;
}

void SimPolicy::releaseHold() {
    if (!m_holding) return;
    press(engine::InputEvent::Type::PointerUp, m_holdAt);
    m_holding = false;
}

void SimPolicy::act() {
    ++m_now;
    if (!m_next.empty()) {
        for (const engine::InputEvent& e : m_next) engine::Input::queue(e);
        m_next.clear();
        return;
    }
    if (m_wait > 0) {
        --m_wait;
        return;
    }
    if (!gameReady()) return;
    sceneManager* mgr = sceneManager::instance();
    if (!mgr) return;
    // A message box (a refusal, a notice with a button) is answered first, whatever is under it.
    if (tap(path(kMsg, "ButtonOk")) || tap(path(kMsg, "ButtonYes"))) return wait(kPopupTicks);
    if (shown(mgr->panelGame))
        battle();
    else if (shown(mgr->panelMenu))
        menu();
}

void SimPolicy::battle() {
    m_step = Step::Idle;
    if (shown(path(kBattlePopups, "PopupRetry"))) {
        releaseHold();
        // The refill while the rubies cover it, at most three times in a battle; then home.
        const bool refill = DataManager::cur().ruby >= refillPrice() && m_battleRefills < 3;
        if (refill ? tap(path(kBattlePopups, "PopupRetry/Panel/ButtonRefill"))
                   : tap(path(kBattlePopups, "PopupRetry/Panel/ButtonHome"))) {
            m_battleRefills += refill ? 1 : 0;
            if (!refill) m_battleRefills = 0;
            wait(kPopupTicks);
        }
        return;
    }
    if (shown(path(kBattlePopups, "PopupGameReward"))) {
        releaseHold();
        if (tap(path(kBattlePopups, "PopupGameReward/Panel/ButtonOkCenter")) ||
            tap(path(kBattlePopups, "PopupGameReward/Panel/ButtonRow/ButtonOk"))) {
            m_battleRefills = 0;
            wait(kPopupTicks);
        }
        return;
    }
    if (shown(path(kBattlePopups, "PopupPause"))) {
        if (m_leaving ? tap(path(kBattlePopups, "PopupPause/Panel/ButtonLeave"))
                      : tap(path(kBattlePopups, "PopupPause/Panel/ButtonResume"))) {
            m_leaving = false;
            wait(kFadeTicks);
        }
        return;
    }
    const sceneGame* game = sceneGame::instance();
    if (GameManager::isPause || GameManager::isHold || (game && game->m_bShowPopup)) return;
    GameData& cur = DataManager::cur();
    const int skill = chosenSkill();
    if (cur.skillOpenCur != skill && tap(path(kBattle, "HudBottom/Skills/Skill" + std::to_string(skill))))
        return wait(kPopupTicks);
    if (cur.auto_ == 0 && tap(path(kBattle, "Auto/Button"))) return;
    // A side battle where nothing has fallen for three minutes cannot be won: leave it, as a player would.
    if (cur.achievementKillEnermyCnt != m_killsSeen) {
        m_killsSeen = cur.achievementKillEnermyCnt;
        m_lastKillAt = m_now;
    }
    if (GameManager::gameType != GameDef::GameType_Normal && m_now - m_lastKillAt > kStuckTicks &&
        tap(path(kBattle, "ButtonPause"))) {
        m_leaving = true;
        m_lastKillAt = m_now;
        return wait(kPopupTicks);
    }
    // Back to the menu from a normal stage to buy an upgrade or try a side mode, at most every two minutes,
    // and only on a stage the stage popup starts from again (every fifth), so no progress is lost.
    if (GameManager::gameType == GameDef::GameType_Normal && cur.stageCur % 5 == 0 && wantsMenu() &&
        tap(path(kBattle, "ButtonPause"))) {
        m_leaving = true;
        m_nextMenuVisit = m_now + kMenuVisitTicks;
        return wait(kPopupTicks);
    }

    UnitManager* units = UnitManager::instance();
    const engine::Vec3 target = units ? units->getNearestEnemryPos(kStaff, 0) : engine::Vec3{};
    if (target.x == 0 && target.y == 0 && target.z == 0) {
        releaseHold();
        return;
    }
    const engine::Point2 at =
        toScreen(engine::EventSystem::camera().worldToScreen(engine::Point2{target.x, target.y}));
    if (!m_holding) {
        // The finger lands on the unit only where no control takes the press (the HUD stays untouched).
        if (engine::EventSystem::controlAt(at)) return;
        press(engine::InputEvent::Type::PointerDown, at);
        m_holding = true;
        m_holdAt = at;
    } else if (std::fabs(at.x - m_holdAt.x) + std::fabs(at.y - m_holdAt.y) > kFollowPixels) {
        press(engine::InputEvent::Type::PointerMove, at);
        m_holdAt = at;
    }
}

bool SimPolicy::closeMenuPopups() {
    for (const char* popup : kMenuPopups)
        if (tap(path(popup, "ButtonClose"))) return true;
    return false;
}

void SimPolicy::menu() {
    ++m_stepTicks;
    // A step that led nowhere in ten seconds starts over from a bare menu.
    if (m_step != Step::Idle && m_stepTicks > 600) {
        if (m_step == Step::ModeOpened || m_step == Step::ModeStarted || m_step == Step::ModeLaunched)
            m_modeRetryAt[m_mode] = m_now + kModeRetryTicks;
        m_step = Step::Idle;
    }
    auto next = [&](Step step) {
        m_step = step;
        m_stepTicks = 0;
        wait(kPopupTicks);
    };
    const std::optional<Choice> best = bestUpgrade();
    const bool affordable = best && canAfford(*best);
    switch (m_step) {
    case Step::Idle:
        if (closeMenuPopups()) return wait(kPopupTicks);
        if (affordable) {
            if (best->kind == Choice::Kind::Weapon && tap(path(kMenu, "Tiles/ButtonWeapon")))
                return next(Step::WeaponOpened);
            if (best->kind != Choice::Kind::Weapon && tap(path(kMenu, "Tiles/ButtonSkill"))) {
                m_skill = best->skill;
                return next(Step::SkillOpened);
            }
        }
        if (const std::optional<StoneChoice> stone = wantedStone();
            stone && tap(path(kMenu, kStones[int(stone->family)].menuButton))) {
            m_stoneFamily = stone->family;
            return next(Step::StoneOpened);
        }
        for (int m = 0; m < kModeCount; ++m) {
            if (m_now < m_modeRetryAt[m] || !levelReached(m)) continue;
            if (tap(path(kMenu, kModes[m].menuButton))) {
                m_mode = m;
                return next(Step::ModeOpened);
            }
        }
        if (tap(path(kMenu, "Modes/ButtonDugeon"))) return next(Step::StageOpened);
        return;
    case Step::WeaponOpened:
        if (affordable && best->kind == Choice::Kind::Weapon &&
            tap("CanvasMenuWeapon/MenuWeapon/Panel/ButtonUpgrade")) {
            ++m_upgrades;
            return wait(2);
        }
        if (tap("CanvasMenuWeapon/MenuWeapon/Panel/ButtonClose")) next(Step::Idle);
        return;
    case Step::SkillOpened:
        if (tap("CanvasMenuSkill/MenuSkill/Panel/Skills/Skill" + std::to_string(m_skill)))
            next(Step::SkillPicked);
        return;
    case Step::SkillPicked:
        if (affordable && best->kind != Choice::Kind::Weapon && best->skill == m_skill) {
            if (tap("CanvasMenuSkill/MenuSkill/Panel/PopupSkillGroupUpgrade/ButtonUpgrade") ||
                tap("CanvasMenuSkill/MenuSkill/Panel/PopupSkillGroupBuy/ButtonLearn")) {
                ++m_upgrades;
                return wait(2);
            }
        }
        if (tap("CanvasMenuSkill/MenuSkill/Panel/ButtonClose")) next(Step::Idle);
        return;
    case Step::StageOpened:
        // The best stage reached, then start.
        if (tap("CanvasMenuDugeon/MenuDugeon/Panel/ButtonRightAll")) next(Step::StageSet);
        return;
    case Step::StageSet:
        if (tap("CanvasMenuDugeon/MenuDugeon/Panel/ButtonStart")) {
            next(Step::Idle);
            wait(kFadeTicks);
        }
        return;
    case Step::ModeOpened:
        // Start twice: the first press of the boss start asks, the second goes.
        if (tap(path(kModes[m_mode].popup, "ButtonStart"))) {
            m_step = Step::ModeStarted;
            wait(3);
        }
        return;
    case Step::ModeStarted:
        tap(path(kModes[m_mode].popup, "ButtonStart"));
        m_step = Step::ModeLaunched;
        return wait(kFadeTicks);
    case Step::StoneOpened:
        // The slot's confirmation is answered Yes by the message handler before the next look here.
        if (tapStoneSlot()) {
            m_step = Step::StoneAsked;
            m_stepTicks = 0;
            return wait(kPopupTicks);
        }
        if (tap(path(kStones[int(m_stoneFamily)].popup, "ButtonClose"))) next(Step::Idle);
        return;
    case Step::StoneAsked:
        ++m_stonesRolled[int(m_stoneFamily)];
        m_step = Step::StoneOpened;
        return;
    case Step::ModeLaunched:
        // Still on the menu after the fade's time: the game refused (no tries, a cool-down); later.
        m_modeRetryAt[m_mode] = m_now + kModeRetryTicks;
        if (tap(path(kModes[m_mode].popup, "ButtonClose")))
            next(Step::Idle);
        else
            m_step = Step::Idle;
        return;
    }
}
