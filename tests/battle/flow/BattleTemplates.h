/*
 * Writes the JSON templates from which the flow tests create their units, missiles, effects and
 * pickups. Paths are built from the game's own counts and type names, so each type in the loops
 * gets a file under the name that the game's naming functions give it. Animation lengths and event
 * times are part of what the tests rely on, since units leave states such as Attack or Damaged
 * through these events.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "base/GameDef.h"
#include "battle/actors/ResourceManager.h"

// Small templates that follow the battle template contract, written for the test run: every unit, missile,
// effect and pickup the battle can ask for.
inline void writeBattleTemplates(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    // Missing folders are created on the way. The stream is a temporary, so the file is flushed
    // and closed by the end of the statement, before anything can load it.
    auto put = [&](const std::string& path, const std::string& json) {
        const fs::path file = root / (path + ".json");
        fs::create_directories(file.parent_path());
        std::ofstream(file) << json;
    };
    auto unit = [&](const std::string& path, float radius) {
        // Takes what follows the last slash: "Prefabs/UnitArena/Unit2" gives "Unit2". Without a
        // slash, npos + 1 wraps to 0 and the whole path is used.
        const std::string name = path.substr(path.rfind('/') + 1);
        // The event names are the callbacks a unit reacts to, and each end event sits exactly at
        // its state's duration. If one were dropped, the unit would not be told that its hurt,
        // attack or death animation is over. At 60 frames a second, hurt2's 0.3 s lasts 18 frames.
        put(path, R"({ "root": { "name": ")" + name + R"(", "tag": "Unit", "components": [
            { "type": "UnitObject" }, { "type": "CircleCollider", "radius": )" +
                      std::to_string(radius) + R"( }, { "type": "SpriteRenderer" },
            { "type": "Animator", "default": "idle", "states": [
              { "name": "idle", "duration": 1.0, "loop": true, "events": [ { "time": 1.0, "name": "callBackIdleEnd" } ] },
              { "name": "run", "duration": 0.6, "loop": true },
              { "name": "attack1", "duration": 0.8, "events": [ { "time": 0.4, "name": "callBackAttackHaveMissile" },
                                                                 { "time": 0.8, "name": "callBackAttackEnd" } ] },
              { "name": "hurt2", "duration": 0.3, "events": [ { "time": 0.3, "name": "callBackDamageEnd" } ] },
              { "name": "dead", "duration": 0.5, "events": [ { "time": 0.5, "name": "callBackDieEnd" } ] } ] } ] } })");
    };
    // Four groups of four units and one boss make 20 files; placeUnit draws from the normal units.
    for (int g = 0; g < 4; ++g) {
        for (int k = 0; k < 4; ++k)
            unit("Prefabs/UnitNormal/GROUP" + std::to_string(g) + "/Unit" + std::to_string(k), 0.4f);
        unit("Prefabs/UnitNormal/GROUP" + std::to_string(g) + "/Boss0", 150.0f);
    }
    for (int k = 0; k < 4; ++k) unit("Prefabs/UnitArena/Unit" + std::to_string(k), 0.4f);
    for (int n = 0; n < GameDef::DEF_BOSS_SIZE; ++n)
        unit("Prefabs/UnitBoss/Boss" + std::to_string(n), 200.0f);
    for (int n = 0; n < GameDef::DEF_HERO_SIZE; ++n) {
        // Heroes play named clips instead of animator states. The clip names end in a suffix
        // supplied by the game, so they have to be built here rather than written out. There is no
        // hurt or dead clip.
        const std::string s(ResourceManager::heroAnimSuffix(n));
        put("Prefabs/UnitHero/Hero" + std::to_string(n),
            R"({ "root": { "name": "Hero", "tag": "Unit", "components": [
              { "type": "UnitObject" }, { "type": "CircleCollider", "radius": 0.6 },
              { "type": "ClipPlayer", "playAutomatically": false, "clips": [
                { "name": "Idle_)" +
                s + R"(", "duration": 1.0 },
                { "name": "Atk_)" +
                s + R"(", "duration": 0.6, "events": [ { "time": 0.3, "name": "callBackAttackHaveMissile" },
                                                                  { "time": 0.6, "name": "callBackAttackEnd" } ] } ] } ] } })");
    }
    put("Prefabs/UI/@hpBar", R"({ "root": { "name": "@hpBar",
        "components": [ { "type": "Rect", "size": [80, 10] }, { "type": "Image" }, { "type": "HPBar" } ],
        "children": [ { "name": "Fill", "components": [ { "type": "Rect", "stretch": true },
                                                          { "type": "Image", "fillMethod": "Horizontal" } ] } ] } })");
    put("Prefabs/UI/TextDamage", R"({ "root": { "name": "TextDamage",
        "components": [ { "type": "Rect", "size": [200, 40] }, { "type": "Text", "size": 28 }, { "type": "DamageEffect" } ] } })");
    for (int t = 0; t < GameDef::MissileType_Max; ++t) {
        const std::string name(GameDef::missileTypeName(t));
        put("Prefabs/Missile/" + name,
            R"({ "root": { "name": ")" + name + R"(", "tag": "Missile", "components": [
            { "type": "MissileObject" }, { "type": "CircleCollider", "radius": 0.1 }, { "type": "SpriteRenderer" } ] } })");
    }
    // The bound is the last effect written, included by <=. An effect type added after it in the
    // enum would get no template until the bound moves.
    for (int t = 0; t <= GameDef::EffectType_MagicBookDamage_05; ++t) {
        const std::string name(GameDef::effectTypeName(t));
        // These four are CoinObjects, which move and are collected or land, instead of particle
        // effects. The boss's fire belongs here because UnitManager keeps a boss volley as
        // CoinObjects.
        const bool pickup = t == GameDef::EffectType_CoinBallMove || t == GameDef::EffectType_ManaBallMove ||
                            t == GameDef::EffectType_RubyBallMove || t == GameDef::EffectType_EnermyBossFire;
        // The effect's type is stored by name. Emission of 0.2 s and particle lives of at most 0.2
        // s keep effects short, so they end soon after a hit.
        put("Prefabs/Effect/" + name, pickup ? R"({ "root": { "name": ")" + name +
                                                   R"(", "components": [ { "type": "CoinObject" } ] } })"
                                             : R"({ "root": { "name": ")" + name + R"(", "components": [
                        { "type": "EffectBase", "m_type": ")" +
                                                   name + R"(" },
                        { "type": "ParticleEmitter", "duration": 0.2, "burst": 2, "lifetime": [0.1, 0.2] } ] } })");
    }
}
