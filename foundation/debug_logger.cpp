/*
 * Writes an exception and its nested causes as one log entry, and timed messages as another kind.
 * LogException walks an ExceptionChain from the outermost error inwards, and the iterator's
 * increment finds each inner error by rethrowing and catching it.
 */
#include "foundation/debug_logger.h"

#include <cstdlib>
#include <memory>
#include <ranges>
#include <string>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include "platform/engine/time.h"

namespace hearts {
namespace {

static_assert(std::ranges::input_range<ExceptionChain>);

std::string Demangle(const char* name) {
#if __has_include(<cxxabi.h>)
    int status = 0;
    // __cxa_demangle returns malloc memory, so the deleter has to be std::free rather than delete.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    if (status == 0 && readable != nullptr) {
        return readable.get();
    }
#endif
    return name;
}

// std::throw_with_nested throws a library wrapper around the given type; the
// log should name the type the code threw.
std::string ExceptionTypeName(const std::exception& exception) {
    std::string name = Demangle(typeid(exception).name());
    constexpr std::string_view kWrapper = "std::_Nested_exception<";
    // "std::_Nested_exception<std::runtime_error>" is cut to "std::runtime_error".
    if (name.starts_with(kWrapper) && name.ends_with('>')) {
        name = name.substr(kWrapper.size(), name.size() - kWrapper.size() - 1);
    }
    return name;
}

}  // namespace

ExceptionChain::Iterator& ExceptionChain::Iterator::operator++() {
    const auto* nested = dynamic_cast<const std::nested_exception*>(current_);
    current_ = nullptr;
    // A nested_exception built while nothing was being handled holds a null pointer, and
    // rethrowing null is undefined, so that also ends the chain.
    if (nested == nullptr || nested->nested_ptr() == nullptr) {
        holder_ = nullptr;
        return *this;
    }
    // An inner error that is not a std::exception ends the chain.
    try {
        std::rethrow_exception(nested->nested_ptr());
    } catch (const std::exception& inner) {
        // The holder keeps the inner error alive after this handler ends; without it current_
        // could dangle.
        holder_ = std::current_exception();
        current_ = &inner;
    } catch (...) {
        holder_ = nullptr;
    }
    return *this;
}

void DebugLogger::LogException(const std::exception& exception) {
    std::string text;
    for (const std::exception& error : ExceptionExtensions::InnerExceptionsAndSelf(exception)) {
        // The separator goes only between errors, giving "A: x ---> B: y".
        if (!text.empty()) {
            text += " ---> ";
        }
        text += ExceptionTypeName(error);
        text += ": ";
        text += error.what();
    }
    platform::Log::Exception(text);
}

void DebugLogger::LogTime(std::string_view message) {
    std::string text(message);
    text += ": ";
    text += FormatValue(platform::Time::RealtimeSinceStartup());
    platform::Log::Info(text);
}

}  // namespace hearts
