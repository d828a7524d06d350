/*
 * Formats values into text in two layers. FormatValue picks a text form by type at compile time
 * and passes numbers on to the integer or floating-point helpers, which read the spec.
 * FormatComposite erases its arguments to pairs of pointer and function, and Fill walks the format
 * string once, calling the matching function for each placeholder and padding the result.
 * Malformed placeholders throw, whereas an unknown number spec falls back to the default form.
 */
#pragma once
// Composite formatting with numbered placeholders: "{0} of {1}", "{0,5}",
// "{0:F2}", with "{{" and "}}" for literal braces. Values read as the game's
// texts and logs expect: "True"/"False", floats in their shortest round-trip
// form with an "E+XX" exponent only for very large or small values.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include <fmt/format.h>

namespace hearts {

namespace composite_detail {

inline constexpr const char* kBadFormat = "Input string was not in a correct format.";

// "F2" -> ('F', 2); a missing or unreadable count gives -1.
struct NumberSpec {
    // Zero means no usable spec and sends both number formatters to their default branch.
    char kind = 0;
    int digits = -1;
};

inline NumberSpec ParseNumberSpec(std::string_view spec) {
    NumberSpec out;
    // Room for one letter and at most two more characters: "F10" is read, while "F100" is treated
    // as if no spec were given.
    if (spec.empty() || spec.size() > 3) {
        return out;
    }
    int digits = -1;
    if (spec.size() > 1) {
        auto [ptr, ec] = std::from_chars(spec.data() + 1, spec.data() + spec.size(), digits);
        // The count must use up the rest of the spec. For "F2x" parsing stops at the x, so the
        // letter is dropped too and the default form is used.
        if (ec != std::errc() || ptr != spec.data() + spec.size()) {
            return out;
        }
    }
    out.kind = spec[0];
    out.digits = digits;
    return out;
}

inline std::string GroupThousands(std::string text) {
    // Skips the sign, so that "-123" does not become "-,123".
    const std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    std::size_t end = text.find('.');
    if (end == std::string::npos) {
        end = text.size();
    }
    // Works leftwards from the decimal point, so an insertion never moves the positions still to
    // be visited. "1234567.50" starts at 7, gets a comma at 4 and then at 1, and ends as
    // "1,234,567.50".
    for (std::size_t pos = end; pos > start + 3; pos -= 3) {
        text.insert(pos - 3, 1, ',');
    }
    return text;
}

template <class F>
std::string FixedText(F value, int digits) {
    // A negative count stands for a missing one and gives two decimals: 3.14159 with "F" reads
    // "3.14".
    return fmt::format("{:.{}f}", value, digits < 0 ? 2 : digits);
}

// Shortest digits that read back to the same value, laid out in plain
// notation unless the exponent is beyond the type's usual precision.
template <class F>
std::string ShortestText(F value) {
    // NaN and the infinities must leave before the parsing below, which relies on finding an 'e'
    // in the text.
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    constexpr int kPlainDigits = std::is_same_v<F, float> ? 7 : 15;
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));

    std::string out;
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    // Splits the text into bare digits and an exponent: 123.45 arrives as "1.2345e+02" and becomes
    // "12345" and 2.
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    const bool negativeExponent = exponentText.front() == '-';
    // The exponent has a sign in either case, and from_chars rejects a '+', so the sign is removed
    // by hand and applied afterwards.
    exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    if (negativeExponent) {
        exponent = -exponent;
    }
    if (value == 0) {
        // Negative zero keeps its sign and reads "-0".
        return out + "0";
    }

    const int count = static_cast<int>(digits.size());
    const int point = exponent + 1;  // digits before the decimal point
    // For a double, 1e15 has point 16, above 15, and reads "1E+15"; for a float, 1e7 has point 8,
    // above 7, and reads "1E+07". At the small end 0.0001 has point -3 and stays plain, while
    // 0.00001 has -4 and reads "1E-05".
    if (point > std::max(count, kPlainDigits) || point < -3) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += negativeExponent ? "E-" : "E+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) {
            out += '0';
        }
        out += std::to_string(magnitude);
    } else if (point <= 0) {
        out += "0.";
        // 0.0012 has digits "12" and point -2, so two zeros go between "0." and the digits.
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= count) {
        out += digits;
        // 1200 has digits "12" and point 4, so two zeros are added to reach the units.
        out.append(static_cast<std::size_t>(point - count), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
    }
    return out;
}

template <class I>
std::string IntegerText(I value, std::string_view spec) {
    const NumberSpec number = ParseNumberSpec(spec);
    switch (number.kind) {
        case 'D':
        case 'd': {
            std::string digits = fmt::format("{}", value);
            const bool negative = value < 0;
            const std::size_t width = static_cast<std::size_t>(std::max(number.digits, 0));
            // The width counts digits without the sign, and the zeros go after it: -5 with "D3"
            // gives "-005".
            const std::size_t have = digits.size() - (negative ? 1 : 0);
            if (have < width) {
                digits.insert(negative ? 1 : 0, width - have, '0');
            }
            return digits;
        }
        case 'X':
        case 'x': {
            // Negative values show their two's complement, as wide as the type.
            const auto bits = static_cast<std::make_unsigned_t<I>>(value);
            // The count is a minimum width: 255 with "X4" gives "00FF", and a 32-bit -1 with "X"
            // gives "FFFFFFFF".
            const int width = std::max(number.digits, 0);
            return number.kind == 'X' ? fmt::format("{:0{}X}", bits, width)
                                      : fmt::format("{:0{}x}", bits, width);
        }
        case 'F':
        case 'f':
            return FixedText(static_cast<double>(value), number.digits);
        case 'N':
        case 'n':
            return GroupThousands(FixedText(static_cast<double>(value), number.digits));
        default:
            return fmt::format("{}", value);
    }
}

template <class F>
std::string FloatingText(F value, std::string_view spec) {
    const NumberSpec number = ParseNumberSpec(spec);
    switch (number.kind) {
        case 'F':
        case 'f':
            return FixedText(value, number.digits);
        case 'N':
        case 'n':
            return GroupThousands(FixedText(value, number.digits));
        default:
            return ShortestText(value);
    }
}

// Depends on the template parameter, so the static_assert that uses it fires only when FormatValue
// is instantiated for a type with no text form.
template <class>
inline constexpr bool kUnsupported = false;

}  // namespace composite_detail

// The text of one value, optionally shaped by a format spec ("F2", "D3",
// "N0", "X"); unknown specs are ignored.
template <class T>
std::string FormatValue(const T& value, std::string_view spec = {}) {
    using U = std::remove_cvref_t<T>;
    // The order of these branches matters. bool and char are integral types too and would
    // otherwise print as numbers, and C strings must come before the string_view branch, which
    // cannot take a null pointer.
    if constexpr (std::is_same_v<U, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<U, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_integral_v<U>) {
        return composite_detail::IntegerText(value, spec);
    } else if constexpr (std::is_same_v<U, float> || std::is_same_v<U, double>) {
        return composite_detail::FloatingText(value, spec);
    } else if constexpr (std::is_floating_point_v<U>) {
        return composite_detail::FloatingText(static_cast<double>(value), spec);
    } else if constexpr (std::is_enum_v<U>) {
        // Enums print their number, not their name.
        return FormatValue(static_cast<std::underlying_type_t<U>>(value), spec);
    } else if constexpr (std::is_same_v<std::decay_t<U>, const char*> ||
                         std::is_same_v<std::decay_t<U>, char*>) {
        const char* text = value;
        return text == nullptr ? std::string() : std::string(text);
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (requires { value.ToString(); }) {
        return std::string(value.ToString());
    } else if constexpr (fmt::is_formattable<U>::value) {
        return fmt::format("{}", value);
    } else {
        static_assert(composite_detail::kUnsupported<U>, "no text form for this type");
    }
}

namespace composite_detail {

// A borrowed pointer to the caller's value and the function that knows its type. It must not
// outlive the call that built it.
struct Argument {
    const void* value;
    std::string (*format)(const void* value, std::string_view spec);
};

template <class T>
std::string FormatErased(const void* value, std::string_view spec) {
    // The cast is valid only because FormatComposite takes the address and this function's T from
    // the same argument.
    return FormatValue(*static_cast<const T*>(value), spec);
}

inline void SkipSpaces(std::string_view format, std::size_t& i) {
    while (i < format.size() && format[i] == ' ') {
        ++i;
    }
}

inline int ReadNumber(std::string_view format, std::size_t& i) {
    const std::size_t start = i;
    int number = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        number = number * 10 + (format[i] - '0');
        // Checked after each digit, so the next step reaches at most 10,000,009 and the int cannot
        // overflow.
        if (number > 1000000) {
            throw std::invalid_argument(kBadFormat);
        }
        ++i;
    }
    // At least one digit is required, which makes "{}" and "{-1}" errors.
    if (i == start) {
        throw std::invalid_argument(kBadFormat);
    }
    return number;
}

inline std::string Fill(std::string_view format, std::span<const Argument> arguments) {
    std::string out;
    out.reserve(format.size());
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // Outside a placeholder a closing brace has to be doubled; a single one throws.
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            throw std::invalid_argument(kBadFormat);
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }

        // {index[,alignment][:spec]}
        ++i;
        SkipSpaces(format, i);
        const int index = ReadNumber(format, i);
        SkipSpaces(format, i);
        int alignment = 0;
        if (i < format.size() && format[i] == ',') {
            ++i;
            SkipSpaces(format, i);
            const bool left = i < format.size() && format[i] == '-';
            if (left) {
                ++i;
            }
            alignment = ReadNumber(format, i);
            if (left) {
                alignment = -alignment;
            }
            SkipSpaces(format, i);
        }
        std::string_view spec;
        if (i < format.size() && format[i] == ':') {
            // The spec runs to the first '}' and has no escape for braces. Spaces inside it are
            // kept.
            const std::size_t start = ++i;
            while (i < format.size() && format[i] != '}') {
                if (format[i] == '{') {
                    throw std::invalid_argument(kBadFormat);
                }
                ++i;
            }
            spec = format.substr(start, i - start);
        }
        if (i >= format.size() || format[i] != '}') {
            throw std::invalid_argument(kBadFormat);
        }
        ++i;
        // Tested after the whole placeholder has been read, so bad syntax is reported before a bad
        // index. With two arguments, "{2}" throws.
        if (static_cast<std::size_t>(index) >= arguments.size()) {
            throw std::invalid_argument(
                "Index (zero based) must be greater than or equal to zero and less than the size "
                "of the argument list.");
        }

        const Argument& argument = arguments[static_cast<std::size_t>(index)];
        std::string text = argument.format(argument.value, spec);
        const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        // The alignment is a minimum width in chars, and longer text is not cut. For 42, "{0,5}"
        // puts three spaces in front and "{0,-5}" puts them behind.
        if (text.size() < width) {
            if (alignment > 0) {
                text.insert(0, width - text.size(), ' ');
            } else {
                text.append(width - text.size(), ' ');
            }
        }
        out += text;
    }
    return out;
}

}  // namespace composite_detail

// Throws std::invalid_argument for a malformed format or a placeholder
// without a matching argument, like the runtime whose texts this follows.
template <class... Args>
std::string FormatComposite(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        // The format still goes through Fill, so "{{" becomes "{" and a "{0}" throws. The branch
        // is separate because an array cannot have zero elements.
        return composite_detail::Fill(format, {});
    } else {
        const composite_detail::Argument arguments[] = {
            {static_cast<const void*>(std::addressof(args)),
             &composite_detail::FormatErased<Args>}...};
        return composite_detail::Fill(format, arguments);
    }
}

}  // namespace hearts
