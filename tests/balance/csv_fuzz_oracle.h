#pragma once

#include <string>
#include <string_view>
#include <vector>

// The pieces of `s` between the matches of the regular expression `pattern`, as a regular-expression split
// gives them: what the CSV reader's hand-written splitters stand for. Built outside the fuzzer's coverage,
// so the regular-expression engine's own branches neither slow the run nor count as coverage of the reader.
std::vector<std::string> regexSplit(const std::string& s, std::string_view pattern);
