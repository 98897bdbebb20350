#pragma once

#include <string>

#include "data/GameData.h"

// A plain-text listing of a record, one "name=value" line per saved field in saved order: integers in
// decimal, floats and doubles as their raw bits in hex (so -0.0, subnormals and NaNs survive), texts as
// the hex of their UTF-8 bytes after "s:". Support reads saves with it; the interop harness writes the
// same listing from the other side, so two listings compare as text.
std::string dumpRecord(const GameData& record);
