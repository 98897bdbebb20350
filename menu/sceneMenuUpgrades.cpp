// The weapon and skill popups of the menu: staff grades bought with coin and ruby together, skills opened
// with ruby and raised with coin, and the skill reset that refunds the upgrade coin.
#include "audio/SoundManager.h"
#include "balance/LevelManager.h"
#include "balance/MoneyManager.h"
#include "battle/actors/ResourceManager.h"
#include "core/Util.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widgets.h"
#include "i18n/I18NManager.h"
#include "menu/MenuText.h"
#include "menu/sceneMenu.h"

namespace {

// Falls back to the plain number when there is no MoneyManager instance, so the labels still get a
// text. The unit word is not part of the result; callers append gold() or ruby() where they want
// one.
std::string money(double amount, int type) {
    const MoneyManager* m = MoneyManager::instance();
    return m ? m->getMoney(amount, type) : MenuText::plain(amount);
}

// The leading space belongs to the result, so callers join it straight onto an amount.
std::string gold() {
    return " " + I18NManager::Get("GOLD");
}

std::string ruby() {
    return " " + I18NManager::Get("RUBY");
}

// Returns void so that a handler can write "return refuse(...)" and stop in one statement. Without
// a sceneManager no message appears, but the handler still returns and nothing is bought.
void refuse(std::string_view key) {
    if (sceneManager* mgr = sceneManager::instance())
        mgr->showPopupMsg(GameDef::PopupMsgType_Ok, I18NManager::Get(key), nullptr);
}

// Magic power, mana and bonus damage of one staff grade, one per line.
std::string weaponLines(const LevelManager& levels, int grade) {
    return I18NManager::Get("MAGIC_POWER") + " : " +
           money(levels.getWeaponPowerByLv(grade), MoneyManager::MoneyType_One) + "\n" +
           I18NManager::Get("MANA") + " : " +
           money(levels.getWeaponManaByLv(grade), MoneyManager::MoneyType_One) + "\n" +
           I18NManager::Get("ADD_DAMAGE") + " : " + MenuText::plain(levels.getWeaponAddDamage(grade)) + "%";
}

// The staff picture of a grade; the menu's staff icon where a grade has no picture.
void showStaff(const engine::Handle<engine::Image>& image, int grade) {
    engine::Image* i = image.get();
    // The handle may resolve to nothing; the picture is then skipped and the rest of the popup is
    // still filled.
    if (!i) return;
    engine::SpriteRef staff = ResourceManager::getStaff(grade);
    i->setSprite(staff ? staff : engine::loadSprite("art/menu/icon_weapon"));
}

} // namespace

void sceneMenu::bindWeapon(engine::LayoutBinder& binder) {
    binder.bind("menuWeapon", menuWeapon);
    binder.bind("textPopupWeaponPrice", textPopupWeaponPrice);
    binder.bind("textPopupWeaponPower1", textPopupWeaponPower1);
    binder.bind("textPopupWeaponPower2", textPopupWeaponPower2);
    binder.bind("imgPopupWeapon1", imgPopupWeapon1);
    binder.bind("imgPopupWeapon2", imgPopupWeapon2);
    binder.bind("textPopupWeaponName1", textPopupWeaponName1);
    binder.bind("textPopupWeaponName2", textPopupWeaponName2);
    binder.bind("textPopupWeaponTimeLimit", textPopupWeaponTimeLimit);
    bindClick(binder, "onClickPopupWeaponUpgrade", this, &sceneMenu::onClickPopupWeaponUpgrade);
    bindClick(binder, "onClickPopupWeaponClose", this, &sceneMenu::onClickPopupWeaponClose);
}

void sceneMenu::bindSkill(engine::LayoutBinder& binder) {
    binder.bind("menuSkill", menuSkill);
    for (int i = 0; i < GameDef::DEF_SKILL_SIZE; ++i) {
        binder.bind("selectSkill" + std::to_string(i), selectSkill[i]);
        binder.bind("darkSkill" + std::to_string(i), darkSkill[i]);
    }
    binder.bind("textPopupSkillName", textPopupSkillName);
    binder.bind("textPopupSkillDesc", textPopupSkillDesc);
    binder.bind("textPopupSkillNextLv", textPopupSkillNextLv);
    binder.bind("textPopupSkillNextDamage", textPopupSkillNextDamage);
    binder.bind("textPopupSkillNextNeedMana", textPopupSkillNextNeedMana);
    binder.bind("textPopupSkillNextPrice", textPopupSkillNextPrice);
    binder.bind("textPopupSkillOPenPrice", textPopupSkillOPenPrice);
    binder.bind("popupSkillGroupBuy", popupSkillGroupBuy);
    binder.bind("popupSkillGroupUpgrade", popupSkillGroupUpgrade);
    binder.bind("popupSkillButtonInit", popupSkillButtonInit);
    bindClick(binder, "onClickMenuPopupSkillByNum", this, &sceneMenu::onClickMenuPopupSkillByNum);
    bindClick(binder, "onClickMenuPopupSkillUpgrade", this, &sceneMenu::onClickMenuPopupSkillUpgrade);
    bindClick(binder, "onClickMenuPopupSkillInit", this, &sceneMenu::onClickMenuPopupSkillInit);
    bindClick(binder, "onClickPopupSkillClose", this, &sceneMenu::onClickPopupSkillClose);
}

// ---------------------------------------------------------------------------------------------------------
// Weapon

void sceneMenu::refreshPopupWeapon() {
    // Fills the popup as two columns, the current grade g on side 1 and the next grade n on side
    // 2. Without a LevelManager the labels keep their former text.
    const LevelManager* levels = LevelManager::instance();
    if (!levels) return;
    const int g = DataManager::cur().lvWeapon;
    const int n = g + 1;
    // The price of a step is looked up with the grade it starts from. onClickPopupWeaponUpgrade
    // uses the same lookup, so the amounts shown are the amounts charged; change both together.
    setLabel(textPopupWeaponPrice,
             Util::GetColorText(
                 money(levels->getWeaponUpgradeNeedCoinByLv(g), MoneyManager::MoneyType_Three) + gold(),
                 GameDef::DEF_COIN_COLOR) +
                 ", " +
                 Util::GetColorText(
                     money(levels->getWeaponUpgradeNeedRubyByLv(g), MoneyManager::MoneyType_One) + ruby(),
                     GameDef::DEF_RUBY_COLOR));
    setLabel(textPopupWeaponPower1, weaponLines(*levels, g));
    setLabel(textPopupWeaponPower2, weaponLines(*levels, n));
    showStaff(imgPopupWeapon1, g);
    showStaff(imgPopupWeapon2, n);
    // lvWeapon counts from 0 while the player sees grades from 1: lvWeapon 0 shows 1 on the left
    // and 2 on the right. Widening before the addition keeps the sum from overflowing int.
    setLabel(textPopupWeaponName1, std::to_string(static_cast<long long>(g) + 1) + I18NManager::Get("GRADE"));
    setLabel(textPopupWeaponName2, std::to_string(static_cast<long long>(g) + 2) + I18NManager::Get("GRADE"));
    refreshPopupManaStoneInfo();
}

void sceneMenu::onClickPopupWeaponUpgrade() {
    SoundManager::playSFX("click");
    const LevelManager* levels = LevelManager::instance();
    if (!levels) return;
    GameData& cur = DataManager::cur();
    const int g = cur.lvWeapon;
    // The highest grade index is DEF_WEAPON_SIZE - 1. From DEF_WEAPON_SIZE - 2 one more purchase
    // is still allowed, and it lands on the top. Testing this first means no price is asked for a
    // step beyond the top grade.
    if (g >= GameDef::DEF_WEAPON_SIZE - 1) return refuse("NOT_OPEN_YET");
    const double coinPrice = levels->getWeaponUpgradeNeedCoinByLv(g);
    const double rubyPrice = levels->getWeaponUpgradeNeedRubyByLv(g);
    // The staff needs more than its price; a balance equal to it is refused.
    if (cur.coin <= coinPrice) return refuse("NOT_ENOUGHT_COIN");
    // Both balances are tested before any field changes, so a refusal for ruby leaves the coin
    // untouched. With a price of 50, a balance of 50 ruby is refused and 51 passes.
    if (cur.ruby <= rubyPrice) return refuse("NOT_ENOUGHT_RUBY");
    cur.lvWeapon += 1;
    cur.coin -= coinPrice;
    cur.ruby -= rubyPrice;
    // Saved after the grade and both balances have changed, so the record never stores the new
    // staff without its payment.
    DataManager::saveData(true);
    refreshCoin();
    refreshPopupWeapon();
}

void sceneMenu::onClickPopupWeaponClose() {
    SoundManager::playSFX("click");
    closePopup(menuWeapon.get());
}

// ---------------------------------------------------------------------------------------------------------
// Skills

void sceneMenu::refreshPopupSkill() {
    // Rebuilds the whole popup from popoupSkillIndex and the stored levels. It changes no game
    // data, so it can run after any selection, purchase or reset.
    const LevelManager* levels = LevelManager::instance();
    const DataManager* data = DataManager::instance();
    if (!levels || !data) return;
    const int s = popoupSkillIndex;
    const std::string k = std::to_string(s + 1);
    // A level of 0 or below means the skill is locked; 1 is the level it has once opened.
    const int L = data->getSkillLv(s);

    for (int i = 0; i < GameDef::DEF_SKILL_SIZE; ++i) {
        setShown(selectSkill[i], i == s);
        setShown(darkSkill[i], data->getSkillLv(i) <= 0);
    }

    // These four bonuses are printed in brackets and are not added to the level, power or mana in
    // this method. The bracketed parts of the description and name are left out for a locked
    // skill.
    const double levelBonus = levels->getHeroItemAddSkillLevelUp();
    const double stoneBonus = levels->getDevilStoneAddSkill();
    const double damageBonus = levels->getHeroItemAddSkillDamage();
    const double manaCut = levels->getHeroItemAddSkillNeedMana();
    const double power = levels->getSkillPower(s, L);
    const double mana = levels->getMPBySkill(s, L);

    std::string desc =
        I18NManager::Get("SKILL_DESC_" + k) + "\n" +
        Util::GetColorText(I18NManager::Get("NEED_MANA") + money(mana, MoneyManager::MoneyType_One),
                           GameDef::DEF_MANA_COLOR);
    if (manaCut > 0 && L > 0)
        desc += Util::GetColorText(" (-" + MenuText::plain(manaCut) + "%)", GameDef::DEF_MANA_COLOR);
    // Power is a multiplier, shown as a percentage: 1.5 becomes 150%.
    desc += "\n" + Util::GetColorText(I18NManager::Get("DAMAGE") +
                                          money(power * 100, MoneyManager::MoneyType_One) + "%",
                                      GameDef::DEF_DAMAGE_COLOR);
    if (damageBonus > 0 && L > 0)
        desc += Util::GetColorText(" (+" + MenuText::plain(damageBonus) + "%)", GameDef::DEF_DAMAGE_COLOR);
    setLabel(textPopupSkillDesc, desc);

    std::string name = " Lv." + std::to_string(L) + " " + I18NManager::Get("SKILL_NAME_" + k);
    // The stored level stays separate from the bonuses: level 3 with a hero-item bonus of 2 and a
    // devil-stone bonus of 1 reads Lv.3, then (+3) after the name.
    if (L > 0 && (levelBonus > 0 || stoneBonus > 0))
        name += " (+" + MenuText::plain(levelBonus + stoneBonus) + ")";
    setLabel(textPopupSkillName, name);

    // Level 1 has no upgrade coin to give back, so the reset appears from level 2, matching the
    // test in onClickMenuPopupSkillInit.
    setShown(popupSkillButtonInit, L > 1);
    setShown(popupSkillGroupBuy, L <= 0);
    setShown(popupSkillGroupUpgrade, L > 0);
    if (L <= 0) {
        setLabel(textPopupSkillOPenPrice,
                 I18NManager::Get("PRICE") +
                     Util::GetColorText(MenuText::plain(levels->getSkillOpenPrice(s)) + ruby(),
                                        GameDef::DEF_RUBY_COLOR));
        // The next-level labels sit out for a locked skill; they keep their old text and are
        // filled on the first refresh after it is opened.
        return;
    }
    std::string nextLv = "Lv." + std::to_string(static_cast<long long>(L) + 1);
    // Only the hero-item bonus marks the next level; the devil-stone bonus shows on the name line alone.
    if (levelBonus > 0) nextLv += " (+" + MenuText::plain(levelBonus + stoneBonus) + ")";
    setLabel(textPopupSkillNextLv, nextLv);
    std::string nextDamage = I18NManager::Get("DAMAGE") +
                             money(levels->getSkillPower(s, L + 1) * 100, MoneyManager::MoneyType_One) + "%";
    if (damageBonus > 0) nextDamage += " (+" + MenuText::plain(damageBonus) + "%)";
    setLabel(textPopupSkillNextDamage, nextDamage);
    std::string nextMana =
        I18NManager::Get("NEED_MANA") + money(levels->getMPBySkill(s, L + 1), MoneyManager::MoneyType_One);
    if (manaCut > 0) nextMana += " (-" + MenuText::plain(manaCut) + "%)";
    setLabel(textPopupSkillNextNeedMana, nextMana);
    // The price is looked up with the current level L, not L + 1, as in the purchase and the
    // refund.
    setLabel(textPopupSkillNextPrice,
             I18NManager::Get("UPGRADE_PRICE") + "\n" +
                 Util::GetColorText(money(levels->getSkillUpgradePrice(s, L), MoneyManager::MoneyType_Three) +
                                        gold(),
                                    GameDef::DEF_COIN_COLOR));
}

void sceneMenu::onClickMenuPopupSkillByNum(int num) {
    // Only the ten skill buttons call this; anything else keeps the selection.
    if (num < 0 || num >= GameDef::DEF_SKILL_SIZE) return;
    // The purchase and the reset act on this field too, so it has to hold a valid index before it
    // is stored.
    popoupSkillIndex = num;
    refreshPopupSkill();
}

void sceneMenu::onClickMenuPopupSkillUpgrade() {
    const LevelManager* levels = LevelManager::instance();
    DataManager* data = DataManager::instance();
    if (!levels || !data) return;
    GameData& cur = DataManager::cur();
    const int s = popoupSkillIndex;
    const int L = data->getSkillLv(s);
    if (L <= 0) {
        const double price = levels->getSkillOpenPrice(s);
        // With a price of 30, 30 ruby is enough and leaves 0; 29 is refused. The staff purchase is
        // stricter and wants more than its price.
        if (cur.ruby < price) return refuse("NOT_ENOUGHT_RUBY");
        cur.ruby -= price;
        data->setSkillLv(s, 1);
        // Keeps the highest skill index opened so far: opening index 2 after index 5 leaves it at
        // 5.
        if (cur.skillOpenMax < s) cur.skillOpenMax = s;
    } else {
        const double price = levels->getSkillUpgradePrice(s, L);
        if (cur.coin < price) return refuse("NOT_ENOUGHT_COIN");
        cur.coin -= price;
        data->setSkillLv(s, L + 1);
    }
    // Both branches meet here after a paid change; a refusal has already returned, so it neither
    // saves nor refreshes.
    DataManager::saveData(true);
    refreshCoin();
    refreshPopupSkill();
}

void sceneMenu::onClickMenuPopupSkillInit() {
    SoundManager::playSFX("click");
    sceneManager* mgr = sceneManager::instance();
    if (!mgr) return;
    engine::Handle<sceneMenu> self(this);
    mgr->showPopupMsg(GameDef::PopupMsgType_YesNo, I18NManager::Get("INIT_DESC"), [self] {
        sceneMenu* menu = self.get();
        const LevelManager* levels = LevelManager::instance();
        DataManager* data = DataManager::instance();
        if (!menu || !levels || !data) return;
        // Selection and level are read when the callback runs, not when the question is put, so
        // the refund fits the record as it stands then.
        const int s = menu->popoupSkillIndex;
        const int L = data->getSkillLv(s);
        // This also protects a locked skill: without it, level 0 would be set to 1 below and the
        // skill would open without its ruby price.
        if (L <= 1) return;
        GameData& cur = DataManager::cur();
        // Adds up the price of each step from level 1 to L - 1: a skill at level 4 returns the
        // prices looked up with 1, 2 and 3. They come from the current price lookup, not from a
        // record of what was paid, and the opening ruby is not returned.
        for (int l = 1; l < L; ++l) cur.coin += levels->getSkillUpgradePrice(s, l);
        // The skill goes back to 1 rather than 0, so it stays open and skillOpenMax remains valid.
        data->setSkillLv(s, 1);
        DataManager::saveData(true);
        menu->refreshCoin();
        menu->refreshPopupSkill();
    });
}

void sceneMenu::onClickPopupSkillClose() {
    SoundManager::playSFX("click");
    closePopup(menuSkill.get());
}
