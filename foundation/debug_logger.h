#pragma once
// The app's logging facade over the engine log, and two small helpers that
// many parts share: the chain of nested errors and the key-value pair base of
// authored tables.
#include <cstddef>
#include <exception>
#include <iterator>
#include <string_view>

#include "foundation/composite_format.h"
#include "platform/io/log.h"

namespace hearts {

class DebugLogger {
public:
    DebugLogger() = delete;

    // Any value with a text form: strings, numbers, bools, ToString() types.
    template <class T>
    static void Log(const T& message) {
        platform::Log::Info(FormatValue(message));
    }

    // Numbered placeholders: LogFormat("{0} of {1}", a, b).
    template <class... Args>
    static void LogFormat(std::string_view format, const Args&... args) {
        platform::Log::Info(FormatComposite(format, args...));
    }

    template <class T>
    static void LogWarning(const T& message) {
        platform::Log::Warning(FormatValue(message));
    }

    template <class T>
    static void LogError(const T& message) {
        platform::Log::Error(FormatValue(message));
    }

    // One entry: "Type: message", each nested error appended after " ---> ".
    static void LogException(const std::exception& exception);

    // The message, ": " and the real seconds since start.
    static void LogTime(std::string_view message);

    // Shipped builds never check; kept so call sites read as authored.
    static void Assert(bool condition) { (void)condition; }
};

// The error itself, then its nested error, and so on; walked lazily, anew on
// every begin(). Elements stay valid while the outermost error lives.
class ExceptionChain {
public:
    class Iterator {
    public:
        using iterator_concept = std::input_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = std::exception;
        using difference_type = std::ptrdiff_t;
        using reference = const std::exception&;
        using pointer = const std::exception*;

        Iterator() = default;
        explicit Iterator(const std::exception* current) : current_(current) {}

        reference operator*() const { return *current_; }
        pointer operator->() const { return current_; }
        Iterator& operator++();
        void operator++(int) { ++*this; }

        friend bool operator==(const Iterator& it, std::default_sentinel_t) {
            return it.current_ == nullptr;
        }

    private:
        const std::exception* current_ = nullptr;
        // Keeps the nested error alive where rethrowing hands out a copy.
        std::exception_ptr holder_;
    };

    explicit ExceptionChain(const std::exception& outermost) : outermost_(&outermost) {}

    Iterator begin() const { return Iterator(outermost_); }
    std::default_sentinel_t end() const { return {}; }

private:
    const std::exception* outermost_;
};

namespace ExceptionExtensions {

inline ExceptionChain InnerExceptionsAndSelf(const std::exception& exception) {
    return ExceptionChain(exception);
}

}  // namespace ExceptionExtensions

// Base of authored tables edited as lists of pairs.
template <class TKey, class TValue>
struct KeyValuePairBase {
    TKey key{};
    TValue value{};

    const TKey& Key() const { return key; }
    const TValue& Value() const { return value; }
};

}  // namespace hearts
