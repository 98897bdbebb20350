#pragma once

// The player record's field table: the one list that gives GameData's members, the member names and
// types the saved record carries, their order in it, and each field's value in a new record (New) and
// after DataManager::initGameData (Init). Expand it with five macros:
//
//   F(type, member, New, Init)   one field; its saved name is the member's name
//   K(type, member, New)         one field that initGameData leaves as it is
//   A(type, member, size)        declares the array member[size]; saves nothing by itself
//   S(member, first, count, prefix, suffix, New, Init)
//                                saves member[first] .. member[first + count - 1], in that order, under the
//                                names prefix + (index + 1) + suffix ("devilSave" 12 "EffectType1")
//   SK(member, first, count, prefix, suffix, New)
//                                the same, for elements that initGameData leaves as they are
//
// `type` is a FieldType enumerator (Int32, Int64, Single, Double, String). A member name ending in an
// underscore is saved without it ("auto_" is saved as "auto"; auto is a C++ keyword). Arrays are filled
// only through S/SK rows, so the rows of one array may sit apart: the devil stone box is one array of 50
// per value but is saved as slots 1..30 followed by slots 31..50. The Init expressions refer to
// DataManager and GameDef and are expanded only where those are known (DataManager.cpp).
//
// The row order is the saved order: never reorder, rename or remove a row.

// clang-format off
#define MV_GAMEDATA_FIELDS(F, K, A, S, SK) \
    F(Int32, lvWeapon, 0, 0) \
    F(Int32, dataVersion, INT32_MIN, DataManager::dataVersion) \
    K(Int64, lastSaveTime, 0) \
    F(Double, coin, 0, (GameDef::DEF_GAME_VIP_YN ? 10000.0 : 0.0)) \
    F(Double, ruby, 0, (GameDef::DEF_GAME_VIP_YN ? 500.0 : 0.0)) \
    F(Int32, tryCntArena, 3, 3) \
    F(Int32, tryCntBoss, 2, 2) \
    F(Int32, tryDouble, 0, 0) \
    F(Int32, lv, 0, 0) \
    A(Int32, lvSkill, 10) \
    S(lvSkill, 0, 1, "lvSkill", "", 0, 1) \
    S(lvSkill, 1, 9, "lvSkill", "", 0, 0) \
    A(Int32, lvItem, 10) \
    S(lvItem, 0, 10, "lvItem", "", 0, 0) \
    A(Int32, lvMagicBook, 5) \
    S(lvMagicBook, 0, 5, "lvMagicBook", "", 0, 0) \
    A(Int32, lvDragonItem, 10) \
    S(lvDragonItem, 0, 10, "lvDragonItem", "", 0, 0) \
    A(Int32, lvHeroItem, 10) \
    S(lvHeroItem, 0, 10, "lvHeroItem", "", 0, 0) \
    A(Int32, lvDevilItem, 5) \
    S(lvDevilItem, 0, 5, "lvDevilItem", "", 0, 0) \
    F(Single, timeOpenPowerCur, 0, 0) \
    F(Single, timeOpenPowerFire, 0, 0) \
    F(Double, achievementPlayTime, 0, 0) \
    F(Double, achievementKillEnermyCnt, 0, 0) \
    F(Double, achievementFireCnt, 0, 0) \
    F(Double, achievementCriticalCnt, 0, 0) \
    F(Double, achievementKillBossCnt, 0, 0) \
    F(Double, achievementAdCnt, 0, 0) \
    F(Single, stone1Power, 0, 0) \
    F(Single, stone1Mana, 0, 0) \
    F(Single, stone1Critical, 0, 0) \
    F(Int32, stone1Type, 0, 0) \
    F(Int32, stone1Grade, 0, 0) \
    F(Single, stone2Power, 0, 0) \
    F(Single, stone2Mana, 0, 0) \
    F(Single, stone2Critical, 0, 0) \
    F(Int32, stone2Type, 0, 0) \
    F(Int32, stone2Grade, 0, 0) \
    F(Single, stone3Power, 0, 0) \
    F(Single, stone3Mana, 0, 0) \
    F(Single, stone3Critical, 0, 0) \
    F(Int32, stone3Type, 0, 0) \
    F(Int32, stone3Grade, 0, 0) \
    F(Single, soul1Gold, 0, 0) \
    F(Single, soul1Ruby, 0, 0) \
    F(Single, soul1LvUp, 0, 0) \
    F(Int32, soul1Type, 0, 0) \
    F(Int32, soul1Grade, 0, 0) \
    F(Single, soul2Gold, 0, 0) \
    F(Single, soul2Ruby, 0, 0) \
    F(Single, soul2LvUp, 0, 0) \
    F(Int32, soul2Type, 0, 0) \
    F(Int32, soul2Grade, 0, 0) \
    F(Single, soul3Gold, 0, 0) \
    F(Single, soul3Ruby, 0, 0) \
    F(Single, soul3LvUp, 0, 0) \
    F(Int32, soul3Type, 0, 0) \
    F(Int32, soul3Grade, 0, 0) \
    F(Int32, devil1Type, 0, 0) \
    F(Int32, devil1Grade, 0, 0) \
    F(Int32, devil1EffectType1, 0, 0) \
    F(Int32, devil1EffectData1, 0, 0) \
    F(Int32, devil1EffectType2, 0, 0) \
    F(Int32, devil1EffectData2, 0, 0) \
    F(Int32, devil1EffectType3, 0, 0) \
    F(Int32, devil1EffectData3, 0, 0) \
    F(Int32, devil2Type, 0, 0) \
    F(Int32, devil2Grade, 0, 0) \
    F(Int32, devil2EffectType1, 0, 0) \
    F(Int32, devil2EffectData1, 0, 0) \
    F(Int32, devil2EffectType2, 0, 0) \
    F(Int32, devil2EffectData2, 0, 0) \
    F(Int32, devil2EffectType3, 0, 0) \
    F(Int32, devil2EffectData3, 0, 0) \
    F(Int32, devil3Type, 0, 0) \
    F(Int32, devil3Grade, 0, 0) \
    F(Int32, devil3EffectType1, 0, 0) \
    F(Int32, devil3EffectData1, 0, 0) \
    F(Int32, devil3EffectType2, 0, 0) \
    F(Int32, devil3EffectData2, 0, 0) \
    F(Int32, devil3EffectType3, 0, 0) \
    F(Int32, devil3EffectData3, 0, 0) \
    F(Int32, devilStoneSaveCnt, 0, 0) \
    F(Int32, devilStoneBoxCnt, 0, 0) \
    /* save slots 1..75, one run per value; initGameData leaves them alone */ \
    A(Int32, devilSaveType, 75) \
    SK(devilSaveType, 0, 75, "devilSave", "Type", 0) \
    A(Int32, devilSaveGrade, 75) \
    SK(devilSaveGrade, 0, 75, "devilSave", "Grade", 0) \
    A(Int32, devilSaveEffectType1, 75) \
    SK(devilSaveEffectType1, 0, 75, "devilSave", "EffectType1", 0) \
    A(Int32, devilSaveEffectData1, 75) \
    SK(devilSaveEffectData1, 0, 75, "devilSave", "EffectData1", 0) \
    A(Int32, devilSaveEffectType2, 75) \
    SK(devilSaveEffectType2, 0, 75, "devilSave", "EffectType2", 0) \
    A(Int32, devilSaveEffectData2, 75) \
    SK(devilSaveEffectData2, 0, 75, "devilSave", "EffectData2", 0) \
    A(Int32, devilSaveEffectType3, 75) \
    SK(devilSaveEffectType3, 0, 75, "devilSave", "EffectType3", 0) \
    A(Int32, devilSaveEffectData3, 75) \
    SK(devilSaveEffectData3, 0, 75, "devilSave", "EffectData3", 0) \
    /* box slots: one array of 50 per value, saved as two blocks (slots 1..30, then 31..50) */ \
    A(Int32, devilBoxType, 50) \
    SK(devilBoxType, 0, 30, "devilBox", "Type", 0) \
    A(Int32, devilBoxGrade, 50) \
    SK(devilBoxGrade, 0, 30, "devilBox", "Grade", 0) \
    A(Int32, devilBoxEffectType1, 50) \
    SK(devilBoxEffectType1, 0, 30, "devilBox", "EffectType1", 0) \
    A(Int32, devilBoxEffectData1, 50) \
    SK(devilBoxEffectData1, 0, 30, "devilBox", "EffectData1", 0) \
    A(Int32, devilBoxEffectType2, 50) \
    SK(devilBoxEffectType2, 0, 30, "devilBox", "EffectType2", 0) \
    A(Int32, devilBoxEffectData2, 50) \
    SK(devilBoxEffectData2, 0, 30, "devilBox", "EffectData2", 0) \
    A(Int32, devilBoxEffectType3, 50) \
    SK(devilBoxEffectType3, 0, 30, "devilBox", "EffectType3", 0) \
    A(Int32, devilBoxEffectData3, 50) \
    SK(devilBoxEffectData3, 0, 30, "devilBox", "EffectData3", 0) \
    SK(devilBoxType, 30, 20, "devilBox", "Type", 0) \
    SK(devilBoxGrade, 30, 20, "devilBox", "Grade", 0) \
    SK(devilBoxEffectType1, 30, 20, "devilBox", "EffectType1", 0) \
    SK(devilBoxEffectData1, 30, 20, "devilBox", "EffectData1", 0) \
    SK(devilBoxEffectType2, 30, 20, "devilBox", "EffectType2", 0) \
    SK(devilBoxEffectData2, 30, 20, "devilBox", "EffectData2", 0) \
    SK(devilBoxEffectType3, 30, 20, "devilBox", "EffectType3", 0) \
    SK(devilBoxEffectData3, 30, 20, "devilBox", "EffectData3", 0) \
    A(Int32, achievementLv, 9) \
    S(achievementLv, 0, 9, "achievementLv", "", 0, 0) \
    F(Double, expCur, 0, 0) \
    F(Double, expMax, 0, 1.0) \
    F(Double, mpMax, 100.0, 100.0) \
    F(Double, mpCur, 100.0, 100.0) \
    F(Int32, stageCur, 0, 0) \
    F(Int32, stageMax, 0, 0) \
    F(Int32, arenaCur, 0, 0) \
    F(Int32, arenaMax, 0, 0) \
    F(Int32, bossCur, 0, 0) \
    F(Int32, bossMax, 0, 0) \
    F(Int32, heroCur, 0, 0) \
    F(Int32, heroMax, 0, 0) \
    F(Int32, skillOpenCur, 0, 0) \
    F(Int32, skillOpenMax, 0, 0) \
    F(Int32, winCntArena, 0, 0) \
    F(Int32, winCntBoss, 0, 0) \
    F(Int32, bossPointFlag, 0, 1) \
    F(Int32, devilStoneFlag, 0, 1) \
    F(Int32, bossPoint, 0, 0) \
    F(Int32, arenaPoint, 0, 0) \
    F(Int32, autoSpeed, 0, 0) \
    F(Int32, passAd, 0, 0) \
    F(Int32, treasure3X, 0, 0) \
    F(Int32, bigHitCur, 0, 0) \
    F(Int32, auto_, 0, 0) \
    F(Int32, shakeScreen, 1, 1) \
    F(Int32, damageEffect, 1, 1) \
    F(Int32, restart, 0, 0) \
    F(Int32, arenaAutoRestart, 0, 0) \
    F(Int32, reduceEffect, 0, 0) \
    F(Int32, restartNum, 0, 0) \
    F(Single, timeArena, 0, 0) \
    F(Single, timeBoss, 0, 0) \
    F(Single, timeHero, 0, 0) \
    F(Single, timeAdLimit, 0, 0) \
    F(Single, timeManaStone, 0, 0) \
    A(Single, timeHeroStage, 8) \
    S(timeHeroStage, 0, 8, "timeHero", "", 0, 0) \
    F(Single, mana1Mana, 0, 0) \
    F(Int32, mana1Type, 0, 0) \
    F(Int32, mana1Grade, 0, 0) \
    F(Single, mana2Mana, 0, 0) \
    F(Int32, mana2Type, 0, 0) \
    F(Int32, mana2Grade, 0, 0) \
    F(Int32, arenaHellCur, 0, 0) \
    F(Int32, arenaHellMax, 0, 0) \
    F(Int32, bossHellCur, 0, 0) \
    F(Int32, bossHellMax, 0, 0) \
    F(String, nickName, "", "") \
    F(String, id, "", "") \
    F(Single, timeLoadLimit, 0, 0) \
    F(Int32, soulHitType, 0, 0) \
    F(Int32, nickFlag, 0, 1) \
    F(Int32, magicBookType, 0, 0) \
    F(Double, magicBookPoint, 0, 0) \
    F(Single, magicBookTime, 0, 0) \
    F(Int32, flagHeroPointReturn, 0, 0) \
    F(Single, timeDevilMode, 0, 0) \
    F(Int32, heroState, 0, 0) \
    F(Int32, devilPowerOpenCnt, 0, 0)
// clang-format on
