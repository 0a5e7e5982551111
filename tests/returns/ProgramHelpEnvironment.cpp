#include <gtest/gtest.h>

#include "help/HTML_Form.h"

// The return modules reach the help window through the help service, which the
// program's start installs; these tests run with it installed the same way.
namespace {
class ProgramHelpEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InstallHelpService(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ProgramHelpEnvironment);
}   // namespace
