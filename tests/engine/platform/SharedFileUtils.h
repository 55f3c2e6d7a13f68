#pragma once
// A fixture with the shared file service whose bundle is a fresh folder.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "files/FileUtils.h"
#include "files/FileUtilsApple.h"

namespace ge::test {

class SharedFileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtilsApple::setResourceDirectory(bundle.path());
        files = FileUtils::getInstance();
        ASSERT_NE(files, nullptr);
    }
    void TearDown() override {
        FileUtils::destroyInstance();
        FileUtilsApple::setResourceDirectory("");
    }

    TempFolder bundle;
    FileUtils* files = nullptr;
};

}  // namespace ge::test
