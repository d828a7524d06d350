/*
 * Numbers objects from 1 in construction order and expires their tokens on destruction.
 */
#include "platform/engine/object.h"

namespace platform {
namespace {
std::uint64_t g_nextId = 0;
}

Object::Object(std::string name)
    : name_(std::move(name)), id_(++g_nextId), life_(std::make_shared<char>(0)) {}

Object::~Object() {
    life_.reset();
}

}  // namespace platform
