/*
 * Creates directories through the platform glue, behind a private Impl, and removes files with the
 * C library.
 */
#include "services/LocalFileUtils.h"

#include <cstdio>

#include "desktop/LocalFileUtils_objc.h"

// Forwards to the platform glue; it holds no state.
class LocalFileUtils::Impl {
public:
    bool isExistDirectory(const std::string& path) { return LocalFileUtils_objc::isExistDirectory(path); }
    bool createDirectory(const std::string& path) { return LocalFileUtils_objc::createDirectory(path); }
};

LocalFileUtils::LocalFileUtils() : _impl(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to destroy it.
LocalFileUtils::~LocalFileUtils() = default;

bool LocalFileUtils::createDirectory(const std::string& path) {
    // A directory already there counts as success.
    if (_impl->isExistDirectory(path)) return true;
    return _impl->createDirectory(path);
}

int LocalFileUtils::removeFile(const std::string& path) { return std::remove(path.c_str()); }
