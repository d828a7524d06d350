/*
 * Registers the test components under fixed string names and holds the one definition of their
 * shared live counter.
 */
#include "tests/support/test_components.h"

namespace testing_support {

int TestRecorder::live = 0;

void RegisterTestComponents() {
    platform::ComponentRegistry::Register<TestRecorder>("TestRecorder");
    platform::ComponentRegistry::Register<TestHolder>("TestHolder");
    platform::ComponentRegistry::Register<TestCueReceiver>("TestCueReceiver");
}

}  // namespace testing_support
