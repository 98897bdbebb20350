#pragma once

// The record's fields as the game's design lists them, transcribed independently of the field table in
// data/GameDataFields.h so that the tests can hold one against the other.

#include <map>
#include <string>
#include <vector>

#include "data/GameDataLayout.h"

struct ExpectedField {
    std::string name;
    FieldType type;
};

std::vector<ExpectedField> expectedGameDataFields();

// Fields whose value is not 0 in a newly constructed record, and after initGameData (numbers only).
std::map<std::string, double> expectedNewValues();
std::map<std::string, double> expectedInitValues();

// True for the fields that initGameData leaves alone.
bool keptByInit(const std::string& name);

// Reads a numeric field as a double.
double readNumber(FieldType type, const void* address);
// Writes `value` (converted) into a numeric field.
void writeNumber(FieldType type, void* address, double value);
