// The reader's instance, the list of read paths, file dispatch and the rules
// all three document readers share.
#include "armature/DataReaderHelper.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "armature/ArmatureDataManager.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "files/FileUtils.h"

namespace armature {

namespace {

// Created on the first getInstance call and reset to null by purge or the destructor, after which
// the next getInstance builds a new reader.
DataReaderHelper* s_dataReaderHelper = nullptr;
// The paths read so far; outlives the instance until purge.
std::vector<std::string> s_configFileList;

constexpr double kHalfTurn = 3.141592653589793;
constexpr double kTurn = 6.283185307179586;

// prev's skew moved by a turn when it lies more than half a turn from cur's.
float unwrapped(float prev, float cur) {
    // The gap is taken in double and corrected by one turn at most. With prev 3.0 and cur -3.0 the
    // difference is -6.0, below minus half a turn, so prev becomes about -3.283 and lies 0.283
    // from cur. A gap of exactly half a turn is left alone.
    const double difference = static_cast<double>(cur) - static_cast<double>(prev);
    if (difference < -kHalfTurn || difference > kHalfTurn) {
        return ge::utils::narrowToFloat(difference < 0 ? prev - kTurn : prev + kTurn);
    }
    return prev;
}

}  // namespace

DataReaderHelper* DataReaderHelper::getInstance() {
    if (!s_dataReaderHelper) s_dataReaderHelper = new DataReaderHelper();
    return s_dataReaderHelper;
}

void DataReaderHelper::purge() {
    s_configFileList.clear();
    if (s_dataReaderHelper) {
        DataReaderHelper* helper = s_dataReaderHelper;
        // Cleared before the release, so that getInstance can't hand out the old reader from here
        // on, even if another holder keeps it alive.
        s_dataReaderHelper = nullptr;
        helper->release();
    }
}

DataReaderHelper::~DataReaderHelper() {
    _needQuit = true;
    _sleepCondition.notify_one();
    if (_loadingThread) {
        // A std::thread must be joined before it is deleted; destroying a joinable one ends the
        // program.
        _loadingThread->join();
        delete _loadingThread;
    }
    // Covers a reader destroyed without purge. The comparison keeps an old reader from clearing
    // the pointer to a newer one.
    if (s_dataReaderHelper == this) s_dataReaderHelper = nullptr;
}

void DataReaderHelper::addDataFromFile(const std::string& filePath) {
    // Paths are compared as plain strings, so two spellings of one file count as two files.
    if (std::find(s_configFileList.begin(), s_configFileList.end(), filePath) != s_configFileList.end()) return;
    // Recorded before the read, so a path that can't be read also stays listed and is skipped
    // until removeConfigFile or purge.
    s_configFileList.push_back(filePath);

    // For "hero/run.csb" the base path is "hero/" and the extension ".csb". The slash is kept
    // because sheet names are appended directly to the base path.
    const size_t slash = filePath.find_last_of('/');
    const std::string basePath = slash == std::string::npos ? "" : filePath.substr(0, slash + 1);
    const size_t dot = filePath.find_last_of('.');
    const std::string extension = dot == std::string::npos ? "" : filePath.substr(dot);
    const bool binary = extension == ".csb";

    std::string contents;
    {
        std::lock_guard<std::mutex> lock(_getFileMutex);
        ssize_t size = 0;
        unsigned char* bytes = ge::FileUtils::getInstance()->getFileData(filePath, binary ? "rb" : "r", &size);
        if (!bytes) {
            // As good as empty: nothing to register.
            ge::log("armature: cannot read %s", filePath.c_str());
            return;
        }
        // Copied by length, not up to a terminator, so zero bytes in binary data survive. The
        // parsers then work on this copy, outside the file lock.
        contents.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
        std::free(bytes);
    }

    LoadContext context;
    context.filename = filePath;
    context.baseFilePath = basePath;
    // The match is case-sensitive. A file with another extension registers nothing, yet its path
    // remains listed.
    if (extension == ".xml") {
        addDataFromCache(contents, &context);
    } else if (extension == ".json" || extension == ".ExportJson") {
        addDataFromJsonCache(contents, &context);
    } else if (binary) {
        addDataFromBinaryCache(reinterpret_cast<const unsigned char*>(contents.data()), contents.size(), &context);
    }
}

void DataReaderHelper::removeConfigFile(const std::string& configFile) {
    // Only the path is forgotten here; registered records are not touched. An unlisted path
    // changes nothing.
    const auto found = std::find(s_configFileList.begin(), s_configFileList.end(), configFile);
    if (found != s_configFileList.end()) s_configFileList.erase(found);
}

template <class Add>
void DataReaderHelper::registerRecord(ge::Ref* record, LoadContext* context, Add add) {
    if (context->asyncRequest) {
        std::lock_guard<std::mutex> lock(_addDataMutex);
        add(ArmatureDataManager::getInstance());
    } else {
        add(ArmatureDataManager::getInstance());
    }
    // Must follow add, which still reads the record's name. Callers must not use the record after
    // this.
    record->release();
}

void DataReaderHelper::registerArmature(ArmatureData* armatureData, LoadContext* context) {
    registerRecord(armatureData, context, [&](ArmatureDataManager* manager) {
        manager->addArmatureData(armatureData->name, armatureData, context->filename);
    });
}

void DataReaderHelper::registerAnimation(AnimationData* animationData, LoadContext* context) {
    registerRecord(animationData, context, [&](ArmatureDataManager* manager) {
        manager->addAnimationData(animationData->name, animationData, context->filename);
    });
}

void DataReaderHelper::registerTexture(TextureData* textureData, LoadContext* context) {
    registerRecord(textureData, context, [&](ArmatureDataManager* manager) {
        manager->addTextureData(textureData->name, textureData, context->filename);
    });
}

bool DataReaderHelper::autoLoadsSpriteFiles(const LoadContext* context) {
    return context->asyncRequest ? context->asyncRequest->autoLoadSpriteFile
                                 : ArmatureDataManager::getInstance()->isAutoLoadSpriteFile();
}

void DataReaderHelper::loadSpriteSheet(const std::string& entry, const char* imageExtension, LoadContext* context) {
    const size_t dot = entry.find_last_of('.');
    const std::string baseName = dot == std::string::npos ? entry : entry.substr(0, dot);
    if (context->asyncRequest) {
        // Only the base name is queued, without the directory or either extension.
        context->configFileQueue.push(baseName);
        return;
    }
    // With base path "hero/", entry "body0.png" and image extension ".png", this asks for
    // "hero/body0.plist" and "hero/body0.png".
    const std::string base = context->baseFilePath + baseName;
    ArmatureDataManager::getInstance()->addSpriteFrameFromFile(base + ".plist", base + imageExtension,
                                                               context->filename);
}

void DataReaderHelper::finishMovementBone(MovementBoneData* movementBoneData, LoadContext* context) {
    ge::Vector<FrameData*>& frames = movementBoneData->frameList;
    if (context->dataVersion < VERSION_COMBINED) {
        for (FrameData* frame : frames) {
            // Each frame starts where the durations before it end. From a duration of 0, frames
            // lasting 5, 10 and 3 get indices 0, 5 and 15, and the total becomes 18.
            frame->frameIndex = ge::utils::truncateToInt(movementBoneData->duration);
            movementBoneData->duration += static_cast<float>(frame->duration);
        }
    } else {
        // Key frames that arrive out of order play in order of their start.
        std::vector<FrameData*> sorted(frames.begin(), frames.end());
        // Stable, so frames with the same index keep their order from the file.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const FrameData* a, const FrameData* b) { return a->frameIndex < b->frameIndex; });
        if (!std::equal(sorted.begin(), sorted.end(), frames.begin())) {
            ge::Vector<FrameData*> ordered(static_cast<std::ptrdiff_t>(sorted.size()));
            for (FrameData* frame : sorted) ordered.pushBack(frame);
            frames = std::move(ordered);
        }
    }

    // Runs after the sort because it compares neighbours in playing order.
    if (context->dataVersion < VERSION_CHANGE_ROTATION_RANGE) unwrapSkews(movementBoneData);

    if (context->dataVersion < VERSION_COMBINED && !frames.empty()) {
        auto* closing = new FrameData();
        closing->copy(frames.back());
        // Set after the copy so that the closing frame sits at the end of the movement, index 18
        // in the example above, and not at the last frame's start.
        closing->frameIndex = ge::utils::truncateToInt(movementBoneData->duration);
        movementBoneData->addFrameData(closing);
        closing->release();
    }
}

void DataReaderHelper::unwrapSkews(MovementBoneData* movementBoneData) {
    ge::Vector<FrameData*>& frames = movementBoneData->frameList;
    // Going backwards, each corrected frame is the reference for the one before it, and the last
    // frame never changes. Skews -3.0, 3.0, -3.0 become -3.0, -3.283, -3.0: once the middle one
    // has moved, the first is already close enough. With fewer than two frames the loop doesn't
    // run.
    for (std::ptrdiff_t i = frames.size() - 1; i > 0; --i) {
        FrameData* cur = frames.at(i);
        FrameData* prev = frames.at(i - 1);
        prev->skewX = unwrapped(prev->skewX, cur->skewX);
        prev->skewY = unwrapped(prev->skewY, cur->skewY);
    }
}

void DataReaderHelper::checkEasing(FrameData* frame) {
    // Seven parameters are all dropped, while eight or more are kept. Other easing types keep
    // theirs whatever the count.
    if (frame->tweenEasing == kCustomEasing && frame->easingParamCount < kCustomEasingParams) {
        frame->setEasingParams(nullptr, 0);
    }
}

}  // namespace armature
