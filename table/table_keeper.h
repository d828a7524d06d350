#pragma once
// Keeps the table scene between AI-only games. When a simulated game returns
// to the lobby its table is hidden instead of unloaded, and the next
// simulated game takes it back, with the same 52 cards put back as new:
// loading the table and making its cards cost a simulated game as much as
// a good part of its play. A single-player game always gets a table of its
// own (the plain scene load unloads a hidden one).
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/scene.h"

namespace platform {
class GameObject;
}  // namespace platform

namespace hearts {

class Card;

class TableKeeper {
public:
    // Hides the scene's root objects that are active; false, with nothing
    // hidden, when the scene is not loaded.
    bool Park(platform::SceneRef scene);
    // Whether a parked scene is still loaded to be taken back.
    bool IsParked() const;
    platform::SceneRef ParkedScene() const { return scene_; }
    // Shows the hidden roots again and makes the scene the active one; false
    // when nothing is parked.
    bool TakeBack();
    // Leaves a parked scene to whatever unloads it.
    void Forget();

    // Lets go of the cards wherever they are (each container they are in
    // releases all it holds, its moves included) and puts each back as the
    // card factory makes it, in the order given.
    static void ReturnCardsToNewState(const std::vector<Card*>& cards);

private:
    platform::SceneRef scene_;
    std::vector<platform::WeakRef<platform::GameObject>> hidden_;
};

}  // namespace hearts
