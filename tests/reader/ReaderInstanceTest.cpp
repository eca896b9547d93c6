// One reader at a time: a reader that runs ends a second one, a lock that
// cannot be used does not keep the reader from starting.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/ProcessLock.h"
#include "reader/ReaderInstance.h"
#include "shared/link/MCLinkNames.h"
#include "support/ScopedEnv.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;

class ReaderInstance : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "tomel-instance-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        folder_ = templ;
        fs::permissions(folder_, fs::perms::owner_all);
        runtime_ = std::make_unique<tomel_test::ScopedEnv>("XDG_RUNTIME_DIR", folder_.string());
    }
    void TearDown() override {
        runtime_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // Takes the lock as the reader's start does; gives what it said.
    std::string Take(platform::SingleInstance& instance, bool& goesOn) {
        ::testing::internal::CaptureStderr();
        goesOn = TakeReaderInstance(instance);
        return ::testing::internal::GetCapturedStderr();
    }

    fs::path folder_;
    std::unique_ptr<tomel_test::ScopedEnv> runtime_;
};

TEST_F(ReaderInstance, ARunningReaderEndsTheSecondWithoutAWord) {
    platform::SingleInstance first;
    bool goesOn = false;
    EXPECT_EQ(Take(first, goesOn), "");
    EXPECT_TRUE(goesOn);
    EXPECT_TRUE(first.Held());

    platform::SingleInstance second;
    EXPECT_EQ(Take(second, goesOn), "") << "another reader is no fault";
    EXPECT_FALSE(goesOn);
    EXPECT_FALSE(second.Held());

    // Once the first is gone the next start is the reader.
    first.Release();
    EXPECT_EQ(Take(second, goesOn), "");
    EXPECT_TRUE(goesOn);
}

TEST_F(ReaderInstance, AnUnusableLockStartsTheOnlyCopyAndSaysWhy) {
    // A folder where the lock file belongs.
    fs::create_directories(folder_ / "qelvo" / "qelvo@TomelReader.lock");
    fs::permissions(folder_ / "qelvo", fs::perms::owner_all);
    platform::SingleInstance instance;
    bool goesOn = false;
    const std::string said = Take(instance, goesOn);
    EXPECT_TRUE(goesOn);
    EXPECT_NE(said.find("tomelreader: the single-instance lock cannot be taken"), std::string::npos)
        << said;
    EXPECT_NE(said.find("qelvo@TomelReader.lock"), std::string::npos) << said;
    EXPECT_NE(said.find("starting as the only copy"), std::string::npos) << said;
}

}  // namespace
}  // namespace Korvane
