#pragma once
// The process-wide record of what the GL driver offers (texture limits,
// compressed formats, extensions) and of a few engine settings, kept as typed
// fields for quick queries and as a dictionary of named entries.
#include <string>

#include "base/Ref.h"
#include "base/Value.h"

namespace ge {

class Configuration : public Ref {
public:
    // The shared instance, created and initialised on first use.
    static Configuration* getInstance();
    // Releases the shared instance; the next getInstance makes a new one.
    static void destroyInstance();

    ~Configuration() override;

    // Stores the engine entries ("ge.version" and the build settings).
    bool init();

    // Reads the driver's strings, limits and extensions into the fields and
    // the dictionary. Needs a current GL context.
    void gatherGPUInfo();

    // True when the extension string has been read and contains `name`.
    bool checkForGLExtension(const std::string& name) const;

    // A copy of the stored entry, or of `defaultValue` when there is none.
    Value getValue(const std::string& key, const Value& defaultValue = Value::Null) const;

    // The dictionary as text (Value::getDescription of a map).
    std::string getInfo() const;

    int getMaxTextureSize() const { return _maxTextureSize; }

    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    bool supportsS3TC() const { return _supportsS3TC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsShareableVAO() const {
        return _shareableVAOOverride >= 0 ? _shareableVAOOverride != 0 : _supportsShareableVAO;
    }
    // For tests: makes supportsShareableVAO answer `supported` whatever the
    // driver reports, until this instance is destroyed.
    void setShareableVAOOverride(bool supported) { _shareableVAOOverride = supported ? 1 : 0; }
    bool supportsETC() const { return _supportsETC1; }

    int getMaxSupportDirLightInShader() const { return _maxDirLightInShader; }
    int getMaxSupportPointLightInShader() const { return _maxPointLightInShader; }
    int getMaxSupportSpotLightInShader() const { return _maxSpotLightInShader; }

private:
    Configuration() = default;

    // Tests the extension and records the answer under `key`.
    bool recordExtension(const char* key, const char* extension);

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    int _shareableVAOOverride = -1;  // -1: none, else the answer
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    // A copy of the driver's extension string (the driver's own text lives
    // only as long as its context); empty and unread until gathered.
    std::string _glExtensions;
    bool _glExtensionsRead = false;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    ValueMap _valueDict;
};

// The engine's name and version.
const char* geVersion();

// The length in bytes of the PNG of statistics digits the engine carries.
unsigned int ge_fps_images_len();

// The smallest power of two that is at least x: 0 for x of 0 or less, and 0
// when no such power fits in an int (x above 2^30).
int geNextPOT(int x);

}  // namespace ge
