#pragma once
// Object templates: JSON trees of objects and components, instantiated by
// resource path. A node:
//   { "name": "Hand", "id": "hand", "active": true, "layer": 0,
//     "position": [x,y,z], "rotation": [ex,ey,ez] | {"x","y","z","w"}, "scale": [x,y,z],
//     "components": [ { "type": "CardContainer", "id": "box", "enabled": true,
//                       "fields": { "spacing": 0.4, "target": {"$ref": "hand"} } } ],
//     "children": [ ... ],
//     "template": "Game/Card" }   // optional: an instance of another template
// Component types resolve only through ComponentRegistry; an unknown type
// refuses the whole template with an error that names it. References name the
// "id" of an object or component of the same template instance.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/io/json.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"

namespace platform {

// The optional argument of an animation cue.
using CueArgument = std::variant<std::monostate, std::string, bool, float>;

template <class T>
class CueTable {
public:
    using Invoker = std::function<void(T&, const CueArgument&)>;

    void Add(std::string name, void (T::*method)()) {
        entries_.emplace_back(std::move(name),
                              [method](T& t, const CueArgument&) { (t.*method)(); });
    }
    void Add(std::string name, void (T::*method)(std::string)) {
        entries_.emplace_back(std::move(name), [method](T& t, const CueArgument& a) {
            (t.*method)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a)
                                                               : std::string());
        });
    }
    void Add(std::string name, void (T::*method)(bool)) {
        entries_.emplace_back(std::move(name), [method](T& t, const CueArgument& a) {
            (t.*method)(std::holds_alternative<bool>(a) && std::get<bool>(a));
        });
    }
    void Add(std::string name, void (T::*method)(float)) {
        entries_.emplace_back(std::move(name), [method](T& t, const CueArgument& a) {
            (t.*method)(std::holds_alternative<float>(a) ? std::get<float>(a) : 0.0f);
        });
    }
    const std::vector<std::pair<std::string, Invoker>>& Entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, Invoker>> entries_;
};

template <class T>
concept HasCues = requires(CueTable<T>& table) {
    T::RegisterCues(table);
};

class ComponentRegistry {
public:
    using Cue = std::function<void(Component&, const CueArgument&)>;
    struct Entry {
        std::string name;
        std::type_index type;
        std::function<Component&(GameObject&)> add;
        std::unordered_map<std::string, Cue> cues;
    };

    // Registers T under name; T::RegisterCues(CueTable<T>&) adds its cues.
    template <class T>
    static void Register(std::string_view name) {
        static_assert(std::is_base_of_v<Component, T>);
        if (Find(name) != nullptr) {
            return;
        }
        Entry entry{std::string(name),
                    std::type_index(typeid(T)),
                    [](GameObject& g) -> Component& { return g.AddComponent<T>(); },
                    {}};
        if constexpr (HasCues<T>) {
            CueTable<T> table;
            T::RegisterCues(table);
            // Named members, not a structured binding: clang before 16 cannot
            // capture those, and the fuzz targets build with clang.
            for (auto& cue : table.Entries()) {
                entry.cues.emplace(cue.first,
                                   [invoke = cue.second](Component& c, const CueArgument& a) {
                                       invoke(static_cast<T&>(c), a);
                                   });
            }
        }
        Add(std::move(entry));
    }

    // Rooms above the engine (the UI toolkit) hand in their component sets
    // here, so the engine registers them without depending on them.
    static void AddComponentSet(void (*registerSet)());
    static void RegisterComponentSets();

    static const Entry* Find(std::string_view name);
    static const Entry* FindFor(const Component& component);
    static bool HasCue(std::string_view typeName, std::string_view cue);
    // Calls the cue on every component of the object that registered it;
    // false when none did.
    static bool InvokeCue(GameObject& object, std::string_view cue, const CueArgument& argument);
    // Sets up the names of a component made from a template.
    static Component& Create(const Entry& entry, GameObject& object);

private:
    static void Add(Entry entry);
};

class TemplateInstance;

// What a component sees while it reads its authored fields.
class FieldReader {
public:
    FieldReader(const json::Json& fields, TemplateInstance& instance, std::string context);

    bool Has(std::string_view name) const;

    // Reads a value field; false when absent. A value of the wrong shape is
    // logged and leaves the field as it was.
    template <class T>
    bool Field(std::string_view name, T& value) {
        const json::Json* node = Node(name);
        if (node == nullptr) {
            return false;
        }
        try {
            json::Json copy = *node;
            json::Archive ar(json::Archive::Mode::Read, copy, {});
            json::ReadValue(ar, copy, value);
            return true;
        } catch (const std::exception& e) {
            FieldError(name, e.what());
            return false;
        }
    }

    // Reads a reference to an object or component of the same instance;
    // resolved once every object of the instance exists.
    template <class T>
    void Ref(std::string_view name, T*& target) {
        const json::Json* node = Node(name);
        if (node == nullptr || node->is_null()) {
            return;
        }
        std::string id = RefId(*node, name);
        if (id.empty()) {
            return;
        }
        Defer([inst = &instance_, ctx = context_, &target, id, field = std::string(name)]() {
            target = Resolve<T>(*inst, ctx, id, field);
        });
    }

    template <class T>
    void Refs(std::string_view name, std::vector<T*>& targets) {
        const json::Json* node = Node(name);
        if (node == nullptr || !node->is_array()) {
            return;
        }
        targets.assign(node->size(), nullptr);
        for (std::size_t i = 0; i < node->size(); ++i) {
            if ((*node)[i].is_null()) {
                continue;
            }
            std::string id = RefId((*node)[i], name);
            if (!id.empty()) {
                Defer([inst = &instance_, ctx = context_, &targets, i, id,
                       field = std::string(name)]() {
                    targets[i] = Resolve<T>(*inst, ctx, id, field);
                });
            }
        }
    }

    // Loads an asset named by its resource path.
    template <class T>
    void Asset(std::string_view name, std::shared_ptr<const T>& asset) {
        const json::Json* node = Node(name);
        if (node == nullptr || node->is_null()) {
            return;
        }
        if (!node->is_string()) {
            FieldError(name, "expected a resource path");
            return;
        }
        asset = Resources::Load<T>(node->get<std::string>());
        if (!asset) {
            FieldError(name, "asset \"" + node->get<std::string>() + "\" could not be loaded");
        }
    }

    const std::string& Context() const { return context_; }

private:
    const json::Json* Node(std::string_view name);
    std::string RefId(const json::Json& node, std::string_view field);
    void Defer(std::function<void()> fn);
    void FieldError(std::string_view field, std::string_view message) {
        ReportError(instance_, context_, field, message);
    }
    static void ReportError(TemplateInstance& instance, const std::string& context,
                            std::string_view field, std::string_view message);
    static GameObject* ObjectById(TemplateInstance& instance, const std::string& id);
    static Component* ComponentById(TemplateInstance& instance, const std::string& id);

    template <class T>
    static T* Resolve(TemplateInstance& instance, const std::string& context, const std::string& id,
                      const std::string& field) {
        T* result = nullptr;
        if (Component* c = ComponentById(instance, id)) {
            if constexpr (std::is_base_of_v<Component, T>) {
                result = dynamic_cast<T*>(c);
            } else if constexpr (std::is_same_v<T, GameObject>) {
                result = &c->GetGameObject();
            } else if constexpr (std::is_same_v<T, Transform>) {
                result = &c->GetTransform();
            }
        } else if (GameObject* g = ObjectById(instance, id)) {
            if constexpr (std::is_same_v<T, GameObject>) {
                result = g;
            } else if constexpr (std::is_same_v<T, Transform>) {
                result = &g->GetTransform();
            } else if constexpr (std::is_base_of_v<Component, T>) {
                result = g->GetComponent<T>();
            }
        }
        if (result == nullptr) {
            ReportError(instance, context, field,
                        "reference \"" + id + "\" does not name a matching object");
        }
        return result;
    }

    const json::Json& fields_;
    TemplateInstance& instance_;
    std::string context_;
};

// A loaded, checked template.
class ObjectTemplate {
public:
    static std::shared_ptr<ObjectTemplate> LoadAsset(const json::Json& data, std::string_view path);
    // Loads and checks a template; null (with the error logged) when refused.
    static std::shared_ptr<const ObjectTemplate> Load(std::string_view path);

    const std::string& Path() const { return path_; }
    const json::Json& Root() const { return root_; }

private:
    std::string path_;
    json::Json root_;
};

// Instantiates at the template's own pose, or at a world position and
// rotation; under parent when given, else in the active scene (or sceneHandle).
GameObject* Instantiate(const ObjectTemplate& tmpl, Transform* parent = nullptr);
GameObject* Instantiate(const ObjectTemplate& tmpl, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent = nullptr,
                        int sceneHandle = 0);
GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);
GameObject* Instantiate(std::string_view path, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);

// Builds a scene's objects from <data>/scenes/<name>.json ({"objects": [nodes]}).
// Each file is read and checked once per engine run.
bool LoadSceneObjects(std::string_view sceneName, int sceneHandle);
// Lets go of the scene files read so far (a new engine reads them again).
void ForgetSceneFiles();

// Checks a node tree: component types known, animation cues received.
// Returns the first problem, or an empty text.
std::string ValidateTemplateNode(const json::Json& node, std::string_view path, int depth = 0);

}  // namespace platform
