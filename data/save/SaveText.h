#pragma once

#include <string>
#include <string_view>

#include "data/GameData.h"
#include "data/save/NrbfCodec.h"

// The saved text of a player record: the binary object stream of GameData, then Base64.

// The class the stream declares; readers match it exactly.
inline constexpr std::string_view kSaveClassName = "DataManager+GameData";
// The code module the stream names; readers do not check it.
inline constexpr std::string_view kSaveLibraryName =
    "ManaVolley, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// The stream layout of GameData, built once from the record's field table.
const NrbfLayout& gameDataStreamLayout();

void encodeSaveText(const GameData& record, std::string& out);
std::string encodeSaveText(const GameData& record);

// Replaces out by the record in text; false (and out untouched) when text cannot be decoded. why, when
// given, receives a short reason for logs and for support.
bool decodeSaveText(std::string_view text, GameData& out, std::string* why = nullptr);
