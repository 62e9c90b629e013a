#pragma once

// Decimal numbers to text and back without the C library's locale: a host may
// switch LC_NUMERIC to a decimal comma, and the C runtimes disagree about what
// they read (hexadecimal, for one). These give the same digits and the same
// reading in every process and on every platform.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace zorvane {

// Appends `value` with `decimals` (0..32) digits after the point, rounded
// correctly from the exact binary value, ties to even, as glibc's printf "%.Nf".
inline void appendFixed(std::string& out, double value, int decimals) {
    // 309 integer digits for the largest double, a sign, the point and the decimals.
    char buffer[320 + 32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec == std::errc{}) out.append(buffer, end);
}

namespace detail {

// The decimal exponent of the first significant digit of a number that
// from_chars found out of range: above 0 it overflowed, below 0 it underflowed.
// `text` is what from_chars consumed, without the sign.
inline long long decimalMagnitude(std::string_view text) {
    const std::size_t exponentAt = std::min(text.find_first_of("eE"), text.size());
    const std::string_view mantissa = text.substr(0, exponentAt);
    const auto pointAt = static_cast<long long>(std::min(mantissa.find('.'), mantissa.size()));
    long long leading = 0;
    for (std::size_t j = 0; j < mantissa.size(); ++j) {
        if (mantissa[j] == '.' || mantissa[j] == '0') continue;
        const auto at = static_cast<long long>(j);
        leading = at < pointAt ? pointAt - at - 1 : pointAt - at;
        break;
    }
    long long exponent = 0;
    bool negative = false;
    std::size_t i = exponentAt + 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size(); ++i)
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
    return leading + (negative ? -exponent : exponent);
}

} // namespace detail

// Reads a decimal number from the start of `text` the way strtod does in the
// "C" locale, except that hexadecimal is not read ("0x400" is the number 0
// followed by "x400"): leading blanks, one optional sign, digits with an
// optional point, an optional exponent, and the words inf, infinity and nan.
// An overflow gives a signed infinity and an underflow a signed zero, as strtod
// would. Returns the number of characters consumed, 0 when there is no number.
inline std::size_t readDecimal(std::string_view text, double& out) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r')))
        ++start;
    std::size_t digits = start;
    if (digits < text.size() && text[digits] == '+') {
        ++digits;
        if (digits < text.size() && text[digits] == '-') return 0; // "+-3": from_chars alone would read -3
    }
    const char* first = text.data() + digits;
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::invalid_argument) return 0;
    if (ec == std::errc::result_out_of_range) { // from_chars leaves `value` alone then
        const bool negative = *first == '-';
        const std::string_view number(first + (negative ? 1 : 0), static_cast<std::size_t>(end - first) - negative);
        value = detail::decimalMagnitude(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative) value = -value;
    }
    out = value;
    return static_cast<std::size_t>(end - text.data());
}

} // namespace zorvane
