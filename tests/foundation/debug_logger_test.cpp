/*
 * Checks what the debug logger writes, how composite format strings are filled, and how nested
 * exceptions are walked and printed. A LogCapture collects the entries written while it is in
 * scope, and the tests compare their levels and exact messages, so wording and number format are
 * part of the contract. The format cases call FormatComposite directly. MakeChain supplies real
 * nested exceptions for both the chain walk and the LogException test.
 */
#include "foundation/debug_logger.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/composite_format.h"
#include "platform/engine/time.h"
#include "platform/io/log.h"

namespace hearts {
namespace {

using platform::LogCapture;
using platform::LogLevel;

TEST(DebugLoggerTest, LogTimeAppendsTheRealSecondsSinceStart) {
    const double saved = platform::Time::MutableState().realtime;
    platform::Time::MutableState().realtime = 12.5;
    LogCapture capture;
    DebugLogger::LogTime("Backend initialized");
    platform::Time::MutableState().realtime = 3.0;
    DebugLogger::LogTime("Backend initialized");
    // The clock is global, so it is restored before the first ASSERT, which would leave the test
    // early on failure.
    platform::Time::MutableState().realtime = saved;

    ASSERT_EQ(capture.Entries().size(), 2u);
    EXPECT_EQ(capture.Entries()[0].level, LogLevel::Info);
    EXPECT_EQ(capture.Entries()[0].message, "Backend initialized: 12.5");
    EXPECT_EQ(capture.Entries()[1].message, "Backend initialized: 3");
}

TEST(DebugLoggerTest, EntriesGoOutAtTheirLevel) {
    LogCapture capture;
    DebugLogger::Log("plain");
    DebugLogger::Log(42);
    DebugLogger::LogFormat("Missing variant {0} for {1}", "B", std::string("goals"));
    DebugLogger::LogWarning("careful");
    DebugLogger::LogError("broken");
    DebugLogger::Assert(false);

    // Six calls but five entries: the failed Assert adds none.
    const std::vector<LogCapture::Entry> expected = {
        {LogLevel::Info, "plain"},
        {LogLevel::Info, "42"},
        {LogLevel::Info, "Missing variant B for goals"},
        {LogLevel::Warning, "careful"},
        {LogLevel::Error, "broken"},
    };
    ASSERT_EQ(capture.Entries().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(capture.Entries()[i].level, expected[i].level) << i;
        EXPECT_EQ(capture.Entries()[i].message, expected[i].message) << i;
    }
}

TEST(DebugLoggerTest, AssertFalseWritesNothing) {
    LogCapture capture;
    DebugLogger::Assert(false);
    DebugLogger::Assert(true);
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(CompositeFormatTest, FillsPlaceholdersLikeTheGameTexts) {
    enum class Suit { Clubs, Hearts = 3 };
    const char* none = nullptr;
    // Some rules the table fixes: a null string gives empty text and an enum its number. In D3 the
    // sign is not counted, so -7 gives -007. A positive width aligns right and a negative one
    // left: 1.26 with 5:F1 rounds to 1.3 and gets two spaces in front. An unknown specifier is
    // ignored.
    const struct {
        std::string actual;
        const char* expected;
    } cases[] = {
        {FormatComposite("no placeholders"), "no placeholders"},
        {FormatComposite("{1} before {0}, {0} again", "a", 2), "2 before a, a again"},
        {FormatComposite("{{0}} is {0}, }} and {{", 5), "{0} is 5, } and {"},
        {FormatComposite("{0} {1}", true, false), "True False"},
        {FormatComposite("{0}|{1}|{2}|{3}", 1.5, 2.0, 0.1f, -0.25), "1.5|2|0.1|-0.25"},
        {FormatComposite("{0}|{1}|{2}", 1e20, 1e-5, 0.0001), "1E+20|1E-05|0.0001"},
        {FormatComposite("{0}|{1}|{2}", 1e7f, 16777216.0f, 123456789012345.0),
         "1E+07|16777216|123456789012345"},
        {FormatComposite("{0}|{1}|{2}", -7, 'Q', Suit::Hearts), "-7|Q|3"},
        {FormatComposite("[{0}]", none), "[]"},
        {FormatComposite("{0:F2}|{1:F0}|{2:F}", 3.14159, 2.7f, 4), "3.14|3|4.00"},
        {FormatComposite("{0:D3}|{1:D3}|{2:X}|{3:x4}", 7, -7, 255, 26), "007|-007|FF|001a"},
        {FormatComposite("{0:N0}|{1:N1}", 1234567, -9876.54), "1,234,567|-9,876.5"},
        {FormatComposite("[{0,4}][{0,-4}][{1, 5:F1}]", 7, 1.26), "[   7][7   ][  1.3]"},
        {FormatComposite("{0:unknown}", 12), "12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(CompositeFormatTest, RejectsMalformedFormats) {
    // Just one argument is passed, so {1} is out of range; the others break the syntax with a lone
    // brace, a bad index, a missing width or a brace inside the specifier.
    for (const char* format : {"{1}", "{0", "{", "}", "a } b", "{x}", "{0,}", "{0:F{1}}"}) {
        SCOPED_TRACE(format);
        EXPECT_THROW(FormatComposite(format, 1), std::invalid_argument);
    }
}

// Gives an exception with nestedCount others inside it. With 0 the innermost passes both handlers
// unchanged; with 1 only the outer handler wraps, so "middle" is left out; with 2 the order is
// outer, middle, innermost. The wrapping has to happen inside the handlers, because
// throw_with_nested captures the exception being handled.
std::exception_ptr MakeChain(int nestedCount) {
    try {
        try {
            try {
                throw std::logic_error("innermost");
            } catch (...) {
                if (nestedCount < 2) {
                    throw;
                }
                std::throw_with_nested(std::runtime_error("middle"));
            }
        } catch (...) {
            if (nestedCount < 1) {
                throw;
            }
            std::throw_with_nested(std::invalid_argument("outer"));
        }
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

std::vector<std::string> Messages(const ExceptionChain& chain) {
    std::vector<std::string> out;
    for (const std::exception& e : chain) {
        out.emplace_back(e.what());
    }
    return out;
}

TEST(ExceptionExtensionsTest, InnerExceptionsAndSelfWalksOutermostFirstAndRestarts) {
    try {
        std::rethrow_exception(MakeChain(0));
    } catch (const std::exception& e) {
        EXPECT_EQ(Messages(ExceptionExtensions::InnerExceptionsAndSelf(e)),
                  (std::vector<std::string>{"innermost"}));
    }
    try {
        std::rethrow_exception(MakeChain(2));
    } catch (const std::exception& e) {
        const auto chain = ExceptionExtensions::InnerExceptionsAndSelf(e);
        const std::vector<std::string> expected = {"outer", "middle", "innermost"};
        EXPECT_EQ(Messages(chain), expected);
        // The second walk over the same chain object must start again at the outermost exception.
        EXPECT_EQ(Messages(chain), expected);
        EXPECT_NE(dynamic_cast<const std::logic_error*>(&*std::next(chain.begin(), 2)), nullptr);
    }
}

TEST(DebugLoggerTest, LogExceptionNamesTypesAndMessagesOfTheWholeChain) {
    LogCapture capture;
    DebugLogger::LogException(std::runtime_error("boom"));
    try {
        std::rethrow_exception(MakeChain(1));
    } catch (const std::exception& e) {
        DebugLogger::LogException(e);
    }
    ASSERT_EQ(capture.Entries().size(), 2u);
    EXPECT_EQ(capture.Entries()[0].level, LogLevel::Exception);
    EXPECT_EQ(capture.Entries()[0].message, "std::runtime_error: boom");
    // throw_with_nested throws an unnamed type derived from the given one, yet the log has to show
    // std::invalid_argument.
    EXPECT_EQ(capture.Entries()[1].message,
              "std::invalid_argument: outer ---> std::logic_error: innermost");
}

}  // namespace
}  // namespace hearts
