#pragma once

#include <string>
#include <string_view>
#include <vector>

// The regular-expression splits the CSV reader's hand-written splitters stand for: the pieces of `s`
// between the matches of the line or the field separator. Built outside the fuzzer's coverage, so the
// regular-expression engine's own branches neither slow the run nor count as coverage of the reader.
std::vector<std::string> regexSplitLines(const std::string& s);
std::vector<std::string> regexSplitFields(const std::string& s);
