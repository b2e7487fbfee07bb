#pragma once
// Reading a written program back in the tests: its lines, and its numbers
// whatever the locale.

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kbtest::programtext {

// The program's lines without their line ends (LF or CR LF).
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A number as written, a leading "+" allowed. Not stod: the tests may run
// under a locale with a decimal comma.
inline double Number(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        ADD_FAILURE() << "not a number: " << text;
    return value;
}

} // namespace kbtest::programtext
