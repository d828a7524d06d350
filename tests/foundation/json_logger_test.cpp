/*
 * Checks saving, loading and cloning of object graphs as JSON, with the file rules around them.
 * The shape types describe themselves through one Serialize method, which serves both directions,
 * and a registered name under "$type" picks the class on reading. Files live in two places: the
 * persistent folder, which is DataDir here, and the packaged folder, which several tests redirect
 * and must set back because the path is global. Failures differ by kind: bad text gives null and a
 * log entry, a missing persistent file throws, and Cloner lets serializer errors through.
 */
#include "foundation/json_logger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "tests/support/temp_data_dir.h"

namespace {

using hearts::Cloner;
using hearts::DataType;
using hearts::JsonLogger;
using platform::LogCapture;
using platform::LogLevel;
using platform::json::Archive;
using platform::json::UtcDateTime;

namespace fs = std::filesystem;

// Polymorphic base: objects are held through shared_ptr<Shape>, so Serialize is virtual. The
// derived versions call this one first, which puts "name" ahead of their own keys in the text.
struct Shape {
    virtual ~Shape() = default;
    virtual void Serialize(Archive& ar) { ar("name", name); }
    std::string name;
};

struct Circle : Shape {
    float radius = 0.0f;
    void Serialize(Archive& ar) override {
        Shape::Serialize(ar);
        ar("radius", radius);
    }
};

struct Square : Shape {
    int side = 0;
    void Serialize(Archive& ar) override {
        Shape::Serialize(ar);
        ar("side", side);
    }
};

// A key may be absent from the text: the tests read drawings that hold just one of the three.
struct Drawing {
    std::vector<std::shared_ptr<Shape>> shapes;
    std::shared_ptr<Shape> highlight;
    UtcDateTime created;
    void Serialize(Archive& ar) {
        ar("shapes", shapes);
        ar("highlight", highlight);
        ar("created", created);
    }
};

std::string ReadRaw(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteRaw(const fs::path& path, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // caller goes on. The folder must already exist.
    std::ofstream(path, std::ios::binary) << text;
}

// A circle and a square in a list, the square also held by `highlight`.
std::shared_ptr<Drawing> MakeDrawing() {
    auto circle = std::make_shared<Circle>();
    circle->name = "c";
    circle->radius = 0.1f;
    auto square = std::make_shared<Square>();
    square->name = "s";
    square->side = 4;
    auto drawing = std::make_shared<Drawing>();
    drawing->shapes = {circle, square};
    drawing->highlight = square;
    return drawing;
}

class JsonLoggerTest : public hearts::test_support::TempDataDirTest {
protected:
    void SetUp() override {
        // This runs before each test of the fixture and again in the cloner tests, so registering
        // a pair repeatedly has to work. "Triangle" is never registered and serves as the unknown
        // type.
        platform::json::RegisterType<Circle, Shape>("Circle");
        platform::json::RegisterType<Square, Shape>("Square");
    }
};

TEST_F(JsonLoggerTest, PolymorphicGraphRoundTripsThroughAFile) {
    JsonLogger::Write("hearts_save.txt", *MakeDrawing(), true, true, DataType::PersistentData);
    const auto text = ReadRaw(DataDir() / "hearts_save.txt");
    EXPECT_NE(text.find("\"$type\": \"Circle\""), std::string::npos) << text;
    EXPECT_NE(text.find('\n'), std::string::npos);

    const auto read = JsonLogger::Read<Drawing>("hearts_save.txt", DataType::PersistentData, true);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->shapes.size(), 2u);
    const auto circle = std::dynamic_pointer_cast<Circle>(read->shapes[0]);
    const auto square = std::dynamic_pointer_cast<Square>(read->shapes[1]);
    ASSERT_NE(circle, nullptr);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(circle->radius, 0.1f);
    EXPECT_EQ(square->side, 4);
    // Only class and name are checked here, not whether it is the same object as shapes[1]; the
    // clone test covers sharing.
    const auto highlight = std::dynamic_pointer_cast<Square>(read->highlight);
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->name, "s");
}

TEST_F(JsonLoggerTest, OneLineTextWithoutTypeNamesOnRequest) {
    Circle circle;
    circle.radius = 0.1f;
    const auto text = JsonLogger::GetJsonString(circle, false, false);
    // The float is written as 0.1, the short form that reads back to the same value, and not with
    // the digits of its double expansion.
    EXPECT_EQ(text, R"({"name":"","radius":0.1})");
}

TEST_F(JsonLoggerTest, ListElementOfAnUnknownTypeIsDroppedAndTheRestRead) {
    const std::string json = R"({"shapes":[
        {"$type":"Circle","name":"a","radius":1},
        {"$type":"Triangle","name":"gone"},
        {"$type":"Square","name":"b","side":2}]})";
    LogCapture log;
    const auto read = JsonLogger::GetJsonObject<Drawing>(json, true);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->shapes.size(), 2u);
    EXPECT_EQ(read->shapes[0]->name, "a");
    EXPECT_EQ(read->shapes[1]->name, "b");
    // An unknown type costs only its list element. As a single member, in the next test, it fails
    // the whole read.
    EXPECT_EQ(log.CountAtLeast(LogLevel::Exception), 0u);
}

TEST_F(JsonLoggerTest, FailedReadsGiveNullAndLogOneException) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"unknown type as a member", R"({"highlight":{"$type":"Triangle"}})"},
        {"syntax error", R"({"shapes":[)"},
        {"empty text", ""},
        {"wrong member type", R"({"shapes":{}})"},
    };
    for (const auto& [label, json] : cases) {
        SCOPED_TRACE(label);
        LogCapture log;
        EXPECT_EQ(JsonLogger::GetJsonObject<Drawing>(json, true), nullptr);
        // Exception ranks above Error, so the two counts together mean exactly one entry at Error
        // or higher, and that one is the exception.
        EXPECT_EQ(log.CountAtLeast(LogLevel::Exception), 1u);
        EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 1u);
    }
}

TEST_F(JsonLoggerTest, UnknownTypeRaisesTheBinderException) {
    Drawing drawing;
    const auto json = platform::json::Parse(R"({"highlight":{"$type":"Triangle"}})");
    // One layer below JsonLogger the same text throws; GetJsonObject turns this into null and a
    // log entry.
    EXPECT_THROW(platform::json::FromJson(json, drawing, {true, false}),
                 hearts::JsonSerializationBinderException);
}

TEST_F(JsonLoggerTest, DatesAreReadAsTheSameInstantAndWrittenInUtc) {
    const auto read =
        JsonLogger::GetJsonObject<Drawing>(R"({"created":"2024-03-01T12:30:00+02:00"})", false);
    ASSERT_NE(read, nullptr);
    using namespace std::chrono;
    // 12:30 at an offset of +02:00 is 10:30 in UTC. The offset itself is not kept: writing gives
    // the UTC time with milliseconds and Z.
    const auto expected = sys_days{year{2024} / 3 / 1} + hours{10} + minutes{30};
    EXPECT_EQ(read->created.value, expected);
    EXPECT_NE(JsonLogger::GetJsonString(*read, false, false).find("\"2024-03-01T10:30:00.000Z\""),
              std::string::npos);
}

TEST_F(JsonLoggerTest, GetLogsListsEveryNameContainingTheFragment) {
    for (const char* name : {"hearts_save.txt", "hearts_save.txt.old", "Goals.json"}) {
        JsonLogger::Write(name, std::string_view("{}"), DataType::PersistentData);
    }
    fs::create_directory(DataDir() / "sub");
    WriteRaw(DataDir() / "sub" / "hearts_save.txt", "{}");
    // The name is matched as a fragment, so the .old file counts too. The file in the subfolder
    // would add another entry if folders were searched.
    EXPECT_EQ(JsonLogger::GetLogs("hearts_save.txt"),
              (std::vector<std::string>{"hearts_save.txt", "hearts_save.txt.old"}));
}

TEST_F(JsonLoggerTest, FileExistsAlwaysAnswersForThePersistentFolder) {
    const auto packaged = DataDir() / "packaged";
    fs::create_directory(packaged);
    platform::Application::SetPackagedDataPath(packaged);
    WriteRaw(packaged / "only_packaged.json", "{}");
    JsonLogger::Write("only_persistent.json", std::string_view("{}"), DataType::PersistentData);

    // The folder kind passed in does not choose the folder: a persistent file is found when asked
    // for as StreamingAsset, and the packaged one is not.
    EXPECT_TRUE(JsonLogger::FileExists("only_persistent.json", DataType::StreamingAsset));
    EXPECT_FALSE(JsonLogger::FileExists("only_packaged.json", DataType::StreamingAsset));
    platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
}

TEST_F(JsonLoggerTest, PackagedFilesAreReadDirectlyAndAMissingOneIsAFailure) {
    const auto packaged = DataDir() / "packaged";
    fs::create_directory(packaged);
    platform::Application::SetPackagedDataPath(packaged);
    WriteRaw(packaged / "tuning.json", R"({"side":3})");

    LogCapture log;
    EXPECT_EQ(JsonLogger::Read("tuning.json", DataType::StreamingAsset), R"({"side":3})");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Reading game data from Streaming Assets"));
    EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 0u);

    log.Clear();
    // Unlike a persistent file, a missing packaged one does not throw: the text read gives
    // nullopt, the typed read null, and each logs one error, hence the count of 2.
    EXPECT_EQ(JsonLogger::Read("missing.json", DataType::StreamingAsset), std::nullopt);
    EXPECT_EQ(JsonLogger::Read<Square>("missing.json", DataType::StreamingAsset, false), nullptr);
    ASSERT_EQ(log.CountAtLeast(LogLevel::Error), 2u);
    const std::string tail = "{ might because (" + (packaged / "missing.json").string() +
                             ") doesn't exist in StreamingAssets. }";
    const auto& message = log.Entries().back().message;
    // Guards the subtraction below, which is unsigned and would wrap around for a message shorter
    // than the tail.
    ASSERT_GE(message.size(), tail.size());
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
    EXPECT_GT(message.size(), tail.size()) << "the request's error text comes first";
    platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
}

TEST_F(JsonLoggerTest, MissingPersistentFileRaisesTheFileError) {
    // Callers of a persistent read must expect this exception, both for plain text and for a typed
    // object.
    EXPECT_THROW(JsonLogger::Read("absent.txt", DataType::PersistentData), fs::filesystem_error);
    EXPECT_THROW(JsonLogger::Read<Drawing>("absent.txt", DataType::PersistentData, true),
                 fs::filesystem_error);
}

TEST_F(JsonLoggerTest, InvalidNamesAndFolderKindsAreRefusedWithoutTouchingFiles) {
    const auto packaged = DataDir() / "packaged";
    fs::create_directory(packaged);
    platform::Application::SetPackagedDataPath(packaged);
    const auto unsupported = static_cast<DataType>(7);

    LogCapture log;
    EXPECT_TRUE(JsonLogger::GetFilePath("../escape.json", DataType::PersistentData).empty());
    EXPECT_TRUE(JsonLogger::GetFilePath("x.json", unsupported).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "File type not supported yet"));
    EXPECT_EQ(JsonLogger::GetFilePath("x.json", DataType::PersistentData), DataDir() / "x.json");

    log.Clear();
    Square square;
    JsonLogger::Write("../escape.json", square, false, false, DataType::PersistentData);
    JsonLogger::Write("/tmp/escape.json", std::string_view("{}"), DataType::PersistentData);
    // The name is valid here, but the packaged folder does not accept writes.
    JsonLogger::Write("tuning.json", std::string_view("{}"), DataType::StreamingAsset);
    EXPECT_EQ(JsonLogger::Read("../escape.json", DataType::PersistentData), std::nullopt);
    EXPECT_EQ(JsonLogger::Read("x.json", unsupported), std::nullopt);
    EXPECT_FALSE(JsonLogger::FileExists("../escape.json", DataType::PersistentData));
    // One error for each of the six calls since Clear: three writes, two reads and FileExists.
    EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 6u);

    EXPECT_FALSE(fs::exists(DataDir().parent_path() / "escape.json"));
    EXPECT_TRUE(fs::is_empty(packaged));
    // The packaged folder lies inside DataDir, so an empty list also shows that folders are not
    // listed.
    EXPECT_EQ(platform::FileStore::List(), std::vector<std::string>{});
    platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
}

TEST_F(JsonLoggerTest, AFailedWriteKeepsThePreviousFileAndLogsAnException) {
    JsonLogger::Write("Goals.json", std::string_view("old"), DataType::PersistentData);
    // Makes the write fail after the new content is prepared but before it replaces the old file.
    // The old text must survive, and no half-finished file may show up in the list.
    platform::FileStore::SetFailBeforeRenameForTests(true);
    LogCapture log;
    JsonLogger::Write("Goals.json", *MakeDrawing(), false, true, DataType::PersistentData);
    EXPECT_EQ(log.CountAtLeast(LogLevel::Exception), 1u);
    EXPECT_EQ(ReadRaw(DataDir() / "Goals.json"), "old");
    EXPECT_EQ(platform::FileStore::List(), std::vector<std::string>{"Goals.json"});
}

TEST_F(JsonLoggerTest, ExtractJsonObjDataReadsTheKeyOrLogsAndThrows) {
    const std::map<std::string, std::string> data = {{"square", R"({"side":5})"}};
    const auto square = JsonLogger::ExtractJsonObjData<Square>(data, "square", false);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->side, 5);

    LogCapture log;
    // A missing key is reported twice over: an Error entry names the key, then out_of_range
    // reaches the caller.
    EXPECT_THROW(JsonLogger::ExtractJsonObjData<Square>(data, "circle", false), std::out_of_range);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to load data: circle"));
}

TEST_F(JsonLoggerTest, GetJObjectParsesObjectsOnly) {
    EXPECT_EQ(JsonLogger::GetJObject(R"({"a":[1,2]})")["a"][1], 2);
    // Valid JSON, but an array at the top level is refused just like broken text.
    EXPECT_THROW(JsonLogger::GetJObject("[1]"), platform::json::Error);
    EXPECT_THROW(JsonLogger::GetJObject("{"), platform::json::Error);
}

TEST(ClonerTest, CopyKeepsInnerSharingAndSharesNothingWithTheSource) {
    platform::json::RegisterType<Circle, Shape>("Circle");
    platform::json::RegisterType<Square, Shape>("Square");
    const auto source = MakeDrawing();

    // Both overloads, pointer and reference, must behave alike. Inside the copy, highlight and
    // shapes[1] are still one object, while changing the copy's name and emptying its list leave
    // the source as it was.
    for (const auto& copy : {Cloner::Clone(source), Cloner::Clone(*source)}) {
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->shapes.size(), 2u);
        EXPECT_EQ(copy->highlight, copy->shapes[1]);
        EXPECT_NE(copy->shapes[0], source->shapes[0]);
        EXPECT_NE(copy->highlight, source->highlight);
        EXPECT_NE(std::dynamic_pointer_cast<Circle>(copy->shapes[0]), nullptr);

        copy->highlight->name = "changed";
        copy->shapes.clear();
        EXPECT_EQ(source->shapes.size(), 2u);
        EXPECT_EQ(source->highlight->name, "s");
    }
}

TEST(ClonerTest, DynamicClassOfAReferenceIsKept) {
    platform::json::RegisterType<Circle, Shape>("Circle");
    Circle circle;
    circle.radius = 2.5f;
    const Shape& shape = circle;
    // The static type is Shape, so a copy made from that alone would lose the radius. The
    // registered name of the dynamic class makes the result a Circle.
    const auto copy = std::dynamic_pointer_cast<Circle>(Cloner::Clone(shape));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->radius, 2.5f);
    EXPECT_EQ(Cloner::Clone(std::shared_ptr<Shape>()), nullptr);
}

// An abstract base cannot be created itself, so a copy needs a registered concrete class.
// UnregisteredImpl deliberately has no registration, which makes the clone below fail.
struct Abstract {
    virtual ~Abstract() = default;
    virtual void Serialize(Archive& ar) = 0;
};
struct UnregisteredImpl : Abstract {
    void Serialize(Archive&) override {}
};

TEST(ClonerTest, SerializerErrorsReachTheCaller) {
    const std::shared_ptr<Abstract> orig = std::make_shared<UnregisteredImpl>();
    // The error is not turned into null and a log entry, as JsonLogger does for unreadable text.
    EXPECT_THROW(Cloner::Clone(orig), hearts::JsonSerializationBinderException);
}

}  // namespace
