/*
 * Builds hierarchies of game objects from JSON templates and scene files. A registry maps type
 * names to component factories and cue handlers; validation and building both look types up in it,
 * so they must be registered before the first load. Loading checks a whole tree and refuses it
 * with a message, then BuildNode walks it parent first, creating objects and loading fields while
 * references between them are put off. Those are resolved once the tree stands, and only after
 * that does the surrounding batch close and let Awake run.
 */
#include "platform/engine/object_template.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/core/mathf.h"
#include "platform/engine/animator.h"
#include "platform/engine/engine.h"

namespace platform {

// ---- registry -------------------------------------------------------------------

namespace {
// Built on the first call, so it can be filled from static initialisers in other files. Find and
// FindFor return pointers into this vector, and an Add may move its elements, so such a pointer
// must not be kept across registration.
std::vector<ComponentRegistry::Entry>& Entries() {
    static std::vector<ComponentRegistry::Entry> entries;
    return entries;
}
constexpr int kMaxTemplateDepth = 16;
}  // namespace

namespace {
std::vector<void (*)()>& ComponentSets() {
    static std::vector<void (*)()> sets;
    return sets;
}
}  // namespace

void ComponentRegistry::AddComponentSet(void (*registerSet)()) {
    auto& sets = ComponentSets();
    if (std::find(sets.begin(), sets.end(), registerSet) == sets.end()) {
        sets.push_back(registerSet);
    }
}

void ComponentRegistry::RegisterComponentSets() {
    // Sets run in the order they were added. The loop walks the live vector, so a set must not
    // call AddComponentSet itself: growth would invalidate the iterators.
    for (auto* registerSet : ComponentSets()) {
        registerSet();
    }
}

void ComponentRegistry::Add(Entry entry) {
    Entries().push_back(std::move(entry));
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) {
    for (const auto& e : Entries()) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

const ComponentRegistry::Entry* ComponentRegistry::FindFor(const Component& component) {
    // typeid on the reference gives the object's real class, and the match is exact: a class
    // derived from a registered one is not found through its base.
    const std::type_index type(typeid(component));
    for (const auto& e : Entries()) {
        if (e.type == type) {
            return &e;
        }
    }
    return nullptr;
}

bool ComponentRegistry::HasCue(std::string_view typeName, std::string_view cue) {
    const Entry* e = Find(typeName);
    return e != nullptr && e->cues.contains(std::string(cue));
}

bool ComponentRegistry::InvokeCue(GameObject& object, std::string_view cue,
                                  const CueArgument& argument) {
    // A cue handler may add components, which can reallocate the object's list, so the calls go
    // over a copy. Components added by a handler do not get this cue. Destruction is deferred, so
    // the copied pointers stay valid, and the check inside the loop skips a component that an
    // earlier handler has just marked.
    std::vector<Component*> receivers;
    for (const auto& c : object.Components()) {
        receivers.push_back(c.get());
    }
    bool found = false;
    const std::string key(cue);
    for (Component* c : receivers) {
        if (c->IsBeingDestroyed()) {
            continue;
        }
        const Entry* e = FindFor(*c);
        if (e == nullptr) {
            continue;
        }
        if (auto it = e->cues.find(key); it != e->cues.end()) {
            found = true;
            it->second(*c, argument);
        }
    }
    return found;
}

Component& ComponentRegistry::Create(const Entry& entry, GameObject& object) {
    Component& c = entry.add(object);
    // Set only after the factory returns, so code run while the component is being added does not
    // see it yet. Inside a batch, Awake comes later and does.
    c.typeName_ = entry.name;
    return c;
}

// ---- one instantiation ------------------------------------------------------------

class TemplateInstance {
public:
    explicit TemplateInstance(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    // An id used twice keeps the object built last, since BuildNode assigns over the earlier
    // entry.
    std::unordered_map<std::string, GameObject*> objects;
    std::unordered_map<std::string, Component*> components;
    // Work put off until every node is built, so a field may refer to an object that comes later
    // in the file. ResolveAll walks this vector directly, so an entry must not defer more work.
    std::vector<std::function<void()>> deferred;

    void ResolveAll() {
        for (auto& fn : deferred) {
            fn();
        }
        deferred.clear();
    }

private:
    std::string path_;
};

FieldReader::FieldReader(const json::Json& fields, TemplateInstance& instance, std::string context)
    : fields_(fields), instance_(instance), context_(std::move(context)) {}

bool FieldReader::Has(std::string_view name) const {
    return fields_.is_object() && fields_.contains(std::string(name));
}

// Null means the member is absent or the fields are not an object; a member written as JSON null
// still gives a pointer.
const json::Json* FieldReader::Node(std::string_view name) {
    if (!fields_.is_object()) {
        return nullptr;
    }
    auto it = fields_.find(std::string(name));
    return it == fields_.end() ? nullptr : &*it;
}

std::string FieldReader::RefId(const json::Json& node, std::string_view field) {
    if (node.is_object()) {
        if (auto it = node.find("$ref"); it != node.end() && it->is_string()) {
            return it->get<std::string>();
        }
    }
    FieldError(field, "expected {\"$ref\": id}");
    return {};
}

void FieldReader::Defer(std::function<void()> fn) {
    instance_.deferred.push_back(std::move(fn));
}

void FieldReader::ReportError(TemplateInstance& instance, const std::string& context,
                              std::string_view field, std::string_view message) {
    Log::Error("Template \"" + instance.Path() + "\", " + context + ", field \"" +
               std::string(field) + "\": " + std::string(message));
}

// Sees only ids from the same instance. Objects inside a nested template are not found from the
// outer one, except its root when the outer node gives that an id. An unknown id gives null.
GameObject* FieldReader::ObjectById(TemplateInstance& instance, const std::string& id) {
    auto it = instance.objects.find(id);
    return it == instance.objects.end() ? nullptr : it->second;
}

Component* FieldReader::ComponentById(TemplateInstance& instance, const std::string& id) {
    auto it = instance.components.find(id);
    return it == instance.components.end() ? nullptr : it->second;
}

namespace {

// Touches only the members the node has. That lets a nested template keep its own rotation and
// scale when the outer node gives just a position.
void ApplyPose(const json::Json& node, Transform& t) {
    json::Archive ar(json::Archive::Mode::Read, const_cast<json::Json&>(node), {});
    if (auto it = node.find("position"); it != node.end()) {
        glm::vec3 p(0.0f);
        json::ReadValue(ar, *it, p);
        t.SetLocalPosition(p);
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        // Three numbers are angles and four are a quaternion; CheckNodeMembers has refused other
        // lengths for loaded templates.
        if (it->is_array() && it->size() == 3) {
            glm::vec3 e(0.0f);
            json::ReadValue(ar, *it, e);
            t.SetLocalRotation(Euler(e));
        } else {
            glm::quat q(1, 0, 0, 0);
            json::ReadValue(ar, *it, q);
            t.SetLocalRotation(q);
        }
    }
    if (auto it = node.find("scale"); it != node.end()) {
        glm::vec3 s(1.0f);
        // A single number scales evenly: 2 becomes (2, 2, 2).
        if (it->is_number()) {
            s = glm::vec3(it->get<float>());
        } else {
            json::ReadValue(ar, *it, s);
        }
        t.SetLocalScale(s);
    }
}

GameObject* BuildNode(const json::Json& node, Transform* parent, int sceneHandle,
                      TemplateInstance& instance, int depth);

// Builds the named template with its own id tables, so equal ids in two templates do not clash,
// and resolves its references before returning. The outer node's name, pose and active flag are
// applied last, so they win over the template's own. Its components, children and layer are not
// read here. Null when the template does not load.
GameObject* BuildNested(const json::Json& node, Transform* parent, int sceneHandle, int depth) {
    auto tmpl = ObjectTemplate::Load(node["template"].get<std::string>());
    if (!tmpl) {
        return nullptr;
    }
    TemplateInstance inner(tmpl->Path());
    GameObject* object = BuildNode(tmpl->Root(), parent, sceneHandle, inner, depth + 1);
    inner.ResolveAll();
    if (object != nullptr) {
        // The outer node may rename and move the instance.
        if (auto n = node.find("name"); n != node.end() && n->is_string()) {
            object->SetName(n->get<std::string>());
        }
        ApplyPose(node, object->GetTransform());
        if (auto a = node.find("active"); a != node.end() && a->is_boolean()) {
            object->SetActive(a->get<bool>());
        }
    }
    return object;
}

GameObject* BuildNode(const json::Json& node, Transform* parent, int sceneHandle,
                      TemplateInstance& instance, int depth) {
    // The root is at depth 0, so 16 still passes and 17 is refused. The count runs on through
    // nested templates, while validation counts each template by itself, so a chain of templates
    // that each passed can still stop here. A child refused this way is left out and its siblings
    // are still built.
    if (depth > kMaxTemplateDepth) {
        Log::Error("Template \"" + instance.Path() + "\" nests too deeply");
        return nullptr;
    }
    GameObject* object = nullptr;
    if (node.contains("template")) {
        object = BuildNested(node, parent, sceneHandle, depth);
    } else {
        const std::string name = node.value("name", std::string("GameObject"));
        object = &Engine::Current().CreateObject(name, parent, sceneHandle);
        ApplyPose(node, object->GetTransform());
        object->SetLayer(node.value("layer", 0));
        // Done before the components are created, so they are attached to an object that already
        // knows it is inactive.
        if (!node.value("active", true)) {
            object->SetActive(false);
        }
        if (auto comps = node.find("components"); comps != node.end()) {
            for (const auto& cnode : *comps) {
                const std::string type = cnode.value("type", std::string());
                const auto* entry = ComponentRegistry::Find(type);
                if (entry == nullptr) {
                    // Checked at load; kept here for templates built in code.
                    Log::Error("Unknown component type \"" + type + "\" in template \"" +
                               instance.Path() + "\"");
                    continue;
                }
                Component& c = ComponentRegistry::Create(*entry, *object);
                if (!cnode.value("enabled", true)) {
                    c.SetEnabled(false);
                }
                if (auto id = cnode.find("id"); id != cnode.end() && id->is_string()) {
                    instance.components[id->get<std::string>()] = &c;
                }
                // A component without fields still gets its LoadFields call, with a reader that
                // finds nothing.
                static const json::Json kEmpty = json::Json::object();
                auto f = cnode.find("fields");
                FieldReader reader(f != cnode.end() ? *f : kEmpty, instance,
                                   "object \"" + name + "\", component \"" + type + "\"");
                c.LoadFields(reader);
            }
        }
        if (auto children = node.find("children"); children != node.end()) {
            for (const auto& child : *children) {
                BuildNode(child, &object->GetTransform(), sceneHandle, instance, depth + 1);
            }
        }
    }
    if (object != nullptr) {
        // Reached by both branches, so an id on a node that names a template refers to the root of
        // the nested instance.
        if (auto id = node.find("id"); id != node.end() && id->is_string()) {
            instance.objects[id->get<std::string>()] = object;
        }
    }
    return object;
}

GameObject* InstantiateAt(const ObjectTemplate& tmpl, const glm::vec3* position,
                          const glm::quat* rotation, Transform* parent, int sceneHandle) {
    Engine& engine = Engine::Current();
    // Opened before the first object exists and closed on return, after references are resolved
    // and the pose is set, so Awake finds both in place. A null position or rotation leaves what
    // the template gave.
    Engine::InstantiationBatch batch(engine);
    TemplateInstance instance(tmpl.Path());
    GameObject* root = BuildNode(tmpl.Root(), parent, sceneHandle, instance, 0);
    instance.ResolveAll();
    if (root != nullptr && position != nullptr) {
        root->GetTransform().SetPosition(*position);
    }
    if (root != nullptr && rotation != nullptr) {
        root->GetTransform().SetRotation(*rotation);
    }
    return root;
}

}  // namespace

// ---- templates --------------------------------------------------------------------

// The members every node may carry are read when the template is
// instantiated, long after it loaded: a wrong shape is refused here, where
// the template as a whole can still be refused with a message.
std::string CheckNodeMembers(const json::Json& node) {
    auto numbers = [](const json::Json& v, std::size_t n) {
        return v.is_array() && v.size() == n &&
               std::all_of(v.begin(), v.end(), [](const json::Json& x) { return x.is_number(); });
    };
    // Read before the name is checked, because the later messages quote it; the type test keeps
    // get from throwing on a name that is not text.
    const std::string name =
        node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "";
    if (auto v = node.find("name"); v != node.end() && !v->is_string()) {
        return "a node's \"name\" is not text";
    }
    if (auto v = node.find("position"); v != node.end() && !numbers(*v, 3)) {
        return "\"position\" of \"" + name + "\" is not 3 numbers";
    }
    if (auto v = node.find("rotation"); v != node.end() && !numbers(*v, 3) && !numbers(*v, 4)) {
        return "\"rotation\" of \"" + name + "\" is not 3 angles or 4 quaternion numbers";
    }
    if (auto v = node.find("scale"); v != node.end() && !v->is_number() && !numbers(*v, 3)) {
        return "\"scale\" of \"" + name + "\" is not a number or 3 numbers";
    }
    // Judged by how the number is written: 2 passes, 2.0 is a floating value and is refused.
    if (auto v = node.find("layer"); v != node.end() && !v->is_number_integer()) {
        return "\"layer\" of \"" + name + "\" is not a whole number";
    }
    if (auto v = node.find("active"); v != node.end() && !v->is_boolean()) {
        return "\"active\" of \"" + name + "\" is not true or false";
    }
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        for (const auto& c : *comps) {
            // Must come before ValidateTemplateNode reads the type with value(), which throws when
            // the member exists with another type.
            if (c.is_object() && c.contains("type") && !c["type"].is_string()) {
                return "a component type of \"" + name + "\" is not text";
            }
        }
    }
    return {};
}

// Returns the first problem found, or empty text when the node and everything below it pass. The
// shape checks come first because the lookups after them assume an object with members of the
// right type.
std::string ValidateTemplateNode(const json::Json& node, std::string_view path, int depth) {
    const std::string where = "template \"" + std::string(path) + "\"";
    if (depth > kMaxTemplateDepth) {
        return where + " nests too deeply";
    }
    if (!node.is_object()) {
        return where + ": a node is not an object";
    }
    if (std::string problem = CheckNodeMembers(node); !problem.empty()) {
        return where + ": " + problem;
    }
    if (auto t = node.find("template"); t != node.end()) {
        if (!t->is_string()) {
            return where + ": \"template\" is not a resource path";
        }
        // The nested template is checked by loading it, under its own path and with its own depth
        // count.
        if (ObjectTemplate::Load(t->get<std::string>()) == nullptr) {
            return where + ": nested template \"" + t->get<std::string>() + "\" was refused";
        }
        return {};
    }
    const std::string name = node.value("name", std::string("GameObject"));
    std::vector<std::string> types;
    std::vector<std::string> controllers;
    if (auto comps = node.find("components"); comps != node.end()) {
        if (!comps->is_array()) {
            return where + ": \"components\" of \"" + name + "\" is not a list";
        }
        for (const auto& c : *comps) {
            const std::string type = c.is_object() ? c.value("type", std::string()) : std::string();
            if (ComponentRegistry::Find(type) == nullptr) {
                return "Unknown component type \"" + type + "\" on object \"" + name + "\" in " +
                       where;
            }
            types.push_back(type);
            if (type == "Animator") {
                if (auto f = c.find("fields"); f != c.end() && f->is_object()) {
                    if (auto ctl = f->find("controller"); ctl != f->end() && ctl->is_string()) {
                        controllers.push_back(ctl->get<std::string>());
                    }
                }
            }
        }
    }
    // Waits until the component list has been read in full, since the component that receives a
    // cue may be listed after the Animator.
    for (const auto& path2 : controllers) {
        auto controller = Resources::Load<AnimatorController>(path2);
        if (!controller) {
            return where + ": animator controller \"" + path2 + "\" of \"" + name +
                   "\" could not be loaded";
        }
        // One component on the same object is enough to receive a cue; those on children do not
        // count. A misspelt cue is thus refused at load instead of going unheard when the clip
        // plays.
        for (const auto& [clip, cue] : controller->CueNames()) {
            bool received = false;
            for (const auto& type : types) {
                received = received || ComponentRegistry::HasCue(type, cue);
            }
            if (!received) {
                return "Animation cue \"" + cue + "\" of clip \"" + clip +
                       "\" has no receiver on object \"" + name + "\" in " + where;
            }
        }
    }
    if (auto children = node.find("children"); children != node.end()) {
        if (!children->is_array()) {
            return where + ": \"children\" of \"" + name + "\" is not a list";
        }
        for (const auto& child : *children) {
            if (auto problem = ValidateTemplateNode(child, path, depth + 1); !problem.empty()) {
                return problem;
            }
        }
    }
    return {};
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::LoadAsset(const json::Json& data,
                                                          std::string_view path) {
    // A template that names itself (directly or not) would never finish.
    static std::set<std::string> loading;
    const std::string key(path);
    // If A nests B and B nests A, loading A enters A, then B, and the second request for A ends
    // here with null, so B and then A are refused. The key is removed as soon as validation ends,
    // so using one template twice side by side is no cycle.
    if (loading.contains(key)) {
        Log::Error("Template \"" + key + "\" contains itself");
        return nullptr;
    }
    loading.insert(key);
    const std::string problem = ValidateTemplateNode(data, path);
    loading.erase(key);
    if (!problem.empty()) {
        Log::Error(problem);
        return nullptr;
    }
    auto t = std::make_shared<ObjectTemplate>();
    t->path_ = key;
    t->root_ = data;
    return t;
}

std::shared_ptr<const ObjectTemplate> ObjectTemplate::Load(std::string_view path) {
    return Resources::Load<ObjectTemplate>(path);
}

GameObject* Instantiate(const ObjectTemplate& tmpl, Transform* parent) {
    // Handle 0 is also CreateObject's default, with which GameObject::Create puts objects in the
    // active scene.
    return InstantiateAt(tmpl, nullptr, nullptr, parent, 0);
}

GameObject* Instantiate(const ObjectTemplate& tmpl, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent, int sceneHandle) {
    return InstantiateAt(tmpl, &position, &rotation, parent, sceneHandle);
}

GameObject* Instantiate(std::string_view path, Transform* parent) {
    auto tmpl = ObjectTemplate::Load(path);
    return tmpl ? Instantiate(*tmpl, parent) : nullptr;
}

GameObject* Instantiate(std::string_view path, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    auto tmpl = ObjectTemplate::Load(path);
    return tmpl ? Instantiate(*tmpl, position, rotation, parent) : nullptr;
}

namespace {

// Scene files as read and checked, by file, for the engine's run: a scene
// loaded again (the lobby after every game) is built from what was read the
// first time. A file that failed is read again, and fails loudly, each time.
std::map<std::string, std::shared_ptr<const json::Json>>& SceneFiles() {
    static std::map<std::string, std::shared_ptr<const json::Json>> files;
    return files;
}

std::shared_ptr<const json::Json> ReadSceneFile(std::string_view sceneName,
                                                const std::string& path) {
    // Keyed by the resolved file and not the resource path, so a path that later leads to another
    // file is read afresh. A file edited on disk is not noticed until ForgetSceneFiles is called.
    const std::string file = Resources::FileOf(path).string();
    auto& files = SceneFiles();
    if (auto it = files.find(file); it != files.end()) {
        return it->second;
    }
    auto data = Resources::LoadJson(path);
    if (!data) {
        return nullptr;
    }
    auto objects = data->find("objects");
    if (objects == data->end() || !objects->is_array()) {
        Log::Error("Scene \"" + std::string(sceneName) + "\" has no object list");
        return nullptr;
    }
    for (const auto& node : *objects) {
        if (auto problem = ValidateTemplateNode(node, path); !problem.empty()) {
            Log::Error(problem);
            return nullptr;
        }
    }
    // The move takes the contents out of data, so it has to follow the last use of objects, which
    // points into it.
    auto read = std::make_shared<const json::Json>(std::move(*data));
    files.emplace(file, read);
    return read;
}

}  // namespace

void ForgetSceneFiles() {
    // A scene being built holds its own shared pointer to the JSON, so clearing the table does not
    // pull it away.
    SceneFiles().clear();
}

// False means that nothing was created, because the whole file is checked before the first object
// is built and one bad node refuses the scene. Later, a node that cannot be built is logged and
// left out, and the result is still true.
bool LoadSceneObjects(std::string_view sceneName, int sceneHandle) {
    const std::string path = "scenes/" + std::string(sceneName);
    const std::shared_ptr<const json::Json> data = ReadSceneFile(sceneName, path);
    if (!data) {
        return false;
    }
    Engine& engine = Engine::Current();
    Engine::InstantiationBatch batch(engine);
    // References reach across the whole scene, as within one template.
    TemplateInstance instance(path);
    // A null parent makes each listed node a root, which is where the scene handle counts.
    for (const auto& node : data->at("objects")) {
        BuildNode(node, nullptr, sceneHandle, instance, 0);
    }
    instance.ResolveAll();
    return true;
}

}  // namespace platform
