#pragma once
// The seat components that stored templates may name
// ("Controllers/LocalPlayerController").

namespace hearts {

void RegisterSeatComponents();

}  // namespace hearts
