/*
 * Maps C++ values to and from JSON by choosing a Serializer specialisation from the static type.
 * ToJson and FromJson set up a root Archive and start with the outermost value; a record gets a
 * child Archive over its own node, and each field it names leads back into the Serializer for that
 * field's type. Pointers look up their class in a table kept per base, which RegisterType must
 * fill before such data is read or written. The tables that track shared objects live in the root
 * Archive, and children reach them by pointer, so the root must stay in place for the whole walk.
 */
#pragma once
// Record mapping to and from ordered JSON.
//
// A record has one member `void Serialize(json::Archive& ar)` that names its
// fields in order (`ar("id", id);`), used for both directions. Polymorphic
// records derive from a base with a virtual Serialize and are registered by
// name; the "$type" member names them. Names resolve only through that closed
// registry: data can never choose a class that was not registered for the
// declared base.
#include <charconv>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

namespace platform::json {

using Json = nlohmann::ordered_json;

inline constexpr std::string_view kTypeMember = "$type";

// Any failure to map JSON onto a record.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A "$type" name that is not registered for the declared base.
class UnknownTypeError : public Error {
public:
    using Error::Error;
};

struct Options {
    bool typeNames = false;           // write "$type" on every named record
    bool preserveReferences = false;  // shared objects keep their sharing ("$id"/"$ref")
};

// A UTC instant, written as ISO 8601 with a 'Z' and milliseconds.
struct UtcDateTime {
    std::chrono::system_clock::time_point value{};
    static UtcDateTime Now() { return {std::chrono::system_clock::now()}; }
    bool operator==(const UtcDateTime& o) const = default;
    auto operator<=>(const UtcDateTime& o) const = default;
};
std::string FormatUtc(const UtcDateTime& t);
// Accepts 'Z', "+hh:mm" / "-hh:mm" offsets and no offset (taken as UTC).
std::optional<UtcDateTime> ParseUtc(std::string_view text);

// The shortest decimal form of a 32-bit float, as a JSON number.
Json FloatToJson(float f);

// Enums are numbers unless EnumNames is specialised; reading accepts both.
template <class E>
struct EnumNames {
    // A specialisation sets this to true and supplies a static Names() whose items unpack into a
    // value and its name.
    static constexpr bool enabled = false;
};

// Declared early because the Record concept below mentions it before its definition.
class Archive;

// Having a callable Serialize is enough; no common base class is needed. The check uses a
// non-const T because Serialize also fills the record when reading.
template <class T>
concept Record = requires(T& t, Archive& ar) {
    t.Serialize(ar);
};

template <class T>
concept NamedRecord = Record<T> && requires {
    { T::TypeName } -> std::convertible_to<std::string_view>;
};

// ---- Polymorphic registry -------------------------------------------------

namespace detail {
// Each Base has its own table, so a class registered under one base is not found through another.
// Reading looks entries up by name, writing by the object's class.
template <class Base>
struct PolyTable {
    struct Entry {
        std::string name;
        std::type_index type;
        std::function<std::shared_ptr<Base>()> create;
    };
    std::vector<Entry> entries;

    // A function-local static is built on first use, so registrations made during static
    // initialisation find a constructed table.
    static PolyTable& Get() {
        static PolyTable table;
        return table;
    }
    // The pointer leads into the entries vector, so a later registration may invalidate it; use it
    // at once.
    const Entry* ByName(std::string_view name) const {
        for (const auto& e : entries) {
            if (e.name == name) {
                return &e;
            }
        }
        return nullptr;
    }
    // The first match wins. A class registered under two names is written with the earlier one,
    // while both can be read.
    const Entry* ByType(std::type_index t) const {
        for (const auto& e : entries) {
            if (e.type == t) {
                return &e;
            }
        }
        return nullptr;
    }
};
}  // namespace detail

// Registers Derived under `name` as a concrete class of Base. Registering the
// same name twice replaces nothing and is ignored.
template <class Derived, class Base>
void RegisterType(std::string_view name) {
    static_assert(std::is_base_of_v<Base, Derived>);
    auto& table = detail::PolyTable<Base>::Get();
    if (table.ByName(name) != nullptr) {
        return;
    }
    table.entries.push_back(
        {std::string(name), std::type_index(typeid(Derived)),
         []() -> std::shared_ptr<Base> { return std::make_shared<Derived>(); }});
}

template <class Base>
bool IsRegisteredType(std::string_view name) {
    return detail::PolyTable<Base>::Get().ByName(name) != nullptr;
}

template <class Base>
std::optional<std::string> RegisteredName(const Base& object) {
    // For a Base with virtual functions, typeid looks at the object itself and yields the derived
    // class; without them it yields Base.
    const auto* e = detail::PolyTable<Base>::Get().ByType(std::type_index(typeid(object)));
    if (e == nullptr) {
        return std::nullopt;
    }
    return e->name;
}

// ---- Archive ----------------------------------------------------------------

template <class T, class Enable = void>
struct Serializer;

// A cursor over one JSON node that knows the direction of travel. It does not own the node, which
// must outlive it. Records call it once per field, and the same call writes or reads.
class Archive {
public:
    enum class Mode { Write, Read };

    // Without a root given, the archive is its own root. A copy of a root would still point at the
    // original's tables.
    Archive(Mode mode, Json& node, const Options& options, Archive* root = nullptr)
        : mode_(mode), node_(&node), options_(options), root_(root != nullptr ? root : this) {}

    bool IsReading() const { return mode_ == Mode::Read; }
    bool IsWriting() const { return mode_ == Mode::Write; }
    const Options& GetOptions() const { return options_; }
    Json& Node() { return *node_; }

    // Writes or reads one member. A missing member leaves the value as it is.
    template <class T>
    void operator()(std::string_view name, T& value) {
        if (IsWriting()) {
            // Built in a local and moved in afterwards, because adding a member to an ordered_json
            // object can relocate the ones already there.
            Json out;
            Serializer<T>::Write(*this, out, value);
            (*node_)[std::string(name)] = std::move(out);
        } else {
            auto it = node_->find(std::string(name));
            // Null counts as missing, so a field set to null in the JSON keeps the value it had
            // before the read.
            if (it == node_->end() || it->is_null()) {
                return;
            }
            // Library exceptions gain the member's name and become Error. An Error from deeper
            // down passes through unchanged, so a nested failure names the innermost member, and
            // the vector reader can still recognise UnknownTypeError.
            try {
                Serializer<T>::Read(*this, *it, value);
            } catch (const UnknownTypeError&) {
                throw;
            } catch (const nlohmann::json::exception& e) {
                throw Error(std::string("member \"") + std::string(name) + "\": " + e.what());
            }
        }
    }

    // A child archive over another node, sharing the reference tables.
    Archive Child(Json& node) { return Archive(mode_, node, options_, root_); }

    // Reference tables used when preserveReferences is on.
    struct RefTables {
        // Writing finds an object by its address; reading finds it by the id text in the JSON.
        std::unordered_map<const void*, std::string> writtenIds;
        std::unordered_map<std::string, std::shared_ptr<void>> readObjects;
        // Ids count up from 1 within one root, so they mean nothing outside that document.
        int nextId = 1;
    };
    // Going through root_ matters: a child's own refs_ stays empty, and an id recorded there would
    // be lost with the child.
    RefTables& Refs() { return root_->refs_; }

private:
    Mode mode_;
    Json* node_;
    Options options_;
    Archive* root_;
    RefTables refs_;
};

template <class T>
void WriteValue(Archive& ar, Json& out, const T& value) {
    Serializer<T>::Write(ar, out, value);
}
template <class T>
void ReadValue(Archive& ar, const Json& in, T& value) {
    Serializer<T>::Read(ar, in, value);
}

// Scalars
template <class T>
struct Serializer<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Write(Archive&, Json& out, const T& v) { out = v; }
    static void Read(Archive&, const Json& in, T& v) {
        // A number with a fraction is accepted and truncated toward zero: 3.9 reads as 3 and -3.9
        // as -3. Booleans are not numbers to the library and are refused below.
        if (in.is_number_float()) {
            double d = in.get<double>();
            v = static_cast<T>(d);
            return;
        }
        if (!in.is_number()) {
            throw Error("expected a number, got " + std::string(in.type_name()));
        }
        v = in.get<T>();
    }
};
template <>
struct Serializer<bool> {
    static void Write(Archive&, Json& out, const bool& v) { out = v; }
    static void Read(Archive&, const Json& in, bool& v) {
        // Strict on purpose of type: the numbers 0 and 1 are refused.
        if (!in.is_boolean()) {
            throw Error("expected a boolean, got " + std::string(in.type_name()));
        }
        v = in.get<bool>();
    }
};
template <>
struct Serializer<float> {
    static void Write(Archive&, Json& out, const float& v) { out = FloatToJson(v); }
    static void Read(Archive&, const Json& in, float& v) {
        // Integers pass as well, so a whole value such as 2 may stand for 2.0.
        if (!in.is_number()) {
            throw Error("expected a number, got " + std::string(in.type_name()));
        }
        v = in.get<float>();
    }
};
template <>
struct Serializer<double> {
    static void Write(Archive&, Json& out, const double& v) { out = v; }
    static void Read(Archive&, const Json& in, double& v) {
        if (!in.is_number()) {
            throw Error("expected a number, got " + std::string(in.type_name()));
        }
        v = in.get<double>();
    }
};
template <>
struct Serializer<std::string> {
    static void Write(Archive&, Json& out, const std::string& v) { out = v; }
    static void Read(Archive&, const Json& in, std::string& v) {
        if (!in.is_string()) {
            throw Error("expected a string, got " + std::string(in.type_name()));
        }
        v = in.get<std::string>();
    }
};
template <>
struct Serializer<Json> {
    static void Write(Archive&, Json& out, const Json& v) { out = v; }
    // Takes the node as it is, whatever its kind, for fields whose content is kept as raw JSON.
    static void Read(Archive&, const Json& in, Json& v) { v = in; }
};
template <>
struct Serializer<UtcDateTime> {
    // The text stops at milliseconds, so finer parts of the instant are lost in a round trip.
    static void Write(Archive&, Json& out, const UtcDateTime& v) { out = FormatUtc(v); }
    static void Read(Archive&, const Json& in, UtcDateTime& v) {
        if (!in.is_string()) {
            throw Error("expected a date text");
        }
        auto parsed = ParseUtc(in.get<std::string>());
        if (!parsed) {
            throw Error("malformed date \"" + in.get<std::string>() + "\"");
        }
        v = *parsed;
    }
};

// Enums
template <class E>
struct Serializer<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static void Write(Archive&, Json& out, const E& v) {
        // A value without an entry in Names() falls through and is written as its number, which
        // the reader accepts too.
        if constexpr (EnumNames<E>::enabled) {
            for (const auto& [value, name] : EnumNames<E>::Names()) {
                if (value == v) {
                    out = std::string(name);
                    return;
                }
            }
        }
        out = static_cast<U>(v);
    }
    static void Read(Archive&, const Json& in, E& v) {
        if (in.is_number_integer()) {
            // The number is cast without a lookup, so a value outside the listed enumerators is
            // kept.
            v = static_cast<E>(in.get<U>());
            return;
        }
        if constexpr (EnumNames<E>::enabled) {
            if (in.is_string()) {
                const auto text = in.get<std::string>();
                for (const auto& [value, name] : EnumNames<E>::Names()) {
                    if (name == text) {
                        v = value;
                        return;
                    }
                }
                throw Error("unknown enum name \"" + text + "\"");
            }
        }
        throw Error("expected an enum value, got " + std::string(in.type_name()));
    }
};

// glm
template <>
struct Serializer<glm::vec2> {
    // Written as an object; the array form that authored data may use is accepted only when
    // reading.
    static void Write(Archive&, Json& out, const glm::vec2& v) {
        out = Json::object({{"x", FloatToJson(v.x)}, {"y", FloatToJson(v.y)}});
    }
    static void Read(Archive&, const Json& in, glm::vec2& v);
};
template <>
struct Serializer<glm::vec3> {
    static void Write(Archive&, Json& out, const glm::vec3& v) {
        out = Json::object(
            {{"x", FloatToJson(v.x)}, {"y", FloatToJson(v.y)}, {"z", FloatToJson(v.z)}});
    }
    static void Read(Archive&, const Json& in, glm::vec3& v);
};
template <>
struct Serializer<glm::vec4> {
    static void Write(Archive&, Json& out, const glm::vec4& v) {
        out = Json::object({{"x", FloatToJson(v.x)},
                            {"y", FloatToJson(v.y)},
                            {"z", FloatToJson(v.z)},
                            {"w", FloatToJson(v.w)}});
    }
    static void Read(Archive&, const Json& in, glm::vec4& v);
};
template <>
struct Serializer<glm::quat> {
    static void Write(Archive&, Json& out, const glm::quat& q) {
        out = Json::object({{"x", FloatToJson(q.x)},
                            {"y", FloatToJson(q.y)},
                            {"z", FloatToJson(q.z)},
                            {"w", FloatToJson(q.w)}});
    }
    static void Read(Archive&, const Json& in, glm::quat& q);
};

// Logs a list element skipped for an unknown class.
void DroppedElement(std::string_view reason);

// Containers
template <class T>
struct IsSmartPointer : std::false_type {};
template <class T>
struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsSmartPointer<std::unique_ptr<T>> : std::true_type {};

template <class T, class A>
struct Serializer<std::vector<T, A>> {
    static void Write(Archive& ar, Json& out, const std::vector<T, A>& v) {
        out = Json::array();
        for (const auto& item : v) {
            Json element;
            Serializer<T>::Write(ar, element, item);
            out.push_back(std::move(element));
        }
    }
    static void Read(Archive& ar, const Json& in, std::vector<T, A>& v) {
        if (!in.is_array()) {
            throw Error("expected an array, got " + std::string(in.type_name()));
        }
        // The list is replaced, not appended to. If a later element throws, the elements read
        // before it remain.
        v.clear();
        v.reserve(in.size());
        for (const auto& element : in) {
            // A null element keeps this fresh value and its place in the list: a null pointer for
            // pointers, a default record for records.
            T item{};
            if constexpr (IsSmartPointer<T>::value || Record<T>) {
                // An element whose class cannot be resolved is dropped from
                // its list; every other failure ends the read.
                try {
                    if (!element.is_null()) {
                        Serializer<T>::Read(ar, element, item);
                    }
                } catch (const UnknownTypeError& e) {
                    // The unknown class may sit in a field deep inside the element; the whole
                    // element is then dropped. Later ones move up, so three elements with a bad
                    // second one give a list of two.
                    DroppedElement(e.what());
                    continue;
                }
            } else if (!element.is_null()) {
                Serializer<T>::Read(ar, element, item);
            }
            v.push_back(std::move(item));
        }
    }
};
template <class K>
std::string MapKeyToString(const K& key) {
    // JSON member names are text, so the integer 7 becomes "7". Enum keys use their number even
    // when EnumNames gives them names.
    if constexpr (std::is_same_v<K, std::string>) {
        return key;
    } else if constexpr (std::is_enum_v<K>) {
        return std::to_string(static_cast<std::underlying_type_t<K>>(key));
    } else {
        return std::to_string(key);
    }
}
template <class K>
K MapKeyFromString(const std::string& text) {
    if constexpr (std::is_same_v<K, std::string>) {
        return text;
    } else {
        using N = typename std::conditional_t<std::is_enum_v<K>, std::underlying_type<K>,
                                              std::type_identity<K>>::type;
        // N picks the trait first and takes its type afterwards, so underlying_type is not
        // evaluated for keys that are not enums.
        N n{};
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        // The whole text must be consumed: "12a" stops at the letter and is refused, as is an
        // empty key.
        if (ec != std::errc() || ptr != text.data() + text.size()) {
            throw Error("malformed map key \"" + text + "\"");
        }
        return static_cast<K>(n);
    }
}

template <class K, class V, class C, class A>
struct Serializer<std::map<K, V, C, A>> {
    static void Write(Archive& ar, Json& out, const std::map<K, V, C, A>& m) {
        out = Json::object();
        // Members come out in the map's own order, so integer keys under the default comparison
        // put 2 before 10.
        for (const auto& [k, v] : m) {
            Json element;
            Serializer<V>::Write(ar, element, v);
            out[MapKeyToString(k)] = std::move(element);
        }
    }
    static void Read(Archive& ar, const Json& in, std::map<K, V, C, A>& m) {
        if (!in.is_object()) {
            throw Error("expected an object, got " + std::string(in.type_name()));
        }
        m.clear();
        for (auto it = in.begin(); it != in.end(); ++it) {
            V value{};
            if (!it.value().is_null()) {
                Serializer<V>::Read(ar, it.value(), value);
            }
            // emplace keeps the first entry when two names give the same key: with integer keys,
            // "1" and "01" are both 1, and the second is ignored.
            m.emplace(MapKeyFromString<K>(it.key()), std::move(value));
        }
    }
};

template <class T>
struct Serializer<std::optional<T>> {
    static void Write(Archive& ar, Json& out, const std::optional<T>& v) {
        if (v) {
            Serializer<T>::Write(ar, out, *v);
        } else {
            out = nullptr;
        }
    }
    static void Read(Archive& ar, const Json& in, std::optional<T>& v) {
        if (in.is_null()) {
            v.reset();
            return;
        }
        // Read into a local first, so a failed read leaves v as it was.
        T value{};
        Serializer<T>::Read(ar, in, value);
        v = std::move(value);
    }
};

// Records
template <class T>
std::string_view StaticTypeName() {
    // An empty result means the record has no name; callers test for that before writing or
    // comparing it.
    if constexpr (NamedRecord<T>) {
        return T::TypeName;
    } else {
        return {};
    }
}

template <class T>
void WriteRecordBody(Archive& ar, Json& out, T& record, std::string_view typeName) {
    // Starting from an empty object makes a record without fields come out as {} rather than null.
    // The type name goes in before the fields and, as the JSON is ordered, stays first.
    out = Json::object();
    if (ar.GetOptions().typeNames && !typeName.empty()) {
        out[std::string(kTypeMember)] = std::string(typeName);
    }
    Archive child = ar.Child(out);
    record.Serialize(child);
}

template <class T>
requires Record<T>
struct Serializer<T> {
    static void Write(Archive& ar, Json& out, const T& v) {
        // Serialize cannot be const because it also reads. A record's Serialize must therefore
        // leave its fields unchanged while the archive is writing.
        WriteRecordBody(ar, out, const_cast<T&>(v), StaticTypeName<T>());
    }
    static void Read(Archive& ar, const Json& in, T& v) {
        if (!in.is_object()) {
            throw Error("expected an object, got " + std::string(in.type_name()));
        }
        // The name is optional for a plain record and is compared only when the record has one of
        // its own. A mismatch is an UnknownTypeError, so inside a list it drops the element
        // instead of ending the read.
        if (auto it = in.find(std::string(kTypeMember)); it != in.end() && it->is_string()) {
            const auto name = it->get<std::string>();
            if (NamedRecord<T> && name != StaticTypeName<T>()) {
                throw UnknownTypeError("type \"" + name + "\" is not a " +
                                       std::string(StaticTypeName<T>()));
            }
        }
        // Archive stores a mutable node pointer for both directions; in Read mode its field calls
        // only look members up.
        Archive child = ar.Child(const_cast<Json&>(in));
        v.Serialize(child);
    }
};

// Pointers: polymorphic when Base has registered classes.
template <class Base>
std::shared_ptr<Base> CreateFor(const Json& in) {
    // Picks the class to build: a registered name first, then Base's own name, else
    // UnknownTypeError. With no "$type" at all, Base itself is built if it can be.
    auto& table = detail::PolyTable<Base>::Get();
    auto it = in.find(std::string(kTypeMember));
    if (it != in.end()) {
        if (!it->is_string()) {
            throw UnknownTypeError("\"$type\" is not a text");
        }
        const auto name = it->get<std::string>();
        if (const auto* e = table.ByName(name)) {
            return e->create();
        }
        if (NamedRecord<Base> && name == StaticTypeName<Base>()) {
            // This has to be if constexpr: an ordinary if would still compile make_shared for an
            // abstract Base and fail the build.
            if constexpr (std::is_default_constructible_v<Base> && !std::is_abstract_v<Base>) {
                return std::make_shared<Base>();
            }
        }
        throw UnknownTypeError("unknown type \"" + name + "\"");
    }
    if constexpr (std::is_default_constructible_v<Base> && !std::is_abstract_v<Base>) {
        return std::make_shared<Base>();
    } else {
        throw UnknownTypeError("missing \"$type\" for an abstract record");
    }
}

template <class Base>
struct Serializer<std::shared_ptr<Base>> {
    static void Write(Archive& ar, Json& out, const std::shared_ptr<Base>& p) {
        if (!p) {
            out = nullptr;
            return;
        }
        auto& refs = ar.Refs();
        const void* key = p.get();
        // The second meeting with an object writes only {"$ref":"1"}, where "1" is the id from the
        // first. With the option off, a shared object is written in full each time.
        if (ar.GetOptions().preserveReferences) {
            if (auto found = refs.writtenIds.find(key); found != refs.writtenIds.end()) {
                out = Json::object({{"$ref", found->second}});
                return;
            }
        }
        std::string name;
        // The registered name of the object's real class comes first; Base's static name is the
        // fallback for an unregistered one.
        if (auto registered = RegisteredName<Base>(*p)) {
            name = *registered;
        } else {
            name = std::string(StaticTypeName<Base>());
        }
        // Polymorphic members always carry their class, or they could not be read back.
        Options forced = ar.GetOptions();
        // One registered class is enough to make Base polymorphic, and "$type" is then written
        // even when typeNames is off.
        const bool polymorphic = !detail::PolyTable<Base>::Get().entries.empty();
        out = Json::object();
        if ((forced.typeNames || polymorphic) && !name.empty()) {
            out[std::string(kTypeMember)] = name;
        }
        if (ar.GetOptions().preserveReferences) {
            const std::string id = std::to_string(refs.nextId++);
            // Recorded before the fields are written, so a field that leads back to this object
            // finds the id and writes a reference instead of recursing without end.
            refs.writtenIds.emplace(key, id);
            out["$id"] = id;
        }
        Archive child = ar.Child(out);
        p->Serialize(child);
    }
    static void Read(Archive& ar, const Json& in, std::shared_ptr<Base>& p) {
        if (in.is_null()) {
            p.reset();
            return;
        }
        if (!in.is_object()) {
            throw Error("expected an object, got " + std::string(in.type_name()));
        }
        auto& refs = ar.Refs();
        // References are followed whatever the options say. The "$id" must come earlier in the
        // walk than its "$ref"; the writer produces that order as long as records name their
        // fields in the same order both ways.
        if (auto r = in.find("$ref"); r != in.end()) {
            auto found = refs.readObjects.find(r->get<std::string>());
            if (found == refs.readObjects.end()) {
                throw Error("unresolved reference");
            }
            // The stored void pointer has forgotten its type, so a reference must be read through
            // the same Base as the object it names.
            p = std::static_pointer_cast<Base>(found->second);
            return;
        }
        p = CreateFor<Base>(in);
        if (auto id = in.find("$id"); id != in.end() && id->is_string()) {
            // Stored before the fields are read, so a cycle back to this object resolves. Whoever
            // follows such a reference during the read may see it only partly filled.
            refs.readObjects[id->get<std::string>()] = p;
        }
        Archive child = ar.Child(const_cast<Json&>(in));
        p->Serialize(child);
    }
};

// ---- Entry points -----------------------------------------------------------

template <class T>
Json ToJson(const T& value, const Options& options = {}) {
    Json root;
    Archive ar(Archive::Mode::Write, root, options);
    Serializer<T>::Write(ar, root, value);
    return root;
}

// Throws Error (or UnknownTypeError) when the JSON does not fit T.
template <class T>
void FromJson(const Json& in, T& out, const Options& options = {}) {
    // Archive needs a mutable node, so it works on a copy and the caller's JSON is left alone.
    Json copy = in;
    Archive ar(Archive::Mode::Read, copy, options);
    try {
        // Fields are filled in place, so after an exception out may hold a mixture of old and new
        // values.
        Serializer<T>::Read(ar, copy, out);
    } catch (const Error&) {
        throw;
    } catch (const nlohmann::json::exception& e) {
        throw Error(e.what());
    }
}

template <class T>
T FromJson(const Json& in, const Options& options = {}) {
    // Members missing from the JSON keep the defaults T gives them here, so T must be default
    // constructible.
    T out{};
    FromJson(in, out, options);
    return out;
}

// Two-space indentation, or one line.
std::string Dump(const Json& value, bool indented);
// Parses text; throws Error with the parser's message on a syntax error.
Json Parse(std::string_view text);

}  // namespace platform::json
