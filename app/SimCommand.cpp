#include "app/SimCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "app/SimPolicy.h"
#include "app/StageLog.h"
#include "app/StartGame.h"
#include "data/DataManager.h"
#include "data/save/SaveText.h"
#include "engine/core/App.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/platform/Backend.h"

namespace {

// The game runs 60 ticks a second, so one hour is 216000 ticks.
constexpr double kTicksPerHour = 60.0 * 3600.0;
// The simulated player starts on 1 January 2026, 00:00 UTC (100-ns ticks since 0001-01-01).
constexpr std::int64_t kSimClockStart = 639028224000000000LL;

std::string usage() {
    return "usage: manavolley sim [--seed N] [--hours H] [--stages N] [--policy greedy|nostones] [--out "
           "DIR]\n"
           "                      [--jobs J] [--continue] [--no-plot]\n"
           "  plays the game headlessly with a player in code and writes DIR/seed-N/stages.csv (one row per\n"
           "  stage), DIR/seed-N/input.txt (the input record: --input replays it with --seed N) and the\n"
           "  plots DIR/*.png (gnuplot -c DIR/plot.gp DIR draws them again)\n"
           "  --seed N      first seed (default 1); --jobs J runs seeds N .. N+J-1 in J processes\n"
           "  --hours H     game hours per seed (default 1)\n"
           "  --stages N    stop a seed after N stages played (also bounded by --hours)\n"
           "  --policy P    the player: greedy (default: cheapest damage per coin, nearest threat, and it "
           "rolls\n"
           "                power stones) or nostones (the same player without power stones)\n"
           "  --out DIR     output folder (default sim-out)\n"
           "  --continue    go on from the records stored by an earlier run instead of new players\n";
}

// The whole string has to be the number: "12x" is refused because parsing stops before its end,
// and so is a leading space or plus sign. An unsigned T also refuses a minus sign. On failure out
// may already be changed ("12x" stores 12), so callers must drop it.
template <class T> bool parseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

std::filesystem::path seedDir(const SimOptions& o, std::uint64_t seed) {
    return o.out / ("seed-" + std::to_string(seed));
}

// Runs a program and waits; its exit status, or 127 when it could not be started.
int runProgram(const std::vector<std::string>& argv) {
    const pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        std::vector<char*> args;
        // execvp takes non-const pointers but does not write to the strings; they stay alive in
        // argv until the call replaces the process.
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit ends the child without flushing stdio buffers
        // copied from the parent, which would print their text twice.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return 127;
    // A program ended by a signal has no exit status and is reported as 128.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

} // namespace

std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string& error) {
    SimOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        auto bad = [&](const std::string& what) {
            error = "manavolley sim: " + what + "\n" + usage();
            return std::nullopt;
        };
        if (flag == "--seed") {
            if (!value(v) || !parseNumber(v, o.seed)) return bad("--seed needs a whole number >= 0");
        } else if (flag == "--hours") {
            if (!value(v) || !parseNumber(v, o.hours) || !std::isfinite(o.hours) || o.hours <= 0 ||
                o.hours > 100000)
                return bad("--hours needs a number of hours above 0 (at most 100000)");
        } else if (flag == "--stages") {
            std::int64_t n = 0;
            if (!value(v) || !parseNumber(v, n) || n <= 0)
                return bad("--stages needs a whole number above 0");
            o.stages = n;
        } else if (flag == "--policy") {
            if (!value(v) || (v != "greedy" && v != "nostones"))
                return bad("--policy knows \"greedy\" and \"nostones\"");
            o.policy = v;
        } else if (flag == "--out") {
            if (!value(v) || v.empty()) return bad("--out needs a folder");
            o.out = v;
        } else if (flag == "--jobs") {
            if (!value(v) || !parseNumber(v, o.jobs) || o.jobs < 1 || o.jobs > 256)
                return bad("--jobs needs a whole number from 1 to 256");
        } else if (flag == "--continue") {
            o.fresh = false;
        } else if (flag == "--no-plot") {
            o.plot = false;
        } else {
            return bad("unknown option \"" + flag + "\"");
        }
    }
    return o;
}

SimResult simulateSeed(const SimOptions& options, std::uint64_t seed) {
    SimResult result;
    const std::filesystem::path dir = seedDir(options, seed);
    std::error_code ec;
    // A new player unless asked to go on, so the same seed gives the same game.
    std::int64_t clockStart = kSimClockStart;
    if (options.fresh) {
        std::filesystem::remove_all(dir / "data", ec);
    } else if (std::filesystem::exists(dir / "data" / engine::kPrefsFileName, ec)) {
        // The clock goes on from the last save: no time passes while the simulator is not running.
        const engine::KeyValueStore store(dir / "data" / engine::kPrefsFileName);
        GameData stored;
        if (store.isOpen() && decodeSaveText(store.getString("GameData"), stored))
            clockStart = std::max(clockStart, stored.lastSaveTime);
    }
    std::filesystem::create_directories(dir / "data", ec);
    const bool header = options.fresh || std::filesystem::file_size(dir / "stages.csv", ec) == 0 || ec;
    ec.clear();
    std::ofstream csv(dir / "stages.csv",
                      std::ios::binary | (options.fresh ? std::ios::trunc : std::ios::app));
    if (ec || !csv) {
        std::fprintf(stderr, "manavolley sim: cannot write to %s\n", dir.string().c_str());
        result.exitCode = 1;
        return result;
    }
    engine::AppOptions o;
    o.headless = true;
    o.seed = seed;
    o.dataDir = (dir / "data").string();
    o.lang = engine::SystemLanguage::English;
    if (options.fresh) o.recordInputFile = (dir / "input.txt").string();
    // A fixed calendar, so two runs of a seed save the very same records.
    o.clockStart = clockStart;
    o.frames = static_cast<std::int64_t>(std::llround(options.hours * kTicksPerHour));
    // A simulated run can be played again from its seed, so its saves need only survive the process
    // being killed (which the next --continue run must see), not a power loss: no disk flush per save.
    engine::setStoreDurability(engine::StoreDurability::ProcessCrash);
    // Nothing is ever drawn: particles keep only their lifetimes (effects still end on the same tick).
    engine::ParticleEmitter::setLifetimesOnly(true);
    auto backend = engine::createBackend(true);
    engine::App app(o, *backend);
    if (auto code = app.init()) {
        result.exitCode = *code;
        return result;
    }
    if (int code = startGame(app)) {
        result.exitCode = code;
        return result;
    }
    SimPolicy policy(options.policy != "nostones");
    StageLog log(csv, header);
    app.setBeforeTick([&](std::int64_t tick) {
        log.observe(tick, policy.upgradesBought());
        if (options.stages && log.rows() >= *options.stages) {
            app.quit(0);
            return;
        }
        policy.act();
        if (options.eachTick) options.eachTick();
    });
    result.exitCode = app.run();
    result.ticks = app.ticksRun();
    log.finish(result.ticks, policy.upgradesBought(), options.stages && log.rows() >= *options.stages);
    result.stages = log.rows();
    result.bestStage = log.bestStage();
    result.level = log.level();
    for (int f = 0; f < 3; ++f) result.stonesRolled[f] = policy.stonesRolled(f);
    return result;
}

std::string simPlotScript() {
    return R"gp(# Plots of a balance simulation folder: gnuplot -c plot.gp DIR (DIR holds seed-*/stages.csv).
# Columns: 1 hours, 2 mode, 3 stage, 4 seconds, 5 shots, 6 mana_spent, 7 refills, 8 failures, 9 kills,
# 10 coins_earned, 11 coins_spent, 12 rubies_earned, 13 rubies_spent, 14 level, 15 exp, 16 upgrades,
# 17 next_weapon_coin, 18 next_skill_coin, 19 skill (the one fired, from 1), 20 skill_level.
dir = (ARG1 eq "") ? "." : ARG1
files = system("ls " . dir . "/seed-*/stages.csv 2>/dev/null")
set terminal png size 1200,800
set datafile separator ","
set grid
set key left top
normal(v) = (strcol(2) eq "normal") ? v : NaN
seedname(f) = system("basename $(dirname " . f . ")")

set output dir . "/stage_by_hours.png"
set title "Normal stage reached against hours played"
set xlabel "hours played"
set ylabel "stage"
plot for [f in files] f skip 1 using 1:(normal($3)) with lines title seedname(f)

set output dir . "/skill_by_hours.png"
set title "Skill fired (from 1) against hours played"
set ylabel "skill"
set yrange [0:11]
plot for [f in files] f skip 1 using 1:(normal($19)) with steps title seedname(f)
set yrange [*:*]

set output dir . "/income_and_prices.png"
set title "Coins earned (running total) against the next upgrade prices"
set logscale y
set ylabel "coins"
plot for [f in files] f skip 1 using 1:10 smooth cumulative with lines title "earned ".seedname(f), \
     for [f in files] f skip 1 using 1:($17 > 0 ? $17 : NaN) with lines dashtype 2 title "next staff ".seedname(f), \
     for [f in files] f skip 1 using 1:($18 > 0 ? $18 : NaN) with lines dashtype 3 title "next skill level ".seedname(f)

set output dir . "/seconds_per_stage.png"
set title "Game seconds per normal stage"
set xlabel "stage"
set ylabel "seconds"
plot for [f in files] f skip 1 using 3:(normal($4 > 0 ? $4 : NaN)) with points pointsize 0.5 title seedname(f)
unset logscale y

set output dir . "/failures_per_100_stages.png"
set title "Failures (retry popups) per hundred normal stages"
set xlabel "stage (bins of 100)"
set xrange [0:*]
set ylabel "failures"
set style fill solid 0.5
set boxwidth 80
plot for [f in files] f skip 1 using (100 * floor(($3 - 1) / 100)):(normal($8)) smooth frequency with boxes title seedname(f)
)gp";
}

std::optional<int> runSimCommand(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) != "sim") return std::nullopt;
    std::vector<std::string> args(argv + 2, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    std::string error;
    const std::optional<SimOptions> options = parseSimOptions(args, error);
    if (!options) {
        std::fputs(error.c_str(), stderr);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(options->out, ec);
    if (ec || !std::filesystem::is_directory(options->out)) {
        std::fprintf(stderr, "manavolley sim: cannot make the folder %s\n", options->out.string().c_str());
        return 1;
    }
    int failed = 0;
    auto report = [](std::uint64_t seed, const SimResult& r) {
        std::printf(
            "seed %llu: %.3f hours, %lld stages, best normal stage %d, level %d, stones rolled: dragon %d, "
            "mana %d, soul %d\n",
            static_cast<unsigned long long>(seed), double(r.ticks) / kTicksPerHour,
            static_cast<long long>(r.stages), r.bestStage, r.level, r.stonesRolled[0], r.stonesRolled[1],
            r.stonesRolled[2]);
    };
    if (options->jobs == 1) {
        const SimResult r = simulateSeed(*options, options->seed);
        if (r.exitCode == 0) report(options->seed, r);
        failed += r.exitCode != 0;
    } else {
        std::fflush(stdout);
        std::vector<pid_t> children;
        for (int j = 0; j < options->jobs; ++j) {
            const std::uint64_t seed = options->seed + std::uint64_t(j);
            const pid_t pid = fork();
            if (pid < 0) {
                std::fprintf(stderr, "manavolley sim: cannot start a process for seed %llu\n",
                             static_cast<unsigned long long>(seed));
                ++failed;
                continue;
            }
            if (pid == 0) {
                const SimResult r = simulateSeed(*options, seed);
                if (r.exitCode == 0) report(seed, r);
                std::fflush(stdout);
                _exit(r.exitCode);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        }
    }
    const std::filesystem::path script = options->out / "plot.gp";
    std::ofstream(script, std::ios::binary | std::ios::trunc) << simPlotScript();
    if (options->plot && failed == 0) {
        const int code = runProgram({"gnuplot", "-c", script.string(), options->out.string()});
        if (code == 127)
            std::fprintf(stderr,
                         "manavolley sim: gnuplot is not installed (scripts/install-deps.sh installs "
                         "gnuplot-nox); the plots are drawn by: gnuplot -c %s %s\n",
                         script.string().c_str(), options->out.string().c_str());
        else if (code != 0)
            std::fprintf(stderr, "manavolley sim: gnuplot failed (exit %d) on %s\n", code,
                         script.string().c_str());
    }
    if (failed) std::fprintf(stderr, "manavolley sim: %d seed(s) failed; see their data/error.log\n", failed);
    return failed ? 1 : 0;
}
