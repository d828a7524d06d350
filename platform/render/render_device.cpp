/*
 * Keeps two process-wide lists: live devices by serial number, and drawers sorted by order. A
 * device is listed from construction to destruction, so looking up an old serial gives null
 * instead of a dangling pointer. A drawer stays listed until the connection returned by Add is
 * disconnected.
 */
#include "platform/render/render_device.h"

#include <algorithm>
#include <map>
#include <memory>

namespace platform {
namespace {

std::map<std::uint64_t, RenderDevice*>& LiveDevices() {
    static std::map<std::uint64_t, RenderDevice*> devices;
    return devices;
}

std::uint64_t NextSerial() {
    static std::uint64_t next = 1;
    // Counts from 1 and never hands out 0.
    return next++;
}

struct Layer {
    int order = 0;
    RenderLayers::Drawer drawer;
};

// Sorted by order; equal orders keep registration order.
std::vector<std::shared_ptr<Layer>>& Layers() {
    static std::vector<std::shared_ptr<Layer>> layers;
    return layers;
}

}  // namespace

RenderDevice::RenderDevice() : serial_(NextSerial()) {
    LiveDevices()[serial_] = this;
}

RenderDevice::~RenderDevice() {
    LiveDevices().erase(serial_);
}

RenderDevice* RenderDevice::FindBySerial(std::uint64_t serial) {
    auto& devices = LiveDevices();
    auto it = devices.find(serial);
    return it == devices.end() ? nullptr : it->second;
}

Subscription RenderLayers::Add(int order, Drawer drawer) {
    auto layer = std::make_shared<Layer>(Layer{order, std::move(drawer)});
    auto& layers = Layers();
    // Finds the first layer with a greater order: adding 5 to orders 1, 5, 8 inserts just before
    // the 8.
    auto at = std::upper_bound(layers.begin(), layers.end(), order,
                               [](int o, const std::shared_ptr<Layer>& l) { return o < l->order; });
    layers.insert(at, layer);
    auto connection = std::make_shared<detail::EventConnection>();
    std::weak_ptr<Layer> weak = layer;
    connection->disconnect = [weak] {
        auto& all = Layers();
        // If the layer is already gone, lock() gives null, which matches no stored layer, so
        // nothing is erased.
        std::erase_if(all, [&](const std::shared_ptr<Layer>& l) { return l == weak.lock(); });
    };
    return Subscription(connection);
}

void RenderLayers::DrawAll(RenderDevice& device) {
    // A drawer may add or remove layers; draw from a copy.
    const auto layers = Layers();
    for (const auto& layer : layers) {
        if (layer->drawer) {
            layer->drawer(device);
        }
    }
}

}  // namespace platform
