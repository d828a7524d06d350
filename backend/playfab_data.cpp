#include "backend/playfab_data.h"

namespace hearts {

void PlayFabData::Upload(std::string_view /*dataId*/, bool /*typeName*/) {
    // Nothing to reach yet: the records live only on the device for now.
}

}  // namespace hearts
