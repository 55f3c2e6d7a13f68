#pragma once
// The backdrop of an open panel: a translucent black layer over a blurred
// copy of what the screen showed when the panel opened. The scene queues the
// three off-screen passes of the blur (BaseScene::pushBannerMask) and hands
// the last one to a new mask, whose capture step, run by the renderer after
// those passes, puts the last pass's texture into the texture cache under the
// mask's name and shows it under the black.
//
// The blur program is a two-pass Gaussian (one horizontal, one vertical pass)
// of our own, made fresh by createGaussianBlurState for each pass.
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "renderer/CustomCommand.h"
#include "scene/LayerColor.h"

namespace ge {
class GLProgramState;
class RenderTexture;
class Sprite;
class Texture2D;
}  // namespace ge

class GaussianBlurMask : public ge::LayerColor {
public:
    // Black with alpha 64 over the window; null when it cannot be made.
    static GaussianBlurMask* create();
    ~GaussianBlurMask() override;

    // Keeps the texture (and the passes that draw into it, which must live
    // until the renderer ran them), names the mask and queues the capture
    // step on the director's renderer at once. The mask stays alive until
    // that step has run, also when it is removed before.
    void setCapturedTexture(ge::RenderTexture* texture, const std::string& key,
                            const std::vector<ge::RenderTexture*>& passes = {});
    // The capture step will do nothing: the mask was taken off its scene
    // before its picture was read.
    void cancelCapture() { _cancelled = true; }

    const std::string& getTextureKey() const { return _textureKey; }
    bool isCapturePending() const { return _capturePending; }
    // The sprite of the blurred picture once captured, else null.
    ge::Sprite* getPicture() const { return _picture; }

private:
    GaussianBlurMask();
    // Run by the renderer: the picture, then the scene is told.
    void capture();

    ge::RefPtr<ge::RenderTexture> _capturedTexture;
    std::vector<ge::RefPtr<ge::RenderTexture>> _passes;
    std::string _textureKey;
    ge::CustomCommand _captureCommand;
    ge::Texture2D* _texture = nullptr;  // the cached picture, not retained
    ge::Sprite* _picture = nullptr;     // a child
    bool _capturePending = false;
    bool _cancelled = false;
};

// The state of a new blur program: the defines ("\n#define HORIZONTAL_BLUR_9\n"
// and the like) pick the direction and the taps per side, sigma the spread
// and blurSize the distance between taps in texture coordinates. Program and
// state are new on every call and live as long as what uses them. Null when
// the program cannot be built.
ge::GLProgramState* createGaussianBlurState(const char* defines, float sigma, float blurSize);
