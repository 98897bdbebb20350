#pragma once

// A store file seen through SQLite itself, as another program (or an older version) would see it.

#include <gtest/gtest.h>

#include <filesystem>
#include <sqlite3.h>
#include <string>

// Runs SQL on the file (the store must be closed).
inline void runSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// "TYPE SQLTYPE VALUE" of the entry `key`: its type tag, SQLite's own type of the value and the value.
inline std::string rawRow(const std::filesystem::path& file, const char* key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT type, typeof(value), value FROM kv WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    std::string out = "missing";
    if (sqlite3_step(st) == SQLITE_ROW)
        out = std::to_string(sqlite3_column_int(st, 0)) + " " +
              reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + " " +
              reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}
