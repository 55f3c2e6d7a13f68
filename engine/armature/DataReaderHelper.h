#pragma once
// Reads armature data files (XML, JSON as ".json" or ".ExportJson", binary
// ".csb") and registers their records with the armature registry. Each path
// is read once until the registry unloads it. Every read here is synchronous;
// the lock and the asynchronous request fields exist for a loader thread that
// nothing starts.
#include <condition_variable>
#include <mutex>
#include <queue>
#include <string>
#include <thread>

#include "armature/AnimationData.h"
#include "armature/ArmatureData.h"
#include "armature/DictionaryHelper.h"
#include "armature/TextureData.h"
#include "base/Ref.h"

namespace tinyxml2 {
class XMLElement;
}

namespace armature {

class BinaryArmatureReader;
struct BinaryArmatureNode;

// An asynchronous load's settings; no code path makes one.
struct AsyncLoadRequest {
    std::string baseFilePath;
    bool autoLoadSpriteFile = false;
};

// The state of one file read.
struct LoadContext {
    const AsyncLoadRequest* asyncRequest = nullptr;
    std::queue<std::string> configFileQueue;
    float contentScale = 1.0f;
    std::string filename;
    std::string baseFilePath;
    // Before the root says otherwise, XML uses the attribute names of the
    // versions below 2.0.
    float xmlVersion = 0.0f;
    // Before any armature is read, records are read as the oldest data.
    float dataVersion = 0.1f;
};

class DataReaderHelper : public ge::Ref {
public:
    static constexpr float VERSION_COMBINED = 0.3f;
    static constexpr float VERSION_CHANGE_ROTATION_RANGE = 1.0f;
    static constexpr float VERSION_COLOR_READING = 1.1f;
    static constexpr float VERSION_2_0 = 2.0f;

    static DataReaderHelper* getInstance();
    // Forgets every read path and releases the instance.
    static void purge();

    ~DataReaderHelper() override;

    // Reads and registers the file unless its path was read before.
    void addDataFromFile(const std::string& filePath);
    // Lets the path be read again.
    void removeConfigFile(const std::string& configFile);

    // Read one document and register its records under context->filename.
    void addDataFromCache(const std::string& xmlText, LoadContext* context);
    void addDataFromJsonCache(const std::string& jsonText, LoadContext* context);
    // Registers nothing unless the whole file reads.
    void addDataFromBinaryCache(const unsigned char* bytes, size_t size, LoadContext* context);

    // XML decoders.
    static ArmatureData* decodeArmature(const tinyxml2::XMLElement* element, LoadContext* context);
    static BoneData* decodeBone(const tinyxml2::XMLElement* element, LoadContext* context);
    static DisplayData* decodeBoneDisplay(const tinyxml2::XMLElement* element, LoadContext* context);
    static AnimationData* decodeAnimation(const tinyxml2::XMLElement* element, LoadContext* context);
    static MovementData* decodeMovement(const tinyxml2::XMLElement* element, ArmatureData* armatureData,
                                        LoadContext* context);
    static MovementBoneData* decodeMovementBone(const tinyxml2::XMLElement* element,
                                                const tinyxml2::XMLElement* parentElement, BoneData* boneData,
                                                LoadContext* context);
    static FrameData* decodeFrame(const tinyxml2::XMLElement* element, const tinyxml2::XMLElement* parentFrame,
                                  BoneData* boneData, LoadContext* context);
    static TextureData* decodeTexture(const tinyxml2::XMLElement* element, LoadContext* context);
    static ContourData* decodeContour(const tinyxml2::XMLElement* element, LoadContext* context);

    // JSON decoders.
    static ArmatureData* decodeArmature(const rapidjson::Value& json, LoadContext* context);
    static BoneData* decodeBone(const rapidjson::Value& json, LoadContext* context);
    static DisplayData* decodeBoneDisplay(const rapidjson::Value& json, LoadContext* context);
    static AnimationData* decodeAnimation(const rapidjson::Value& json, LoadContext* context);
    static MovementData* decodeMovement(const rapidjson::Value& json, LoadContext* context);
    static MovementBoneData* decodeMovementBone(const rapidjson::Value& json, LoadContext* context);
    static FrameData* decodeFrame(const rapidjson::Value& json, LoadContext* context);
    static TextureData* decodeTexture(const rapidjson::Value& json);
    static ContourData* decodeContour(const rapidjson::Value& json);
    static void decodeNode(BaseData* node, const rapidjson::Value& json, LoadContext* context);

    // Binary decoders.
    static ArmatureData* decodeArmature(const BinaryArmatureReader& reader, const BinaryArmatureNode& node,
                                        LoadContext* context);
    static BoneData* decodeBone(const BinaryArmatureReader& reader, const BinaryArmatureNode& node,
                                LoadContext* context);
    static DisplayData* decodeBoneDisplay(const BinaryArmatureReader& reader, const BinaryArmatureNode& node,
                                          LoadContext* context);
    static AnimationData* decodeAnimation(const BinaryArmatureReader& reader, const BinaryArmatureNode& node,
                                          LoadContext* context);
    static MovementData* decodeMovement(const BinaryArmatureReader& reader, const BinaryArmatureNode& node,
                                        LoadContext* context);
    static MovementBoneData* decodeMovementBone(const BinaryArmatureReader& reader, const BinaryArmatureNode& node,
                                                LoadContext* context);
    static FrameData* decodeFrame(const BinaryArmatureReader& reader, const BinaryArmatureNode& node,
                                  LoadContext* context);
    static TextureData* decodeTexture(const BinaryArmatureReader& reader, const BinaryArmatureNode& node,
                                      LoadContext* context);
    static ContourData* decodeContour(const BinaryArmatureReader& reader, const BinaryArmatureNode& node,
                                      LoadContext* context);
    static void decodeNode(BaseData* node, const BinaryArmatureReader& reader, const BinaryArmatureNode& binaryNode,
                           LoadContext* context);
    // decodeNode in parts, for decoders that read a node's other keys in the
    // same pass: one child of the transform or colour (false for another
    // key), then the colour rule of data older than VERSION_COLOR_READING.
    static bool readNodeChild(BaseData* node, const BinaryArmatureReader& reader, const BinaryArmatureNode& child,
                              const char* name, LoadContext* context);
    static void readOldColor(BaseData* node, const BinaryArmatureReader& reader,
                             const BinaryArmatureNode& binaryNode, LoadContext* context);
    static void readColorObject(BaseData* node, const BinaryArmatureReader& reader, const BinaryArmatureNode& color);

    // The version rules of a movement bone read from JSON or binary data,
    // run once its frames are in: running frame indices and the closing frame
    // below VERSION_COMBINED, the skew unwrap below VERSION_CHANGE_ROTATION_RANGE.
    static void finishMovementBone(MovementBoneData* movementBoneData, LoadContext* context);
    // Brings consecutive frames' skews within half a turn of each other,
    // from the last frame towards the first.
    static void unwrapSkews(MovementBoneData* movementBoneData);
    // A custom easing curve without the eight parameters it reads loses the
    // parameters it has, which makes it linear.
    static void checkEasing(FrameData* frame);
    static constexpr int kCustomEasing = -1;
    static constexpr int kCustomEasingParams = 8;

protected:
    DataReaderHelper() = default;

private:
    DataReaderHelper(const DataReaderHelper&) = delete;
    DataReaderHelper& operator=(const DataReaderHelper&) = delete;

    // Hand a new record to the registry under its name and the data file's
    // path (under the registry lock when the read serves an asynchronous
    // request), then give up the reader's reference.
    void registerArmature(ArmatureData* armatureData, LoadContext* context);
    void registerAnimation(AnimationData* animationData, LoadContext* context);
    void registerTexture(TextureData* textureData, LoadContext* context);
    template <class Add>
    void registerRecord(ge::Ref* record, LoadContext* context, Add add);
    // The sheets a JSON or binary file lists, by base name, as ".plist" with
    // the given texture extension.
    void loadSpriteSheet(const std::string& baseName, const char* imageExtension, LoadContext* context);
    static bool autoLoadsSpriteFiles(const LoadContext* context);

    std::condition_variable _sleepCondition;
    std::thread* _loadingThread = nullptr;
    std::mutex _addDataMutex;
    std::mutex _getFileMutex;
    bool _needQuit = false;
};

}  // namespace armature
