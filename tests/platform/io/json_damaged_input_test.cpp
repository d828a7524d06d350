// Damaged and crafted JSON must fail its read with a message that names the
// member, never convert out of range, truncate, or take one class for another.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/json.h"

namespace fixture {

// Plain has no EnumNames, so its numbers are held only to std::uint8_t: 300 is refused. Named is
// wider underneath, yet 7 is refused because no name stands for it.
enum class Plain : std::uint8_t { A = 0, B = 1 };
enum class Named { Red = 1, Green = 2 };

}  // namespace fixture

// The specialization has to come before Record::Serialize, which uses Named with the archive: a
// specialization declared after its first use would make the program ill-formed.
template <>
struct platform::json::EnumNames<fixture::Named> {
    static constexpr bool enabled = true;
    static constexpr std::array<std::pair<fixture::Named, std::string_view>, 2> Names() {
        return {{{fixture::Named::Red, "Red"}, {fixture::Named::Green, "Green"}}};
    }
};

namespace fixture {

using platform::json::Archive;

struct Shape {
    virtual ~Shape() = default;
    int sides = 0;
    virtual void Serialize(Archive& ar) { ar("sides", sides); }
};
struct Square : Shape {
    static constexpr std::string_view TypeName = "Square";
    void Serialize(Archive& ar) override { Shape::Serialize(ar); }
};
// Another hierarchy: a reference to one of these must never stand for a Shape.
struct Label {
    // The link to another Label lets an object point back at itself, which the "still being read"
    // case needs.
    virtual ~Label() = default;
    std::string text;
    std::shared_ptr<Label> next;
    virtual void Serialize(Archive& ar) {
        ar("text", text);
        ar("next", next);
    }
};

// One member for each kind of value the archive has to check. A read may leave members out: the
// edge test below gives no lists or pointers and still succeeds, so a damaged case can hold just
// the member it is about.
struct Record {
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    std::uint8_t u8 = 0;
    Plain plain = Plain::A;
    Named named = Named::Red;
    float f = 0;
    double d = 0;
    platform::json::UtcDateTime date;
    std::vector<std::shared_ptr<Shape>> shapes;
    std::shared_ptr<Shape> shape;
    std::shared_ptr<Square> square;
    std::vector<std::shared_ptr<Label>> labels;
    // The order matters for references, which resolve only to objects already read. The lists come
    // before the single pointers, so "shape" can refer to an item of "labels" or "shapes", and
    // "square" to any of them.
    void Serialize(Archive& ar) {
        ar("i32", i32);
        ar("u32", u32);
        ar("i64", i64);
        ar("u8", u8);
        ar("plain", plain);
        ar("named", named);
        ar("f", f);
        ar("d", d);
        ar("date", date);
        ar("labels", labels);
        ar("shapes", shapes);
        ar("shape", shape);
        ar("square", square);
    }
};

}  // namespace fixture

namespace {

using platform::json::Json;
using platform::json::Options;

// One text to read and the failure it must cause. The references flag goes into the second field
// of Options, so the same kind of JSON can be tried with references on and off.
struct DamagedCase {
    const char* what;
    const char* json;
    bool references;
    const char* message;  // a part of the error's text
};

class JsonDamagedInputTest : public ::testing::Test {
protected:
    // The names given here are the ones "$type" carries in the JSON. Label is registered under
    // itself as base, which keeps it apart from the Shape hierarchy.
    static void SetUpTestSuite() {
        platform::json::RegisterType<fixture::Square, fixture::Shape>("Square");
        platform::json::RegisterType<fixture::Label, fixture::Label>("Label");
    }
};

TEST_F(JsonDamagedInputTest, EachDamagedMemberFailsTheReadNamingIt) {
    // Many numbers are picked so that a careless conversion would give a believable value:
    // 4294967309 is 2^32 + 13 and would truncate to 13, 256 would wrap to 0 in a byte, and 300 to
    // 44. 9223372036854775808.0 is 2^63, one more than the largest std::int64_t.
    const std::vector<DamagedCase> cases = {
        // Integers: only integral values inside the member's type.
        {"int as a huge float", R"({"i32": 1e10})", false, "member \"i32\""},
        {"int as an enormous float", R"({"i64": 1e300})", false, "out of range"},
        {"int just past int64", R"({"i64": 9223372036854775808.0})", false, "out of range"},
        {"int with a fraction", R"({"i32": 1.5})", false, "not an integer"},
        {"int too large for 32 bits", R"({"u32": 4294967309})", false, "member \"u32\""},
        {"negative for unsigned", R"({"u32": -1})", false, "out of range"},
        {"int as text", R"({"i32": "7"})", false, "expected a number"},
        {"byte past 255", R"({"u8": 256})", false, "member \"u8\""},
        // Enumerations: inside the underlying type; named ones only their names' values.
        {"enum past its underlying type", R"({"plain": 300})", false, "member \"plain\""},
        {"named enum, unnamed value", R"({"named": 7})", false, "not a value"},
        {"named enum, unknown name", R"({"named": "Blue"})", false, "unknown enum name"},
        {"enum as a float", R"({"plain": 1.25})", false, "not an integer"},
        // Floats: finite and inside the type.
        {"float past 32 bits", R"({"f": 1e300})", false, "member \"f\""},
        {"double as text", R"({"d": "1e400"})", false, "member \"d\""},
        // Dates: what the clock can hold, every field checked, the offset form too.
        {"date before 1678", R"({"date": "1600-01-01T00:00:00Z"})", false, "malformed date"},
        {"date after 2262", R"({"date": "2300-01-01T00:00:00Z"})", false, "member \"date\""},
        {"year 1 but not the no-date value", R"({"date": "0001-01-02T00:00:00Z"})", false,
         "malformed date"},
        {"negative hour", R"({"date": "2024-01-01T-1:00:00Z"})", false, "malformed date"},
        {"negative minute", R"({"date": "2024-01-01T10:-5:00Z"})", false, "malformed date"},
        {"negative second", R"({"date": "2024-01-01T10:05:-1Z"})", false, "malformed date"},
        {"hour 24", R"({"date": "2024-01-01T24:00:00Z"})", false, "malformed date"},
        {"30 February", R"({"date": "2024-02-30T00:00:00Z"})", false, "malformed date"},
        {"offset without minutes", R"({"date": "2024-01-01T00:00:00+05"})", false,
         "malformed date"},
        {"offset of one digit", R"({"date": "2024-01-01T00:00:00+5:00"})", false, "malformed date"},
        {"offset hour 24", R"({"date": "2024-01-01T00:00:00+24:00"})", false, "malformed date"},
        {"signed year", R"({"date": "+2024-01-01T00:00:00Z"})", false, "malformed date"},
        {"trailing text", R"({"date": "2024-01-01T00:00:00Zjunk"})", false, "malformed date"},
        // References: only where the read asks for them, only to a finished
        // object of the expected class.
        {"reference in a read without references",
         R"({"shapes": [{"$type": "Square", "$id": "1", "sides": 4}], "shape": {"$ref": "1"}})",
         false, "without references"},
        {"reference to another class",
         R"({"labels": [{"$type": "Label", "$id": "1", "text": "x"}], "shape": {"$ref": "1"}})",
         true, "is not a"},
        {"reference to an object still being read",
         R"({"labels": [{"$type": "Label", "$id": "1", "next": {"$ref": "1"}}]})", true,
         "still being read"},
        {"unresolved reference", R"({"shape": {"$ref": "9"}})", true, "unresolved"},
        {"id given twice",
         R"({"shapes": [{"$type": "Square", "$id": "1"}, {"$type": "Square", "$id": "1"}]})", true,
         "twice"},
        // Type names: outside a list an unknown class fails the read.
        {"unknown type name", R"({"shape": {"$type": "Circle"}})", false, "unknown type"},
        {"type name not a text", R"({"shape": {"$type": 5}})", false, "not a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each case, so nothing read before a failure carries over to the next
        // one.
        fixture::Record record;
        try {
            platform::json::FromJson(Json::parse(c.json), record, Options{true, c.references});
            // Reached only when FromJson returns normally. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "read without an error";
        } catch (const platform::json::Error& e) {
            // Only a fragment is compared, so the rest of the wording may change. It still tells
            // the intended failure from some other error that the same text might raise.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(JsonDamagedInputTest, ValuesAtTheEdgesOfTheirTypesRead) {
    fixture::Record record;
    platform::json::FromJson(Json::parse(R"({
        "i32": -2147483648, "u32": 4294967295, "i64": -9223372036854775808, "u8": 255.0,
        "plain": 1, "named": 2, "f": 3.4028234663852886e38, "d": -1e308,
        "date": "2262-04-11T00:00:00+01:30"})"),
                             record);
    // The limits themselves must pass, so the range checks have to be inclusive at both ends. The
    // byte was given as 255.0: a float literal is accepted for an integer as long as it has no
    // fraction.
    EXPECT_EQ(record.i32, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(record.u32, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(record.i64, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(record.u8, 255);
    EXPECT_EQ(record.named, fixture::Named::Green);
    EXPECT_EQ(record.f, std::numeric_limits<float>::max());
    // The offset is subtracted to reach UTC: midnight at +01:30 is 22:30 on the day before.
    EXPECT_EQ(platform::json::FormatUtc(record.date), "2262-04-10T22:30:00.000Z");
}

TEST_F(JsonDamagedInputTest, TheBackEndsNoDateReadsAsTheMinimumAndWritesBackTheSame) {
    // Four spellings of one instant: with and without the Z, with seven fraction digits, and as a
    // bare date. They all come back in a single form with three fraction digits. The exception is
    // for this instant alone, as the damaged cases refuse the very next day.
    for (const char* text : {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00.0000000Z",
                             "0001-01-01T00:00:00", "0001-01-01"}) {
        SCOPED_TRACE(text);
        const auto parsed = platform::json::ParseUtc(text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_TRUE(parsed->IsMin());
        EXPECT_EQ(platform::json::FormatUtc(*parsed), "0001-01-01T00:00:00.000Z");
    }
    // Dates before 1970 keep their calendar fields.
    const auto old = platform::json::ParseUtc("1969-12-31T23:59:59.250Z");
    ASSERT_TRUE(old.has_value());
    // This instant lies 750 ms before 1970, so its count is negative. Rounding towards zero when
    // splitting it into fields would give 1 January 1970, so the split has to round down.
    EXPECT_EQ(platform::json::FormatUtc(*old), "1969-12-31T23:59:59.250Z");
}

TEST_F(JsonDamagedInputTest, SharedObjectsKeepTheirClassAndSharingWhereReferencesAreOn) {
    fixture::Record record;
    auto square = std::make_shared<fixture::Square>();
    square->sides = 4;
    // The same square goes into the list twice and into both pointers, four places in all, so only
    // its first appearance can be written in full.
    record.shapes = {square, square};
    record.shape = square;
    // Written first as a Shape, then referenced as a Square.
    record.square = square;
    auto label = std::make_shared<fixture::Label>();
    record.labels = {label, label};
    // Reading needs the same options as writing: with references off, the "$ref" entries would
    // fail the read.
    const Options options{true, true};
    const Json written = platform::json::ToJson(record, options);
    fixture::Record copy;
    platform::json::FromJson(written, copy, options);
    ASSERT_EQ(copy.shapes.size(), 2u);
    // Comparing shared pointers compares addresses, so two separate squares with equal sides would
    // fail here.
    EXPECT_EQ(copy.shapes[0], copy.shapes[1]);
    EXPECT_EQ(copy.shape, copy.shapes[0]);
    // The list and the pointer are declared as Shape, so the real class can only come from the
    // type name in the JSON.
    EXPECT_NE(dynamic_cast<fixture::Square*>(copy.shape.get()), nullptr);
    EXPECT_EQ(copy.shape->sides, 4);
    // The object was first read as a Shape, and the reference must still yield it as a Square, not
    // as a second copy.
    EXPECT_EQ(copy.square, copy.shapes[0]);
    ASSERT_EQ(copy.labels.size(), 2u);
    EXPECT_EQ(copy.labels[0], copy.labels[1]);
}

}  // namespace
