#pragma once
// Creation of the game's TrueType label classes: a new label of class T with
// the font file at the size (whole points), no wrapping; null when the font
// cannot be loaded, or, when checkFile is set, when the file layer does not
// find the font file.
#include <new>
#include <string>

#include "files/FileUtils.h"
#include "text/TTFConfig.h"

template <class T>
T* createTTFLabel(const std::string& fontFile, float fontSize, bool checkFile) {
    if (checkFile && !ge::FileUtils::getInstance()->isFileExist(fontFile)) return nullptr;
    auto* label = new (std::nothrow) T();
    if (label && label->setTTFConfig(ge::TTFConfig(fontFile, static_cast<int>(fontSize)))) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}
