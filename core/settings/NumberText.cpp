/*
 * Turns doubles into fixed-decimal text with its own rounding, trims that text for the coordinate
 * and tool-size formats taken from AppConfig(), parses typed numbers strictly, and filters the
 * keys of numeric edit fields. Every formatter except SecondsToHMS goes through FormatFixed,
 * directly or via FormatFixedTrim. FormatCoordApart also reads its own output back through
 * ParseDecimal to choose how many decimals to show. ParseDecimal and ParseInteger share NumberBody
 * for blank and "+" handling, and every key filter except DigitKeyFilter maps a comma to a point
 * before testing.
 */
#include "core/settings/NumberText.h"

#include "core/settings/AppConfig.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Decimal digits beyond the shown ones that decide the rounding. The exact
// binary value is expanded that far, which tells an exact tie (digits
// "5000...") from a value just above or below it for every magnitude where
// the shown decimals can change.
const int kGuardDigits = 40;
// Upper clamp for the decimals asked of FormatFixed, which also bounds how long its digit
// expansion can get.
const int kMaxDecimals = 20;

std::string_view Trim(std::string_view s)
{
    const char* ws = " \t\r\n";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Removes trailing "0" characters of the decimals; the "." stays.
void TrimZeros(std::string& text)
{
    // Without a point every trailing zero is an integer digit, as in "100", and must stay.
    if (text.find('.') == std::string::npos)
        return;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
}

void TrimPoint(std::string& text)
{
    if (!text.empty() && text.back() == '.')
        text.pop_back();
}

// Blanks around the number go; one leading "+" goes too, unless a sign
// follows it.
std::optional<std::string_view> NumberBody(std::string_view text)
{
    std::string_view t = Trim(text);
    // Only one "+" goes: "++5" and "+-5" are refused, and a lone "+" leaves an empty body, refused
    // below.
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (!t.empty() && (t.front() == '+' || t.front() == '-'))
            return std::nullopt;
    }
    if (t.empty())
        return std::nullopt;
    return t;
}

char CommaToPoint(char key)
{
    return key == ',' ? '.' : key;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::string FormatFixed(double v, int decimals)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v < 0 ? "-INF" : "INF";
    if (decimals < 0)
        decimals = 0;
    if (decimals > kMaxDecimals)
        decimals = kMaxDecimals;

    // The largest double has 309 integer digits.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed,
                                 decimals + kGuardDigits);
    std::string digits(buf, r.ptr);
    const size_t point = digits.find('.');
    const size_t keep = point + 1 + static_cast<size_t>(decimals);
    // digits[keep] is the first dropped digit, and the exact expansion lets it decide alone: 2.675
    // is stored as 2.67499..., so 2 decimals give "2.67", while the exact tie 0.125 rounds away
    // from zero to "0.13".
    const bool roundUp = digits[keep] >= '5';
    // With 0 decimals the point goes too, so 7.5 gives "8" rather than "8.".
    digits.resize(decimals > 0 ? keep : point);

    if (roundUp) {
        // Carry from the last kept digit leftwards, over the point.
        size_t i = digits.size();
        bool carry = true;
        while (carry && i > 0) {
            --i;
            if (digits[i] == '.')
                continue;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                carry = false;
            }
        }
        // A carry through every digit needs a new leading digit: for 9.996 with 2 decimals, "9.99"
        // becomes "0.00", then "10.00".
        if (carry)
            digits.insert(digits.begin(), '1');
    }
    // The sign is judged on the rounded text, so -0.0001 with 2 decimals gives "0.00", not
    // "-0.00".
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    if (v < 0 && !zero)
        digits.insert(digits.begin(), '-');
    return digits;
}

std::string FormatFixedTrim(double v, int decimals)
{
    std::string text = FormatFixed(v, decimals);
    TrimZeros(text);
    TrimPoint(text);
    return text;
}

std::string FormatCoord(double v)
{
    return FormatFixedTrim(v, AppConfig().CoordDecimals());
}

std::string FormatCoordApart(double v, double limit)
{
    const double apart = std::fabs(v - limit) / 10.0;
    // Two significant digits of a value below the coordinates' decimals.
    int first = AppConfig().CoordDecimals();
    if (std::isfinite(v) && v != 0.0)
        first = std::max(first, 1 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
    // The loop stops below 12 decimals; a first count of 12 or more skips it and falls through to
    // the last return.
    for (int decimals = std::min(first, 12); decimals < 12; ++decimals) {
        const std::string text = FormatFixedTrim(v, decimals);
        const std::optional<double> read = ParseDecimal(text);
        // Non-finite values and a value equal to the limit keep the first count. Otherwise each
        // count is read back: 9.9996 against 10 with 3 decimals reads "10", which is 0.0004 off
        // where 0.00004 is allowed, so 4 decimals give "9.9996".
        if (!std::isfinite(v) || v == limit || (read && std::fabs(*read - v) <= apart))
            return text;
    }
    return FormatFixedTrim(v, 12);
}

std::string FormatToolSize(double v)
{
    return FormatFixedTrim(v, AppConfig().ToolSizeDecimals());
}

std::string FormatCoordX(double v)
{
    return "X" + FormatCoord(v);
}

std::string FormatCoordY(double v)
{
    return "Y" + FormatCoord(v);
}

std::string FormatCoordSpaced(double v)
{
    std::string text = FormatFixed(v, AppConfig().CoordDecimals());
    TrimZeros(text);
    return " " + text;
}

std::string FormatCoordSpacedTrim(double v)
{
    std::string text = FormatCoordSpaced(v);
    TrimPoint(text);
    return text;
}

std::string Format3DecimalsTrim(double v)
{
    return FormatFixedTrim(static_cast<double>(static_cast<float>(v)), 3);
}

std::string SecondsToHMS(int32_t seconds)
{
    // At least two digits, the sign in front: 5 -> "05", -5 -> "-05".
    auto twoDigits = [](int32_t n) {
        const std::string digits = std::to_string(n < 0 ? -static_cast<int64_t>(n) : n);
        return (n < 0 ? "-" : "") + (digits.size() < 2 ? "0" + digits : digits);
    };
    // Division and remainder truncate toward zero, so a negative count signs every part: -3725
    // gives " -1h, -02m, -05s".
    return " " + std::to_string(seconds / 3600) + "h, " + twoDigits((seconds / 60) % 60) + "m, " +
           twoDigits(seconds % 60) + "s";
}

std::optional<double> ParseDecimal(std::string_view text)
{
    const std::optional<std::string_view> number = NumberBody(text);
    if (!number)
        return std::nullopt;
    const std::string_view t = *number;
    // from_chars would also take "inf" and "nan"; a typed number starts with
    // a digit, a "." or a "-" followed by one of those.
    const std::string_view body = !t.empty() && t.front() == '-' ? t.substr(1) : t;
    if (body.empty() || !(IsDigit(body.front()) || body.front() == '.'))
        return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // A partial read (trailing text, or a comma as in "1,5") or a value beyond double range gives
    // no result.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int32_t> ParseInteger(std::string_view text)
{
    const std::optional<std::string_view> number = NumberBody(text);
    if (!number)
        return std::nullopt;
    const std::string_view t = *number;
    int32_t v = 0;
    // from_chars takes only an optional "-" and base-10 digits; "1.5" stops at the point, and
    // overflow reports result_out_of_range, so both are refused below.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return v;
}

bool IsCompleteNumber(std::string_view text)
{
    return !(text.empty() || text == "-" || text == "." || text == "-.");
}

char SignedDecimalKeyFilterEnter(char key)
{
    key = CommaToPoint(key);
    return key == kBackspaceKey || key == kEnterKey || key == '-' || key == '.' || IsDigit(key) ? key : '\0';
}

char SignedDecimalKeyFilter(char key)
{
    key = CommaToPoint(key);
    return key == kBackspaceKey || key == '-' || key == '.' || IsDigit(key) ? key : '\0';
}

char DecimalKeyFilter(char key)
{
    key = CommaToPoint(key);
    return key == kBackspaceKey || key == '.' || IsDigit(key) ? key : '\0';
}

char DigitKeyFilter(char key)
{
    return key == kBackspaceKey || IsDigit(key) ? key : '\0';
}
