// The services' managers are header-only while their services are not connected.
#include "services/analytics_manager.h"
#include "services/variable_manager.h"
